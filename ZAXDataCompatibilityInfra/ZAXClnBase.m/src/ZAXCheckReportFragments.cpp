// The report's compact fragment sequences (see ZAXCheckReportFragments.h).
#include "ZAXCheckReportFragments.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zax_cln_internal {
namespace {

// Fragment storage is advised from 4 MiB on: a report of a million errors writes some 350 MB of fresh
// memory once, and with 4 KiB pages the faults cost more than the writing (two thirds of the writer's
// time); smaller blocks are left to the allocator's own pages.
constexpr std::size_t kSmallestAdvised = std::size_t{4} << 20;

}  // namespace

// With start at 3 MiB and size 8 MiB, head is 1 MiB and tail is 1 MiB (11 MiB modulo 2 MiB), so
// the 6 MiB from 4 to 10 MiB are advised.
void AdviseHugePages(void* bytes, std::size_t size, std::size_t smallest) noexcept {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes == nullptr || size < kHuge || size < smallest) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
  const std::size_t head = static_cast<std::size_t>((kHuge - start % kHuge) % kHuge);  // up to a page start
  const std::size_t tail = static_cast<std::size_t>((start + size) % kHuge);  // past the last page end
  // A region of 2 MiB or more may still hold no whole aligned page: start 1 MiB, size 2 MiB gives
  // head + tail = size, and no call is made.
  if (head + tail < size) (void)madvise(static_cast<char*>(bytes) + head, size - head - tail, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
  (void)smallest;
#endif
}

std::size_t FragmentSequence::Bytes() const {
  std::size_t bytes = 0;
  for (const Block& block : _blocks) bytes += block.size;
  return bytes;
}

// The copy's capacity equals its size, so the next non-empty fragment appended to a copied
// sequence opens a new block.
FragmentSequence::Block::Block(const Block& other)
    : bytes(new char[other.size + 1]), size(other.size), capacity(other.size) {
  if (size != 0) std::memcpy(bytes.get(), other.bytes.get(), size);
}

FragmentSequence::Block& FragmentSequence::Block::operator=(const Block& other) {
  // The copy is completed before the move, so a failed allocation leaves this block as it was.
  if (&other != this) *this = Block(other);
  return *this;
}

void FragmentSequence::NewBlock(std::size_t bytes) {
  const std::size_t last = _blocks.empty() ? 0 : _blocks.back().capacity;
  // Capacities run 1 KiB, 2 KiB, 4 KiB and so on to 16 MiB. A 20 MiB fragment gets a block of
  // exactly 20 MiB, and the one after it returns to 16 MiB.
  const std::size_t capacity = std::max(bytes, std::clamp(2 * last, kFirstBlock, kMaxBlock));
  // Taken before Close records the length, so this is the index of the fragment about to be
  // written.
  _firstOfBlock.push_back(_lengths.size());
  Block& block = _blocks.emplace_back();
  block.bytes.reset(new char[capacity]);
  block.capacity = capacity;
  // Advised before anything is written, since the advice has to precede the first page faults to
  // save them.
  AdviseHugePages(block.bytes.get(), capacity, kSmallestAdvised);
}

void FragmentSequence::Reserve(std::size_t fragments) {
  const std::size_t before = _lengths.capacity();
  _lengths.reserve(_lengths.size() + fragments);
  // An unchanged capacity means the storage did not move and needs no new advice.
  if (_lengths.capacity() != before)
    AdviseHugePages(_lengths.data(), _lengths.capacity() * sizeof(std::uint32_t), kSmallestAdvised);
}

void FragmentSequence::Append(const ZAXListValZAXUnicodeString& list) {
  const int count = list.Size();
  Reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) Append(list[i]);
}

void FragmentSequence::RemoveAll() {
  // Swapping with an empty vector frees the storage, which clear() would keep.
  std::vector<Block>().swap(_blocks);
  std::vector<std::size_t>().swap(_firstOfBlock);
  std::vector<std::uint32_t>().swap(_lengths);
}

ZAXListValZAXUnicodeString FragmentSequence::ToList() const {
  ZAXListValZAXUnicodeString list(Size());
  std::size_t fragment = 0;
  for (std::size_t b = 0; b < _blocks.size(); ++b) {
    // The fragment index runs on across blocks while the byte pointer restarts in each: with first
    // indices 0 and 5 and 8 lengths, block 0 yields fragments 0 to 4 and block 1 yields 5 to 7.
    const std::size_t end = b + 1 < _blocks.size() ? _firstOfBlock[b + 1] : _lengths.size();
    const char* bytes = _blocks[b].bytes.get();
    for (; fragment < end; ++fragment) {
      list.Append(ZAXUnicodeString(bytes, _lengths[fragment]));
      bytes += _lengths[fragment];
    }
  }
  return list;
}

// An id is an index into the table; shapes are only added at the end, so earlier ids stay valid.
std::uint32_t ShapeIdOf(std::vector<LineShape>& shapes, std::string_view head, std::string_view tail) {
  for (std::size_t id = 0; id < shapes.size(); ++id) {
    if (shapes[id].head == head && shapes[id].tail == tail) return static_cast<std::uint32_t>(id);
  }
  shapes.push_back(LineShape{std::string(head), std::string(tail)});
  return static_cast<std::uint32_t>(shapes.size() - 1);
}

std::uint64_t NextShapeEpoch() {
  static std::atomic<std::uint64_t> next{1};
  // Only uniqueness matters and no other data is published through the counter, so relaxed order
  // is enough.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Lines already built are left out, so the copy's _first starts at 0. The whole shape table is
// copied to keep the ids valid, and _epoch draws a new value from its initializer.
DeferredTextLines::DeferredTextLines(const DeferredTextLines& other)
    : _lines(other._lines.begin() + static_cast<std::ptrdiff_t>(other._first), other._lines.end()),
      _shapes(other._shapes) {}

DeferredTextLines& DeferredTextLines::operator=(const DeferredTextLines& other) {
  if (&other != this) *this = DeferredTextLines(other);
  return *this;
}

bool DeferredTextLines::ExtendLast(int position) {
  Line& last = _lines.back();
  if (last.messages == 0) {  // the first message of the line: wherever it lands, it starts the range
    last.firstMessage = position;
    last.messages = 1;
    return true;
  }
  // A line with firstMessage 7 and 3 messages accepts only position 10. The sum is taken in long
  // long so that it cannot overflow an int.
  if (static_cast<long long>(last.firstMessage) + last.messages != position || last.messages == UINT32_MAX)
    return false;
  ++last.messages;
  return true;
}

void DeferredTextLines::BuildInto(ZAXListValZAXUnicodeString& built, std::size_t count,
                                  const ZAXListValZAXUnicodeString& messages) {
  count = std::min(count, Size());
  if (built.Size() == 0 && count > 1) built = ZAXListValZAXUnicodeString(static_cast<int>(count));
  char digits[16];
  // _first itself advances, so each line is forgotten once appended; building 2 of 5 leaves Size()
  // at 3.
  for (const std::size_t end = _first + count; _first < end; ++_first) {
    const Line& line = _lines[_first];
    const LineShape& shape = _shapes[line.shape];
    const std::size_t numberSize =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, line.number).ptr - digits);
    // The messages the list still holds (a line's messages are never removed from it while it waits).
    const long long from = line.firstMessage;
    // `to` is exclusive and positions count from 1: firstMessage 4 with 3 messages in a list of 5
    // gives min(7, 6) = 6, so messages 4 and 5 are read.
    const long long to = std::min<long long>(from + line.messages, messages.Size() + 1LL);
    std::size_t size = shape.head.size() + numberSize + shape.tail.size();
    for (long long k = from; k < to; ++k) size += messages[static_cast<int>(k)].Utf8().size();
    std::string text;
    text.reserve(size);
    text.append(shape.head).append(digits, numberSize).append(shape.tail);
    for (long long k = from; k < to; ++k) text.append(messages[static_cast<int>(k)].Utf8());
    built.Append(ZAXUnicodeString(std::move(text)));
  }
  // Built lines keep their slots until none is waiting; then the vector is emptied, keeping its
  // capacity for the next lines.
  if (_first == _lines.size()) {
    _lines.clear();
    _first = 0;
  }
}

}  // namespace zax_cln_internal

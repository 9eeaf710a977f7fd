// The report's compact fragment sequences (see ZAXCheckReportFragments.h).
#include "ZAXCheckReportFragments.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zax_cln_internal {
namespace {

// Fragment storage is advised from 4 MiB on: a report of a million errors writes some 350 MB of fresh
// memory once, and with 4 KiB pages the faults cost more than the writing (two thirds of the writer's
// time); smaller blocks are left to the allocator's own pages.
constexpr std::size_t kSmallestAdvised = std::size_t{4} << 20;

}  // namespace

void AdviseHugePages(void* bytes, std::size_t size, std::size_t smallest) noexcept {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes == nullptr || size < kHuge || size < smallest) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
  const std::size_t head = static_cast<std::size_t>((kHuge - start % kHuge) % kHuge);  // up to a page start
  const std::size_t tail = static_cast<std::size_t>((start + size) % kHuge);  // past the last page end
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

FragmentSequence::Block::Block(const Block& other)
    : bytes(new char[other.size + 1]), size(other.size), capacity(other.size) {
  if (size != 0) std::memcpy(bytes.get(), other.bytes.get(), size);
}

FragmentSequence::Block& FragmentSequence::Block::operator=(const Block& other) {
  if (&other != this) *this = Block(other);
  return *this;
}

void FragmentSequence::NewBlock(std::size_t bytes) {
  const std::size_t last = _blocks.empty() ? 0 : _blocks.back().capacity;
  const std::size_t capacity = std::max(bytes, std::clamp(2 * last, kFirstBlock, kMaxBlock));
  _firstOfBlock.push_back(_lengths.size());
  Block& block = _blocks.emplace_back();
  block.bytes.reset(new char[capacity]);
  block.capacity = capacity;
  AdviseHugePages(block.bytes.get(), capacity, kSmallestAdvised);
}

void FragmentSequence::Reserve(std::size_t fragments) {
  const std::size_t before = _lengths.capacity();
  _lengths.reserve(_lengths.size() + fragments);
  if (_lengths.capacity() != before)
    AdviseHugePages(_lengths.data(), _lengths.capacity() * sizeof(std::uint32_t), kSmallestAdvised);
}

void FragmentSequence::Append(const ZAXListValZAXUnicodeString& list) {
  const int count = list.Size();
  Reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) Append(list[i]);
}

void FragmentSequence::RemoveAll() {
  std::vector<Block>().swap(_blocks);
  std::vector<std::size_t>().swap(_firstOfBlock);
  std::vector<std::uint32_t>().swap(_lengths);
}

ZAXListValZAXUnicodeString FragmentSequence::ToList() const {
  ZAXListValZAXUnicodeString list(Size());
  std::size_t fragment = 0;
  for (std::size_t b = 0; b < _blocks.size(); ++b) {
    const std::size_t end = b + 1 < _blocks.size() ? _firstOfBlock[b + 1] : _lengths.size();
    const char* bytes = _blocks[b].bytes.get();
    for (; fragment < end; ++fragment) {
      list.Append(ZAXUnicodeString(bytes, _lengths[fragment]));
      bytes += _lengths[fragment];
    }
  }
  return list;
}

}  // namespace zax_cln_internal

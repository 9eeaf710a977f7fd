// The report's text and HTML sequences, kept compact: the bytes of the fragments end to end in a few
// large blocks, and the length of each fragment. A report of a million errors holds some ten million
// fragments of about ten bytes; as one 32-byte string each (plus a heap block for the longer ones) they
// took three times the bytes of the report and scattered it over the heap. Here a fragment costs its
// bytes and four more, and the report file is written a block at a time. The fragment list is built
// only where the report hands one out (GetReportandFlush, the test peer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCleanLineShapes.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXUnicodeString.h"

namespace zax_cln_internal {

// Copies `length` bytes to `out` and answers the end: fixed-size copies for the short pieces that make
// most fragments (a call to memcpy per piece cost more than the copy).
inline char* PutBytes(char* out, const char* bytes, std::size_t length) {
  if (length > 16 && length <= 32) {
    std::memcpy(out, bytes, 16);
    std::memcpy(out + length - 16, bytes + length - 16, 16);
  } else if (length >= 8 && length <= 16) {
    std::memcpy(out, bytes, 8);
    std::memcpy(out + length - 8, bytes + length - 8, 8);
  } else if (length >= 4 && length < 8) {
    std::memcpy(out, bytes, 4);
    std::memcpy(out + length - 4, bytes + length - 4, 4);
  } else if (length < 4) {
    for (std::size_t k = 0; k < length; ++k) out[k] = bytes[k];
  } else {
    std::memcpy(out, bytes, length);
  }
  return out + length;
}

// A sequence of fragments (byte strings, NULs included) in the order appended. A fragment is at most
// 4 GiB - 1 bytes long (the platform string counts its bytes in an int). Copies carry the fragments.
class FragmentSequence {
 public:
  // Number of fragments.
  int Size() const { return static_cast<int>(_lengths.size()); }
  // Total bytes of the fragments.
  std::size_t Bytes() const;

  // Where the caller writes the `bytes` bytes of one new fragment before it calls Close with the same
  // count. REQUIRES: nothing else is appended to the sequence in between.
  char* Open(std::size_t bytes) {
    if (_blocks.empty() || _blocks.back().capacity - _blocks.back().size < bytes) NewBlock(bytes);
    Block& last = _blocks.back();
    return last.bytes.get() + last.size;
  }
  void Close(std::size_t bytes) {
    _blocks.back().size += bytes;
    _lengths.push_back(static_cast<std::uint32_t>(bytes));
  }
  // Records `count` fragments, of the `lengths` given in order, whose bytes (`bytes` in all) the caller
  // wrote end to end where Open answered. REQUIRES: `bytes` is at most the count given to that Open, and
  // nothing else was appended to the sequence in between.
  void CloseRun(const std::uint32_t* lengths, std::size_t count, std::size_t bytes) {
    _blocks.back().size += bytes;
    _lengths.insert(_lengths.end(), lengths, lengths + count);
  }

  // Appends one fragment; answers the new number of fragments.
  int Append(std::string_view fragment) {
    (void)PutBytes(Open(fragment.size()), fragment.data(), fragment.size());
    Close(fragment.size());
    return Size();
  }
  int Append(const ZAXUnicodeString& fragment) { return Append(std::string_view(fragment.Utf8())); }
  int Append(const char* fragment) { return Append(std::string_view(fragment != nullptr ? fragment : "")); }
  // Appends every fragment of `list`, in order.
  void Append(const ZAXListValZAXUnicodeString& list);

  // Room for `fragments` more fragments without moving the lengths.
  void Reserve(std::size_t fragments);
  // Removes every fragment and gives the storage back.
  void RemoveAll();

  // The fragments as a list of strings, in order.
  ZAXListValZAXUnicodeString ToList() const;

  // Hands `write(bytes, length)` the bytes that the report file receives, in order: every fragment up to
  // its first NUL (a fragment is written as a C string). Whole blocks at a time when they hold no NUL.
  template <class Write>
  void ForEachFileRun(Write&& write) const {
    std::size_t fragment = 0;
    for (std::size_t b = 0; b < _blocks.size(); ++b) {
      const Block& block = _blocks[b];
      const std::size_t end = b + 1 < _blocks.size() ? _firstOfBlock[b + 1] : _lengths.size();
      if (block.size != 0 && std::memchr(block.bytes.get(), 0, block.size) == nullptr) {
        write(static_cast<const char*>(block.bytes.get()), block.size);
        fragment = end;
        continue;
      }
      std::size_t offset = 0;
      for (; fragment < end; ++fragment) {
        const std::string_view bytes(block.bytes.get() + offset, _lengths[fragment]);
        offset += bytes.size();
        const std::size_t text = bytes.find('\0');
        const std::size_t length = text == std::string_view::npos ? bytes.size() : text;
        if (length != 0) write(bytes.data(), length);
      }
    }
  }

 private:
  // Starts a new block with room for at least `bytes`: each block twice the last, up to kMaxBlock.
  void NewBlock(std::size_t bytes);

  static constexpr std::size_t kFirstBlock = std::size_t{1} << 10;
  // Large enough that most of a block lies in whole huge pages (see AdviseHugePages), small
  // enough that the unused end of the last block stays a few per cent of a large report.
  static constexpr std::size_t kMaxBlock = std::size_t{16} << 20;

  // Storage of `capacity` bytes of which the first `size` hold fragments; a copy holds the fragments only.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    Block() = default;
    Block(const Block& other);
    Block& operator=(const Block& other);
    Block(Block&&) noexcept = default;
    Block& operator=(Block&&) noexcept = default;
  };

  std::vector<Block> _blocks;              // a fragment lies whole in one block
  std::vector<std::size_t> _firstOfBlock;  // index of the first fragment of each block
  std::vector<std::uint32_t> _lengths;     // of each fragment, in order
};

// Asks the system to back the whole 2 MiB pages inside [`bytes`, `bytes` + `size`) with huge pages, when
// the region holds at least `smallest` bytes. Large reports and clean runs write hundreds of megabytes of
// fresh memory once, and on this kind of machine a fault of a 4 KiB page costs more than a microsecond.
// Only the aligned interior is advised, so memory that the allocator keeps around it is left alone. A
// refusal (no such support, or turned off) changes nothing but the speed.
void AdviseHugePages(void* bytes, std::size_t size, std::size_t smallest) noexcept;

}  // namespace zax_cln_internal

namespace zax_cln_internal {

// The text lines of a report's clean runs that are recorded but not built yet, in pair order, following
// the built lines of the report's message list: each is a head, the pair's number, a tail (the two from
// a small table of shapes) and the clean messages added to it, which are the consecutive entries of the
// report's clean message list from `first` on. A line costs sixteen bytes until it is read, and its
// messages are not copied. Whoever reads or changes the message list or the clean messages has the
// lines built first. A copy holds the same lines, with shapes of another epoch.
class DeferredTextLines {
 public:
  DeferredTextLines() = default;
  DeferredTextLines(const DeferredTextLines& other);
  DeferredTextLines& operator=(const DeferredTextLines& other);
  DeferredTextLines(DeferredTextLines&&) noexcept = default;
  DeferredTextLines& operator=(DeferredTextLines&&) noexcept = default;
  ~DeferredTextLines() = default;

  // The id of the shape (`head`, `tail`), added when the table does not hold it yet.
  [[nodiscard]] std::uint32_t ShapeOf(std::string_view head, std::string_view tail) {
    return ShapeIdOf(_shapes, head, tail);
  }
  // Room for `lines` more lines.
  void Reserve(std::size_t lines) { _lines.reserve(_lines.size() + lines); }
  // The storage of the lines and its size in bytes (for advice to the system; not to be written).
  [[nodiscard]] void* Room() { return _lines.data(); }
  [[nodiscard]] std::size_t RoomBytes() const { return _lines.capacity() * sizeof(Line); }
  // Records the line of pair `number` in shape `shape` (an id that ShapeOf answered), whose messages will
  // be those that the clean message list receives from its position `nextMessage` on.
  void Append(int number, std::uint32_t shape, int nextMessage) {
    _lines.push_back(Line{number, shape, nextMessage, 0});
  }
  // The lines recorded and not built.
  [[nodiscard]] std::size_t Size() const { return _lines.size() - _first; }
  // Counts the clean message at `position` of the list as the last line's next message, when the line's
  // messages so far end just before it; false, and nothing changed, otherwise (the caller builds the line
  // and appends the message to it). REQUIRES: Size() > 0.
  [[nodiscard]] bool ExtendLast(int position);
  // Builds the first `count` lines not built (at most Size()), each "head" number "tail" followed by its
  // messages taken from `messages` (the report's clean messages), in one block of its final size; appends
  // them to `built` in order and forgets them.
  void BuildInto(ZAXListValZAXUnicodeString& built, std::size_t count,
                 const ZAXListValZAXUnicodeString& messages);
  // The epoch of the table of shapes: another table, or a copy, has another.
  [[nodiscard]] std::uint64_t Epoch() const { return _epoch; }

 private:
  struct Line {
    int number;
    std::uint32_t shape;
    int firstMessage;        // position in the clean message list of the line's first message
    std::uint32_t messages;  // how many follow from there
  };
  std::vector<Line> _lines;
  std::size_t _first = 0;  // lines before it were built
  std::vector<LineShape> _shapes;
  std::uint64_t _epoch = NextShapeEpoch();
};

}  // namespace zax_cln_internal

// The two sequences of a report and the text lines of its clean runs not built yet (they follow the
// built lines of its message list), owned by it: hidden, no part of the exported class.
struct __attribute__((visibility("hidden"))) ZAXCheckReport::ReportSequences {
  zax_cln_internal::FragmentSequence text;
  zax_cln_internal::FragmentSequence html;
  zax_cln_internal::DeferredTextLines lines;
};

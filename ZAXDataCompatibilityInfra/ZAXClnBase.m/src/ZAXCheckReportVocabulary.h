// Vocabulary shared by every writer of the check report: the report catalogue's keys with their
// built-in texts, the banner colour, the date line, the HTML banners, the severity clamp and colours,
// the fixable rule, and the pieces from which a writer builds each report fragment in place.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ZAXCheckReportFragments.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXMsgCatalog.h"
#include "ZAXUnicodeString.h"

class ZAXCheckRule;

namespace zax_cln_internal {

// Catalogue of the report texts.
inline constexpr const char* kReportCatalog = "GenHtmlCheckRep";

// Built-in texts of the report catalogue's keys, used when the catalogue does not load.
inline constexpr const char* kBuiltinBegCheck = "###### Report For Check Process #####";
inline constexpr const char* kBuiltinEndCheck = "###### End of Report For Check Process #####";
inline constexpr const char* kBuiltinFixed = "         --> Can be fixed.";
inline constexpr const char* kBuiltinUnfixed = "         --> Can not be fixed.";
inline constexpr const char* kBuiltinSeverity = "Priority Level";
inline constexpr const char* kBuiltinCanBeCorr = "Errors can be corrected : ";
inline constexpr const char* kBuiltinNoErr = "No error detected";
inline constexpr const char* kBuiltinBegClean = "###### Report For Clean Process #####";
inline constexpr const char* kBuiltinEndClean = "###### End of Report For Clean Process #####";
inline constexpr const char* kBuiltinErrCorr = "Errors corrected : ";
inline constexpr const char* kBuiltinUnfixedPair = "Corrupted data can not be fixed.";

// The keys of the report catalogue that have a built-in text (their rows are in kReportTextTable of
// the .cpp, in this order).
enum class ReportText {
  kBegCheck,     // MESS_BEGCHECK
  kEndCheck,     // MESS_ENDCHECK
  kFixed,        // MESS_FIXED
  kUnfixed,      // MESS_UNFIXED
  kSeverity,     // MESS_SEVERITY
  kCanBeCorr,    // MESS_CANBECORR
  kNoErr,        // MESS_NOERR
  kBegClean,     // MESS_BEGCLEAN
  kEndClean,     // MESS_ENDCLEAN
  kErrCorr,      // MESS_ERRCORR
  kUnfixedPair,  // ERR_UNFIXED: the clean message of a pair that cannot be fixed
  kCount
};

// The texts of every ReportText key, as LoadReportTexts found them. Owns its texts.
struct ReportTexts {
  bool loaded = false;  // the report catalogue loaded
  ZAXUnicodeString text[static_cast<int>(ReportText::kCount)];

  const ZAXUnicodeString& operator[](ReportText key) const { return text[static_cast<int>(key)]; }
};

// Loads the report catalogue once and answers the text of every key: a loaded catalogue's text wins,
// even an empty one (an absent key gives ""), except for ERR_UNFIXED, whose built-in text also stands
// in for an empty text; a catalogue that does not load gives every built-in text.
ReportTexts LoadReportTexts();

// A value built from catalogue texts alone, shared by every report of the process while the catalogue
// cache keeps its generation (see ZAXMsgCatalog::GetCacheGeneration): while the generation is unchanged,
// every lookup answers as it did when the value was built, so the value is what the lookups would give
// now. Once the generation moves (the cache dropped for a language change, a new search path, a test's
// catalogue), the next Get builds it anew. A writer gets it only where it would look up every catalogue
// that the value is built from anyway, since a catalogue's first use reads the environment of that
// time. Safe from any thread; the value is immutable once published.
template <class T>
class CatalogueShared {
 public:
  // The value of the current generation, built by `build()` (which answers a T) when there is none.
  // `build` is called under the lock and may look catalogues up; it must not call back into this object.
  template <class Build>
  std::shared_ptr<const T> Get(Build&& build) {
    // Read before building: a cache dropped during the build leaves the new value stale, not wrong.
    const int generation = ZAXMsgCatalog::GetCacheGeneration();
    const std::lock_guard<std::mutex> lock(_mutex);
    if (_value == nullptr || _generation != generation) {
      _value = std::make_shared<const T>(build());
      _generation = generation;
    }
    return _value;
  }

 private:
  std::mutex _mutex;
  std::shared_ptr<const T> _value;  // null until the first Get
  int _generation = 0;
};

// Entry `position` of `titles`, or "" when the list is shorter.
inline ZAXUnicodeString TitleAt(const ZAXListValZAXUnicodeString& titles, int position) {
  return position >= 1 && position <= titles.Size() ? titles[position] : ZAXUnicodeString();
}

// Severity clamped into 0 to 3.
inline short ClampSeverity(int severity) {
  return static_cast<short>(severity < 0 ? 0 : (severity > 3 ? 3 : severity));
}
// HTML colour of a clamped severity: "BLACK", "FF9900", "000080", "339966".
const char* SeverityColour(short clampedSeverity);
// 1 when `rule` is repairable and `streamQuality` is not exactly "K7Native"; 0 for a null rule.
int CountsAsFixable(ZAXCheckRule* rule, const ZAXUnicodeString& streamQuality);

// Resource "GlobalStatistics.BackGound.Color" of "ZAXRUXReportHtml", or "YELLOW" when empty.
ZAXUnicodeString BannerColour();
// The date line: the "Creation.date" message, then `creationDateAndVersion` when it is not empty or
// else today's date ("%B %d %Y"). With `forHtml` the value part is HTML-escaped.
ZAXUnicodeString DateLine(const ZAXUnicodeString& creationDateAndVersion, bool forHtml);
// The same with the "Creation.date" message looked up already (`message`, as read_ChkRepMsg answers it).
ZAXUnicodeString DateLine(const ZAXUnicodeString& message, const ZAXUnicodeString& creationDateAndVersion,
                          bool forHtml);
// The "Creation.date" message of the "ZAXCheckReport" catalogue, as read_ChkRepMsg answers it.
ZAXUnicodeString CreationDateMessage();
// The one-element HTML banners that open and close a report's table of rows.
ZAXUnicodeString OpeningBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title);
ZAXUnicodeString ClosingBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title);

// The header of the synthetic table: three HTML rows and the seven lines of the text box, built from
// the nine titles (TitleAt: a shorter list gives "" for the missing ones) and the banner colour.
struct BaseFormatLines {
  ZAXUnicodeString html[3];
  ZAXUnicodeString text[7];
};
BaseFormatLines BuildBaseFormatLines(const ZAXListValZAXUnicodeString& titles, bool clean,
                                     const ZAXUnicodeString& colour);
// Appends `lines`: the HTML rows to `html` when `htmlOn`, and each text line followed by a line feed to
// `text` whatever the text format says.
void AppendBaseFormat(FragmentSequence& html, FragmentSequence& text, bool htmlOn,
                      const BaseFormatLines& lines);

// ---- Fragment pieces ---------------------------------------------------------------------------
// A writer builds each fragment with one Join of its pieces: the exact size is summed first, then the
// pieces are copied into one block, so a fragment costs one allocation and no temporary strings.

// Bytes that each character adds once escaped for HTML: 4 for &, 3 for < and >, 5 for ", 4 for ';
// 0 for every other character, which is written as is.
struct MarkupTable {
  unsigned char extra[256] = {};
  constexpr MarkupTable() {
    extra[static_cast<unsigned char>('&')] = 4;
    extra[static_cast<unsigned char>('<')] = 3;
    extra[static_cast<unsigned char>('>')] = 3;
    extra[static_cast<unsigned char>('"')] = 5;
    extra[static_cast<unsigned char>('\'')] = 4;
  }
};
inline constexpr MarkupTable kMarkup;

// Non-zero when one of the eight bytes of `word` is one of the five characters (an exact test: the
// classic zero-byte test of the word compared with each character, which sees no zero where none is).
inline std::uint64_t HasMarkup(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t found = 0;
  for (const unsigned char c : {'&', '<', '>', '"', '\''}) {
    const std::uint64_t x = word ^ (kOnes * c);
    found |= (x - kOnes) & ~x;
  }
  return found & kHighs;
}

// The eight bytes at `bytes`, as one word.
inline std::uint64_t Word8(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// A text of at most 16 bytes as two words: with its size, they determine it (each byte is in one of
// them: two overlapping loads from its ends; below 4 bytes, its first, middle and last bytes; NULs for
// the rest). REQUIRES: size <= 16. Every load has a fixed size, so none is a call.
struct ShortWords {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};
inline ShortWords WordsOf(const char* bytes, std::size_t size) {
  ShortWords words;
  if (size >= 8) {
    words.first = Word8(bytes);
    words.second = Word8(bytes + size - 8);
  } else if (size >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + size - 4, 4);
    words.first = low | (std::uint64_t{high} << 32);
  } else if (size > 0) {
    words.first = static_cast<unsigned char>(bytes[0]) |
                  (std::uint64_t{static_cast<unsigned char>(bytes[size / 2])} << 8) |
                  (std::uint64_t{static_cast<unsigned char>(bytes[size - 1])} << 16);
  }
  return words;
}

// Position of the first of the five characters in `text`, or text.size() when it holds none. Eight
// bytes are tested at a time, the last word overlapping the one before (a text shorter than eight bytes
// is tested as one word of its bytes, some repeated, the rest NUL, which is no markup); only from a word
// that holds one is the text looked at byte by byte. Every load has a fixed size, so none is a call.
inline std::size_t FirstMarkup(std::string_view text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::size_t from = 0;
  if (size < 8) {
    const std::uint64_t word = WordsOf(bytes, size).first;
    if (HasMarkup(word) == 0) return size;
  } else {
    for (; from + 8 <= size; from += 8) {
      if (HasMarkup(Word8(bytes + from)) != 0) break;
    }
    // Bytes before `from` are clean; the last word, overlapping, covers the rest.
    if (from + 8 > size && (from == size || HasMarkup(Word8(bytes + size - 8)) == 0)) return size;
  }
  for (std::size_t k = from; k < size; ++k) {
    if (kMarkup.extra[static_cast<unsigned char>(bytes[k])] != 0) return k;
  }
  return size;
}
// Bytes that `text` takes once escaped; one scan, no copy.
std::size_t EscapedSize(std::string_view text);

// A value placed into HTML: & < > " ' are written as &amp; &lt; &gt; &quot; &#39;. The value is
// scanned once, here; a value without the five characters (the common case) is then copied whole.
struct Escaped {
  std::string_view text;
  std::size_t firstMarkup;  // see FirstMarkup
  explicit Escaped(const ZAXUnicodeString& value) : text(value.Utf8()), firstMarkup(FirstMarkup(text)) {}
  explicit Escaped(std::string_view value) : text(value), firstMarkup(FirstMarkup(text)) {}
};

// A number as printf "%<width>d" writes it (right-aligned, padded with spaces).
class Num {
 public:
  explicit Num(int number, int width = 1) {
    char digits[16];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    std::size_t pad =
        width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    if (pad > sizeof _text - length) pad = sizeof _text - length;
    for (std::size_t k = 0; k < pad; ++k) _text[k] = ' ';
    for (std::size_t k = 0; k < length; ++k) _text[pad + k] = digits[k];
    _size = pad + length;
  }
  std::string_view View() const { return std::string_view(_text, _size); }

 private:
  char _text[32];  // widths used by the writers are at most 5
  std::size_t _size = 0;
};

inline std::string_view PieceView(std::string_view piece) { return piece; }
inline std::string_view PieceView(const char* piece) { return piece; }
inline std::string_view PieceView(const ZAXUnicodeString& piece) { return piece.Utf8(); }
inline std::string_view PieceView(const Num& piece) { return piece.View(); }
inline std::size_t PieceSize(std::string_view piece) { return piece.size(); }
inline std::size_t PieceSize(const Escaped& piece) {
  if (piece.firstMarkup == piece.text.size()) return piece.text.size();
  return piece.firstMarkup + EscapedSize(piece.text.substr(piece.firstMarkup));
}
// Writes `text` escaped to `out` (room for EscapedSize(text) bytes); answers the end.
char* PutEscaped(char* out, std::string_view text);
inline char* PutPiece(char* out, std::string_view piece) { return PutBytes(out, piece.data(), piece.size()); }
inline char* PutPiece(char* out, const Escaped& piece) {
  out = PutBytes(out, piece.text.data(), piece.firstMarkup);
  if (piece.firstMarkup == piece.text.size()) return out;
  return PutEscaped(out, piece.text.substr(piece.firstMarkup));
}
inline const Escaped& PieceView(const Escaped& piece) { return piece; }

// The concatenation of `pieces` (strings, ZAXUnicodeString, Num, Escaped) as one fragment.
template <class... Pieces>
ZAXUnicodeString Join(const Pieces&... pieces) {
  std::string out((std::size_t{0} + ... + PieceSize(PieceView(pieces))), '\0');
  char* cursor = out.data();
  ((cursor = PutPiece(cursor, PieceView(pieces))), ...);
  return ZAXUnicodeString(std::move(out));
}

// The concatenation of `pieces` appended to `sequence` as one fragment, built in its storage in place.
// Always inlined: the lengths of the literal pieces are then known where it is called.
template <class... Pieces>
[[gnu::always_inline]] inline void AppendJoined(FragmentSequence& sequence, const Pieces&... pieces) {
  const std::size_t size = (std::size_t{0} + ... + PieceSize(PieceView(pieces)));
  char* cursor = sequence.Open(size);
  ((cursor = PutPiece(cursor, PieceView(pieces))), ...);
  sequence.Close(size);
}

// The bytes of a few fragments end to end with their lengths, built once (per report, say) and then
// appended as many times as needed with one copy. Owns its bytes.
class PrebuiltFragments {
 public:
  static constexpr std::size_t kMaxFragments = 12;
  // Adds one fragment joined from `pieces` (see Join). REQUIRES: fewer than kMaxFragments so far.
  template <class... Pieces>
  void Add(const Pieces&... pieces) {
    const std::size_t before = _bytes.size();
    _bytes += Join(pieces...).Utf8();
    _lengths[_count++] = static_cast<std::uint32_t>(_bytes.size() - before);
  }
  std::string_view Bytes() const { return _bytes; }
  const std::uint32_t* Lengths() const { return _lengths; }
  std::size_t Count() const { return _count; }

 private:
  std::string _bytes;
  std::uint32_t _lengths[kMaxFragments] = {};
  std::size_t _count = 0;
};

// Several fragments appended to one sequence in one go: room for `bytes` bytes (at least the sum of
// their sizes) is taken once, each Add writes one fragment in place, and the destructor records them.
// A fragment costs its copy and one length, not a look at the sequence's block. REQUIRES: the Adds write
// at most `bytes` bytes and at most kMaxFragments fragments, and nothing else is appended to the
// sequence while the run lives.
class FragmentRun {
 public:
  static constexpr std::size_t kMaxFragments = 24;
  FragmentRun(FragmentSequence& sequence, std::size_t bytes)
      : _sequence(sequence), _start(sequence.Open(bytes)), _cursor(_start), _fragment(_start) {}
  ~FragmentRun() { _sequence.CloseRun(_lengths, _count, static_cast<std::size_t>(_cursor - _start)); }
  FragmentRun(const FragmentRun&) = delete;
  FragmentRun& operator=(const FragmentRun&) = delete;

  // One fragment joined from `pieces` (see Join).
  template <class... Pieces>
  [[gnu::always_inline]] void Add(const Pieces&... pieces) {
    ((_cursor = PutPiece(_cursor, PieceView(pieces))), ...);
    _lengths[_count++] = static_cast<std::uint32_t>(_cursor - _fragment);
    _fragment = _cursor;
  }
  // The fragments of `prebuilt`, after `skip` of them (with their bytes) are left out.
  void Add(const PrebuiltFragments& prebuilt, std::size_t skip = 0) {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < skip; ++k) offset += prebuilt.Lengths()[k];
    const std::string_view bytes = prebuilt.Bytes().substr(offset);
    std::memcpy(_cursor, bytes.data(), bytes.size());
    _cursor += bytes.size();
    _fragment = _cursor;
    const std::size_t count = prebuilt.Count() - skip;
    std::memcpy(_lengths + _count, prebuilt.Lengths() + skip, count * sizeof(std::uint32_t));
    _count += count;
  }

 private:
  FragmentSequence& _sequence;
  char* const _start;
  char* _cursor;
  char* _fragment;  // where the fragment being written starts
  std::uint32_t _lengths[kMaxFragments];
  std::size_t _count = 0;
};

// The sum of the sizes of `pieces`, as Join or FragmentRun::Add writes them.
template <class... Pieces>
[[gnu::always_inline]] inline std::size_t SizeOf(const Pieces&... pieces) {
  return (std::size_t{0} + ... + PieceSize(PieceView(pieces)));
}

// `value` escaped for HTML (see Escaped); a value without the five characters is answered as is.
ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value);

// `number` as printf "%<width>d" writes it.
inline ZAXUnicodeString NumText(int number, int width = 1) { return Join(Num(number, width)); }

}  // namespace zax_cln_internal

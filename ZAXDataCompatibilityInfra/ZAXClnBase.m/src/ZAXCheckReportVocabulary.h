// Vocabulary shared by every writer of the check report: the report catalogue's keys with their
// built-in texts, the banner colour, the date line, the HTML banners, the severity clamp and colours,
// the fixable rule, and the pieces from which a writer builds each report fragment in place.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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
// The one-element HTML banners that open and close a report's table of rows.
ZAXUnicodeString OpeningBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title);
ZAXUnicodeString ClosingBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title);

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

// Position of the first of the five characters in `text`, or text.size() when it holds none.
inline std::size_t FirstMarkup(std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (kMarkup.extra[static_cast<unsigned char>(text[k])] != 0) return k;
  }
  return text.size();
}
// Bytes that `text` takes once escaped; one scan, no copy.
std::size_t EscapedSize(std::string_view text);
// Appends `text` escaped: the runs between the five characters are copied whole.
void AppendEscaped(std::string& out, std::string_view text);

// A value placed into HTML: & < > " ' are written as &amp; &lt; &gt; &quot; &#39;. The value is
// scanned once, here; a value without the five characters (the common case) is then copied whole.
struct Escaped {
  std::string_view text;
  std::size_t firstMarkup;  // see FirstMarkup
  explicit Escaped(const ZAXUnicodeString& value) : text(value.Utf8()), firstMarkup(FirstMarkup(text)) {}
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
inline void AppendPiece(std::string& out, std::string_view piece) { out.append(piece); }
inline void AppendPiece(std::string& out, const Escaped& piece) {
  out.append(piece.text.substr(0, piece.firstMarkup));
  if (piece.firstMarkup != piece.text.size()) AppendEscaped(out, piece.text.substr(piece.firstMarkup));
}
inline const Escaped& PieceView(const Escaped& piece) { return piece; }

// The concatenation of `pieces` (strings, ZAXUnicodeString, Num, Escaped) as one fragment.
template <class... Pieces>
ZAXUnicodeString Join(const Pieces&... pieces) {
  std::string out;
  out.reserve((std::size_t{0} + ... + PieceSize(PieceView(pieces))));
  (AppendPiece(out, PieceView(pieces)), ...);
  return ZAXUnicodeString(std::move(out));
}

// `value` escaped for HTML (see Escaped); a value without the five characters is answered as is.
ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value);

// `number` as printf "%<width>d" writes it.
inline ZAXUnicodeString NumText(int number, int width = 1) { return Join(Num(number, width)); }

}  // namespace zax_cln_internal

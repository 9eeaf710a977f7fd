// Vocabulary shared by the report writers: the texts of the report catalogue, banner colour, date
// line, banners, severity colours, the fixable rule and the escaping of values placed into HTML.
#include "ZAXCheckReportVocabulary.h"

#include <cstring>
#include <iterator>
#include <string>

#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXMsg.h"
#include "ZAXRscCatalog.h"
#include "ZAXString.h"
#include "ZAXTime.h"

namespace zax_cln_internal {
namespace {

// One row per ReportText, in its order: the catalogue key, the built-in text, and whether the
// built-in text also replaces an empty text of a loaded catalogue.
struct ReportTextRow {
  const char* key;
  const char* builtin;
  bool builtinWhenEmpty;
};
// LoadReportTexts stores row k in text[k], and ReportTexts::operator[] reads by enumerator value,
// so a row's position alone ties it to its key.
constexpr ReportTextRow kReportTextTable[] = {
    {"MESS_BEGCHECK", kBuiltinBegCheck, false}, {"MESS_ENDCHECK", kBuiltinEndCheck, false},
    {"MESS_FIXED", kBuiltinFixed, false},       {"MESS_UNFIXED", kBuiltinUnfixed, false},
    {"MESS_SEVERITY", kBuiltinSeverity, false}, {"MESS_CANBECORR", kBuiltinCanBeCorr, false},
    {"MESS_NOERR", kBuiltinNoErr, false},       {"MESS_BEGCLEAN", kBuiltinBegClean, false},
    {"MESS_ENDCLEAN", kBuiltinEndClean, false}, {"MESS_ERRCORR", kBuiltinErrCorr, false},
    {"ERR_UNFIXED", kBuiltinUnfixedPair, true},
};
// Catches a missing or extra row only. Two swapped rows still compile and would exchange their
// texts in the reports.
static_assert(std::size(kReportTextTable) == static_cast<std::size_t>(ReportText::kCount),
              "one row per ReportText");

// The escaped form of `c`, or null for a character written as is.
const char* EntityOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

// The cast keeps bytes above 127, as in UTF-8 text, from becoming negative indexes where char is
// signed.
bool IsMarkup(char c) { return kMarkup.extra[static_cast<unsigned char>(c)] != 0; }

}  // namespace

ReportTexts LoadReportTexts() {
  ReportTexts texts;
  ZAXMsgCatalog catalog;
  texts.loaded = catalog.LoadMsgCatalog(kReportCatalog) != 0;
  for (std::size_t k = 0; k < std::size(kReportTextTable); ++k) {
    const ReportTextRow& row = kReportTextTable[k];
    ZAXUnicodeString& text = texts.text[k];
    if (texts.loaded) text = catalog.GetCatalogMsg(ZAXString(row.key)).BuildMessage();
    // A catalogue that did not load is not queried: each text is still empty here and takes its
    // built-in value.
    if (!texts.loaded || (row.builtinWhenEmpty && text.IsEmpty())) text = row.builtin;
  }
  return texts;
}

// Expects the result of ClampSeverity. A raw 7 would give BLACK, whereas clamped to 3 it gives
// 339966. Severity 0 also takes the default branch.
const char* SeverityColour(short clampedSeverity) {
  switch (clampedSeverity) {
    case 1:
      return "FF9900";
    case 2:
      return "000080";
    case 3:
      return "339966";
    default:
      return "BLACK";
  }
}

int CountsAsFixable(ZAXCheckRule* rule, const ZAXUnicodeString& streamQuality) {
  if (rule == nullptr) return 0;
  // Any non-zero IsFixable value counts, and the result is reduced to 0 or 1 so that callers can
  // add it up.
  return rule->IsFixable() && streamQuality != "K7Native" ? 1 : 0;
}

ZAXUnicodeString BannerColour() {
  ZAXUnicodeString colour = ZAXRscCatalog::BuildResource(ZAXString("ZAXRUXReportHtml"),
                                                         ZAXString("GlobalStatistics.BackGound.Color"),
                                                         nullptr, 0, ZAXUnicodeString());
  if (colour.IsEmpty()) colour = "YELLOW";
  return colour;
}

ZAXUnicodeString CreationDateMessage() {
  // read_ChkRepMsg ignores the count of 1 because the parameter array is null. A missing message
  // comes back as a warning sentence, which then stands at the head of the date line.
  return read_ChkRepMsg(ZAXString("Creation.date"), ZAXString("ZAXCheckReport"), nullptr, 1);
}

ZAXUnicodeString DateLine(const ZAXUnicodeString& creationDateAndVersion, bool forHtml) {
  return DateLine(CreationDateMessage(), creationDateAndVersion, forHtml);
}

ZAXUnicodeString DateLine(const ZAXUnicodeString& message, const ZAXUnicodeString& creationDateAndVersion,
                          bool forHtml) {
  ZAXUnicodeString line = message;
  if (!creationDateAndVersion.IsEmpty()) {
    // Only the value is escaped. The message goes in as it stands, so any markup in the catalogue
    // text takes effect in HTML.
    line += forHtml ? HtmlEscape(creationDateAndVersion) : creationDateAndVersion;
  } else {
    // Month names come from the platform's time formatting; they carry no markup characters.
    line += ZAXTime::GetCurrentTime().ConvertToString("%B %d %Y");
  }
  return line;
}

// Leaves a second TABLE open for the report's rows, which the start of ClosingBanner ends, so the
// two belong together. Colour and title are inserted unescaped, and the colour is an unquoted
// attribute value, so it must be a single plain word.
ZAXUnicodeString OpeningBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title) {
  return Join("<P><TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=", colour, "><CENTER><B><FONT SIZE=+1>", title,
              "</FONT></B></TABLE>&nbsp<TABLE>");
}

ZAXUnicodeString ClosingBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title) {
  return Join("</TABLE>&nbsp<TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=", colour, "><CENTER><B><FONT SIZE=+1>",
              title, "</FONT></B></TABLE>");
}

BaseFormatLines BuildBaseFormatLines(const ZAXListValZAXUnicodeString& titles, bool clean,
                                     const ZAXUnicodeString& colour) {
  const ZAXUnicodeString t1 = TitleAt(titles, 1);
  const ZAXUnicodeString t2 = TitleAt(titles, 2);
  const ZAXUnicodeString t3 = TitleAt(titles, 3);
  const ZAXUnicodeString t4 = TitleAt(titles, 4);
  const ZAXUnicodeString t5 = TitleAt(titles, 5);
  const ZAXUnicodeString t6 = TitleAt(titles, 6);
  // The clean header marks itself as such, spans one column more and heads its last cell with the
  // corrected count instead of the fixable count.
  const char* marker =
      clean ? "<!-- CHECKREP_GLOBALSTAT_CLEAN_HTMHEADER -->" : "<!-- CHECKREP_GLOBALSTAT_CHECK_HTMHEADER -->";
  // The title spans the two-column corner cell plus the errors cell: 2 + 2 = 4 for a check, 2 + 3
  // = 5 for a clean. Change both spans together.
  const char* titleSpan = clean ? "5" : "4";
  const char* errorsSpan = clean ? "3" : "2";
  const ZAXUnicodeString& lastTitle = clean ? t6 : t5;
  return BaseFormatLines{
      {
          Join(marker, "<P><TABLE BORDER=2><TR><TD COLSPAN=", titleSpan, " BGCOLOR=", colour,
               "><B><FONT SIZE=+1><CENTER>", t1, "</B>"),
          Join("<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=", colour, ">&nbsp ", t4, "<TD COLSPAN=", errorsSpan,
               " BGCOLOR=", colour, "><CENTER> ", t3),
          Join("<TR><TD BGCOLOR=", colour, "><CENTER>&nbsp ", t2, " &nbsp<TD BGCOLOR=", colour,
               "><CENTER>&nbsp ", lastTitle, " &nbsp"),
      },
      {
          ZAXUnicodeString("+---------------------------------+"),
          Join("|        ", t1, "           |"),
          ZAXUnicodeString("+----------+----------------------+"),
          Join("|          |         ", t3, "       |"),
          Join("+ ", t4, " +-------+--------------+"),
          clean ? Join("|          | ", t2, " |    ", t6, "     |")
                : Join("|          | ", t2, " | ", t5, " |"),
          ZAXUnicodeString("+----------+-------+--------------+"),
      },
  };
}

void AppendBaseFormat(FragmentSequence& html, FragmentSequence& text, bool htmlOn,
                      const BaseFormatLines& lines) {
  if (htmlOn) {
    for (const ZAXUnicodeString& row : lines.html) html.Append(row);
  }
  // The text box header is written whatever the text format says.
  for (const ZAXUnicodeString& line : lines.text) {
    // The line and its line feed are separate fragments, so the seven lines of the box add 14
    // fragments to the sequence.
    text.Append(line);
    text.Append(std::string_view("\n", 1));
  }
}

// For a<b this gives 3 + 3 = 6, the length of a&lt;b. It must agree with what PutEscaped writes,
// since Join and AppendJoined size their storage with it.
std::size_t EscapedSize(std::string_view text) {
  std::size_t size = text.size();
  for (char c : text) size += kMarkup.extra[static_cast<unsigned char>(c)];
  return size;
}

// Copies unmarked stretches whole and puts an entity between them. For a<b& it writes a, &lt;, b
// and &amp;, 11 bytes in all, matching EscapedSize: 4 + 3 + 4.
char* PutEscaped(char* out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (!IsMarkup(text[k])) continue;
    out = PutBytes(out, text.data() + from, k - from);
    // EntityOf must know every character that kMarkup marks: a null answer here would make
    // building the string_view undefined.
    const std::string_view entity = EntityOf(text[k]);
    std::memcpy(out, entity.data(), entity.size());  // entities are 4 to 6 bytes
    out += entity.size();
    from = k + 1;
  }
  // Copies what follows the last entity, or the whole text when there was none. The length is zero
  // when the text ends in markup.
  return PutBytes(out, text.data() + from, text.size() - from);
}

ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value) {
  // Holds only a view into the bytes of value, so it must not outlive that string.
  const Escaped escaped(value);
  return escaped.firstMarkup == escaped.text.size() ? value : Join(escaped);
}

}  // namespace zax_cln_internal

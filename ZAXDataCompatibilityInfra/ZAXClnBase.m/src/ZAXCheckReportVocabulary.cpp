// Vocabulary shared by the report writers: the built-in texts, banner colour,
// date line, banners, severity colours, the fixable rule and the escaping of
// values placed into HTML.
#include "ZAXCheckReportVocabulary.h"

#include <string>

#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXMsg.h"
#include "ZAXRscCatalog.h"
#include "ZAXString.h"
#include "ZAXTime.h"

namespace zax_cln_internal {

ZAXUnicodeString CatalogText(const ZAXMsgCatalog& catalog, const char* key) {
  return catalog.GetCatalogMsg(ZAXString(key)).BuildMessage();
}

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
  return rule->IsFixable() && streamQuality != "K7Native" ? 1 : 0;
}

ZAXUnicodeString BannerColour() {
  ZAXUnicodeString colour = ZAXRscCatalog::BuildResource(ZAXString("ZAXRUXReportHtml"),
                                                         ZAXString("GlobalStatistics.BackGound.Color"),
                                                         nullptr, 0, ZAXUnicodeString());
  if (colour.IsEmpty()) colour = "YELLOW";
  return colour;
}

ZAXUnicodeString DateLine(const ZAXUnicodeString& creationDateAndVersion, bool forHtml) {
  ZAXUnicodeString line = read_ChkRepMsg(ZAXString("Creation.date"), ZAXString("ZAXCheckReport"), nullptr, 1);
  if (!creationDateAndVersion.IsEmpty()) {
    line += forHtml ? HtmlEscape(creationDateAndVersion) : creationDateAndVersion;
  } else {
    // Month names come from the platform's time formatting; they carry no
    // markup characters.
    line += ZAXTime::GetCurrentTime().ConvertToString("%B %d %Y");
  }
  return line;
}

ZAXUnicodeString OpeningBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title) {
  return "<P><TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=" + colour + "><CENTER><B><FONT SIZE=+1>" + title +
         "</FONT></B></TABLE>&nbsp<TABLE>";
}

ZAXUnicodeString ClosingBanner(const ZAXUnicodeString& colour, const ZAXUnicodeString& title) {
  return "</TABLE>&nbsp<TABLE WIDTH=95% BORDER=2><TR><TD BGCOLOR=" + colour + "><CENTER><B><FONT SIZE=+1>" +
         title + "</FONT></B></TABLE>";
}

ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value) {
  const std::string& text = value.Utf8();
  if (text.find_first_of("&<>\"'") == std::string::npos) return value;
  std::string escaped;
  escaped.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
        break;
    }
  }
  return ZAXUnicodeString(escaped);
}

ZAXUnicodeString NumText(int number, const char* pattern) {
  ZAXUnicodeString text;
  text.BuildFromNum(number, pattern);
  return text;
}

ZAXUnicodeString TitleAt(const ZAXListValZAXUnicodeString& titles, int position) {
  return position >= 1 && position <= titles.Size() ? titles[position] : ZAXUnicodeString();
}

}  // namespace zax_cln_internal

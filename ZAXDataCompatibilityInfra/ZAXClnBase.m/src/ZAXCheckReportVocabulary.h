// Vocabulary shared by every writer of the check report: built-in texts of the report catalogue,
// the banner colour, the date line, the HTML banners, the severity clamp and colours, the fixable
// rule, and the escaping of values placed into HTML.
#pragma once

#include "ZAXListValZAXUnicodeString.h"
#include "ZAXMsgCatalog.h"
#include "ZAXUnicodeString.h"

class ZAXCheckRule;

namespace zax_cln_internal {

// Catalogue of the report texts, and its built-in English texts (used when it does not load).
inline constexpr const char* kReportCatalog = "GenHtmlCheckRep";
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

// The text of `key` in a loaded catalogue, built without parameters ("" when the key is absent).
ZAXUnicodeString CatalogText(const ZAXMsgCatalog& catalog, const char* key);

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

// `value` with & < > " ' written as &amp; &lt; &gt; &quot; &#39;, for values placed into HTML.
ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value);

// `number` formatted with a printf pattern holding one int conversion ("%d", "%4d", "%1d", "%5d").
ZAXUnicodeString NumText(int number, const char* pattern);

// Entry `position` of `titles` (1-based), or "" when the list is shorter.
ZAXUnicodeString TitleAt(const ZAXListValZAXUnicodeString& titles, int position);

}  // namespace zax_cln_internal

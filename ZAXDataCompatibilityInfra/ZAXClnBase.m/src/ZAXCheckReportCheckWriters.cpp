// The check reports of ZAXCheckReport: the verbose report (one block per
// registered error) and the short report (the date line, then the synthetic
// report or the no-error line). Both count the errors by severity and, with
// mode 0, refill the module-wide statistics lists read by the synthetic report.
#include <utility>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXRuleListAccess.h"
#include "ZAXString.h"

using zax_cln_internal::_FixableList;
using zax_cln_internal::_PrioritiesList;
using zax_cln_internal::_RuleCodeList;
using zax_cln_internal::ClampSeverity;
using zax_cln_internal::CountsAsFixable;
using zax_cln_internal::HtmlEscape;
using zax_cln_internal::NumText;

namespace {

// The texts of the verbose check report: the built-in ones, replaced by the
// catalogue's when it loads.
struct CheckTexts {
  ZAXUnicodeString begCheck = zax_cln_internal::kBuiltinBegCheck;
  ZAXUnicodeString endCheck = zax_cln_internal::kBuiltinEndCheck;
  ZAXUnicodeString fixed = zax_cln_internal::kBuiltinFixed;
  ZAXUnicodeString unfixed = zax_cln_internal::kBuiltinUnfixed;
  ZAXUnicodeString severity = zax_cln_internal::kBuiltinSeverity;
  ZAXUnicodeString canBeCorr = zax_cln_internal::kBuiltinCanBeCorr;
  ZAXUnicodeString noErr = zax_cln_internal::kBuiltinNoErr;

  // No test is made whether the catalogue holds each key: a loaded catalogue
  // wins.
  void ReadFrom(const ZAXMsgCatalog& catalog) {
    using zax_cln_internal::CatalogText;
    begCheck = CatalogText(catalog, "MESS_BEGCHECK");
    endCheck = CatalogText(catalog, "MESS_ENDCHECK");
    fixed = CatalogText(catalog, "MESS_FIXED");
    unfixed = CatalogText(catalog, "MESS_UNFIXED");
    severity = CatalogText(catalog, "MESS_SEVERITY");
    canBeCorr = CatalogText(catalog, "MESS_CANBECORR");
    noErr = CatalogText(catalog, "MESS_NOERR");
  }
};

// Empties the three check statistics lists, with room for `errors` entries each.
void EmptyCheckStatistics(int errors) {
  const int room = errors > 0 ? errors : 0;
  _FixableList = ZAXRawCollint(room);
  _PrioritiesList = ZAXRawCollint(room);
  _RuleCodeList = ZAXListValZAXUnicodeString(room);
}

// Gives an empty report sequence room for `elements`, so that the report of a million errors does not
// move its elements again and again while it grows. A sequence that holds elements is left alone.
void ReserveIfEmpty(ZAXListValZAXUnicodeString& lines, long long elements) {
  constexpr long long kMaxHint = 1LL << 28;
  if (lines.Size() == 0 && elements > 0) {
    lines = ZAXListValZAXUnicodeString(static_cast<int>(elements < kMaxHint ? elements : kMaxHint));
  }
}

}  // namespace

void ZAXCheckReport::WriteAfterCheck(short mode) noexcept {
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:WriteAfterCheck");

  CheckTexts texts;
  const ZAXUnicodeString colon =
      read_ChkRepMsg(ZAXString("Rule.Colon"), ZAXString("ZAXCheckReport"), nullptr, 1);
  const int ruleSlots = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (mode == 0) EmptyCheckStatistics(ruleSlots);

  // One catalogue load per call, whatever the number of errors.
  ZAXMsgCatalog catalog;
  if (catalog.LoadMsgCatalog(zax_cln_internal::kReportCatalog) != 0) {
    ZAX_CHKREP_TRACE(Log, "Read the GenHtmlCheckRep catalog NLS strings");
    texts.ReadFrom(catalog);
    ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:WriteAfterCheck - ReportName=<%s>",
                     _ObjectName != nullptr ? _ObjectName : "");
  }
  ZAX_CHKREP_TRACE(Log, "Build the html ressources");
  const ZAXUnicodeString colour = zax_cln_internal::BannerColour();

  if (_ObjectName != nullptr) {
    const int txt = _TxtFormat == 1;
    const int htm = _HtmFormat == 1;
    // Ten text and five HTML elements per error, a few more per code row of the synthetic report.
    const long long codeRows = ruleSlots < 2000 ? ruleSlots : 2000;
    if (txt) ReserveIfEmpty(_TxtLines, 10LL * ruleSlots + 3 * codeRows + 512);
    if (htm) ReserveIfEmpty(_HtmLines, 5LL * ruleSlots + codeRows + 64);

    // Head.
    const ZAXUnicodeString dateLine = zax_cln_internal::DateLine(_CreationDateAndVersion, false);
    ZAX_CHKREP_TRACE(Log, "ChkRep replay date: <%s>", dateLine.ConvertToChar());
    if (txt) {
      _TxtLines.Append(dateLine);
      _TxtLines.Append("\n");
      _TxtLines.Append(texts.begCheck);
      _TxtLines.Append("\n");
    }
    if (htm) {
      _HtmLines.Append("<BR>" + zax_cln_internal::DateLine(_CreationDateAndVersion, true));
      _HtmLines.Append(zax_cln_internal::OpeningBanner(colour, texts.begCheck));
    }

    // One block per error.
    const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
    int fixableCount = 0;
    if (_RuleList != nullptr) ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Loop on the %d errors detected", count);
    for (int i = 1; i <= count; ++i) {
      ZAX_CHKREP_TRACE(Log, "Buid info for Error [%d]", i);
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, i);
      if (rule == nullptr) continue;  // An empty slot still counts in the number of errors.

      const ZAXUnicodeString num = NumText(i, "%4d");
      const ZAXUnicodeString code = rule->GetRuleCode();
      const ZAXUnicodeString shortMessage = rule->GetShortMessage();
      const ZAXUnicodeString errorMessage = rule->GetErrorMessage();

      // The heads are built in place: a report of a million errors should not pay for a temporary
      // string per piece.
      ZAXUnicodeString textHead;
      ZAXUnicodeString htmlHead;
      if (txt) {
        textHead = colon;
        textHead += num;
        textHead += " (";
        textHead += code;
        textHead += ") => ";
      }
      if (htm) {
        const ZAXUnicodeString link = GetAbsoluteErrorLink(code);
        htmlHead = "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>";
        htmlHead += colon;
        htmlHead += num;
        if (!link.IsEmpty()) {
          htmlHead += " (<A HREF= \"";
          htmlHead += HtmlEscape(link);
          htmlHead += "\">";
          htmlHead += HtmlEscape(code);
          htmlHead += "</A>)</FONT></B><TD VALIGN=TOP> ";
        } else {
          htmlHead += " (";
          htmlHead += HtmlEscape(code);
          htmlHead += ")</FONT></B><TD VALIGN=TOP> ";
        }
      }

      if (_MessageLevel >= 3) {
        // No line break: the short message, the indented error message and the
        // fixability share a line.
        if (txt) {
          _TxtLines.Append(textHead + shortMessage);
          _TxtLines.Append("         " + errorMessage);
        }
        if (htm) {
          _HtmLines.Append(htmlHead + HtmlEscape(shortMessage));
          _HtmLines.Append("         " + HtmlEscape(errorMessage));
        }
      } else if (_MessageLevel == 2) {
        if (txt) {
          _TxtLines.Append(textHead + shortMessage);
          _TxtLines.Append("\n");
        }
        if (htm) _HtmLines.Append(htmlHead + HtmlEscape(shortMessage));
      } else {
        if (txt) {
          _TxtLines.Append(textHead + errorMessage);
          _TxtLines.Append("\n");
        }
        if (htm) _HtmLines.Append(htmlHead + HtmlEscape(errorMessage));
      }

      if (mode == 0) {
        const int size = _RuleCodeList.Append(code);
        ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Add RuleCode[%d] =<%s>", size, code.ConvertToChar());
      }

      if (CountsAsFixable(rule, _StreamQuality) != 0) {
        if (mode == 0) _FixableList.Append(1);
        ++fixableCount;
        if (txt) {
          _TxtLines.Append(texts.fixed);
          _TxtLines.Append("\n");
        }
        if (htm) _HtmLines.Append(texts.fixed);
      } else {
        if (mode == 0) _FixableList.Append(0);
        if (txt) {
          _TxtLines.Append(texts.unfixed);
          _TxtLines.Append("\n");
        }
        if (htm) _HtmLines.Append(texts.unfixed);
      }

      const short severity = ClampSeverity(rule->GetSeverity());
      _SeveritiesTab[severity] += 1;
      if (mode == 0) {
        const int size = _PrioritiesList.Append(severity);
        ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Add Priorities[%d] =<%d>", size, static_cast<int>(severity));
      }
      const ZAXUnicodeString severityText = NumText(severity, "%1d");
      if (txt) {
        _TxtLines.Append("         --> ");
        _TxtLines.Append(texts.severity);
        _TxtLines.Append(" : ");
        _TxtLines.Append(severityText);
        _TxtLines.Append("\n");
        _TxtLines.Append("\n");
      }
      if (htm) {
        _HtmLines.Append("--> " + texts.severity + " : ");
        _HtmLines.Append(ZAXUnicodeString("<FONT COLOR=") + zax_cln_internal::SeverityColour(severity) +
                         "><B> " + severityText);
        _HtmLines.Append("</B></FONT><BR>&nbsp");
      }
    }

    // Tail.
    if (txt) {
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
      _TxtLines.Append(texts.endCheck);
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
    }
    if (htm) _HtmLines.Append(zax_cln_internal::ClosingBanner(colour, texts.endCheck));

    if (mode == 0) {
      if (count == 0) {
        if (_TxtFormat == 1) {
          _TxtLines.Append(texts.noErr);
          for (int k = 0; k < 4; ++k) _TxtLines.Append("\n");
        }
        if (_HtmFormat == 1) _HtmLines.Append(texts.noErr);
      } else if (FAILED(WriteGlobalStatistics(0))) {
        // The plain summary by severity replaces the synthetic report.
        AppendSeveritySummary(texts.severity);
        const ZAXUnicodeString total =
            texts.canBeCorr + NumText(fixableCount, "%5d") + " / " + NumText(count, "%5d");
        if (_TxtFormat == 1) {
          _TxtLines.Append("\n");
          _TxtLines.Append("\n");
          _TxtLines.Append(total);
          _TxtLines.Append("\n");
        }
        if (_HtmFormat == 1) _HtmLines.Append(total);
      }
    }
  }

  AppendTextReportToFile();
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:WriteAfterCheck");
}

void ZAXCheckReport::NonVerboseWriteAfterCheck(short mode) noexcept {
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:NonVerboseWriteAfterCheck");
  const ZAXUnicodeString noErr =
      read_ChkRepMsg(ZAXString("MESS_NOERR"), ZAXString(zax_cln_internal::kReportCatalog), nullptr, 1);

  // The date line is written whether or not the report has a name.
  if (_TxtFormat == 1) {
    _TxtLines.Append(zax_cln_internal::DateLine(_CreationDateAndVersion, false));
    _TxtLines.Append("\n");
  }
  if (_HtmFormat == 1) _HtmLines.Append("<BR>" + zax_cln_internal::DateLine(_CreationDateAndVersion, true));

  const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (mode == 0) EmptyCheckStatistics(count);
  if (_RuleList != nullptr) {
    for (int i = 1; i <= count; ++i) {
      ZAX_CHKREP_TRACE(Log, "Buid info for Error [%d]", i);
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, i);
      if (rule == nullptr) continue;
      if (mode == 0) {
        _RuleCodeList.Append(rule->GetRuleCode());
        _FixableList.Append(CountsAsFixable(rule, _StreamQuality));
      }
      const short severity = ClampSeverity(rule->GetSeverity());
      _SeveritiesTab[severity] += 1;
      if (mode == 0) {
        const int size = _PrioritiesList.Append(severity);
        ZAX_CHKREP_TRACE(Log, "NonVerboseWriteAfterCheck Add Priorities[%d] =<%d>", size,
                         static_cast<int>(severity));
      }
    }
    ZAX_CHKREP_TRACE(Log, "NonVerboseWriteAfterCheck Loop on the %d errors detected", count);
  }

  if (count != 0) {
    // The short report has no fallback summary: a failed synthetic report goes
    // unnoticed.
    (void)WriteGlobalStatistics(0);
  } else {
    if (_TxtFormat == 1) {
      _TxtLines.Append(noErr);
      for (int k = 0; k < 4; ++k) _TxtLines.Append("\n");
    }
    if (_HtmFormat == 1) _HtmLines.Append(noErr);
  }

  AppendTextReportToFile();
}

void ZAXCheckReport::AppendSeveritySummary(const ZAXUnicodeString& severityLabel) noexcept {
  for (int s = 0; s <= 3; ++s) {
    const int counted = _SeveritiesTab != nullptr ? _SeveritiesTab[s] : 0;
    if (counted == 0) continue;
    const ZAXUnicodeString line = severityLabel + " " + NumText(s, "%1d") + " : " + NumText(counted, "%1d");
    if (_TxtFormat == 1) {
      _TxtLines.Append(line);
      _TxtLines.Append("\n");
    }
    if (_HtmFormat == 1) _HtmLines.Append(line);
  }
}

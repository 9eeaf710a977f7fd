// The reports after a clean: the full form (banners, one line per processed pair with its clean
// messages, the synthetic report or else a plain summary, then the report file) and the short form
// (the date line, then the synthetic report or the no-error line).
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportChannel.h"
#include "ZAXCheckReportFragments.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXString.h"

void ZAXCheckReport::WriteAfterClean() noexcept {
  using namespace zax_cln_internal;
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:WriteAfterClean");
  const ReportTexts texts = LoadReportTexts();
  const ZAXUnicodeString colour = BannerColour();

  if (_ObjectName != nullptr) {
    ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);
    if (out.TextOn()) out.Text(Join(texts[ReportText::kBegClean], "\n\n"));
    if (out.HtmlOn()) {
      out.Html(OpeningBanner(colour, texts[ReportText::kBegClean]));
      const ZAXListValZAXUnicodeString& rows = BuiltHtmlRows();
      for (int k = 1; k <= rows.Size(); ++k) out.Html(rows[k]);
    }
    // The pair lines go to the text report whatever its flag says (those still recorded compactly are
    // built first).
    if (_MessageList != nullptr) {
      DeferredTextLines& lines = _Sequences->lines;
      lines.BuildInto(*_MessageList, lines.Size(), _CleanMessages);
      for (int k = 1; k <= _MessageList->Size(); ++k) {
        out.TextAlways().Append((*_MessageList)[k]);
        ReportChannel::AppendLineFeeds(out.TextAlways(), 1);
      }
    }
    out.LineFeeds(2);
    out.TextLine(texts[ReportText::kEndClean], 2);
    if (out.HtmlOn()) out.Html(ClosingBanner(colour, texts[ReportText::kEndClean]));

    const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
    if (count == 0) {
      if (out.TextOn()) out.Text(Join(texts[ReportText::kNoErr], "\n\n"));
      out.Html(texts[ReportText::kNoErr]);
    } else if (FAILED(WriteGlobalStatistics(1))) {
      // The plain summary stands in for the synthetic report.
      AppendSeveritySummary(texts[ReportText::kSeverity]);
      const ZAXUnicodeString corrected =
          Join(texts[ReportText::kErrCorr], Num(_CorrectedErrors, 5), " / ", Num(count, 5));
      out.LineFeeds(1);
      out.Text(corrected);
      out.Html(corrected);
    }
  }

  AppendTextReportToFile();
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:WriteAfterClean");
}

void ZAXCheckReport::NonVerboseWriteAfterClean() noexcept {
  using namespace zax_cln_internal;
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:NonVerboseWriteAfterClean");
  const ZAXUnicodeString noErr =
      read_ChkRepMsg(ZAXString("MESS_NOERR"), ZAXString(kReportCatalog), nullptr, 0);

  ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);

  // The date line is written whether or not the report has a name.
  if (out.TextOn()) out.TextLine(DateLine(_CreationDateAndVersion, false));
  if (out.HtmlOn()) out.Html(Join("<BR>", DateLine(_CreationDateAndVersion, true)));

  const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (count != 0) {
    // The short form has no fallback: a failed synthetic report leaves only its own failure output.
    (void)WriteGlobalStatistics(1);
  } else {
    out.TextLine(noErr, 4);
    out.Html(noErr);
  }
}

// The reports after a clean: the full form (banners, one line per processed pair with its clean
// messages, the synthetic report or else a plain summary, then the report file) and the short form
// (the date line, then the synthetic report or the no-error line).
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXString.h"

namespace zax_cln_internal {
namespace {

// The texts of the full clean report: the built-in ones, each replaced by the catalogue's message for
// its key when the report catalogue loads.
struct CleanReportTexts {
  ZAXUnicodeString begClean = kBuiltinBegClean;
  ZAXUnicodeString endClean = kBuiltinEndClean;
  ZAXUnicodeString severity = kBuiltinSeverity;
  ZAXUnicodeString errCorr = kBuiltinErrCorr;
  ZAXUnicodeString noErr = kBuiltinNoErr;

  CleanReportTexts() {
    ZAXMsgCatalog catalog;
    if (catalog.LoadMsgCatalog(kReportCatalog) == 0) return;
    begClean = CatalogText(catalog, "MESS_BEGCLEAN");
    endClean = CatalogText(catalog, "MESS_ENDCLEAN");
    severity = CatalogText(catalog, "MESS_SEVERITY");
    errCorr = CatalogText(catalog, "MESS_ERRCORR");
    noErr = CatalogText(catalog, "MESS_NOERR");
  }
};

}  // namespace
}  // namespace zax_cln_internal

void ZAXCheckReport::WriteAfterClean() noexcept {
  using namespace zax_cln_internal;
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:WriteAfterClean");
  const CleanReportTexts texts;
  const ZAXUnicodeString colour = BannerColour();

  if (_ObjectName != nullptr) {
    if (_TxtFormat == 1) _TxtLines.Append(texts.begClean + "\n\n");
    if (_HtmFormat == 1) _HtmLines.Append(OpeningBanner(colour, texts.begClean));

    if (_HtmFormat == 1) {
      for (int k = 1; k <= _HtmMessageList.Size(); ++k) _HtmLines.Append(_HtmMessageList[k]);
    }
    // The pair lines go to the text report whatever its flag says.
    if (_MessageList != nullptr) {
      for (int k = 1; k <= _MessageList->Size(); ++k) {
        _TxtLines.Append((*_MessageList)[k]);
        _TxtLines.Append("\n");
      }
    }

    if (_TxtFormat == 1) {
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
      _TxtLines.Append(texts.endClean);
      _TxtLines.Append("\n");
      _TxtLines.Append("\n");
    }
    if (_HtmFormat == 1) _HtmLines.Append(ClosingBanner(colour, texts.endClean));

    const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
    if (count != 0) {
      if (FAILED(WriteGlobalStatistics(1))) {
        // The plain summary stands in for the synthetic report.
        AppendSeveritySummary(texts.severity);
        const ZAXUnicodeString corrected = texts.errCorr +
                                           zax_cln_internal::NumText(_CorrectedErrors, "%5d") + " / " +
                                           zax_cln_internal::NumText(count, "%5d");
        if (_TxtFormat == 1) {
          _TxtLines.Append("\n");
          _TxtLines.Append(corrected);
        }
        if (_HtmFormat == 1) _HtmLines.Append(corrected);
      }
    } else {
      if (_TxtFormat == 1) _TxtLines.Append(texts.noErr + "\n\n");
      if (_HtmFormat == 1) _HtmLines.Append(texts.noErr);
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

  // The date line is written whether or not the report has a name.
  if (_TxtFormat == 1) {
    _TxtLines.Append(DateLine(_CreationDateAndVersion, false));
    _TxtLines.Append("\n");
  }
  if (_HtmFormat == 1) _HtmLines.Append("<BR>" + DateLine(_CreationDateAndVersion, true));

  const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (count != 0) {
    // The short form has no fallback: a failed synthetic report leaves only its own failure output.
    (void)WriteGlobalStatistics(1);
  } else {
    if (_TxtFormat == 1) {
      _TxtLines.Append(noErr);
      for (int k = 0; k < 4; ++k) _TxtLines.Append("\n");
    }
    if (_HtmFormat == 1) _HtmLines.Append(noErr);
  }
}

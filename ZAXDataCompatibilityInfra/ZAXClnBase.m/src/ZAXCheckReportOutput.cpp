// Report output of ZAXCheckReport: the format switch, fetching and flushing the
// report sequences, the report file append, the documentation links and the
// header of the synthetic table.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportChannel.h"
#include "ZAXCheckReportFragments.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXGetEnv.h"
#include "ZAXOutsideFile.h"

namespace {

constexpr int kXmlFormat = 75186;  // 0x125B2: neither text nor HTML.

using zax_cln_internal::FragmentSequence;

// The report that GetReportandFlush hands out: the HTML sequence for a non-zero `format`, else the text
// sequence; writes its trace line.
const FragmentSequence& TracedReport(const FragmentSequence& text, const FragmentSequence& html, int format,
                                     int flush) {
  if (format != 0) {
    ZAX_CHKREP_TRACE(Log,
                     "ZAXCheckReport:GetReportandFlush[fmt %d] the %d htm "
                     "lines with flush= %d",
                     format, html.Size(), flush);
    return html;
  }
  ZAX_CHKREP_TRACE(Log,
                   "ZAXCheckReport:GetReportandFlush[fmt %d] the %d txt "
                   "lines with flush= %d",
                   format, text.Size(), flush);
  return text;
}

// Empties the HTML sequence when `flush` is non-zero, else the text sequence (whatever was handed out).
void Flush(FragmentSequence& text, FragmentSequence& html, int flush) {
  if (flush != 0) {
    html.RemoveAll();
  } else {
    text.RemoveAll();
  }
}

}  // namespace

void ZAXCheckReport::SetChkRepReportFormat(int format) noexcept {
  switch (format) {
    case 0:
      _HtmFormat = 1;
      _TxtFormat = 1;
      ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetChkRepReportFormat %d => htm=%d Txt=%d", 0, 1, 1);
      break;
    case 1:
    case 2:
    case 3: {
      // Bit 2 asks for HTML, bit 1 for text; the trace shows what is left once
      // the HTML bit is off.
      _HtmFormat = (format & 2) != 0 ? 1 : 0;
      _TxtFormat = (format & 1) != 0 ? 1 : 0;
      const int rest = format >= 2 ? format - 2 : format;
      ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetChkRepReportFormat %d => htm=%d Txt=%d", rest, _HtmFormat,
                       _TxtFormat);
      break;
    }
    case kXmlFormat:
      _HtmFormat = 0;
      _TxtFormat = 0;
      ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetChkRepReportFormat  %d value -> XML format", format);
      break;
    default:
      _HtmFormat = 0;
      _TxtFormat = 1;
      ZAX_CHKREP_TRACE(Warning, "ZAXCheckReport:SetChkRepReportFormat invalid %d value", format);
      break;
  }
}

ZAXListValZAXUnicodeString ZAXCheckReport::GetReportandFlush(int format, int flush) noexcept {
  ZAXListValZAXUnicodeString result =
      TracedReport(_Sequences->text, _Sequences->html, format, flush).ToList();
  Flush(_Sequences->text, _Sequences->html, flush);
  return result;
}

ZAXUnicodeString ZAXCheckReport::GetJoinedReportandFlush(int format, int flush) noexcept {
  const FragmentSequence& report = TracedReport(_Sequences->text, _Sequences->html, format, flush);
  std::string joined;
  joined.reserve(report.Bytes());
  report.ForEachFileRun([&joined](const char* bytes, std::size_t length) { joined.append(bytes, length); });
  Flush(_Sequences->text, _Sequences->html, flush);
  return ZAXUnicodeString(std::move(joined));
}

void ZAXCheckReport::AppendTextReportToFile() noexcept {
  if (_TxtFormat != 1 || _WriteReportFile != 1 || _ObjectName == nullptr) return;
  constexpr const char* kWhere = "ZAXCheckReport:AppendTextReportToFile";
  std::string reason;
  std::FILE* file = zax_cln_internal::OpenRegularFile(_ObjectName, true, reason);
  if (file == nullptr) {  // skipped, as before, with a warning: a FIFO or a device is refused at once
    zax_cln_internal::WarnCannotOpen(kWhere, _ObjectName, reason);
    return;
  }
  // Each fragment is written as a C string, up to a NUL it may hold; a block without NUL goes whole.
  _Sequences->text.ForEachFileRun(
      [file](const char* bytes, std::size_t length) { (void)std::fwrite(bytes, 1, length, file); });
  (void)std::fputc('\n', file);
  (void)zax_cln_internal::FinishAppend(file, _ObjectName, kWhere);  // a write error is a warning only
}

void ZAXCheckReport::SetDocPath(ZAXUnicodeString basicDocPath, ZAXUnicodeString docPath) noexcept {
  if (ZAXGetEnv("CHECKREP_NOLINKONDOC") != nullptr) {
    zax_cln_internal::_BasicDocPath = "";
    zax_cln_internal::_DocPath = "";
    return;
  }
  zax_cln_internal::_BasicDocPath = basicDocPath;
  zax_cln_internal::_DocPath = docPath;
}

ZAXUnicodeString ZAXCheckReport::GetAbsoluteErrorLink(ZAXUnicodeString code) noexcept {
  using zax_cln_internal::_BasicDocPath;
  using zax_cln_internal::_DocPath;
  if (code.IsEmpty()) return _DocPath;
  if (code == "Basic") return _BasicDocPath;
  if (_DocPath.IsEmpty()) return ZAXUnicodeString();
  return _DocPath + "#hj-" + code;
}

void ZAXCheckReport::WriteBaseFormat(ZAXListValZAXUnicodeString& titles, int fromClean,
                                     ZAXUnicodeString& colour) noexcept {
  zax_cln_internal::AppendBaseFormat(_Sequences->html, _Sequences->text, _HtmFormat == 1,
                                     zax_cln_internal::BuildBaseFormatLines(titles, fromClean != 0, colour));
}

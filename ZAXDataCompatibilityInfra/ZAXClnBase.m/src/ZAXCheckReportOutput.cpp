// Report output of ZAXCheckReport: the format switch, fetching and flushing the
// report sequences, the report file append, the documentation links and the
// header of the synthetic table.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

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
  ZAXListValZAXUnicodeString result;
  if (format != 0) {
    ZAX_CHKREP_TRACE(Log,
                     "ZAXCheckReport:GetReportandFlush[fmt %d] the %d htm "
                     "lines with flush= %d",
                     format, _Sequences->html.Size(), flush);
    result = _Sequences->html.ToList();
  } else {
    ZAX_CHKREP_TRACE(Log,
                     "ZAXCheckReport:GetReportandFlush[fmt %d] the %d txt "
                     "lines with flush= %d",
                     format, _Sequences->text.Size(), flush);
    result = _Sequences->text.ToList();
  }
  // Which sequence is emptied depends on `flush` alone.
  if (flush != 0) {
    _Sequences->html.RemoveAll();
  } else {
    _Sequences->text.RemoveAll();
  }
  return result;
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
  using zax_cln_internal::Join;
  using zax_cln_internal::TitleAt;
  const ZAXUnicodeString t1 = TitleAt(titles, 1);
  const ZAXUnicodeString t2 = TitleAt(titles, 2);
  const ZAXUnicodeString t3 = TitleAt(titles, 3);
  const ZAXUnicodeString t4 = TitleAt(titles, 4);
  const ZAXUnicodeString t5 = TitleAt(titles, 5);
  const ZAXUnicodeString t6 = TitleAt(titles, 6);
  const bool clean = fromClean != 0;

  if (_HtmFormat == 1) {
    // The clean header marks itself as such, spans one column more and heads its last cell with the
    // corrected count instead of the fixable count.
    const char* marker = clean ? "<!-- CHECKREP_GLOBALSTAT_CLEAN_HTMHEADER -->"
                               : "<!-- CHECKREP_GLOBALSTAT_CHECK_HTMHEADER -->";
    const char* titleSpan = clean ? "5" : "4";
    const char* errorsSpan = clean ? "3" : "2";
    const ZAXUnicodeString& lastTitle = clean ? t6 : t5;
    _Sequences->html.Append(Join(marker, "<P><TABLE BORDER=2><TR><TD COLSPAN=", titleSpan,
                                 " BGCOLOR=", colour, "><B><FONT SIZE=+1><CENTER>", t1, "</B>"));
    _Sequences->html.Append(Join("<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=", colour, ">&nbsp ", t4,
                                 "<TD COLSPAN=", errorsSpan, " BGCOLOR=", colour, "><CENTER> ", t3));
    _Sequences->html.Append(Join("<TR><TD BGCOLOR=", colour, "><CENTER>&nbsp ", t2,
                                 " &nbsp<TD BGCOLOR=", colour, "><CENTER>&nbsp ", lastTitle, " &nbsp"));
  }

  // The text box header is written whatever the text format says.
  const ZAXUnicodeString lines[7] = {
      "+---------------------------------+",
      Join("|        ", t1, "           |"),
      "+----------+----------------------+",
      Join("|          |         ", t3, "       |"),
      Join("+ ", t4, " +-------+--------------+"),
      clean ? Join("|          | ", t2, " |    ", t6, "     |") : Join("|          | ", t2, " | ", t5, " |"),
      "+----------+-------+--------------+",
  };
  for (const ZAXUnicodeString& line : lines) {
    _Sequences->text.Append(line);
    zax_cln_internal::ReportChannel::AppendLineFeeds(_Sequences->text, 1);
  }
}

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
#include "ZAXCheckReportVocabulary.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXGetEnv.h"
#include "ZAXOutsideFile.h"

namespace {

constexpr int kXmlFormat = 75186;  // 0x125B2: neither text nor HTML.

// Gathers the elements of a report into large blocks before writing them: a report holds millions of
// small fragments, and one library call (or one small system write) per fragment would dominate the
// append. Uses a 1 MiB block (a failed allocation is fatal, as everywhere in the library).
// Kept instead of the stream's own buffer (setvbuf of 1 MiB and one fwrite per element): on the 10^7
// fragments of a 10^6-error text report that takes 5.2 times as long (fwrite_unlocked 3.4 times), far
// outside the 5 % allowed, because every fwrite call locks the stream and checks its state.
class BlockWriter {
 public:
  explicit BlockWriter(std::FILE* file) : _file(file), _heap(new char[kLargeBlock]) {
    if (_heap != nullptr) {
      _block = _heap.get();
      _capacity = kLargeBlock;
    }
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Put(const char* bytes, std::size_t length) {
    if (_used + length > _capacity) {
      Flush();
      if (length > _capacity) {
        (void)std::fwrite(bytes, 1, length, _file);
        return;
      }
    }
    if (length <= 16) {
      // Most fragments are a few characters long: a plain loop beats a call per fragment.
      for (std::size_t k = 0; k < length; ++k) _block[_used + k] = bytes[k];
    } else {
      std::memcpy(_block + _used, bytes, length);
    }
    _used += length;
  }
  void Flush() {
    if (_used != 0) (void)std::fwrite(_block, 1, _used, _file);
    _used = 0;
  }

 private:
  static constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
  std::FILE* _file;
  std::unique_ptr<char[]> _heap;
  char _stack[1 << 14];
  char* _block = _stack;
  std::size_t _capacity = sizeof _stack;
  std::size_t _used = 0;
};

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
                     format, _HtmLines.Size(), flush);
    result = _HtmLines;
  } else {
    ZAX_CHKREP_TRACE(Log,
                     "ZAXCheckReport:GetReportandFlush[fmt %d] the %d txt "
                     "lines with flush= %d",
                     format, _TxtLines.Size(), flush);
    result = _TxtLines;
  }
  // Which sequence is emptied depends on `flush` alone.
  if (flush != 0) {
    _HtmLines.RemoveAll();
  } else {
    _TxtLines.RemoveAll();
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
  BlockWriter writer(file);
  const int count = _TxtLines.Size();
  for (int i = 1; i <= count; ++i) {
    // The narrow form of ConvertToChar: a C string, so an element ends at a NUL it may hold.
    const char* element = _TxtLines[i].ConvertToChar();
    writer.Put(element, std::strlen(element));
  }
  writer.Flush();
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
    _HtmLines.Append(Join(marker, "<P><TABLE BORDER=2><TR><TD COLSPAN=", titleSpan, " BGCOLOR=", colour,
                          "><B><FONT SIZE=+1><CENTER>", t1, "</B>"));
    _HtmLines.Append(Join("<TR><TD COLSPAN=2 ROWSPAN=2 BGCOLOR=", colour, ">&nbsp ", t4,
                          "<TD COLSPAN=", errorsSpan, " BGCOLOR=", colour, "><CENTER> ", t3));
    _HtmLines.Append(Join("<TR><TD BGCOLOR=", colour, "><CENTER>&nbsp ", t2, " &nbsp<TD BGCOLOR=", colour,
                          "><CENTER>&nbsp ", lastTitle, " &nbsp"));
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
    _TxtLines.Append(line);
    zax_cln_internal::ReportChannel::AppendLineFeeds(_TxtLines, 1);
  }
}

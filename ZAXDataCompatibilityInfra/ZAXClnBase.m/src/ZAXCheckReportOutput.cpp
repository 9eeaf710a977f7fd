// Report output of ZAXCheckReport: the format switch, fetching and flushing the
// report sequences, the report file append, the documentation links and the
// header of the synthetic table.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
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

// Opens the report file `path` for appending as OpenRegularFile does (created with mode 0666 less the
// umask; without blocking on a FIFO or a device; kept only when it is a regular file), but without a
// stream: a report is a few large blocks written with writev, so the stream's buffer, its status call
// and fdopen's own calls bought nothing. A file that does not exist yet (a batch run's new report) is
// created exclusively, which makes it a regular file that no one else opened: it needs neither the
// status check nor the non-blocking open. A small report's append took nine system calls; it now takes
// three for a new file, five for an existing one. Answers the descriptor (the caller closes it), or -1
// with `reason` set to the system's message or "not a regular file".
int OpenReportFile(const char* path, std::string& reason) {
  reason.clear();
  if (path == nullptr || *path == '\0') {
    reason = std::strerror(ENOENT);
    return -1;
  }
  constexpr int kAppend = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  const int created = ::open(path, kAppend | O_CREAT | O_EXCL, 0666);
  if (created >= 0) return created;
  // Anything but an existing name (a missing folder, a refusal) fails the same way below.
  const int fd = ::open(path, kAppend | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
    (void)::close(fd);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "not a regular file";
    (void)::close(fd);
    return -1;
  }
  // A regular file never blocks; the flag is dropped so that the writes see ordinary semantics.
  (void)::fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

// Writes pieces of bytes to a descriptor in order, gathered into writev calls, resuming after a short
// write and retrying after a signal. The first failure is kept (its errno, or -1 for a write that
// wrote nothing without one) and nothing is written after it.
class GatheredWrites {
 public:
  explicit GatheredWrites(int fd) : _fd(fd) {}
  GatheredWrites(const GatheredWrites&) = delete;
  GatheredWrites& operator=(const GatheredWrites&) = delete;

  // Adds `length` bytes at `bytes`, which must stay valid until the next Flush.
  void Add(const char* bytes, std::size_t length) {
    if (length == 0 || _error != 0) return;
    if (_count == kPieces) Flush();
    _pieces[_count++] = iovec{const_cast<char*>(bytes), length};
  }
  // Writes what was added; answers the first failure (see the class comment), 0 when all went well.
  int Flush() {
    std::size_t first = 0;
    while (_error == 0 && first < _count) {
      const ssize_t written = ::writev(_fd, _pieces + first, static_cast<int>(_count - first));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        _error = written < 0 && errno != 0 ? errno : -1;
        break;
      }
      std::size_t left = static_cast<std::size_t>(written);
      for (; first < _count && left >= _pieces[first].iov_len; ++first) left -= _pieces[first].iov_len;
      if (left > 0) {
        _pieces[first].iov_base = static_cast<char*>(_pieces[first].iov_base) + left;
        _pieces[first].iov_len -= left;
      }
    }
    _count = 0;
    return _error;
  }

 private:
  static constexpr std::size_t kPieces = 64;  // well under IOV_MAX (1024)
  int _fd;
  iovec _pieces[kPieces];
  std::size_t _count = 0;
  int _error = 0;
};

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
  const int fd = OpenReportFile(_ObjectName, reason);
  if (fd < 0) {  // skipped, as before, with a warning: a FIFO or a device is refused at once
    zax_cln_internal::WarnCannotOpen(kWhere, _ObjectName, reason);
    return;
  }
  // Each fragment is written as a C string, up to a NUL it may hold; a block without NUL goes whole.
  GatheredWrites out(fd);
  _Sequences->text.ForEachFileRun([&out](const char* bytes, std::size_t length) { out.Add(bytes, length); });
  out.Add("\n", 1);
  int error = out.Flush();
  if (::close(fd) != 0 && error == 0) error = errno != 0 ? errno : -1;
  if (error != 0) {  // a write error is a warning only
    ZAX_CHKREP_TRACE(Warning, "%s - cannot write %s: %s", kWhere, _ObjectName,
                     error > 0 ? std::strerror(error) : "write error");
  }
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

// Per-document records of a sharded batch run.
#include "ZAXBatchRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "ZAXJsonStream.h"
#include "ZAXTextSafety.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

using nlohmann::json;

// These ten keys are a contract shared with WriteViolation, ZAXBatchViolationFromValue and
// FastRecordReader::Violation. A field added here has to be added in those three too, and the
// count passed to All in the fast reader has to grow with it.
nlohmann::json ZAXBatchViolationValue(const ZAXBatchViolation& v) {
  return {{"code", v.code},
          {"severity", v.severity},
          {"fixable", v.fixable},
          {"corrected", v.corrected},
          {"shortMessage", v.shortMessage},
          {"message", v.message},
          {"object", v.objectName},
          {"line", v.line},
          {"column", v.column},
          {"documentLevel", v.documentLevel}};
}

// Reads with at() and get(), which throw a json::exception when a key is absent or holds another
// type. A throw leaves `v` partly filled, so the caller has to catch it and drop the value, as
// ZAXBatchRecordFromJson does.
void ZAXBatchViolationFromValue(const nlohmann::json& j, ZAXBatchViolation& v) {
  v.code = j.at("code").get<std::string>();
  v.severity = j.at("severity").get<short>();
  v.fixable = j.at("fixable").get<bool>();
  v.corrected = j.at("corrected").get<bool>();
  v.shortMessage = j.at("shortMessage").get<std::string>();
  v.message = j.at("message").get<std::string>();
  v.objectName = j.at("object").get<std::string>();
  v.line = j.at("line").get<long>();
  v.column = j.at("column").get<long>();
  v.documentLevel = j.at("documentLevel").get<bool>();
}

namespace {

// Zero padding keeps the text at 16 digits, so 255 becomes "00000000000000ff"; the 17th byte holds
// the terminator.
std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The result can be opened as a folder in each case: "a/b.json" gives "a", "b.json" gives "." and
// "/b.json" gives "/", where cutting at the slash would leave an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// write() may take fewer bytes than offered, so the loop resumes at `done` until the text is used
// up. A result of 0 counts as failure, since retrying it could loop forever. On failure errno is
// left as write() set it, for the caller to report.
bool WriteAllTo(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Builds the record as a tree. The "record" value 1 is the format version that both readers check,
// so a change they can't read needs a new number there as well.
nlohmann::json ZAXBatchRecordValue(const ZAXBatchRecord& record) {
  const ZAXBatchDocumentResult& r = record.result;
  json violations = json::array();
  for (const ZAXBatchViolation& v : r.violations) violations.push_back(ZAXBatchViolationValue(v));
  json remainingByCode = json::array();
  // Each entry is a two-element array such as ["X", 3] rather than an object member, which keeps
  // the order of the list and would keep a repeated code.
  for (const auto& [code, count] : r.remainingByCode) remainingByCode.push_back({code, count});
  const json j = {{"record", 1},
                  {"position", record.position},
                  {"relativePath", record.relativePath},
                  {"hashBefore", record.hashBefore},
                  {"hashAfter", record.hashAfter},
                  {"complete", record.complete},
                  {"path", r.path},
                  {"module", r.module},
                  {"reportFile", r.reportFile},
                  {"error", r.error},
                  {"saveError", r.saveError},
                  {"violations", violations},
                  {"remaining", r.remaining},
                  {"remainingByCode", remainingByCode},
                  {"guardState", r.guardState},
                  {"checkHtml", r.checkHtml},
                  {"cleanHtml", r.cleanHtml}};
  return j;
}

namespace {

// Writes `v` as ZAXBatchViolationValue(v) dumps it (keys in the tree's sorted order).
void WriteViolation(ZAXJsonStream& w, const ZAXBatchViolation& v) {
  w.BeginObject();
  w.Field("code", v.code);
  w.Field("column", v.column);
  w.Field("corrected", v.corrected);
  w.Field("documentLevel", v.documentLevel);
  w.Field("fixable", v.fixable);
  w.Field("line", v.line);
  w.Field("message", v.message);
  w.Field("object", v.objectName);
  w.Field("severity", static_cast<int>(v.severity));
  w.Field("shortMessage", v.shortMessage);
  w.EndObject();
}

void WriteTexts(ZAXJsonStream& w, std::string_view key, const std::vector<std::string>& texts) {
  w.Key(key);
  w.BeginArray();
  for (const std::string& text : texts) w.String(text);
  w.EndArray();
}

}  // namespace

// Streams the bytes ZAXBatchRecordValue(record).dump(-1, ' ', false, replace) gives, without the tree:
// a sharded run writes one record (and one journal line) per document, and building a tree for each
// was a large part of what a sharded run costs more than a plain one. The keys are written in the
// tree's sorted order.
std::string ZAXBatchRecordToJson(const ZAXBatchRecord& record) {
  // The one-argument form serialises the record with the result it holds itself.
  return ZAXBatchRecordToJson(record, record.result);
}

// The result's fields come from `r`, and record.result is not read, so a caller can pair a record
// with a result kept elsewhere without copying it in. WriteTexts and WriteViolation handle the
// nested parts, and the Field calls must stay in sorted key order to match the tree's dump.
std::string ZAXBatchRecordToJson(const ZAXBatchRecord& record, const ZAXBatchDocumentResult& r) {
  // Room for the whole line at once (the fixed parts take about 400 bytes, a violation's about 190
  // besides its texts): a record grown by doubling was copied seven times.
  std::size_t room = 512 + r.path.size() * 2 + r.reportFile.size() + r.error.size() + r.saveError.size();
  // The sum is an estimate, not a limit: texts that need much escaping may exceed it, and the
  // string then simply grows. The path counts twice above, which also leaves room for
  // relativePath, not counted by itself.
  for (const ZAXBatchViolation& v : r.violations)
    room += 192 + v.code.size() + v.message.size() + v.objectName.size() + v.shortMessage.size();
  for (const std::string& text : r.checkHtml) room += text.size() + 8;
  for (const std::string& text : r.cleanHtml) room += text.size() + 8;
  std::string out;
  out.reserve(room);
  ZAXJsonStream w(out, -1);
  w.BeginObject();
  WriteTexts(w, "checkHtml", r.checkHtml);
  WriteTexts(w, "cleanHtml", r.cleanHtml);
  w.Field("complete", record.complete);
  w.Field("error", r.error);
  w.Field("guardState", r.guardState);
  w.Field("hashAfter", record.hashAfter);
  w.Field("hashBefore", record.hashBefore);
  w.Field("module", r.module);
  w.Field("path", r.path);
  w.Field("position", record.position);
  w.Field("record", 1);
  w.Field("relativePath", record.relativePath);
  w.Field("remaining", r.remaining);
  w.Key("remainingByCode");
  w.BeginArray();
  for (const auto& [code, count] : r.remainingByCode) {
    w.BeginArray();
    w.String(code);
    w.Int(count);
    w.EndArray();
  }
  w.EndArray();
  w.Field("reportFile", r.reportFile);
  w.Field("saveError", r.saveError);
  w.Key("violations");
  w.BeginArray();
  for (const ZAXBatchViolation& v : r.violations) WriteViolation(w, v);
  w.EndArray();
  w.EndObject();
  // The newline ends the record as one line, which is the form ZAXBatchWholeLines splits. Both
  // readers accept it as trailing whitespace.
  out += '\n';
  return out;
}

namespace {

// A reader of the records that ZAXBatchRecordToJson writes, without a tree: the merge of 10^5 records
// is bound by reading them. It accepts exactly the well-formed records (any key order, whitespace,
// escapes, extra keys) and answers false on anything else (a field missing, repeated or of another
// type, a number out of range or with a fraction, invalid UTF-8, trailing bytes), for which the caller
// falls back to the tree and its error messages.
// The fields of one object read so far, a bit each: a field read twice is left to the tree.
struct Seen {
  // Bit n is set once the field numbered n has been met.
  unsigned bits = 0;
  // Returns false on the second sight of a field. The member callbacks call it before reading the
  // value, so a repeated key stops the parse without overwriting what was read first.
  bool Once(unsigned bit) {
    if ((bits & (1u << bit)) != 0) return false;
    bits |= 1u << bit;
    return true;
  }
  // True when bits 0 to count - 1 are set and no others: for 10 fields the mask is 1023. Field
  // numbers therefore have to run from 0 without gaps, and `count` must stay below the width of
  // unsigned.
  bool All(unsigned count) const { return bits == (1u << count) - 1; }
};

// A recursive descent parser over a cursor p_ that moves towards end_. A method that succeeds
// leaves the cursor just past what it read; after a failed value the whole parse is given up. It
// keeps pointers into the text, which must outlive it.
class FastRecordReader {
 public:
  explicit FastRecordReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Dispatches on the key, so fields may come in any order. On false `out` may be half filled,
  // which is why ZAXBatchReadRecordDirect hands in a scratch record. A new field needs its own bit
  // here and a higher count in All below.
  bool Read(ZAXBatchRecord& out) {
    Seen seen;
    int version = 0;
    ZAXBatchDocumentResult& r = out.result;
    const bool ok = Object([&](std::string_view key) {
      if (key == "record") return seen.Once(0) && Integer(version);
      if (key == "position") return seen.Once(1) && Integer(out.position);
      if (key == "relativePath") return seen.Once(2) && String(out.relativePath);
      if (key == "hashBefore") return seen.Once(3) && String(out.hashBefore);
      if (key == "hashAfter") return seen.Once(4) && String(out.hashAfter);
      if (key == "complete") return seen.Once(5) && Bool(out.complete);
      if (key == "path") return seen.Once(6) && String(r.path);
      if (key == "module") return seen.Once(7) && String(r.module);
      if (key == "reportFile") return seen.Once(8) && String(r.reportFile);
      if (key == "error") return seen.Once(9) && String(r.error);
      if (key == "saveError") return seen.Once(10) && String(r.saveError);
      if (key == "violations") return seen.Once(11) && Violations(r.violations);
      if (key == "remaining") return seen.Once(12) && Integer(r.remaining);
      if (key == "remainingByCode") return seen.Once(13) && RemainingByCode(r.remainingByCode);
      if (key == "guardState") return seen.Once(14) && Integer(r.guardState);
      if (key == "checkHtml") return seen.Once(15) && Strings(r.checkHtml);
      if (key == "cleanHtml") return seen.Once(16) && Strings(r.cleanHtml);
      // An unknown key is read past without marking a bit, so extra keys neither satisfy nor break
      // the completeness test.
      return Skip();
    });
    Space();
    // Reaching end_ after the whitespace rules out trailing bytes, and All(17) rules out a missing
    // field. A version other than 1 also fails here, and the tree reader then words the error.
    return ok && p_ == end_ && seen.All(17) && version == 1;
  }

 private:
  void Space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // On a mismatch only whitespace has been consumed, so a caller can go on to try something else
  // at the same place, as Object does when it finds no closing brace.
  bool Take(char c) {
    Space();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool Peek(char c) {
    Space();
    return p_ != end_ && *p_ == c;
  }

  // `{ "key": value, ... }`, calling `member(key)` to read each value.
  template <typename Member>
  bool Object(const Member& member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    // One buffer serves the keys of this object in turn, so the view given to `member` holds only
    // during that call. A nested object has its own buffer.
    std::string key;
    // After a comma another member is required: in {"a":1,} the String call meets the brace and
    // fails, as JSON demands.
    do {
      if (!String(key) || !Take(':') || !member(std::string_view(key))) return false;
    } while (Take(','));
    return Take('}');
  }

  // `[ value, ... ]`, calling `element()` to read each value.
  template <typename Element>
  bool Array(const Element& element) {
    // Follows the same scheme as Object: an empty array is accepted at once, and a comma must be
    // followed by another element.
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      if (!element()) return false;
    } while (Take(','));
    return Take(']');
  }

  // Matches a prefix without looking at what follows. In "truex" the word is taken and the x then
  // fails the caller's test for a comma or closing bracket. The length is compared first so that
  // the view can't reach past end_.
  bool Literal(std::string_view word) {
    Space();
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  bool Bool(bool& value) {
    // The comma expression stores the value and then returns true.
    if (Literal("true")) return value = true, true;
    if (Literal("false")) return value = false, true;
    return false;
  }

  // An integer without fraction or exponent that fits `T`.
  template <typename T>
  bool Integer(T& value) {
    // `value` is written only after the checks below have passed, so a refused number leaves it as
    // it was.
    Space();
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    const std::size_t count = static_cast<std::size_t>(p_ - digits);
    // At most 18 digits are taken, so the largest sum is 999999999999999999, which fits long long
    // and can't overflow below. Longer numbers are left to the tree. A leading zero as in 07 is
    // not JSON, while a plain 0 passes.
    if (count == 0 || count > 18 || (count > 1 && *digits == '0')) return false;
    // Without this test 1.5 would be read as 1, with the cursor left on the dot.
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    long long number = 0;
    for (const char* d = digits; d != p_; ++d) number = number * 10 + (*d - '0');
    if (*start == '-') number = -number;
    // The range is that of the target type: 40000 read into a short is refused because its maximum
    // is 32767, instead of being cut by the cast below.
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) return false;
    value = static_cast<T>(number);
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Takes exactly four hex digits of either case: "00e9" gives 0xE9. The length check comes first
  // because the loop advances without testing for the end.
  bool Hex4(unsigned& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(*p_++);
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  // After "\\u": one code point, a surrogate pair taken together, appended as UTF-8.
  bool Unicode(std::string& out) {
    unsigned code = 0;
    if (!Hex4(code)) return false;
    // A low surrogate is valid only as the second half of a pair, so one met first is refused.
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits. For D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    // The code point is split into groups of six bits behind a lead byte that tells the length.
    // U+00E9 takes the two-byte branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  // Called with the backslash already consumed. An unlisted letter is refused, as JSON defines no
  // other escapes.
  bool Escape(std::string& out) {
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return Unicode(out);
      default:
        return false;
    }
  }

  // A string; its raw bytes must be valid UTF-8 without control characters, as the tree requires.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    // Clearing first lets Object reuse its key buffer from one member to the next.
    out.clear();
    for (;;) {
      // Plain bytes are copied a run at a time; a run ends at a quote, a backslash, a control
      // character or the end of the text.
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
      // Checking run by run is enough: what ends a run is an ASCII byte or the end of the text,
      // and neither can lie inside a valid multi-byte sequence, so no good character is split.
      if (!ZAXIsValidUtf8(std::string_view(run, static_cast<std::size_t>(p_ - run)))) return false;
      out.append(run, static_cast<std::size_t>(p_ - run));
      // The text ended before the closing quote, or a raw control character stands in the string.
      if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
      // The byte here is a quote or a backslash, and it is consumed either way: the quote closes
      // the string, the backslash leads into Escape.
      if (*p_++ == '"') return true;
      if (!Escape(out)) return false;
    }
  }

  bool Strings(std::vector<std::string>& out) {
    out.clear();
    // The element is added first and filled in place, so a failure leaves a partial last element
    // for the caller to drop.
    return Array([&] { return String(out.emplace_back()); });
  }

  bool RemainingByCode(std::vector<std::pair<std::string, int>>& out) {
    out.clear();
    return Array([&] {
      auto& entry = out.emplace_back();
      // The entry must have exactly two elements: a third one meets Take(']') and fails.
      return Take('[') && String(entry.first) && Take(',') && Integer(entry.second) && Take(']');
    });
  }

  // Each violation has its own Seen, so a field missing from one can't be covered by another.
  bool Violation(ZAXBatchViolation& v) {
    Seen seen;
    const bool ok = Object([&](std::string_view key) {
      if (key == "code") return seen.Once(0) && String(v.code);
      if (key == "severity") return seen.Once(1) && Integer(v.severity);
      if (key == "fixable") return seen.Once(2) && Bool(v.fixable);
      if (key == "corrected") return seen.Once(3) && Bool(v.corrected);
      if (key == "shortMessage") return seen.Once(4) && String(v.shortMessage);
      if (key == "message") return seen.Once(5) && String(v.message);
      if (key == "object") return seen.Once(6) && String(v.objectName);
      if (key == "line") return seen.Once(7) && Integer(v.line);
      if (key == "column") return seen.Once(8) && Integer(v.column);
      if (key == "documentLevel") return seen.Once(9) && Bool(v.documentLevel);
      return Skip();
    });
    return ok && seen.All(10);
  }

  bool Violations(std::vector<ZAXBatchViolation>& out) {
    out.clear();
    return Array([&] { return Violation(out.emplace_back()); });
  }

  // Any value, read and dropped (a key this reader does not know).
  bool Skip() {
    // Nested values are skipped by recursion and still have to be well formed.
    if (Peek('{')) return Object([&](std::string_view) { return Skip(); });
    if (Peek('[')) return Array([&] { return Skip(); });
    if (Peek('"')) {
      std::string ignored;
      return String(ignored);
    }
    bool flag = false;
    long long number = 0;
    // The alternatives can be tried in turn because a Literal that doesn't match consumes nothing
    // but whitespace. A fraction such as 1.5 under an unknown key fails Integer and sends the
    // record to the tree reader.
    return Literal("null") || Bool(flag) || Integer(number);
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// Parses into a local record and moves it out only on success, so on false `record` is unchanged
// and the caller can try another reader.
bool ZAXBatchReadRecordDirect(std::string_view text, ZAXBatchRecord& record) {
  ZAXBatchRecord out;
  if (!FastRecordReader(text).Read(out)) return false;
  record = std::move(out);
  return true;
}

// Tries the fast reader first and parses again with the tree when it declines. That second pass
// accepts what the fast one is too narrow for, such as a fraction under an unknown key, and
// supplies `error` for the rest. `record` changes only on success.
bool ZAXBatchRecordFromJson(const std::string& text, ZAXBatchRecord& record, std::string& error) {
  if (ZAXBatchReadRecordDirect(text, record)) return true;
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  try {
    // The version is tested before the other fields, so a record of another version is reported as
    // such and not as a missing key.
    if (j.at("record").get<int>() != 1) {
      error = "record version " + j.at("record").dump() + " is not 1";
      return false;
    }
    ZAXBatchRecord out;
    out.position = j.at("position").get<long long>();
    out.relativePath = j.at("relativePath").get<std::string>();
    out.hashBefore = j.at("hashBefore").get<std::string>();
    out.hashAfter = j.at("hashAfter").get<std::string>();
    out.complete = j.at("complete").get<bool>();
    ZAXBatchDocumentResult& r = out.result;
    r.path = j.at("path").get<std::string>();
    r.module = j.at("module").get<std::string>();
    r.reportFile = j.at("reportFile").get<std::string>();
    r.error = j.at("error").get<std::string>();
    r.saveError = j.at("saveError").get<std::string>();
    for (const json& v : j.at("violations")) ZAXBatchViolationFromValue(v, r.violations.emplace_back());
    r.remaining = j.at("remaining").get<int>();
    for (const json& entry : j.at("remainingByCode")) {
      r.remainingByCode.emplace_back(entry.at(0).get<std::string>(), entry.at(1).get<int>());
    }
    r.guardState = j.at("guardState").get<int>();
    r.checkHtml = j.at("checkHtml").get<std::vector<std::string>>();
    r.cleanHtml = j.at("cleanHtml").get<std::vector<std::string>>();
    // Reached only when the fields above have been read without a throw.
    record = std::move(out);
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Gives the same digits as ZAXBatchHashFile for a file of the same bytes, since one-shot and
// streamed XXH3 agree; the two results can be compared directly.
std::string ZAXBatchHashText(std::string_view bytes) {
  return Hex64(XXH3_64bits(bytes.data(), bytes.size()));
}

// Hashes the file in pieces, so memory use doesn't grow with its size. `hex` is set only on
// success and `error` only on failure.
bool ZAXBatchHashFile(const std::string& path, std::string& hex, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // One buffer a thread for the process's life: a task hashes every document twice, and a zeroed
  // buffer made per call cost more than hashing a small document.
  constexpr std::size_t kBuffer = std::size_t{1} << 18;
  thread_local const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kBuffer);
    // A read interrupted by a signal is repeated; the hash state has not changed.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is made before close(), which could change errno.
      error = path + ": " + std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    XXH3_64bits_update(&state, buffer.get(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (ok) hex = Hex64(XXH3_64bits_digest(&state));
  return ok;
}

// Returns the lines that end in a newline, without it. A last piece that lacks one is left out:
// "a\nb\nc" gives "a" and "b", so a line cut short at the end of the text is not taken for a whole
// one. Empty lines come back as empty views. The views point into `text`, which must outlive them.
std::vector<std::string_view> ZAXBatchWholeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Replaces `text` with the bytes of the file, unconverted. After a read error it holds what was
// read up to then, so the result has to be tested before using it.
bool ZAXBatchReadFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[1 << 14];
  // fread returns 0 both at the end of the file and on an error; ferror below tells the two apart.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  if (!ok) error = path + ": read error";
  return ok;
}

bool ZAXBatchWriteFileAtomically(const std::string& given, const std::string& text, std::string& error,
                                 bool sync) {
  // The view refers to `text`, which stays alive for the whole call.
  return ZAXBatchWriteFileAtomically(given, std::vector<std::string_view>{text}, error, sync);
}

namespace {

// The pieces follow one another with no separator, and the first failure stops the writing with
// errno still set.
bool WriteAllTo(int fd, const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) {
    if (!WriteAllTo(fd, piece)) return false;
  }
  return true;
}

}  // namespace

// Writes a temporary file beside the target and renames it over the target, so a reader opening
// the path finds the old content or the new, not a half-written file. With `sync` the data and
// then the folder are flushed as well. Messages name the path as given, even when a link was
// followed.
bool ZAXBatchWriteFileAtomically(const std::string& given, const std::vector<std::string_view>& pieces,
                                 std::string& error, bool sync) {
  // A symbolic link stays a link: its target is replaced. A device, FIFO or socket (/dev/null,
  // /dev/stdout) is written in place: renaming a file over it would replace the device itself.
  std::string path = given;
  struct stat info;
  // lstat is needed here, since stat would follow the link and report the file behind it.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // With a null buffer realpath allocates the result, hence the free() below.
    char* target = ::realpath(path.c_str(), nullptr);
    if (target != nullptr) {
      path = target;
      std::free(target);
    }
  }
  // A directory takes this branch too; opening it for writing fails and is reported as an error.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && WriteAllTo(fd, pieces);
    // Kept because close() may overwrite errno before the message is made.
    const int savedErrno = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) error = given + ": " + std::strerror(savedErrno);
    return ok;
  }
  // The temporary name lies in the target's own folder because rename() can't cross file systems.
  // mkostemp requires the six X at the end.
  std::string temporary = path + ".tmp.XXXXXX";
  // mkostemp writes the chosen name into its argument, so it gets a writable, terminated copy.
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = given + ": " + std::strerror(errno);
    return false;
  }
  temporary = name.data();
  // The mode of the file replaced, or the one a new file gets from the umask as fopen gives it
  // (mkostemp makes it 0600). The umask is read once: reading it means setting it.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  // For a new file under a umask of 022 the mode below is 0666 & ~022 = 0644. It is set before the
  // rename, so the file doesn't appear under its final name with mode 0600.
  struct stat old;
  (void)::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  // The data is flushed before the rename; in the other order a crash could leave the final name
  // on a file whose content had not reached the disk.
  const bool written = WriteAllTo(fd, pieces) && (!sync || ::fsync(fd) == 0);
  const int savedErrno = errno;
  // The result of close() counts because some file systems report a failed write only there.
  const bool closed = ::close(fd) == 0;
  // The order of the tests matters: rename() runs only after writing and closing have succeeded,
  // so a failure before it leaves the old file untouched. The temporary file is then removed.
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // When the rename failed errno is its own; when writing failed the code saved before close()
    // is used.
    error = given + ": " + std::strerror(written && closed ? errno : savedErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  // FolderOf gives "." for a bare name, so the folder can be opened in that case too. Without
  // `sync` the -1 skips the flush.
  const int folder = sync ? ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (folder >= 0) {
    (void)::fsync(folder);  // the rename is durable once the folder is; a failure here loses nothing
    ::close(folder);
  }
  return true;
}

bool ZAXBatchSyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // syncfs flushes the whole file system that holds the folder, not just the folder, so one call
  // can cover many files written earlier with `sync` off.
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

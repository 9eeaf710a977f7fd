// The clean driver of the check report: LaunchClean orders the pairs of the run by the cleaning level
// of their code's domain, asks every repairable object to clean itself, records priorities,
// fixability and corrections in the module-wide statistics lists, builds one text line and one HTML
// row per pair, and hands out the document-level cleaning once per run. AddCleanMessage and
// GetAllCleanMessage are the cleaners' side.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CheckRepCatalogueTables.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportFragments.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanBoundary.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXICleanObject.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXRuleListAccess.h"

namespace zax_cln_internal {
namespace {

ZAXBaseUnknown* ObjectAt(ZAXListPtrZAXBaseUnknown* objects, int position) {
  if (objects == nullptr || position < 1 || position > objects->Size()) return nullptr;
  return (*objects)[position];
}

ZAXUnicodeString CodeOf(ZAXCheckRule* rule) {
  return rule != nullptr ? rule->GetRuleCode() : ZAXUnicodeString();
}

// The cleaning level of `code` as the catalogue reports it; 0 when the catalogue does not hold it.
int LevelOf(CheckRepStaticInfo& catalogue, const ZAXUnicodeString& code) {
  ZAXUnicodeString domain;
  int level = 0;
  if (FAILED(catalogue.GetDomainAndLevelfromError(code, domain, level))) return 0;
  return level;
}

// What one run knows of each code it meets, so that a run of a million pairs over a few dozen codes
// asks the catalogue, escapes the code and builds the code's parts of the two pair lines once per code
// rather than once per pair. Open addressing on a hash of the code's bytes, probing a few slots; a code
// that finds them all taken replaces the entry of its home slot, which is then built again on need.
// Owned by the run; not shared.
class CodeMemo {
 public:
  struct Entry {
    std::string code;
    ShortWords words;  // the code's first 16 bytes (see WordsOf), which with its size tell most codes apart
    bool used = false;
    bool hasLevel = false;
    bool hasLines = false;
    bool documentLevel = false;  // one of the codes whose pair hands the document-level cleaning on
    int level = 0;
    // The bytes that clean messages added to the text line of the code's last pair: the room a new
    // line of the code is given for them, so that its messages are appended without moving it.
    std::size_t messageBytes = 0;
    std::string textTail;  // " (" CODE ") => "
    std::string htmlTail;  // what follows the number in the HTML row, for the addresses the memo follows
    // The shape of the deferred HTML rows that htmlTail makes, valid while shapeEpoch is the epoch of
    // the deferred rows (0: not made yet).
    std::uint32_t htmlShape = 0;
    std::uint64_t shapeEpoch = 0;

    // Whether the entry holds `other`, whose first 16 bytes are `first` (see WordsOf).
    bool Holds(std::string_view other, const ShortWords& first) const {
      return used && code.size() == other.size() && words.first == first.first &&
             words.second == first.second && (other.size() <= 16 || code == other);
    }
  };

  // The entry of `code`, emptied of what it knew when it held another code. Inline: it runs for every
  // pair, and a code of at most 16 bytes is recognised by its size and two words.
  [[gnu::always_inline]] Entry& For(std::string_view code) {
    const ShortWords words = WordsOf(code.data(), std::min<std::size_t>(code.size(), 16));
    const std::size_t home = Hash(words, code.size());
    Entry& first = _entries[home];
    if (first.Holds(code, words)) return first;
    return Probe(home, code, words);
  }

  // Forgets the lines built so far when the documentation addresses are no longer those they were
  // built for (a cleaner may change them part-way through a run).
  void FollowDocPaths(const ZAXUnicodeString& docPath, const ZAXUnicodeString& basicDocPath) {
    if (_pathsKnown && docPath.Utf8() == _docPath && basicDocPath.Utf8() == _basicDocPath) return;
    _docPath = docPath.Utf8();
    _basicDocPath = basicDocPath.Utf8();
    _pathsKnown = true;
    for (Entry& entry : _entries) {
      entry.hasLines = false;
      entry.shapeEpoch = 0;
    }
  }

 private:
  static constexpr std::size_t kEntries = 64;  // a power of two, above the codes of a typical module
  static constexpr std::size_t kProbes = 4;    // slots looked at from the home slot on
  // Both words and the size, mixed by two multiplies; the top six bits pick one of kEntries slots.
  static std::size_t Hash(const ShortWords& words, std::size_t size) {
    const std::uint64_t mixed = (words.first ^ (std::uint64_t{size} << 56)) * 0x9E3779B97F4A7C15ull ^
                                words.second * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 58);
  }
  // The entry of `code` among the slots after `home`, else the first free one of them, else `home`'s
  // entry, taken over.
  Entry& Probe(std::size_t home, std::string_view code, const ShortWords& words) {
    for (std::size_t k = 0; k < kProbes; ++k) {
      Entry& entry = _entries[(home + k) & (kEntries - 1)];
      if (entry.Holds(code, words)) return entry;
      if (!entry.used) return Replace(entry, code, words);
    }
    return Replace(_entries[home], code, words);
  }
  static Entry& Replace(Entry& entry, std::string_view code, const ShortWords& words) {
    entry.code.assign(code);
    entry.words = words;
    entry.used = true;
    entry.hasLevel = false;
    entry.hasLines = false;
    entry.shapeEpoch = 0;
    entry.messageBytes = 0;
    entry.documentLevel = code == kDocCode3.Utf8() || code == kDocCode4.Utf8() || code == kDocCode5.Utf8();
    return entry;
  }
  static_assert(kEntries == 64, "Hash keeps six bits");
  std::array<Entry, kEntries> _entries;
  bool _pathsKnown = false;
  std::string _docPath;
  std::string _basicDocPath;
};

// Clean runs advise every list region that holds a whole huge page: a run of a million pairs fills some
// 100 MB of fresh list storage, whose 4 KiB page faults cost about as much as the rest of the run.
void AdviseHugePages(void* bytes, std::size_t size) { zax_cln_internal::AdviseHugePages(bytes, size, 0); }

// A vector of `count` values `fill`, its storage advised for huge pages before it is first written.
template <class T>
std::vector<T> AdvisedVector(std::size_t count, const T& fill) {
  std::vector<T> values;
  values.reserve(count);
  // NOLINTNEXTLINE(bugprone-sizeof-expression): the size of one value, a pointer for some T.
  AdviseHugePages(values.data(), count * sizeof(T));
  values.assign(count, fill);
  return values;
}

// The levels of the rules at positions 1..M (index 0 is position 1), computed from one catalogue.
// Only positions from `first` on are used by the ordering. While the trace is active the catalogue
// is asked once for every position, so that its trace shows every lookup in order; otherwise the
// positions before `first` are skipped and each distinct code is looked up once.
std::vector<int> LevelsOfRun(ZAXListPtrZAXCheckRule* rules, int first, CodeMemo& memo) {
  const int m = rules->Size();
  std::vector<int> levels = AdvisedVector(static_cast<std::size_t>(m), 0);
  if (CheckRepTrace.IsActive()) {
    CheckRepStaticInfo catalogue;
    for (int i = 1; i <= m; ++i)
      levels[static_cast<std::size_t>(i - 1)] = LevelOf(catalogue, CodeOf(RuleAt(rules, i)));
    return levels;
  }
  // Without the trace, the levels come from the rows shared by every catalogue of the process.
  const std::shared_ptr<const CatalogueTables> tables = SharedCatalogueTables();
  const ZAXUnicodeString none;
  constexpr int kRuleAhead = 64;  // the rules are scattered over the heap: each is asked for early
  for (int i = std::max(first, 1); i <= m; ++i) {
    if (i + kRuleAhead <= m) __builtin_prefetch(RuleAt(rules, i + kRuleAhead));
    const ZAXCheckRule* rule = RuleAt(rules, i);
    const ZAXUnicodeString& code = rule != nullptr ? rule->_RuleCode : none;  // what GetRuleCode answers
    CodeMemo::Entry& entry = memo.For(code.Utf8());
    if (!entry.hasLevel) {
      entry.level = tables->LevelOf(code);
      entry.hasLevel = true;
    }
    levels[static_cast<std::size_t>(i - 1)] = entry.level;
  }
  return levels;
}

// Writes the pairs `sortedRules` and `sortedObjects` (of equal size) back into both lists, from the
// 0-based index `begin` on. REQUIRES: both lists hold begin + sortedRules.size() positions.
void PlaceInOrder(ZAXListPtrZAXCheckRule* rules, ZAXListPtrZAXBaseUnknown* objects, std::size_t begin,
                  const std::vector<ZAXCheckRule*>& sortedRules,
                  const std::vector<ZAXBaseUnknown*>& sortedObjects) {
  for (std::size_t k = 0; k < sortedRules.size(); ++k) {
    const int to = static_cast<int>(begin + k) + 1;
    SetRuleAt(rules, to, sortedRules[k]);
    (*objects)[to] = sortedObjects[k];
  }
}

// Sorts positions `first`..M of both lists by ascending level, stably, moving each rule with its
// object; positions before `first` stay. This is the order that a pass of adjacent exchanges of
// strictly greater levels gives. Levels spanning a small range (the catalogue's are 0 to 4) are
// placed by one counting pass, which reads both lists in order and writes one stream per level;
// a wider span falls back to a stable sort of the positions. `levels` is left as it was.
// REQUIRES: levels.size() == rules->Size().
void OrderByLevel(ZAXListPtrZAXCheckRule* rules, ZAXListPtrZAXBaseUnknown* objects, std::vector<int>& levels,
                  int first) {
  const int m = rules->Size();
  if (first < 1 || first >= m) return;
  if (objects->Size() != m) {
    // Lists out of step (a caller changed one of them): keep the exact semantics of the exchange
    // pass, whose exchanges of positions beyond the shorter list leave that list alone.
    for (int i = first + 1; i <= m; ++i) {
      for (int j = i; j >= first + 1; --j) {
        if (levels[static_cast<std::size_t>(j - 2)] > levels[static_cast<std::size_t>(j - 1)]) {
          std::swap(levels[static_cast<std::size_t>(j - 2)], levels[static_cast<std::size_t>(j - 1)]);
          rules->Swap(j - 1, j);
          objects->Swap(j - 1, j);
        }
      }
    }
    return;
  }
  const std::size_t begin = static_cast<std::size_t>(first - 1);
  const std::size_t count = static_cast<std::size_t>(m) - begin;
  const auto from = levels.begin() + static_cast<std::ptrdiff_t>(begin);
  if (std::is_sorted(from, levels.end())) return;  // nothing moves
  const auto [low, high] = std::minmax_element(from, levels.end());
  std::vector<ZAXCheckRule*> sortedRules = AdvisedVector<ZAXCheckRule*>(count, nullptr);
  std::vector<ZAXBaseUnknown*> sortedObjects = AdvisedVector<ZAXBaseUnknown*>(count, nullptr);
  constexpr long long kCountingSpan = 4096;
  const long long span = static_cast<long long>(*high) - *low + 1;
  if (span <= kCountingSpan) {
    const int base = *low;
    std::vector<std::size_t> next(static_cast<std::size_t>(span) + 1, 0);
    for (std::size_t k = begin; k < levels.size(); ++k)
      ++next[static_cast<std::size_t>(levels[k] - base) + 1];
    for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
    for (std::size_t k = begin; k < levels.size(); ++k) {
      const std::size_t slot = next[static_cast<std::size_t>(levels[k] - base)]++;
      sortedRules[slot] = RuleAt(rules, static_cast<int>(k) + 1);
      sortedObjects[slot] = (*objects)[static_cast<int>(k) + 1];
    }
  } else {
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = begin + k;
    std::stable_sort(order.begin(), order.end(),
                     [&levels](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
    for (std::size_t k = 0; k < count; ++k) {
      sortedRules[k] = RuleAt(rules, static_cast<int>(order[k]) + 1);
      sortedObjects[k] = (*objects)[static_cast<int>(order[k]) + 1];
    }
  }
  PlaceInOrder(rules, objects, begin, sortedRules, sortedObjects);
}

// Starts loading the rule and the object of pair `position` (nothing when outside the lists). After
// the ordering the rules are met out of their memory order, and a run of a million pairs would
// otherwise wait on each of them in turn. A hint only: it changes no state.
void PrefetchPair(ZAXListPtrZAXCheckRule* rules, ZAXListPtrZAXBaseUnknown* objects, int position) {
  if (const ZAXCheckRule* rule = RuleAt(rules, position); rule != nullptr) {
    __builtin_prefetch(rule);
    __builtin_prefetch(reinterpret_cast<const char*>(rule) + 64);  // the flags sit past the code
  }
  if (const ZAXBaseUnknown* object = ObjectAt(objects, position); object != nullptr)
    __builtin_prefetch(object);
}

// The clean interface of `component`, with a reference that the caller releases; null when it has
// none.
ZAXICleanObject* CleanInterfaceOf(ZAXBaseUnknown* component) {
  if (component == nullptr) return nullptr;
  void* answer = nullptr;
  if (FAILED(component->QueryInterface(IID_ZAXICleanObject, &answer)) || answer == nullptr) return nullptr;
  return static_cast<ZAXICleanObject*>(answer);
}

// The message added to a pair that cannot be fixed (ERR_UNFIXED of the report texts), loaded on first
// need and then kept for the run.
class UnfixedMessage {
 public:
  const ZAXUnicodeString& Text() {
    if (!_built) {
      _text = LoadReportTexts()[ReportText::kUnfixedPair];
      _built = true;
    }
    return _text;
  }

 private:
  bool _built = false;
  ZAXUnicodeString _text;
};

// Orders the pairs of the run from position `first` on by the level of their code (see OrderByLevel).
void OrderRun(ZAXListPtrZAXCheckRule* rules, ZAXListPtrZAXBaseUnknown* objects, int first, CodeMemo& memo) {
  if (rules == nullptr) return;
  std::vector<int> levels = LevelsOfRun(rules, first, memo);
  const int m = rules->Size();
  ZAX_CHKREP_TRACE(Log, "LaunchClean BubbleSort from %d to (levList.size) %d ((RuleList.size) %d)", first, m,
                   m);
  OrderByLevel(rules, objects, levels, first);
}

// A copy of a pair's code, held while the pair is processed (a cleaner may change or delete the rule):
// a code of fewer than 32 bytes is kept in the object itself, so that holding it costs a short copy
// and no call. Owns its copy.
class HeldCode {
 public:
  explicit HeldCode(const ZAXUnicodeString& code) : _size(code.Utf8().size()) {
    if (_size < sizeof _inline) {
      char* end = PutBytes(_inline, code.Utf8().data(), _size);
      *end = '\0';
    } else {
      _long = code.Utf8();
    }
  }
  HeldCode(const HeldCode&) = delete;
  HeldCode& operator=(const HeldCode&) = delete;

  std::string_view View() const { return std::string_view(CStr(), _size); }
  // NUL-terminated, for the trace (which, as ConvertToChar, stops at a NUL the code may hold).
  const char* CStr() const { return _size < sizeof _inline ? _inline : _long.c_str(); }

 private:
  std::size_t _size;
  char _inline[32];
  std::string _long;
};

// The decimal digits of the pair numbers of a run, as "%d" writes them. A run numbers its pairs one
// after the other, so the digits of a number are those of the one before, plus one: a carry over the
// last digits instead of a conversion. Any other number is converted.
class PairNumberDigits {
 public:
  std::string_view Of(int number) {
    if (number > 0 && number - 1 == _number) {
      Increment();
    } else {
      const std::size_t length =
          static_cast<std::size_t>(std::to_chars(_digits, _digits + sizeof _digits, number).ptr - _digits);
      _start = sizeof _digits - length;
      std::memmove(_digits + _start, _digits, length);
    }
    _number = number;
    return std::string_view(_digits + _start, sizeof _digits - _start);
  }

 private:
  void Increment() {
    std::size_t k = sizeof _digits;
    while (k > _start && _digits[k - 1] == '9') _digits[--k] = '0';
    if (k > _start) {
      ++_digits[k - 1];
    } else {
      _digits[--_start] = '1';  // 9..9 + 1: one digit more (an int has at most 10: the room holds 16)
    }
  }
  char _digits[16] = {};
  std::size_t _start = sizeof _digits;  // the digits are _digits[_start, 16)
  int _number = -1;                     // the number they write; -1 before the first (no pair has it)
};

// What the pairs of one LaunchClean run share.
struct CleanRun {
  ZAXCheckReport& report;
  CodeMemo& memo;
  std::string textHead;  // "Rule.Hash" and a blank: what every text line starts with
  std::string htmlHead;  // the same after the opening tags of the HTML row
  UnfixedMessage unfixed;
  PairNumberDigits numbers;
  bool done = false;     // the document-level cleaning was handed to a clean call
  bool pending = false;  // a document-level code was met and waits for a clean call
  bool called = false;   // some object clean call was made
  // The text line of the current pair: its position in the message list, its size when written, and
  // the memo entry of its code (which learns what the pair's messages added; see NoteMessageBytes).
  int line = 0;
  std::size_t lineBytes = 0;
  CodeMemo::Entry* lineEntry = nullptr;
};

// The outcome of one pair: the run goes on (corrected or not), or stops on an unconfirmed call.
enum class PairOutcome { kNotCorrected, kCorrected, kUnconfirmed };

// The parts of the two pair lines of `code` that follow the pair's number: " (CODE) => " and the rest
// of the HTML row, which links the code's documentation address as GetAbsoluteErrorLink answers it,
// escaped piece by piece (escaping works character by character).
void BuildCodeLines(CodeMemo::Entry& entry, std::string_view codeText) {
  const ZAXUnicodeString code(codeText.data(), codeText.size());
  constexpr std::string_view kClose = ")</FONT></B><TD> => ";
  constexpr std::string_view kLink = " (<A HREF = \"";
  entry.textTail = Join(" (", code, ") => ").Utf8();
  const Escaped escapedCode(code);
  entry.hasLines = true;
  if (code.IsEmpty() || code.Utf8() == std::string_view("Basic")) {
    const ZAXUnicodeString& link = code.IsEmpty() ? _DocPath : _BasicDocPath;
    if (!link.IsEmpty()) {
      entry.htmlTail = Join(kLink, Escaped(link), "\">", escapedCode, "</A>", kClose).Utf8();
      return;
    }
  } else if (!_DocPath.IsEmpty()) {
    entry.htmlTail =
        Join(kLink, Escaped(_DocPath), "#hj-", escapedCode, "\">", escapedCode, "</A>", kClose).Utf8();
    return;
  }
  entry.htmlTail = Join(" (", escapedCode, kClose).Utf8();
}

// `head`, `digits` and `tail` in one block with room for `room` more bytes: the clean messages that
// follow are then appended in place, instead of moving the line to a larger block (an allocation, a
// copy and a free per pair, and blocks left scattered for the report's release).
ZAXUnicodeString NumberedLine(std::string_view head, std::string_view digits, std::string_view tail,
                              std::size_t room) {
  const std::size_t size = head.size() + digits.size() + tail.size();
  std::string line;
  line.reserve(size + room);
  line.resize(size);
  char* out = PutBytes(line.data(), head.data(), head.size());
  out = PutBytes(out, digits.data(), digits.size());
  (void)PutBytes(out, tail.data(), tail.size());
  return ZAXUnicodeString(std::move(line));
}

// The room a text line of `entry`'s code is given for its messages: what they added to the code's last
// line, and a few bytes for a name a digit longer; none while the code's lines got no messages. Bounded,
// so that one long message does not make the next line of its code hold as much unused.
std::size_t MessageRoom(const CodeMemo::Entry& entry) {
  constexpr std::size_t kSlack = 8;
  constexpr std::size_t kMostRoom = 1024;
  return entry.messageBytes == 0 ? 0 : std::min(entry.messageBytes, kMostRoom) + kSlack;
}

// Tells the memo entry of the pair just cleaned what its messages added to its text line, read from
// `messages` (the report's list, which may be null).
void NoteMessageBytes(CleanRun& run, const ZAXListValZAXUnicodeString* messages) {
  if (run.lineEntry == nullptr || messages == nullptr || run.line < 1 || run.line > messages->Size()) return;
  const std::size_t now = (*messages)[run.line].Utf8().size();
  run.lineEntry->messageBytes = now > run.lineBytes ? now - run.lineBytes : 0;
  run.lineEntry = nullptr;
}

// The text line "%s %d (%s) => " of pair `position`, built in one block, and its HTML row, recorded to
// be built when read (see DeferredHtmlRows). The documentation addresses are compared for every pair: a
// cleaner may change them.
void AppendPairLines(CleanRun& run, ZAXListValZAXUnicodeString& messages, int position, std::string_view code,
                     CodeMemo::Entry& entry) {
  run.memo.FollowDocPaths(_DocPath, _BasicDocPath);
  if (!entry.hasLines) BuildCodeLines(entry, code);
  run.line = messages.Append(
      NumberedLine(run.textHead, run.numbers.Of(position), entry.textTail, MessageRoom(entry)));
  run.lineBytes = messages[run.line].Utf8().size();
  run.lineEntry = &entry;
  DeferredHtmlRows& rows = _DeferredHtmlRows;
  if (entry.shapeEpoch != rows.Epoch()) {
    entry.htmlShape = rows.ShapeOf(run.htmlHead, entry.htmlTail);
    entry.shapeEpoch = rows.Epoch();
  }
  rows.Append(position, entry.htmlShape);
}

// Gives `list`, when it is empty, room for `entries` entries, and asks for huge pages over that room
// (see AdviseHugePages); a list that holds entries is left alone. The room is found through a
// placeholder entry, removed at once: the list ends empty, with its room.
template <class List, class Value>
void ReserveEmptyList(List& list, int entries, const Value& placeholder) {
  if (list.Size() != 0) return;
  list = List(entries);
  list.Append(placeholder);
  AdviseHugePages(&list[1], static_cast<std::size_t>(entries) * sizeof(Value));
  list.RemovePosition(1);  // erasing keeps the room
}

// Room for `pairs` more entries in the lists that get one per pair, when they are empty (a list that
// holds entries is left alone), so that a run of a million pairs does not move them again and again.
void ReserveRunLists(int pairs) {
  if (pairs <= 0) return;
  _DeferredHtmlRows.Reserve(static_cast<std::size_t>(pairs));
  AdviseHugePages(_DeferredHtmlRows.Room(), _DeferredHtmlRows.RoomBytes());
  ReserveEmptyList(_RuleCodeList, pairs, ZAXUnicodeString());
  ReserveEmptyList(_PrioritiesList, pairs, 0);
  ReserveEmptyList(_FixableList, pairs, 0);
  ReserveEmptyList(_CorrectedList, pairs, 0);
}

// Asks `cleaner` (whose reference this call releases) to clean the object of the current pair, handing
// it the document-level cleaning when a document-level code waits; answers whether it confirmed (a
// cleaner that throws has not: its exception stops at the boundary, named by `code`).
bool CallCleaner(CleanRun& run, ZAXICleanObject* cleaner, ZAXBaseUnknown* object, const char* code) {
  ZAXCheckReport& report = run.report;
  report._BaseCleanCall = 0;
  run.called = true;
  if (run.pending) {
    report._DocumentCleanCall = 1;
    run.done = true;
    run.pending = false;
  }
  ZAX_CHKREP_TRACE(Log, "LaunchClean - call Clean on Object <%s>", object->IsA());
  if (!CallCleanAtBoundary(cleaner, &report, code)) report._BaseCleanCall = 0;
  cleaner->Release();
  report._DocumentCleanCall = 0;
  return report._BaseCleanCall != 0;
}

// Records pair `position` (rule and object may be null) in the statistics lists, writes its lines and
// has its object cleaned when the rule is fixable.
PairOutcome CleanPair(CleanRun& run, ZAXListValZAXUnicodeString& messages, int position, ZAXCheckRule* rule,
                      ZAXBaseUnknown* object) {
  // What GetRuleCode answers, held for the pair: a cleaner may change or delete the rule.
  static const ZAXUnicodeString kNone;
  const ZAXUnicodeString& ruleCode = rule != nullptr ? rule->_RuleCode : kNone;
  const HeldCode code(ruleCode);
  // Looked up from the rule's own bytes, not from the copy just written: reading a copy back through
  // words that straddle its stores stalls the pipeline (no cleaner has run since the copy).
  CodeMemo::Entry& entry = run.memo.For(ruleCode.Utf8());
  if (!run.done && entry.documentLevel) run.pending = true;
  AppendPairLines(run, messages, position, code.View(), entry);

  const int severity = rule != nullptr ? static_cast<int>(rule->GetSeverity()) : 0;
  ZAX_CHKREP_TRACE(Enter, "LaunchClean Update RuleList[%d] %s of severity=%d", position, code.CStr(),
                   severity);
  const int priority = ClampSeverity(severity);
  _PrioritiesList.Append(priority);
  _RuleCodeList.Append(ruleCode);  // the code held: nothing ran since the copy
  ZAX_CHKREP_TRACE(Log, "AddRuleCode[%d] =<%s> - Priorities[%d] =<%d>", _RuleCodeList.Size(), code.CStr(),
                   _PrioritiesList.Size(), priority);

  PairOutcome outcome = PairOutcome::kNotCorrected;
  if (rule != nullptr && rule->IsFixable() != 0) {
    _FixableList.Append(1);
    ZAXICleanObject* cleaner = CleanInterfaceOf(object != nullptr ? object->GetImpl(0) : nullptr);
    if (cleaner == nullptr) {
      _CorrectedList.Append(0);
    } else {
      if (!CallCleaner(run, cleaner, object, code.CStr())) {
        ZAX_CHKREP_TRACE(
            Error, "LaunchClean - Force exit due to _BaseCleanCall=FALSE when processing RuleList[%d] %s",
            position, code.CStr());
        return PairOutcome::kUnconfirmed;
      }
      outcome = PairOutcome::kCorrected;
      _CorrectedList.Append(1);
    }
  } else {
    _CorrectedList.Append(0);
    _FixableList.Append(0);
    run.report.AddCleanMessage(run.unfixed.Text());
  }

  ZAX_CHKREP_TRACE(Log, "AddFixable[%d] =<%d> - AddCorrected[%d] =<%d>", _FixableList.Size(),
                   _FixableList[_FixableList.Size()], _CorrectedList.Size(),
                   _CorrectedList[_CorrectedList.Size()]);
  ZAX_CHKREP_TRACE(Leave, "LaunchClean End of Update of RuleList[%d] %s", position, code.CStr());
  return outcome;
}

// The document-level cleaning of a run in which no clean call took it: the document cleans itself.
void CleanDocumentLevel(ZAXCheckReport& report, ZAXBaseUnknown* document) {
  ZAXICleanObject* documentCleaner = CleanInterfaceOf(document);
  if (documentCleaner == nullptr) return;
  report._DocumentCleanCall = 1;
  (void)CallCleanAtBoundary(documentCleaner, &report,
                            kDocCode4.ConvertToChar());  // neither confirmed nor tested
  documentCleaner->Release();
  report._DocumentCleanCall = 0;
}

}  // namespace
}  // namespace zax_cln_internal

void ZAXCheckReport::LaunchClean() noexcept {
  using namespace zax_cln_internal;
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:LaunchClean");
  if (_ObjectList == nullptr) {
    _CurrentIndex = 0;
    _DocumentCleanCall = 0;
    ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:LaunchClean");
    return;
  }

  const ZAXUnicodeString ruleHash = read_ChkRepMsg("Rule.Hash", "ZAXCheckReport", nullptr, 0);
  CodeMemo memo;
  const int n = _ObjectList->Size();  // fixed for the run: pairs added by cleaners wait for the next
  ZAX_CHKREP_TRACE(Log, "LaunchClean Loop from %d to the (ObjectList.Size) %d errors detected ", _IdxToStart,
                   n);
  OrderRun(_RuleList, _ObjectList, _IdxToStart, memo);
  ZAX_CHKREP_TRACE(Log, "LaunchClean: Update the Corrrected/Fixable/... list linked to RuleList [%d,%d]",
                   _IdxToStart, n);

  CleanRun run{*this,
               memo,
               Join(ruleHash, " ").Utf8(),
               Join("<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>", ruleHash, " ").Utf8(),
               UnfixedMessage(),
               PairNumberDigits(),
               false,
               false,
               false};
  ReserveRunLists(n - _IdxToStart + 1);
  if (_MessageList == nullptr && _IdxToStart <= n) {  // made by the first pair of the first run
    _MessageList = new ZAXListValZAXUnicodeString();
    ReserveEmptyList(*_MessageList, n, ZAXUnicodeString());
  }
  for (int i = _IdxToStart; i <= n; ++i) {
    _CurrentIndex = i;
    constexpr int kPrefetchDistance = 8;  // pairs ahead: about one pair's latency of memory each
    PrefetchPair(_RuleList, _ObjectList, i + kPrefetchDistance);
    const PairOutcome outcome =
        CleanPair(run, *_MessageList, i, RuleAt(_RuleList, i), ObjectAt(_ObjectList, i));
    NoteMessageBytes(run, _MessageList);
    if (outcome == PairOutcome::kUnconfirmed) {
      ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:LaunchClean");
      return;
    }
    if (outcome == PairOutcome::kCorrected) ++_CorrectedErrors;
  }

  _IdxToStart = n + 1;
  ZAX_CHKREP_TRACE(Log, "LaunchClean - End of Loop - force _IdxToStart start index to %d", n + 1);
  _CurrentIndex = 0;
  _DocumentCleanCall = 0;
  if (!run.done && run.called && _Document != nullptr) CleanDocumentLevel(*this, _Document);
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:LaunchClean");
}

void ZAXCheckReport::AddCleanMessage(ZAXUnicodeString message) noexcept {
  using zax_cln_internal::_HtmMessageList;
  // The message is kept last, moved rather than copied; the trace names the size it then has.
  ZAX_CHKREP_TRACE(Log, "AddCleanMessage[%d] = <%s>", _CleanMessages.Size() + 1, message.ConvertToChar());
  if (_CurrentIndex >= 1) {
    if (_MessageList != nullptr && _CurrentIndex <= _MessageList->Size())
      (*_MessageList)[_CurrentIndex] += message;
    const int rows = zax_cln_internal::HtmlRowCount();
    const std::string& text = message.Utf8();
    char* deferred = nullptr;
    if (_CurrentIndex == rows && _CurrentIndex > _HtmMessageList.Size()) {
      // The last row is still deferred: the message waits in it, as it is, until the rows are read.
      deferred = zax_cln_internal::_DeferredHtmlRows.ExtendLast(text.size());
      if (deferred != nullptr) (void)zax_cln_internal::PutBytes(deferred, text.data(), text.size());
    }
    if (deferred == nullptr && _CurrentIndex <= rows) {
      // The row is built first when it is still deferred (with the rows before it, in order).
      if (_CurrentIndex > _HtmMessageList.Size())
        zax_cln_internal::_DeferredHtmlRows.BuildInto(
            _HtmMessageList, static_cast<std::size_t>(_CurrentIndex - _HtmMessageList.Size()));
      // Escaped only when it holds one of the five characters (a plain message is appended as is).
      const zax_cln_internal::Escaped escaped(message);
      ZAXUnicodeString& row = _HtmMessageList[_CurrentIndex];
      if (escaped.firstMarkup == escaped.text.size()) {
        row += message;
      } else {
        row += zax_cln_internal::Join(escaped);
      }
    }
  }
  _CleanMessages.Append(std::move(message));
}

ZAXListValZAXUnicodeString ZAXCheckReport::GetAllCleanMessage(int /*unused*/) noexcept {
  return _CleanMessages;
}

// The clean driver of the check report: LaunchClean orders the pairs of the run by the cleaning level
// of their code's domain, asks every repairable object to clean itself, records priorities,
// fixability and corrections in the module-wide statistics lists, builds one text line and one HTML
// row per pair, and hands out the document-level cleaning once per run. AddCleanMessage and
// GetAllCleanMessage are the cleaners' side.

#include <algorithm>
#include <array>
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
    std::string textTail;  // " (" CODE ") => "
    std::string htmlTail;  // what follows the number in the HTML row, for the addresses the memo follows
    // The shape of the deferred HTML rows that htmlTail makes, valid while shapeEpoch is the epoch of
    // the deferred rows (0: not made yet), and the same of the report's deferred text lines.
    std::uint32_t htmlShape = 0;
    std::uint64_t shapeEpoch = 0;
    std::uint32_t textShape = 0;
    std::uint64_t textEpoch = 0;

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
      entry.textEpoch = 0;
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
    entry.textEpoch = 0;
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

// What the pairs of one LaunchClean run share.
struct CleanRun {
  ZAXCheckReport& report;
  CodeMemo& memo;
  std::string textHead;  // "Rule.Hash" and a blank: what every text line starts with
  std::string htmlHead;  // the same after the opening tags of the HTML row
  UnfixedMessage unfixed;
  bool done = false;     // the document-level cleaning was handed to a clean call
  bool pending = false;  // a document-level code was met and waits for a clean call
  bool called = false;   // some object clean call was made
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

// The text line "%s %d (%s) => " of pair `position`, recorded in `lines` (its messages the clean
// messages from position `nextMessage` on), and its HTML row, recorded in the module's deferred rows; both
// are built when read (see DeferredTextLines, DeferredHtmlRows). The documentation addresses are
// compared for every pair: a cleaner may change them.
void AppendPairLines(CleanRun& run, DeferredTextLines& lines, int nextMessage, int position,
                     std::string_view code, CodeMemo::Entry& entry) {
  run.memo.FollowDocPaths(_DocPath, _BasicDocPath);
  if (!entry.hasLines) BuildCodeLines(entry, code);
  if (entry.textEpoch != lines.Epoch()) {
    entry.textShape = lines.ShapeOf(run.textHead, entry.textTail);
    entry.textEpoch = lines.Epoch();
  }
  lines.Append(position, entry.textShape, nextMessage);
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

// Records pair `position` (rule and object may be null) in the statistics lists, writes its lines
// (whose messages are the report's clean messages from position `nextMessage` on) and has its object
// cleaned when the rule is fixable.
PairOutcome CleanPair(CleanRun& run, DeferredTextLines& lines, int nextMessage, int position,
                      ZAXCheckRule* rule, ZAXBaseUnknown* object) {
  // What GetRuleCode answers, held for the pair: a cleaner may change or delete the rule.
  static const ZAXUnicodeString kNone;
  const ZAXUnicodeString& ruleCode = rule != nullptr ? rule->_RuleCode : kNone;
  const HeldCode code(ruleCode);
  // Looked up from the rule's own bytes, not from the copy just written: reading a copy back through
  // words that straddle its stores stalls the pipeline (no cleaner has run since the copy).
  CodeMemo::Entry& entry = run.memo.For(ruleCode.Utf8());
  if (!run.done && entry.documentLevel) run.pending = true;
  AppendPairLines(run, lines, nextMessage, position, code.View(), entry);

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

// Adds `message` to row `index` of the HTML rows, those that `built` holds followed by those that
// `deferred` still records: kept as it is in the last row while that one is deferred, otherwise appended
// to the built row, escaped (a message without one of the five characters is appended as it is), the
// deferred rows up to it built first, in order. Nothing when `index` is past the rows.
void AddToHtmlRow(ZAXListValZAXUnicodeString& built, DeferredHtmlRows& deferred, int index,
                  const ZAXUnicodeString& message) {
  const int count = built.Size() + static_cast<int>(deferred.Size());
  if (index < 1 || index > count) return;
  const std::string& text = message.Utf8();
  if (index == count && index > built.Size()) {
    if (char* at = deferred.ExtendLast(text.size()); at != nullptr) {
      (void)PutBytes(at, text.data(), text.size());
      return;
    }
  }
  if (index > built.Size()) deferred.BuildInto(built, static_cast<std::size_t>(index - built.Size()));
  ZAXUnicodeString& row = built[index];
  const Escaped escaped(message);
  if (escaped.firstMarkup == escaped.text.size()) {
    row += message;
  } else {
    row += Join(escaped);
  }
}

// Adds `message`, which is about to take position messages.Size() + 1 of the report's clean messages
// `messages`, to line `index` of the text lines, those that `built` holds followed by those that
// `deferred` still records: counted in the last line while that one is deferred and its messages so far
// end just before it, otherwise appended to the built line, the deferred lines up to it built first, in
// order. Nothing when `index` is past the lines.
void AddToTextLine(ZAXListValZAXUnicodeString& built, DeferredTextLines& deferred, int index,
                   const ZAXUnicodeString& message, const ZAXListValZAXUnicodeString& messages) {
  const int count = built.Size() + static_cast<int>(deferred.Size());
  if (index < 1 || index > count) return;
  if (index == count && index > built.Size() && deferred.ExtendLast(messages.Size() + 1)) return;
  if (index > built.Size())
    deferred.BuildInto(built, static_cast<std::size_t>(index - built.Size()), messages);
  built[index] += message;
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
               false,
               false,
               false};
  ReserveRunLists(n - _IdxToStart + 1);
  if (const int pairs = n - _IdxToStart + 1; pairs > 0) {
    // A pair gets a clean message or two (ERR_UNFIXED, or its cleaner's): room for one each, so that
    // the messages are not moved again and again into fresh memory as the list grows.
    ReserveEmptyList(_CleanMessages, pairs, ZAXUnicodeString());
    // The list is made by the first pair of the first run; the pairs' text lines are recorded in the
    // report's deferred lines, and built into the list when it is read.
    if (_MessageList == nullptr) _MessageList = new ZAXListValZAXUnicodeString();
    DeferredTextLines& lines = _Sequences->lines;
    lines.Reserve(static_cast<std::size_t>(pairs));
    AdviseHugePages(lines.Room(), lines.RoomBytes());
  }
  for (int i = _IdxToStart; i <= n; ++i) {
    _CurrentIndex = i;
    constexpr int kPrefetchDistance = 8;  // pairs ahead: about one pair's latency of memory each
    PrefetchPair(_RuleList, _ObjectList, i + kPrefetchDistance);
    const PairOutcome outcome = CleanPair(run, _Sequences->lines, _CleanMessages.Size() + 1, i,
                                          RuleAt(_RuleList, i), ObjectAt(_ObjectList, i));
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
  using zax_cln_internal::AddToHtmlRow;
  using zax_cln_internal::AddToTextLine;
  // The message is kept last, moved rather than copied; the trace names the size it then has.
  ZAX_CHKREP_TRACE(Log, "AddCleanMessage[%d] = <%s>", _CleanMessages.Size() + 1, message.ConvertToChar());
  if (_CurrentIndex >= 1) {
    // The text line counts the message that the list below receives: it is appended last.
    if (_MessageList != nullptr && _Sequences != nullptr)
      AddToTextLine(*_MessageList, _Sequences->lines, _CurrentIndex, message, _CleanMessages);
    AddToHtmlRow(_HtmMessageList, zax_cln_internal::_DeferredHtmlRows, _CurrentIndex, message);
  }
  _CleanMessages.Append(std::move(message));
}

ZAXListValZAXUnicodeString ZAXCheckReport::GetAllCleanMessage(int /*unused*/) noexcept {
  return _CleanMessages;
}

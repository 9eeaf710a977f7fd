// The synthetic report of ZAXCheckReport: counts of the listed errors by
// priority level and, inside each level, by rule code, in HTML and as a text
// box; its rows; and its reading back from the report file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportChannel.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXOutsideFile.h"
#include "ZAXRuleListAccess.h"
#include "ZAXString.h"

using zax_cln_internal::_CorrectedList;
using zax_cln_internal::_FixableList;
using zax_cln_internal::_PrioritiesList;
using zax_cln_internal::_RuleCodeList;

using namespace std::string_view_literals;

namespace {

using zax_cln_internal::Escaped;
using zax_cln_internal::Join;
using zax_cln_internal::Num;
using zax_cln_internal::ReportChannel;
using zax_cln_internal::TitleAt;

// Code written over a code whose row is done, so that the code met at a later
// level gets a fresh row.
constexpr const char* kDoneCode = "**";

// Keys of the nine titles of the synthetic report, in the order of the titles
// list.
constexpr const char* kTitleKeys[9] = {
    "CheckRep.Global.Results", "Found.Report.Title",      "Errors.Report.Title",
    "Priority.Report.Title",   "CanBeFixed.Report.Title", "Corrected.Report.Title",
    "Level.Report.Title",      "Report.Codes.CanBeFixed", "Report.Codes.Fixed",
};

ZAXUnicodeString ReportMessage(const char* key) {
  return read_ChkRepMsg(ZAXString(key), ZAXString(zax_cln_internal::kReportCatalog), nullptr, 1);
}

// What the synthetic report takes from the catalogues: its nine titles, the banner colour and the
// table headers built from them. Every report of the process shares one, built anew when the catalogue
// cache changes generation.
struct StatisticsVocabulary {
  ZAXListValZAXUnicodeString titles;  // in the order of kTitleKeys, as read_ChkRepMsg answers them
  ZAXUnicodeString colour;            // BannerColour
  zax_cln_internal::BaseFormatLines checkHeader;
  zax_cln_internal::BaseFormatLines cleanHeader;
};

// Looks the texts up in the order the synthetic report always did.
StatisticsVocabulary BuildStatisticsVocabulary() {
  StatisticsVocabulary v;
  v.titles = ZAXListValZAXUnicodeString(9);
  for (const char* key : kTitleKeys) v.titles.Append(ReportMessage(key));
  v.colour = zax_cln_internal::BannerColour();
  v.checkHeader = zax_cln_internal::BuildBaseFormatLines(v.titles, false, v.colour);
  v.cleanHeader = zax_cln_internal::BuildBaseFormatLines(v.titles, true, v.colour);
  return v;
}

// Never destroyed, so that a report written from a static destructor of another unit still finds it.
zax_cln_internal::CatalogueShared<StatisticsVocabulary>& SharedStatisticsVocabulary() {
  static auto* const shared = new zax_cln_internal::CatalogueShared<StatisticsVocabulary>;
  return *shared;
}

// Counts of one rule code at one priority level.
struct CodeCounts {
  int firstPosition;  // position in _RuleCodeList of the code's first error at
                      // this level
  int errors;         // errors with this code and this level
  int fixable;        // of which fixable
  int corrected;      // of which corrected
};

// Counts of one priority level, with its codes in order of first occurrence at
// the level. Its lists take their memory from `arena` (see CountingArena).
struct LevelCounts {
  explicit LevelCounts(std::pmr::memory_resource* arena) : codes(arena), slotOfCode(arena) {}
  int errors = 0;
  int fixable = 0;
  int corrected = 0;
  std::pmr::vector<CodeCounts> codes;
  std::pmr::vector<int> slotOfCode;  // by dense code id (see CodeIds): index into `codes`, -1 when none yet
};

// Memory of the counting of one synthetic report: a block on the stack that holds the tables of a report
// of a few codes (the usual one) without a heap allocation, then the heap for a larger one. Released as
// a whole when the report's statistics are written.
class CountingArena {
 public:
  CountingArena() : _arena(_room, sizeof _room) {}
  CountingArena(const CountingArena&) = delete;
  CountingArena& operator=(const CountingArena&) = delete;
  std::pmr::memory_resource* Get() { return &_arena; }

 private:
  alignas(std::max_align_t) unsigned char _room[3072];
  std::pmr::monotonic_buffer_resource _arena;
};

// Dense ids of the distinct codes met, 0, 1, 2... in order of first occurrence: one probe of an open
// table per error, whatever the level. A code of up to 16 bytes (the usual) is keyed by its size and two
// words (see WordsOf), compared without a call; a longer one by a hash of all its words, then its bytes.
// The keys are views of texts that must outlive the table.
class CodeIds {
 public:
  CodeIds(int expected, std::pmr::memory_resource* arena) : _slots(arena) {
    std::size_t capacity = 16;  // a small report's few codes fit in one small block
    // Distinct codes are far fewer than errors; the table grows when they are not.
    const std::size_t hint = expected > 0 ? static_cast<std::size_t>(expected < 4096 ? expected : 4096) : 0;
    while (capacity < 2 * hint) capacity *= 2;
    _slots.assign(capacity, Slot{});
  }
  // The id of `code`, a new one (the count so far) when it is met for the first time.
  int IdOf(std::string_view code) {
    const bool isShort = code.size() <= 16;
    const zax_cln_internal::ShortWords words =
        isShort ? zax_cln_internal::WordsOf(code.data(), code.size()) : LongWords(code);
    const std::uint64_t hash = Mix(words, code.size());
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
      Slot& slot = _slots[k];
      if (slot.id < 0) {
        slot = Slot{words, hash, code, _count};
        ++_count;
        if (2 * static_cast<std::size_t>(_count) > _slots.size()) Grow();
        return _count - 1;
      }
      if (slot.hash == hash && slot.key.size() == code.size() && slot.words.first == words.first &&
          slot.words.second == words.second && (isShort || slot.key == code)) {
        return slot.id;
      }
    }
  }

 private:
  struct Slot {
    zax_cln_internal::ShortWords words;
    std::uint64_t hash = 0;
    std::string_view key;
    int id = -1;
  };
  // Two words folded from every word of a code longer than 16 bytes (the last one overlapping).
  static zax_cln_internal::ShortWords LongWords(std::string_view code) {
    zax_cln_internal::ShortWords words;
    for (std::size_t k = 0; k < code.size(); k += 8) {
      const std::size_t at = k + 8 <= code.size() ? k : code.size() - 8;
      words.first = (words.first ^ zax_cln_internal::Word8(code.data() + at)) * 0xFF51AFD7ED558CCDULL;
      words.second += words.first >> 29;
    }
    return words;
  }
  static std::uint64_t Mix(const zax_cln_internal::ShortWords& words, std::size_t size) {
    std::uint64_t hash = (words.first ^ (0x9E3779B97F4A7C15ULL * (size + 1))) * 0xFF51AFD7ED558CCDULL;
    hash = (hash ^ (hash >> 29) ^ words.second) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 32);
  }
  void Grow() {
    std::pmr::vector<Slot> old(2 * _slots.size(), Slot{}, _slots.get_allocator());
    old.swap(_slots);
    for (const Slot& slot : old) {
      if (slot.id < 0) continue;
      std::size_t k = slot.hash & (_slots.size() - 1);
      while (_slots[k].id >= 0) k = (k + 1) & (_slots.size() - 1);
      _slots[k] = slot;
    }
  }
  std::pmr::vector<Slot> _slots;
  int _count = 0;
};

// Appends the closing border "+----------+-------+--------------+" as its 25
// elements.
void AppendLevelBorder(zax_cln_internal::FragmentSequence& lines) {
  // Written in one go: the bytes end to end, then the 25 lengths.
  constexpr std::string_view kBytes = "+----------+-------+--------------+\n";
  static constexpr std::uint32_t kLengths[25] = {12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::memcpy(lines.Open(kBytes.size()), kBytes.data(), kBytes.size());
  lines.CloseRun(kLengths, 25, kBytes.size());
}

// While the trace is on, one line per listed rule with its code.
void TraceListedRules(const ZAXListPtrZAXCheckRule* rules, int n) {
  if (!CheckRepTrace.IsActive()) return;
  for (int i = 1; i <= n; ++i) {
    ZAXCheckRule* rule = zax_cln_internal::RuleAt(rules, i);
    if (rule != nullptr)
      _ZDCChkRepTraceLog("WriteGlobalStatistics Rule [%d] <%s>", i, rule->GetRuleCode().ConvertToChar());
  }
}

// The sizes of the rule list and of the statistics lists, as the size check reads them.
struct ListSizes {
  int rules, priorities, fixable, corrected, codes;
  bool Fit(bool clean) const {
    return priorities == rules && fixable == rules && codes == rules && (!clean || corrected == rules);
  }
};

// The trace lines and the HTML line of a synthetic report whose lists are out of step.
void WriteSizeFailure(ReportChannel& out, const ListSizes& sizes, bool clean) {
  // The check and clean variants differ only by their word; the corrected list counts for a clean.
  const char* kind = clean ? "Clean" : "Check";
  ZAX_CHKREP_TRACE(Warning, "GlobalStatistics %s RuleList list size <%d>", kind, sizes.rules);
  ZAX_CHKREP_TRACE(Warning, "GlobalStatistics %s Priorities list size <%d>", kind, sizes.priorities);
  ZAX_CHKREP_TRACE(Warning, "GlobalStatistics %s Fixable list size <%d>", kind, sizes.fixable);
  if (clean) ZAX_CHKREP_TRACE(Warning, "GlobalStatistics %s Corrected list size <%d>", kind, sizes.corrected);
  ZAX_CHKREP_TRACE(Warning, "GlobalStatistics %s Rulecode list size <%d>", kind, sizes.codes);
  ZAX_CHKREP_TRACE(Error, "GlobalStatistics %s Incompatible list size", kind);
  if (out.HtmlOn()) {
    out.Html(Join("<P><B><FONT COLOR=RED>Internal Error while building the ", kind,
                  " Synthetic report</B></FONT></P>"));
  }
}

// One pass over the `n` listed errors counts every level and every (level, code) pair. The codes of
// a level keep their order of first occurrence at that level, which is the order of the rows.
void CountLevels(LevelCounts (&levels)[4], int n, bool clean, std::pmr::memory_resource* arena) {
  CodeIds ids(n, arena);
  for (int k = 1; k <= n; ++k) {
    const int level = _PrioritiesList[k];
    if (level < 0 || level > 3) continue;  // counted at no level
    LevelCounts& counts = levels[level];
    const bool fixable = _FixableList[k] == 1;
    const bool corrected = clean && _CorrectedList[k] == 1;
    counts.errors += 1;
    counts.fixable += fixable ? 1 : 0;
    counts.corrected += corrected ? 1 : 0;
    const std::size_t id = static_cast<std::size_t>(ids.IdOf(_RuleCodeList[k].Utf8()));
    if (counts.codes.empty()) {
      // Room for the usual few codes at once, instead of growing one by one.
      const std::size_t room = static_cast<std::size_t>(n < 16 ? n : 16);
      counts.codes.reserve(room);
      counts.slotOfCode.reserve(room);
    }
    if (counts.slotOfCode.size() <= id) counts.slotOfCode.resize(id + 1, -1);
    int& slot = counts.slotOfCode[id];
    if (slot < 0) {
      slot = static_cast<int>(counts.codes.size());
      counts.codes.push_back(CodeCounts{k, 0, 0, 0});
    }
    CodeCounts& codeCounts = counts.codes[static_cast<std::size_t>(slot)];
    codeCounts.errors += 1;
    codeCounts.fixable += fixable ? 1 : 0;
    codeCounts.corrected += corrected ? 1 : 0;
  }
}

// The HTML row of one code of a level, as one fragment: linked to the code's documentation address as
// GetAbsoluteErrorLink answers it, or without a link when that is "". The address is escaped piece by
// piece without being built (escaping goes character by character, so the pieces escaped one by one
// give the escaped whole).
void AppendCodeRowHtml(ReportChannel& out, const ZAXUnicodeString& code, const ZAXUnicodeString& errorsText,
                       const ZAXUnicodeString& valueText) {
  using zax_cln_internal::_BasicDocPath;
  using zax_cln_internal::_DocPath;
  constexpr std::string_view kOpen = "<TR><TD WIDTH=25><TD>";
  constexpr std::string_view kLinkOpen = "<TR><TD WIDTH=25><TD><A HREF = \"";
  constexpr std::string_view kCells = "<TD><CENTER> ";
  const Escaped escapedCode(code);
  const bool special = code.IsEmpty() || code.Utf8() == "Basic"sv;
  const ZAXUnicodeString& page = special && !code.IsEmpty() ? _BasicDocPath : _DocPath;
  if (page.IsEmpty()) {
    out.HtmlJoin(kOpen, escapedCode, "</FONT> <TD><CENTER>"sv, errorsText, kCells, valueText);
  } else if (special) {
    out.HtmlJoin(kLinkOpen, Escaped(page), "\">"sv, escapedCode, "</A></FONT> <TD><CENTER>"sv, errorsText,
                 kCells, valueText);
  } else {
    out.HtmlJoin(kLinkOpen, Escaped(page), "#hj-"sv, escapedCode, "\">"sv, escapedCode,
                 "</A></FONT> <TD><CENTER>"sv, errorsText, kCells, valueText);
  }
}

// The closing rows of the synthetic report: the fixable (check) or corrected (clean) total over the
// number of errors; the text part is written whatever the text format says.
void WriteTotals(ReportChannel& out, const ZAXListValZAXUnicodeString& titles, const ZAXUnicodeString& colour,
                 int n, bool clean) {
  int fixableTotal = 0;
  for (int k = 1; k <= _FixableList.Size(); ++k) fixableTotal += _FixableList[k];
  int correctedTotal = 0;
  for (int k = 1; k <= _CorrectedList.Size(); ++k) correctedTotal += _CorrectedList[k];
  const Num total(clean ? correctedTotal : fixableTotal);
  const Num errorsTotal(n);
  const ZAXUnicodeString& totalTitle = clean ? titles[9] : titles[8];
  if (out.HtmlOn()) {
    out.Html(Join(clean ? "<TR><TD COLSPAN=5 BGCOLOR=" : "<TR><TD COLSPAN=4 BGCOLOR=", colour, ">",
                  totalTitle, ": <B> ", total, "/", errorsTotal, " </TABLE>"));
  }
  zax_cln_internal::FragmentSequence& text = out.TextAlways();
  text.Append("\n\n");
  text.Append(Join(totalTitle, ":  ", total, "/", errorsTotal));
  ReportChannel::AppendLineFeeds(text, 1);
}

// The numeric cells "  xxx  |     xxx      |" with `count` set into the first place and `value` into
// the first place still free: each replaces "xxx" when it has 1 to 3 characters, left-aligned and
// padded with blanks; a number of another width is left out, so the next one takes that place.
ZAXUnicodeString StatBoxCells(const ZAXUnicodeString& count, const ZAXUnicodeString& value) {
  ZAXUnicodeString cells("  xxx  |     xxx      |");
  for (const ZAXUnicodeString* number : {&count, &value}) {
    switch (number->GetLengthInChar()) {
      case 1:
        (void)cells.ReplaceSubString("x", *number);
        (void)cells.ReplaceSubString("xx", "  ");
        break;
      case 2:
        (void)cells.ReplaceSubString("xx", *number);
        (void)cells.ReplaceSubString("x", " ");
        break;
      case 3:
        (void)cells.ReplaceSubString("xxx", *number);
        break;
      default:
        break;  // empty, or too wide for its place
    }
  }
  return cells;
}

// True when `number` is 1 to 3 ASCII digits: it then fills its place exactly, and the cells need no
// search (the numbers the synthetic report writes are such, up to 999).
bool IsShortDigits(std::string_view number) {
  if (number.empty() || number.size() > 3) return false;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The two numeric cells of a row and the line end, as StatBoxCells places them; a number too wide
// for its place gives the fallback cells, which do not keep the column widths.
void AppendNumericCells(zax_cln_internal::FragmentSequence& lines, const ZAXUnicodeString& count,
                        const ZAXUnicodeString& value) {
  const std::string_view countText = count.Utf8();
  const std::string_view valueText = value.Utf8();
  if (IsShortDigits(countText) && IsShortDigits(valueText)) {
    // What StatBoxCells answers for two such numbers, without its searches.
    constexpr std::string_view kBlanks = "   ";
    zax_cln_internal::AppendJoined(lines, "  "sv, countText, kBlanks.substr(countText.size()), "  |     "sv,
                                   valueText, kBlanks.substr(valueText.size()), "      |"sv);
  } else {
    const ZAXUnicodeString cells = StatBoxCells(count, value);
    if (cells.SearchSubString("x") >= 0) {
      lines.Append(Join("   ", count, "   |      ", value, "       |"));
    } else {
      lines.Append(cells);
    }
  }
  ReportChannel::AppendLineFeeds(lines, 1);
}

// The text row of a level: the title with the level, its cells, and the border under it.
void AppendLevelRow(zax_cln_internal::FragmentSequence& lines, const ZAXUnicodeString& levelTitle,
                    const ZAXUnicodeString& level, const ZAXUnicodeString& count,
                    const ZAXUnicodeString& value) {
  zax_cln_internal::AppendJoined(lines, "|  "sv, levelTitle, " "sv, level, " |"sv);
  AppendNumericCells(lines, count, value);
  AppendLevelBorder(lines);
}

// The text row of a code and its cells (a code of 6 characters keeps the column with one blank less).
void AppendCodeRow(zax_cln_internal::FragmentSequence& lines, const ZAXUnicodeString& code,
                   const ZAXUnicodeString& count, const ZAXUnicodeString& value) {
  zax_cln_internal::AppendJoined(lines, "|  "sv, code, code.GetLengthInChar() == 6 ? "  |"sv : "   |"sv);
  AppendNumericCells(lines, count, value);
}

}  // namespace

HRESULT ZAXCheckReport::WriteGlobalStatistics(int fromClean) noexcept {
  const bool clean = fromClean != 0;
  const int n = _RuleList != nullptr ? _RuleList->Size() : 0;
  const ListSizes sizes{n, _PrioritiesList.Size(), _FixableList.Size(), _CorrectedList.Size(),
                        _RuleCodeList.Size()};
  ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);

  ZAX_CHKREP_TRACE(Enter, "WriteGlobalStatistics - fromClean=%d", fromClean);
  TraceListedRules(_RuleList, n);
  if (!sizes.Fit(clean)) {
    WriteSizeFailure(out, sizes, clean);
    return E_FAIL;
  }

  const std::shared_ptr<const StatisticsVocabulary> vocabulary =
      SharedStatisticsVocabulary().Get(BuildStatisticsVocabulary);
  const ZAXListValZAXUnicodeString& titles = vocabulary->titles;
  const ZAXUnicodeString& colour = vocabulary->colour;
  zax_cln_internal::AppendBaseFormat(_Sequences->html, _Sequences->text, _HtmFormat == 1,
                                     clean ? vocabulary->cleanHeader : vocabulary->checkHeader);

  CountingArena arena;
  LevelCounts levels[4] = {LevelCounts(arena.Get()), LevelCounts(arena.Get()), LevelCounts(arena.Get()),
                           LevelCounts(arena.Get())};
  CountLevels(levels, n, clean, arena.Get());

  // The codes of the levels written so far count as overwritten with "**" once
  // their rows are written. A rule code that is itself "**" is therefore found
  // at the first done code once a level has been written: its errors go there
  // and get no row of their own. Only whether a row was written counts.
  int rowsWritten = 0;
  const ZAXUnicodeString& levelTitle = titles[7];
  for (int level = 0; level <= 3; ++level) {
    const LevelCounts& counts = levels[level];
    if (counts.errors == 0) continue;
    const bool doneCodeAbsorbed = rowsWritten != 0;
    ZAXUnicodeString levelText = zax_cln_internal::NumText(level);
    ZAXUnicodeString countText = zax_cln_internal::NumText(counts.errors);
    ZAXUnicodeString valueText = zax_cln_internal::NumText(clean ? counts.corrected : counts.fixable);
    if (out.HtmlOn()) {
      out.Html(Join("<TR><TD COLSPAN=2 BGCOLOR=", colour, ">&nbsp ", levelTitle, " <B>", levelText,
                    "</B> <TD><CENTER>", countText, "<TD><CENTER>", valueText));
    }
    if (_TxtFormat != 0) AppendLevelRow(_Sequences->text, levelTitle, levelText, countText, valueText);

    for (const CodeCounts& codeCounts : counts.codes) {
      const ZAXUnicodeString& code = _RuleCodeList[codeCounts.firstPosition];
      if (doneCodeAbsorbed && code == kDoneCode) continue;
      ++rowsWritten;
      ZAXUnicodeString errorsText = zax_cln_internal::NumText(codeCounts.errors);
      ZAXUnicodeString codeValueText =
          zax_cln_internal::NumText(clean ? codeCounts.corrected : codeCounts.fixable);
      if (out.HtmlOn()) AppendCodeRowHtml(out, code, errorsText, codeValueText);
      if (_TxtFormat != 0) AppendCodeRow(_Sequences->text, code, errorsText, codeValueText);
    }
    // The level's closing border goes to the text report whatever the text
    // format says.
    AppendLevelBorder(_Sequences->text);
  }

  WriteTotals(out, titles, colour, n, clean);
  _FixableList.RemoveAll();
  _PrioritiesList.RemoveAll();
  _RuleCodeList.RemoveAll();
  _CorrectedList.RemoveAll();
  ZAX_CHKREP_TRACE(Leave, "GlobalStatistics successfully computed");
  return S_OK;
}

ZAXUnicodeString ZAXCheckReport::GetGlobalStat() noexcept {
  if (_ObjectName == nullptr) return ZAXUnicodeString();
  // Only a regular file is read, without blocking, and at most kGlobalStatReadCap bytes of it.
  std::string reason;
  std::FILE* file = zax_cln_internal::OpenRegularFile(_ObjectName, false, reason);
  if (file == nullptr) {
    zax_cln_internal::WarnCannotOpen("ZAXCheckReport:GetGlobalStat", _ObjectName, reason);
    return ZAXUnicodeString();
  }
  zax_cln_internal::CappedFileBuffer source(file, zax_cln_internal::kGlobalStatReadCap);
  std::istream in(&source);

  ZAXUnicodeString result = ReportMessage("CheckRep.Global.Results") + "$$";
  const ZAXUnicodeString level = ReportMessage("Level.Report.Title");
  const ZAXUnicodeString boxTop("+---------------------------------+");
  const ZAXUnicodeString bar("|");
  const ZAXUnicodeString plus("+");
  const ZAXUnicodeString hash("#");
  int state = 0;
  char buffer[1000];
  while (in.good()) {
    // At most 999 characters: a longer line sets the fail state, which ends the
    // reading after it.
    buffer[0] = '\0';
    in.getline(buffer, sizeof buffer);
    ZAXUnicodeString line(buffer);  // the text up to a NUL byte, if the file holds one
    line += "$";
    if (state == 0 && line.SearchSubString(boxTop) >= 0) {
      state = 1;
      continue;
    }
    if (state == 1 && line.SearchSubString(level) >= 0) {
      state = 2;
      (void)line.ReplaceAll(bar, "");
      result += line;
    } else if (state == 2 && line.SearchSubString(plus) < 0) {
      (void)line.ReplaceAll(bar, "");
      result += line;
    }
    if (state != 0 && line.SearchSubString(hash) >= 0) break;
  }
  return result;
}

ZAXUnicodeString ZAXCheckReport::FormatGlobalStatBox(ZAXUnicodeString& count,
                                                     ZAXUnicodeString& value) noexcept {
  return StatBoxCells(count, value);
}

void ZAXCheckReport::DrawBox(ZAXListValZAXUnicodeString& titles, ZAXUnicodeString& level,
                             ZAXUnicodeString& count, ZAXUnicodeString& value) noexcept {
  if (_TxtFormat == 0) return;
  AppendLevelRow(_Sequences->text, TitleAt(titles, 7), level, count, value);
}

void ZAXCheckReport::WriteErrorStat(ZAXUnicodeString& count, ZAXUnicodeString& value,
                                    ZAXListValZAXUnicodeString& codes, int position) noexcept {
  if (_TxtFormat == 0) return;
  AppendCodeRow(_Sequences->text, TitleAt(codes, position), count, value);
}

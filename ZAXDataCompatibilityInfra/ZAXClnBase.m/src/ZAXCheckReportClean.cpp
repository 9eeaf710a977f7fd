// The clean driver of the check report: LaunchClean orders the pairs of the run by the cleaning level
// of their code's domain, asks every repairable object to clean itself, records priorities,
// fixability and corrections in the module-wide statistics lists, builds one text line and one HTML
// row per pair, and hands out the document-level cleaning once per run. AddCleanMessage and
// GetAllCleanMessage are the cleaners' side.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanBoundary.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXICleanObject.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXRuleListAccess.h"

namespace zax_cln_internal {
namespace {

constexpr const char* kUnfixedFallback = "Corrupted data can not be fixed.";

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

// The levels of the rules at positions 1..M (index 0 is position 1), computed from one catalogue.
// Only positions from `first` on are used by the ordering. While the trace is active the catalogue
// is asked once for every position, so that its trace shows every lookup in order; otherwise the
// positions before `first` are skipped and each distinct code is looked up once.
std::vector<int> LevelsOfRun(ZAXListPtrZAXCheckRule* rules, int first) {
  const int m = rules->Size();
  std::vector<int> levels(static_cast<std::size_t>(m), 0);
  CheckRepStaticInfo catalogue;
  if (CheckRepTrace.IsActive()) {
    for (int i = 1; i <= m; ++i)
      levels[static_cast<std::size_t>(i - 1)] = LevelOf(catalogue, CodeOf(RuleAt(rules, i)));
    return levels;
  }
  std::unordered_map<std::string, int> cache;
  for (int i = std::max(first, 1); i <= m; ++i) {
    const ZAXUnicodeString code = CodeOf(RuleAt(rules, i));
    auto found = cache.find(code.Utf8());
    if (found == cache.end()) found = cache.emplace(code.Utf8(), LevelOf(catalogue, code)).first;
    levels[static_cast<std::size_t>(i - 1)] = found->second;
  }
  return levels;
}

// Sorts positions `first`..M of both lists by ascending level, stably, moving each rule with its
// object; positions before `first` stay. This is the order that a pass of adjacent exchanges of
// strictly greater levels gives, computed in O(n log n) on a permutation of the positions.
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
  std::vector<std::size_t> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = begin + k;
  std::stable_sort(order.begin(), order.end(),
                   [&levels](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  std::vector<ZAXCheckRule*> sortedRules(count);
  std::vector<ZAXBaseUnknown*> sortedObjects(count);
  std::vector<int> sortedLevels(count);
  for (std::size_t k = 0; k < count; ++k) {
    const int from = static_cast<int>(order[k]) + 1;
    sortedRules[k] = RuleAt(rules, from);
    sortedObjects[k] = (*objects)[from];
    sortedLevels[k] = levels[order[k]];
  }
  for (std::size_t k = 0; k < count; ++k) {
    const int to = static_cast<int>(begin + k) + 1;
    SetRuleAt(rules, to, sortedRules[k]);
    (*objects)[to] = sortedObjects[k];
    levels[begin + k] = sortedLevels[k];
  }
}

bool IsDocumentLevelCode(const ZAXUnicodeString& code) {
  return code == kDocCode3 || code == kDocCode4 || code == kDocCode5;
}

// The clean interface of `component`, with a reference that the caller releases; null when it has
// none.
ZAXICleanObject* CleanInterfaceOf(ZAXBaseUnknown* component) {
  if (component == nullptr) return nullptr;
  void* answer = nullptr;
  if (FAILED(component->QueryInterface(IID_ZAXICleanObject, &answer)) || answer == nullptr) return nullptr;
  return static_cast<ZAXICleanObject*>(answer);
}

// Appends `value` to `list` without copying it (the lists are large during a run).
void AppendMoved(ZAXListValZAXUnicodeString& list, ZAXUnicodeString&& value) {
  list.Append(ZAXUnicodeString());
  list[list.Size()] = std::move(value);
}

// The message added to a pair that cannot be fixed: "ERR_UNFIXED" of the report catalogue, loaded on
// first need and then kept for the run.
class UnfixedMessage {
 public:
  const ZAXUnicodeString& Text() {
    if (!_built) {
      ZAXMsgCatalog catalog;
      (void)catalog.LoadMsgCatalog(kReportCatalog);  // a missing catalogue gives the fallback below
      _text = CatalogText(catalog, "ERR_UNFIXED");
      if (_text.IsEmpty()) _text = kUnfixedFallback;
      _built = true;
    }
    return _text;
  }

 private:
  bool _built = false;
  ZAXUnicodeString _text;
};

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
  const int n = _ObjectList->Size();  // fixed for the run: pairs added by cleaners wait for the next
  ZAX_CHKREP_TRACE(Log, "LaunchClean Loop from %d to the (ObjectList.Size) %d errors detected ", _IdxToStart,
                   n);

  if (_RuleList != nullptr) {
    std::vector<int> levels = LevelsOfRun(_RuleList, _IdxToStart);
    const int m = _RuleList->Size();
    ZAX_CHKREP_TRACE(Log, "LaunchClean BubbleSort from %d to (levList.size) %d ((RuleList.size) %d)",
                     _IdxToStart, m, m);
    OrderByLevel(_RuleList, _ObjectList, levels, _IdxToStart);
  }

  ZAX_CHKREP_TRACE(Log, "LaunchClean: Update the Corrrected/Fixable/... list linked to RuleList [%d,%d]",
                   _IdxToStart, n);

  bool done = false;     // the document-level cleaning was handed to a clean call
  bool pending = false;  // a document-level code was met and waits for a clean call
  bool called = false;   // some object clean call was made
  UnfixedMessage unfixed;

  for (int i = _IdxToStart; i <= n; ++i) {
    if (_MessageList == nullptr) _MessageList = new ZAXListValZAXUnicodeString();
    _CurrentIndex = i;
    ZAXCheckRule* rule = RuleAt(_RuleList, i);
    const ZAXUnicodeString code = CodeOf(rule);
    if (!done && IsDocumentLevelCode(code)) pending = true;

    const ZAXUnicodeString link = GetAbsoluteErrorLink(code);
    const ZAXUnicodeString htmlLabel =
        link.IsEmpty() ? HtmlEscape(code)
                       : "<A HREF = \"" + HtmlEscape(link) + "\">" + HtmlEscape(code) + "</A>";
    const ZAXUnicodeString number = NumText(i, "%d");
    // "%s %d (%s) => " and its HTML row, each built in one growing string.
    ZAXUnicodeString line(ruleHash);
    line += " ";
    line += number;
    line += " (";
    line += code;
    line += ") => ";
    AppendMoved(*_MessageList, std::move(line));
    ZAXUnicodeString row("<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>");
    row += ruleHash;
    row += " ";
    row += number;
    row += " (";
    row += htmlLabel;
    row += ")</FONT></B><TD> => ";
    AppendMoved(_HtmMessageList, std::move(row));

    const int severity = rule != nullptr ? static_cast<int>(rule->GetSeverity()) : 0;
    ZAX_CHKREP_TRACE(Enter, "LaunchClean Update RuleList[%d] %s of severity=%d", i, code.ConvertToChar(),
                     severity);
    const int priority = ClampSeverity(severity);
    _PrioritiesList.Append(priority);
    _RuleCodeList.Append(code);
    ZAX_CHKREP_TRACE(Log, "AddRuleCode[%d] =<%s> - Priorities[%d] =<%d>", _RuleCodeList.Size(),
                     code.ConvertToChar(), _PrioritiesList.Size(), priority);

    if (rule != nullptr && rule->IsFixable() != 0) {
      _FixableList.Append(1);
      ZAXBaseUnknown* object = ObjectAt(_ObjectList, i);
      ZAXICleanObject* cleaner = CleanInterfaceOf(object != nullptr ? object->GetImpl(0) : nullptr);
      if (cleaner == nullptr) {
        _CorrectedList.Append(0);
      } else {
        _BaseCleanCall = 0;
        called = true;
        if (pending) {
          _DocumentCleanCall = 1;
          done = true;
          pending = false;
        }
        ZAX_CHKREP_TRACE(Log, "LaunchClean - call Clean on Object <%s>", object->IsA());
        // A cleaner that throws has not confirmed: its exception stops at the boundary.
        if (!CallCleanAtBoundary(cleaner, this, code)) _BaseCleanCall = 0;
        cleaner->Release();
        _DocumentCleanCall = 0;
        if (_BaseCleanCall == 0) {
          ZAX_CHKREP_TRACE(
              Error, "LaunchClean - Force exit due to _BaseCleanCall=FALSE when processing RuleList[%d] %s",
              i, code.ConvertToChar());
          ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:LaunchClean");
          return;
        }
        ++_CorrectedErrors;
        _CorrectedList.Append(1);
      }
    } else {
      _CorrectedList.Append(0);
      _FixableList.Append(0);
      AddCleanMessage(unfixed.Text());
    }

    ZAX_CHKREP_TRACE(Log, "AddFixable[%d] =<%d> - AddCorrected[%d] =<%d>", _FixableList.Size(),
                     _FixableList[_FixableList.Size()], _CorrectedList.Size(),
                     _CorrectedList[_CorrectedList.Size()]);
    ZAX_CHKREP_TRACE(Leave, "LaunchClean End of Update of RuleList[%d] %s", i, code.ConvertToChar());
  }

  _IdxToStart = n + 1;
  ZAX_CHKREP_TRACE(Log, "LaunchClean - End of Loop - force _IdxToStart start index to %d", n + 1);
  _CurrentIndex = 0;
  _DocumentCleanCall = 0;

  if (!done && called && _Document != nullptr) {
    ZAXICleanObject* documentCleaner = CleanInterfaceOf(_Document);
    if (documentCleaner != nullptr) {
      _DocumentCleanCall = 1;
      (void)CallCleanAtBoundary(documentCleaner, this, kDocCode4);  // neither confirmed nor tested
      documentCleaner->Release();
      _DocumentCleanCall = 0;
    }
  }
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:LaunchClean");
}

void ZAXCheckReport::AddCleanMessage(ZAXUnicodeString message) noexcept {
  using zax_cln_internal::_HtmMessageList;
  _CleanMessages.Append(message);
  ZAX_CHKREP_TRACE(Log, "AddCleanMessage[%d] = <%s>", _CleanMessages.Size(), message.ConvertToChar());
  if (_CurrentIndex == 0) return;
  if (_MessageList != nullptr && _CurrentIndex >= 1 && _CurrentIndex <= _MessageList->Size())
    (*_MessageList)[_CurrentIndex] += message;
  if (_CurrentIndex >= 1 && _CurrentIndex <= _HtmMessageList.Size())
    _HtmMessageList[_CurrentIndex] += zax_cln_internal::HtmlEscape(message);
}

ZAXListValZAXUnicodeString ZAXCheckReport::GetAllCleanMessage(int /*unused*/) noexcept {
  return _CleanMessages;
}

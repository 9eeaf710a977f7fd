// The check report's lifecycle (construction, copying, destruction), its plain accessors, and the
// registration of violations with the queries on them.
//
// Copies: every owned part is copied deeply except the rules, which cannot be copied without slicing the
// derived rules. A report and its copies own their rules together through SharedRules: a group that every
// report starts alone in, that a copy joins, and that holds every rule registered by any member while it has
// more than one. The last member destroyed deletes them all, once each. A report that stays alone deletes its
// own rules, from the last position to the first.
#include "ZAXCheckReport.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "CheckRepTrace.h"
#include "ZAXCheckReportFragments.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanBoundary.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXDocument.h"
#include "ZAXFatalErrorSimple.h"
#include "ZAXGetEnv.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXRuleListAccess.h"

namespace {

constexpr int kActiveCodesDimension = 501;
constexpr int kSeverityCount = 4;

// A heap copy of `text` (released with delete[]), or null for a null text.
char* CopyName(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

// The leading decimal integer of `text` as strtol reads it (blanks, sign, digits), clamped to the range of
// int; 0 when the text starts with no number. Unlike atoi, defined for every text.
int LeadingInt(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A new dictionary of the same dimension whose values are new heap copies of the codes of `from`. The key of
// every entry is its value (the report's convention), so the values rebuild the keys; an entry without a
// value has no recoverable key and is not copied.
ZAXHashDicZAXUnicodeString* CopyActiveCodes(const ZAXHashDicZAXUnicodeString& from) {
  auto* copy = new ZAXHashDicZAXUnicodeString(from.GetDimension());
  ZAXHashCodeIter it(from);
  while (void* value = it.Next()) {
    const ZAXUnicodeString& code = *static_cast<ZAXUnicodeString*>(value);
    auto* codeCopy = new ZAXUnicodeString(code);
    if (copy->Insert(code, codeCopy) == 0) delete codeCopy;
  }
  return copy;
}

// How many positions ahead of each release walk its prefetches reach: far enough that a block arrives
// before the walk gets to it, near enough that the prefetched lines are still cached when it does. A step of
// the object walk (one count dropped) is much shorter than one of the rule or string walks (blocks freed),
// so it reaches further. Measured with the sample module's scaling benchmark.
constexpr int kObjectAhead = 32;
constexpr int kRuleAhead = 8;
constexpr int kStringAhead = 16;

// Asks for the cache lines that freeing the heap block behind `text` reads and writes (the allocator's
// header before it and the first bytes of the block), before the free needs them. A text held inside its
// string (a short one) is prefetched harmlessly.
inline void PrefetchTextBlock(const ZAXUnicodeString& text) {
  const char* data = text.ConvertToChar();
  __builtin_prefetch(data - sizeof(std::size_t), 1);
  __builtin_prefetch(data, 1);
}

// Empties `list` and frees its storage, as RemoveAll does. The strings are destroyed from the last to the
// first, each text block prefetched a few positions before its free: the blocks are scattered over the
// heap, and a plain destruction waits for each in turn. A string's release has no effect but freeing
// memory, so the order is unobservable.
void ReleaseStrings(ZAXListValZAXUnicodeString& list) {
  for (int i = list.Size(); i >= 1; --i) {
    if (i > kStringAhead) PrefetchTextBlock(list[i - kStringAhead]);
    list.RemovePosition(i);
  }
  list.RemoveAll();
}

// Empties `a` and `b` as ReleaseStrings does each, walking both from the end in step. A clean run makes
// a pair's text line and then its clean message, so the blocks of the two lists lie side by side, and
// freeing them together frees each block while its neighbour's lines are still in the caches.
void ReleaseStringsInStep(ZAXListValZAXUnicodeString& a, ZAXListValZAXUnicodeString& b) {
  int i = a.Size();
  int j = b.Size();
  while (i >= 1 || j >= 1) {
    if (i >= 1) {
      if (i > kStringAhead) PrefetchTextBlock(a[i - kStringAhead]);
      a.RemovePosition(i--);
    }
    if (j >= 1) {
      if (j > kStringAhead) PrefetchTextBlock(b[j - kStringAhead]);
      b.RemovePosition(j--);
    }
  }
  a.RemoveAll();
  b.RemoveAll();
}

// Asks for the lines of `rule` that its deletion touches (its virtual table pointer, the allocator's
// header before it, and its messages, which may lie on the block's next line).
inline void PrefetchRule(const ZAXCheckRule* rule) {
  if (rule == nullptr) return;
  const char* block = reinterpret_cast<const char*>(rule);
  __builtin_prefetch(block - sizeof(std::size_t), 1);
  __builtin_prefetch(block, 1);
  __builtin_prefetch(&rule->_ErrorMessage, 1);
  __builtin_prefetch(&rule->_ShortMessage, 1);
}

// Asks for the message blocks a deletion of `rule` frees; REQUIRES: the rule's own lines were asked for
// earlier (reading its strings would otherwise wait for them).
inline void PrefetchRuleTexts(const ZAXCheckRule* rule) {
  if (rule == nullptr) return;
  PrefetchTextBlock(rule->_ErrorMessage);
  PrefetchTextBlock(rule->_ShortMessage);
}

}  // namespace

// The group of a report and its copies, and the two steps that copying and destruction share. Being a member
// of the report, it reaches the report's private parts. Its operations are hidden: they are no part of the
// exported class.
struct ZAXCheckReport::SharedRules {
  // Number of reports of the group still alive.
  int members = 0;
  // The rules registered by any member while the group had more than one, and those every member held when it
  // was copied; each deleted once when the last member goes.
  std::unordered_set<ZAXCheckRule*> rules;

  // Frees what `report` owns in the order of the destructor's first six steps (objects released, rules
  // deleted or left to the group, lists and clean messages, counter, severity counts, name, active codes,
  // authorised severities, report sequences) and leaves the pointers null and the clean messages empty.
  // Module-wide state is not touched.
  __attribute__((visibility("hidden"))) static void ReleaseOwned(ZAXCheckReport& report);
  // Makes `to`, which owns nothing, a copy of `from`.
  __attribute__((visibility("hidden"))) static void CopyFrom(ZAXCheckReport& to, const ZAXCheckReport& from);
};

void ZAXCheckReport::SharedRules::ReleaseOwned(ZAXCheckReport& report) {
  if (report._ObjectList != nullptr) {
    ZAXListPtrZAXBaseUnknown& objects = *report._ObjectList;
    // Released from the first to the last (callers see that order); each object is asked for a few
    // positions ahead, as the list itself is read in sequence but the objects are scattered.
    const int count = objects.Size();
    for (int i = 1; i <= count; ++i) {
      if (i + kObjectAhead <= count && objects[i + kObjectAhead] != nullptr)
        __builtin_prefetch(objects[i + kObjectAhead], 1);
      if (objects[i] != nullptr) objects[i]->Release();
    }
    delete report._ObjectList;
    report._ObjectList = nullptr;
  }

  SharedRules* group = report._SharedRules;
  report._SharedRules = nullptr;
  const bool last = group == nullptr || --group->members <= 0;
  if (report._RuleList != nullptr) {
    ZAXListPtrZAXCheckRule* rules = report._RuleList;
    for (int i = rules->Size(); i >= 1; --i) {
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(rules, i);
      // Deleted from the last to the first; a rule is asked for two strides ahead and its messages one
      // stride ahead, when its own lines have arrived.
      if (last) {
        PrefetchRule(zax_cln_internal::RuleAt(rules, i - 2 * kRuleAhead));
        PrefetchRuleTexts(zax_cln_internal::RuleAt(rules, i - kRuleAhead));
      }
      if (rule == nullptr) continue;
      if (last) {
        if (group != nullptr) group->rules.erase(rule);
        delete rule;
      }
      zax_cln_internal::SetRuleAt(rules, i, nullptr);
    }
    delete report._RuleList;
    report._RuleList = nullptr;
  }
  if (last && group != nullptr) {
    // Rules of members already gone, registered after the copy and not held by this report.
    for (ZAXCheckRule* rule : group->rules) delete rule;
    delete group;
  }

  // The clean messages go with the lines (their content is replaced by a copy's, or goes with the
  // report, after this).
  if (report._MessageList != nullptr) {
    ReleaseStringsInStep(*report._MessageList, report._CleanMessages);
  } else {
    ReleaseStrings(report._CleanMessages);
  }
  delete report._MessageList;
  report._MessageList = nullptr;
  delete report._Counter;
  report._Counter = nullptr;
  delete[] report._SeveritiesTab;
  report._SeveritiesTab = nullptr;
  delete[] report._ObjectName;
  report._ObjectName = nullptr;

  if (report._ActiveCodes != nullptr) {
    report._ActiveCodes->ApplyDelete();
    delete report._ActiveCodes;
    report._ActiveCodes = nullptr;
  }
  report._Document = nullptr;
  delete report._AuthorizedSeverities;
  report._AuthorizedSeverities = nullptr;
  delete report._Sequences;
  report._Sequences = nullptr;
}

void ZAXCheckReport::SharedRules::CopyFrom(ZAXCheckReport& to, const ZAXCheckReport& from) {
  if (from._ObjectList != nullptr) {
    to._ObjectList = new ZAXListPtrZAXBaseUnknown(*from._ObjectList);
    ZAXListPtrZAXBaseUnknown& objects = *to._ObjectList;
    for (int i = 1; i <= objects.Size(); ++i) {
      if (objects[i] != nullptr) objects[i]->AddRef();
    }
  }
  if (from._RuleList != nullptr) to._RuleList = new ZAXListPtrZAXCheckRule(*from._RuleList);
  // Join the source's group (a group is a separate object: joining it leaves the source unchanged). The rules
  // the source holds now become the group's, whoever of the two is destroyed first. Every live report is in a
  // group (its constructor founds one, a copy joins one).
  ZAX_FATAL_CHECK(from._SharedRules != nullptr);
  SharedRules* group = from._SharedRules;
  if (from._RuleList != nullptr) {
    for (int i = 1; i <= from._RuleList->Size(); ++i) {
      if (ZAXCheckRule* rule = zax_cln_internal::RuleAt(from._RuleList, i)) group->rules.insert(rule);
    }
  }
  ++group->members;
  to._SharedRules = group;

  if (from._MessageList != nullptr) to._MessageList = new ZAXListValZAXUnicodeString(*from._MessageList);
  to._ObjectName = CopyName(from._ObjectName);
  to._CurrentIndex = from._CurrentIndex;
  to._IdxToStart = from._IdxToStart;
  to._Counter = from._Counter != nullptr ? new ZAXRawCollint(*from._Counter) : nullptr;
  to._LinkManager = from._LinkManager;
  if (from._SeveritiesTab != nullptr) {
    to._SeveritiesTab = new int[kSeverityCount];
    std::memcpy(to._SeveritiesTab, from._SeveritiesTab, sizeof(int) * kSeverityCount);
  }
  to._CorrectedErrors = from._CorrectedErrors;
  to._MessageLevel = from._MessageLevel;
  if (from._ActiveCodes != nullptr) to._ActiveCodes = CopyActiveCodes(*from._ActiveCodes);
  to._Document = from._Document;
  if (from._AuthorizedSeverities != nullptr)
    to._AuthorizedSeverities = new ZAXRawCollint(*from._AuthorizedSeverities);
  to._CreationDateAndVersion = from._CreationDateAndVersion;
  to._FixableOnly = from._FixableOnly;
  to._ForceRepair = from._ForceRepair;
  to._InitError = from._InitError;
  to._BaseCleanCall = from._BaseCleanCall;
  to._DocumentCleanCall = from._DocumentCleanCall;
  to._CheckCleanIteration = from._CheckCleanIteration;
  to._Sequences = new ReportSequences(*from._Sequences);
  to._CleanMessages = from._CleanMessages;
  to._HtmFormat = from._HtmFormat;
  to._TxtFormat = from._TxtFormat;
  to._WriteReportFile = from._WriteReportFile;
  to._StreamQuality = from._StreamQuality;
  to._DocModifiedCodes = from._DocModifiedCodes;
  to._ErrorRepository = from._ErrorRepository;
}

// ---- Lifecycle ------------------------------------------------------------------------------------

ZAXCheckReport::ZAXCheckReport(const char* name, int noReportFile, short fixableOnly) noexcept
    : _ObjectName(CopyName(name)),
      _Counter(new ZAXRawCollint(0)),
      _SeveritiesTab(new int[kSeverityCount]{0, 0, 0, 0}),
      _FixableOnly(fixableOnly),
      _Sequences(new ReportSequences),
      _WriteReportFile(noReportFile == 0 ? 1 : 0),
      _SharedRules(new SharedRules) {
  _SharedRules->members = 1;
  if (ZAXGetEnv("CheckRepresentationTestedRule") != nullptr && ZAXGetEnv("QRB_UTK_OUT") != nullptr)
    zax_cln_internal::_TestedRuleMode = 1;

  char* level = nullptr;
  if (ZAXGetEnvValue("CHECKREP_MESSAGE", &level) == 0 && level != nullptr) {
    _MessageLevel = LeadingInt(level);
    std::free(level);
  }

  _CleanMessages.RemoveAll();
  _HtmFormat = 0;
  _TxtFormat = 1;

  if (_FixableOnly == 2 || _FixableOnly == 3) _FixableOnly = static_cast<short>(_FixableOnly - 2);

  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:ZAXCheckReport");
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:ZAXCheckReport Obj <%s>", name != nullptr ? name : "");

  _ActiveCodes = new ZAXHashDicZAXUnicodeString(kActiveCodesDimension);
  ZAX_CHKREP_TRACE(Log, "Allocate HDICO size=%d and Dimension=%d", _ActiveCodes->Size(),
                   _ActiveCodes->GetDimension());

  _AuthorizedSeverities = nullptr;
  _BaseCleanCall = 1;
  _InitError = 0;
  _DocumentCleanCall = 0;
  _DocModifiedCodes.RemoveAll();

  zax_cln_internal::_CodeUnderCheck = zax_cln_internal::kNoCode;
  zax_cln_internal::_ReportRUXMode = 0;

  _StreamQuality = "";
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:ZAXCheckReport");
}

ZAXCheckReport::ZAXCheckReport(const ZAXCheckReport& other) noexcept { SharedRules::CopyFrom(*this, other); }

ZAXCheckReport& ZAXCheckReport::operator=(const ZAXCheckReport& other) noexcept {
  if (&other == this) return *this;
  SharedRules::ReleaseOwned(*this);
  SharedRules::CopyFrom(*this, other);
  return *this;
}

ZAXCheckReport::~ZAXCheckReport() noexcept {
  SharedRules::ReleaseOwned(*this);

  zax_cln_internal::_FixableList.RemoveAll();
  zax_cln_internal::_PrioritiesList.RemoveAll();
  ReleaseStrings(zax_cln_internal::_RuleCodeList);
  zax_cln_internal::_CorrectedList.RemoveAll();
  ReleaseStrings(zax_cln_internal::_HtmMessageList);
  zax_cln_internal::_DeferredHtmlRows.Clear();
  zax_cln_internal::_CodeUnderCheck = zax_cln_internal::kNoCode;
  if (zax_cln_internal::_CheckedDocument != nullptr) zax_cln_internal::_CheckedDocument->Release();
  zax_cln_internal::_CheckedDocument = nullptr;
  zax_cln_internal::_ReportRUXMode = 0;

  _DocModifiedCodes.RemoveAll();
  // Emptied here, the messages' blocks prefetched, rather than by the member's destructor.
  ReleaseStrings(_CleanMessages);
}

// ---- Plain accessors ------------------------------------------------------------------------------

ZAXListPtrZAXBaseUnknown* ZAXCheckReport::GetObjectList() noexcept { return _ObjectList; }

ZAXListPtrZAXCheckRule* ZAXCheckReport::GetRuleList() noexcept { return _RuleList; }

ZAXRawCollint* ZAXCheckReport::GetCounter() noexcept { return _Counter; }

int* ZAXCheckReport::GetSeveritiesTab() noexcept { return _SeveritiesTab; }

int ZAXCheckReport::GetCorrectedErrors() noexcept { return _CorrectedErrors; }

unsigned char ZAXCheckReport::IsRepairForced() noexcept { return _ForceRepair; }

void ZAXCheckReport::SetForceRepair() noexcept { _ForceRepair = 1; }

void ZAXCheckReport::SetInitError() noexcept { _InitError = 1; }

ZAXUnicodeString ZAXCheckReport::GetErrorRepository() noexcept { return _ErrorRepository; }

void ZAXCheckReport::PutCheckCleanIteration(const int& iteration) noexcept {
  _CheckCleanIteration = iteration;
}

void ZAXCheckReport::SetCreationDateAndVersion(ZAXUnicodeString dateAndVersion) noexcept {
  _CreationDateAndVersion = std::move(dateAndVersion);
}

void ZAXCheckReport::SetSreamQuality(ZAXUnicodeString& quality) noexcept { _StreamQuality = quality; }

void ZAXCheckReport::SetDocument(ZAXBaseUnknown* document) noexcept { _Document = document; }

void ZAXCheckReport::SetLinkManager(ZAXBaseUnknown_var linkManager) noexcept { _LinkManager = linkManager; }

ZAXBaseUnknown_var ZAXCheckReport::GetLinkManager() noexcept { return _LinkManager; }

void ZAXCheckReport::SetRUXMode(short mode) noexcept {
  zax_cln_internal::_ReportRUXMode = mode;
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetRUXMode %d", static_cast<int>(mode));
}

// ---- Registering violations and querying them ----------------------------------------------------

void ZAXCheckReport::AddRuleAndObject(ZAXCheckRule* rule, ZAXBaseUnknown* object) noexcept {
  if (rule == nullptr || object == nullptr) return;

  const bool refused = (_CheckCleanIteration > 0 && rule->IsFixable() == 0) ||
                       (_FixableOnly != 0 && rule->IsFixable() == 0) ||
                       (_ActiveCodes != nullptr && _ActiveCodes->Locate(rule->_RuleCode) == nullptr) ||
                       (_AuthorizedSeverities != nullptr &&
                        _AuthorizedSeverities->Locate(static_cast<int>(rule->GetSeverity())) == 0) ||
                       (zax_cln_internal::RuleDomainAtBoundary(rule) & 5) == 0;
  if (refused) {
    delete rule;
    return;
  }

  if (_RuleList == nullptr) _RuleList = new ZAXListPtrZAXCheckRule(0);
  (void)_RuleList->Append(rule);
  // Alone, the report's own list is enough to delete the rule; in a group, the group must know it.
  if (_SharedRules != nullptr && _SharedRules->members > 1) _SharedRules->rules.insert(rule);

  if (_ObjectList == nullptr) _ObjectList = new ZAXListPtrZAXBaseUnknown(0);
  ZAXBaseUnknown* impl = object->GetImpl(0);
  if (impl != nullptr) impl->AddRef();
  (void)_ObjectList->Append(impl);

  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:iter[%d]:AddRule <%s> - RuleSize=[%d] & ObjectSize=[%d]",
                   _CheckCleanIteration, rule->_RuleCode.ConvertToChar(), _RuleList->Size(),
                   _ObjectList->Size());
}

int ZAXCheckReport::GetNbRules() noexcept { return _RuleList != nullptr ? _RuleList->Size() : 0; }

int ZAXCheckReport::GetErrors(unsigned char fixableOnly) noexcept {
  if (_RuleList == nullptr) return 0;
  const int size = _RuleList->Size();
  if (fixableOnly == 0) return size - _IdxToStart + 1;
  int count = 0;
  for (int i = _IdxToStart < 1 ? 1 : _IdxToStart; i <= size; ++i) {
    ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, i);
    if (rule != nullptr && rule->IsFixable() != 0) ++count;
  }
  return count;
}

ZAXUnicodeString ZAXCheckReport::GetRuleCode(int position) noexcept {
  ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, position);
  return rule != nullptr ? rule->GetRuleCode() : ZAXUnicodeString();
}

ZAXListPtrZAXCheckRule* ZAXCheckReport::GetRuleListOnObject(ZAXBaseUnknown* object,
                                                            unsigned char fromEnd) noexcept {
  if (object == nullptr) return nullptr;
  auto* result = new ZAXListPtrZAXCheckRule(0);
  const int n = _ObjectList != nullptr ? _ObjectList->Size() : 0;
  auto matches = [&](int i) { return object->IsEqual((*_ObjectList)[i]) != 0; };
  if (fromEnd != 0) {
    for (int i = n; i >= 1 && matches(i); --i) (void)result->Append(zax_cln_internal::RuleAt(_RuleList, i));
  } else {
    int i = 1;
    while (i <= n && !matches(i)) ++i;
    for (; i <= n && matches(i); ++i) (void)result->Append(zax_cln_internal::RuleAt(_RuleList, i));
  }
  return result;
}

ZAXListValZAXUnicodeString* ZAXCheckReport::GetRuleCodeOnObject(ZAXBaseUnknown* object,
                                                                unsigned char fromEnd) noexcept {
  auto* codes = new ZAXListValZAXUnicodeString(0);
  ZAXListPtrZAXCheckRule* rules = GetRuleListOnObject(object, fromEnd);
  if (rules != nullptr) {
    for (int i = 1; i <= rules->Size(); ++i) {
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(rules, i);
      if (rule != nullptr) (void)codes->Append(rule->GetRuleCode());
    }
    delete rules;
  }
  return codes;
}

ZAXCheckRule* ZAXCheckReport::GetCurrentRule() noexcept {
  if (_CurrentIndex == 0) return nullptr;
  return zax_cln_internal::RuleAt(_RuleList, _CurrentIndex);
}

ZAXUnicodeString ZAXCheckReport::GetCurrentCode() noexcept {
  if (_CurrentIndex != 0) {
    ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, _CurrentIndex);
    return rule != nullptr ? rule->GetRuleCode() : ZAXUnicodeString();
  }
  if (_DocumentCleanCall == 1) return zax_cln_internal::kDocCode4;
  return ZAXUnicodeString();
}

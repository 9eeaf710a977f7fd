// The active error codes of a report and the severity filter of registration.
//
// The active codes live in the report's dictionary `_ActiveCodes`: one entry per code, whose value is a
// heap copy of the code owned by the dictionary (freed by ApplyDelete). The common set-up (every code of a
// repository into an empty report) shares the process's immutable dictionary of those codes instead: the
// report's dictionary reads it, and keeps the tables alive, until its first change makes the copies
// (ZAXHashDicZAXUnicodeString::ShareCopies). BuildListOfErrors only adds,
// SetActiveErrorsList replaces. Each of the two operations also activates one process-wide external
// code found in the environment, for rules under development that the catalogue does not hold yet.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "CheckRepCatalogueTables.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXGetEnv.h"
#include "ZAXHashDico.h"

namespace {

// The external code of BuildListOfErrors. "CheckRepresentationTestedRule" is read at the first call
// only; until a value is found, every call tries the three other variables in turn. Once found the
// value is kept in the module state. The state's lock makes concurrent calls safe.
std::optional<std::string> BuildListExternalCode() {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  zax_cln_internal::ModuleValues& values = state.values;
  if (!values.buildListFirstCallDone) {
    values.buildListFirstCallDone = true;
    if (const char* value = ZAXGetEnv("CheckRepresentationTestedRule")) values.buildListCode = value;
  }
  if (!values.buildListCode) {
    for (const char* name : {"ZAXRUXCheckforVANTTestedRule", "CHECKREP_NEW_ERROR", "NEW_CLEANER_CODE"}) {
      if (const char* value = ZAXGetEnv(name)) {
        values.buildListCode = value;
        break;
      }
    }
  }
  return values.buildListCode;
}

// The external code of SetActiveErrorsList: the first of "CHECKREP_NEW_ERROR" and "NEW_CLEANER_CODE"
// set at the first call, fixed from then on in the module state.
std::optional<std::string> ActiveListExternalCode() {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  std::optional<std::optional<std::string>>& code = state.values.activeListCode;
  if (!code) {
    code.emplace();
    for (const char* name : {"CHECKREP_NEW_ERROR", "NEW_CLEANER_CODE"}) {
      if (const char* value = ZAXGetEnv(name)) {
        *code = std::string(value);
        break;
      }
    }
  }
  return *code;
}

// Codes that bring companion codes when the caller sets the active codes itself, in this order.
struct Companions {
  const char* code;
  const char* companions[3];  // ends with nullptr
};
constexpr Companions kCompanions[] = {
    {"CST_4", {"DCR_1", nullptr, nullptr}},
    {"DRW_1", {"MGN_6", nullptr, nullptr}},
    {"DCR_2", {"DCH_0", "DCH_1", nullptr}},
    {"HLV_0", {"DWP_0", nullptr, nullptr}},
};

// Inserts a heap copy of `code` under `code`: 1 when inserted, 0 when the code was active already
// (the copy is freed). A failed allocation is fatal, as everywhere in the library.
[[nodiscard]] int InsertCopy(ZAXHashDicZAXUnicodeString& codes, const ZAXUnicodeString& code) {
  auto* copy = new ZAXUnicodeString(code);
  if (codes.Insert(*copy, copy) == 0) {
    delete copy;
    return 0;
  }
  return 1;
}

// Activates, in catalogue order, the codes of `valid` that `filter` (may be null) lets through and the
// administrator's list selects (`adminCodes`, all of them but those when `allBut` is 1); a list that
// names no valid code activates every code the filter lets through, unless `allBut` is 1.
void ActivateValidCodes(ZAXHashDicZAXUnicodeString& active, const ZAXListValZAXUnicodeString& valid,
                        const ZAXListValZAXUnicodeString* filter,
                        const ZAXListValZAXUnicodeString& adminCodes, int allBut) {
  const int adminCount = adminCodes.Size();
  // The administrator's list may hold many codes: it is looked up through a set, not scanned per code.
  std::unordered_set<std::string> adminSet;
  adminSet.reserve(static_cast<std::size_t>(adminCount));
  for (int i = 1; i <= adminCount; ++i) adminSet.insert(adminCodes[i].Utf8());
  const auto insert = [&active](const ZAXUnicodeString& code) {
    if (InsertCopy(active, code) != 0) {
      ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:BuildListOfErrors-Internal Rule <%s>", code.ConvertToChar());
    }
  };
  for (int i = 1; i <= valid.Size(); ++i) {
    const ZAXUnicodeString& code = valid[i];
    if (filter != nullptr && filter->Locate(code, 1) == 0) continue;
    const int listed = adminCount == 0 ? 1 : (adminSet.count(code.Utf8()) != 0 ? 1 : 0);
    if ((listed == 1 && allBut != 1) || (listed == 0 && allBut == 1)) insert(code);
  }
  // An administrator's list that names no valid code activates every valid code the filter allows.
  if (adminCount != 0 && active.Size() == 0 && allBut != 1) {
    for (int i = 1; i <= valid.Size(); ++i) {
      if (filter != nullptr && filter->Locate(valid[i], 1) == 0) continue;
      insert(valid[i]);
    }
  }
}

}  // namespace

void ZAXCheckReport::BuildListOfErrors(ZAXUnicodeString repository,
                                       ZAXListValZAXUnicodeString* filter) noexcept {
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:BuildListOfErrors");
  if (_ActiveCodes == nullptr) {
    ZAX_CHKREP_TRACE(Error, "ZAXCheckReport:BuildListOfErrors No List of Code !!!");
    return;
  }
  if (ZAXGetEnv("CheckRepresentationTestedRule_InputProvider") != nullptr &&
      ZAXGetEnv("QRB_UTK_OUT") != nullptr) {
    repository = "TST";
  }
  (void)GetValidRepositoryName(repository);  // an unknown name simply yields no valid code

  int allBut = 0;
  ZAXListValZAXUnicodeString adminCodes;
  GetAdminErrorList(allBut, adminCodes);
  const int adminCount = adminCodes.Size();
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:BuildListOfErrors - %d Error Code with AllBut=%d", adminCount,
                   allBut);

  // The codes valid for the repository at every severity (none for an unknown name). With the trace on,
  // a catalogue is made and asked, so that the trace shows its lines; otherwise they are the shared
  // rows' own list, with no catalogue of this call.
  ZAXListValZAXUnicodeString traced;
  std::shared_ptr<const zax_cln_internal::CatalogueTables> tables;
  const ZAXListValZAXUnicodeString* validCodes = &traced;
  if (CheckRepTrace.IsActive()) {
    CheckRepStaticInfo catalogue;
    ZAX_CHKREP_TRACE(Log,
                     "ZAXCheckReport:BuildListOfErrors Created Static filter definition for Error codes");
    ZAXRawCollint severities;
    for (int severity = 0; severity <= 3; ++severity) severities.Append(severity);
    (void)catalogue.GetListValidError(repository, severities, traced);
  } else {
    tables = zax_cln_internal::SharedCatalogueTables();
    if (const ZAXListValZAXUnicodeString* codes = tables->ValidCodesOf(repository)) validCodes = codes;
  }
  const ZAXListValZAXUnicodeString& valid = *validCodes;

  const ZAXHashDicZAXUnicodeString* all = tables != nullptr ? tables->ActiveCodesOf(repository) : nullptr;
  if (all != nullptr && filter == nullptr && adminCount == 0 && allBut != 1 && _ActiveCodes->Size() == 0) {
    // Every valid code, none active before and no trace to write: a copy of the shared dictionary of the
    // repository's codes is what the insertions one by one would give. The copy is made only if the
    // report's codes change afterwards; until then the report reads the shared one, which `tables` keeps.
    _ActiveCodes->ShareCopies(*all, tables);
  } else {
    ActivateValidCodes(*_ActiveCodes, valid, filter, adminCodes, allBut);
  }

  const std::optional<std::string> external = BuildListExternalCode();
  if (external) {
    const ZAXUnicodeString code(*external);
    if (_ActiveCodes->Locate(code) == nullptr && InsertCopy(*_ActiveCodes, code) != 0) {
      ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:BuildListOfErrors-External UTK Rule <%s>", code.ConvertToChar());
    }
  }

  _ErrorRepository = repository;
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:BuildListOfErrors for repository <%s>",
                   _ErrorRepository.ConvertToChar());
}

void ZAXCheckReport::SetActiveErrorsList(ZAXListValZAXUnicodeString codes) noexcept {
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:SetActiveErrorsList - Size=%d",
                   _ActiveCodes != nullptr ? _ActiveCodes->Size() : 0);
  const std::optional<std::string> external = ActiveListExternalCode();
  if (external) {
    const ZAXUnicodeString code(*external);
    if (codes.Locate(code, 1) == 0) {
      codes.Append(code);
      ZAX_CHKREP_TRACE(Warning, "External Rule being activated <%s>", code.ConvertToChar());
    }
  }
  if (_ActiveCodes == nullptr) {
    ZAX_CHKREP_TRACE(Error, "ZAXCheckReport:SetActiveErrorsList-Allocated HDICO table NULL");
    return;
  }
  _ActiveCodes->ApplyDelete();

  for (const Companions& row : kCompanions) {
    if (codes.Locate(ZAXUnicodeString(row.code), 1) == 0) continue;
    for (const char* const* companion = row.companions; *companion != nullptr; ++companion) {
      const ZAXUnicodeString code(*companion);
      if (codes.Locate(code, 1) == 0) codes.Append(code);
    }
  }

  if (codes.Size() > _ActiveCodes->GetDimension()) {
    auto* larger = new ZAXHashDicZAXUnicodeString(codes.Size() + 20);
    *larger = *_ActiveCodes;
    delete _ActiveCodes;
    _ActiveCodes = larger;
    ZAX_CHKREP_TRACE(Log, "Re-Allocate HDICO size=%d and Dimension=%d", _ActiveCodes->Size(),
                     _ActiveCodes->GetDimension());
  }

  for (int i = 1; i <= codes.Size(); ++i) {
    const ZAXUnicodeString code = codes[i].Strip(ZAXUnicodeString::kTrailing, '\n');
    if (InsertCopy(*_ActiveCodes, code) != 0) {
      ZAX_CHKREP_TRACE(Log, "Activate Rule[%d] <%s>", _ActiveCodes->Size(), code.ConvertToChar());
    }
  }
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:SetActiveErrorsList -> <%d> Errors", _ActiveCodes->Size());
}

int ZAXCheckReport::IsActive(const ZAXUnicodeString& code) noexcept {
  if (_ActiveCodes == nullptr) {
    ZAX_CHKREP_TRACE(Warning, "ZAXCheckReport:IsActive No List of Code !!!");
    return 0;
  }
  // The guard is off in every run but the tested-rule one: the common case costs this test alone, and
  // the lookup is the dictionary's inline one, so IsActive stays one call.
  if (zax_cln_internal::_TestedRuleMode != 0) GuardStep(code);
  return _ActiveCodes->Locate(code) != nullptr ? 1 : 0;
}

// The entry of IsActive as modules built against the earlier header call it: the member that took the
// code by value. The platform's C++ ABI passes such an argument as the address of a copy that the caller
// makes and destroys, after the report's address, so this function of that symbol name answers for it.
extern "C" ZAX_CLNBASE_EXPORT int ZAXCheckReportIsActiveByValue(ZAXCheckReport* report,
                                                                const ZAXUnicodeString* code) noexcept
    __asm__("_ZN14ZAXCheckReport8IsActiveE16ZAXUnicodeString");
int ZAXCheckReportIsActiveByValue(ZAXCheckReport* report, const ZAXUnicodeString* code) noexcept {
  return report->IsActive(*code);
}

ZAXListValZAXUnicodeString ZAXCheckReport::BuildListFromCustomization() noexcept {
  ZAXListValZAXUnicodeString codes;
  if (_ActiveCodes == nullptr) return codes;
  ZAXHashCodeIter it(*_ActiveCodes);
  while (void* value = it.Next()) codes.Append(*static_cast<ZAXUnicodeString*>(value));
  return codes;
}

void ZAXCheckReport::SetAuthorizedSeverities(ZAXRawCollint severities) noexcept {
  if (severities.Size() == 0) return;
  delete _AuthorizedSeverities;
  _AuthorizedSeverities = new ZAXRawCollint();
  for (int i = 1; i <= severities.Size(); ++i) {
    const int severity = severities[i];
    if (_FixableOnly != 0 && severity == 0) continue;  // a repair-only run never registers severity 0
    if (_AuthorizedSeverities->Locate(severity, 1) != 0) continue;
    _AuthorizedSeverities->Append(severity);
    ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:SetAuthorizedSeverities[%d] active", severity);
  }
}

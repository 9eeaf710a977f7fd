// The document-modification guard: under the tested-rule environment, the report watches the
// document's modified state between two questions to IsActive, lays each modification to the last
// active rule asked about, and tells the caller at the end which rules modified the document.
//
// The guard state (_CodeUnderCheck, _TestedRuleMode, _ReportRUXMode, _CheckedDocument) is module-wide
// and unlocked: the guard serves one report on one thread at a time.
#include <cstdio>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXDocument.h"

void ZAXCheckReport::GuardStep(const ZAXUnicodeString& code) noexcept {
  using namespace zax_cln_internal;
  if (_TestedRuleMode == 0 || _CodeUnderCheck == kAlreadyDirty) return;
  if (_CheckedDocument != nullptr && _ReportRUXMode == 0 && _CheckedDocument->IsDirty() != 0) {
    if (_CodeUnderCheck == kNoCode) {
      // Modified before the first rule: nothing can be laid to a rule, the guard stops.
      _CodeUnderCheck = kAlreadyDirty;
      _DocModifiedCodes.Append(ZAXUnicodeString(kAlreadyDirty));
    } else {
      std::printf("Document modified during check operation !!! - Rule Code <%s>",
                  _CodeUnderCheck.ConvertToChar());
      std::fflush(stdout);
      if (_DocModifiedCodes.Locate(_CodeUnderCheck, 1) == 0) _DocModifiedCodes.Append(_CodeUnderCheck);
      _CheckedDocument->SetDirty(0);  // so that the next offender is seen too
    }
  }
  if (_CodeUnderCheck != kAlreadyDirty && _ActiveCodes->Locate(code) != nullptr) _CodeUnderCheck = code;
}

void ZAXCheckReport::SetZAXDoc(ZAXDocument* document) noexcept {
  using namespace zax_cln_internal;
  // The new reference is taken before the old one is dropped, so that setting the watched document
  // again never frees it.
  if (document != nullptr) document->AddRef();
  if (_CheckedDocument != nullptr) _CheckedDocument->Release();
  _CheckedDocument = document;
}

int ZAXCheckReport::IsObjModifiedInCheckMode(ZAXListValZAXUnicodeString& codes) noexcept {
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:IsDocModifiedByCheck");
  codes.RemoveAll();
  if (_DocModifiedCodes.Size() == 0) {
    ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:IsDocModifiedByCheck - Doc NOT modified while check operation");
    return 0;
  }
  if (_DocModifiedCodes.Locate(ZAXUnicodeString(zax_cln_internal::kAlreadyDirty), 1) != 0) {
    ZAX_CHKREP_TRACE(
        Leave,
        "ZAXCheckReport:IsDocModifiedByCheck - Check operation carried out on already modified objects!!");
    return 2;
  }
  codes = _DocModifiedCodes;
  if (CheckRepTrace.IsActive()) {
    for (int i = 1; i <= codes.Size(); ++i)
      _ZDCChkRepTraceWarning("Rule code[%d] - <%s>", i, codes[i].ConvertToChar());
  }
  ZAX_CHKREP_TRACE(Error, "ZAXCheckReport:IsDocModifiedByCheck - Doc modified while check operation");
  return 1;
}

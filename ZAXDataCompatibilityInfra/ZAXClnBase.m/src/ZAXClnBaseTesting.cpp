// The library's testing interface (ZAXClnBaseTesting.h): the reset of the module state and the narrow
// views of the state and of the internal helpers that the unit tests check.
#include "ZAXClnBaseTesting.h"

#include <cstring>
#include <mutex>

#include "ZAXCheckReport.h"
#include "ZAXCheckReportFragments.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXClnBaseInterfaceRegistration.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXDocument.h"
#include "ZAXMetaClass.h"
#include "ZAXPlatformTesting.h"

// The one friend of the report inside the library: reaches its fragment sequences for the functions
// below, and nothing else.
struct ZAXCheckReportTestingAccess {
  // The report's sequences must exist: unlike BuildCleanLines, this dereferences _Sequences with
  // no null test. Any selector other than kText reaches the HTML sequence.
  static zax_cln_internal::FragmentSequence& Of(ZAXCheckReport& report, ZAXClnBaseTesting::Sequence which) {
    return which == ZAXClnBaseTesting::Sequence::kText ? report._Sequences->text : report._Sequences->html;
  }
  static const zax_cln_internal::FragmentSequence& Of(const ZAXCheckReport& report,
                                                      ZAXClnBaseTesting::Sequence which) {
    return which == ZAXClnBaseTesting::Sequence::kText ? report._Sequences->text : report._Sequences->html;
  }
  static void BuildCleanLines(ZAXCheckReport& report) {
    // A report without a message list or without sequences has nowhere to build into, so the call
    // leaves it as it is.
    if (report._MessageList == nullptr || report._Sequences == nullptr) return;
    zax_cln_internal::DeferredTextLines& lines = report._Sequences->lines;
    // The count is the number of lines recorded at this moment, so the request covers them all and
    // not just a first part.
    lines.BuildInto(*report._MessageList, lines.Size(), report._CleanMessages);
  }
};

// Puts the module back to its state just after load, so that the next first call reads the
// environment and files again. The steps before the lock touch the meta-objects and the switch
// unguarded, so no other thread may be using the module meanwhile.
void ZAXClnBaseTesting::ResetModuleState() noexcept {
  using zax_cln_internal::ModuleState;
  ModuleState& state = zax_cln_internal::State();
  // The platform forgets the dictionary entries first: they point at the meta-objects deleted below.
  ZAXPlatformTesting::ResetProcessState();
  // The exchange leaves null in the slot, so the next InterfaceMetaObject call creates a new
  // object. A slot never filled gives a delete of null, which does nothing.
  delete state.checkObjectMeta.exchange(nullptr);
  delete state.cleanObjectMeta.exchange(nullptr);
  // -1 means not read yet: the next TestExtensionEnabled looks at the environment again.
  state.testExtension.store(-1);
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  // The state's pointer is a plain one, so its reference must be given back here, before the
  // assignment below overwrites it with null.
  if (state.values.checkedDocument != nullptr) state.values.checkedDocument->Release();
  // Assigns into the existing object, so references such as _CodeUnderCheck stay bound to it. The
  // fresh values also bring a new shape epoch, which tells holders of old shape ids that they no
  // longer hold. The mutex lies outside ModuleValues and stays locked throughout.
  state.values = zax_cln_internal::ModuleValues{};
}

// The count restarts at 0 with each ResetModuleState, since it lives in the values replaced there.
int ZAXClnBaseTesting::AdminListReadCount() noexcept {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  return state.values.adminList.reads;
}

ZAXClnBaseTesting::GuardState ZAXClnBaseTesting::Guard() noexcept {
  const zax_cln_internal::ModuleValues& values = zax_cln_internal::State().values;
  GuardState guard;
  guard.codeUnderCheck = values.codeUnderCheck;
  guard.testedRuleMode = values.testedRuleMode;
  guard.reportRUXMode = values.reportRUXMode;
  guard.checkedDocument = values.checkedDocument;
  return guard;
}

void ZAXClnBaseTesting::SetCodeUnderCheck(const ZAXUnicodeString& code) noexcept {
  zax_cln_internal::State().values.codeUnderCheck = code;
}

void ZAXClnBaseTesting::SetTestedRuleMode(int mode) noexcept {
  zax_cln_internal::State().values.testedRuleMode = mode;
}

void ZAXClnBaseTesting::SetReportRUXMode(short mode) noexcept {
  zax_cln_internal::State().values.reportRUXMode = mode;
}

// Stores the pointer as given, with no AddRef and no Release of the one it replaces.
// ResetModuleState later releases whatever is stored, so the caller must hand over a reference of
// its own.
void ZAXClnBaseTesting::SetCheckedDocument(ZAXDocument* document) noexcept {
  zax_cln_internal::State().values.checkedDocument = document;
}

// Even this read changes the state, because BuiltHtmlRows turns deferred rows into built ones: 3
// built and 2 deferred become 5 built and 0 deferred, while HtmlRowCount stays 5.
ZAXClnBaseTesting::AccumulatorsView ZAXClnBaseTesting::ReadAccumulators() noexcept {
  const zax_cln_internal::ModuleValues& values = zax_cln_internal::State().values;
  return AccumulatorsView{values.ruleCodeList, values.fixableList, values.prioritiesList,
                          values.correctedList, zax_cln_internal::BuiltHtmlRows()};
}

// Deferred rows come after the built ones, so they are built before the list is handed out: a row
// appended while some were still deferred would land ahead of them.
ZAXClnBaseTesting::Accumulators ZAXClnBaseTesting::EditAccumulators() noexcept {
  zax_cln_internal::ModuleValues& values = zax_cln_internal::State().values;
  return Accumulators{values.ruleCodeList, values.fixableList, values.prioritiesList, values.correctedList,
                      zax_cln_internal::BuiltHtmlRows()};
}

int ZAXClnBaseTesting::FragmentCount(const ZAXCheckReport& report, Sequence sequence) noexcept {
  return ZAXCheckReportTestingAccess::Of(report, sequence).Size();
}

ZAXListValZAXUnicodeString ZAXClnBaseTesting::Fragments(const ZAXCheckReport& report,
                                                        Sequence sequence) noexcept {
  return ZAXCheckReportTestingAccess::Of(report, sequence).ToList();
}

int ZAXClnBaseTesting::AppendFragment(ZAXCheckReport& report, Sequence sequence,
                                      const ZAXUnicodeString& fragment) noexcept {
  return ZAXCheckReportTestingAccess::Of(report, sequence).Append(fragment);
}

void ZAXClnBaseTesting::ReplaceFragments(ZAXCheckReport& report, Sequence sequence,
                                         const ZAXListValZAXUnicodeString& fragments) noexcept {
  zax_cln_internal::FragmentSequence& target = ZAXCheckReportTestingAccess::Of(report, sequence);
  target.RemoveAll();
  target.Append(fragments);
}

void ZAXClnBaseTesting::BuildCleanLines(ZAXCheckReport& report) noexcept {
  ZAXCheckReportTestingAccess::BuildCleanLines(report);
}

const char* ZAXClnBaseTesting::BuiltinReportText(const char* key) noexcept {
  using namespace zax_cln_internal;
  struct Row {
    const char* key;
    const char* text;
  };
  static constexpr Row kRows[] = {
      {"MESS_BEGCHECK", kBuiltinBegCheck},  {"MESS_ENDCHECK", kBuiltinEndCheck},
      {"MESS_FIXED", kBuiltinFixed},        {"MESS_UNFIXED", kBuiltinUnfixed},
      {"MESS_SEVERITY", kBuiltinSeverity},  {"MESS_CANBECORR", kBuiltinCanBeCorr},
      {"MESS_NOERR", kBuiltinNoErr},        {"MESS_BEGCLEAN", kBuiltinBegClean},
      {"MESS_ENDCLEAN", kBuiltinEndClean},  {"MESS_ERRCORR", kBuiltinErrCorr},
      {"ERR_UNFIXED", kBuiltinUnfixedPair},
  };
  for (const Row& row : kRows) {
    // The match is exact and case-sensitive. The null test keeps strcmp from a null key, which
    // therefore matches no row and gets null, as an unknown key does.
    if (key != nullptr && std::strcmp(row.key, key) == 0) return row.text;
  }
  return nullptr;
}

short ZAXClnBaseTesting::ClampSeverity(int severity) noexcept {
  return zax_cln_internal::ClampSeverity(severity);
}

// Takes a severity already passed through ClampSeverity; it does no clamping here.
const char* ZAXClnBaseTesting::SeverityColour(short clampedSeverity) noexcept {
  return zax_cln_internal::SeverityColour(clampedSeverity);
}

ZAXUnicodeString ZAXClnBaseTesting::HtmlEscape(const ZAXUnicodeString& value) noexcept {
  return zax_cln_internal::HtmlEscape(value);
}

ZAXUnicodeString ZAXClnBaseTesting::NumText(int number, int width) noexcept {
  return zax_cln_internal::NumText(number, width);
}

ZAXUnicodeString ZAXClnBaseTesting::JoinLinkPieces(const ZAXUnicodeString& value) noexcept {
  using zax_cln_internal::Escaped;
  using zax_cln_internal::Num;
  // One Join call mixes literals, an escaped piece, a plain string and a number: the value goes in
  // escaped inside the quotes and unchanged after them, then 12 with width 4.
  return zax_cln_internal::Join("<A HREF=\"", Escaped(value), "\">", value, Num(12, 4));
}

ZAXUnicodeString ZAXClnBaseTesting::BannerColour() noexcept { return zax_cln_internal::BannerColour(); }

ZAXUnicodeString ZAXClnBaseTesting::DateLine(const ZAXUnicodeString& creationDateAndVersion,
                                             bool forHtml) noexcept {
  return zax_cln_internal::DateLine(creationDateAndVersion, forHtml);
}

ZAXOMModule& ZAXClnBaseTesting::InterfaceModule() noexcept { return zax_cln_internal::_ClnBaseOMModule; }

// Runs the registration at once instead of waiting for the platform's first lookup. The answer is
// the module object's address even when the dictionary refuses the entry, so it does not show
// success.
ZAXOMModule* ZAXClnBaseTesting::RegisterCheckObjectInterface() noexcept {
  return zax_cln_internal::RegisterZAXICheckObject();
}

ZAXOMModule* ZAXClnBaseTesting::RegisterCleanObjectInterface() noexcept {
  return zax_cln_internal::RegisterZAXICleanObject();
}

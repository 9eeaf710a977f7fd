// Every object of the module that static initialisation creates, in dependency order: the trace
// first (the others may trace), then the module state (the shared lists, the documentation links,
// the first-call values), the registration of the library's catalogue folder with the platform and
// the document-level codes; the module object last. Keeping them in one unit fixes their construction
// and destruction order.
#include "ZAXClnBaseModuleState.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "CheckRepTrace.h"
#include "ZAXBaseUnknown.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXClnBaseExport.h"
#include "ZAXClnBaseInterfaceRegistration.h"
#include "ZAXGetEnv.h"
#include "ZAXMsgCatalog.h"
#include "fct_InitMetaObjectItf.h"
#include "om_guard.h"

ZAXTrace CheckRepTrace("CheckRepTrace", "CheckRepresentation trace", ZAXTraModeDefault, "STDOUT", 1024);

namespace zax_cln_internal {
namespace {
// The one module state, after the trace (its members may trace when they change).
ModuleState gModuleState;
}  // namespace

ModuleState& State() { return gModuleState; }

bool TestExtensionEnabled() {
  ModuleState& state = State();
  int enabled = state.testExtension.load(std::memory_order_acquire);
  if (enabled < 0) {
    // Concurrent first calls read the same environment; the first store wins, the others keep it.
    int expected = -1;
    const int found = ZAXGetEnv("CHECKREP_PS_UTK") != nullptr ? 1 : 0;
    if (!state.testExtension.compare_exchange_strong(expected, found, std::memory_order_acq_rel)) {
      enabled = expected;
    } else {
      enabled = found;
    }
  }
  return enabled == 1;
}

ZAXMetaClass* InterfaceMetaObject(std::atomic<ZAXMetaClass*>& slot, const IID& iid, const char* className) {
  ZAXMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta != nullptr) return meta;
  om_guard guard;
  meta = slot.load(std::memory_order_relaxed);
  if (meta == nullptr) {
    meta = fct_InitMetaObjectItf(iid, ZAXBaseUnknown::MetaObject(), className, "ZAXDataCompatibilityInfra");
    // With these constant arguments the epilogue cannot refuse; its answer adds nothing.
    (void)fct_InitMetaObjectItfEpilog(meta, "ZAXDataCompatibilityInfra", iid);
    slot.store(meta, std::memory_order_release);
  }
  return meta;
}

std::uint32_t DeferredHtmlRows::ShapeOf(std::string_view head, std::string_view tail) {
  // A run adds a shape per code (and per change of the documentation addresses): a few dozen.
  for (std::size_t id = 0; id < _shapes.size(); ++id) {
    if (_shapes[id].head == head && _shapes[id].tail == tail) return static_cast<std::uint32_t>(id);
  }
  _shapes.push_back(Shape{std::string(head), std::string(tail)});
  return static_cast<std::uint32_t>(_shapes.size() - 1);
}

char* DeferredHtmlRows::ExtendLast(std::size_t bytes) {
  Row& last = _rows.back();
  if (bytes > UINT32_MAX - last.messageBytes) return nullptr;  // the caller builds the row instead
  last.messageBytes += static_cast<std::uint32_t>(bytes);
  const std::size_t at = _messages.size();
  _messages.resize(at + bytes);
  return _messages.data() + at;
}

void DeferredHtmlRows::BuildInto(ZAXListValZAXUnicodeString& built, std::size_t count) {
  count = std::min(count, Size());
  if (built.Size() == 0 && count > 1) built = ZAXListValZAXUnicodeString(static_cast<int>(count));
  for (const std::size_t end = _first + count; _first < end; ++_first) {
    const Row& row = _rows[_first];
    const Shape& shape = _shapes[row.shape];
    const std::string_view messages(_messages.data() + _messagesFirst, row.messageBytes);
    _messagesFirst += row.messageBytes;
    built.Append(Join(shape.head, Num(row.number), shape.tail, Escaped(messages)));
  }
  if (_first == _rows.size()) {
    _rows.clear();
    _first = 0;
    _messages.clear();
    _messagesFirst = 0;
  }
}

void DeferredHtmlRows::Clear() {
  std::vector<Row>().swap(_rows);
  _first = 0;
  std::string().swap(_messages);
  _messagesFirst = 0;
  _shapes.clear();
  _epoch = NextEpoch();
}

std::uint64_t DeferredHtmlRows::NextEpoch() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ZAXListValZAXUnicodeString& BuiltHtmlRows() {
  ModuleValues& values = State().values;
  values.deferredHtmlRows.BuildInto(values.htmMessageList, values.deferredHtmlRows.Size());
  return values.htmMessageList;
}

int HtmlRowCount() {
  const ModuleValues& values = State().values;
  return values.htmMessageList.Size() + static_cast<int>(values.deferredHtmlRows.Size());
}

namespace {

#ifndef ZAX_LIB_TO_DATA_DIR
#define ZAX_LIB_TO_DATA_DIR "../share/ZAXClnBase"
#endif

// "<folder of this library>/<data folder relative to it>/msgcatalog", or "" when dladdr cannot tell.
// Built from plain strings: the templated path constructors would add weak symbols to the library's
// dynamic symbol table.
std::string ModuleCatalogFolder() {
  Dl_info info{};
  if (dladdr(&gModuleState, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return "";
  std::string file(info.dli_fname);
  if (file.front() != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return "";
    file = std::string(cwd) + "/" + file;
  }
  return file.substr(0, file.rfind('/')) + "/" ZAX_LIB_TO_DATA_DIR "/msgcatalog";
}

// The library's catalogue folder, registered with the platform from load to unload.
class CatalogFolderRegistration {
 public:
  CatalogFolderRegistration() : _folder(ModuleCatalogFolder()) {
    if (!_folder.empty()) ZAXMsgCatalog::RegisterCatalogFolder(_folder.c_str());
  }
  CatalogFolderRegistration(const CatalogFolderRegistration&) = delete;
  CatalogFolderRegistration& operator=(const CatalogFolderRegistration&) = delete;
  ~CatalogFolderRegistration() {
    if (!_folder.empty()) ZAXMsgCatalog::UnregisterCatalogFolder(_folder.c_str());
  }

 private:
  std::string _folder;
};

CatalogFolderRegistration gCatalogFolder;

}  // namespace

// References into the state: bound at constant initialisation, so usable from any load-time code.
ZAXUnicodeString& _CodeUnderCheck = gModuleState.values.codeUnderCheck;
int& _TestedRuleMode = gModuleState.values.testedRuleMode;
short& _ReportRUXMode = gModuleState.values.reportRUXMode;
ZAXDocument*& _CheckedDocument = gModuleState.values.checkedDocument;
ZAXListValZAXUnicodeString& _HtmMessageList = gModuleState.values.htmMessageList;
DeferredHtmlRows& _DeferredHtmlRows = gModuleState.values.deferredHtmlRows;
ZAXListValZAXUnicodeString& _RuleCodeList = gModuleState.values.ruleCodeList;
ZAXRawCollint& _FixableList = gModuleState.values.fixableList;
ZAXRawCollint& _PrioritiesList = gModuleState.values.prioritiesList;
ZAXRawCollint& _CorrectedList = gModuleState.values.correctedList;
ZAXUnicodeString& _BasicDocPath = gModuleState.values.basicDocPath;
ZAXUnicodeString& _DocPath = gModuleState.values.docPath;
int& ChkRepTraceDepth = gModuleState.values.traceDepth;

const ZAXUnicodeString kDocCode3("DOC_3");
const ZAXUnicodeString kDocCode4("DOC_4");
const ZAXUnicodeString kDocCode5("DOC_5");

}  // namespace zax_cln_internal

extern "C" void ZAXClnBase_PlatformInternalMarker(void) {}

// The module's table of interface registrations and its ZAXOMModule object, last of the load-time
// objects. The platform runs the table on its first dictionary lookup; the table keeps an empty
// entry on each side of its bounds.
namespace zax_cln_internal {
namespace {
constexpr ZAXOMRegistrationFunction kClnBaseRegistrationTable[] = {nullptr, &RegisterZAXICheckObject,
                                                                   &RegisterZAXICleanObject, nullptr};
}  // namespace

ZAXOMModule _ClnBaseOMModule(ZAXOMModuleInfo(&kClnBaseRegistrationTable[1], &kClnBaseRegistrationTable[3]));
}  // namespace zax_cln_internal

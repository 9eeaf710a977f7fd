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
#include <cstring>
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

void DeferredHtmlRows::NewBlock(std::size_t bytes) {
  const std::size_t last = _blocks.empty() ? 0 : _blocks.back().capacity;
  const std::size_t capacity = std::max(bytes, std::clamp(2 * last, kFirstBlock, kMaxBlock));
  MessageBlock& block = _blocks.emplace_back();
  block.bytes.reset(new char[capacity]);
  block.capacity = capacity;
}

char* DeferredHtmlRows::ExtendLast(std::size_t bytes) {
  Row& last = _rows.back();
  if (bytes > UINT32_MAX - last.messageBytes) return nullptr;  // the caller builds the row instead
  const std::size_t had = last.messageBytes;
  if (_blocks.empty() || _blocks.back().capacity - _blocks.back().size < bytes) {
    // The row's messages so far are the last `had` bytes of the last block: they move with it.
    NewBlock(had + bytes);
    if (had != 0) {
      MessageBlock& from = _blocks[_blocks.size() - 2];
      MessageBlock& to = _blocks.back();
      std::memcpy(to.bytes.get(), from.bytes.get() + from.size - had, had);
      from.size -= had;
      to.size = had;
    }
  }
  MessageBlock& block = _blocks.back();
  last.messageBytes += static_cast<std::uint32_t>(bytes);
  char* at = block.bytes.get() + block.size;
  block.size += bytes;
  return at;
}

void DeferredHtmlRows::BuildInto(ZAXListValZAXUnicodeString& built, std::size_t count) {
  count = std::min(count, Size());
  if (built.Size() == 0 && count > 1) built = ZAXListValZAXUnicodeString(static_cast<int>(count));
  for (const std::size_t end = _first + count; _first < end; ++_first) {
    const Row& row = _rows[_first];
    const LineShape& shape = _shapes[row.shape];
    // A row's messages that do not follow where the last row's ended start a later block (they moved).
    while (row.messageBytes != 0 && _readOffset + row.messageBytes > _blocks[_readBlock].size) {
      ++_readBlock;
      _readOffset = 0;
    }
    const char* bytes = row.messageBytes != 0 ? _blocks[_readBlock].bytes.get() + _readOffset : "";
    const std::string_view messages(bytes, row.messageBytes);
    _readOffset += row.messageBytes;
    built.Append(Join(shape.head, Num(row.number), shape.tail, Escaped(messages)));
  }
  if (_first == _rows.size()) {
    _rows.clear();
    _first = 0;
    // The last block is kept, emptied, for the next rows.
    if (_blocks.size() > 1) _blocks.erase(_blocks.begin(), _blocks.end() - 1);
    if (!_blocks.empty()) _blocks.back().size = 0;
    _readBlock = 0;
    _readOffset = 0;
  }
}

void DeferredHtmlRows::Clear() {
  std::vector<Row>().swap(_rows);
  _first = 0;
  std::vector<MessageBlock>().swap(_blocks);
  _readBlock = 0;
  _readOffset = 0;
  _shapes.clear();
  _epoch = NextShapeEpoch();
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

// Module-wide state shared by every check report of the process (defined in ZAXClnBaseModuleState.cpp).
//
// Every piece of process-wide state of the library lives in one object, ModuleState, reached through
// State(): the guard, the shared lists and links, the batch-mode flag, the trace depth and the values
// fixed at the first call (the external codes of the environment, the test-extension switch of the
// catalogue, the document extension table) and the cached administrator's list. The names of the
// older globals below are references into that object, so that every unit reads the same state.
// In production nothing resets it: a first-call value stays what the first call found. Tests reset it
// through the testing interface (ZAXClnBaseTesting.h), which is not installed.
//
// Unlocked except where a member says so: one report at a time, on the caller's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZAXCleanLineShapes.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

class ZAXDocument;
class ZAXMetaClass;

namespace zax_cln_internal {

// Sentinels of the guard.
inline constexpr const char* kNoCode = "NoCode";
inline constexpr const char* kAlreadyDirty = "AlreadyDirty";

// The administrator's list as read from one file, kept while the file keeps its identity, size and
// time stamps (see GetAdminErrorList).
struct AdminListCache {
  bool valid = false;  // false also while the file was too recently modified to be trusted
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  long long size = -1;
  long long modified = 0;  // modification time, ns
  long long changed = 0;   // status change time, ns
  std::string path;
  int allBut = 0;
  std::vector<std::string> codes;  // in file order, normalised
  int reads = 0;                   // times a file was actually read (for tests)
};

// The HTML rows of clean lines that the clean driver recorded but has not built yet, in pair order:
// each is a head, the pair's number, a tail and the clean messages added to it so far (escaped when
// the row is built: escaping works character by character), the head and tail taken from a small table of
// shapes and the messages kept end to end in a few blocks, so that a run of a million pairs writes a dozen
// bytes and its messages per row instead of a heap string of a hundred or two. They follow the built rows of
// ModuleValues::htmMessageList; whoever reads or changes that list has them built first (see BuiltHtmlRows).
// Owns its shapes and messages.
class DeferredHtmlRows {
 public:
  // The id of the shape (`head`, `tail`), added when the table does not hold it yet. Ids stay valid
  // until Clear.
  [[nodiscard]] std::uint32_t ShapeOf(std::string_view head, std::string_view tail) {
    return ShapeIdOf(_shapes, head, tail);
  }
  // Room for `rows` more rows.
  void Reserve(std::size_t rows) { _rows.reserve(_rows.size() + rows); }
  // The storage of the rows and its size in bytes (for advice to the system; not to be written).
  [[nodiscard]] void* Room() { return _rows.data(); }
  [[nodiscard]] std::size_t RoomBytes() const { return _rows.capacity() * sizeof(Row); }
  // Records the row of pair `number` in shape `shape` (an id that ShapeOf answered), without messages.
  void Append(int number, std::uint32_t shape) { _rows.push_back(Row{number, shape, 0}); }
  // The rows recorded and not built.
  [[nodiscard]] std::size_t Size() const { return _rows.size() - _first; }
  // Where the caller writes `bytes` more bytes of the last row's messages, unescaped (what the row
  // then ends with, escaped), valid until the next change of the rows; null, and nothing changed, when the
  // row's messages would pass 4 GiB - 1 bytes. REQUIRES: Size() > 0.
  [[nodiscard]] char* ExtendLast(std::size_t bytes);
  // Builds the first `count` rows not built (at most Size()), each "head" number "tail" and its
  // messages escaped in one block of its final size, appends them to `built` in order and forgets them.
  void BuildInto(ZAXListValZAXUnicodeString& built, std::size_t count);
  // Forgets every row and shape.
  void Clear();
  // Tells the table of shapes apart from every other table of the process: it changes when Clear forgets
  // the shapes, so that a holder of shape ids knows they no longer hold.
  [[nodiscard]] std::uint64_t Epoch() const { return _epoch; }

 private:
  struct Row {
    int number;
    std::uint32_t shape;
    std::uint32_t messageBytes;  // of the row's messages in _blocks, after those of the rows before
  };
  // Storage of `capacity` bytes of messages of which the first `size` hold rows' messages. A row's
  // messages lie whole in one block: when the last row's grow past the last block, they move to a new
  // one and the old block ends where they began.
  struct MessageBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  // Starts a block with room for at least `bytes`: each block twice the last, up to kMaxBlock, so that
  // the messages of a long run are written once, in order, and never moved as a whole.
  void NewBlock(std::size_t bytes);
  static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
  static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;

  std::vector<Row> _rows;
  std::size_t _first = 0;  // rows before it were built
  // The messages of the rows not built, row after row; those of row _first start at the block
  // _readBlock, offset _readOffset, or at the start of a later block (see BuildInto).
  std::vector<MessageBlock> _blocks;
  std::size_t _readBlock = 0;
  std::size_t _readOffset = 0;
  std::vector<LineShape> _shapes;
  std::uint64_t _epoch = NextShapeEpoch();
};

// The values a test may reset: everything of ModuleState but its lock.
struct ModuleValues {
  // Document guard: code of the rule whose check is running ("NoCode" before the first active rule,
  // "AlreadyDirty" once the document was found modified before any rule).
  ZAXUnicodeString codeUnderCheck{kNoCode};
  // 1 when the guard is on (set by a report's construction under the tested-rule environment).
  int testedRuleMode = 0;
  // Batch-tool mode as told to the report; non-zero suspends the guard.
  short reportRUXMode = 0;
  // Document watched by the guard; the state holds one reference on it.
  ZAXDocument* checkedDocument = nullptr;

  // HTML twin of a report's clean lines: entry i is the HTML row of pair i and its clean messages.
  // Its last rows may still be deferred (below): read it through BuiltHtmlRows.
  ZAXListValZAXUnicodeString htmMessageList;
  DeferredHtmlRows deferredHtmlRows;
  // Statistics accumulators: one entry per listed error, filled by the check writers and the clean
  // driver, read and (after success) emptied by the synthetic report.
  ZAXListValZAXUnicodeString ruleCodeList;
  ZAXRawCollint fixableList;
  ZAXRawCollint prioritiesList;
  ZAXRawCollint correctedList;
  // Documentation links: the address of the code "Basic" and the page of all other codes.
  ZAXUnicodeString basicDocPath;
  ZAXUnicodeString docPath;

  // The batch-mode flag of the free functions: the value last given to ::SetRUXMode.
  unsigned char batchMode = 0;
  // Nesting depth of the trace; never below 0.
  int traceDepth = 0;

  // External code of BuildListOfErrors: whether its first call happened, and the code once found.
  bool buildListFirstCallDone = false;
  std::optional<std::string> buildListCode;
  // External code of SetActiveErrorsList, fixed at its first call (the outer optional: read or not).
  std::optional<std::optional<std::string>> activeListCode;
  // The document extension table of IsFileValid, built at its first call; empty until then.
  std::vector<std::string> extensionTable;
  // The administrator's list of the last read.
  AdminListCache adminList;
};

// The module state: the values, a lock for the members that concurrent first calls may reach
// (the external codes, the extension table, the administrator's list), the catalogue's
// test-extension switch (-1 until the first catalogue construction, then 0 or 1) and the interfaces'
// meta-objects.
struct ModuleState {
  std::mutex firstCallMutex;
  std::atomic<int> testExtension{-1};
  // The meta-objects of the two interfaces (see InterfaceMetaObject), null until first needed.
  std::atomic<ZAXMetaClass*> checkObjectMeta{nullptr};
  std::atomic<ZAXMetaClass*> cleanObjectMeta{nullptr};
  ModuleValues values;
};

// The one module state of the process, built at load with the module's other objects.
[[nodiscard]] ModuleState& State();

// Whether the catalogue's test rows are enabled: "CHECKREP_PS_UTK" as found at the first call in the
// process (or since a test reset), fixed from then on. Safe under concurrent first calls.
[[nodiscard]] bool TestExtensionEnabled();

// The HTML twin of the clean lines, every deferred row built first. The rows stay as they are until the
// next clean run or change.
[[nodiscard]] ZAXListValZAXUnicodeString& BuiltHtmlRows();

// The number of HTML rows, built or deferred.
[[nodiscard]] int HtmlRowCount();

// Names kept from the time each was a global of its own: references into State().values.
extern ZAXUnicodeString& _CodeUnderCheck;
extern int& _TestedRuleMode;
extern short& _ReportRUXMode;
extern ZAXDocument*& _CheckedDocument;
extern ZAXListValZAXUnicodeString& _HtmMessageList;  // the built rows only: see BuiltHtmlRows
extern DeferredHtmlRows& _DeferredHtmlRows;
extern ZAXListValZAXUnicodeString& _RuleCodeList;
extern ZAXRawCollint& _FixableList;
extern ZAXRawCollint& _PrioritiesList;
extern ZAXRawCollint& _CorrectedList;
extern ZAXUnicodeString& _BasicDocPath;
extern ZAXUnicodeString& _DocPath;
extern int& ChkRepTraceDepth;

// Document-level codes.
extern const ZAXUnicodeString kDocCode3;  // "DOC_3"
extern const ZAXUnicodeString kDocCode4;  // "DOC_4"
extern const ZAXUnicodeString kDocCode5;  // "DOC_5"

}  // namespace zax_cln_internal

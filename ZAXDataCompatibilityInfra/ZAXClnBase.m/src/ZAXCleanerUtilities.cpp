// Free functions of the check-and-clean facility for the batch tool: the batch-mode flag, repository
// names, the administrator's error list, message texts, document file names, the document stamp and
// the files of a root document.
//
// Their state lives in the module state (ZAXClnBaseModuleState.h): the batch-mode flag (a plain byte,
// unsynchronised), the document extension table (built once, at the first IsFileValid call, under the
// state's lock) and the administrator's list of the last read.
#include "ZAXCleanerUtilities.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "CORBAAny.h"
#include "CheckRepTrace.h"
#include "GUID.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXDocument.h"
#include "ZAXGetEnv.h"
#include "ZAXGetORVEXLevelInfo.h"
#include "ZAXGetRealPath.h"
#include "ZAXIPropertySet.h"
#include "ZAXIStorageProperty.h"
#include "ZAXMsgCatalog.h"
#include "ZAXOutsideFile.h"

namespace {

// Size of one read of the administrator's file: at most 6 characters and the terminating NUL.
constexpr int kAdminPieceBuffer = 7;

// Reads the next piece of the administrator's file into `piece`: the characters up to and including
// the next newline, but at most size - 1 of them. A CR LF pair reads as one newline, as in text mode
// on the platforms that write CR LF line ends, so that such files read the same everywhere. A piece
// ends at a NUL byte read from the file, as a C string does; the bytes after it are lost.
// Answers false at the end of the file, on a read error or once `budget` bytes are spent (nothing read).
[[nodiscard]] bool ReadAdminPiece(std::FILE* file, char* piece, int size, long long& budget) {
  int count = 0;
  while (count < size - 1 && budget > 0) {
    int c = std::fgetc(file);
    --budget;
    if (c == EOF) break;
    if (c == '\r') {
      const int next = budget > 0 ? std::fgetc(file) : EOF;
      if (next == '\n') {
        --budget;
        c = '\n';
      } else if (next != EOF) {
        (void)std::ungetc(next, file);  // one pushed-back character is always allowed
      }
    }
    piece[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[count] = '\0';
  return count > 0;
}

// The piece without its newlines and blanks, in upper case (ASCII letters), up to its first NUL.
std::string NormalisePiece(const char* piece) {
  std::string text;
  for (const char* p = piece; *p != '\0'; ++p) {
    if (*p == '\n' || *p == ' ') continue;
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return text;
}

// What the administrator's file says: whether it holds "AllBut", and its codes in file order.
struct AdminList {
  int allBut = 0;
  std::vector<std::string> codes;
};

// Parses the open administrator's file, reading at most kAdminListReadCap bytes; warns naming `path`
// when the cap stops the reading before the end of the file.
AdminList ParseAdminFile(std::FILE* file, const std::string& path) {
  AdminList list;
  long long budget = zax_cln_internal::kAdminListReadCap;
  char piece[kAdminPieceBuffer];
  while (ReadAdminPiece(file, piece, kAdminPieceBuffer, budget)) {
    const std::string text = NormalisePiece(piece);
    if (text == "ALLBUT") {
      list.allBut = 1;
    } else if (text.size() == 5 || text.size() == 6) {
      list.codes.push_back(text);
    }
  }
  if (budget <= 0 && std::fgetc(file) != EOF) {
    ZAX_CHKREP_TRACE(
        Warning,
        "ZAXCleanerUtilities:GetAdminErrorList - AdminFile <%s> read up to its first %lld bytes only",
        path.c_str(), zax_cln_internal::kAdminListReadCap);
  }
  return list;
}

// The time of a file status field in nanoseconds.
long long Nanoseconds(const std::timespec& time) { return time.tv_sec * 1000000000LL + time.tv_nsec; }

// The administrator's list of the open `file` (closed here), whose status is `status`: read from the
// file, or taken from the module state when the same file (device, inode, size, modification and
// change times) was read before. A file modified less than a second before it was read is read again
// at each call: its time stamp is too coarse to tell a later modification in the same tick.
AdminList ReadAdminListOnce(std::FILE* file, const std::string& path, const struct stat& status) {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  zax_cln_internal::AdminListCache& cache = state.values.adminList;
  const bool same = cache.valid && cache.path == path && cache.device == status.st_dev &&
                    cache.inode == status.st_ino && cache.size == status.st_size &&
                    cache.modified == Nanoseconds(status.st_mtim) &&
                    cache.changed == Nanoseconds(status.st_ctim);
  if (same) {
    (void)std::fclose(file);
    return AdminList{cache.allBut, cache.codes};
  }
  AdminList list = ParseAdminFile(file, path);
  (void)std::fclose(file);
  ++cache.reads;
  std::timespec now{};
  (void)std::timespec_get(&now, TIME_UTC);
  constexpr long long kSettled = 1000000000LL;  // one second
  cache.valid = Nanoseconds(now) - Nanoseconds(status.st_mtim) >= kSettled;
  cache.path = path;
  cache.device = status.st_dev;
  cache.inode = status.st_ino;
  cache.size = status.st_size;
  cache.modified = Nanoseconds(status.st_mtim);
  cache.changed = Nanoseconds(status.st_ctim);
  cache.allBut = list.allBut;
  cache.codes = list.codes;
  return list;
}

// The document extensions, positions 1 to 9 at indexes 0 to 8.
using ExtensionTable = std::vector<std::string>;

ExtensionTable BuildExtensionTable(short withModel) {
  return ExtensionTable{
      ".ZAXPRODUCT", ".ZAXDRAWING",
      ".ZAXPART",    ".ZAXANALYSIS",
      ".ZAXPROCESS", withModel != 0 ? ".MODEL" : ".YWEDONTWANTTOSEETHISONEASPOSSIBLEEXTENSION",
      ".ZAXALOG",    ".ZAXMATERIAL",
      ".FEA"};
}

// The module's extension table, built from `withModel` at the first call and kept from then on. The
// table is never changed once built, so the reference stays valid after the lock is released.
const ExtensionTable& ExtensionTableOfFirstCall(short withModel) {
  zax_cln_internal::ModuleState& state = zax_cln_internal::State();
  const std::lock_guard<std::mutex> lock(state.firstCallMutex);
  ExtensionTable& table = state.values.extensionTable;
  if (table.empty()) table = BuildExtensionTable(withModel);
  return table;
}

// 1 when `name` ends with `extension` and has something before it.
bool EndsWithExtension(const std::string& name, const std::string& extension) {
  return name.size() > extension.size() &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

constexpr const char* kSummarySet = "ZAXSummaryInformation";
constexpr const char* kLastRUXLevel = "LastRUXLevel";

}  // namespace

ZAXUnicodeString read_ChkRepMsg(ZAXString key, ZAXString catalog, ZAXUnicodeString* params,
                                int count) noexcept {
  const int n = (params != nullptr && count > 0) ? count : 0;
  ZAXUnicodeString text =
      ZAXMsgCatalog::BuildMessage(catalog, key, n > 0 ? params : nullptr, n, ZAXUnicodeString(""), nullptr);
  if (text.IsEmpty() != 0) {
    text = ZAXUnicodeString("Warning: No ") + key.ConvertToChar() + " tag in " + catalog.ConvertToChar() +
           " ZAXNls file ...";
  }
  return text;
}

void SetRUXMode(unsigned char mode) noexcept {
  zax_cln_internal::State().values.batchMode = mode;
  if (mode == 1) {
    ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:SetRUXMode activation");
  } else {
    ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:SetRUXMode Des-activation");
  }
}

unsigned char IsRUXRunning() noexcept { return zax_cln_internal::State().values.batchMode; }

long GetValidRepositoryName(ZAXUnicodeString& name) noexcept {
  name = name.Strip(ZAXUnicodeString::kEveryOccurrence, ' ');
  const ZAXUnicodeString before(name);
  if (name == "ORVEX" || name == "" || name == "File") {
    name = "File";
  } else if (name == "PLM1" || name == "IPD" || name == "TST") {
    name = "TARVIN5";
  } else {
    ZAX_CHKREP_TRACE(Warning, "ZAXCleanerUtilities:GetValidRepositoryName - Not Supported RepositoryName<%s>",
                     name.ConvertToChar());
    return E_FAIL;
  }
  ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetValidRepositoryName <%s> -> <%s>", before.ConvertToChar(),
                   name.ConvertToChar());
  return S_OK;
}

void GetAdminErrorList(int& allBut, ZAXListValZAXUnicodeString& codes) noexcept {
  codes.RemoveAll();
  char* value = nullptr;
  if (ZAXGetEnvValue("CHECKREP_ERROR_LIST", &value) != 0 || value == nullptr) return;
  ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList - Limited Error defined in File <%s>", value);

  char* resolved = nullptr;
  std::string path = value;
  if (ZAXGetRealPath(value, &resolved, 0) == 0 && resolved != nullptr) path = resolved;
  delete[] resolved;
  std::free(value);

  // Only a regular file is read (a FIFO, a device or a folder is refused without blocking).
  std::string reason;
  struct stat status {};
  std::FILE* file = zax_cln_internal::OpenRegularFile(path.c_str(), false, reason, &status);
  if (file == nullptr) {
    ZAX_CHKREP_TRACE(Warning, "ZAXCleanerUtilities:GetAdminErrorList - AdminFile can not be Opened");
    return;
  }
  const AdminList list = ReadAdminListOnce(file, path, status);
  if (list.allBut != 0) allBut = 1;
  for (const std::string& code : list.codes) {
    ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList External File Error Code<%s>", code.c_str());
    codes.Append(ZAXUnicodeString(code));
  }
  ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList %d Error Code ", codes.Size());
}

short IsFileValid(char* name, short wantPosition, short withModel) noexcept {
  // Built once, with the third argument of the first call; later calls reuse it.
  const ExtensionTable& table = ExtensionTableOfFirstCall(withModel);
  if (name == nullptr) return 0;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (EndsWithExtension(upper, table[i])) return wantPosition != 0 ? static_cast<short>(i + 1) : 1;
  }
  return 0;
}

long MarkAfterRUX(ZAXDocument* document) noexcept {
  if (document == nullptr) return E_FAIL;
  ZAXIStorageProperty_var descriptor = document->GetDocumentDescriptor();
  if (descriptor.IsNull() != 0) return E_FAIL;  // the handle releases nothing it does not hold

  ZAXIPropertySet* set = nullptr;
  if (FAILED(descriptor->OpenPropertySet(kSummarySet, &set)) || set == nullptr) {
    if (set != nullptr) set->Release();  // a failing call that still handed out a set
    set = nullptr;
    if (FAILED(descriptor->CreatePropertySet(kSummarySet, &set)) || set == nullptr) {
      if (set != nullptr) set->Release();
      return E_FAIL;  // the descriptor is released by its handle
    }
  }

  ZAXProductLevelInfo info{};
  short level = 0;
  short subLevel = 0;
  if (ZAXGetORVEXLevelInfo(&info) == 0) {
    level = info.level;
    subLevel = info.subLevel;
  }
  CORBAAny stamp;
  stamp << static_cast<short>(level * 100 + subLevel);  // 16-bit arithmetic, wrapping as the stamp does
  (void)set->WriteProperty(kLastRUXLevel, stamp);       // the stamp is best effort: its result is not used
  set->Release();
  return S_OK;
}

ZAXListValZAXUnicodeString* OrderFilesForRootDoc(ZAXUnicodeString root) noexcept {
  auto* files = new ZAXListValZAXUnicodeString();
  files->Append(root);
  return files;
}

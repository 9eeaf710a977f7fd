// Free functions of the check-and-clean facility for the batch tool: the batch-mode flag, repository
// names, the administrator's error list, message texts, document file names, the document stamp and
// the files of a root document.
//
// Their state lives in the module state (ZAXClnBaseModuleState.h): the batch-mode flag (a plain byte,
// unsynchronised), the document extension table (built once, at the first IsFileValid call, under the
// state's lock) and the administrator's list of the last read.
#include "ZAXCleanerUtilities.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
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

namespace {

// Size of one read of the administrator's file: at most 6 characters and the terminating NUL.
constexpr int kAdminPieceBuffer = 7;

// Reads the next piece of the administrator's file into `piece`: the characters up to and including
// the next newline, but at most size - 1 of them. A CR LF pair reads as one newline, as in text mode
// on the platforms that write CR LF line ends, so that such files read the same everywhere. A piece
// ends at a NUL byte read from the file, as a C string does; the bytes after it are lost.
// Answers false at the end of the file or on a read error (nothing read).
[[nodiscard]] bool ReadAdminPiece(std::FILE* file, char* piece, int size) {
  int count = 0;
  while (count < size - 1) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::fgetc(file);
      if (next == '\n') {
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

ZAXUnicodeString read_ChkRepMsg(ZAXString key, ZAXString catalog, ZAXUnicodeString* params, int count) {
  const int n = (params != nullptr && count > 0) ? count : 0;
  ZAXUnicodeString text =
      ZAXMsgCatalog::BuildMessage(catalog, key, n > 0 ? params : nullptr, n, ZAXUnicodeString(""), nullptr);
  if (text.IsEmpty() != 0) {
    text = ZAXUnicodeString("Warning: No ") + key.ConvertToChar() + " tag in " + catalog.ConvertToChar() +
           " ZAXNls file ...";
  }
  return text;
}

void SetRUXMode(unsigned char mode) {
  zax_cln_internal::State().values.batchMode = mode;
  if (mode == 1) {
    ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:SetRUXMode activation");
  } else {
    ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:SetRUXMode Des-activation");
  }
}

unsigned char IsRUXRunning() { return zax_cln_internal::State().values.batchMode; }

long GetValidRepositoryName(ZAXUnicodeString& name) {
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

void GetAdminErrorList(int& allBut, ZAXListValZAXUnicodeString& codes) {
  codes.RemoveAll();
  char* value = nullptr;
  if (ZAXGetEnvValue("CHECKREP_ERROR_LIST", &value) != 0 || value == nullptr) return;
  ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList - Limited Error defined in File <%s>", value);

  char* resolved = nullptr;
  std::string path = value;
  if (ZAXGetRealPath(value, &resolved, 0) == 0 && resolved != nullptr) path = resolved;
  delete[] resolved;
  std::free(value);

  // A directory opens for reading on some systems but is no file of codes.
  std::error_code ignored;
  std::FILE* file = std::filesystem::is_directory(path, ignored) ? nullptr : std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    ZAX_CHKREP_TRACE(Warning, "ZAXCleanerUtilities:GetAdminErrorList - AdminFile can not be Opened");
    return;
  }

  const std::string allButKey = "ALLBUT";
  char piece[kAdminPieceBuffer];
  while (ReadAdminPiece(file, piece, kAdminPieceBuffer)) {
    const std::string text = NormalisePiece(piece);
    if (text == allButKey) {
      allBut = 1;
    } else if (text.size() == 5 || text.size() == 6) {
      ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList External File Error Code<%s>",
                       text.c_str());
      codes.Append(ZAXUnicodeString(text));
    }
  }
  ZAX_CHKREP_TRACE(Log, "ZAXCleanerUtilities:GetAdminErrorList %d Error Code ", codes.Size());
  std::fclose(file);
}

short IsFileValid(char* name, short wantPosition, short withModel) {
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

long MarkAfterRUX(ZAXDocument* document) {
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

ZAXListValZAXUnicodeString* OrderFilesForRootDoc(ZAXUnicodeString root) {
  ZAXListValZAXUnicodeString* files = new (std::nothrow) ZAXListValZAXUnicodeString();
  if (files != nullptr) files->Append(root);
  return files;
}

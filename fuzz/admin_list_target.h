// Fuzz target: the administrator's error-list reader. The bytes are the content of the file named by
// "CHECKREP_ERROR_LIST". The codes read are compared with a model of the reading rules: pieces of at
// most 6 characters ending after a newline (CR LF reads as one newline), newlines and blanks
// removed, upper case; "ALLBUT" sets the flag, 5 or 6 characters make a code, the rest is ignored.
// The model is exact for files without a NUL byte; with one, only the shape of the codes is checked.
#pragma once

#include <string>
#include <vector>

#include "CheckRepTrace.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXFuzzSupport.h"

namespace zax_fuzz {

namespace admin_list_detail {

struct AdminList {
  int allBut = 0;
  std::vector<std::string> codes;
};

inline AdminList ModelAdminList(const std::string& content, int allBut) {
  std::string text;
  for (size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    text += content[i];
  }
  AdminList list;
  list.allBut = allBut;
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    while (end < text.size() && end - at < 6) {
      if (text[end++] == '\n') break;
    }
    std::string piece;
    for (size_t i = at; i < end; ++i) {
      const char c = text[i];
      if (c == '\n' || c == ' ') continue;
      piece += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (piece == "ALLBUT") {
      list.allBut = 1;
    } else if (piece.size() == 5 || piece.size() == 6) {
      list.codes.push_back(piece);
    }
    at = end;
  }
  return list;
}

}  // namespace admin_list_detail

inline std::string RunAdminList(const uint8_t* data, size_t size) {
  using namespace admin_list_detail;
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string path = ScratchDir() + "/admin_list.txt";
  if (ScratchDir().empty() || !WriteBytes(path, content))
    return std::string();  // no file system: nothing to test
  setenv("CHECKREP_ERROR_LIST", path.c_str(), 1);
  // The trace lines quote every code read: format them on every other input.
  SetTraceFormatting(CheckRepTrace, size % 2 == 1);

  int allBut = 7;  // the reader sets it to 1 or leaves it
  ZAXListValZAXUnicodeString codes;
  codes.Append(ZAXUnicodeString("STALE"));  // the reader empties the list first
  GetAdminErrorList(allBut, codes);
  SetTraceFormatting(CheckRepTrace, false);
  unsetenv("CHECKREP_ERROR_LIST");

  if (allBut != 7 && allBut != 1) return Failure("all-but flag %d", allBut);
  for (int i = 1; i <= codes.Size(); ++i) {
    const std::string& code = codes[i].Utf8();
    if (code.size() < 5 || code.size() > 6 || code.find_first_of(" \n") != std::string::npos ||
        code.find('\0') != std::string::npos) {
      return Failure("code %d <%s> has the wrong shape", i, code.c_str());
    }
  }
  if (content.find('\0') != std::string::npos) return std::string();

  const AdminList expected = ModelAdminList(content, 7);
  if (allBut != expected.allBut) return Failure("all-but flag %d, expected %d", allBut, expected.allBut);
  if (codes.Size() != static_cast<int>(expected.codes.size())) {
    return Failure("%d codes read, expected %zu", codes.Size(), expected.codes.size());
  }
  for (int i = 1; i <= codes.Size(); ++i) {
    if (codes[i].Utf8() != expected.codes[i - 1]) {
      return Failure("code %d <%s>, expected <%s>", i, codes[i].ConvertToChar(),
                     expected.codes[i - 1].c_str());
    }
  }
  return std::string();
}

}  // namespace zax_fuzz

// Test access to the error-code catalogue: its private operations and columns (through a friend
// peer), catalogues crafted from columns given by the test, and the rendering of a catalogue's rows
// into one text.
#pragma once

#include <string>
#include <vector>

#include "CheckRepStaticInfo.h"
#include "ZAXCleanerUtilities.h"

class CheckRepStaticInfoTestPeer {
 public:
  explicit CheckRepStaticInfoTestPeer(CheckRepStaticInfo& catalogue) : c(catalogue) {}

  int AreAllListsValid(ZAXUnicodeString* repository) { return c.AreAllListsValid(repository); }
  void SplitKeyWords(const ZAXUnicodeString& text, ZAXListValZAXUnicodeString& tags) {
    c.SplitKeyWords(text, tags);
  }
  int AreErrorsAvailable(int severity, const ZAXUnicodeString& domain, const ZAXUnicodeString& keyword) {
    return c.AreErrorsAvailable(severity, domain, keyword);
  }

  ZAXListValZAXUnicodeString& Codes() { return c._ErrorCodeList; }
  ZAXRawCollint& Severities() { return c._SeverityList; }
  ZAXRawCollint& FileFlags() { return c._FileFlagList; }
  ZAXRawCollint& Tarvin5Flags() { return c._TARVIN5FlagList; }
  ZAXRawCollint& TarvinFlags() { return c._TARVINFlagList; }
  ZAXListValZAXUnicodeString& Domains() { return c._DomainList; }
  ZAXListValZAXUnicodeString& Keywords() { return c._KeyWordList; }

  int Rows() { return c._ErrorCodeList.Size(); }

  // One line per row: "code sev file/tarvin5/tarvin domain|keywords".
  std::string Render() {
    std::string text;
    for (int r = 1; r <= Rows(); ++r) {
      text += std::string(c._ErrorCodeList[r].ConvertToChar()) + " " + std::to_string(c._SeverityList[r]) +
              " " + std::to_string(c._FileFlagList[r]) + "/" + std::to_string(c._TARVIN5FlagList[r]) + "/" +
              std::to_string(c._TARVINFlagList[r]) + " " + c._DomainList[r].ConvertToChar() + "|" +
              c._KeyWordList[r].ConvertToChar() + "\n";
    }
    return text;
  }

 private:
  CheckRepStaticInfo& c;
};

namespace zax_test {

// One row of a crafted catalogue.
struct CraftedRow {
  const char* code;
  int severity;
  int file;
  int tarvin5;
  int tarvin;
  const char* domain;
  const char* keywords;
};

// A catalogue built from the test's own rows (keyword entries kept as given).
class CraftedCatalogue : public CheckRepStaticInfo {
 public:
  explicit CraftedCatalogue(const std::vector<CraftedRow>& rows)
      : CheckRepStaticInfo(Strings(rows, 0), Ints(rows, 0), Ints(rows, 1), Ints(rows, 2), Ints(rows, 3),
                           Strings(rows, 1), Strings(rows, 2)) {}
  // Columns given directly, so that a test can make them of unequal length.
  CraftedCatalogue(const ZAXListValZAXUnicodeString& codes, const ZAXRawCollint& severities,
                   const ZAXRawCollint& fileFlags, const ZAXRawCollint& tarvin5Flags,
                   const ZAXRawCollint& tarvinFlags, const ZAXListValZAXUnicodeString& domains,
                   const ZAXListValZAXUnicodeString& keywords)
      : CheckRepStaticInfo(codes, severities, fileFlags, tarvin5Flags, tarvinFlags, domains, keywords) {}

 private:
  static ZAXListValZAXUnicodeString Strings(const std::vector<CraftedRow>& rows, int which) {
    ZAXListValZAXUnicodeString list;
    for (const CraftedRow& row : rows)
      list.Append(which == 0 ? row.code : which == 1 ? row.domain : row.keywords);
    return list;
  }
  static ZAXRawCollint Ints(const std::vector<CraftedRow>& rows, int which) {
    ZAXRawCollint list;
    for (const CraftedRow& row : rows) {
      list.Append(which == 0 ? row.severity : which == 1 ? row.file : which == 2 ? row.tarvin5 : row.tarvin);
    }
    return list;
  }
};

// A list of strings from a brace list.
inline ZAXListValZAXUnicodeString Strings(const std::vector<std::string>& values) {
  ZAXListValZAXUnicodeString list;
  for (const std::string& value : values) list.Append(ZAXUnicodeString(value));
  return list;
}

inline ZAXRawCollint Ints(const std::vector<int>& values) {
  ZAXRawCollint list;
  for (int value : values) list.Append(value);
  return list;
}

// The elements joined by ",", for one comparison.
inline std::string Join(const ZAXListValZAXUnicodeString& list, const char* separator = ",") {
  std::string text;
  for (int i = 1; i <= list.Size(); ++i) {
    if (i > 1) text += separator;
    text += list[i].ConvertToChar();
  }
  return text;
}

// The display text of a keyword tag, as the catalogue's constructor reads it.
inline std::string TagText(const char* tag) {
  return read_ChkRepMsg(ZAXString((std::string("CheckRepStaticInfo.") + tag).c_str()),
                        ZAXString("ZAXCheckReport"), nullptr, 1)
      .ConvertToChar();
}

}  // namespace zax_test

// Fuzz target: the string inputs of the utilities and of the catalogue. The first byte picks one of
// four entry points, the rest gives its strings; each answer is compared with a model of its rules:
//   0 GetValidRepositoryName: blanks removed, six names mapped, the rest refused unchanged;
//   1 IsFileValid: the nine extensions, matched when the upper-cased name ends with one and is longer
//     than it (also when the extension occurs earlier in the name too);
//   2 SetActiveErrorsList then IsActive and BuildListFromCustomization: the codes (trailing line
//     feeds stripped) with their companions, nothing else, also past the dictionary's 501 buckets;
//   3 the catalogue's keyword splitter: comma-separated parts, empty and repeated parts skipped.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CatalogueTestPeer.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXFuzzSupport.h"

namespace zax_fuzz {

namespace utility_strings_detail {

inline std::string CheckRepositoryName(ByteReader& in) {
  const std::string given = in.Bytes(24);
  std::string bare;
  for (char c : given) {
    if (c != ' ') bare += c;
  }
  std::string expected = bare;
  long expectedResult = S_OK;
  if (bare == "ORVEX" || bare.empty() || bare == "File") {
    expected = "File";
  } else if (bare == "PLM1" || bare == "IPD" || bare == "TST") {
    expected = "TARVIN5";
  } else {
    expectedResult = E_FAIL;
  }
  ZAXUnicodeString name(given.data(), given.size());
  const long result = GetValidRepositoryName(name);
  if (result != expectedResult || name.Utf8() != expected) {
    return Failure("GetValidRepositoryName gave %ld <%s>, expected %ld <%s>", result, name.ConvertToChar(),
                   expectedResult, expected.c_str());
  }
  return std::string();
}

inline std::string CheckFileName(ByteReader& in) {
  // The table is fixed at the first call of the process: ask without ".MODEL" first, always.
  static const short kFirst = [] {
    char dummy[] = "first.call";
    return IsFileValid(dummy, 0, 0);
  }();
  (void)kFirst;
  static const char* const kExtensions[] = {
      ".ZAXPRODUCT",  ".ZAXDRAWING",  ".ZAXPART",
      ".ZAXANALYSIS", ".ZAXPROCESS",  ".YWEDONTWANTTOSEETHISONEASPOSSIBLEEXTENSION",
      ".ZAXALOG",     ".ZAXMATERIAL", ".FEA"};
  const short wantPosition = static_cast<short>(in.Below(3));
  const short withModel = static_cast<short>(in.Below(2));
  std::string name = in.Rest();
  name = name.substr(0, name.find('\0'));  // a C string
  std::string upper = name;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  short expected = 0;
  for (short p = 1; p <= 9 && expected == 0; ++p) {
    const std::string extension = kExtensions[p - 1];
    if (upper.size() > extension.size() &&
        upper.compare(upper.size() - extension.size(), extension.size(), extension) == 0) {
      expected = wantPosition != 0 ? p : 1;
    }
  }
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const short result = IsFileValid(buffer.data(), wantPosition, withModel);
  if (result != expected)
    return Failure("IsFileValid(<%s>, %d) gave %d, expected %d", name.c_str(), wantPosition, result,
                   expected);
  if (std::string(buffer.data()) != name) return Failure("IsFileValid changed the name");
  return std::string();
}

inline std::string CheckActiveCodes(ByteReader& in) {
  std::vector<std::string> given;
  const unsigned count = in.Below(40);
  for (unsigned i = 0; i < count; ++i) given.push_back(in.Bytes(10));
  if (in.Flag()) {
    for (int i = 0; i < 520; ++i) given.push_back("BIG_" + std::to_string(i));  // past the 501 buckets
  }
  std::vector<std::string> probes;
  for (unsigned i = in.Below(8); i > 0; --i) probes.push_back(in.Bytes(10));

  // The model: the codes, then the companions the list does not hold, each without trailing line feeds.
  std::vector<std::string> listed = given;
  const auto holds = [&listed](const std::string& code) {
    for (const std::string& c : listed) {
      if (c == code) return true;
    }
    return false;
  };
  static const char* const kCompanions[][3] = {{"CST_4", "DCR_1", nullptr},
                                               {"DRW_1", "MGN_6", nullptr},
                                               {"DCR_2", "DCH_0", "DCH_1"},
                                               {"HLV_0", "DWP_0", nullptr}};
  for (const auto& row : kCompanions) {
    if (!holds(row[0])) continue;
    for (int k = 1; k < 3 && row[k] != nullptr; ++k) {
      if (!holds(row[k])) listed.push_back(row[k]);
    }
  }
  std::set<std::string> active;
  for (std::string code : listed) {
    while (!code.empty() && code.back() == '\n') code.pop_back();
    active.insert(code);
  }

  ZAXCheckReport report(nullptr, 1, 0);
  ZAXListValZAXUnicodeString codes;
  for (const std::string& code : given) codes.Append(ZAXUnicodeString(code.data(), code.size()));
  report.SetActiveErrorsList(codes);
  for (const std::string& code : active) {
    if (report.IsActive(ZAXUnicodeString(code.data(), code.size())) != 1) {
      return Failure("code <%s> is not active", code.c_str());
    }
  }
  for (const std::string& probe : probes) {
    const int expected = active.count(probe) != 0 ? 1 : 0;
    if (report.IsActive(ZAXUnicodeString(probe.data(), probe.size())) != expected) {
      return Failure("IsActive(<%s>) is not %d", probe.c_str(), expected);
    }
  }
  const ZAXListValZAXUnicodeString all = report.BuildListFromCustomization();
  std::set<std::string> listedBack;
  for (int i = 1; i <= all.Size(); ++i) listedBack.insert(all[i].Utf8());
  if (all.Size() != static_cast<int>(active.size()) || listedBack != active) {
    return Failure("BuildListFromCustomization lists %d codes, expected %zu", all.Size(), active.size());
  }
  return std::string();
}

class SplitterCatalogue : public CheckRepStaticInfo {
 public:
  SplitterCatalogue()
      : CheckRepStaticInfo(ZAXListValZAXUnicodeString(), ZAXRawCollint(), ZAXRawCollint(), ZAXRawCollint(),
                           ZAXRawCollint(), ZAXListValZAXUnicodeString(), ZAXListValZAXUnicodeString()) {}
};

inline std::string CheckKeywordSplitter(ByteReader& in) {
  std::vector<std::string> before;
  for (unsigned i = in.Below(4); i > 0; --i) before.push_back(in.Bytes(8));
  const std::string text = in.Rest();
  std::vector<std::string> expected = before;  // the list is not emptied
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    bool seen = part.empty();
    for (const std::string& tag : expected) seen = seen || tag == part;
    if (!seen) expected.push_back(part);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  SplitterCatalogue catalogue;
  ZAXListValZAXUnicodeString tags;
  for (const std::string& tag : before) tags.Append(ZAXUnicodeString(tag.data(), tag.size()));
  CheckRepStaticInfoTestPeer(catalogue).SplitKeyWords(ZAXUnicodeString(text.data(), text.size()), tags);
  if (tags.Size() != static_cast<int>(expected.size())) {
    return Failure("SplitKeyWords gave %d tags, expected %zu", tags.Size(), expected.size());
  }
  for (int i = 1; i <= tags.Size(); ++i) {
    if (tags[i].Utf8() != expected[i - 1]) return Failure("tag %d is <%s>", i, tags[i].ConvertToChar());
  }
  return std::string();
}

}  // namespace utility_strings_detail

inline std::string RunUtilityStrings(const uint8_t* data, size_t size) {
  using namespace utility_strings_detail;
  ByteReader in(data, size);
  const uint8_t choice = in.Byte();
  SetTraceFormatting(CheckRepTrace, (choice & 0x80u) != 0);
  std::string failure;
  switch (choice % 4) {
    case 0:
      failure = CheckRepositoryName(in);
      break;
    case 1:
      failure = CheckFileName(in);
      break;
    case 2:
      failure = CheckActiveCodes(in);
      break;
    default:
      failure = CheckKeywordSplitter(in);
      break;
  }
  SetTraceFormatting(CheckRepTrace, false);
  return failure;
}

}  // namespace zax_fuzz

// The error-code catalogue's rows as built for the current inputs, shared by every catalogue and by the
// library's own queries (the active codes of a report, the cleaning levels of a run).
//
// The rows depend on two inputs only: the test-rows switch ("CHECKREP_PS_UTK", read once per process)
// and the display texts of the keyword tags, read from the message catalogue "ZAXCheckReport". They are
// built at the first use and again at the first use after the platform's catalogue cache was dropped
// (ZAXMsgCatalog::ResetCache or SetSearchPath: a test or a language change). Building writes no trace.
//
// Threads: SharedCatalogueTables may be called from any thread; the tables it answers are immutable.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "ZAXHashDicZAXUnicodeString.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

namespace zax_cln_internal {

// The dimension of a new report's active-code dictionary, as ZAXCheckReport.cpp sets it: a copy between
// dictionaries of one dimension keeps the slots as they are (another dimension only costs a rehash).
inline constexpr int kReportActiveCodesDimension = 501;

// The seven columns of a new catalogue and what the library asks of them most.
struct CatalogueTables {
  ZAXListValZAXUnicodeString codes;
  ZAXRawCollint severities;
  ZAXRawCollint fileFlags;
  ZAXRawCollint tarvin5Flags;
  ZAXRawCollint tarvinFlags;
  ZAXListValZAXUnicodeString domains;
  ZAXListValZAXUnicodeString keywords;

  // The codes of the rows that apply to "File", "TARVIN5" and "TARVIN", in catalogue order: what
  // CheckRepStaticInfo::GetListValidError answers for the repository and every severity.
  ZAXListValZAXUnicodeString validFile;
  ZAXListValZAXUnicodeString validTarvin5;
  ZAXListValZAXUnicodeString validTarvin;
  // The same codes as dictionaries of a new report's dimension, each value pointing at its code in the
  // list above (never deleted): what BuildListOfErrors inserts into an empty report without filters.
  ZAXHashDicZAXUnicodeString activeFile{kReportActiveCodesDimension};
  ZAXHashDicZAXUnicodeString activeTarvin5{kReportActiveCodesDimension};
  ZAXHashDicZAXUnicodeString activeTarvin{kReportActiveCodesDimension};

  // The cleaning level (1 to 4, 0 for a domain in no tier) of the first row of each code: what
  // CheckRepStaticInfo::GetDomainAndLevelfromError answers. The keys view the `codes` column.
  std::unordered_map<std::string_view, int> levels;

  // The level of `code`; 0 for a code without a row.
  [[nodiscard]] int LevelOf(const ZAXUnicodeString& code) const {
    const auto found =
        levels.find(std::string_view(code.ConvertToChar(), static_cast<std::size_t>(code.GetLengthInByte())));
    return found != levels.end() ? found->second : 0;
  }
  // The valid codes of a normalised repository name; null for any other name.
  [[nodiscard]] const ZAXListValZAXUnicodeString* ValidCodesOf(const ZAXUnicodeString& repository) const;
  // The same as a dictionary; null for any other name.
  [[nodiscard]] const ZAXHashDicZAXUnicodeString* ActiveCodesOf(const ZAXUnicodeString& repository) const;
};

// The tables for the current inputs, built when they are missing or stale. Never null; a failed
// allocation ends the process as every allocation of the library does.
[[nodiscard]] std::shared_ptr<const CatalogueTables> SharedCatalogueTables();

}  // namespace zax_cln_internal

// The error-code catalogue: the shared rows built from the compiled-in data, construction, the consistency
// check, the keyword splitter, the queries and the two in-place filters.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CheckRepCatalogueTables.h"
#include "CheckRepErrorStaticData.h"
#include "CheckRepStaticInfo.h"
#include "CheckRepTrace.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXFatalErrorSimple.h"
#include "ZAXGetEnv.h"
#include "ZAXMsgCatalog.h"
#include "ZAXString.h"

namespace {

// These three names are the accepted repositories. AreAllListsValid answers 2 for another name,
// ValidCodesOf and ActiveCodesOf answer nullptr, and FilterMainListsBasedOnPDMType then leaves the
// catalogue as it is.
constexpr const char* kFile = "File";
constexpr const char* kTarvin5 = "TARVIN5";
constexpr const char* kTarvin = "TARVIN";

// The dimensions of the name listings.
enum Dimension { kSeverityDimension = 0, kDomainDimension = 1, kKeywordDimension = 2 };

// Calls `tag(part)` for every non-empty comma-separated part of `text`, in order: the splitting rule
// of SplitKeyWords, shared with the keyword translation of the constructor.
template <class Tag>
void ForEachPart(std::string_view text, Tag tag) {
  // Worked example: "a,,b" has commas at 1 and 2. The first pass hands over "a", the second has
  // start 2 and end 2 and is skipped, the third starts at 3, finds no comma and hands over "b".
  // After a trailing comma start equals the text's size, which find accepts, so the loop ends
  // without an empty part.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end > start) tag(text.substr(start, end - start));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

// Translates keyword entries into display texts for one build of the shared rows: each distinct tag is
// read from the message catalogue once, and each distinct entry is translated once (its display text
// depends on its text alone). Entries are told apart by their content; the views stay valid since they
// view the compiled-in literals.
class KeywordTranslator {
 public:
  // The returned reference points into the map. Later insertions do not move the elements of an
  // unordered_map, so it stays valid as long as the translator lives.
  const ZAXUnicodeString& Translate(std::string_view entry) {
    const auto found = _entries.find(entry);
    if (found != _entries.end()) return found->second;
    return _entries.emplace(entry, TranslateOnce(entry)).first->second;
  }

 private:
  // The entry stripped of blanks, split into tags (each once), each tag replaced by its display text,
  // the non-empty texts joined by ","; the entry itself when that leaves nothing.
  ZAXUnicodeString TranslateOnce(std::string_view entry) {
    std::string_view text(entry);
    bool blanks = false;  // the data holds none
    for (char c : text) blanks = blanks || c == ' ' || c == '\t';
    if (blanks) {
      // The parts collected below are views into this buffer when blanks were removed, so it must
      // stay unchanged until the tags have been translated.
      _stripped.clear();
      for (char c : text) {
        if (c != ' ' && c != '\t') _stripped.push_back(c);
      }
      text = _stripped;
    }
    std::vector<std::string_view>& tags = _tagScratch;
    tags.clear();
    // The return inside the inner loop ends the handling of one repeated tag; ForEachPart then
    // goes on with the next part. Tags keep the order of their first appearance: "B,A,B" gives B,
    // A.
    ForEachPart(text, [&tags](std::string_view tag) {
      for (std::string_view known : tags) {
        if (known == tag) return;
      }
      tags.push_back(tag);
    });
    std::string& joined = _joined;
    joined.clear();
    for (std::string_view tag : tags) {
      // This reference points into the _tags vector, and the next TagText call may append there
      // and move its elements. It must therefore be used up within this pass and not be kept.
      const ZAXUnicodeString& display = TagText(tag);
      if (display.IsEmpty()) continue;
      // The separator depends on what has been joined so far, not on the tag's position, so a
      // first tag with an empty display text leaves no leading comma.
      if (!joined.empty()) joined += ',';
      joined += display.Utf8();
    }
    // If no tag yields a display text, the untouched entry is returned, with its blanks if it had
    // some. An empty entry has no tags and so comes back as empty text.
    return joined.empty() ? ZAXUnicodeString(entry.data(), entry.size()) : ZAXUnicodeString(joined);
  }

  const ZAXUnicodeString& TagText(std::string_view tag) {
    for (const auto& known : _tags) {
      if (known.first == tag) return known.second;
    }
    // A tag "X" is looked up under the key "CheckRepStaticInfo.X". The answer is stored even when
    // it is empty, so such a tag is not read again during this build.
    const std::string key = "CheckRepStaticInfo." + std::string(tag);
    _tags.emplace_back(std::string(tag),
                       read_ChkRepMsg(ZAXString(key.c_str()), ZAXString("ZAXCheckReport"), nullptr, 1));
    return _tags.back().second;
  }

  std::vector<std::pair<std::string, ZAXUnicodeString>> _tags;
  std::unordered_map<std::string_view, ZAXUnicodeString> _entries;
  // Scratch buffers reused from one entry to the next.
  std::string _stripped;
  std::vector<std::string_view> _tagScratch;
  std::string _joined;
};

// Rows of a new catalogue: the main table, and the test rows when they are enabled.
int RowCount() {
  // With the sizes noted in the header this is 317 rows, or 317 + 10 = 327 with the test
  // extension.
  return zax_cln_internal::kCheckRepMainTableSize +
         (zax_cln_internal::TestExtensionEnabled() ? zax_cln_internal::kCheckRepTestExtensionSize : 0);
}

// The severity text of a row.
ZAXUnicodeString SeverityText(int severity) {
  ZAXUnicodeString text;
  text.BuildFromNum(severity, "%d");
  return text;
}

// A caller's severity text read back as a number; text that is no number counts as 0.
int SeverityNumber(const ZAXUnicodeString& text) {
  int number = 0;
  // A failed conversion may not leave a usable number, so it is set back to 0 explicitly.
  // ListNames then looks such text up as severity 0.
  if (text.ConvertToNum(&number, "%d") == 0) number = 0;
  return number;
}

int Contains(const ZAXUnicodeString& text, const ZAXUnicodeString& sub) {
  // Position 0 is a match too, hence the comparison with >= 0. This is a plain substring test that
  // knows nothing of tags: "AB" is found in "ABC,D".
  return text.SearchSubString(sub, 0, 0) >= 0 ? 1 : 0;
}

// The cleaning level of a domain: its tier, 1 to 4; 0 for a domain in no tier.
int DomainLevel(const ZAXUnicodeString& domain) {
  using namespace zax_cln_internal;
  // The order of this array defines the levels, since a hit in tiers[i] is reported as i + 1. A
  // further tier needs an entry here and a higher loop bound below.
  const char* const* const tiers[] = {kCheckRepDomainTier1, kCheckRepDomainTier2, kCheckRepDomainTier3,
                                      kCheckRepDomainTier4};
  for (int tier = 0; tier < 4; ++tier) {
    // The arrays carry no size, so this loop relies on the closing nullptr; a tier without it
    // would be read past its end.
    for (const char* const* name = tiers[tier]; *name != nullptr; ++name) {
      if (domain == *name) return tier + 1;
    }
  }
  return 0;
}

// The seven columns of a new catalogue: the main table, then the test rows when they are enabled, each
// keyword entry translated into display texts. Each column gets its room once; values are built in place
// and moved in.
void FillColumns(zax_cln_internal::CatalogueTables& t) {
  using namespace zax_cln_internal;
  const bool extension = TestExtensionEnabled();
  const int rows = RowCount();
  t.codes = ZAXListValZAXUnicodeString(rows);
  t.severities = ZAXRawCollint(rows);
  t.fileFlags = ZAXRawCollint(rows);
  t.tarvin5Flags = ZAXRawCollint(rows);
  t.tarvinFlags = ZAXRawCollint(rows);
  t.domains = ZAXListValZAXUnicodeString(rows);
  t.keywords = ZAXListValZAXUnicodeString(rows);
  KeywordTranslator translator;
  // One call appends exactly one value to each of the seven columns. That keeps them equally long
  // and makes a row number mean the same error in all of them, which AreAllListsValid checks by
  // size. The "TARVIN5" flag is a separate argument because one row does not take it from the
  // table.
  const auto fill = [&](const CheckRepStaticRow& row, int tarvin5) {
    t.codes.Append(ZAXUnicodeString(row.code.data(), row.code.size()));
    t.severities.Append(row.severity);
    t.fileFlags.Append(row.file);
    t.tarvin5Flags.Append(tarvin5);
    t.tarvinFlags.Append(row.tarvin);
    t.domains.Append(ZAXUnicodeString(row.domain.data(), row.domain.size()));
    t.keywords.Append(translator.Translate(row.keywords));
  };
  for (int i = 0; i < kCheckRepMainTableSize; ++i) {
    const CheckRepStaticRow& row = kCheckRepMainTable[i];
    // The index compared here is 0-based, unlike the row numbers of the filled columns, which
    // start at 1. The condition covers both tests: with the extension on, the special row gets 1;
    // otherwise the table's own flag is used.
    fill(row, extension && i == kCheckRepConditionalTarvin5Row ? 1 : row.tarvin5);
  }
  if (extension) {
    for (int i = 0; i < kCheckRepTestExtensionSize; ++i)
      fill(kCheckRepTestExtension[i], kCheckRepTestExtension[i].tarvin5);
  }
}

// The shared rows and the answers derived from them.
std::shared_ptr<const zax_cln_internal::CatalogueTables> BuildTables() {
  // The work runs in a fixed order: first the columns, then the valid lists and the level map
  // drawn from them, and last the dictionaries, which point into the finished valid lists. The
  // caller receives the result as const.
  auto tables = std::make_shared<zax_cln_internal::CatalogueTables>();
  zax_cln_internal::CatalogueTables& t = *tables;
  FillColumns(t);
  const int rows = t.codes.Size();
  t.levels.reserve(static_cast<std::size_t>(rows));
  for (int row = 1; row <= rows; ++row) {
    const int severity = t.severities[row];
    // A row with a severity outside 0 to 3 stays in the columns and gets a level, but enters none
    // of the valid lists and thus none of the active dictionaries.
    if (severity >= 0 && severity <= 3) {
      if (t.fileFlags[row] != 0) t.validFile.Append(t.codes[row]);
      if (t.tarvin5Flags[row] != 0) t.validTarvin5.Append(t.codes[row]);
      if (t.tarvinFlags[row] != 0) t.validTarvin.Append(t.codes[row]);
    }
    // The map key is a view of the text held in t.codes, not a text of its own. The codes column
    // must therefore stay unchanged for as long as the map is used.
    const ZAXUnicodeString& code = t.codes[row];
    // emplace keeps the first row of a code, as the catalogue's lookups do.
    t.levels.emplace(std::string_view(code.ConvertToChar(), static_cast<std::size_t>(code.GetLengthInByte())),
                     DomainLevel(t.domains[row]));
  }
  // The dictionaries store addresses of elements in the valid lists, so this step has to wait
  // until those lists are complete; appending later could move the elements. The pairs hold
  // pointers, so the inserts reach the real tables and not copies.
  for (auto [codes, active] :
       {std::pair{&t.validFile, &t.activeFile}, std::pair{&t.validTarvin5, &t.activeTarvin5},
        std::pair{&t.validTarvin, &t.activeTarvin}}) {
    for (int i = 1; i <= codes->Size(); ++i) (void)active->Insert((*codes)[i], &(*codes)[i]);
  }
  return tables;
}

// The tables of the process and the catalogue cache generation they were built in. Never destroyed, so
// that catalogues built from static destructors of other units stay possible.
struct SharedTablesState {
  // This mutex guards both members below, which must change together: the generation tells which
  // state of the message cache the tables belong to.
  std::mutex mutex;
  std::shared_ptr<const zax_cln_internal::CatalogueTables> tables;
  int generation = 0;
};
SharedTablesState& SharedState() {
  // The language runs this initialisation once, even when several threads arrive together, so the
  // mutex exists before the first caller locks it.
  static SharedTablesState* const state = new SharedTablesState;
  return *state;
}

}  // namespace

namespace zax_cln_internal {

// The pointer refers to a member of these tables. A caller must hold on to the shared tables while
// using it and must handle nullptr for an unknown repository name.
const ZAXListValZAXUnicodeString* CatalogueTables::ValidCodesOf(const ZAXUnicodeString& repository) const {
  if (repository == kFile) return &validFile;
  if (repository == kTarvin5) return &validTarvin5;
  if (repository == kTarvin) return &validTarvin;
  return nullptr;
}

const ZAXHashDicZAXUnicodeString* CatalogueTables::ActiveCodesOf(const ZAXUnicodeString& repository) const {
  if (repository == kFile) return &activeFile;
  if (repository == kTarvin5) return &activeTarvin5;
  if (repository == kTarvin) return &activeTarvin;
  return nullptr;
}

std::shared_ptr<const CatalogueTables> SharedCatalogueTables() {
  SharedTablesState& state = SharedState();
  // Read before building: a cache dropped during the build leaves the new tables stale, not wrong.
  const int generation = ZAXMsgCatalog::GetCacheGeneration();
  const std::lock_guard<std::mutex> lock(state.mutex);
  // The build runs while the lock is held, so threads arriving meanwhile wait and then find the
  // finished tables. Keyword texts come from the message catalogue, which is why a new cache
  // generation calls for a rebuild.
  if (state.tables == nullptr || state.generation != generation) {
    state.tables = BuildTables();
    state.generation = generation;
  }
  // The shared pointer is copied before the lock is released. Replacing the tables later does not
  // destroy them for a holder of the old ones; they go away with their last owner.
  return state.tables;
}

}  // namespace zax_cln_internal

// ---- Construction, copy, destruction ----------------------------------------------------------------

CheckRepStaticInfo::CheckRepStaticInfo() noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:CheckRepStaticInfo");
  // This local pointer keeps the tables alive while the seven columns are taken over, even if
  // another thread replaces the shared ones in the meantime. The filters later assign new columns
  // to this object and leave the shared tables alone.
  const std::shared_ptr<const zax_cln_internal::CatalogueTables> tables =
      zax_cln_internal::SharedCatalogueTables();
  _ErrorCodeList = tables->codes;
  _SeverityList = tables->severities;
  _FileFlagList = tables->fileFlags;
  _TARVIN5FlagList = tables->tarvin5Flags;
  _TARVINFlagList = tables->tarvinFlags;
  _DomainList = tables->domains;
  _KeyWordList = tables->keywords;
  CheckConstruction();
}

// Here the caller supplies the columns, so equal lengths are a precondition: a mismatch ends in
// the fatal error of CheckConstruction rather than in a return code.
CheckRepStaticInfo::CheckRepStaticInfo(const ZAXListValZAXUnicodeString& codes,
                                       const ZAXRawCollint& severities, const ZAXRawCollint& fileFlags,
                                       const ZAXRawCollint& tarvin5Flags, const ZAXRawCollint& tarvinFlags,
                                       const ZAXListValZAXUnicodeString& domains,
                                       const ZAXListValZAXUnicodeString& keywords) noexcept
    : _ErrorCodeList(codes),
      _SeverityList(severities),
      _FileFlagList(fileFlags),
      _TARVIN5FlagList(tarvin5Flags),
      _TARVINFlagList(tarvinFlags),
      _DomainList(domains),
      _KeyWordList(keywords) {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:CheckRepStaticInfo");
  CheckConstruction();
}

void CheckRepStaticInfo::CheckConstruction() noexcept {
  // With nullptr there is no repository name to judge, so a non-zero result can only mean columns
  // of different length.
  if (AreAllListsValid(nullptr) != 0) {
    // Unequal columns cannot arise from the compiled-in data: a programming
    // error.
    ZAXFatalErrorSimple("AreAllListsValid(NULL)==0", __FILE__, __LINE__);
  }
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:CheckRepStaticInfo -> %d errors", _ErrorCodeList.Size());
}

CheckRepStaticInfo::CheckRepStaticInfo(const CheckRepStaticInfo& other) noexcept
    : _ErrorCodeList(other._ErrorCodeList),
      _SeverityList(other._SeverityList),
      _FileFlagList(other._FileFlagList),
      _TARVIN5FlagList(other._TARVIN5FlagList),
      _TARVINFlagList(other._TARVINFlagList),
      _DomainList(other._DomainList),
      _KeyWordList(other._KeyWordList) {}

CheckRepStaticInfo& CheckRepStaticInfo::operator=(const CheckRepStaticInfo& other) noexcept {
  // Assigning an object to itself leaves all columns untouched.
  if (this == &other) return *this;
  _ErrorCodeList = other._ErrorCodeList;
  _SeverityList = other._SeverityList;
  _FileFlagList = other._FileFlagList;
  _TARVIN5FlagList = other._TARVIN5FlagList;
  _TARVINFlagList = other._TARVINFlagList;
  _DomainList = other._DomainList;
  _KeyWordList = other._KeyWordList;
  return *this;
}

CheckRepStaticInfo::~CheckRepStaticInfo() {
  _ErrorCodeList.RemoveAll();
  _SeverityList.RemoveAll();
  _FileFlagList.RemoveAll();
  _TARVIN5FlagList.RemoveAll();
  _TARVINFlagList.RemoveAll();
  _DomainList.RemoveAll();
  _KeyWordList.RemoveAll();
}

// ---- Consistency check and keyword splitter ---------------------------------------------------------

int CheckRepStaticInfo::AreAllListsValid(ZAXUnicodeString* repository) noexcept {
  // The checks do not stop at the first failure; a later one overwrites the result. With 10 codes
  // but 9 severities and 9 keyword entries the answer is 8, not 3, and a wrong length also hides
  // the 2 for an unknown repository.
  int result = 0;
  if (repository != nullptr && *repository != kFile && *repository != kTarvin5 && *repository != kTarvin) {
    result = 2;
  }
  // The code column is the yardstick for the other six, so there is no result code for that column
  // itself.
  const int n = _ErrorCodeList.Size();
  if (_SeverityList.Size() != n) result = 3;
  if (_FileFlagList.Size() != n) result = 5;
  if (_TARVIN5FlagList.Size() != n) result = 6;
  if (_DomainList.Size() != n) result = 7;
  if (_KeyWordList.Size() != n) result = 8;
  if (_TARVINFlagList.Size() != n) result = 9;
  if (result == 0) return 0;

  if (CheckRepTrace.IsActive()) {
    if (repository != nullptr) {
      _ZDCChkRepTraceEnter("Invalid List definition for PDM <%s>", repository->ConvertToChar());
    } else {
      _ZDCChkRepTraceLog("Invalid List definition .. NULL PDM");
    }
    _ZDCChkRepTraceLog("Sizeof ErrorCode <%3d> Sev <%3d> ", n, _SeverityList.Size());
    _ZDCChkRepTraceLog("       FILE <%3d> TARV <%3d>", _FileFlagList.Size(), _TARVIN5FlagList.Size());
    _ZDCChkRepTraceLog("       Domain <%3d> Kwd <%3d>", _DomainList.Size(), _KeyWordList.Size());
    _ZDCChkRepTraceLeave("Invalid List definition RC=%d", result);
  }
  return result;
}

void CheckRepStaticInfo::SplitKeyWords(const ZAXUnicodeString& text,
                                       ZAXListValZAXUnicodeString& tags) noexcept {
  // The target list is not cleared, so repeated calls build a union: splitting "A,B" and then
  // "B,C" into the same list gives A, B, C. ListNames relies on this to gather the tags of many
  // rows.
  ForEachPart(text.Utf8(), [&tags](std::string_view part) {
    const ZAXUnicodeString tag(part.data(), part.size());
    if (tags.Locate(tag, 1) == 0) tags.Append(tag);
  });
}

// ---- Queries ----------------------------------------------------------------------------------------

void CheckRepStaticInfo::GetInfo(ZAXUnicodeString code, int& severity, ZAXUnicodeString& domain,
                                 int& tarvin5Flag, ZAXListValZAXUnicodeString& keywords) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:GetInfo for Error ID <%s>", code.ConvertToChar());
  // The outputs are reset before the lookup, so an unknown code leaves 0, empty text, 0 and an
  // empty list instead of old values. Since code is passed by value, this holds even if the caller
  // passes one object as both code and domain.
  severity = 0;
  domain = "";
  tarvin5Flag = 0;
  keywords.RemoveAll();
  const int row = _ErrorCodeList.Locate(code, 1);
  if (row == 0) {
    ZAX_CHKREP_TRACE(Error, "CheckRepStaticInfo:GetInfo : Cannot Locate Error ID <%s>", code.ConvertToChar());
    return;
  }
  severity = _SeverityList[row];
  domain = _DomainList[row];
  tarvin5Flag = _TARVIN5FlagList[row];
  // The keyword entry is added whole, not split: an entry "A,B" gives a list with one element.
  // Callers that need single tags can pass it to SplitKeyWords.
  keywords.Append(_KeyWordList[row]);
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:GetInfo Sev=%d - Domain=<%s>", severity,
                   domain.ConvertToChar());
}

HRESULT CheckRepStaticInfo::GetDomainAndLevelfromError(ZAXUnicodeString code, ZAXUnicodeString& domain,
                                                       int& level) noexcept {
  using namespace zax_cln_internal;
  // On failure the level is 0 but the domain keeps the caller's value. A level of 0 together with
  // S_OK means that the code was found and its domain is in no tier, so the return value must be
  // checked to tell the two apart.
  level = 0;
  const int row = _ErrorCodeList.Locate(code, 1);
  if (row == 0) {
    ZAX_CHKREP_TRACE(Warning,
                     "CheckRepStaticInfo:GetDomainAndLevelfromError Fail: <%s> "
                     "is not in the list of valid rule "
                     "codes.",
                     code.ConvertToChar());
    return E_FAIL;
  }
  domain = _DomainList[row];
  level = DomainLevel(domain);
  ZAX_CHKREP_TRACE(Log,
                   "CheckRepStaticInfo:GetDomainAndLevelfromError : %s rule - "
                   "domain is <%s> - Domainlevel is <%d>",
                   code.ConvertToChar(), domain.ConvertToChar(), level);
  return S_OK;
}

int CheckRepStaticInfo::GetListValidError(ZAXUnicodeString repository, ZAXRawCollint severities,
                                          ZAXListValZAXUnicodeString& codes) noexcept {
  // Clearing comes first, so every error return leaves an empty list. The checks run in order: 1
  // for an empty catalogue, 5 for no severities, 3 for a severity outside 0 to 3, then the results
  // of AreAllListsValid, which uses 3 and 5 for column lengths.
  codes.RemoveAll();
  if (_ErrorCodeList.Size() == 0) return 1;
  if (severities.Size() == 0) return 5;
  for (int i = 1; i <= severities.Size(); ++i) {
    if (severities[i] < 0 || severities[i] > 3) return 3;
  }
  const int valid = AreAllListsValid(&repository);
  if (valid != 0) return valid;
  // The last branch needs no test of its own, because AreAllListsValid has already turned away
  // names other than the three known ones.
  const ZAXRawCollint& flags = repository == kFile      ? _FileFlagList
                               : repository == kTarvin5 ? _TARVIN5FlagList
                                                        : _TARVINFlagList;
  for (int row = 1; row <= _ErrorCodeList.Size(); ++row) {
    // The rows form the loop and the severities are merely searched, so the result follows
    // catalogue order and a severity given twice does not add a row twice.
    if (flags[row] != 0 && severities.Locate(_SeverityList[row], 1) != 0) codes.Append(_ErrorCodeList[row]);
  }
  return 0;
}

int CheckRepStaticInfo::GetListValidErrorDomainOrKeyWordWise(ZAXUnicodeString repository,
                                                             ZAXListValZAXUnicodeString filter,
                                                             ZAXListValZAXUnicodeString& codes,
                                                             int mode) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise");
  ZAX_CHKREP_TRACE(Log, "PLM Support <%s>", repository.ConvertToChar());
  // An empty repository name gives 3 without a look at the columns. On an error return the
  // caller's list keeps its content, because it is cleared only after this check.
  const int valid = repository.IsEmpty() ? 3 : AreAllListsValid(&repository);
  if (valid != 0) {
    ZAX_CHKREP_TRACE(Error, "CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise - Rc=%d", valid);
    return valid;
  }
  codes.RemoveAll();
  // A mode other than 1 or 2 is not an error: the method returns 0 with an empty list.
  if (mode == 1 || mode == 2) {
    if (mode == 1) {
      ZAX_CHKREP_TRACE(Log, "Filter with %d Domains", filter.Size());
    } else {
      ZAX_CHKREP_TRACE(Log, "Filter with %d KeyWords", filter.Size());
    }
    const ZAXListValZAXUnicodeString& column = mode == 1 ? _DomainList : _KeyWordList;
    // The filter entries form the outer loop, so the codes come out grouped by entry. With
    // keywords "A" and "B", a row tagged "A,B" matches in both passes and its code is appended
    // twice.
    for (int f = 1; f <= filter.Size(); ++f) {
      const ZAXUnicodeString& entry = filter[f];
      for (int row = 1; row <= _ErrorCodeList.Size(); ++row) {
        // Domains must be equal to the entry, while a keyword entry may be any part of the row's
        // joined text, so "AB" also selects a row tagged "ABC".
        const int match = mode == 1 ? (column[row] == entry) : Contains(column[row], entry);
        if (match != 0) codes.Append(_ErrorCodeList[row]);
      }
    }
  }
  ZAX_CHKREP_TRACE(Leave,
                   "CheckRepStaticInfo:GetListValidErrorDomainOrKeyWordWise %d "
                   "Filtered errors",
                   codes.Size());
  return 0;
}

int CheckRepStaticInfo::AreErrorsAvailable(const int& severity, const ZAXUnicodeString& domain,
                                           const ZAXUnicodeString& keyword) noexcept {
  for (int row = 1; row <= _ErrorCodeList.Size(); ++row) {
    // All three conditions must hold in the same row; a severity from one row and a domain from
    // another do not count. The repository flags play no part, and the keyword is compared as a
    // substring.
    if (_SeverityList[row] == severity && _DomainList[row] == domain &&
        Contains(_KeyWordList[row], keyword)) {
      ZAX_CHKREP_TRACE(Log,
                       "CheckRepStaticInfo:AreErrorsAvailable Sev<%d> - "
                       "Dom<%s> - Keyw<%s>->RC=1",
                       severity, domain.ConvertToChar(), keyword.ConvertToChar());
      return 1;
    }
  }
  ZAX_CHKREP_TRACE(Warning,
                   "CheckRepStaticInfo:AreErrorsAvailable Sev<%d> - Dom<%s> - "
                   "Keyw<%s>->RC=0",
                   severity, domain.ConvertToChar(), keyword.ConvertToChar());
  return 0;
}

// There are three routes: without filters all rows contribute, with one filter the rows are tested
// directly, and with two filters all names are collected first and then tested against each pair
// of filter entries. The list must arrive empty, as the three callers ensure, since its content
// decides what counts as already listed.
void CheckRepStaticInfo::ListNames(int output, const ZAXListValZAXUnicodeString& first,
                                   const ZAXListValZAXUnicodeString& second,
                                   ZAXListValZAXUnicodeString& names) noexcept {
  // The two filter dimensions of each listing: severities and keywords for
  // domains, severities and domains for keywords, domains and keywords for
  // severities.
  const int firstDimension = output == kSeverityDimension ? kDomainDimension : kSeverityDimension;
  // For each output the two filter dimensions are the other two. Listing keywords (2), for
  // instance, gives severity (0) first and domain (1) second.
  const int secondDimension = output == kKeywordDimension ? kDomainDimension : kKeywordDimension;
  const int rows = _ErrorCodeList.Size();

  // Adds the output value(s) of a row; keyword tags go through the splitter,
  // which adds new tags only.
  const auto addValues = [&](int row) {
    if (output == kKeywordDimension) {
      SplitKeyWords(_KeyWordList[row], names);
    } else {
      names.Append(output == kDomainDimension ? _DomainList[row] : SeverityText(_SeverityList[row]));
    }
  };
  // Whether a row matches a filter of one dimension, as steps with one filter
  // compare: severity text or domain equal to an entry, or an entry equal to
  // one of the row's tags.
  const auto matches = [&](int row, int dimension, const ZAXListValZAXUnicodeString& filter) {
    if (dimension == kSeverityDimension) return filter.Locate(SeverityText(_SeverityList[row]), 1) != 0;
    if (dimension == kDomainDimension) return filter.Locate(_DomainList[row], 1) != 0;
    ZAXListValZAXUnicodeString tags;
    // The row is split into tags so that an entry has to equal a whole tag; "AB" does not match
    // "ABC" here, unlike the substring test behind the two-filter route.
    SplitKeyWords(_KeyWordList[row], tags);
    for (int f = 1; f <= filter.Size(); ++f) {
      if (tags.Locate(filter[f], 1) != 0) return true;
    }
    return false;
  };
  const auto alreadyListed = [&](int row) {
    if (output == kDomainDimension) return names.Locate(_DomainList[row], 1) != 0;
    if (output == kSeverityDimension) return names.Locate(SeverityText(_SeverityList[row]), 1) != 0;
    return false;  // tags are de-duplicated by the splitter
  };
  // This test is applied on the one-filter route; without filters, a row whose three flags are all
  // 0 still contributes its values.
  const auto appliesSomewhere = [&](int row) {
    return _FileFlagList[row] != 0 || _TARVIN5FlagList[row] != 0 || _TARVINFlagList[row] != 0;
  };

  if (first.Size() == 0 && second.Size() == 0) {
    for (int row = 1; row <= rows; ++row) addValues(row);
  } else if (first.Size() == 0 || second.Size() == 0) {
    // The filter that has entries is used together with its own dimension; mixing up the two would
    // compare, say, domains with severity texts.
    const bool useFirst = second.Size() == 0;
    const ZAXListValZAXUnicodeString& filter = useFirst ? first : second;
    const int dimension = useFirst ? firstDimension : secondDimension;
    for (int row = 1; row <= rows; ++row) {
      if (!alreadyListed(row) && appliesSomewhere(row) && matches(row, dimension, filter)) addValues(row);
    }
  } else {
    // The names are gathered from all rows and made unique before the test below, so that the
    // costly search over pairs and rows runs once per distinct name.
    for (int row = 1; row <= rows; ++row) addValues(row);
    (void)names.RemoveDuplicates();
    ZAXListValZAXUnicodeString kept;
    for (int c = 1; c <= names.Size(); ++c) {
      const ZAXUnicodeString& candidate = names[c];
      int found = 0;
      for (int i = 1; i <= first.Size(); ++i) {
        for (int j = 1; j <= second.Size(); ++j) {
          // Place the candidate and the two filter entries into severity,
          // domain and keyword.
          const ZAXUnicodeString* values[3] = {nullptr, nullptr, nullptr};
          // The output and the two filter dimensions are always 0, 1 and 2 in some order, so these
          // three assignments fill every slot and no null pointer is dereferenced below.
          values[output] = &candidate;
          values[firstDimension] = &first[i];
          values[secondDimension] = &second[j];
          // A candidate stays if at least one pair of filter entries shares a row with it. For
          // domains with severities "1" and "2" and keyword "K", the pairs (1, K) and (2, K) are
          // tried. Severities arrive as text and are turned back into numbers for the comparison.
          if (AreErrorsAvailable(SeverityNumber(*values[kSeverityDimension]), *values[kDomainDimension],
                                 *values[kKeywordDimension]) != 0) {
            found = 1;
          }
        }
      }
      if (found != 0) kept.Append(candidate);
    }
    names = kept;
  }
  (void)names.RemoveDuplicates();
}

void CheckRepStaticInfo::GetDomainNames(const ZAXListValZAXUnicodeString& severities,
                                        const ZAXListValZAXUnicodeString& keywords,
                                        ZAXListValZAXUnicodeString& domains) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:GetDomainNames");
  // The list is emptied before the check, so a failed check gives the caller no names; the reason
  // appears only in the trace.
  domains.RemoveAll();
  const int valid = AreAllListsValid(nullptr);
  if (valid != 0) {
    ZAX_CHKREP_TRACE(Error, "CheckRepStaticInfo:GetDomainNames - Rc=%d", valid);
    return;
  }
  // ListNames identifies its filters by position, so for domains the severities must come first
  // and the keywords second.
  ListNames(kDomainDimension, severities, keywords, domains);
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:GetDomainNames");
}

void CheckRepStaticInfo::GetKeyWordsNames(const ZAXListValZAXUnicodeString& severities,
                                          const ZAXListValZAXUnicodeString& domains,
                                          ZAXListValZAXUnicodeString& keywords) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:GetKeyWordsNames : list of available keywords");
  keywords.RemoveAll();
  const int valid = AreAllListsValid(nullptr);
  if (valid != 0) {
    ZAX_CHKREP_TRACE(Error, "CheckRepStaticInfo:GetKeyWordsNames - Rc=%d", valid);
    return;
  }
  // For keywords the positions mean severities first, then domains.
  ListNames(kKeywordDimension, severities, domains, keywords);
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:GetKeyWordsNames : find %d keywords", keywords.Size());
}

void CheckRepStaticInfo::GetSeveretyNames(const ZAXListValZAXUnicodeString& domains,
                                          const ZAXListValZAXUnicodeString& keywords,
                                          ZAXListValZAXUnicodeString& severities) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:GetSeveretyNames");
  severities.RemoveAll();
  const int valid = AreAllListsValid(nullptr);
  if (valid != 0) {
    ZAX_CHKREP_TRACE(Error, "CheckRepStaticInfo:GetSeveretyNames - Rc=%d", valid);
    return;
  }
  // For severities the positions mean domains first, then keywords. The results are decimal texts
  // such as "2", not numbers.
  ListNames(kSeverityDimension, domains, keywords, severities);
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:GetSeveretyNames");
}

// ---- Filters ----------------------------------------------------------------------------------------

void CheckRepStaticInfo::TakeRows(const ZAXRawCollint& rows) noexcept {
  // The argument holds row numbers counted from 1 in the present columns, and all of them must
  // exist. Their order becomes the new row order, and a number given twice yields two rows.
  const int count = rows.Size();
  ZAXListValZAXUnicodeString codes(count), domains(count), keywords(count);
  ZAXRawCollint severities(count), fileFlags(count), tarvin5Flags(count), tarvinFlags(count);
  for (int i = 1; i <= count; ++i) {
    const int row = rows[i];
    codes.Append(_ErrorCodeList[row]);
    severities.Append(_SeverityList[row]);
    fileFlags.Append(_FileFlagList[row]);
    tarvin5Flags.Append(_TARVIN5FlagList[row]);
    tarvinFlags.Append(_TARVINFlagList[row]);
    domains.Append(_DomainList[row]);
    keywords.Append(_KeyWordList[row]);
  }
  // The old columns are replaced only after all new ones are complete, because the loop above
  // still reads from them. All seven must be replaced together to keep the rows aligned.
  _ErrorCodeList = std::move(codes);
  _SeverityList = std::move(severities);
  _FileFlagList = std::move(fileFlags);
  _TARVIN5FlagList = std::move(tarvin5Flags);
  _TARVINFlagList = std::move(tarvinFlags);
  _DomainList = std::move(domains);
  _KeyWordList = std::move(keywords);
}

void CheckRepStaticInfo::FilterMainListsBasedOnAdmFile(const int& allBut,
                                                       const ZAXListValZAXUnicodeString& codes) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:FilterMainListsBasedOnAdmFile");
  ZAXRawCollint kept;
  // With rows A, B, C and the list C, X, A, the value 0 keeps rows 3 and 1, giving C, A; another
  // value keeps row 2, giving B. An empty list therefore empties the catalogue for 0 and keeps all
  // of it otherwise.
  if (allBut == 0) {
    // The listed codes, in list order, each by its first row; codes without a row are skipped.
    for (int i = 1; i <= codes.Size(); ++i) {
      // A code listed twice is found twice and so takes up two rows of the filtered catalogue.
      const int row = _ErrorCodeList.Locate(codes[i], 1);
      if (row != 0) kept.Append(row);
    }
  } else {
    // Every row but those of the listed codes, in catalogue order.
    for (int row = 1; row <= _ErrorCodeList.Size(); ++row) {
      // The test is made per row, so if a listed code occurs in several rows, all of them are
      // dropped.
      if (codes.Locate(_ErrorCodeList[row], 1) == 0) kept.Append(row);
    }
  }
  TakeRows(kept);
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:FilterMainListsBasedOnAdmFile -> %d errors", codes.Size());
}

void CheckRepStaticInfo::FilterMainListsBasedOnPDMType(const ZAXUnicodeString& repository) noexcept {
  ZAX_CHKREP_TRACE(Enter, "CheckRepStaticInfo:FilterMainListsBasedOnPDMType : Type = <%s>",
                   repository.ConvertToChar());
  const ZAXRawCollint* flags = repository == kFile      ? &_FileFlagList
                               : repository == kTarvin5 ? &_TARVIN5FlagList
                               : repository == kTarvin  ? &_TARVINFlagList
                                                        : nullptr;
  // An unknown repository name filters nothing: the catalogue stays complete instead of becoming
  // empty.
  if (flags != nullptr) {
    ZAXRawCollint kept;
    for (int row = 1; row <= _ErrorCodeList.Size(); ++row) {
      // The size test comes first so that a flag column shorter than the code column is not read
      // past its end; such rows are dropped. The flag must be exactly 1 here, whereas
      // GetListValidError accepts any non-zero flag.
      if (row <= flags->Size() && (*flags)[row] == 1) kept.Append(row);
    }
    TakeRows(kept);
  }
  ZAX_CHKREP_TRACE(Leave, "CheckRepStaticInfo:FilterMainListsBasedOnPDMType");
}

/// \file
/// The error-code catalogue: the fixed definition of every error code that a check rule can report.
///
/// A catalogue holds seven parallel 1-based columns; row r of the catalogue is element r of each:
/// the code, its severity (0 to 3), its flags (1/0) for the repositories "File", "TARVIN5" and
/// "TARVIN", its domain (application area) and its keyword entry (the display texts of its keyword
/// tags joined by ","). Every instance starts complete, as a copy of rows that the process builds once
/// from data compiled into the library (and again after the message catalogues were reloaded, see the
/// constructor), then is possibly narrowed in place by the two filters. A catalogue is a value made for
/// one computation and dropped after it.
///
/// Repository names are compared exactly, case and blanks included; callers normalise them first
/// (GetValidRepositoryName). Integer results other than HRESULT are 0 for success and a small positive
/// code otherwise. No exception leaves the class.
///
/// Threads: an instance is used by one thread at a time and has no lock. The process-wide state is
/// whether "CHECKREP_PS_UTK" was set at the first construction in the process (initialised once,
/// thread-safely; when it was, ten test rows follow the 317 rows of the main table) and the rows built
/// from it, shared under a lock.
#pragma once

#include "GUID.h"
#include "ZAXClnBaseExport.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

/// The error-code catalogue as a value: seven parallel 1-based columns, one row per error code, with its
/// queries and its two narrowing filters. Build one for a computation and drop it after.
class ZAX_CLNBASE_EXPORT CheckRepStaticInfo {
 public:
  /// Builds the whole catalogue: the main table, then the test rows when "CHECKREP_PS_UTK" was set at
  /// the first construction in the process. Each keyword entry is replaced by the display texts of its
  /// tags (messages `"CheckRepStaticInfo.<tag>"` of the catalogue "ZAXCheckReport"; a missing message
  /// gives the reader's warning text in its place). The translated rows are built at the first
  /// construction and shared with the later ones until the message catalogue cache is dropped
  /// (ZAXMsgCatalog::ResetCache or SetSearchPath), after which the next construction reads the texts
  /// again. The trace shows the same lines at every construction. Columns of unequal length end the
  /// process through ZAXFatalErrorSimple.
  CheckRepStaticInfo() noexcept;
  /// Copies the seven columns element by element.
  CheckRepStaticInfo(const CheckRepStaticInfo& other) noexcept;
  /// Replaces each column of this catalogue by a copy of the source's: afterwards this catalogue holds
  /// exactly the source's rows, however many it held before.
  CheckRepStaticInfo& operator=(const CheckRepStaticInfo& other) noexcept;
  /// Empties the seven columns, then destroys them.
  virtual ~CheckRepStaticInfo();

  // ---- Queries (they never change the catalogue) ------------------------------------------------

  /// From the first row of `code`: its severity, its domain, its "TARVIN5" flag and one keyword element
  /// holding its whole keyword entry. A code without a row gives 0, "", 0 and an empty list.
  void GetInfo(ZAXUnicodeString code, int& severity, ZAXUnicodeString& domain, int& tarvin5Flag,
               ZAXListValZAXUnicodeString& keywords) noexcept;

  /// The domain of the first row of `code` and the domain's cleaning level, 1 to 4 (0 for a domain in
  /// no tier): S_OK. E_FAIL for a code without a row: `level` is 0 and `domain` keeps its value.
  HRESULT GetDomainAndLevelfromError(ZAXUnicodeString code, ZAXUnicodeString& domain, int& level) noexcept;

  /// The codes of the rows that apply to `repository` ("File", "TARVIN5" or "TARVIN") and have one of
  /// `severities`, in catalogue order: 0. On failure `codes` is empty and the result is 1 (no rows),
  /// 5 (no severity), 3 (a severity outside 0..3), 2 (unknown repository) or a column-length code of
  /// the consistency check (3, 5 to 9).
  int GetListValidError(ZAXUnicodeString repository, ZAXRawCollint severities,
                        ZAXListValZAXUnicodeString& codes) noexcept;

  /// The codes of the rows whose domain equals a filter entry (`mode` 1) or whose keyword entry
  /// contains a filter entry as a substring (`mode` 2), filter entry by filter entry, each in catalogue
  /// order; a code is listed once for every entry it matches. Any other mode lists nothing. The
  /// repository is only validated, rows are not tested against it. Answers 0; 3 for an empty
  /// repository name, 2 for an unknown one (or a column-length code), and then `codes` is untouched.
  int GetListValidErrorDomainOrKeyWordWise(ZAXUnicodeString repository, ZAXListValZAXUnicodeString filter,
                                           ZAXListValZAXUnicodeString& codes, int mode) noexcept;

  /// \name Name listings
  /// The three name listings. Each fills its out list (emptied first) with the values of one dimension
  /// (domain, keyword tag, severity text "0".."3") that occur in rows matching two filter lists of the
  /// other two dimensions, without duplicates, in order of first occurrence:
  ///  - both filters empty: the values of every row;
  ///  - one filter given: the values of the rows that apply to some repository and match it (severity
  ///    text or domain equal to an entry, or an entry equal to one of the row's tags);
  ///  - both given: the values of every row for which some pair of entries (severity read as a number,
  ///    0 when it is no number) has a row with that severity, domain, and keyword as a substring of its
  ///    entry; repositories are not tested.
  /// Inconsistent columns give an empty list.
  ///@{

  /// Domains of rows matching severity texts `severities` and keyword display texts `keywords`.
  void GetDomainNames(const ZAXListValZAXUnicodeString& severities,
                      const ZAXListValZAXUnicodeString& keywords,
                      ZAXListValZAXUnicodeString& domains) noexcept;
  /// Keyword tags (display texts) of rows matching severity texts `severities` and `domains`.
  void GetKeyWordsNames(const ZAXListValZAXUnicodeString& severities,
                        const ZAXListValZAXUnicodeString& domains,
                        ZAXListValZAXUnicodeString& keywords) noexcept;
  /// Severity texts of rows matching `domains` and keyword display texts `keywords`.
  void GetSeveretyNames(const ZAXListValZAXUnicodeString& domains, const ZAXListValZAXUnicodeString& keywords,
                        ZAXListValZAXUnicodeString& severities) noexcept;
  ///@}

  // ---- Filters (they narrow the catalogue in place, each on what the previous one left) ----------

  /// `allBut` 0: the catalogue becomes, for each code of `codes` in list order, a copy of that code's
  /// first row (codes without a row are skipped; a code listed twice gives two rows), so an empty list
  /// leaves an empty catalogue. `allBut` non-zero: every row whose code is listed is removed.
  void FilterMainListsBasedOnAdmFile(const int& allBut, const ZAXListValZAXUnicodeString& codes) noexcept;
  /// Removes every row whose flag for `repository` ("File", "TARVIN5" or "TARVIN") is not 1; any other
  /// name removes nothing.
  void FilterMainListsBasedOnPDMType(const ZAXUnicodeString& repository) noexcept;

 protected:
  /// Builds a catalogue from the given columns as they stand (keyword entries are taken as display
  /// texts, the test rows are not added), then checks them as the public constructor does: columns of
  /// unequal length end the process through ZAXFatalErrorSimple. For catalogues crafted by tests.
  CheckRepStaticInfo(const ZAXListValZAXUnicodeString& codes, const ZAXRawCollint& severities,
                     const ZAXRawCollint& fileFlags, const ZAXRawCollint& tarvin5Flags,
                     const ZAXRawCollint& tarvinFlags, const ZAXListValZAXUnicodeString& domains,
                     const ZAXListValZAXUnicodeString& keywords) noexcept;

 private:
  friend class CheckRepStaticInfoTestPeer;

  /// 0 when every column is as long as the code column and `repository` is null or a known name.
  /// Otherwise 2 (unknown name), or the code of the last column found of another length: 3 severity,
  /// 5 "File", 6 "TARVIN5", 7 domain, 8 keyword, 9 "TARVIN". Changes nothing.
  [[nodiscard]] int AreAllListsValid(ZAXUnicodeString* repository) noexcept;
  /// Appends to `tags` the comma-separated parts of `text`, skipping empty parts and parts already in
  /// `tags`; `tags` is not emptied and parts are not trimmed.
  void SplitKeyWords(const ZAXUnicodeString& text, ZAXListValZAXUnicodeString& tags) noexcept;
  /// 1 when some row has `severity`, `domain` (exact) and `keyword` as a substring of its keyword
  /// entry, else 0.
  [[nodiscard]] int AreErrorsAvailable(const int& severity, const ZAXUnicodeString& domain,
                                       const ZAXUnicodeString& keyword) noexcept;

  /// The algorithm shared by the three name listings; `output` names the listed dimension.
  void ListNames(int output, const ZAXListValZAXUnicodeString& first,
                 const ZAXListValZAXUnicodeString& second, ZAXListValZAXUnicodeString& names) noexcept;
  /// Replaces the seven columns by copies of the given rows, in the order given (a row given twice
  /// gives two rows). The step that both filters end with.
  void TakeRows(const ZAXRawCollint& rows) noexcept;
  /// The end of both constructors: the consistency check (fatal on failure) and the Leave line.
  void CheckConstruction() noexcept;

  ZAXListValZAXUnicodeString _ErrorCodeList;
  ZAXRawCollint _SeverityList;
  ZAXRawCollint _FileFlagList;
  ZAXRawCollint _TARVIN5FlagList;
  ZAXRawCollint _TARVINFlagList;
  ZAXListValZAXUnicodeString _DomainList;
  ZAXListValZAXUnicodeString _KeyWordList;
};

/// \file
/// The check report: the one object a caller keeps for a check-and-clean run on a document.
///
/// It registers the violations found by the caller's rules (a rule object with the faulty object),
/// knows which error codes are active, watches the document for changes made by the check, writes
/// the text and HTML reports and the synthetic table of counts, and drives the clean of repairable
/// objects.
///
/// Threads: one report in use at a time, on the caller's thread. Part of the state is module-wide and
/// unlocked (the statistics lists, the HTML clean lines, the document guard, the documentation links):
/// constructing or destroying any report resets some of it, so a second report created or destroyed
/// while a first is in use disturbs the first.
///
/// Ownership: the report owns every rule handed to it, one reference on every registered object, its
/// lists, its dictionary of active codes and its name. GetRuleList and GetObjectList answer the
/// report's own lists; GetRuleListOnObject and GetRuleCodeOnObject answer new lists that the caller
/// deletes. No exception leaves the report: failures show as results, empty answers and trace lines.
#pragma once

#include "GUID.h"
#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXClnBaseExport.h"
#include "ZAXHashDicZAXUnicodeString.h"
#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

class ZAXCheckRule;
class ZAXDocument;
class ZAXListPtrZAXCheckRule;

/// The check report of one check-and-clean run: registration, active codes, guard, reports and clean.
/// One report in use at a time, on the caller's thread (see the file comment).
class ZAX_CLNBASE_EXPORT ZAXCheckReport {
 public:
  /// `name` is the report's name and the path of its report file (may be null: no name, no file);
  /// `noReportFile` non-zero turns the report file off; `fixableOnly` non-zero registers only
  /// repairable violations (2 is stored as 0 and 3 as 1). Reads "CHECKREP_MESSAGE" (message level) and
  /// the tested-rule variables, and resets the module-wide guard state.
  ZAXCheckReport(const char* name, int noReportFile, short fixableOnly) noexcept;
  /// A copy owns copies of the lists, the dictionary, the counter, the severity counts and the name,
  /// and its own reference on every registered object; the rules are owned by the source and its
  /// copies together and deleted with the last of them. Either may be destroyed first.
  ZAXCheckReport(const ZAXCheckReport& other) noexcept;
  /// Releases this report's objects and rules as its destructor would, then becomes a copy of `other` as
  /// the copy constructor makes one.
  ZAXCheckReport& operator=(const ZAXCheckReport& other) noexcept;
  /// Releases the objects, deletes the rules, and empties the module-wide statistics lists and HTML
  /// clean lines; drops the watched document.
  ~ZAXCheckReport() noexcept;

  // ---- Lifecycle and plain accessors -------------------------------------------------------------
  /// The report's own lists (null before the first registration); never deleted by the caller.
  ZAXListPtrZAXBaseUnknown* GetObjectList() noexcept;
  /// The report's own rule list (null before the first registration); never deleted by the caller.
  ZAXListPtrZAXCheckRule* GetRuleList() noexcept;
  /// A collection kept for callers; the library neither fills nor reads it. Owned by the report.
  ZAXRawCollint* GetCounter() noexcept;
  /// The four counts of listed errors by severity 0 to 3. Owned by the report.
  int* GetSeveritiesTab() noexcept;
  /// Number of successful object cleans over all runs.
  int GetCorrectedErrors() noexcept;
  /// 1 after SetForceRepair, else 0. The library gives the flag no further meaning.
  unsigned char IsRepairForced() noexcept;
  /// Records the caller's request to force the repair (IsRepairForced answers 1).
  void SetForceRepair() noexcept;
  /// Records that the caller's initialisation failed. No operation of the library reads it.
  void SetInitError() noexcept;
  /// The repository for which the active codes were last built ("" before).
  ZAXUnicodeString GetErrorRepository() noexcept;
  /// Iteration of the caller's check-and-clean loop; above 0 only repairable violations register.
  void PutCheckCleanIteration(const int& iteration) noexcept;
  /// The creation date and version of the document, printed in the date line of the reports.
  void SetCreationDateAndVersion(ZAXUnicodeString dateAndVersion) noexcept;
  /// Stream quality of the document; "K7Native" reports every error as not fixable.
  void SetSreamQuality(ZAXUnicodeString& quality) noexcept;
  /// Document whose own clean ends a clean run (may be null). No reference is taken.
  void SetDocument(ZAXBaseUnknown* document) noexcept;
  /// The handle keeps a reference on the new link manager and releases the old one.
  void SetLinkManager(ZAXBaseUnknown_var linkManager) noexcept;
  /// A new handle on the link manager (empty when none is set).
  ZAXBaseUnknown_var GetLinkManager() noexcept;
  /// Batch-tool mode as told to this report; non-zero suspends the document guard.
  void SetRUXMode(short mode) noexcept;
  /// Document watched by the guard (may be null: stops the watch). Takes a reference on it and
  /// releases the previous one.
  void SetZAXDoc(ZAXDocument* document) noexcept;
  /// Documentation addresses of the code "Basic" and of every other code (module-wide). Both are set
  /// empty when "CHECKREP_NOLINKONDOC" is set.
  void SetDocPath(ZAXUnicodeString basicDocPath, ZAXUnicodeString docPath) noexcept;

  // ---- Registering violations and querying them -------------------------------------------------
  /// Registers a violation or refuses it. Does nothing (and leaves `rule` to the caller) when `rule`
  /// or `object` is null. Otherwise takes ownership of `rule`: it is deleted at once when refused (not
  /// repairable in an iteration above 0 or in a repair-only run, inactive code, unauthorised severity,
  /// or a domain without the bit 1 or 4), else kept with a reference on `object->GetImpl(0)`.
  void AddRuleAndObject(ZAXCheckRule* rule, ZAXBaseUnknown* object) noexcept;
  /// Number of registered pairs, over all runs.
  int GetNbRules() noexcept;
  /// Number of pairs of the current run (registered since the last completed clean); with
  /// `fixableOnly` non-zero only those whose rule is repairable.
  int GetErrors(unsigned char fixableOnly) noexcept;
  /// Code of the rule at a 1-based position; "" when there is none.
  ZAXUnicodeString GetRuleCode(int position) noexcept;
  /// A new list (the caller deletes it; the rules stay the report's) of the rules of the first run of
  /// consecutive registrations on `object` (`fromEnd` 0, registration order) or of the last run
  /// (`fromEnd` non-zero, latest first; empty when the last pair is not the object's). Null for a
  /// null object.
  ZAXListPtrZAXCheckRule* GetRuleListOnObject(ZAXBaseUnknown* object, unsigned char fromEnd) noexcept;
  /// A new list, which the caller deletes, of the codes of those rules (empty for a null object).
  ZAXListValZAXUnicodeString* GetRuleCodeOnObject(ZAXBaseUnknown* object, unsigned char fromEnd) noexcept;
  /// The rule of the pair being cleaned, or null.
  ZAXCheckRule* GetCurrentRule() noexcept;
  /// The code of the pair being cleaned, "DOC_4" during the document's own clean, else "".
  ZAXUnicodeString GetCurrentCode() noexcept;

  // ---- Active error codes and severity filter ----------------------------------------------------
  /// Adds the codes valid for `repository` (normalised first), narrowed by the administrator's list
  /// and by `filter` (may be null: no narrowing). Codes active before stay active.
  void BuildListOfErrors(ZAXUnicodeString repository, ZAXListValZAXUnicodeString* filter) noexcept;
  /// Replaces the active codes by `codes`, with the companions some codes bring.
  void SetActiveErrorsList(ZAXListValZAXUnicodeString codes) noexcept;
  /// 1 when `code` is active, else 0. Also lets the document guard see the previous rule's effect.
  /// (Modules built against the earlier form, which took the code by value, still find that entry.)
  int IsActive(const ZAXUnicodeString& code) noexcept;
  /// Every active code, in the dictionary's order.
  ZAXListValZAXUnicodeString BuildListFromCustomization() noexcept;
  /// Restricts the severities that registration accepts; an empty collection changes nothing.
  void SetAuthorizedSeverities(ZAXRawCollint severities) noexcept;

  // ---- Document-modification guard --------------------------------------------------------------
  /// 0 when no rule modified the document during the check; 1 when some did (their codes in `codes`);
  /// 2 when the document was already modified before the first rule (`codes` empty).
  int IsObjModifiedInCheckMode(ZAXListValZAXUnicodeString& codes) noexcept;

  // ---- Report output ----------------------------------------------------------------------------
  /// Format codes: 0 and 3 text and HTML, 1 text only, 2 HTML only, 75186 neither; any other value
  /// selects text only (traced as a warning).
  void SetChkRepReportFormat(int format) noexcept;
  /// A copy of the HTML report (`format` non-zero) or of the text report (`format` 0). Empties the HTML
  /// report when `flush` is non-zero, else the text report.
  ZAXListValZAXUnicodeString GetReportandFlush(int format, int flush) noexcept;
  /// The report that GetReportandFlush(format, flush) answers, as one text that the caller owns: its
  /// fragments end to end, each up to its first NUL (as a C string, as the report file receives them),
  /// so the same bytes as joining the C strings of that list. Empties the same report as
  /// GetReportandFlush and writes the same trace line; no list is built.
  ZAXUnicodeString GetJoinedReportandFlush(int format, int flush) noexcept;
  /// Full check report; `mode` 0 also refills the statistics lists and ends with the synthetic report.
  void WriteAfterCheck(short mode) noexcept;
  /// Short check report: the date line, then the synthetic report or the no-error line.
  void NonVerboseWriteAfterCheck(short mode) noexcept;
  /// Documentation address of `code` ("" when none is set).
  ZAXUnicodeString GetAbsoluteErrorLink(ZAXUnicodeString code) noexcept;

  // ---- Clean --------------------------------------------------------------------------------------
  /// Cleans the pairs registered since the last completed run, ordered by cleaning level.
  void LaunchClean() noexcept;
  /// Adds a clean message to the report and to the line of the pair being cleaned.
  void AddCleanMessage(ZAXUnicodeString message) noexcept;
  /// A copy of every clean message so far; the argument has no effect.
  ZAXListValZAXUnicodeString GetAllCleanMessage(int unused) noexcept;
  /// Full clean report: banners, one line per processed pair with its clean messages, then the synthetic
  /// report of the clean (or a plain summary when it cannot be built); appended to the report file.
  void WriteAfterClean() noexcept;
  /// Short clean report: the date line, then the synthetic report or the no-error line. Writes no
  /// banner, no pair line and nothing to the report file.
  void NonVerboseWriteAfterClean() noexcept;

  // ---- Synthetic report -------------------------------------------------------------------------
  /// Appends the synthetic report of a check (`fromClean` 0) or a clean and empties the statistics
  /// lists. E_FAIL, with nothing in the text report, when the lists do not fit together.
  HRESULT WriteGlobalStatistics(int fromClean) noexcept;
  /// The text synthetic report read back from the report file, lines separated by "$"; "" when the
  /// file cannot be read.
  ZAXUnicodeString GetGlobalStat() noexcept;

  // ---- What a cleaner uses during ZAXICleanObject::Clean(report) ----------------------------------
  /// Confirms that the clean call was carried out. A cleaner that does not confirm stops the run.
  void ConfirmCleanCall() { _BaseCleanCall = 1; }
  /// 1 when this clean call must also do the document-level cleaning.
  int IsDocumentCleanCall() const { return _DocumentCleanCall; }
  /// Position of the pair being cleaned; 0 during the document's own clean call and outside a run.
  int GetCurrentIndex() const { return _CurrentIndex; }

 protected:
  /// Helpers of WriteGlobalStatistics, for derived reports. DrawBox writes the text row of one priority
  /// `level` with its two counts and the border line under it (title 7 of `titles` names the level);
  /// nothing when the text format is off.
  void DrawBox(ZAXListValZAXUnicodeString& titles, ZAXUnicodeString& level, ZAXUnicodeString& count,
               ZAXUnicodeString& value) noexcept;
  /// The two numeric cells of a synthetic-table row, `count` from column 3 and `value` from column 14.
  ZAXUnicodeString FormatGlobalStatBox(ZAXUnicodeString& count, ZAXUnicodeString& value) noexcept;
  /// The header of the synthetic table (HTML and text box) of a check (`fromClean` 0) or of a clean, from
  /// the first six `titles`, with `colour` after every "BGCOLOR=".
  void WriteBaseFormat(ZAXListValZAXUnicodeString& titles, int fromClean, ZAXUnicodeString& colour) noexcept;
  /// The text row of the code at 1-based `position` of `codes`, with its two counts; nothing when the text
  /// format is off.
  void WriteErrorStat(ZAXUnicodeString& count, ZAXUnicodeString& value, ZAXListValZAXUnicodeString& codes,
                      int position) noexcept;

 private:
  friend class ZAXCheckReportTestPeer;
  friend struct ZAXCheckReportTestingAccess;  // the testing interface's view of the sequences
  struct SharedRules;
  struct ReportSequences;

  /// Appends the whole text report to the report file (the last step of the full writers).
  void AppendTextReportToFile() noexcept;
  /// The document guard's step, taken by IsActive before it answers.
  void GuardStep(const ZAXUnicodeString& code) noexcept;
  /// The lines of the plain summary by severity ("<severity> S : count" for every severity counted),
  /// which the full writers print when the synthetic report cannot be built.
  void AppendSeveritySummary(const ZAXUnicodeString& severityLabel) noexcept;

  /// The members, in the order of the report's data model, with the values of a report that owns
  /// nothing (the constructors set what differs). Cleaners may read and set the three that are public
  /// (or use the inline operations above).
  ZAXListPtrZAXBaseUnknown* _ObjectList = nullptr;
  ZAXListPtrZAXCheckRule* _RuleList = nullptr;
  ZAXListValZAXUnicodeString* _MessageList = nullptr;
  char* _ObjectName = nullptr;

 public:
  /// Position of the pair being cleaned, 0 when none.
  int _CurrentIndex = 0;

 private:
  int _IdxToStart = 1;
  ZAXRawCollint* _Counter = nullptr;
  ZAXBaseUnknown_var _LinkManager;
  int* _SeveritiesTab = nullptr;
  int _CorrectedErrors = 0;
  int _MessageLevel = 1;
  ZAXHashDicZAXUnicodeString* _ActiveCodes = nullptr;
  ZAXBaseUnknown* _Document = nullptr;
  ZAXRawCollint* _AuthorizedSeverities = nullptr;
  ZAXUnicodeString _CreationDateAndVersion;
  short _FixableOnly = 0;
  unsigned char _ForceRepair = 0;
  unsigned char _InitError = 0;

 public:
  /// 0 when an object clean call starts; the cleaner sets it to 1 to confirm the call.
  unsigned char _BaseCleanCall = 1;
  /// 1 while the clean call that carries the document-level cleaning runs.
  unsigned char _DocumentCleanCall = 0;

 private:
  int _CheckCleanIteration = 0;
  /// The HTML and text report sequences, kept compact (never null in a live report). With the two
  /// reserved blocks it fills the room of the two fragment lists the report once held, so that the
  /// report's size and every member's offset stay those that modules were built against.
  ReportSequences* _Sequences = nullptr;
  [[maybe_unused]] unsigned char _ReservedAfterSequences[sizeof(ZAXListValZAXUnicodeString) - sizeof(void*)] =
      {};
  ZAXListValZAXUnicodeString _CleanMessages;
  int _HtmFormat = 0;
  int _TxtFormat = 1;
  alignas(ZAXListValZAXUnicodeString)
      [[maybe_unused]] unsigned char _ReservedTextSequence[sizeof(ZAXListValZAXUnicodeString)] = {};
  int _WriteReportFile = 0;
  ZAXUnicodeString _StreamQuality;
  ZAXListValZAXUnicodeString _DocModifiedCodes;
  ZAXUnicodeString _ErrorRepository;

  /// Copy bookkeeping: the rules that this report and its copies own together.
  SharedRules* _SharedRules = nullptr;
};

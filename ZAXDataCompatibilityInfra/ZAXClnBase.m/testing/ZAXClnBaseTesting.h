/// \file
/// Testing interface of the check-and-clean base library: puts the library's process-wide state back
/// as it was at load, so that a test program can run all its tests in one process, in any order and
/// repeatedly, and gives the unit tests narrow views of the module state and of the internal helpers
/// they check. Not installed and no part of the published API: the functions are exported (tests link
/// the shared library) and listed as test-only in the symbol allowlist. Not synchronised: call them
/// while no report is in use and no other thread uses the library.
#pragma once

#include "ZAXClnBaseExport.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollint.h"
#include "ZAXUnicodeString.h"

class ZAXCheckReport;
class ZAXDocument;
class ZAXOMModule;

namespace ZAXClnBaseTesting {

/// Forgets every value of the module state, as if the process had just loaded the library: the values
/// fixed at the first call (the external codes read from the environment, the catalogue's
/// test-extension switch, the document extension table) are read again at the next call; the guard,
/// the tested-rule mode, the batch-mode flags, the trace depth, the shared statistics and HTML lists,
/// the documentation links and the cached administrator's list are cleared (the guard's reference on
/// its document is released). The interfaces' meta-objects are deleted and the platform's process
/// state is reset too (ZAXPlatformTesting::ResetProcessState), so that the next dictionary lookup
/// registers both interfaces again with new meta-objects.
ZAX_CLNBASE_EXPORT void ResetModuleState() noexcept;

/// How many times GetAdminErrorList actually read an administrator's file since the last reset (a call
/// answered from the list kept for an unchanged file does not count).
ZAX_CLNBASE_EXPORT int AdminListReadCount() noexcept;

// ---- The document guard and the modes ----------------------------------------------------------

/// A copy of the guard's state and of the modes, as the module holds them now.
struct GuardState {
  ZAXUnicodeString codeUnderCheck;         ///< "NoCode", "AlreadyDirty" or the code whose check runs
  int testedRuleMode = 0;                  ///< 1 when the guard is on
  short reportRUXMode = 0;                 ///< the batch-tool mode told to a report
  ZAXDocument* checkedDocument = nullptr;  ///< the guard's document (not owned by the caller); may be null
};
ZAX_CLNBASE_EXPORT GuardState Guard() noexcept;

/// Set-up of a test that stands in for an earlier step of the library: each setter writes one value of
/// the module state as the library itself would.
ZAX_CLNBASE_EXPORT void SetCodeUnderCheck(const ZAXUnicodeString& code) noexcept;
ZAX_CLNBASE_EXPORT void SetTestedRuleMode(int mode) noexcept;
ZAX_CLNBASE_EXPORT void SetReportRUXMode(short mode) noexcept;
/// Makes `document` (may be null) the guard's document; the module takes over one reference that the
/// caller added for it (as SetZAXDoc takes one). A document held before is dropped without a release.
ZAX_CLNBASE_EXPORT void SetCheckedDocument(ZAXDocument* document) noexcept;

// ---- The statistics accumulators ---------------------------------------------------------------

/// The module's statistics accumulators (one entry per listed error, filled by the check writers and
/// the clean driver) and the HTML twin of the clean lines. The references stay valid until the
/// library is unloaded; a reset empties the lists. The HTML rows are complete as of the call: the clean
/// driver records its rows compactly and builds them when they are asked for, so ask again after a run.
struct Accumulators {
  ZAXListValZAXUnicodeString& ruleCodes;
  ZAXRawCollint& fixable;
  ZAXRawCollint& priorities;
  ZAXRawCollint& corrected;
  ZAXListValZAXUnicodeString& htmlRows;
};
/// A read-only view of the same lists.
struct AccumulatorsView {
  const ZAXListValZAXUnicodeString& ruleCodes;
  const ZAXRawCollint& fixable;
  const ZAXRawCollint& priorities;
  const ZAXRawCollint& corrected;
  const ZAXListValZAXUnicodeString& htmlRows;
};
ZAX_CLNBASE_EXPORT AccumulatorsView ReadAccumulators() noexcept;
/// The lists to edit, for a test that seeds them as earlier reports would have left them.
ZAX_CLNBASE_EXPORT Accumulators EditAccumulators() noexcept;

// ---- A report's fragment sequences -------------------------------------------------------------

/// One of the two sequences of a report's fragments.
enum class Sequence { kText, kHtml };
/// How many fragments `sequence` of `report` holds.
ZAX_CLNBASE_EXPORT int FragmentCount(const ZAXCheckReport& report, Sequence sequence) noexcept;
/// The fragments of `sequence` of `report`, in order, as a new list owned by the caller.
ZAX_CLNBASE_EXPORT ZAXListValZAXUnicodeString Fragments(const ZAXCheckReport& report,
                                                        Sequence sequence) noexcept;
/// Appends `fragment` to `sequence` of `report`, as a writer would; answers the new count.
ZAX_CLNBASE_EXPORT int AppendFragment(ZAXCheckReport& report, Sequence sequence,
                                      const ZAXUnicodeString& fragment) noexcept;
/// Replaces every fragment of `sequence` of `report` by the entries of `fragments`.
ZAX_CLNBASE_EXPORT void ReplaceFragments(ZAXCheckReport& report, Sequence sequence,
                                         const ZAXListValZAXUnicodeString& fragments) noexcept;
/// Builds into `report`'s message list the text lines of its clean runs that it still records compactly
/// (they are built when read), so that a test can read the list itself.
ZAX_CLNBASE_EXPORT void BuildCleanLines(ZAXCheckReport& report) noexcept;

// ---- The writers' vocabulary -------------------------------------------------------------------
// The internal helpers from which the writers build their fragments, reached one to one.

/// The built-in text of the report catalogue's `key` (the text a writer uses when the catalogue does
/// not load), or null for a key without one. Static storage.
ZAX_CLNBASE_EXPORT const char* BuiltinReportText(const char* key) noexcept;
/// The severity as the writers clamp it to a level (0 to 3), and the colour of a clamped level.
ZAX_CLNBASE_EXPORT short ClampSeverity(int severity) noexcept;
ZAX_CLNBASE_EXPORT const char* SeverityColour(short clampedSeverity) noexcept;
/// `value` with & < > " ' written as HTML entities.
ZAX_CLNBASE_EXPORT ZAXUnicodeString HtmlEscape(const ZAXUnicodeString& value) noexcept;
/// `number` as printf "%<width>d" writes it.
ZAX_CLNBASE_EXPORT ZAXUnicodeString NumText(int number, int width) noexcept;
/// The fragment a writer joins from the pieces `<A HREF="`, `value` escaped, `">`, `value` as is and
/// the number 12 at width 4: one join of every kind of piece.
ZAX_CLNBASE_EXPORT ZAXUnicodeString JoinLinkPieces(const ZAXUnicodeString& value) noexcept;
/// The banner colour read from the resource catalogue ("YELLOW" when it gives nothing).
ZAX_CLNBASE_EXPORT ZAXUnicodeString BannerColour() noexcept;
/// The date line of a report for `creationDateAndVersion` (today's date when empty).
ZAX_CLNBASE_EXPORT ZAXUnicodeString DateLine(const ZAXUnicodeString& creationDateAndVersion,
                                             bool forHtml) noexcept;

// ---- The interfaces' registration --------------------------------------------------------------

/// The module's one ZAXOMModule object (owned by the module).
ZAX_CLNBASE_EXPORT ZAXOMModule& InterfaceModule() noexcept;
/// The registration functions of ZAXICheckObject and ZAXICleanObject, run as the module table runs
/// them; each answers the module object.
ZAX_CLNBASE_EXPORT ZAXOMModule* RegisterCheckObjectInterface() noexcept;
ZAX_CLNBASE_EXPORT ZAXOMModule* RegisterCleanObjectInterface() noexcept;

}  // namespace ZAXClnBaseTesting

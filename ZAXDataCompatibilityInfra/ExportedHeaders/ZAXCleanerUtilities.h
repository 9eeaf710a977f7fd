/// \file
/// Free functions of the check-and-clean facility for the batch tool: batch mode, repository names,
/// the administrator's error list, message texts, document file names, the document stamp and the
/// files of a root document.
#pragma once

#include "ZAXClnBaseExport.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXString.h"
#include "ZAXUnicodeString.h"

class ZAXDocument;

/// The message `key` of the catalogue `catalog` with `count` parameters of `params` substituted (no
/// parameter when `params` is null). When the catalogue yields no text, answers the visible warning
/// "Warning: No " + key + " tag in " + catalog + " ZAXNls file ...". Writes no trace line.
ZAX_CLNBASE_EXPORT ZAXUnicodeString read_ChkRepMsg(ZAXString key, ZAXString catalog, ZAXUnicodeString* params,
                                                   int count) noexcept;

/// Stores the process-wide batch-mode flag (any value, kept as given) and traces "activation" for 1,
/// "Des-activation" otherwise. The flag is a plain byte: callers on several threads order the accesses.
ZAX_CLNBASE_EXPORT void SetRUXMode(unsigned char mode) noexcept;
/// The value last given to SetRUXMode, 0 before the first call.
ZAX_CLNBASE_EXPORT unsigned char IsRUXRunning() noexcept;

/// Removes every blank from `name` and maps it, case-sensitively, onto a repository name of the
/// error-code catalogue: "ORVEX", "" and "File" become "File"; "PLM1", "IPD" and "TST" become
/// "TARVIN5" (S_OK). Any other name stays as it is without its blanks (E_FAIL), "TARVIN5" and
/// "TARVIN" included.
ZAX_CLNBASE_EXPORT long GetValidRepositoryName(ZAXUnicodeString& name) noexcept;

/// Reads the administrator's error-list file named by "CHECKREP_ERROR_LIST". `codes` is emptied, then
/// receives the codes read, in file order with their duplicates; `allBut` is set to 1 when the file
/// holds an "AllBut" line (any case) and is otherwise left as the caller set it. An unset variable or
/// a file that cannot be opened (a directory counts as one) leaves `codes` empty.
/// The file is read in pieces of at most 6 characters, each ending after a newline: every piece,
/// without its newlines and blanks and in upper case, is "ALLBUT" or, when 5 or 6 characters long, a
/// code; other pieces are skipped. A CR LF line end reads as one newline; a NUL byte ends the text of
/// its piece. The file is outside input: any content is read safely.
ZAX_CLNBASE_EXPORT void GetAdminErrorList(int& allBut, ZAXListValZAXUnicodeString& codes) noexcept;

/// 0 when `name` (a path may precede it; null counts as no match) ends with none of the document
/// extensions, compared without regard to case, or is nothing but the extension; otherwise 1, or the
/// extension's position 1 to 9 when `wantPosition` is non-zero. The extension table is fixed at the
/// first call (also when its name is null): `withModel` of that call decides whether ".MODEL" is
/// position 6; later calls pass it in vain. `name` is only read.
/// The table is built under the language's thread-safe static initialisation, so concurrent first
/// calls are safe (one of their `withModel` values wins).
ZAX_CLNBASE_EXPORT short IsFileValid(char* name, short wantPosition, short withModel) noexcept;

/// Stamps `document` with the product level that processed it: the 16-bit property "LastRUXLevel" of
/// the property set "ZAXSummaryInformation" (reused when it exists, created otherwise). Answers S_OK,
/// or E_FAIL for a null document, one without a descriptor, or one whose property set can be neither
/// opened nor created. The stamp is level * 100 + sub-level of the platform's product-level record,
/// computed in 16 bits, or 0 when that query fails. Every interface obtained is released before the
/// return, on every path. Does not save the document.
ZAX_CLNBASE_EXPORT long MarkAfterRUX(ZAXDocument* document) noexcept;

/// A new list, owned by the caller (who deletes it), holding the files to process for the root
/// document: the root itself. Null only when the list cannot be allocated.
ZAX_CLNBASE_EXPORT ZAXListValZAXUnicodeString* OrderFilesForRootDoc(ZAXUnicodeString root) noexcept;

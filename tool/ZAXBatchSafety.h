// The data safety of a batch run: where its outputs go, the checks made before any document is
// touched (no output is a document or a backup, every output writable), the claim on a document
// before it is cleaned (lock, hard links), and the write-back of a cleaned document (atomic save, or
// the diff of a dry run).
//
// Used on the caller's thread. Messages name the file and carry the system's reason.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZAXBatchRun.h"
#include "ZAXSafeFile.h"

// A whole output file of a run named on the command line: the option (for messages) and the path
// (empty: not written).
struct ZAXBatchNamedOutput {
  std::string option;
  std::string path;
};

// The default output folder of a run, relative to the current folder: a new
// "zaxbatchclean-out/<YYYYmmdd-HHMMSS>-<pid>" per run.
std::string ZAXBatchDefaultOutputDir();

// Every file a run writes, prepared before the first document is read: the report files (one per
// document in the output folder, or the one --report file) and the whole outputs (HTML page, SARIF
// log, JSON result). Each is
// written through a temporary file renamed into place once complete, so a new run never appends to an
// old run's report and a failed run leaves the old files whole.
class ZAXBatchRunOutputs {
 public:
  ZAXBatchRunOutputs() = default;
  ZAXBatchRunOutputs(const ZAXBatchRunOutputs&) = delete;
  ZAXBatchRunOutputs& operator=(const ZAXBatchRunOutputs&) = delete;
  // Removes the uncommitted temporary files, then closes the output folder.
  ~ZAXBatchRunOutputs();
  // Plans the outputs of `documents`, refuses any that is one of the documents or of their backups
  // (by file identity, and by name for backups still to come), creates the output folder and a
  // temporary file for every output, except the reports after the first in an output folder this run
  // created (ZAXOutputFile::PlanNew: their files are made when written). Answers true; false with
  // `error` set (a usage error: nothing was read or changed). `reportOption` and any whole output's
  // path may be empty (not written).
  //
  // With `unfinishedFolder`, an output folder this run makes (the default one, or an --output-dir that
  // does not exist) is made under a name that says it is unfinished (ZAXUnfinishedFolder) and each report
  // is created in it directly under its final name; Finish publishes the folder under its final name.
  // The report paths (ReportFinalPath) are the final ones either way.
  [[nodiscard]] bool Prepare(const std::vector<std::string>& documents, const std::string& outputDir,
                             const std::string& reportOption, const std::vector<ZAXBatchNamedOutput>& wholes,
                             std::string& error, bool unfinishedFolder = false);
  const std::string& OutputDir() const { return _outputDir; }
  // True when the reports are one shared --report file, which the library appends every document's
  // report to (ReportWritePath, FinishSharedReport); false when each document has a report of its own
  // in the output folder, which the tool writes whole (WriteReport).
  bool SharedReport() const { return _shared; }
  // The file the library appends the reports to (a temporary file). REQUIRES: SharedReport().
  const std::string& ReportWritePath(std::size_t index) const;
  // The name the report of document `index` has once the run commits it.
  const std::string& ReportFinalPath(std::size_t index) const;
  // Counts `expectedBytes`, the least the library appended for one more document, into the shared
  // --report file, which Finish commits (a shorter file was cut by a write failure). REQUIRES:
  // SharedReport().
  void FinishSharedReport(unsigned long long expectedBytes) { _sharedExpected += expectedBytes; }
  // Writes `text` as the whole report of document `index` and commits it (as a new file, synced by
  // Finish, unless one is in its place). False with `error` set. REQUIRES: !SharedReport().
  [[nodiscard]] bool WriteReport(std::size_t index, const std::string& text, std::string& error);
  // WriteReport of the `count` pieces of `parts` end to end. REQUIRES: !SharedReport().
  [[nodiscard]] bool WriteReportParts(std::size_t index, const std::string_view* parts, std::size_t count,
                                      std::string& error) {
    return _reports[index]->WritePartsAndCommit(parts, count, error);
  }
  // Writes `text` as the whole content of output `index` of `wholes` (nothing for an empty path).
  [[nodiscard]] bool WriteWhole(std::size_t index, const std::string& text, std::string& error);
  // Commits the shared --report file, or makes the reports committed into the output folder durable
  // (they were renamed into place unsynced, as new files), or publishes the unfinished output folder
  // (synced, then renamed to its final name without replacing anything). Called before the run reports
  // success. False with `error` set.
  [[nodiscard]] bool Finish(std::string& error);

 private:
  [[nodiscard]] bool PrepareReport(const std::string& name, bool deferSync, std::string& error);
  [[nodiscard]] bool MakeOutputFolder(const std::string& outputDir, bool unfinishedFolder, bool& created,
                                      std::string& error);
  std::string _outputDir;
  std::unique_ptr<ZAXUnfinishedFolder> _unfinished;  // the folder made unfinished, or null
  int _outputDirFd = -1;  // the output folder this run created, open while its reports are planned
  bool _shared = false;
  unsigned long long _sharedExpected = 0;
  std::vector<std::unique_ptr<ZAXOutputFile>> _reports;
  std::vector<std::unique_ptr<ZAXOutputFile>> _wholes;  // null for an output not written
};

// Claims the document `path` for a clean: locks it (held by `lock` until it goes) and refuses it when
// it has other hard links (unless `allowHardLinks`). Once locked, removes the temporary files an
// interrupted save left beside it (ZAXSafeRemoveSaveLeftovers), a line each in `notes`. Answers true;
// false with `why` set (another process holds the lock, the hard links, or the system's reason).
[[nodiscard]] bool ZAXBatchClaimDocument(const std::string& path, bool allowHardLinks, ZAXDocumentLock& lock,
                                         std::string& why, std::vector<std::string>& notes);

// Writes a cleaned document back to `path`, its whole new content written by `writer` (the module's
// save) into a file the tool made: with settings.diff into a temporary file outside the documents'
// folders, read back into result.diffText (a unified diff against `path`), nothing changed; otherwise
// the atomic save (backup unless !settings.backup), filling result.saved, saveNote or saveError.
void ZAXBatchWriteBack(const ZAXBatchSettings& settings, const std::string& path, const ZAXSafeWriter& writer,
                       ZAXBatchDocumentResult& result);

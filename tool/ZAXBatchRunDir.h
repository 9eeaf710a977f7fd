// The run folder of a sharded batch run, as one task of it sees it.
//
//   DIR/task-K-of-N/            the task's own folder; no other task writes in it
//     records.jsonl             the task's records, one a line, appended: a document's record with
//                               "complete": false just before its save, and its complete record once
//                               the document is done (the last line of a document is the one that counts)
//     task.json                 the task's settings and status, written when it ends
//     reports/                  the report files (the task's output folder; --output-dir by base name)
//     <report, SARIF, HTML, JSON>  --report, --sarif, --html, --json files of the task (base names)
//     log.out, log.err          the task's output, when the job script or --jobs sends it there
//
// Each record is one write of one whole line to the file, which the task keeps open (O_APPEND), so
// a kill leaves every record whole; records are made durable in groups: once a second, every 256
// records and before task.json (syncfs). After a power loss the last lines may be missing or cut; a
// line without its newline, or that is not a record, counts as none (merge and --resume), and a
// resumed task does those documents again. task.json is written only when every record of the task
// is durable. Run folders of earlier versions keep one file per record (records/<h>.json, h: XXH3-64
// of the relative path) and a journal (journal.jsonl: the record before a save, then {"done": path});
// the merge and --resume still read them, and a resumed task appends its new records to records.jsonl.
//
// A document's record is written only after its report is written and its save is over; with
// --resume, a document whose complete record names it and whose content still has the record's hash
// is not processed again. The run's root, to which records' paths are relative, is the task's
// current folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZAXBatchOutputs.h"
#include "ZAXBatchRecord.h"
#include "ZAXBatchRun.h"
#include "ZAXBatchShard.h"

namespace CLI {
class App;
}

// The options of sharded and parallel runs, as the command line gave them.
struct ZAXBatchParallelOptions {
  std::string shard;   // --shard K/N or auto; empty: the whole list
  int shardCount = 0;  // --shard-count, the N of an indexed job (JOB_COMPLETION_INDEX)
  std::string runDir;  // --run-dir
  bool resume = false;
  int jobs = 0;              // --jobs; 0: no worker processes
  std::string documentList;  // --document-list: read the run's list from it, or write it there first
  bool listOnly = false;     // --list-only: stop once the document list is made (or read)
};

// Adds --shard, --shard-count, --run-dir, --resume, --jobs, --document-list and --list-only to `app`,
// filling `options`.
void ZAXBatchAddParallelOptions(CLI::App& app, ZAXBatchParallelOptions& options);

// Makes SIGINT and SIGTERM ask the process to stop rather than end it (each handler installed with
// SA_RESTART, so that a document's reads and writes are not cut by EINTR); a signal the process
// ignores, as a background job ignores SIGINT, stays ignored. Called by a task with a run folder and by
// the --jobs parent; a plain run keeps the signals' default actions.
void ZAXBatchCatchStopSignals();

// The first stop signal received since ZAXBatchCatchStopSignals, or 0 when none.
int ZAXBatchStopSignal();

// How many stop signals were received (the --jobs parent kills its workers at the second).
int ZAXBatchStopSignalCount();

// When a stop signal was received, ends the process by that signal with its default action, so that
// the caller (a shell loop, the --jobs parent, Slurm) sees how it ended; otherwise returns.
void ZAXBatchRaiseStopSignal();

// The task of a (possibly) sharded run. Without --shard and --run-dir it selects every document and
// processes it as a plain run does.
class ZAXBatchTask {
 public:
  ZAXBatchTask() = default;
  ZAXBatchTask(const ZAXBatchTask&) = delete;
  ZAXBatchTask& operator=(const ZAXBatchTask&) = delete;
  ~ZAXBatchTask();

  // Checks `options` and, with a run folder, creates the task's folder and points the run's --report,
  // --sarif, --html and --json files (`settings.reportFile`, `sarifFile`, `htmlFile`, `jsonFile`) and
  // the output folder of the report files (`outputDir`, default `reports`) into it.
  // Answers false with a one-line `error` (a usage error) when an option is invalid or the folder cannot be
  // made.
  bool Open(const ZAXBatchParallelOptions& options, ZAXBatchSettings& settings, std::string& sarifFile,
            std::string& htmlFile, std::string& jsonFile, std::string& outputDir, std::string& error);

  // The positions, in a list of `documents`, of this task's documents, in order.
  std::vector<std::size_t> Select(std::size_t documents) const {
    std::vector<std::size_t> positions;
    const std::size_t end = ZAXBatchShardStart(shard_.index + 1, shard_.count, documents);
    for (std::size_t p = ZAXBatchShardStart(shard_.index, shard_.count, documents); p < end; ++p)
      positions.push_back(p);
    return positions;
  }

  // With --resume: answers false with a one-line `error` when a record an earlier attempt left in the
  // task's folder names another document than the run's list `all` holds at its position, or a
  // position that is not this task's: the attempt had another list, or another version dealt it
  // otherwise, and resuming would do documents twice or not at all.
  bool RecordsFitTheList(const std::vector<std::string>& all, std::string& error) const;

  // With --resume: true when the document at `position` (`path`) was done by an earlier attempt of
  // this task and is unchanged since; its recorded result is put in `result`. A journal line written
  // just before a save whose document has changed since is completed here (the save took place).
  bool Resumed(std::size_t position, const std::string& path, ZAXBatchDocumentResult& result);

  // Processes one document (ZAXBatchProcess) and, with a run folder, writes its record.
  ZAXBatchDocumentResult Process(const ZAXBatchSettings& settings, std::size_t position,
                                 const std::string& path);

  // Ends a task stopped by a signal after `done` of its `documents`: makes the records written so far
  // durable, writes no task.json (the merge calls the task unfinished) and says on standard error how
  // many documents were done and that --resume finishes the rest. Answers the exit status, 2.
  int Stopped(std::size_t done, std::size_t documents);

  // With a run folder, writes task.json: the settings and rule texts (`texts`, of the loaded modules)
  // that the merge's writers need, the size of the run's list (`documents`), the task's status. Answers
  // false with `error` when that or a record could not be written (the run's status is then 2).
  bool Finish(const ZAXBatchSettings& settings, const std::vector<ZAXBatchRuleText>& texts,
              std::size_t documents, int status, std::string& error);

  // The task's folder; empty without --run-dir.
  const std::string& Folder() const { return folder_; }

 private:
  std::string RecordPath(const std::string& relativePath) const;
  bool OpenRecords(std::string& error);
  void ReadOldJournal();
  void SyncRecords();
  std::string RelativePath(const std::string& path) const;
  void Append(const ZAXBatchRecord& record) { Append(record, record.result); }
  void Append(const ZAXBatchRecord& record, const ZAXBatchDocumentResult& result);
  bool ResumedFromOldFile(const std::string& relative, const std::string& hash,
                          ZAXBatchDocumentResult& result);

  ZAXBatchShard shard_;
  bool resume_ = false;
  std::string root_;    // absolute, the current folder at Open
  std::string folder_;  // DIR/task-K-of-N, absolute
  std::string recordError_;
  int recordsFd_ = -1;  // records.jsonl, appended
  // --resume: the last record of each document in records.jsonl, by relative path.
  std::unordered_map<std::string, ZAXBatchRecord> records_;
  bool oldRecords_ = false;                        // --resume: the folder has an earlier version's records/
  std::map<std::string, ZAXBatchRecord> journal_;  // --resume: an earlier version's journal, pending saves
  int processed_ = 0;
  int resumed_ = 0;
  int unsynced_ = 0;  // records written since the last sync
  std::chrono::steady_clock::time_point lastSync_ = std::chrono::steady_clock::now();
};

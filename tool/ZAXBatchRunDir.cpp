// The run folder of a sharded batch run.
#include "ZAXBatchRunDir.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

void ZAXBatchAddParallelOptions(CLI::App& app, ZAXBatchParallelOptions& options) {
  app.add_option("--shard", options.shard,
                 "Process only the K-th of N parts of the document list (K/N, or auto from a Slurm array "
                 "task or JOB_COMPLETION_INDEX)");
  app.add_option("--shard-count", options.shardCount, "N of --shard auto under JOB_COMPLETION_INDEX")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--run-dir", options.runDir,
                 "Run folder: the task writes its records, results and report files in DIR/task-K-of-N");
  app.add_flag("--resume", options.resume,
               "With --run-dir: skip the documents this task already did and that are unchanged since");
  app.add_option("--jobs", options.jobs, "Run N worker processes and merge their results")
      ->check(CLI::Range(1, 4096));
}

bool ZAXBatchTask::Open(const ZAXBatchParallelOptions& options, ZAXBatchSettings& settings,
                        std::string& sarifFile, std::string& htmlFile, std::string& error) {
  if (!options.shard.empty() &&
      !ZAXBatchParseShard(options.shard, options.shardCount, ZAXBatchProcessEnvironment(), shard_, error)) {
    return false;
  }
  if (options.resume && options.runDir.empty()) {
    error = "--resume needs --run-dir";
    return false;
  }
  resume_ = options.resume;
  if (options.runDir.empty()) return true;
  std::error_code failure;
  root_ = fs::current_path(failure).string();
  if (failure) {
    error = "cannot read the current folder: " + failure.message();
    return false;
  }
  folder_ = (fs::absolute(options.runDir, failure) / ZAXBatchShardName(shard_)).lexically_normal().string();
  fs::create_directories(fs::path(folder_) / "records", failure);
  if (failure) {
    error = "cannot make run folder '" + folder_ + "': " + failure.message();
    return false;
  }
  if (resume_) {
    // Temporary files of a record write that a killed attempt left: this task alone writes here.
    for (fs::directory_iterator it(fs::path(folder_) / "records", failure), end; !failure && it != end;
         it.increment(failure)) {
      if (it->path().filename().string().find(".tmp.") != std::string::npos) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
      }
    }
    failure.clear();
  }
  auto inFolder = [&](std::string& file) {
    if (!file.empty()) file = (fs::path(folder_) / fs::path(file).filename()).string();
  };
  inFolder(settings.reportFile);
  inFolder(sarifFile);
  inFolder(htmlFile);
  return true;
}

std::string ZAXBatchTask::RelativePath(const std::string& path) const {
  std::error_code failure;
  const fs::path absolute = fs::absolute(path, failure).lexically_normal();
  return absolute.lexically_relative(root_).string();
}

std::string ZAXBatchTask::RecordPath(const std::string& relativePath, bool pending) const {
  return folder_ + "/records/" + ZAXBatchHashText(relativePath) + (pending ? ".pending.json" : ".json");
}

void ZAXBatchTask::Write(const std::string& path, const ZAXBatchRecord& record) {
  std::string error;
  if (!ZAXBatchWriteFileAtomically(path, ZAXBatchRecordToJson(record), error) && recordError_.empty()) {
    recordError_ = "cannot write record '" + error + "'";
  }
}

bool ZAXBatchTask::Resumed(std::size_t position, const std::string& path, ZAXBatchDocumentResult& result) {
  if (!resume_ || folder_.empty()) return false;
  const std::string relative = RelativePath(path);
  std::string text, error, hash;
  ZAXBatchRecord record;
  auto load = [&](bool pending) {
    return ZAXBatchReadFile(RecordPath(relative, pending), text, error) &&
           ZAXBatchRecordFromJson(text, record, error) && record.relativePath == relative &&
           record.complete != pending;
  };
  if (!ZAXBatchHashFile(path, hash, error)) return false;  // processed again: the run reports the error
  if (load(false) && record.hashAfter == hash) {
    ::unlink(RecordPath(relative, true).c_str());  // left when killed between the record and this unlink
    result = std::move(record.result);
    ++resumed_;
    return true;
  }
  // A record left just before a save: when the content changed, the save took place (it is atomic,
  // so the document is the whole cleaned version) and only the record's completion was lost.
  if (load(true) && record.hashBefore != hash) {
    record.hashAfter = hash;
    record.complete = true;
    record.position = static_cast<long long>(position);
    Write(RecordPath(relative, false), record);
    ::unlink(RecordPath(relative, true).c_str());
    result = std::move(record.result);
    ++resumed_;
    return true;
  }
  return false;
}

ZAXBatchDocumentResult ZAXBatchTask::Process(const ZAXBatchSettings& settings, std::size_t position,
                                             const std::string& path) {
  if (folder_.empty()) return ZAXBatchProcess(settings, path);
  ++processed_;
  ZAXBatchRecord record;
  record.position = static_cast<long long>(position);
  record.relativePath = RelativePath(path);
  std::string error;
  (void)ZAXBatchHashFile(path, record.hashBefore, error);  // an unreadable file: the process says why
  const std::string pending = RecordPath(record.relativePath, true);
  ZAXBatchSettings withRecord = settings;
  withRecord.beforeSave = [&](const ZAXBatchDocumentResult& soFar) {
    record.result = soFar;
    record.result.checkText.clear();
    record.result.cleanText.clear();
    record.hashAfter = record.hashBefore;
    Write(pending, record);
  };
  ZAXBatchDocumentResult result = ZAXBatchProcess(withRecord, path);
  record.result = result;
  record.result.checkText.clear();
  record.result.cleanText.clear();
  record.hashAfter = record.hashBefore;
  if (settings.clean && result.error.empty()) (void)ZAXBatchHashFile(path, record.hashAfter, error);
  record.complete = true;
  Write(RecordPath(record.relativePath, false), record);
  ::unlink(pending.c_str());
  return result;
}

bool ZAXBatchTask::Finish(const ZAXBatchSettings& settings, std::size_t documents, int status,
                          std::string& error) {
  if (folder_.empty()) return true;
  if (!recordError_.empty()) {
    error = recordError_;
    return false;
  }
  const nlohmann::json task = {{"task", 1},
                               {"index", shard_.index},
                               {"count", shard_.count},
                               {"documents", documents},
                               {"processed", processed_},
                               {"resumed", resumed_},
                               {"root", root_},
                               {"clean", settings.clean},
                               {"html", settings.html},
                               {"docPath", settings.docPath},
                               {"basicDocPath", settings.basicDocPath},
                               {"activeCodes", ZAXBatchActiveCodes(settings)},
                               {"status", status}};
  if (!ZAXBatchWriteFileAtomically(folder_ + "/task.json",
                                   task.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                   error)) {
    error = "cannot write '" + error + "'";
    return false;
  }
  return true;
}

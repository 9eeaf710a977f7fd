// The per-document record of a sharded batch run: the proof that one document was done, with what is
// needed to print the summary and to write the SARIF, JSON and HTML outputs of the whole run without
// opening the document again.
//
// A task keeps its records as lines of one file that only it appends to (ZAXBatchRunDir.h); run
// folders of earlier versions hold one JSON file per record instead, which the readers still take.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "ZAXBatchRun.h"

// One document of a sharded run.
struct ZAXBatchRecord {
  long long position = -1;        // place of the document in the run's whole (sorted) document list
  std::string relativePath;       // the document's path relative to the run's root, normalised
  std::string hashBefore;         // XXH3-64 of the content when the task took it, 16 hexadecimal digits
  std::string hashAfter;          // of the content the task left (after the save; = hashBefore otherwise)
  bool complete = false;          // false: written just before the save, the save may or may not have run
  ZAXBatchDocumentResult result;  // checkText and cleanText are not kept (the report files hold them)
};

// The record as one line of JSON. Invalid UTF-8 in any text is written as U+FFFD, never an error.
std::string ZAXBatchRecordToJson(const ZAXBatchRecord& record);

// The same line for `record` with `result` as its result (`record.result` is not read): a task writes
// a document's record from the result it holds, without a copy of it.
std::string ZAXBatchRecordToJson(const ZAXBatchRecord& record, const ZAXBatchDocumentResult& result);

// The record as a JSON value (the object that ZAXBatchRecordToJson writes).
nlohmann::json ZAXBatchRecordValue(const ZAXBatchRecord& record);

// One violation as the JSON object that records and cache entries hold.
nlohmann::json ZAXBatchViolationValue(const ZAXBatchViolation& violation);

// Reads a violation written by ZAXBatchViolationValue into `violation`; throws nlohmann's exceptions
// on a malformed one (callers catch them and refuse the whole record or entry).
void ZAXBatchViolationFromValue(const nlohmann::json& value, ZAXBatchViolation& violation);

// Reads a record written by ZAXBatchRecordToJson into `record`. Answers false with a one-line
// `error` when `text` is no such record (not JSON, a field missing or of another type).
bool ZAXBatchRecordFromJson(const std::string& text, ZAXBatchRecord& record, std::string& error);

// Reads a well-formed record (any key order, whitespace, escapes, unknown keys) into `record` without
// building a JSON tree, for the merge of large runs. Answers false, leaving `record` as it was, on
// anything else (malformed, a field missing, repeated or of another type, a number with a fraction or
// out of range, invalid UTF-8), which ZAXBatchRecordFromJson then judges with the tree.
bool ZAXBatchReadRecordDirect(std::string_view text, ZAXBatchRecord& record);

// The name of a task's records file in its folder: one record (ZAXBatchRecordToJson) a line.
inline constexpr std::string_view kZAXBatchRecordsFile = "records.jsonl";

// The whole lines of `text` (each ended by '\n', which is left out), in order. A last line without
// its '\n', as a kill or a power loss may leave, is not one of them.
std::vector<std::string_view> ZAXBatchWholeLines(std::string_view text);

// XXH3-64 of `bytes`, as 16 lowercase hexadecimal digits.
std::string ZAXBatchHashText(std::string_view bytes);

// XXH3-64 of the content of the file `path` into `hex`. Answers false with `error` (naming the file)
// when it cannot be read.
bool ZAXBatchHashFile(const std::string& path, std::string& hex, std::string& error);

// Reads the whole file `path` into `text`; false with `error` naming the file when it cannot.
bool ZAXBatchReadFile(const std::string& path, std::string& text, std::string& error);

// Replaces (or creates) `path` with `text` so that no process ever sees a part of it, whatever is
// killed: writes a uniquely named temporary file beside it, fsyncs it (with `sync`), renames it over
// `path` and fsyncs the folder (with `sync`). Without `sync` the caller makes the file durable later
// (ZAXBatchSyncFolder): until then a power loss may leave it missing or empty, never half of another
// content. A symbolic link `path` stays a link (its target is replaced); a `path` that is no regular
// file (a device such as /dev/null, a FIFO) is written in place, never replaced. Answers false with
// `error` naming the file on any failure, leaving `path` as it was and no temporary file.
bool ZAXBatchWriteFileAtomically(const std::string& path, const std::string& text, std::string& error,
                                 bool sync = true);

// ZAXBatchWriteFileAtomically of the concatenation of `pieces` (which it never builds: a large output
// made in parts is written as it is).
bool ZAXBatchWriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                                 std::string& error, bool sync = true);

// Makes every file written so far on the file system of `folder` durable (syncfs). False when the
// folder cannot be opened or the sync fails.
bool ZAXBatchSyncFolder(const std::string& folder);

// The walk of a folder given on a batch run's command line: the documents under it, found with a few
// system calls per folder; and the document list file that lets the tasks of a sharded run read the
// list one walk made instead of each walking the whole archive.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Appends to `found` the path of every file under `folder` (at any depth) that is a regular file,
// symbolic links to files followed, and for whose path `keep` answers true, in the order the folders
// list them (callers sort). Paths are `folder` joined to the names below it with '/' (no second '/'
// after a `folder` that ends in one), as std::filesystem::recursive_directory_iterator composes them;
// links to folders are not entered, and "." and ".." are skipped, as it does. Answers the first
// failure as the tool's loop over that iterator did (a folder that cannot be opened or read) and stops
// there; an empty code when the walk ended. A link whose target's status cannot be taken (dangling,
// a loop) is no file, as there.
std::error_code ZAXBatchWalkFolder(const std::string& folder,
                                   const std::function<bool(const std::string& path)>& keep,
                                   std::vector<std::string>& found);

// The document list file (--document-list): NUL-terminated entries, "zaxbatchclean document list 1",
// the folder the paths are relative to (the maker's current folder, absolute), the number of
// command-line paths it was made from and those paths, then the documents in the run's order. Paths
// may hold any byte but NUL, newlines included.
struct ZAXBatchDocumentList {
  std::string folder;
  std::vector<std::string> inputs;
  std::vector<std::string> documents;
};

// The bytes of `list`'s file.
std::string ZAXBatchDocumentListText(const ZAXBatchDocumentList& list);

// Reads the list file `path` into `list`. False with `error` naming the file when it cannot be read,
// is not such a list or is cut short (its last entry without its NUL).
bool ZAXBatchReadDocumentList(const std::string& path, ZAXBatchDocumentList& list, std::string& error);

// Writes `list` as the NEW file `path`: a temporary file beside it, written and fsynced, renamed to
// `path` only if no file has that name (never over another file), then the folder fsynced. False
// with `error` naming the file when it exists (then `taken`, when given, is set) or cannot be written
// (no temporary file left).
bool ZAXBatchWriteDocumentList(const std::string& path, const ZAXBatchDocumentList& list, std::string& error,
                               bool* taken = nullptr);

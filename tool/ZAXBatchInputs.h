// What the paths of a batch run's command line name, told without a system call per path where
// many of them lie in one folder.
#pragma once

#include <string>
#include <vector>

// What a path names, as std::filesystem::status (symbolic links followed) tells it.
enum class ZAXBatchInputKind {
  kMissing,  // no such file or folder, or it cannot be examined (status gives an error)
  kFolder,   // a folder
  kOther,    // anything else that exists: a regular file, a device, a pipe...
};

// The kind of each of `inputs`, in order: what std::filesystem::status (with exists and is_directory)
// answers for it. A run of at least a few consecutive inputs in one folder is looked up in one reading
// of that folder (the entries' own types: a plain file or folder is answered from its entry); an input
// whose entry is missing, a link or of an unknown type, and every other input, is examined alone.
// Nothing is cached: the answer is as of the call.
std::vector<ZAXBatchInputKind> ZAXBatchInputKinds(const std::vector<std::string>& inputs);

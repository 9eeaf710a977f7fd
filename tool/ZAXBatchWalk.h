// The walk of a folder given on a batch run's command line: the documents under it, found with a few
// system calls per folder, as every task of a sharded run walks the whole archive to find its part.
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

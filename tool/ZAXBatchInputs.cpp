// What the paths of a batch run's command line name.
#include "ZAXBatchInputs.h"

#include <dirent.h>

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace {

// Consecutive inputs in one folder below this are examined one by one: reading the folder would cost
// more than their few calls.
constexpr std::size_t kGroupAtLeast = 8;

ZAXBatchInputKind KindByStatus(const std::string& input) {
  std::error_code error;
  const auto status = std::filesystem::status(input, error);
  if (error || !std::filesystem::exists(status)) return ZAXBatchInputKind::kMissing;
  return std::filesystem::is_directory(status) ? ZAXBatchInputKind::kFolder : ZAXBatchInputKind::kOther;
}

// The folder part of `input` ("" without one) and its name in that folder (empty when the input ends
// with a slash).
std::string_view FolderPart(std::string_view input) {
  const std::size_t slash = input.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view() : input.substr(0, slash + 1);
}

std::string_view NamePart(std::string_view input) { return input.substr(FolderPart(input).size()); }

// Whether the entry `name` of a folder can stand for an input of that name: not "." or ".." (the
// folder's own entries, which name other folders than their text), not empty.
bool Plain(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// Fills `kinds[first .. last)` (inputs that share the folder `folder`) from one reading of the folder:
// a regular file or a folder is known from its entry; the others stay as they are (to be examined).
// The reading stops once it has read many more entries than it looks for.
void KindsFromFolder(std::string_view folder, const std::vector<std::string>& inputs, std::size_t first,
                     std::size_t last, std::vector<ZAXBatchInputKind>& kinds, std::vector<bool>& known) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> wanted;
  wanted.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    const std::string_view name = NamePart(inputs[i]);
    if (Plain(name)) wanted[name].push_back(i);
  }
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return;
  std::size_t found = 0;
  const std::size_t readAtMost = 8 * (last - first) + 1024;
  std::size_t read = 0;
  while (found < wanted.size() && read < readAtMost) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    ++read;
    if (entry->d_type != DT_REG && entry->d_type != DT_DIR) continue;  // links, unknown: examined alone
    const auto it = wanted.find(std::string_view(entry->d_name));
    if (it == wanted.end()) continue;
    ++found;
    for (const std::size_t i : it->second) {
      kinds[i] = entry->d_type == DT_DIR ? ZAXBatchInputKind::kFolder : ZAXBatchInputKind::kOther;
      known[i] = true;
    }
  }
  closedir(dir);
}

}  // namespace

std::vector<ZAXBatchInputKind> ZAXBatchInputKinds(const std::vector<std::string>& inputs) {
  std::vector<ZAXBatchInputKind> kinds(inputs.size(), ZAXBatchInputKind::kMissing);
  std::vector<bool> known(inputs.size(), false);
  for (std::size_t first = 0; first < inputs.size();) {
    const std::string_view folder = FolderPart(inputs[first]);
    std::size_t last = first + 1;
    while (last < inputs.size() && FolderPart(inputs[last]) == folder) ++last;
    if (last - first >= kGroupAtLeast) KindsFromFolder(folder, inputs, first, last, kinds, known);
    first = last;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!known[i]) kinds[i] = KindByStatus(inputs[i]);
  }
  return kinds;
}

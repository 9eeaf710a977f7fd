// Finding and loading the rule modules of a batch run.
#include "ZAXModuleLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

// The module folder relative to the prefix, as the build installs it (the build passes its own).
#ifndef ZAX_TOOL_MODULE_SUBDIR
#define ZAX_TOOL_MODULE_SUBDIR "lib/zaxbatchclean/modules"
#endif

namespace {

// The callback handed to a module's initialize; `context` must be a std::string. Text is appended,
// so a reason may arrive in several calls, and `length` rules, not a NUL.
void AppendText(void* context, const char* text, size_t length) {
  if (text != nullptr) static_cast<std::string*>(context)->append(text, length);
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  // A file named just ".txt" therefore does not match the extension ".txt".
  if (suffix.empty() || name.size() <= suffix.size()) return false;  // something must come before it
  const std::size_t start = name.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(name[start + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  }
  return true;
}

// The reason `module` is not a usable description, or "" when it is one.
std::string DescriptionFault(const ZAXRuleModule& module) {
  // Checked before the other fields, since their layout is only known for this interface version.
  if (module.interfaceVersion != ZAX_RULE_MODULE_INTERFACE_VERSION) {
    return "interface version " + std::to_string(module.interfaceVersion) + ", the tool's is " +
           std::to_string(ZAX_RULE_MODULE_INTERFACE_VERSION);
  }
  if (module.name == nullptr || module.name[0] == '\0') return "the description has no name";
  // The extensions end with a null pointer. ModuleFor walks them without a check of its own and
  // relies on this one.
  if (module.extensions == nullptr || module.extensions[0] == nullptr)
    return "the description has no extension";
  if (module.ruleCount < 0 || (module.ruleCount > 0 && module.rules == nullptr)) {
    return "the description's rule table is missing";
  }
  // Rules are numbered from 1 in the message: a fault at index 0 reads "rule 1 has no code".
  for (int i = 0; i < module.ruleCount; ++i) {
    if (module.rules[i].code == nullptr || module.rules[i].code[0] == '\0')
      return "rule " + std::to_string(i + 1) + " has no code";
  }
  // initialize is not required here; LoadFile calls it only when it is set.
  if (module.load == nullptr || module.runChecks == nullptr || module.save == nullptr) {
    return "the description lacks load, runChecks or save";
  }
  return "";
}

// Opens `file` and answers its description, or null with `error` set; `handle` receives the open
// library (null when it could not be opened).
const ZAXRuleModule* OpenModule(const std::string& file, void*& handle, std::string& error) {
  // Clears any older error, so that the text read after a failed dlopen belongs to this file.
  dlerror();
  // RTLD_NOW resolves the functions at once, so a library with a missing one is refused here and
  // not in the middle of a run. RTLD_LOCAL keeps its symbols from serving libraries opened later.
  handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "not a loadable library";
    return nullptr;
  }
  // From here on a failure leaves `handle` open; LoadFile closes it once the reason is stored.
  void* symbol = dlsym(handle, ZAX_RULE_MODULE_ENTRY_NAME);
  if (symbol == nullptr) {
    error = std::string("no entry point ") + ZAX_RULE_MODULE_ENTRY_NAME;
    return nullptr;
  }
  // The entry point is a function exported with C linkage; POSIX allows this conversion.
  const auto entry = reinterpret_cast<ZAXRuleModuleEntryFn>(symbol);
  const ZAXRuleModule* module = entry(ZAX_RULE_MODULE_INTERFACE_VERSION);
  if (module == nullptr) {
    error =
        "the module does not serve interface version " + std::to_string(ZAX_RULE_MODULE_INTERFACE_VERSION);
    return nullptr;
  }
  // An empty fault means the description is accepted, and leaves `error` empty for the caller.
  error = DescriptionFault(*module);
  return error.empty() ? module : nullptr;
}

}  // namespace

bool ZAXModuleLoader::LoadFile(const std::string& file, std::string& error) {
  void* handle = nullptr;
  std::string reason;
  const ZAXRuleModule* module = OpenModule(file, handle, reason);
  if (module != nullptr) {
    // Names are compared before initialize runs, so a shadowed module is never initialized. Its
    // name lies in the library and must not be read after dlclose.
    for (const ZAXLoadedModule& loaded : _modules) {
      if (std::string(loaded.description->name) == module->name) {
        dlclose(handle);  // shadowed by the earlier module of that name
        return true;
      }
    }
    // A result of 0 means failure. `reason` is still empty here, so it ends up holding just what
    // initialize reported.
    if (module->initialize != nullptr && module->initialize(AppendText, &reason) == 0) {
      error = "module '" + file + "': initialize failed: " + (reason.empty() ? "no reason given" : reason);
      return false;  // kept open: initialize may have registered code of the library
    }
    _modules.push_back(ZAXLoadedModule{file, module});
    return true;
  }
  if (handle != nullptr) dlclose(handle);
  error = "module '" + file + "': " + reason;
  return false;
}

// Stops at the first failure; modules accepted before it stay in the list.
bool ZAXModuleLoader::LoadFolder(const std::string& folder, std::string& error) {
  std::vector<std::string> files;
  std::error_code code;
  for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    const std::string name = it->path().filename().string();
    // The suffix is compared with case, and a file named only ".so" is left out.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && it->is_regular_file(code)) {
      files.push_back(it->path().string());
    }
  }
  if (code) {
    error = "module folder '" + folder + "': " + code.message();
    return false;
  }
  // A directory lists its files in no fixed order. Sorting makes the load order repeatable, and
  // with it which module wins a shared name or extension.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    if (!LoadFile(file, error)) return false;
  }
  return true;
}

// The answer points into _modules, so a later load that grows the vector can invalidate it.
const ZAXLoadedModule* ZAXModuleLoader::ModuleFor(const std::string& path) const {
  // The file name: what follows the last '/' (as std::filesystem::path::filename, without a copy).
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  for (const ZAXLoadedModule& module : _modules) {
    for (const char* const* extension = module.description->extensions; *extension != nullptr; ++extension) {
      // Load order decides, not the longest match: a module claiming ".gz" loaded first takes
      // "x.tar.gz" from a later one claiming ".tar.gz".
      if (EndsWithNoCase(name, *extension)) return &module;
    }
  }
  return nullptr;
}

std::vector<ZAXModuleFolder> ZAXModuleSearchFolders(const std::vector<std::string>& modulePaths,
                                                    const char* environment, const std::string& executable) {
  std::vector<ZAXModuleFolder> folders;
  for (const std::string& path : modulePaths) folders.push_back(ZAXModuleFolder{path, true});
  if (environment != nullptr) {
    const std::string value = environment;
    std::size_t start = 0;
    // "/a::/b" gives "/a" and "/b": the empty piece between the colons fails the test colon >
    // start. A missing last colon counts as one at the end of the value.
    while (start <= value.size()) {
      std::size_t colon = value.find(':', start);
      if (colon == std::string::npos) colon = value.size();
      if (colon > start) folders.push_back(ZAXModuleFolder{value.substr(start, colon - start), false});
      start = colon + 1;
    }
  }
  if (!executable.empty()) {
    // The ".." is resolved on the text alone, without the disk: "/opt/z/bin/tool" gives
    // "/opt/z/lib/zaxbatchclean/modules" with the default subfolder.
    const std::filesystem::path beside =
        std::filesystem::path(executable).parent_path() / ".." / ZAX_TOOL_MODULE_SUBDIR;
    folders.push_back(ZAXModuleFolder{beside.lexically_normal().string(), false});
  }
  return folders;
}

std::string ZAXModuleExecutablePath() {
  std::error_code error;
  // The overload with an error code does not throw for an unreadable link; the empty answer makes
  // ZAXModuleSearchFolders skip the installed folder.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

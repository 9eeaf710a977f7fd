// Finding and loading the rule modules of a batch run (tool/ExportedHeaders/ZAXRuleModule.h), and
// choosing the module of a document by its file's extension.
//
// A module is a shared library file whose name ends in ".so". Loading it opens it (dlopen, symbols
// local to it), finds ZAX_RULE_MODULE_ENTRY_NAME, asks the entry for ZAX_RULE_MODULE_INTERFACE_VERSION
// and checks the description it answers. An accepted module stays loaded for the life of the process:
// the report, the documents and the cleaners it made may outlive any point where closing it would be
// safe. A refused module is closed at once. Used on one thread.
#pragma once

#include <string>
#include <vector>

#include "ZAXRuleModule.h"

// One accepted module: the file it was loaded from and its description (owned by the module).
struct ZAXLoadedModule {
  std::string file;
  const ZAXRuleModule* description = nullptr;
};

// The modules of a run, in load order.
class ZAXModuleLoader {
 public:
  ZAXModuleLoader() = default;
  ZAXModuleLoader(const ZAXModuleLoader&) = delete;
  ZAXModuleLoader& operator=(const ZAXModuleLoader&) = delete;

  // Loads the module in `file` and calls its initialize. Answers true when it is accepted, or when a
  // module of the same name was loaded before (the earlier one wins: folders are searched in order of
  // precedence; nothing is loaded then). Answers false with `error` naming the file and the reason: a
  // file that cannot be opened, no entry point, no description for this interface version, another
  // interfaceVersion, a description without a name, extensions, load, runChecks or save, or an
  // initialize that failed.
  [[nodiscard]] bool LoadFile(const std::string& file, std::string& error);

  // Loads every module file of `folder` (files ending in ".so", in name order; not recursive) with
  // LoadFile. Answers false with `error` set at the first failure, or when `folder` cannot be read.
  [[nodiscard]] bool LoadFolder(const std::string& folder, std::string& error);

  // The accepted modules in load order.
  const std::vector<ZAXLoadedModule>& Modules() const { return _modules; }

  // The first module (in load order) one of whose extensions ends the file name of `path`, compared
  // without case, with something before it; null when no module claims the file.
  const ZAXLoadedModule* ModuleFor(const std::string& path) const;

 private:
  std::vector<ZAXLoadedModule> _modules;
};

// A folder to search for modules. A required folder that does not exist is an error (it was named
// on the command line); another is skipped.
struct ZAXModuleFolder {
  std::string path;
  bool required = false;
};

// The folders to search for modules, in order of precedence: each of `modulePaths` (required), each
// non-empty entry of `environment` (the value of ZAX_MODULE_PATH, ':'-separated; may be null), then the
// folder installed beside the tool, "<folder of executable>/../lib/zaxbatchclean/modules" (the library
// folder as the build installs it; the build tree has the same layout: the tool in <build>/tool, the
// modules in <build>/lib/zaxbatchclean/modules).
// `executable` is the tool's own path (ZAXModuleExecutablePath); empty leaves out the last folder.
std::vector<ZAXModuleFolder> ZAXModuleSearchFolders(const std::vector<std::string>& modulePaths,
                                                    const char* environment, const std::string& executable);

// The path of the running executable (/proc/self/exe), or "" when it cannot be read.
std::string ZAXModuleExecutablePath();

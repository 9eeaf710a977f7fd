// Configuration file and value sources of the batch tool.
#include "ZAXBatchConfig.h"

#include <CLI/CLI.hpp>
#include <filesystem>

namespace {

// True when `argv` names the long option `name` ("--name" or "--name=value") or one of its short names.
bool OnCommandLine(const CLI::Option& option, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Words after a bare "--" are paths, so a file named like an option there does not make that
    // option count as given.
    if (word == "--") break;
    for (const std::string& name : option.get_lnames()) {
      // The "=" belongs to the compared prefix: for an option "tag", "--tag=x" matches but
      // "--tags" does not.
      if (word == "--" + name || word.rfind("--" + name + "=", 0) == 0) return true;
    }
    for (const std::string& name : option.get_snames()) {
      if (word.size() >= 2 && word[0] == '-' && word[1] != '-' && word.find(name) != std::string::npos)
        return true;
    }
  }
  return false;
}

}  // namespace

void ZAXBatchAddConfigOption(CLI::App& app) {
  app.set_config(
      "--config", kZAXBatchConfigFile,
      "Configuration file (TOML; default: zaxbatchclean.toml in the current folder when it exists)");
  app.allow_config_extras(false);
}

std::string ZAXBatchConfigFileRead(const CLI::App& app) {
  const CLI::Option* config = app.get_config_ptr();
  if (config == nullptr) return "";
  // Without --config on the command line the default name is tried, relative to the current
  // folder.
  const std::string path = config->count() > 0 ? config->as<std::string>() : kZAXBatchConfigFile;
  std::error_code error;
  // The overload with an error code answers false for a path that cannot be examined, where the
  // other would throw.
  return std::filesystem::is_regular_file(path, error) ? path : "";
}

std::vector<ZAXBatchConfigEntry> ZAXBatchConfigEntries(const CLI::App& app, int argc,
                                                       const char* const* argv) {
  std::vector<ZAXBatchConfigEntry> entries;
  const std::string file = ZAXBatchConfigFileRead(app);
  const CLI::Option* config = app.get_config_ptr();
  for (const CLI::Option* option : app.get_options()) {
    if (option == config || option->get_lnames().empty() || option->get_lnames()[0] == "help") continue;
    ZAXBatchConfigEntry entry;
    entry.name = option->get_lnames()[0];
    // A comma goes before a value only once something has been joined: the values OBM and CDL give
    // "OBM,CDL".
    for (const std::string& value : option->reduced_results())
      entry.value += (entry.value.empty() ? "" : ",") + value;
    // The command line is tested first because count() is also above 0 for an option that only the
    // file sets; in the other order its values would be reported as the file's.
    if (OnCommandLine(*option, argc, argv)) {
      entry.source = "command line";
    } else if (option->count() > 0) {
      entry.source = "config file " + file;
    } else {
      entry.source = "default";
      if (entry.value.empty()) entry.value = option->get_default_str();
    }
    entries.push_back(entry);
  }
  return entries;
}

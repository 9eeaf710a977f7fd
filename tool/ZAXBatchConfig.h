// The configuration file of the batch tool and where each effective value came from.
//
// The file is TOML, read by CLI11: one key per option, named as the long option without its dashes
// (`select = ["OBM"]`, `severity = [1, 2]`, `clean = true`, `repository = "File"`). It is
// `zaxbatchclean.toml` in the current folder when that file exists, or the file given by --config. A
// value given on the command line wins over the file's; a key that names no option is an error.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// The default configuration file name, looked for in the current folder.
inline constexpr const char* kZAXBatchConfigFile = "zaxbatchclean.toml";

// One option of the effective configuration.
struct ZAXBatchConfigEntry {
  std::string name;    // long option name without dashes ("select")
  std::string value;   // its values joined by ","; "" when unset
  std::string source;  // "command line", "config file <path>", or "default"
};

// Registers --config on `app` (the file above by default, not required to exist) and makes unknown keys
// of the file an error.
void ZAXBatchAddConfigOption(CLI::App& app);

// The options of `app` after parsing `argv`, each with its value and source, in the order they were
// added; the positional paths, --help and --config itself are left out.
std::vector<ZAXBatchConfigEntry> ZAXBatchConfigEntries(const CLI::App& app, int argc,
                                                       const char* const* argv);

// The configuration file that the parse read: its path, or "" when none was read.
std::string ZAXBatchConfigFileRead(const CLI::App& app);

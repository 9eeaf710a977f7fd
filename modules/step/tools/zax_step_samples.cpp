// Writes the STEP module's sample documents into a folder, made with Open CASCADE by the project:
//
//   zax_step_samples <folder>
//
// CleanPlate.stp (no defect), OpenBox.stp (open shell), TinyEdge.stp (tiny edges), WireOrder.stp (a
// wire out of order), Duplicates.stp (two products named alike) and Frame.stp, an assembly whose part
// file is then removed (a ghost link). Exit status 0, or 1 with one line on standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "ZAXStepDefects.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zax_step_samples <folder>\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "zax_step_samples: cannot create '%s': %s\n", argv[1], error.message().c_str());
    return 1;
  }
  const struct {
    const char* file;
    bool (*write)(const std::string&);
  } kParts[] = {{"CleanPlate.stp", zax_step_defects::WriteCleanPart},
                {"OpenBox.stp", zax_step_defects::WriteOpenBox},
                {"TinyEdge.stp", zax_step_defects::WriteTinyEdgePart},
                {"WireOrder.stp", zax_step_defects::WriteWireOrderPart},
                {"Duplicates.stp", zax_step_defects::WriteDuplicateNames}};
  for (const auto& part : kParts) {
    const std::string path = (folder / part.file).string();
    if (!part.write(path)) {
      std::fprintf(stderr, "zax_step_samples: cannot write '%s'\n", path.c_str());
      return 1;
    }
  }
  // The assembly is written in a folder of its own, then moved beside the parts without its part file.
  const std::filesystem::path assembly = folder / "assembly.tmp";
  std::filesystem::remove_all(assembly, error);
  std::filesystem::create_directories(assembly, error);
  std::string partFile;
  if (error || !zax_step_defects::WriteTwoFileAssembly(assembly.string(), partFile)) {
    std::fprintf(stderr, "zax_step_samples: cannot write the assembly in '%s'\n", assembly.string().c_str());
    return 1;
  }
  std::filesystem::rename(assembly / "Frame.stp", folder / "Frame.stp", error);
  if (!error) std::filesystem::remove_all(assembly, error);
  if (error) {
    std::fprintf(stderr, "zax_step_samples: cannot place the assembly: %s\n", error.message().c_str());
    return 1;
  }
  return 0;
}

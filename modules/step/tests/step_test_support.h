// Test support of the STEP module: runs a file through the module's plug-in description with a real
// ZAXCheckReport, as the batch tool does (load, check, describe, clean, save through a temporary file
// renamed over the original), and measures a STEP file (solids, faces, volume, product names).
#pragma once

#include "ZAXStepOcctGuid.h"  // first: see there

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXStepDocument.h"
#include "ZAXStepModule.h"

namespace step_test {

inline void Append(void* context, const char* text, size_t length) {
  static_cast<std::string*>(context)->append(text, length);
}

// One registered violation: its code, the object's name and line as describeObject gives them.
struct Found {
  std::string code;
  std::string object;
  long line = 0;
  std::string message;
};

struct ModuleRun {
  std::string loadError;
  std::string checkError;
  int handed = 0;  // what runChecks answered
  std::vector<Found> found;
  std::vector<std::string> cleanMessages;
  std::string saveError;
};

// Loads, checks and (with `clean`) cleans and saves `path` through the module's description.
inline ModuleRun RunModule(const std::string& path, bool clean, std::vector<std::string> options = {},
                           double timeLimit = 0) {
  ModuleRun run;
  const ZAXRuleModule* module = zax_step::ModuleDescription(ZAX_RULE_MODULE_INTERFACE_VERSION);
  std::vector<const char*> optionTexts;
  for (const std::string& option : options) optionTexts.push_back(option.c_str());
  optionTexts.push_back(nullptr);
  const ZAXRuleModuleSettings settings{timeLimit, optionTexts.data()};
  ZAXDocument* document = module->load(path.c_str(), &settings, Append, &run.loadError);
  if (document == nullptr) return run;
  {
    ZAXCheckReport report(nullptr, 1, 0);
    report.SetChkRepReportFormat(75186);
    report.SetRUXMode(1);
    report.SetDocument(document);
    report.SetZAXDoc(document);
    report.BuildListOfErrors(ZAXUnicodeString("File"), nullptr);
    run.handed = module->runChecks(&report, document, &settings, Append, &run.checkError);
    ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
    ZAXListPtrZAXBaseUnknown* objects = report.GetObjectList();
    for (int i = 1; rules != nullptr && objects != nullptr && i <= rules->Size(); ++i) {
      Found found;
      found.code = (*rules)[i]->GetRuleCode().ConvertToChar();
      found.message = (*rules)[i]->GetErrorMessage().ConvertToChar();
      ZAXRuleModuleLocation location{0, 0};
      if (module->describeObject(document, (*objects)[i], Append, &found.object, &location) == 1)
        found.line = location.line;
      run.found.push_back(found);
    }
    if (clean) {
      report.LaunchClean();
      const ZAXListValZAXUnicodeString messages = report.GetAllCleanMessage(0);
      for (int i = 1; i <= messages.Size(); ++i) run.cleanMessages.emplace_back(messages[i].ConvertToChar());
    }
  }
  if (clean) {
    const std::string temporary = path + ".saving";
    { std::ofstream(temporary, std::ios::binary | std::ios::trunc); }
    if (module->save(document, temporary.c_str(), path.c_str(), &settings, Append, &run.saveError) == 1) {
      std::filesystem::rename(temporary, path);
    } else {
      std::filesystem::remove(temporary);
    }
  }
  document->Release();
  return run;
}

// The codes found, sorted, one "code object" line each.
inline std::string Listing(const ModuleRun& run) {
  std::vector<std::string> lines;
  for (const Found& found : run.found) lines.push_back(found.code + " " + found.object);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What a STEP file holds, as the module reads it.
struct Measure {
  bool read = false;
  int solids = 0;
  int faces = 0;
  double volume = 0;
  std::vector<std::string> products;  // sorted
};

inline Measure MeasureFile(const std::string& path) {
  Measure measure;
  std::string error;
  zax_step::StepDocument* document =
      zax_step::StepDocument::Load(path, zax_step::StepOptions(), zax_step::StepDeadline(0), error);
  if (document == nullptr) return measure;
  measure.read = true;
  for (const zax_step::StepPart& part : document->Parts()) {
    TopTools_IndexedMapOfShape solids, faces;
    TopExp::MapShapes(part.shape, TopAbs_SOLID, solids);
    TopExp::MapShapes(part.shape, TopAbs_FACE, faces);
    measure.solids += solids.Extent();
    measure.faces += faces.Extent();
    GProp_GProps props;
    BRepGProp::VolumeProperties(part.shape, props);
    measure.volume += props.Mass();
  }
  for (const zax_step::StepProduct& product : document->Products()) measure.products.push_back(product.name);
  std::sort(measure.products.begin(), measure.products.end());
  document->Release();
  return measure;
}

// The text of line `line` (1-based) of `path`, or "".
inline std::string LineText(const std::string& path, long line) {
  std::ifstream in(path);
  std::string text;
  for (long i = 1; std::getline(in, text); ++i) {
    if (i == line) return text;
  }
  return std::string();
}

// A fresh, empty folder for one test under the build's test folder.
inline std::string FreshFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(ZAX_STEP_TEST_TMPDIR) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace step_test

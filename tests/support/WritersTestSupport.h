// Helpers of the report writers' tests: rules with chosen values, registration
// into a report with every code active, message catalogue folders (a small
// catalogue of distinctive texts, or none at all), and the rendering of report
// fragments with their boundaries visible.
#pragma once

#include <string>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCheckReportTestPeer.h"
#include "ZAXCheckRule.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXMsgCatalog.h"
#include "ZAXTestSupport.h"

namespace writers_test {

// A rule with the values a test gives it.
class TestRule : public ZAXCheckRule {
 public:
  TestRule(const char* code, short severity, bool fixable, const char* shortMessage,
           const char* errorMessage) {
    _RuleCode = code;
    _Severity = severity;
    _Fixable = fixable ? 1 : 0;
    _ShortMessage = shortMessage;
    _ErrorMessage = errorMessage;
  }
};

struct RuleSpec {
  const char* code;
  short severity;
  bool fixable;
  const char* shortMessage = "short";
  const char* errorMessage = "error";
};

// Makes every code acceptable to the report's registration (no dictionary of
// active codes).
inline void AllowAllCodes(ZAXCheckReport& report) {
  ZAXCheckReportTestPeer peer(report);
  ZAXHashDicZAXUnicodeString*& codes = peer.ActiveCodes();
  if (codes != nullptr) {
    codes->ApplyDelete();
    delete codes;
    codes = nullptr;
  }
}

// Registers one rule per spec, all on one object that the report alone keeps
// alive.
inline void Register(ZAXCheckReport& report, const std::vector<RuleSpec>& specs) {
  AllowAllCodes(report);
  auto* object = new zax_test::CountingComponent();
  for (const RuleSpec& spec : specs) {
    report.AddRuleAndObject(
        new TestRule(spec.code, spec.severity, spec.fixable, spec.shortMessage, spec.errorMessage), object);
  }
  object->Release();  // the report holds its own references
}

// Empties a rule slot, as a rule module that clears a registration would; the
// test deletes the rule.
inline void ClearSlot(ZAXCheckReport& report, int position) {
  ZAXListPtrZAXCheckRule* rules = report.GetRuleList();
  delete (*rules)[position];
  (*rules)[position] = nullptr;
}

// The elements of a report sequence, each in brackets with its line feeds
// written "\n"; an element ending with a line feed is followed by a real line
// break, so that the rendering reads as the report.
inline std::string Fragments(const ZAXListValZAXUnicodeString& list) {
  std::string out;
  for (int i = 1; i <= list.Size(); ++i) {
    const std::string element = list[i].ConvertToChar();
    out += "[";
    for (char c : element) {
      if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    out += "]";
    if (!element.empty() && element.back() == '\n') out += "\n";
  }
  return out;
}

// Points the message catalogues at a folder of the test's own for the scope,
// then restores the default.
class CatalogFolder {
 public:
  CatalogFolder() { ZAXMsgCatalog::SetSearchPath(_dir.Path().c_str()); }
  CatalogFolder(const CatalogFolder&) = delete;
  CatalogFolder& operator=(const CatalogFolder&) = delete;
  ~CatalogFolder() { ZAXMsgCatalog::SetSearchPath(nullptr); }
  void Write(const std::string& file, const std::string& content) {
    zax_test::WriteFile(_dir.File(file), content);
    ZAXMsgCatalog::ResetCache();
  }
  const std::string& Path() const { return _dir.Path(); }

 private:
  zax_test::TempDir _dir;
};

// A catalogue of distinctive texts. The synthetic report's titles have the
// widths for which the text box lines up (14, 5, 6, 8, 12, 5 and 5 characters).
inline void WriteTestCatalogs(CatalogFolder& folder) {
  folder.Write("GenHtmlCheckRep.msgcat",
               "# Report texts of the writers' tests\n"
               "MESS_BEGCHECK = \"=== Check begins ===\";\n"
               "MESS_ENDCHECK = \"=== Check ends ===\";\n"
               "MESS_FIXED = \"    ~> fixable\";\n"
               "MESS_UNFIXED = \"    ~> not fixable\";\n"
               "MESS_SEVERITY = \"Prio\";\n"
               "MESS_CANBECORR = \"Fixable: \";\n"
               "MESS_NOERR = \"Nothing found\";\n"
               "CheckRep.Global.Results = \"Global Results\";\n"
               "Found.Report.Title = \"Found\";\n"
               "Errors.Report.Title = \"Errors\";\n"
               "Priority.Report.Title = \"Priority\";\n"
               "CanBeFixed.Report.Title = \"Can be fixed\";\n"
               "Corrected.Report.Title = \"Fixed\";\n"
               "Level.Report.Title = \"Level\";\n"
               "Report.Codes.CanBeFixed = \"Fixable codes\";\n"
               "Report.Codes.Fixed = \"Fixed codes\";\n");
  folder.Write("ZAXCheckReport.msgcat",
               "Rule.Colon = \"Rule:\";\n"
               "Rule.Hash = \"Rule#\";\n"
               "Creation.date = \"Created: \";\n");
  folder.Write("ZAXRUXReportHtml.rsccat", "GlobalStatistics.BackGound.Color = \"CCEEFF\";\n");
}

// The text that read_ChkRepMsg gives for a key missing from a catalogue.
inline std::string Missing(const std::string& key, const std::string& catalog) {
  return "Warning: No " + key + " tag in " + catalog + " ZAXNls file ...";
}

}  // namespace writers_test

// The administrator's error-list file, read as outside input: its codes, the "AllBut" keyword, the
// 6-character pieces in which it is read, and the files that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CheckRepTrace.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXTestSupport.h"

namespace {

constexpr const char* kListVariable = "CHECKREP_ERROR_LIST";

// "allBut=<flag> [code,code,...]" after one call with the flag preset to 7 and a stale list.
std::string RenderAdminList() {
  int allBut = 7;
  ZAXListValZAXUnicodeString codes;
  codes.Append(ZAXUnicodeString("STALE"));
  GetAdminErrorList(allBut, codes);
  std::string text = "allBut=" + std::to_string(allBut) + " [";
  for (int i = 1; i <= codes.Size(); ++i) text += std::string(i > 1 ? "," : "") + codes[i].ConvertToChar();
  return text + "]";
}

class UtilitiesAdminErrorList : public ::testing::Test {
 protected:
  // Writes `content` as the administrator's file and reads it.
  std::string ReadContent(const std::string& content) {
    zax_test::WriteFile(path, content);
    const zax_test::ScopedEnv env(kListVariable, path.c_str());
    return RenderAdminList();
  }
  zax_test::TempDir dir;
  const std::string path = dir.File("admin.txt");
};

// Catches pieces cut at other lengths than 6, blanks or newlines kept, a case-sensitive "AllBut",
// a keyword found after its blank is dropped from a longer piece, CR LF read as two characters, a
// NUL that runs past the piece, and a 0xFF byte taken for the end of the file.
TEST_F(UtilitiesAdminErrorList, ReadsCodesAndKeywordPieceByPiece) {
  struct Case {
    const char* label;
    std::string content;
    const char* expected;
  } cases[] = {
      {"two codes", "DOC_3\nABC_12\n", "allBut=7 [DOC_3,ABC_12]"},
      {"AllBut and a lower-case code", "AllBut\ndoc_3\n", "allBut=1 [DOC_3]"},
      {"code and one blank: 6 characters", "DOC_3 \n", "allBut=7 [DOC_3]"},
      {"lines of 5, 6 and 7 characters", "ABCDE\nABCDEF\nABCDEFG\n", "allBut=7 [ABCDE,ABCDEF,ABCDEF]"},
      {"AllBut after a blank is a code", " AllBut\n", "allBut=7 [ALLBU]"},
      {"AllBut twice, any case", "ALLBUT\nallbut\n", "allBut=1 []"},
      {"blank inside a piece", "D OC_3\n", "allBut=7 [DOC_3]"},
      {"blanks split across pieces", "  D O C_3\n", "allBut=7 []"},
      {"too short and too long pieces", "AB12\n\n1234567890123\n", "allBut=7 [123456,789012]"},
      {"no final newline", "DOC_3\nDOC_4", "allBut=7 [DOC_3,DOC_4]"},
      {"CR LF line ends", "DOC_3\r\nAllBut\r\nX1234\r\n", "allBut=1 [DOC_3,X1234]"},
      {"lone CR stays a character", "DOC\r3\n", "allBut=7 [DOC\r3]"},
      {"NUL ends the piece's text", std::string("DOC_3\0\nDOC_4\n", 13), "allBut=7 [DOC_3,DOC_4]"},
      {"NUL first hides the piece", std::string("\0DOC_3\nDOC_4\n", 13), "allBut=7 [DOC_4]"},
      {"0xFF is data, not the end", "\xFF\nDOC_3\n\xFF\xFF\xFF\xFF\xFF\n",
       "allBut=7 [DOC_3,\xFF\xFF\xFF\xFF\xFF]"},
      {"empty file", "", "allBut=7 []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadContent(c.content), c.expected);
  }
}

// Catches a reader that stops, overruns or loses pieces on a line far longer than its buffer.
TEST_F(UtilitiesAdminErrorList, VeryLongLineGivesOneCodePerFullPiece) {
  zax_test::WriteFile(path, std::string(60001, 'X') + "\nDOC_3\n");
  const zax_test::ScopedEnv env(kListVariable, path.c_str());
  zax_test::TraceCapture trace(CheckRepTrace);
  int allBut = 0;
  ZAXListValZAXUnicodeString codes;
  GetAdminErrorList(allBut, codes);
  ASSERT_EQ(codes.Size(), 10001);
  EXPECT_EQ(codes.NbOccur(ZAXUnicodeString("XXXXXX")), 10000);
  EXPECT_STREQ(codes[10001].ConvertToChar(), "DOC_3");
  EXPECT_EQ(trace.Lines().back(), "--- ZAXCleanerUtilities:GetAdminErrorList 10001 Error Code ");
}

// Catches missing or reworded trace lines, and the path traced after instead of before resolution.
TEST_F(UtilitiesAdminErrorList, TracesTheFileEachCodeAndTheCount) {
  zax_test::WriteFile(path, "AllBut\ndoc_3\nX\n");
  const zax_test::ScopedEnv env(kListVariable, path.c_str());
  zax_test::TraceCapture trace(CheckRepTrace);
  int allBut = 0;
  ZAXListValZAXUnicodeString codes;
  GetAdminErrorList(allBut, codes);
  EXPECT_EQ(trace.Text(), "--- ZAXCleanerUtilities:GetAdminErrorList - Limited Error defined in File <" +
                              path +
                              ">\n"
                              "--- ZAXCleanerUtilities:GetAdminErrorList External File Error Code<DOC_3>\n"
                              "--- ZAXCleanerUtilities:GetAdminErrorList 1 Error Code \n");
}

// Catches a list not emptied, a flag touched, or a trace line written when no file is configured.
TEST_F(UtilitiesAdminErrorList, UnsetVariableIsSilent) {
  const zax_test::ScopedEnv env(kListVariable, nullptr);
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_EQ(RenderAdminList(), "allBut=7 []");
  EXPECT_EQ(trace.Text(), "");
}

// Catches a crash, a stale list, or a missing warning for a file that cannot be read as a list: a
// missing file, a directory (which some systems open for reading) and an empty name.
TEST_F(UtilitiesAdminErrorList, UnopenableFileWarnsAndGivesAnEmptyList) {
  const std::string missing = dir.File("missing.txt");
  for (const std::string& name : {missing, dir.Path(), std::string()}) {
    SCOPED_TRACE(name);
    const zax_test::ScopedEnv env(kListVariable, name.c_str());
    zax_test::TraceCapture trace(CheckRepTrace);
    EXPECT_EQ(RenderAdminList(), "allBut=7 []");
    EXPECT_EQ(trace.Text(), "--- ZAXCleanerUtilities:GetAdminErrorList - Limited Error defined in File <" +
                                name +
                                ">\n"
                                "*** ZAXCleanerUtilities:GetAdminErrorList - AdminFile can not be Opened\n");
  }
}

// Catches an unreadable file taken for an empty list without the warning.
TEST_F(UtilitiesAdminErrorList, UnreadableFileWarns) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  zax_test::WriteFile(path, "DOC_3\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const zax_test::ScopedEnv env(kListVariable, path.c_str());
  zax_test::TraceCapture trace(CheckRepTrace);
  EXPECT_EQ(RenderAdminList(), "allBut=7 []");
  EXPECT_TRUE(trace.Contains("*** ZAXCleanerUtilities:GetAdminErrorList - AdminFile can not be Opened"));
}

}  // namespace

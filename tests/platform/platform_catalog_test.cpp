// Message and resource catalogues: file format, lookups, search path, language folders and the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "ZAXMsg.h"
#include "ZAXMsgCatalog.h"
#include "ZAXPlatformTesting.h"
#include "ZAXRscCatalog.h"
#include "ZAXTestSupport.h"

namespace {

// Every test searches a fresh folder of its own, in English unless it says otherwise.
class PlatformCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { ZAXMsgCatalog::SetSearchPath(_dir.Path().c_str()); }
  void TearDown() override { ZAXMsgCatalog::SetSearchPath(nullptr); }

  // Writes `content` to `relative` under the search folder, creating subfolders.
  void Write(const std::string& relative, const std::string& content) {
    const std::filesystem::path path = _dir.File(relative);
    std::filesystem::create_directories(path.parent_path());
    zax_test::WriteFile(path.string(), content);
  }
  static std::string Message(const char* catalog, const char* key, const char* fallback = "<default>") {
    return ZAXMsgCatalog::BuildMessage(catalog, key, nullptr, 0, fallback).ConvertToChar();
  }

  zax_test::TempDir _dir;
  zax_test::ScopedEnv _language{"ZAX_LANGUAGE", nullptr};
};

// Catches a reader that mis-parses any of the accepted spellings of an entry.
TEST_F(PlatformCatalogTest, ReadsEveryAcceptedSpellingOfAnEntry) {
  Write("Cat.msgcat",
        "\xEF\xBB\xBF"
        "First = \"opens the file after a byte-order mark\";\n"
        "# a comment = \"not an entry\";\n"
        "   // another comment\n"
        "\n"
        "   \t\n"
        "Tight=\"no blanks\"\n"
        "  Spaced\t =  \"blanks around\" ;  \n"
        "Fixed = \"         --> Can be fixed.\";\n"
        "Escapes = \"a\\nb\\tc\\\"d\\\\e\";\n"
        "Empty = \"\";\n"
        "Utf8 = \"d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC\";\n"
        "Latin1 = \"caf\xE9\";\n"
        "Hash = \"# and // inside text\";\n"
        "Dotted.Key_1-2 = \"dotted\";\r\n"
        "Last = \"no line end at the end of the file\";");
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"First", "opens the file after a byte-order mark"},
      {"Tight", "no blanks"},
      {"Spaced", "blanks around"},
      {"Fixed", "         --> Can be fixed."},
      {"Escapes", "a\nb\tc\"d\\e"},
      {"Empty", ""},
      {"Utf8", "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC"},
      {"Latin1", "caf\xE9"},
      {"Hash", "# and // inside text"},
      {"Dotted.Key_1-2", "dotted"},
      {"Last", "no line end at the end of the file"},
      {"#", "<default>"},
      {"a", "<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Message("Cat", c.key), c.text);
  }
}

// Catches a malformed line that is read anyway, that hides the lines after it, or whose warning names the
// wrong line.
TEST_F(PlatformCatalogTest, SkipsMalformedLinesWithOneWarningEachAndKeepsTheRest) {
  const std::string lines[] = {
      "Good1 = \"one\";",
      "NoEquals \"x\";",
      "= \"no key\";",
      "Unquoted = text;",
      "Open = \"never closed;",
      "BadEscape = \"a\\qb\";",
      "CutEscape = \"a\\",
      "Trailing = \"x\"; more",
      "TwoTexts = \"x\" \"y\";",
      "TwoSemicolons = \"x\";;",
      // The NUL inside the text is the only fault of the line (nothing follows its ';').
      std::string("Nul = \"a") + '\0' + "b\";",
      "Good2 = \"two\";",
  };
  std::string content;
  for (const std::string& line : lines) content += line + "\n";
  Write("Bad.msgcat", content);

  testing::internal::CaptureStderr();
  const std::string good1 = Message("Bad", "Good1");
  const std::string warnings = testing::internal::GetCapturedStderr();

  EXPECT_EQ(good1, "one");
  EXPECT_EQ(Message("Bad", "Good2"), "two");
  for (const char* key : {"NoEquals", "Unquoted", "Open", "BadEscape", "CutEscape", "Trailing", "TwoTexts",
                          "TwoSemicolons", "Nul"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Message("Bad", key), "<default>");
  }
  std::string expected;
  for (int line = 2; line <= 11; ++line) {
    expected += "ZAXMsgCatalog: " + _dir.File("Bad.msgcat") + ":" + std::to_string(line) +
                ": malformed line skipped\n";
  }
  EXPECT_EQ(warnings, expected);
}

// Catches an off-by-one in the line cap, and a long line that swallows its neighbours or crashes.
TEST_F(PlatformCatalogTest, SkipsLinesLongerThanTheCapAndReadsTheLongestAllowed) {
  constexpr std::size_t kCap = 64 * 1024;
  const std::string head = "AtCap = \"";
  const std::string atCap = head + std::string(kCap - head.size() - 1, 'x') + "\"";
  const std::string overCap = "OverCap = \"" + std::string(kCap, 'y') + "\";";
  const std::string huge = "Huge = \"" + std::string(5 * kCap, 'z') + "\";";
  Write("Long.msgcat", "Before = \"b\";\n" + atCap + "\r\n" + overCap + "\n" + huge + "\nAfter = \"a\";\n");
  ASSERT_EQ(atCap.size(), kCap);

  testing::internal::CaptureStderr();
  const std::string before = Message("Long", "Before");
  const std::string warnings = testing::internal::GetCapturedStderr();

  EXPECT_EQ(before, "b");
  EXPECT_EQ(Message("Long", "After"), "a");
  EXPECT_EQ(Message("Long", "AtCap").size(), kCap - head.size() - 1);
  EXPECT_EQ(Message("Long", "OverCap"), "<default>");
  EXPECT_EQ(Message("Long", "Huge"), "<default>");
  const std::string file = _dir.File("Long.msgcat");
  EXPECT_EQ(warnings, "ZAXMsgCatalog: " + file + ":3: line too long, skipped\nZAXMsgCatalog: " + file +
                          ":4: line too long, skipped\n");
}

// Catches a reader that keeps the first of two entries with the same key.
TEST_F(PlatformCatalogTest, LaterDuplicateKeyReplacesTheEarlierOne) {
  Write("Dup.msgcat", "Key = \"first\";\nOther = \"o\";\nKey = \"second\";\n");
  EXPECT_EQ(Message("Dup", "Key"), "second");
  EXPECT_EQ(Message("Dup", "Other"), "o");
}

// Catches a substitution that reads past the parameters, rescans substituted text, or eats placeholders that
// have no parameter.
TEST_F(PlatformCatalogTest, SubstitutesOnlyThePlaceholdersThatHaveAParameter) {
  const ZAXUnicodeString params[9] = {"a", "b{3}", "c", "d", "e", "f", "g", "h", "i"};
  const struct {
    const char* text;
    const ZAXUnicodeString* params;
    int count;
    const char* expected;
  } cases[] = {
      {"{1} and {3}", params, 3, "a and c"},
      {"{1} and {3}", params, 1, "a and {3}"},
      {"{2}", params, 3, "b{3}"},
      {"{1}{1}", params, 1, "aa"},
      {"{9}-{1}", params, 9, "i-a"},
      {"{1}", nullptr, 1, "{1}"},
      {"{1}", params, 0, "{1}"},
      {"{1}", params, -4, "{1}"},
      {"{0} {10} {x} { 1} {1", params, 9, "{0} {10} {x} { 1} {1"},
      {"{", params, 9, "{"},
      {"no placeholders", params, 9, "no placeholders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
    EXPECT_EQ(std::string(ZAXMsg(c.text).BuildMessage(c.params, c.count).ConvertToChar()), c.expected);
  }
  // The same substitution applies through the static lookup.
  Write("Par.msgcat", "Greet = \"Hello {1}, {2} errors\";\n");
  EXPECT_EQ(std::string(ZAXMsgCatalog::BuildMessage("Par", "Greet", params, 1).ConvertToChar()),
            "Hello a, {2} errors");
}

// Catches an error key left unset, or an empty text taken for a missing one.
TEST_F(PlatformCatalogTest, BuildMessageReportsTheMissingKeyAndKeepsEmptyTexts) {
  Write("Cat.msgcat", "Present = \"here\";\nEmpty = \"\";\n");
  const struct {
    const char* catalog;
    const char* key;
    const char* text;
    const char* errorKey;
  } cases[] = {
      {"Cat", "Present", "here", ""},
      {"Cat", "Empty", "", ""},
      {"Cat", "Absent", "fallback", "Absent"},
      {"NoSuchCatalog", "Present", "fallback", "Present"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.catalog) + "/" + c.key);
    ZAXString errorKey("stale");
    const ZAXUnicodeString text =
        ZAXMsgCatalog::BuildMessage(c.catalog, c.key, nullptr, 0, "fallback", &errorKey);
    EXPECT_EQ(std::string(text.ConvertToChar()), c.text);
    EXPECT_EQ(std::string(errorKey.ConvertToChar()), c.errorKey);
  }
}

// Catches LoadMsgCatalog answering for the wrong file, or a failed load leaving the previous catalogue in
// place.
TEST_F(PlatformCatalogTest, LoadedCatalogAnswersItsMessagesUntilAFailedLoad) {
  Write("Cat.msgcat", "Title = \"Report {1}\";\n");
  ZAXMsgCatalog catalog;
  EXPECT_EQ(catalog.GetCatalogMsg("Title").IsEmpty(), 1);
  ASSERT_EQ(catalog.LoadMsgCatalog("Cat"), 1);
  const ZAXMsg title = catalog.GetCatalogMsg("Title");
  EXPECT_EQ(title.IsEmpty(), 0);
  EXPECT_EQ(std::string(title.BuildMessage().ConvertToChar()), "Report {1}");
  const ZAXUnicodeString one[] = {"one"};
  EXPECT_EQ(std::string(title.BuildMessage(one, 1).ConvertToChar()), "Report one");
  EXPECT_EQ(catalog.GetCatalogMsg("Absent").IsEmpty(), 1);

  const ZAXMsgCatalog copy(catalog);
  EXPECT_EQ(copy.GetCatalogMsg("Title").IsEmpty(), 0);

  EXPECT_EQ(catalog.LoadMsgCatalog("Missing"), 0);
  EXPECT_EQ(catalog.GetCatalogMsg("Title").IsEmpty(), 1);
  EXPECT_EQ(catalog.LoadMsgCatalog(nullptr), 0);
  EXPECT_EQ(copy.GetCatalogMsg("Title").IsEmpty(), 0);
}

// Catches messages and resources of one name being read from the same file.
TEST_F(PlatformCatalogTest, ResourcesAndMessagesOfOneNameAreDifferentFiles) {
  Write("Html.rsccat", "Color = \"GREEN\";\nItem = \"{1}px\";\n");
  Write("Html.msgcat", "Color = \"a message\";\n");
  const ZAXUnicodeString size[] = {"12"};
  EXPECT_EQ(std::string(ZAXRscCatalog::BuildResource("Html", "Color", nullptr, 0, "").ConvertToChar()),
            "GREEN");
  EXPECT_EQ(std::string(ZAXRscCatalog::BuildResource("Html", "Item", size, 1, "").ConvertToChar()), "12px");
  EXPECT_EQ(std::string(ZAXRscCatalog::BuildResource("Html", "Absent", nullptr, 0, "dflt").ConvertToChar()),
            "dflt");
  EXPECT_EQ(std::string(ZAXRscCatalog::BuildResource("Other", "Color", nullptr, 0, "").ConvertToChar()), "");
  EXPECT_EQ(Message("Html", "Color"), "a message");
  ZAXMsgCatalog catalog;
  EXPECT_EQ(catalog.LoadMsgCatalog("Html"), 1);
  Write("OnlyRsc.rsccat", "Color = \"RED\";\n");
  EXPECT_EQ(catalog.LoadMsgCatalog("OnlyRsc"), 0);
}

// Catches a language folder that is not preferred, a missing fallback to English, and a language value used
// to leave the search folders.
TEST_F(PlatformCatalogTest, LanguageSubfolderFirstThenEnglish) {
  Write("Cat.msgcat", "Hello = \"Hello\";\nOnlyEnglish = \"english\";\n");
  Write("fr/Cat.msgcat", "Hello = \"Bonjour\";\n");
  Write("English.msgcat", "Hello = \"Hi\";\n");
  Write("fr/../../Escape.msgcat", "Hello = \"outside\";\n");
  const struct {
    const char* language;
    const char* catalog;
    const char* key;
    const char* expected;
  } cases[] = {
      {"fr", "Cat", "Hello", "Bonjour"},
      // The first file found is the catalogue: its keys are not completed from the English file.
      {"fr", "Cat", "OnlyEnglish", "<default>"},
      {"fr", "English", "Hello", "Hi"},
      {"de", "Cat", "Hello", "Hello"},
      {"", "Cat", "Hello", "Hello"},
      {nullptr, "Cat", "OnlyEnglish", "english"},
      {"../fr", "Cat", "Hello", "Hello"},
      {"fr/..", "Cat", "Hello", "Hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language != nullptr ? c.language : "(unset)");
    const zax_test::ScopedEnv language("ZAX_LANGUAGE", c.language);
    ZAXMsgCatalog::ResetCache();  // the language is read when a catalogue is
                                  // first used
    EXPECT_EQ(Message(c.catalog, c.key), c.expected);
  }
}

// Catches a catalogue name that reaches a file outside the search folders.
TEST_F(PlatformCatalogTest, RefusesCatalogNamesThatAreNotPlainNames) {
  Write("Outside.msgcat", "Key = \"outside\";\n");
  Write("sub/Inside.msgcat", "Key = \"inside\";\n");
  ZAXMsgCatalog::SetSearchPath(_dir.File("sub").c_str());
  ZAXMsgCatalog control;
  ASSERT_EQ(control.LoadMsgCatalog("Inside"), 1);
  for (const char* name :
       {"../Outside", "..", "sub/Inside", "/Inside", "x..y", "", "In side", "Inside\\", "../sub/Inside"}) {
    SCOPED_TRACE(name);
    ZAXMsgCatalog catalog;
    EXPECT_EQ(catalog.LoadMsgCatalog(name), 0);
    EXPECT_EQ(Message(name, "Key"), "<default>");
  }
}

// Catches folders searched out of order, a directory taken for a catalogue, or an empty search path that
// still finds files.
TEST_F(PlatformCatalogTest, SearchesFoldersInOrderAndTheFirstFileWins) {
  Write("a/Both.msgcat", "Key = \"from a\";\n");
  Write("b/Both.msgcat", "Key = \"from b\";\n");
  Write("b/OnlyB.msgcat", "Key = \"only b\";\n");
  std::filesystem::create_directories(_dir.File("a/Dir.msgcat"));
  Write("b/Dir.msgcat", "Key = \"file in b\";\n");
  const std::string path = _dir.File("a") + "::" + _dir.File("b");
  ZAXMsgCatalog::SetSearchPath(path.c_str());
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()),
            _dir.File("a") + ":" + _dir.File("b"));
  EXPECT_EQ(Message("Both", "Key"), "from a");
  EXPECT_EQ(Message("OnlyB", "Key"), "only b");
  EXPECT_EQ(Message("Dir", "Key"), "file in b");

  ZAXMsgCatalog::SetSearchPath("");
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()), "");
  EXPECT_EQ(Message("Both", "Key"), "<default>");
}

// Catches a default path that ignores the environment, misses or misorders the folders that client
// libraries registered, keeps a withdrawn folder, or still searches a folder compiled into the platform
// (the build tree's data folder): the platform knows no folder of its clients.
TEST_F(PlatformCatalogTest, DefaultPathIsEnvironmentThenRegisteredFolders) {
  Write("env1/Env.msgcat", "Key = \"env1\";\n");
  Write("env2/Env.msgcat", "Key = \"env2\";\n");
  Write("reg1/Env.msgcat", "Key = \"reg1\";\n");
  Write("reg2/OnlyRegistered.msgcat", "Key = \"reg2\";\n");
  const std::string envPath = _dir.File("env1") + ":" + _dir.File("env2");
  const zax_test::ScopedEnv env("ZAX_MSGCATALOG_PATH", envPath.c_str());
  ZAXMsgCatalog::SetSearchPath(nullptr);
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()), envPath);

  for (const char* folder : {"reg1", "reg2", "reg1"})
    ZAXMsgCatalog::RegisterCatalogFolder(_dir.File(folder).c_str());
  ZAXMsgCatalog::RegisterCatalogFolder("");
  ZAXMsgCatalog::RegisterCatalogFolder(nullptr);
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()),
            envPath + ":" + _dir.File("reg1") + ":" + _dir.File("reg2"));
  EXPECT_EQ(Message("Env", "Key"), "env1");
  EXPECT_EQ(Message("OnlyRegistered", "Key"), "reg2");

  ZAXMsgCatalog::UnregisterCatalogFolder(_dir.File("reg2").c_str());
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()), envPath + ":" + _dir.File("reg1"));
  EXPECT_EQ(Message("OnlyRegistered", "Key"), "<default>");  // the cache forgot the withdrawn folder
  ZAXMsgCatalog::UnregisterCatalogFolder(_dir.File("reg1").c_str());

  // Without the variable and with nothing registered, nothing is searched: not the build tree either.
  const zax_test::ScopedEnv noEnv("ZAX_MSGCATALOG_PATH", nullptr);
  ZAXMsgCatalog::SetSearchPath(nullptr);
  EXPECT_EQ(std::string(ZAXMsgCatalog::GetSearchPath().ConvertToChar()), "");
  const std::string build = ZAX_TEST_BINARY_DIR "/share/ZAXClnBase/msgcatalog";
  const std::string name = "PlatformBuildTree" + std::to_string(getpid());
  std::filesystem::create_directories(build);
  zax_test::WriteFile(build + "/" + name + ".msgcat", "Key = \"build tree\";\n");
  const std::string found = Message(name.c_str(), "Key");
  std::filesystem::remove(build + "/" + name + ".msgcat");
  EXPECT_EQ(found, "<default>");
}

// Catches a cache that parses a file more than once, misses a reset, or frees a catalogue that a loaded
// ZAXMsgCatalog still reads (ASan).
TEST_F(PlatformCatalogTest, ParsesEachFileOnceUntilTheCacheIsReset) {
  Write("Cat.msgcat", "Key = \"old\";\n");
  const int before = ZAXPlatformTesting::CatalogParseCount();
  ZAXMsgCatalog loaded;
  ASSERT_EQ(loaded.LoadMsgCatalog("Cat"), 1);
  EXPECT_EQ(Message("Cat", "Key"), "old");
  EXPECT_EQ(Message("Missing", "Key"), "<default>");
  EXPECT_EQ(Message("Missing", "Key"), "<default>");
  EXPECT_EQ(ZAXPlatformTesting::CatalogParseCount() - before, 1);

  Write("Cat.msgcat", "Key = \"new\";\n");
  Write("Missing.msgcat", "Key = \"now here\";\n");
  EXPECT_EQ(Message("Cat", "Key"), "old");
  EXPECT_EQ(Message("Missing", "Key"), "<default>");

  ZAXMsgCatalog::ResetCache();
  EXPECT_EQ(Message("Cat", "Key"), "new");
  EXPECT_EQ(Message("Missing", "Key"), "now here");
  EXPECT_EQ(ZAXPlatformTesting::CatalogParseCount() - before, 3);
  EXPECT_EQ(std::string(loaded.GetCatalogMsg("Key").BuildMessage().ConvertToChar()), "old");
}

// Catches a cache generation that misses a drop of the cache (a value built from the texts would stay
// stale) or that moves on a lookup (every such value would be built again at each use).
TEST_F(PlatformCatalogTest, CacheGenerationMovesOnlyWhenTheCacheIsDropped) {
  Write("Cat.msgcat", "Key = \"old\";\n");
  const int start = ZAXMsgCatalog::GetCacheGeneration();
  EXPECT_EQ(Message("Cat", "Key"), "old");
  EXPECT_EQ(Message("Missing", "Key"), "<default>");
  EXPECT_EQ(ZAXMsgCatalog::GetCacheGeneration(), start);
  ZAXMsgCatalog::ResetCache();
  const int afterReset = ZAXMsgCatalog::GetCacheGeneration();
  EXPECT_NE(afterReset, start);
  ZAXMsgCatalog::SetSearchPath(_dir.Path().c_str());
  EXPECT_NE(ZAXMsgCatalog::GetCacheGeneration(), afterReset);
  EXPECT_NE(ZAXMsgCatalog::GetCacheGeneration(), start);
}

// Catches a cache whose first use races: several parses, or a thread that sees a half-built catalogue.
TEST_F(PlatformCatalogTest, ConcurrentFirstUseParsesOnceAndAgrees) {
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += "Key" + std::to_string(i) + " = \"text " + std::to_string(i) + "\";\n";
  Write("Big.msgcat", content);
  const int before = ZAXPlatformTesting::CatalogParseCount();
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<std::string> answers(kThreads);
  std::vector<int> loaded(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      ZAXMsgCatalog catalog;
      loaded[t] = catalog.LoadMsgCatalog("Big");
      answers[t] = ZAXMsgCatalog::BuildMessage("Big", "Key1999").ConvertToChar();
      answers[t] += std::string("|") + catalog.GetCatalogMsg("Key7").BuildMessage().ConvertToChar();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(loaded[t], 1);
    EXPECT_EQ(answers[t], "text 1999|text 7");
  }
  EXPECT_EQ(ZAXPlatformTesting::CatalogParseCount() - before, 1);
}

}  // namespace

namespace {

// Catches a shipped catalogue with a line the reader skips (a typo that silently drops a text).
TEST(PlatformShippedCatalogTest, ShippedCataloguesParseWithoutWarnings) {
  const std::filesystem::path folder = ZAX_TEST_SOURCE_DIR "/ZAXDataCompatibilityInfra/MessageCatalogs";
  ZAXMsgCatalog::SetSearchPath(folder.c_str());
  const zax_test::ScopedEnv language("ZAX_LANGUAGE", nullptr);
  int files = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().stem().string();
    const std::string extension = entry.path().extension().string();
    if (extension != ".msgcat" && extension != ".rsccat") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const int before = ZAXPlatformTesting::CatalogParseCount();
    testing::internal::CaptureStderr();
    // A key that no catalogue holds: the answer tells whether the file was found at all.
    const ZAXUnicodeString answer =
        extension == ".msgcat"
            ? ZAXMsgCatalog::BuildMessage(name.c_str(), "Platform.NoSuchKey", nullptr, 0, "absent")
            : ZAXRscCatalog::BuildResource(name.c_str(), "Platform.NoSuchKey", nullptr, 0, "absent");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(answer.ConvertToChar()), "absent");
    EXPECT_EQ(ZAXPlatformTesting::CatalogParseCount() - before, 1);
  }
  EXPECT_GT(files, 0);
  ZAXMsgCatalog::SetSearchPath(nullptr);
}

}  // namespace

// Units of the batch tool's output for people and for later runs: the terminal lines, colour and
// progress (ZAXBatchTerminal), the baseline file (ZAXBatchBaseline), the cache entries
// (ZAXBatchCache), the record reader of the merge (ZAXBatchRecord) and the streaming JSON writer of the
// SARIF and JSON outputs (ZAXJsonStream).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ToolTestFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ZAXBatchBaseline.h"
#include "ZAXBatchCache.h"
#include "ZAXBatchOutputs.h"
#include "ZAXBatchRecord.h"
#include "ZAXBatchSummary.h"
#include "ZAXBatchTerminal.h"
#include "ZAXJsonStream.h"

namespace {

namespace fs = std::filesystem;
using zax_tool_test::kSamples;
using zax_tool_test::ReadAll;
using zax_tool_test::WriteAll;

// A fresh folder under TEST_TMPDIR (or the system's) for one test.
fs::path FreshFolder(const std::string& name) {
  const char* base = std::getenv("TEST_TMPDIR");
  fs::path folder = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                    ("units-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

ZAXBatchViolation Violation(const std::string& code, short severity, bool fixable, bool corrected,
                            const std::string& object, const std::string& message) {
  ZAXBatchViolation v;
  v.code = code;
  v.severity = severity;
  v.fixable = fixable;
  v.corrected = corrected;
  v.objectName = object;
  v.documentLevel = object.empty();
  v.message = message;
  v.shortMessage = message;
  return v;
}

ZAXBatchViolation OnUnnamedObject(ZAXBatchViolation v) {
  v.documentLevel = false;
  return v;
}

// A processed document with `violations`, none corrected, all remaining.
ZAXBatchDocumentResult Document(const std::string& path, const std::vector<ZAXBatchViolation>& violations) {
  ZAXBatchDocumentResult d;
  d.path = path;
  d.module = "sample";
  d.violations = violations;
  for (const ZAXBatchViolation& v : violations) {
    if (v.corrected) continue;
    ++d.remaining;
    bool counted = false;
    for (auto& [code, count] : d.remainingByCode) {
      if (code == v.code) counted = ++count > 0;
    }
    if (!counted) d.remainingByCode.emplace_back(v.code, 1);
  }
  return d;
}

// What `write` prints on a FILE*, as one string.
template <typename Write>
std::string Printed(Write write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  write(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Catches a line format that drifts from `path: object: CODE word: message [tag]`, a missing or
// misplaced tag, colour leaking into plain output, or a document's control characters reaching the
// terminal raw.
TEST(BatchTerminal, ViolationLines) {
  struct Case {
    ZAXBatchViolation v;
    bool colour;
    std::string expected;
  };
  const Case cases[] = {
      {Violation("OBM_1", 2, true, false, "Part-3", "bad name"), false,
       "a/b.ZAXPART: Part-3: OBM_1 error: bad name [fixable]\n"},
      {Violation("OBM_1", 2, true, true, "Part-3", "bad name"), false,
       "a/b.ZAXPART: Part-3: OBM_1 error: bad name [fixed]\n"},
      {Violation("DOC_7", 0, false, false, "", "no title"), false, "a/b.ZAXPART: DOC_7 info: no title\n"},
      {Violation("MGN_3", 1, false, false, "", "margin"), true,
       "a/b.ZAXPART: MGN_3 \x1b[33mwarning\x1b[0m: margin\n"},
      {Violation("GEO_2", 3, true, false, "Edge", "open"), true,
       "a/b.ZAXPART: Edge: GEO_2 \x1b[1;31mcritical\x1b[0m: open [fixable]\n"},
      {OnUnnamedObject(Violation("MGN_3", 1, true, false, "", "empty name")), false,
       "a/b.ZAXPART: (unnamed): MGN_3 warning: empty name [fixable]\n"},
      {Violation("OBM_1", 2, false, false, "evil\x1b[2Jname\xc2\x9b", "two\nlines\r\xff"), false,
       "a/b.ZAXPART: evil\\x1b[2Jname\\u009b: OBM_1 error: two lines\\r\xef\xbf\xbd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ZAXBatchViolationLine("a/b.ZAXPART", c.v, c.colour), c.expected);
  }
}

// Catches colour on a pipe or a file, or colour despite NO_COLOR (which any value, even empty, sets).
TEST(BatchTerminal, ColourOnlyOnATerminalWithoutNoColor) {
  struct Case {
    bool terminal;
    const char* noColour;
    bool expected;
  };
  const Case cases[] = {
      {true, nullptr, true}, {true, "", false}, {true, "1", false}, {false, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "pipe") +
                 " NO_COLOR=" + (c.noColour != nullptr ? c.noColour : "(unset)"));
    EXPECT_EQ(ZAXBatchWantColour(c.terminal, c.noColour), c.expected);
  }
}

// Catches --quiet printing counts or reports, the default dropping the counts line, and --verbose
// losing the library's check or clean report.
TEST(BatchTerminal, DocumentTextPerVerbosity) {
  ZAXBatchDocumentResult d = Document("d.ZAXPART", {Violation("OBM_1", 2, true, true, "P", "bad")});
  d.checkText = "check text\n";
  d.cleanText = "clean text\n";
  const std::string line = "d.ZAXPART: P: OBM_1 error: bad [fixed]\n";
  EXPECT_EQ(ZAXBatchDocumentText(d, "1 found", ZAXBatchVerbosity::kQuiet, false), line);
  EXPECT_EQ(ZAXBatchDocumentText(d, "1 found", ZAXBatchVerbosity::kDefault, false),
            line + "d.ZAXPART: 1 found\n");
  EXPECT_EQ(ZAXBatchDocumentText(d, "1 found", ZAXBatchVerbosity::kVerbose, false),
            line +
                "d.ZAXPART: 1 found\n==== Check report of d.ZAXPART\ncheck text\n"
                "==== Clean report of d.ZAXPART\nclean text\n");
}

// Catches a live progress line that scrolls (no carriage return and clear-line), stays on the screen
// at the end, or plain progress lines for a run of one document.
TEST(BatchTerminal, ProgressLiveAndPlain) {
  const std::string live = Printed([](std::FILE* out) {
    ZAXBatchProgress progress(out, true, 2);
    progress.Begin(1, "a");
    progress.Done(1, "a", "1 found");
    progress.Clear();
    progress.Begin(2, "b");
    progress.Finish();
    progress.Finish();
  });
  EXPECT_EQ(live, "\r\x1b[2K[1/2] a\r\x1b[2K[1/2] a: 1 found\r\x1b[2K\r\x1b[2K[2/2] b\r\x1b[2K");
  const std::string plain = Printed([](std::FILE* out) {
    ZAXBatchProgress progress(out, false, 2);
    progress.Begin(1, "a");
    progress.Done(1, "a", "1 found");
    progress.Clear();
    progress.Done(2, "b", "0 found");
    progress.Finish();
  });
  EXPECT_EQ(plain, "[1/2] a: 1 found\n[2/2] b: 0 found\n");
  EXPECT_EQ(Printed([](std::FILE* out) {
              ZAXBatchProgress progress(out, false, 1);
              progress.Done(1, "a", "1 found");
            }),
            "");
}

// Catches a baseline that loses findings in its round trip, records corrected ones, keeps baselined
// findings in the results, or leaves the remaining counts (and so the exit status) unchanged.
TEST(BatchBaseline, RoundTripAndApply) {
  const fs::path folder = FreshFolder("baseline");
  const std::string file = (folder / "baseline.json").string();
  std::vector<ZAXBatchDocumentResult> first = {
      Document("a.ZAXPART",
               {Violation("OBM_1", 2, true, false, "P1", "m"), Violation("DOC_7", 0, false, false, "", "t")}),
      Document("b.ZAXPART", {Violation("OBM_1", 2, true, true, "P2", "m")})};
  std::string error;
  int recorded = 0;
  ASSERT_TRUE(ZAXBatchWriteAtomically(file, ZAXBatchBaselineText(first, &recorded), error)) << error;
  EXPECT_EQ(recorded, 2);
  ZAXBatchBaseline baseline;
  ASSERT_EQ(ZAXBatchBaselineRead(file, baseline, error), ZAXBatchBaselineState::kRead) << error;
  EXPECT_EQ(baseline.fingerprints.size(), 2u);
  EXPECT_EQ(baseline.fingerprints.count(ZAXBatchFingerprint("./a.ZAXPART", first[0].violations[0])), 1u);

  // A later run: a.ZAXPART has the two known findings and a new one; b's corrected one is back.
  std::vector<ZAXBatchDocumentResult> later = {
      Document("a.ZAXPART",
               {Violation("OBM_1", 2, true, false, "P1", "m"), Violation("DOC_7", 0, false, false, "", "t"),
                Violation("OBM_1", 2, true, false, "P9", "m")}),
      Document("b.ZAXPART", {Violation("OBM_1", 2, true, false, "P2", "m")})};
  EXPECT_EQ(ZAXBatchBaselineApply(baseline, later), 2);
  ASSERT_EQ(later[0].violations.size(), 1u);
  EXPECT_EQ(later[0].violations[0].objectName, "P9");
  EXPECT_EQ(later[0].remaining, 1);
  EXPECT_EQ(later[0].remainingByCode, (std::vector<std::pair<std::string, int>>{{"OBM_1", 1}}));
  EXPECT_EQ(later[1].violations.size(), 1u);
  EXPECT_EQ(later[1].remaining, 1);
}

// Catches a broken baseline taken as empty (which would silently record over it) and a missing one
// taken as broken.
TEST(BatchBaseline, ReadStates) {
  const fs::path folder = FreshFolder("baseline-states");
  struct Case {
    const char* name;
    const char* text;  // null: no file
    ZAXBatchBaselineState expected;
  };
  const Case cases[] = {
      {"missing", nullptr, ZAXBatchBaselineState::kMissing},
      {"empty", "", ZAXBatchBaselineState::kBroken},
      {"not json", "{\"schema\": ", ZAXBatchBaselineState::kBroken},
      {"other schema", R"({"schema": "x", "version": 1, "findings": []})", ZAXBatchBaselineState::kBroken},
      {"schema of another type", R"({"schema": 3, "version": 1, "findings": []})",
       ZAXBatchBaselineState::kBroken},
      {"other version", R"({"schema": "zaxbatchclean-baseline", "version": 2, "findings": []})",
       ZAXBatchBaselineState::kBroken},
      {"finding without fingerprint",
       R"({"schema": "zaxbatchclean-baseline", "version": 1, "findings": [{}]})",
       ZAXBatchBaselineState::kBroken},
      {"good", R"({"schema": "zaxbatchclean-baseline", "version": 1, "findings": [{"fingerprint": "ab"}]})",
       ZAXBatchBaselineState::kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / (std::string(c.name) + ".json");
    if (c.text != nullptr) WriteText(file, c.text);
    ZAXBatchBaseline baseline;
    std::string error;
    EXPECT_EQ(ZAXBatchBaselineRead(file.string(), baseline, error), c.expected);
    if (c.expected == ZAXBatchBaselineState::kBroken) {
      EXPECT_NE(error.find(file.string()), std::string::npos);
    }
  }
}

// Catches an atomic write (of the cache entries) that leaves a temporary file behind or damages what is
// in the way when the rename cannot happen (the target is a folder) or the folder does not exist.
TEST(BatchCache, AtomicWriteFailuresLeaveNothingBehind) {
  const fs::path folder = FreshFolder("atomic");
  fs::create_directories(folder / "in-the-way" / "kept");
  std::string error;
  EXPECT_FALSE(ZAXBatchWriteAtomically((folder / "in-the-way").string(), "text", error));
  EXPECT_NE(error.find("in-the-way"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "in-the-way" / "kept"));
  EXPECT_FALSE(ZAXBatchWriteAtomically((folder / "no-folder" / "f.json").string(), "text", error));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path().filename() != "in-the-way";
  EXPECT_EQ(entries, 0);
  ASSERT_TRUE(ZAXBatchWriteAtomically((folder / "f.json").string(), "new", error)) << error;
  EXPECT_EQ(ReadAll(folder / "f.json"), "new");
}

// Catches an atomic write that truncates the file it replaces, or leaves a partial temporary file,
// when the disk is full (a small tmpfs, mounted when the test runs as root).
TEST(BatchCache, AtomicWriteOnAFullDiskKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no small tmpfs can be mounted, the full disk is not tested";
  const fs::path folder = FreshFolder("full");
  if (mount("zaxfull", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << "): the full disk is not tested";
  }
  struct Unmount {
    const fs::path& folder;
    ~Unmount() { (void)umount(folder.c_str()); }
  } unmount{folder};
  WriteText(folder / "base.json", "old baseline");
  std::string error;
  const bool written =
      ZAXBatchWriteAtomically((folder / "base.json").string(), std::string(256 * 1024, 'x'), error);
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("base.json"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(folder / "base.json"), "old baseline");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path().filename() != "base.json";
  EXPECT_EQ(entries, 0) << "a temporary file was left behind";
}

// Catches a cache that answers for another content, another run key or another document, loses a
// finding's fields in the round trip, or fails (rather than misses) on a damaged entry.
TEST(BatchCache, FindMatchesContentRunKeyAndDocument) {
  const fs::path folder = FreshFolder("cache");
  const fs::path document = folder / "d.ZAXPART";
  WriteText(document, "content");
  std::string hash;
  std::string error;
  ASSERT_TRUE(ZAXBatchHashFile(document.string(), hash, error)) << error;
  ZAXBatchViolation v = Violation("OBM_1", 2, true, false, "P", "message");
  v.line = 7;
  v.column = 3;
  ZAXBatchDocumentResult stored =
      Document(document.string(), {v, Violation("DOC_7", 0, false, false, "", "t")});
  stored.guardState = 1;
  ZAXBatchCache cache((folder / "cache").string(), "run-1");
  ASSERT_TRUE(cache.Open(error)) << error;
  ASSERT_TRUE(cache.Store(document.string(), hash, stored, error)) << error;

  ZAXBatchDocumentResult found;
  found.path = stored.path;  // Find leaves the path to the caller
  ASSERT_TRUE(cache.Find(document.string(), hash, found));
  EXPECT_EQ(ZAXBatchDocumentText(found, "", ZAXBatchVerbosity::kQuiet, false),
            ZAXBatchDocumentText(stored, "", ZAXBatchVerbosity::kQuiet, false));
  ASSERT_EQ(found.violations.size(), 2u);
  EXPECT_EQ(found.violations[0].line, 7);
  EXPECT_EQ(found.violations[0].column, 3);
  EXPECT_EQ(found.violations[0].severity, 2);
  EXPECT_TRUE(found.violations[1].documentLevel);
  EXPECT_EQ(found.remaining, 2);
  EXPECT_EQ(found.remainingByCode, stored.remainingByCode);
  EXPECT_EQ(found.guardState, 1);
  EXPECT_EQ(found.module, "sample");

  ZAXBatchDocumentResult other;
  EXPECT_FALSE(cache.Find(document.string(), "0000000000000000", other));
  EXPECT_FALSE(ZAXBatchCache((folder / "cache").string(), "run-2").Find(document.string(), hash, other));
  EXPECT_FALSE(cache.Find((folder / "e.ZAXPART").string(), hash, other));

  const std::string entry = cache.EntryFile(document.string());
  const std::string good = ReadAll(entry);
  for (const std::string& damaged :
       {good.substr(0, good.size() / 2), std::string("garbage"), std::string(),
        std::string(R"({"schema": "zaxbatchclean-cache", "version": "1"})"),
        good.substr(0, good.find("\"violations\"")) + "\"violations\": [{\"code\": 5}]}"}) {
    SCOPED_TRACE(damaged);
    WriteText(entry, damaged);
    EXPECT_FALSE(cache.Find(document.string(), hash, other));
  }
}

// Catches a run key blind to one of the things that change a run's findings.
TEST(BatchCache, RunKeyFollowsConfigurationAndModules) {
  const fs::path folder = FreshFolder("runkey");
  const fs::path moduleFile = folder / "m.so";
  WriteText(moduleFile, "module");
  ZAXRuleModule description{};
  description.name = "m";
  description.version = "1.0";
  const std::vector<ZAXLoadedModule> modules = {{moduleFile.string(), &description}};
  const ZAXBatchSettings base;
  const std::string key = ZAXBatchCacheRunKey(base, "", modules, "1");
  EXPECT_EQ(key, ZAXBatchCacheRunKey(base, "", modules, "1"));
  struct Case {
    const char* name;
    std::string key;
  };
  ZAXBatchSettings s;
  std::vector<Case> cases;
  s = base;
  s.repository = "TARVIN5";
  cases.push_back({"repository", ZAXBatchCacheRunKey(s, "", modules, "1")});
  s = base;
  s.severities = {2};
  cases.push_back({"severities", ZAXBatchCacheRunKey(s, "", modules, "1")});
  s = base;
  s.repairOnly = true;
  cases.push_back({"repair only", ZAXBatchCacheRunKey(s, "", modules, "1")});
  s = base;
  s.hasSelection = true;
  s.selected = {"OBM_1"};
  cases.push_back({"selection", ZAXBatchCacheRunKey(s, "", modules, "1")});
  s = base;
  s.ignored = {"OBM_1"};
  cases.push_back({"ignored", ZAXBatchCacheRunKey(s, "", modules, "1")});
  s = base;
  s.moduleOptions = {"k=v"};
  cases.push_back({"module options", ZAXBatchCacheRunKey(s, "", modules, "1")});
  cases.push_back({"admin list", ZAXBatchCacheRunKey(base, "OBM_1\n", modules, "1")});
  cases.push_back({"tool version", ZAXBatchCacheRunKey(base, "", modules, "2")});
  ZAXRuleModule newer = description;
  newer.version = "1.1";
  cases.push_back({"module version", ZAXBatchCacheRunKey(base, "", {{moduleFile.string(), &newer}}, "1")});
  WriteText(moduleFile, "module, rebuilt");
  cases.push_back({"module file", ZAXBatchCacheRunKey(base, "", modules, "1")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.key, key);
  }
}

// Catches a cleaned document cached with its corrected findings, or cached at all when the check after
// the clean found something the violations do not account for.
TEST(BatchCache, StateAfterClean) {
  ZAXBatchDocumentResult cleaned = Document(
      "d", {Violation("OBM_1", 2, true, true, "P", "m"), Violation("DOC_7", 0, false, false, "", "t")});
  cleaned.remaining = 1;
  cleaned.remainingByCode = {{"DOC_7", 1}, {"OBM_1", 0}};
  ZAXBatchDocumentResult state;
  ASSERT_TRUE(ZAXBatchCacheStateAfterClean(cleaned, state));
  ASSERT_EQ(state.violations.size(), 1u);
  EXPECT_EQ(state.violations[0].code, "DOC_7");
  EXPECT_EQ(state.remaining, 1);
  cleaned.remainingByCode = {{"DOC_7", 1}, {"OBM_1", 1}};  // the clean left or made an OBM_1
  cleaned.remaining = 2;
  EXPECT_FALSE(ZAXBatchCacheStateAfterClean(cleaned, state));
}

}  // namespace

namespace {

// A record with every field set, non-ASCII text (two and four bytes) and characters JSON escapes.
ZAXBatchRecord RichRecord() {
  ZAXBatchRecord record;
  record.position = 4242;
  record.relativePath = "docs/sub/\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80.ZAXPART";
  record.hashBefore = ZAXBatchHashText("before");
  record.hashAfter = ZAXBatchHashText("after");
  record.complete = true;
  ZAXBatchDocumentResult& r = record.result;
  r.path = "./" + record.relativePath;
  r.module = "sample";
  r.reportFile = "/out/" + record.relativePath + ".report.txt";
  r.error = "";
  r.saveError = "tab\there \"quoted\" back\\slash \x01 ctl";
  r.violations.push_back(
      {"OBM_10", 1, true, true, "short", "line\nfeed \xe2\x82\xac", "Pad.1", 12, 3, false});
  r.violations.push_back({"DOC_3", 3, false, false, "s", "m", "", 0, 0, true});
  r.remaining = 3;
  r.remainingByCode = {{"KNR_0", 2}, {"DOC_3", 1}};
  r.guardState = 2;
  r.checkHtml = {"<p class=\"a\">a</p>", ""};
  r.cleanHtml = {};
  return record;
}

// `text` with every "/" written as the escape "\/" (records hold "/" only inside strings).
std::string SolidusEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '/' ? std::string("\\/") : std::string(1, c);
  return out;
}

}  // namespace

// Catches a record reader that reads a well-formed record otherwise than the JSON tree does: other
// whitespace, \u escapes (surrogate pairs too), "\/", another key order and keys it does not know
// must all give the same record; a float or a repeated key must give what the tree gives.
TEST(BatchRecordReader, EveryFormOfARecordReadsAsTheTreeReadsIt) {
  const ZAXBatchRecord record = RichRecord();
  const std::string canonical = ZAXBatchRecordToJson(record);
  const nlohmann::json value = nlohmann::json::parse(canonical);
  nlohmann::ordered_json reversed = nlohmann::ordered_json::object();
  reversed["unknown"] = nlohmann::ordered_json::parse(R"({"a":[1,-2,null,true,"x",{"b":[]}],"c":{}})");
  for (auto it = value.rbegin(); it != value.rend(); ++it) reversed[it.key()] = *it;
  const struct {
    const char* name;
    std::string text;
  } forms[] = {
      {"compact", canonical},
      {"indented", value.dump(2)},
      {"ascii escapes", value.dump(-1, ' ', true)},
      {"escaped solidus", SolidusEscaped(canonical)},
      {"reversed keys and an unknown one", "\r\n\t " + reversed.dump(3) + "\n\n"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    ZAXBatchRecord back;
    std::string error;
    ASSERT_TRUE(ZAXBatchRecordFromJson(form.text, back, error)) << error;
    EXPECT_EQ(ZAXBatchRecordToJson(back), canonical);
    ZAXBatchRecord direct;
    ASSERT_TRUE(ZAXBatchReadRecordDirect(form.text, direct));  // read without the tree
    EXPECT_EQ(ZAXBatchRecordToJson(direct), canonical);
  }
  nlohmann::json floats = value;
  floats["remaining"] = 3.0;
  ZAXBatchRecord back;
  std::string error;
  ASSERT_TRUE(ZAXBatchRecordFromJson(floats.dump(), back, error)) << error;
  EXPECT_EQ(back.result.remaining, 3);
  EXPECT_FALSE(ZAXBatchReadRecordDirect(floats.dump(), back));  // left to the tree
  std::string repeated = canonical;
  repeated.insert(1, "\"guardState\":7,");  // a later "guardState" follows: the tree keeps the last
  ASSERT_TRUE(ZAXBatchRecordFromJson(repeated, back, error)) << error;
  EXPECT_EQ(back.result.guardState, 2);
  EXPECT_FALSE(ZAXBatchReadRecordDirect(repeated, back));
}

// Catches a record reader that accepts what the JSON tree refuses (and so merges a broken record):
// invalid UTF-8, a raw control character, a lone surrogate, a field missing or of another type, bytes
// after the object, an unknown version.
TEST(BatchRecordReader, RefusesWhatTheTreeRefusesWithItsMessage) {
  const std::string canonical = ZAXBatchRecordToJson(RichRecord());
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = canonical;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const struct {
    std::string text;
    const char* message;  // a part of the error
  } cases[] = {
      {with("\"module\":\"sample\"", "\"module\":\"sa\xffmple\""), "not a JSON object"},
      {with("\"module\":\"sample\"", "\"module\":\"sa\x01mple\""), "not a JSON object"},
      {with("\"module\":\"sample\"", "\"module\":\"\\ud800\""), "not a JSON object"},
      {with("\"guardState\":2,", ""), "guardState"},
      {with("\"remaining\":3", "\"remaining\":\"3\""), "type must be number"},
      {with("\"complete\":true", "\"complete\":1"), "type must be boolean"},
      {with("\"record\":1", "\"record\":2"), "record version 2 is not 1"},
      {canonical + "x", "not a JSON object"},
      {with("\"severity\":1", "\"severity\":1e0"), ""},  // a float severity the tree reads as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ZAXBatchRecord back;
    EXPECT_FALSE(ZAXBatchReadRecordDirect(c.text, back));  // never read without the tree
    std::string error;
    const bool read = ZAXBatchRecordFromJson(c.text, back, error);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(read) << error;
      EXPECT_EQ(back.result.violations.at(0).severity, 1);
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Catches a streaming escape that differs from the tree's dump by one byte: control characters, quotes,
// backslashes, DEL, valid sequences of every length and invalid, truncated, overlong and surrogate
// sequences (each replaced by U+FFFD as the tree replaces it), over a fixed table and random bytes.
TEST(JsonStream, EscapesEveryStringAsTheTreeDumpsIt) {
  std::vector<std::string> texts = {"",
                                    "plain",
                                    "q\"b\\s/",
                                    std::string("\0\x01\x1f\x7f", 4),
                                    "\b\f\n\r\t",
                                    "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                                    "\xff",
                                    "a\xe2\x82",
                                    "\xe2\x82z",
                                    "\xc0\xaf",
                                    "\xed\xa0\x80",
                                    "\xf4\x90\x80\x80",
                                    "\x80\x80x",
                                    "\xf0\x9f\x98"};
  std::uint32_t seed = 12345;
  const char alphabet[] = {'a',    '"',    '\\',   '\n',   '\x01', '\x7f', '\x80', '\xbf', '\xc2',
                           '\xc3', '\xe2', '\xed', '\xf0', '\xf4', '\xff', '\xa9', '\x82', '\x9f'};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int k = 0; k < 1 + i % 9; ++k) {
      seed = seed * 1664525u + 1013904223u;
      text += alphabet[(seed >> 16) % sizeof alphabet];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string tree =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string streamed = "\"";
    ZAXJsonEscape(streamed, text);
    streamed += '"';
    ASSERT_EQ(streamed, tree);
  }
}

// Catches a streaming writer whose layout differs from the tree's dump: empty and nested containers,
// keys, every kind of scalar, with indentation and without.
TEST(JsonStream, LayoutIsTheTreeDumpsLayout) {
  const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(
      R"({"a":{},"b":[],"c":[1,[],{},[[]],{"d":null}],"e":{"f":{"g":[true,false,-7,18446744073709551615]}},"h":"x"})");
  for (const int indent : {-1, 2, 4}) {
    SCOPED_TRACE(indent);
    std::string text;
    ZAXJsonStream out(text, indent);
    out.BeginObject();
    out.Key("a");
    out.BeginObject();
    out.EndObject();
    out.Key("b");
    out.BeginArray();
    out.EndArray();
    out.Key("c");
    out.BeginArray();
    out.Int(1);
    out.BeginArray();
    out.EndArray();
    out.BeginObject();
    out.EndObject();
    out.BeginArray();
    out.BeginArray();
    out.EndArray();
    out.EndArray();
    out.BeginObject();
    out.Key("d");
    out.Null();
    out.EndObject();
    out.EndArray();
    out.Key("e");
    out.BeginObject();
    out.Key("f");
    out.BeginObject();
    out.Key("g");
    out.BeginArray();
    out.Bool(true);
    out.Bool(false);
    out.Int(-7);
    out.UInt(18446744073709551615ULL);
    out.EndArray();
    out.EndObject();
    out.EndObject();
    out.Field("h", "x");
    out.EndObject();
    EXPECT_EQ(text, tree.dump(indent));
  }
}

// Catches parts written on several threads that join otherwise than one writer would: a missing or
// doubled ",", parts that write nothing (first, in the middle, last), elements out of order, in an
// array and in an object, into one string and into chunks.
TEST(JsonStream, ItemsOnThreadsJoinAsOneWriterWritesThem) {
  const std::size_t n = 5000;
  auto Key = [](std::size_t i) {
    char key[8];
    std::snprintf(key, sizeof key, "k%04zu", i);
    return std::string(key);
  };
  auto writes = [](std::size_t i) { return i >= 40 && i % 7 != 3 && (i < 2000 || i > 2600) && i < 4990; };
  for (const int indent : {-1, 2}) {
    SCOPED_TRACE(indent);
    nlohmann::ordered_json tree = {{"head", 1}, {"array", nlohmann::ordered_json::array()}};
    nlohmann::json members = nlohmann::json::object();  // sorted keys: "k0040" < "k0041" < ...
    for (std::size_t i = 0; i < n; ++i) {
      if (!writes(i)) continue;
      tree["array"].push_back({{"i", i}, {"s", std::to_string(i)}});
      members[Key(i)] = i;
    }
    tree["members"] = members;
    std::string text;
    std::vector<std::string> chunks;
    ZAXJsonStream one(text, indent);
    ZAXJsonStream many(chunks, indent);
    for (ZAXJsonStream* out : {&one, &many}) {
      out->BeginObject();
      out->Field("head", 1);
      out->Key("array");
      out->BeginArray();
      out->Items(n, [&](ZAXJsonStream& part, std::size_t i) {
        if (!writes(i)) return;
        part.BeginObject();
        part.Field("i", static_cast<long long>(i));
        part.Field("s", std::to_string(i));
        part.EndObject();
      });
      out->EndArray();
      out->Key("members");
      out->BeginObject();
      out->Items(n, [&](ZAXJsonStream& part, std::size_t i) {
        if (writes(i)) part.Field(Key(i), static_cast<long long>(i));
      });
      out->EndObject();
      out->EndObject();
    }
    EXPECT_TRUE(text == tree.dump(indent));
    EXPECT_GT(chunks.size(), 2u);
    EXPECT_TRUE(ZAXJoinChunks(chunks) == text);
  }
}

namespace {

// The summary of `documents` as printed.
std::string SummaryText(const std::vector<ZAXBatchDocumentResult>& documents) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ZAXBatchPrintSummary(out, documents);
  std::fclose(out);
  std::string printed(text, size);
  std::free(text);
  return printed;
}

// Every field of `d`, one line per violation.
std::string KeptRecord(const ZAXBatchDocumentResult& d) {
  std::string out = d.path + "|" + d.module + "|" + d.reportFile + "|" + d.error + "|" +
                    std::to_string(d.remaining) + "|" + std::to_string(d.guardState) + "|" + d.saveError +
                    "|" + std::to_string(d.saved) + std::to_string(d.fromCache) + "|html " +
                    std::to_string(d.checkHtml.size() + d.cleanHtml.size()) + "\n";
  for (const auto& [code, count] : d.remainingByCode)
    out += "left " + code + " " + std::to_string(count) + "\n";
  for (const ZAXBatchViolation& v : d.violations) {
    out += v.code + " " + std::to_string(v.severity) + std::to_string(v.fixable) +
           std::to_string(v.corrected) + std::to_string(v.documentLevel) + " [" + v.shortMessage + "|" +
           v.message + "|" + v.objectName + "] " + std::to_string(v.line) + ":" + std::to_string(v.column) +
           "\n";
  }
  return out;
}

// How many of the detail texts of `d` still hold heap memory (a capacity beyond the inline buffer of an
// empty std::string), and the HTML fragments' room.
std::size_t DetailMemory(const ZAXBatchDocumentResult& d) {
  const auto heap = [](const std::string& text) {
    return text.capacity() > std::string().capacity() ? 1U : 0U;
  };
  std::size_t held = heap(d.reportFile) + d.checkHtml.capacity() + d.cleanHtml.capacity();
  for (const ZAXBatchViolation& v : d.violations)
    held += heap(v.shortMessage) + heap(v.message) + heap(v.objectName);
  return held;
}

}  // namespace

// Catches a compaction of the kept results that loses what the summary, the counts or the exit status
// read (a code, a fixable or corrected flag, what remains, an error), or that keeps the details it is
// meant to free, or loses them instead of handing them over.
TEST(BatchSummary, DroppedDetailsLeaveTheSummaryAndTheStatusAsTheyWere) {
  std::vector<ZAXBatchDocumentResult> documents(4);
  documents[0].path = "a/Part one with a long name.ZAXPART";
  documents[0].reportFile = "out/Part one with a long name.ZAXPART.report.txt";
  documents[0].module = "sample";
  for (int i = 0; i < 5; ++i) {
    ZAXBatchViolation v;
    v.code = i % 2 == 0 ? "OBM_1" : "OBM_BASIC_LONG_CODE_17";
    v.severity = static_cast<short>(i % 4);
    v.fixable = i % 3 == 0;
    v.corrected = i == 3;
    v.documentLevel = i == 4;
    v.shortMessage = "short message number " + std::to_string(i) + " of the rule";
    v.message = "the long message of violation " + std::to_string(i) + ", naming its object";
    v.objectName = "Pad.1 with a name longer than a short string";
    v.line = 10 + i;
    v.column = 3;
    documents[0].violations.push_back(v);
  }
  documents[0].remaining = 4;
  documents[0].remainingByCode = {{"OBM_1", 3}, {"OBM_BASIC_LONG_CODE_17", 1}};
  documents[0].checkHtml = {"<P>check</P>"};
  documents[0].cleanHtml = {"<P>clean</P>"};
  documents[1].path = "b/Unreadable.ZAXPART";
  documents[1].error = "no rule module reads this kind of file";
  documents[2].path = "c/Clean.ZAXPART";
  documents[3].path = "d/NotSaved.ZAXPART";
  documents[3].saveError = "cannot write: No space left on device";
  documents[3].violations.push_back(documents[0].violations[1]);
  documents[3].remaining = 1;
  documents[3].remainingByCode = {{"OBM_BASIC_LONG_CODE_17", 1}};
  const std::vector<ZAXBatchDocumentResult> full = documents;
  std::vector<ZAXBatchDocumentResult> spent(documents.size());
  for (std::size_t d = 0; d < documents.size(); ++d) ZAXBatchDropDetails(documents[d], spent[d]);
  EXPECT_EQ(SummaryText(documents), SummaryText(full));
  EXPECT_EQ(ZAXBatchRunStatus(documents), ZAXBatchRunStatus(full));
  for (std::size_t d = 0; d < documents.size(); ++d) {
    SCOPED_TRACE(full[d].path);
    const ZAXBatchTotals kept = ZAXBatchTotalsOf(documents[d]);
    const ZAXBatchTotals all = ZAXBatchTotalsOf(full[d]);
    EXPECT_EQ(ZAXBatchCountsLine(kept), ZAXBatchCountsLine(all));
    EXPECT_EQ(documents[d].path, full[d].path);
    EXPECT_EQ(documents[d].module, full[d].module);
    EXPECT_EQ(documents[d].reportFile, "");
    EXPECT_TRUE(documents[d].checkHtml.empty() && documents[d].cleanHtml.empty());
    EXPECT_EQ(spent[d].reportFile, full[d].reportFile);
    EXPECT_EQ(spent[d].checkHtml, full[d].checkHtml);
    ASSERT_EQ(documents[d].violations.size(), full[d].violations.size());
    ASSERT_EQ(spent[d].violations.size(), full[d].violations.size());
    for (std::size_t i = 0; i < full[d].violations.size(); ++i) {
      const ZAXBatchViolation& v = documents[d].violations[i];
      const ZAXBatchViolation& w = full[d].violations[i];
      EXPECT_EQ(v.code, w.code);
      EXPECT_EQ(v.severity, w.severity);
      EXPECT_EQ(v.fixable, w.fixable);
      EXPECT_EQ(v.corrected, w.corrected);
      EXPECT_EQ(v.documentLevel, w.documentLevel);
      EXPECT_EQ(v.message + v.shortMessage + v.objectName, "");
      EXPECT_EQ(spent[d].violations[i].message, w.message);
      EXPECT_EQ(spent[d].violations[i].objectName, w.objectName);
    }
  }
  // Freed in place (a run whose jobs stay on one thread): the same kept record as the hand-over leaves,
  // and no detail's memory kept.
  ASSERT_GT(DetailMemory(full[0]), 0U);  // the fixture's texts are long enough to be on the heap
  std::vector<ZAXBatchDocumentResult> released = full;
  for (ZAXBatchDocumentResult& d : released) ZAXBatchReleaseDetails(d);
  for (std::size_t d = 0; d < released.size(); ++d) {
    SCOPED_TRACE(full[d].path);
    EXPECT_EQ(KeptRecord(released[d]), KeptRecord(documents[d]));
    EXPECT_EQ(DetailMemory(released[d]), 0U);
  }
}

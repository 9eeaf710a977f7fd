// Document file names by extension, the document stamp written after a batch run, and the files of a
// root document.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CORBAAny.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXDocument.h"
#include "ZAXGetORVEXLevelInfo.h"
#include "ZAXIPropertySet.h"
#include "ZAXIStorageProperty.h"
#include "ZAXPlatformTesting.h"
#include "ZAXTestSupport.h"

namespace {

struct FileCase {
  const char* name;
  short wantPosition;
  short withModel;  // the third argument of this call (only the first call's counts)
};

// "name/wantPosition/withModel -> result", one line per case.
std::string RenderFileCases(const std::vector<FileCase>& cases) {
  std::string text;
  for (const FileCase& c : cases) {
    std::vector<char> copy;
    if (c.name != nullptr) copy.assign(c.name, c.name + std::char_traits<char>::length(c.name) + 1);
    const short result = IsFileValid(c.name != nullptr ? copy.data() : nullptr, c.wantPosition, c.withModel);
    text += std::string(c.name != nullptr ? c.name : "(null)") + "/" + std::to_string(c.wantPosition) + "/" +
            std::to_string(c.withModel) + " -> " + std::to_string(result) + "\n";
  }
  return text;
}

// The extension table is fixed by the first call of the process. Each case runs in a child process of
// its own, so that its first call is the first whatever ran before it in this executable.
void ExpectInFreshProcess(const std::vector<FileCase>& cases, const std::string& expected) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string got = RenderFileCases(cases);
        if (got != expected) std::fprintf(stderr, "got:\n%s", got.c_str());
        std::exit(got == expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Catches a matcher that takes the first occurrence of an extension (rejecting names whose folder or
// stem repeats it), that accepts a bare extension, a longer extension or an inner one, or that
// compares case-sensitively; and a first call without ".MODEL" that a later call can override.
TEST(UtilitiesIsFileValid, FirstCallWithoutModelMatchesNameEnds) {
  ExpectInFreshProcess({{"bracket.zaxpart", 0, 0},
                        {"bracket.zaxpart", 1, 0},
                        {"/data/old.ZAXPART.d/bracket.ZAXPART", 1, 0},
                        {"a.ZAXPART.ZAXPART", 0, 0},
                        {"a.ZAXPART.ZAXPART", 1, 0},
                        {".ZAXPART", 1, 0},
                        {"a.ZAXPARTS", 1, 0},
                        {"a.ZAXPART.bak", 1, 0},
                        {"a.ZAXPRODUCT", 1, 0},
                        {"a.ZaxDrawing", 1, 0},
                        {"a.ZAXANALYSIS", 1, 0},
                        {"a.ZAXPROCESS", 1, 0},
                        {"a.ZAXALOG", 1, 0},
                        {"a.ZAXMATERIAL", 1, 0},
                        {"mesh.fea", 1, 0},
                        {"car.model", 1, 1},
                        {"car.MODEL", 0, 1},
                        {"", 1, 0},
                        {nullptr, 1, 0}},
                       "bracket.zaxpart/0/0 -> 1\n"
                       "bracket.zaxpart/1/0 -> 3\n"
                       "/data/old.ZAXPART.d/bracket.ZAXPART/1/0 -> 3\n"
                       "a.ZAXPART.ZAXPART/0/0 -> 1\n"
                       "a.ZAXPART.ZAXPART/1/0 -> 3\n"
                       ".ZAXPART/1/0 -> 0\n"
                       "a.ZAXPARTS/1/0 -> 0\n"
                       "a.ZAXPART.bak/1/0 -> 0\n"
                       "a.ZAXPRODUCT/1/0 -> 1\n"
                       "a.ZaxDrawing/1/0 -> 2\n"
                       "a.ZAXANALYSIS/1/0 -> 4\n"
                       "a.ZAXPROCESS/1/0 -> 5\n"
                       "a.ZAXALOG/1/0 -> 7\n"
                       "a.ZAXMATERIAL/1/0 -> 8\n"
                       "mesh.fea/1/0 -> 9\n"
                       "car.model/1/1 -> 0\n"
                       "car.MODEL/0/1 -> 0\n"
                       "/1/0 -> 0\n"
                       "(null)/1/0 -> 0\n");
}

// Catches a table whose position 6 is not taken from the first call, or that shifts positions 7 to 9.
TEST(UtilitiesIsFileValid, FirstCallWithModelKeepsModelAtPositionSix) {
  ExpectInFreshProcess({{"car.model", 1, 1},
                        {"car.MODEL", 0, 0},
                        {"car.Model", 1, 0},
                        {"/x.MODEL/car.model", 1, 0},
                        {".MODEL", 1, 0},
                        {"a.ZAXALOG", 1, 0},
                        {"a.ZAXMATERIAL", 1, 0},
                        {"a.FEA", 1, 0}},
                       "car.model/1/1 -> 6\n"
                       "car.MODEL/0/0 -> 1\n"
                       "car.Model/1/0 -> 6\n"
                       "/x.MODEL/car.model/1/0 -> 6\n"
                       ".MODEL/1/0 -> 0\n"
                       "a.ZAXALOG/1/0 -> 7\n"
                       "a.ZAXMATERIAL/1/0 -> 8\n"
                       "a.FEA/1/0 -> 9\n");
}

// Catches a list that is not the root alone, also for an empty root.
TEST(UtilitiesOrderFilesForRootDoc, ListHoldsExactlyTheRoot) {
  for (const char* root : {"/data/assembly.ZAXPRODUCT", ""}) {
    SCOPED_TRACE(root);
    ZAXListValZAXUnicodeString* files = OrderFilesForRootDoc(ZAXUnicodeString(root));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->Size(), 1);
    EXPECT_STREQ((*files)[1].ConvertToChar(), root);
    delete files;
  }
}

// The stamp read back from a document: "<value>" or "none".
std::string StampOf(ZAXDocument& document) {
  ZAXIStorageProperty_var descriptor = document.GetDocumentDescriptor();
  ZAXIPropertySet* set = nullptr;
  if (descriptor.IsNull() != 0 || FAILED(descriptor->OpenPropertySet("ZAXSummaryInformation", &set))) {
    return "no set";
  }
  CORBAAny value;
  short level = 0;
  const bool found = SUCCEEDED(set->ReadProperty("LastRUXLevel", value)) && (value >> level) == 1;
  set->Release();
  return found ? std::to_string(level) : "none";
}

class UtilitiesMarkAfterRUX : public ::testing::Test {
 protected:
  void TearDown() override { ZAXSetORVEXLevelInfoForTests(0, 0, 0, 0); }
};

// Catches a stamp that is not L * 100 + S in 16 bits, that uses the record of a failed level query,
// or that is not created in a document without the set.
TEST_F(UtilitiesMarkAfterRUX, WritesTheLevelIntoANewSummarySet) {
  struct Case {
    int answer;
    short level;
    short subLevel;
    const char* stamp;
  } cases[] = {
      {0, 12, 34, "1234"},
      {0, 5, 0, "500"},
      {1, 12, 34, "0"},       // failed query: the stamp is still written, with 0
      {0, 400, 1, "-25535"},  // 40001 wraps in 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    ZAXSetORVEXLevelInfoForTests(1, c.answer, c.level, c.subLevel);
    ZAXDocument document;
    EXPECT_EQ(StampOf(document), "no set");
    EXPECT_EQ(MarkAfterRUX(&document), S_OK);
    EXPECT_EQ(StampOf(document), c.stamp);
    EXPECT_EQ(document.IsDirty(), 0);
  }
}

// Catches a stamp that replaces an existing summary set (losing its other properties) and references
// left on the descriptor or the set.
TEST_F(UtilitiesMarkAfterRUX, ReusesAnExistingSetAndReleasesEverything) {
  ZAXSetORVEXLevelInfoForTests(1, 0, 7, 2);
  ZAXDocument document;
  ZAXIStorageProperty_var descriptor = document.GetDocumentDescriptor();
  ZAXIPropertySet* set = nullptr;
  ASSERT_EQ(descriptor->CreatePropertySet("ZAXSummaryInformation", &set), S_OK);
  CORBAAny other;
  other << static_cast<short>(9);
  ASSERT_EQ(set->WriteProperty("Author", other), S_OK);
  const unsigned long descriptorRefs = descriptor->GetRefCount();
  const unsigned long setRefs = set->GetRefCount();

  EXPECT_EQ(MarkAfterRUX(&document), S_OK);
  EXPECT_EQ(MarkAfterRUX(&document), S_OK);  // a second run rewrites the same property

  EXPECT_EQ(descriptor->GetRefCount(), descriptorRefs);
  EXPECT_EQ(set->GetRefCount(), setRefs);
  CORBAAny value;
  short read = 0;
  ASSERT_EQ(set->ReadProperty("LastRUXLevel", value), S_OK);
  EXPECT_EQ(value >> read, 1);
  EXPECT_EQ(read, 702);
  ASSERT_EQ(set->ReadProperty("Author", value), S_OK);
  EXPECT_EQ(value >> read, 1);
  EXPECT_EQ(read, 9);
  set->Release();
}

// Catches a crash or a success on a null document or on a document without a descriptor.
TEST_F(UtilitiesMarkAfterRUX, FailsWithoutDocumentOrDescriptor) {
  EXPECT_EQ(MarkAfterRUX(nullptr), E_FAIL);
  ZAXDocument bare(0);
  EXPECT_EQ(MarkAfterRUX(&bare), E_FAIL);
  EXPECT_EQ(bare.GetRefCount(), 1u);
}

// A property set that counts its references and records what is written into it.
class FakeSet : public ZAXIPropertySet {
 public:
  HRESULT WriteProperty(const char* name, const CORBAAny& value) override {
    short v = 0;
    written += std::string(name) + "=" + ((value >> v) == 1 ? std::to_string(v) : "?") + ";";
    return writeAnswer;
  }
  HRESULT ReadProperty(const char* /*name*/, CORBAAny& /*value*/) const override { return E_FAIL; }
  std::string written;
  HRESULT writeAnswer = S_OK;
};

// A descriptor whose two set operations can be told to fail; it counts its calls and references.
class FakeStorage : public ZAXIStorageProperty {
 public:
  HRESULT OpenPropertySet(const char* setName, ZAXIPropertySet** out) override {
    calls += std::string("open(") + setName + ");";
    return Answer(openSucceeds, out);
  }
  HRESULT CreatePropertySet(const char* setName, ZAXIPropertySet** out) override {
    calls += std::string("create(") + setName + ");";
    return Answer(createSucceeds, out);
  }
  bool openSucceeds = false;
  bool createSucceeds = false;
  FakeSet set;
  std::string calls;

 private:
  HRESULT Answer(bool succeed, ZAXIPropertySet** out) {
    *out = nullptr;
    if (!succeed) return E_FAIL;
    set.AddRef();
    *out = &set;
    return S_OK;
  }
};

// A document whose descriptor is a fake.
class FakeDocument : public ZAXDocument {
 public:
  explicit FakeDocument(FakeStorage* storage) : ZAXDocument(0), _storage(storage) {}
  ZAXIStorageProperty_var GetDocumentDescriptor() override { return ZAXIStorageProperty_var(_storage); }

 private:
  FakeStorage* _storage;
};

// Catches a missing fallback from open to create, a create tried when the open worked, a write into
// no set, and a reference left on the descriptor or the set on any path.
TEST_F(UtilitiesMarkAfterRUX, OpensElseCreatesAndReleasesOnEveryPath) {
  struct Case {
    bool openSucceeds;
    bool createSucceeds;
    HRESULT writeAnswer;
    const char* expected;
  } cases[] = {
      {true, true, S_OK, "hr=0 calls=open(ZAXSummaryInformation); written=LastRUXLevel=305;"},
      {false, true, S_OK,
       "hr=0 calls=open(ZAXSummaryInformation);create(ZAXSummaryInformation); written=LastRUXLevel=305;"},
      {false, false, S_OK,
       "hr=-2147467259 calls=open(ZAXSummaryInformation);create(ZAXSummaryInformation); written="},
      {true, false, E_FAIL, "hr=0 calls=open(ZAXSummaryInformation); written=LastRUXLevel=305;"},
  };
  ZAXSetORVEXLevelInfoForTests(1, 0, 3, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    FakeStorage storage;
    storage.openSucceeds = c.openSucceeds;
    storage.createSucceeds = c.createSucceeds;
    storage.set.writeAnswer = c.writeAnswer;
    FakeDocument document(&storage);
    const long hr = MarkAfterRUX(&document);
    EXPECT_EQ("hr=" + std::to_string(hr) + " calls=" + storage.calls + " written=" + storage.set.written,
              c.expected);
    EXPECT_EQ(storage.GetRefCount(), 1u);
    EXPECT_EQ(storage.set.GetRefCount(), 1u);
  }
}

}  // namespace

// The platform services behind the document stamp: the value holder, path resolution, the product-level
// query and the in-memory property sets reached through a document's descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "CORBAAny.h"
#include "ZAXDocument.h"
#include "ZAXGetORVEXLevelInfo.h"
#include "ZAXGetRealPath.h"
#include "ZAXIPropertySet.h"
#include "ZAXIStorageProperty.h"
#include "ZAXPlatformTesting.h"
#include "ZAXTestSupport.h"

namespace {

// Catches a holder that reports a value it was never given, or loses the sign or range of a 16-bit value.
TEST(PlatformCORBAAny, HoldsA16BitIntegerAndNothingElse) {
  CORBAAny empty;
  short untouched = 42;
  EXPECT_EQ(empty.IsEmpty(), 1);
  EXPECT_EQ(empty >> untouched, 0);
  EXPECT_EQ(untouched, 42);

  for (short value : {static_cast<short>(0), static_cast<short>(100), static_cast<short>(-1),
                      static_cast<short>(32767), static_cast<short>(-32768)}) {
    SCOPED_TRACE(value);
    CORBAAny any;
    any << value;
    short back = 7;
    EXPECT_EQ(any.IsEmpty(), 0);
    EXPECT_EQ(any >> back, 1);
    EXPECT_EQ(back, value);
  }
}

// Catches a resolver that hands back the caller's own pointer (deleting it would free foreign memory)
// or that fails to report a null path.
TEST(PlatformGetRealPath, GivesANewCopyOfThePath) {
  for (const char* path : {"/data/admin/errors.txt", "relative/file", ""}) {
    SCOPED_TRACE(path);
    char* resolved = reinterpret_cast<char*>(1);
    ASSERT_EQ(ZAXGetRealPath(path, &resolved, 0), 0);
    ASSERT_NE(resolved, nullptr);
    EXPECT_NE(resolved, path);
    EXPECT_STREQ(resolved, path);
    delete[] resolved;
  }
  char* resolved = reinterpret_cast<char*>(1);
  EXPECT_EQ(ZAXGetRealPath(nullptr, &resolved, 0), 1);
  EXPECT_EQ(resolved, nullptr);
  EXPECT_EQ(ZAXGetRealPath("/x", nullptr, 0), 1);
}

// The major and minor numbers of the project's declared version.
bool ProjectVersion(int& major, int& minor) {
  std::ifstream in(std::string(ZAX_TEST_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  std::smatch match;
  if (!std::regex_search(content, match, std::regex(R"(project\s*\([^)]*VERSION\s+(\d+)\.(\d+))")))
    return false;
  major = std::stoi(match[1].str());
  minor = std::stoi(match[2].str());
  return true;
}

// Catches a level that drifts from the project's version, or fields that leave their fixed offsets.
TEST(PlatformProductLevel, AnswersTheProjectVersionAtTheFixedOffsets) {
  int major = 0;
  int minor = 0;
  ASSERT_TRUE(ProjectVersion(major, minor));

  ZAXProductLevelInfo info;
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(ZAXGetORVEXLevelInfo(&info), 0);
  unsigned char bytes[sizeof info];
  std::memcpy(bytes, &info, sizeof info);
  std::int16_t atFour = 0;
  std::int16_t atEight = 0;
  std::memcpy(&atFour, bytes + 4, sizeof atFour);
  std::memcpy(&atEight, bytes + 8, sizeof atEight);
  EXPECT_EQ(atFour, major);
  EXPECT_EQ(atEight, minor);
  EXPECT_LT(atEight, 100);
  EXPECT_EQ(ZAXGetORVEXLevelInfo(nullptr), 1);
}

// Catches a test answer that is ignored, that loses its failure code, or that outlives its reset.
TEST(PlatformProductLevel, TestAnswerReplacesTheQueryUntilDisabled) {
  ZAXProductLevelInfo info{};
  ZAXSetORVEXLevelInfoForTests(1, 0, 27, 3);
  EXPECT_EQ(ZAXGetORVEXLevelInfo(&info), 0);
  EXPECT_EQ(info.level, 27);
  EXPECT_EQ(info.subLevel, 3);

  ZAXSetORVEXLevelInfoForTests(1, 5, 9, 9);
  EXPECT_EQ(ZAXGetORVEXLevelInfo(&info), 5);
  EXPECT_EQ(info.level, 9);

  ZAXSetORVEXLevelInfoForTests(0, 0, 0, 0);
  int major = 0;
  int minor = 0;
  ASSERT_TRUE(ProjectVersion(major, minor));
  EXPECT_EQ(ZAXGetORVEXLevelInfo(&info), 0);
  EXPECT_EQ(info.level, major);
  EXPECT_EQ(info.subLevel, minor);
}

class PlatformDocumentProperties : public ::testing::Test {
 protected:
  void TearDown() override { document->Release(); }
  ZAXDocument* document = new ZAXDocument();
};

// Catches a descriptor handle that does not hold (or does not give back) its reference on the store.
TEST_F(PlatformDocumentProperties, DescriptorHandleHoldsOneReference) {
  ZAXIStorageProperty_var first = document->GetDocumentDescriptor();
  ASSERT_EQ(first.IsNull(), 0);
  const unsigned long held = first->GetRefCount();
  {
    ZAXIStorageProperty_var second = document->GetDocumentDescriptor();
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(second->GetRefCount(), held + 1);
  }
  EXPECT_EQ(first->GetRefCount(), held);
  EXPECT_EQ(document->GetRefCount(), 1u);
}

// Catches an open that creates, a create that replaces an existing set, and values that do not stay
// in their set.
TEST_F(PlatformDocumentProperties, OpenFindsOnlyExistingSetsAndCreateNeverReplaces) {
  ZAXIStorageProperty_var descriptor = document->GetDocumentDescriptor();
  ZAXIPropertySet* set = reinterpret_cast<ZAXIPropertySet*>(1);
  EXPECT_EQ(descriptor->OpenPropertySet("ZAXSummaryInformation", &set), E_FAIL);
  EXPECT_EQ(set, nullptr);

  ZAXIPropertySet* created = nullptr;
  ASSERT_EQ(descriptor->CreatePropertySet("ZAXSummaryInformation", &created), S_OK);
  ASSERT_NE(created, nullptr);
  CORBAAny value;
  value << static_cast<short>(1203);
  EXPECT_EQ(created->WriteProperty("LastRUXLevel", value), S_OK);

  ZAXIPropertySet* again = reinterpret_cast<ZAXIPropertySet*>(1);
  EXPECT_EQ(descriptor->CreatePropertySet("ZAXSummaryInformation", &again), E_FAIL);
  EXPECT_EQ(again, nullptr);

  ZAXIPropertySet* opened = nullptr;
  ASSERT_EQ(descriptor->OpenPropertySet("ZAXSummaryInformation", &opened), S_OK);
  EXPECT_EQ(opened, created);
  CORBAAny back;
  short level = 0;
  ASSERT_EQ(opened->ReadProperty("LastRUXLevel", back), S_OK);
  EXPECT_EQ(back >> level, 1);
  EXPECT_EQ(level, 1203);

  CORBAAny untouched;
  untouched << static_cast<short>(5);
  EXPECT_EQ(opened->ReadProperty("Other", untouched), E_FAIL);
  EXPECT_EQ(untouched >> level, 1);
  EXPECT_EQ(level, 5);
  EXPECT_EQ(opened->WriteProperty("", value), E_FAIL);
  EXPECT_EQ(opened->WriteProperty(nullptr, value), E_FAIL);
  EXPECT_EQ(descriptor->CreatePropertySet("", &again), E_FAIL);
  EXPECT_EQ(descriptor->OpenPropertySet(nullptr, &again), E_FAIL);
  EXPECT_EQ(descriptor->OpenPropertySet("ZAXSummaryInformation", nullptr), E_FAIL);
  EXPECT_EQ(document->IsDirty(), 0);
  opened->Release();
  created->Release();
}

// Catches property sets shared between documents.
TEST_F(PlatformDocumentProperties, SetsBelongToTheirDocument) {
  ZAXDocument* other = new ZAXDocument();
  ZAXIPropertySet* set = nullptr;
  ASSERT_EQ(document->GetDocumentDescriptor()->CreatePropertySet("ZAXSummaryInformation", &set), S_OK);
  set->Release();
  ZAXIPropertySet* none = nullptr;
  EXPECT_EQ(other->GetDocumentDescriptor()->OpenPropertySet("ZAXSummaryInformation", &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  other->Release();
}

// Catches a set freed with its document while a caller still holds it (AddressSanitizer reports it).
TEST(PlatformDocumentLifetime, HeldSetOutlivesItsDocument) {
  ZAXDocument* document = new ZAXDocument();
  ZAXIPropertySet* set = nullptr;
  ASSERT_EQ(document->GetDocumentDescriptor()->CreatePropertySet("Kept", &set), S_OK);
  document->Release();
  CORBAAny value;
  value << static_cast<short>(3);
  EXPECT_EQ(set->WriteProperty("P", value), S_OK);
  EXPECT_EQ(set->GetRefCount(), 1u);
  set->Release();
}

// Catches a document without a descriptor that still answers one, and a typed handle that holds a
// component of another interface (or leaks the reference of its refused query).
TEST(PlatformDocumentLifetime, NoDescriptorAndRefusedCastGiveNullHandles) {
  ZAXDocument bare(0);
  EXPECT_EQ(bare.GetDocumentDescriptor().IsNull(), 1);

  zax_test::CountingComponent component;
  {
    ZAXIStorageProperty_var storage(&component);
    ZAXIPropertySet_var set(&component);
    EXPECT_EQ(storage.IsNull(), 1);
    EXPECT_EQ(set.IsNull(), 1);
  }
  EXPECT_EQ(component.GetRefCount(), 1u);
}

}  // namespace

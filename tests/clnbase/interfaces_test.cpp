// The two object interfaces: identifiers, meta-objects and their creation, registration with the
// interface dictionary, copy semantics and the typed handles.
//
// The meta-objects are process-wide and created once: each test expects the state of a fresh process,
// which CTest gives by running every test as its own process and the test main by resetting the
// module state before each test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ZAXCleanTestSupport.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXFillDictionary.h"
#include "ZAXICheckObject.h"
#include "ZAXICleanObject.h"
#include "ZAXMetaClass.h"
#include "ZAXOMModule.h"
#include "ZAXPlatformTesting.h"
#include "fct_InitMetaObjectItf.h"

namespace {

// A check interface implementation, to reach the interface's own constructors and assignments.
class FakeCheckable : public ZAXICheckObject {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object != nullptr && iid == IID_ZAXICheckObject) {
      AddRef();
      *object = static_cast<ZAXICheckObject*>(this);
      return S_OK;
    }
    return ZAXBaseUnknown::QueryInterface(iid, object);
  }
  HRESULT CheckObject(ZAXCheckReport* /*report*/) override { return S_OK; }
  HRESULT GetCheckableCodes(ZAXListValZAXUnicodeString& codes) override {
    codes.RemoveAll();
    return S_OK;
  }
  HRESULT GetCheckedObjectDescription(ZAXUnicodeString& description) override {
    description = "fake";
    return S_OK;
  }
};

}  // namespace

// Catches an identifier off by one byte or stored in the wrong byte order: other modules answer
// QueryInterface for these exact values.
TEST(InterfacesIdentity, ClassIdIsTheFixedIdentifierByteForByte) {
  struct Case {
    const char* name;
    const GUID& id;
    const GUID& constant;
    unsigned char bytes[16];
  };
  const Case cases[] = {
      {"ZAXICheckObject",
       ZAXICheckObject::ClassId(),
       IID_ZAXICheckObject,
       {0x72, 0x8F, 0x01, 0x8F, 0x3B, 0x97, 0x00, 0x00, 0x02, 0x80, 0x03, 0x0B, 0xAE, 0x00, 0x00, 0x00}},
      {"ZAXICleanObject",
       ZAXICleanObject::ClassId(),
       IID_ZAXICleanObject,
       {0x5F, 0xFD, 0x94, 0x90, 0x0D, 0x71, 0x00, 0x00, 0x02, 0x80, 0x03, 0x0B, 0x72, 0x00, 0x00, 0x00}},
  };
  static_assert(sizeof(GUID) == 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(&c.id, &c.constant);
    EXPECT_EQ(std::memcmp(&c.id, c.bytes, 16), 0);
  }
}

// Catches a ClassName that answers a literal without creating the meta-object, or a MetaObject that
// creates a second one later.
TEST(InterfacesMeta, ClassNameFirstCreatesTheMetaObjectThatMetaObjectReturns) {
  ASSERT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICleanObject), 0);
  const char* name = ZAXICleanObject::ClassName();
  EXPECT_STREQ(name, "ZAXICleanObject");
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICleanObject), 1);
  ZAXMetaClass* meta = ZAXICleanObject::MetaObject();
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->IsA(), name);
  EXPECT_EQ(ZAXICleanObject::MetaObject(), meta);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICleanObject), 1);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfEpilogCount(IID_ZAXICleanObject), 1);
  // The meta-object describes the interface within its framework, under the root class.
  EXPECT_TRUE(meta->GetIID() == IID_ZAXICleanObject);
  EXPECT_EQ(meta->GetParent(), ZAXBaseUnknown::MetaObject());
  EXPECT_STREQ(meta->GetFrameworkName(), "ZAXDataCompatibilityInfra");
  // The other interface is untouched and has a meta-object of its own.
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICheckObject), 0);
  EXPECT_STREQ(ZAXICheckObject::ClassName(), "ZAXICheckObject");
  EXPECT_NE(ZAXICheckObject::MetaObject(), meta);
}

// Catches a creation without the repeated check under the guard: two racing first callers would
// each create a meta-object.
TEST(InterfacesMeta, ConcurrentFirstCallsCreateOneMetaObject) {
  ASSERT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICheckObject), 0);
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<ZAXMetaClass*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) {
      }
      seen[static_cast<size_t>(t)] = ZAXICheckObject::MetaObject();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_NE(seen[static_cast<size_t>(t)], nullptr);
    EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]);
  }
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICheckObject), 1);
}

// Catches a module table that is not handed to the platform at load, registers the wrong
// meta-object, or creates a second meta-object when it runs after a first use.
TEST(InterfacesRegistration, DictionaryKnowsBothInterfacesAfterLoad) {
  ZAXMetaClass* cleanMeta = ZAXICleanObject::MetaObject();  // created before the table runs
  EXPECT_EQ(ZAXClnBaseTesting::InterfaceModule().IsRegistered(), 0);
  EXPECT_EQ(ZAXFillDictionary::Lookup(IID_ZAXICheckObject), ZAXICheckObject::MetaObject());
  EXPECT_EQ(ZAXFillDictionary::Lookup(IID_ZAXICleanObject), cleanMeta);
  EXPECT_EQ(ZAXClnBaseTesting::InterfaceModule().IsRegistered(), 1);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICheckObject), 1);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(IID_ZAXICleanObject), 1);
  // The registration functions answer the module object.
  EXPECT_EQ(ZAXClnBaseTesting::RegisterCheckObjectInterface(), &ZAXClnBaseTesting::InterfaceModule());
  EXPECT_EQ(ZAXClnBaseTesting::RegisterCleanObjectInterface(), &ZAXClnBaseTesting::InterfaceModule());
}

// Catches copies that share the source's reference count (a copy would be released twice) or an
// assignment that overwrites the target's count.
TEST(InterfacesCopy, CopyAndMoveMakeIndependentComponents) {
  FakeCheckable source;
  source.AddRef();
  FakeCheckable copied(source);
  FakeCheckable moved(std::move(source));
  EXPECT_EQ(copied.GetRefCount(), 1u);
  EXPECT_EQ(moved.GetRefCount(), 1u);
  FakeCheckable target;
  target.AddRef();
  target.AddRef();
  target = copied;
  EXPECT_EQ(target.GetRefCount(), 3u);
  target = FakeCheckable();
  EXPECT_EQ(target.GetRefCount(), 3u);
}

// Catches a handle that takes the component without querying it (holding an object that lacks the
// interface), leaks the query's reference, or releases twice.
TEST(InterfacesHandle, AssignmentQueriesTheInterface) {
  bool cleanerDeleted = false;
  auto* cleaner = new zax_clean_test::FakeCleaner(&cleanerDeleted);
  auto* plain = new zax_test::CountingComponent();
  {
    ZAXICleanObject_var handle(cleaner);
    ASSERT_EQ(handle.IsNull(), 0);
    EXPECT_EQ(handle.GetItf(), static_cast<ZAXICleanObject*>(cleaner));
    EXPECT_EQ(cleaner->GetRefCount(), 2u);
    ZAXICleanObject_var copy(handle);
    EXPECT_EQ(cleaner->GetRefCount(), 3u);
    copy = plain;  // no clean interface: the handle empties and drops its reference
    EXPECT_EQ(copy.IsNull(), 1);
    EXPECT_EQ(cleaner->GetRefCount(), 2u);
    EXPECT_EQ(plain->GetRefCount(), 1u);
    ZAXBaseUnknown_var any(cleaner);
    ZAXICleanObject_var fromAny(any);
    EXPECT_EQ(fromAny.GetItf(), static_cast<ZAXICleanObject*>(cleaner));
    ZAXICheckObject_var check(cleaner);  // a cleaner is not checkable
    EXPECT_EQ(check.IsNull(), 1);
    int canClean = 0;
    EXPECT_EQ(handle->CanClean("DOC_3", canClean), S_OK);
  }
  EXPECT_EQ(cleaner->GetRefCount(), 1u);
  EXPECT_EQ(cleaner->addRefCalls, cleaner->releaseCalls);
  EXPECT_EQ(plain->addRefCalls, plain->releaseCalls);
  cleaner->Release();
  plain->Release();
  EXPECT_TRUE(cleanerDeleted);
}

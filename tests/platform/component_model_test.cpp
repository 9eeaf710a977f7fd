// The component-model plumbing of the platform: the object-model guard, interface initialisation,
// the interface dictionary and the lazy run of module registration tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ZAXBaseUnknown.h"
#include "ZAXFillDictionary.h"
#include "ZAXMetaClass.h"
#include "ZAXOMModule.h"
#include "ZAXOMModuleInfo.h"
#include "ZAXPlatformTesting.h"
#include "fct_InitMetaObjectItf.h"
#include "om_guard.h"

namespace {

// Identifiers private to this test, so that no library's registration interferes.
const IID kTestIidA = {0x7E57A001, 0x0001, 0x0000, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}};
const IID kTestIidB = {0x7E57A002, 0x0002, 0x0000, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09}};
const IID kTestIidC = {0x7E57A003, 0x0003, 0x0000, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0A}};
const IID kTestIidD = {0x7E57A004, 0x0004, 0x0000, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B}};

}  // namespace

// Catches an initialisation that drops or reorders its arguments, or that does not count itself.
TEST(ComponentModelInit, CreatesTheDescribedMetaObjectAndCountsIt) {
  ASSERT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(kTestIidA), 0);
  ZAXMetaClass* meta = fct_InitMetaObjectItf(kTestIidA, ZAXBaseUnknown::MetaObject(), "TestItfA", "TestFw");
  ASSERT_NE(meta, nullptr);
  EXPECT_TRUE(meta->GetIID() == kTestIidA);
  EXPECT_EQ(meta->GetParent(), ZAXBaseUnknown::MetaObject());
  EXPECT_STREQ(meta->IsA(), "TestItfA");
  EXPECT_STREQ(meta->GetFrameworkName(), "TestFw");
  EXPECT_EQ(meta->IsAKindOf("ZAXBaseUnknown"), 1);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(kTestIidA), 1);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(kTestIidB), 0);

  EXPECT_EQ(fct_InitMetaObjectItfEpilog(meta, "TestFw", kTestIidA), S_OK);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfEpilogCount(kTestIidA), 1);
  delete meta;
}

// Catches an initialisation or epilogue that accepts inconsistent arguments instead of failing.
TEST(ComponentModelInit, RefusesBadArguments) {
  EXPECT_EQ(fct_InitMetaObjectItf(kTestIidB, nullptr, nullptr, "TestFw"), nullptr);
  EXPECT_EQ(fct_InitMetaObjectItf(kTestIidB, nullptr, "TestItfB", nullptr), nullptr);
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfCount(kTestIidB), 0);

  ZAXMetaClass* meta = fct_InitMetaObjectItf(kTestIidB, nullptr, "TestItfB", "TestFw");
  ASSERT_NE(meta, nullptr);
  struct Case {
    const char* name;
    ZAXMetaClass* meta;
    const char* framework;
    const IID* iid;
  };
  const Case cases[] = {
      {"null meta", nullptr, "TestFw", &kTestIidB},
      {"null framework", meta, nullptr, &kTestIidB},
      {"other framework", meta, "OtherFw", &kTestIidB},
      {"other identifier", meta, "TestFw", &kTestIidA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fct_InitMetaObjectItfEpilog(c.meta, c.framework, *c.iid), E_FAIL);
  }
  EXPECT_EQ(ZAXPlatformTesting::InitMetaObjectItfEpilogCount(kTestIidB), 0);
  delete meta;
}

// Catches a dictionary that overwrites an entry or accepts a null meta-object.
TEST(ComponentModelDictionary, RegisterKeepsTheFirstEntry) {
  ZAXMetaClass first(kTestIidC, nullptr, "First", "TestFw");
  ZAXMetaClass second(kTestIidC, nullptr, "Second", "TestFw");
  EXPECT_EQ(ZAXFillDictionary::Lookup(kTestIidC), nullptr);
  const int size = ZAXFillDictionary::Size();
  EXPECT_EQ(ZAXFillDictionary::Register(kTestIidC, nullptr), E_INVALIDARG);
  EXPECT_EQ(ZAXFillDictionary::Register(kTestIidC, &first), S_OK);
  EXPECT_EQ(ZAXFillDictionary::Register(kTestIidC, &first), S_FALSE);
  EXPECT_EQ(ZAXFillDictionary::Register(kTestIidC, &second), E_FAIL);
  EXPECT_EQ(ZAXFillDictionary::Lookup(kTestIidC), &first);
  EXPECT_EQ(ZAXFillDictionary::Size(), size + 1);
}

namespace {

ZAXOMModule* gModuleUnderTest = nullptr;
int gCallsA = 0;
int gCallsB = 0;
int gRecursiveLookups = 0;
ZAXMetaClass gMetaA(kTestIidA, nullptr, "ModuleItfA", "TestFw");
ZAXMetaClass gMetaB(kTestIidB, nullptr, "ModuleItfB", "TestFw");

ZAXOMModule* RegisterA() {
  ++gCallsA;
  (void)ZAXFillDictionary::Register(kTestIidA, &gMetaA);
  return gModuleUnderTest;
}
ZAXOMModule* RegisterB() {
  ++gCallsB;
  // A registration function that looks the dictionary up must not run the tables again.
  if (ZAXFillDictionary::Lookup(kTestIidA) == &gMetaA) ++gRecursiveLookups;
  (void)ZAXFillDictionary::Register(kTestIidB, &gMetaB);
  return gModuleUnderTest;
}
ZAXOMModule* RegisterNever() {
  ADD_FAILURE() << "an entry outside the bounds was run";
  return nullptr;
}

const ZAXOMRegistrationFunction kTable[] = {&RegisterNever, &RegisterA, nullptr, &RegisterB, &RegisterNever};

int gCallsD = 0;
ZAXMetaClass gMetaD(kTestIidD, nullptr, "ModuleItfD", "TestFw");
ZAXOMModule* RegisterD() {
  ++gCallsD;
  (void)ZAXFillDictionary::Register(kTestIidD, &gMetaD);
  return nullptr;
}
const ZAXOMRegistrationFunction kTableD[] = {&RegisterD};

}  // namespace

// Catches tables run at construction instead of lazily, run twice, run outside their bounds, or a
// null entry called.
TEST(ComponentModelModule, RunsItsTableOnceOnFirstLookup) {
  gCallsA = gCallsB = gRecursiveLookups = 0;  // this program may run the test more than once
  ZAXOMModule module(ZAXOMModuleInfo(&kTable[1], &kTable[4]));
  gModuleUnderTest = &module;
  EXPECT_EQ(module.GetInfo().Size(), 3);
  EXPECT_EQ(module.IsRegistered(), 0);
  EXPECT_EQ(gCallsA + gCallsB, 0);

  EXPECT_EQ(ZAXFillDictionary::Lookup(kTestIidB), &gMetaB);
  EXPECT_EQ(module.IsRegistered(), 1);
  EXPECT_EQ(ZAXFillDictionary::Lookup(kTestIidA), &gMetaA);
  EXPECT_EQ(ZAXOMModule::RunPendingRegistrations(), 0);
  EXPECT_EQ(gCallsA, 1);
  EXPECT_EQ(gCallsB, 1);
  EXPECT_EQ(gRecursiveLookups, 1);
  gModuleUnderTest = nullptr;
}

// Catches a module destroyed before any lookup whose table still runs later (a dangling table).
TEST(ComponentModelModule, WithdrawnModuleNeverRuns) {
  gCallsD = 0;
  { ZAXOMModule module(ZAXOMModuleInfo(&kTableD[0], &kTableD[1])); }
  EXPECT_EQ(ZAXFillDictionary::Lookup(kTestIidD), nullptr);
  EXPECT_EQ(gCallsD, 0);
  // Degenerate bounds describe an empty table.
  EXPECT_EQ(ZAXOMModuleInfo(nullptr, &kTable[1]).Size(), 0);
  EXPECT_EQ(ZAXOMModuleInfo(&kTable[3], &kTable[1]).Size(), 0);
}

// Catches a guard that does not exclude other threads, or that deadlocks when taken again by the
// thread that holds it.
TEST(ComponentModelGuard, ExcludesOtherThreadsAndIsReentrant) {
  std::atomic<int> stage{0};
  std::atomic<bool> otherEntered{false};
  std::thread other;
  {
    om_guard outer;
    {
      om_guard inner;  // same thread: must not block
    }
    other = std::thread([&] {
      stage = 1;
      om_guard guard;
      otherEntered = true;
    });
    while (stage.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherEntered.load());
  }
  other.join();
  EXPECT_TRUE(otherEntered.load());
}

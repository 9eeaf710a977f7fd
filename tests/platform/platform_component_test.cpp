// Components: reference counting, interface queries, implementation identity and the _var handle.
#include <gtest/gtest.h>

#include <cstring>

#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXMetaClass.h"
#include "ZAXTestSupport.h"

namespace {

using zax_test::CountingComponent;

const IID kOtherIID = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// A component whose implementation is another object, as delegating components are.
class Delegate : public ZAXBaseUnknown {
 public:
  explicit Delegate(ZAXBaseUnknown* impl) : _impl(impl) {}
  ZAXBaseUnknown* GetImpl(int /*flag*/) const override { return _impl; }

 private:
  ZAXBaseUnknown* _impl;
};

// Catches a count that does not start at one, or a component deleted early or never.
TEST(PlatformComponentTest, ReleaseDeletesAtZero) {
  bool deleted = false;
  auto* component = new CountingComponent(&deleted);
  EXPECT_EQ(component->GetRefCount(), 1u);
  EXPECT_EQ(component->AddRef(), 2u);
  EXPECT_EQ(component->Release(), 1u);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(component->Release(), 0u);
  EXPECT_TRUE(deleted);

  CountingComponent original;
  original.AddRef();
  const CountingComponent copy(original);
  EXPECT_EQ(copy.GetRefCount(), 1u);
  CountingComponent assigned;
  assigned = original;
  EXPECT_EQ(assigned.GetRefCount(), 1u);
}

// Catches a query that answers without a reference, or a refusal that leaves garbage in the out pointer or is
// not negative.
TEST(PlatformComponentTest, QueryInterfaceAnswersTheRootIdsAndRefusesOthers) {
  CountingComponent component;
  for (const IID* iid : {&IID_IUnknown, &IID_ZAXBaseUnknown}) {
    void* object = nullptr;
    EXPECT_EQ(component.QueryInterface(*iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<ZAXBaseUnknown*>(&component));
    EXPECT_EQ(component.GetRefCount(), 2u);
    component.Release();
  }
  void* object = &component;
  const HRESULT refused = component.QueryInterface(kOtherIID, &object);
  EXPECT_EQ(refused, E_NOINTERFACE);
  EXPECT_TRUE(FAILED(refused));
  EXPECT_LT(refused, 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_LT(component.QueryInterface(IID_IUnknown, nullptr), 0);
  EXPECT_EQ(component.GetRefCount(), 1u);

  ZAXBaseUnknown* byName = component.QueryInterface("CountingComponent");
  EXPECT_EQ(byName, &component);
  EXPECT_EQ(component.GetRefCount(), 2u);
  component.Release();
  EXPECT_EQ(component.QueryInterface("ZAXBaseUnknown"), &component);
  component.Release();
  EXPECT_EQ(component.QueryInterface("Other"), nullptr);
  EXPECT_EQ(component.QueryInterface(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(component.GetRefCount(), 1u);
}

// Catches IsEqual comparing addresses instead of implementations, or accepting null.
TEST(PlatformComponentTest, GetImplAndIsEqualCompareImplementations) {
  CountingComponent a;
  CountingComponent b;
  Delegate viewOfA(&a);
  EXPECT_EQ(a.GetImpl(0), &a);
  EXPECT_EQ(a.IsEqual(&a), 1);
  EXPECT_EQ(a.IsEqual(&b), 0);
  EXPECT_EQ(a.IsEqual(nullptr), 0);
  EXPECT_EQ(a.IsEqual(&viewOfA), 1);
  EXPECT_EQ(viewOfA.IsEqual(&a), 1);
  EXPECT_EQ(viewOfA.IsEqual(&b), 0);
  EXPECT_EQ(a.IsNull(), 0);

  ZAXBaseUnknown root;
  EXPECT_STREQ(root.IsA(), "ZAXBaseUnknown");
  EXPECT_STREQ(a.IsA(), "CountingComponent");
  EXPECT_EQ(a.IsAKindOf("ZAXBaseUnknown"), 1);
  EXPECT_EQ(a.IsAKindOf("Other"), 0);
  EXPECT_STREQ(root.GetMetaObject()->IsA(), "ZAXBaseUnknown");
  EXPECT_EQ(ZAXBaseUnknown::MetaObject(), root.GetMetaObject());
  EXPECT_TRUE(root.GetMetaObject()->GetIID() == IID_ZAXBaseUnknown);
  EXPECT_EQ(root.GetTypeInfoCount(nullptr), E_FAIL);
}

// Catches a handle that takes a reference twice, drops one on copy, or leaks on reassignment.
TEST(PlatformComponentTest, VarHoldsExactlyOneReference) {
  bool deletedA = false;
  bool deletedB = false;
  auto* a = new CountingComponent(&deletedA);
  auto* b = new CountingComponent(&deletedB);
  {
    ZAXBaseUnknown_var first(a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    {
      ZAXBaseUnknown_var copy(first);
      EXPECT_EQ(a->GetRefCount(), 3u);
      ZAXBaseUnknown_var assigned;
      EXPECT_EQ(assigned.IsNull(), 1);
      assigned = first;
      EXPECT_EQ(a->GetRefCount(), 4u);
      ZAXBaseUnknown_var& sameHandle = assigned;  // a self-assignment the compiler does not flag
      assigned = sameHandle;
      assigned = a;
      EXPECT_EQ(a->GetRefCount(), 4u);
      assigned = b;
      EXPECT_EQ(a->GetRefCount(), 3u);
      EXPECT_EQ(b->GetRefCount(), 2u);
      EXPECT_EQ(assigned.Get(), b);
      copy = static_cast<ZAXBaseUnknown*>(nullptr);
      EXPECT_EQ(copy.IsNull(), 1);
      EXPECT_EQ(a->GetRefCount(), 2u);
    }
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();  // the handle now holds the only reference
    EXPECT_FALSE(deletedA);
    EXPECT_EQ(first->GetRefCount(), 1u);
  }
  EXPECT_TRUE(deletedA);
  ZAXBaseUnknown_var none(nullptr);
  EXPECT_EQ(none.IsNull(), 1);
  b->Release();
  EXPECT_TRUE(deletedB);
}

}  // namespace

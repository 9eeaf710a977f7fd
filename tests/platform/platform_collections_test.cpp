// The 1-based collections: positions, lookups from a start, insertion, duplicates and copies.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ZAXListPtrZAXBaseUnknown.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXRawCollPV.h"
#include "ZAXRawCollint.h"
#include "ZAXTestSupport.h"

namespace {

ZAXListValZAXUnicodeString ListOf(std::initializer_list<const char*> values) {
  ZAXListValZAXUnicodeString list;
  for (const char* value : values) list.Append(value);
  return list;
}

// The values joined by ',', to compare a whole list at once.
std::string Join(const ZAXListValZAXUnicodeString& list) {
  std::string text;
  for (int i = 1; i <= list.Size(); ++i) text += std::string(i > 1 ? "," : "") + list[i].ConvertToChar();
  return text;
}

// Catches 0-based positions, and Locate answering something other than 0 for a miss.
TEST(PlatformCollectionsTest, PositionsRunFromOneAndLocateAnswersZeroWhenAbsent) {
  ZAXListValZAXUnicodeString list;
  EXPECT_EQ(list.Append("a"), 1);
  EXPECT_EQ(list.Append("b"), 2);
  EXPECT_EQ(list.Append("a"), 3);
  EXPECT_EQ(std::string(list[1].ConvertToChar()), "a");
  EXPECT_EQ(std::string(list[list.Size()].ConvertToChar()), "a");
  const struct {
    const char* value;
    int from;
    int expected;
  } cases[] = {
      {"a", 1, 1}, {"b", 1, 2}, {"a", 2, 3}, {"a", 3, 3}, {"a", 4, 0},
      {"b", 3, 0}, {"c", 1, 0}, {"A", 1, 0}, {"a", 0, 1}, {"a", -5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " from " + std::to_string(c.from));
    EXPECT_EQ(list.Locate(c.value, c.from), c.expected);
  }
  EXPECT_EQ(list.NbOccur("a"), 2);
  EXPECT_EQ(list.NbOccur("z"), 0);
}

// Catches an off-by-one in InsertAt and Replace, and bad positions that change the list.
TEST(PlatformCollectionsTest, InsertAtAndReplaceUseOneBasedPositions) {
  ZAXListValZAXUnicodeString list = ListOf({"b", "d"});
  EXPECT_EQ(list.InsertAt(1, "a"), 1);
  EXPECT_EQ(list.InsertAt(3, "c"), 1);
  EXPECT_EQ(list.InsertAt(5, "e"), 1);
  EXPECT_EQ(list.InsertAt(0, "x"), 0);
  EXPECT_EQ(list.InsertAt(7, "x"), 0);
  EXPECT_EQ(Join(list), "a,b,c,d,e");
  EXPECT_EQ(list.Replace(2, "B"), 1);
  EXPECT_EQ(list.Replace(5, "E"), 1);
  EXPECT_EQ(list.Replace(0, "x"), 0);
  EXPECT_EQ(list.Replace(6, "x"), 0);
  EXPECT_EQ(Join(list), "a,B,c,d,E");
  EXPECT_EQ(list.RemoveValue("c"), 3);
  EXPECT_EQ(list.RemoveValue("c"), 0);
  list.RemovePosition(1);
  EXPECT_EQ(Join(list), "B,d,E");
  list.RemoveAll(ZAXCollec::ReleaseAllocation);
  EXPECT_EQ(list.Size(), 0);
}

// Catches RemoveDuplicates keeping a later occurrence or reordering the values.
TEST(PlatformCollectionsTest, RemoveDuplicatesKeepsTheFirstOccurrenceInOrder) {
  ZAXListValZAXUnicodeString list = ListOf({"b", "a", "b", "c", "a", "b"});
  ZAXListValZAXUnicodeString removed;
  EXPECT_EQ(list.RemoveDuplicates(&removed), 3);
  EXPECT_EQ(Join(list), "b,a,c");
  EXPECT_EQ(Join(removed), "b,a,b");
  EXPECT_EQ(list.RemoveDuplicates(), 0);

  ZAXRawCollint numbers;
  for (int n : {3, 1, 3, 2, 1}) numbers.Append(n);
  EXPECT_EQ(numbers.RemoveDuplicates(), 2);
  ASSERT_EQ(numbers.Size(), 3);
  EXPECT_EQ(numbers[1] * 100 + numbers[2] * 10 + numbers[3], 312);
}

// Catches copies that share storage with their source.
TEST(PlatformCollectionsTest, CopyAndAssignmentCopyTheValues) {
  ZAXListValZAXUnicodeString source = ListOf({"a", "b"});
  ZAXListValZAXUnicodeString copy(source);
  ZAXListValZAXUnicodeString assigned = ListOf({"z"});
  assigned = source;
  source.Replace(1, "changed");
  source.Append("c");
  EXPECT_EQ(Join(copy), "a,b");
  EXPECT_EQ(Join(assigned), "a,b");
  EXPECT_EQ(copy == assigned, 1);
  EXPECT_EQ(copy != source, 1);
  assigned.Append(assigned);
  EXPECT_EQ(Join(assigned), "a,b,a,b");
}

// Catches pointer lists that take or drop references on what they hold.
TEST(PlatformCollectionsTest, PointerListsNeitherOwnNorCount) {
  bool deleted = false;
  auto* component = new zax_test::CountingComponent(&deleted);
  {
    ZAXListPtrZAXBaseUnknown list;
    list.Append(component);
    list.Append(nullptr);
    list.Append(component);
    EXPECT_EQ(list.Locate(component, 2), 3);
    EXPECT_EQ(list.RemoveNulls(), 1);
    EXPECT_EQ(list.Size(), 2);
  }
  EXPECT_EQ(component->addRefCalls + component->releaseCalls, 0);
  EXPECT_FALSE(deleted);
  component->Release();
  EXPECT_TRUE(deleted);

  int a = 1;
  ZAXRawCollPV pointers;
  pointers.Append(&a);
  pointers.Append(nullptr);
  EXPECT_EQ(pointers.Locate(&a), 1);
  EXPECT_EQ(pointers.Locate(nullptr), 2);
  EXPECT_EQ(pointers.RemoveNulls(), 1);
}

// Catches an out-of-range position that reads memory instead of stopping.
TEST(PlatformCollectionsDeathTest, IndexOutOfRangeIsFatal) {
  ZAXListValZAXUnicodeString list = ListOf({"a"});
  EXPECT_DEATH((void)list[0], "ZAXFatalErrorSimple: collection position in range");
  EXPECT_DEATH((void)list[2], "ZAXFatalErrorSimple: collection position in range");
}

}  // namespace

// Catches an operation of the platform's lists or strings that drops its noexcept (allocation failure
// ends the process, so these cannot throw), or one that promises noexcept while it calls the caller's
// comparison function.
namespace {
struct Opaque {
  bool operator==(const Opaque&) const { return true; }
};
static_assert(noexcept(std::declval<ZAXListValZAXUnicodeString&>().Append(ZAXUnicodeString())));
static_assert(noexcept(std::declval<ZAXListValZAXUnicodeString&>().Locate(ZAXUnicodeString())));
static_assert(noexcept(std::declval<ZAXListValZAXUnicodeString&>().RemoveDuplicates()));
static_assert(noexcept(std::declval<ZAXListValZAXUnicodeString&>() ==
                       std::declval<ZAXListValZAXUnicodeString&>()));
static_assert(noexcept(std::declval<ZAXRawCollint&>().InsertAt(1, 2)));
static_assert(noexcept(std::declval<ZAXRawCollint&>()[1]));
static_assert(!noexcept(std::declval<ZAXRawCollint&>().QuickSort(ZAXRawCollint::CompareFunction{})));
static_assert(!noexcept(ZAXRawCollint::Compare(std::declval<ZAXRawCollint&>(), std::declval<ZAXRawCollint&>(),
                                               ZAXRawCollint::CompareFunction{})));
static_assert(
    !noexcept(std::declval<ZAXCollecList<Opaque>&>().Append(Opaque())));  // a caller's type may throw on copy
static_assert(noexcept(std::declval<ZAXCollecList<Opaque>&>().Size()));
static_assert(noexcept(std::declval<ZAXUnicodeString&>().SubString(0, 1)));
static_assert(noexcept(std::declval<ZAXUnicodeString&>() + "x"));
static_assert(noexcept(std::declval<ZAXUnicodeString&>().ReplaceAll(ZAXUnicodeString("a"),
                                                                    ZAXUnicodeString("b"))));
}  // namespace

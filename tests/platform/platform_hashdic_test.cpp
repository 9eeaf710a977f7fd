// The hash dictionary: insertion, lookups, growth far past the dimension, deletion of the values, iteration
// and copies.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ZAXHashDicZAXUnicodeString.h"
#include "ZAXHashDico.h"

namespace {

ZAXUnicodeString Code(int i) { return ZAXUnicodeString(("ERR_" + std::to_string(i)).c_str()); }

// Catches an Insert that overwrites a present key, or takes the caller's value when it refuses.
TEST(PlatformHashDicTest, InsertRefusesAPresentKeyAndKeepsTheFirstValue) {
  ZAXHashDicZAXUnicodeString dictionary(501);
  auto* first = new ZAXUnicodeString("first");
  auto* second = new ZAXUnicodeString("second");
  EXPECT_NE(dictionary.Insert("DOC_3", first), 0);
  EXPECT_EQ(dictionary.Insert("DOC_3", second), 0);
  EXPECT_EQ(dictionary.Locate("DOC_3"), first);
  EXPECT_EQ(dictionary.Size(), 1);
  delete second;  // refused: still the caller's
  dictionary.ApplyDelete();
}

// Catches lookups that are not exact, and a reported dimension that changes with the content.
TEST(PlatformHashDicTest, LocateIsExactAndSizesAreReported) {
  ZAXHashDicZAXUnicodeString dictionary(620);
  ZAXUnicodeString values[3] = {"v1", "v2", "v3"};
  EXPECT_NE(dictionary.Insert("ABC_12", &values[0]), 0);
  EXPECT_NE(dictionary.Insert("", &values[1]), 0);
  EXPECT_NE(dictionary.Insert("d\xC3\xA9j\xC3\xA0", &values[2]), 0);
  const struct {
    const char* key;
    const ZAXUnicodeString* expected;
  } cases[] = {
      {"ABC_12", &values[0]}, {"", &values[1]},     {"d\xC3\xA9j\xC3\xA0", &values[2]},
      {"abc_12", nullptr},    {"ABC_12 ", nullptr}, {"ABC_1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dictionary.Locate(c.key), c.expected);
  }
  EXPECT_EQ(dictionary.Size(), 3);
  EXPECT_EQ(dictionary.GetDimension(), 620);
  EXPECT_EQ(ZAXHashDico(0).GetDimension(), 1);
  EXPECT_EQ(ZAXHashDico(-7).GetDimension(), 1);
  // A huge dimension is reported as given without allocating a table of that size.
  ZAXHashDico huge(INT_MAX);
  EXPECT_EQ(huge.GetDimension(), INT_MAX);
  EXPECT_NE(huge.Insert("ABC_12", &values[0]), 0);
  EXPECT_EQ(huge.Locate("ABC_12"), &values[0]);
  dictionary.RemoveAll();  // the values are the test's own
  EXPECT_EQ(dictionary.Size(), 0);
  EXPECT_EQ(dictionary.Locate("ABC_12"), nullptr);
}

// Catches a key representation that confuses two keys: keys kept in the slot (up to 16 bytes) are told
// apart by their length and by every byte, and longer keys by a full comparison, around each boundary of
// the whole-word reads (3/4, 7/8, 16/17 bytes) and with NUL bytes inside.
TEST(PlatformHashDicTest, KeysDifferingInOneByteOrInLengthAreDistinct) {
  std::vector<std::string> keys;
  for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 40u}) {
    const std::string base(length, 'k');
    keys.push_back(base);
    for (std::size_t i = 0; i < length; ++i) {
      std::string changed = base;
      changed[i] = 'x';
      keys.push_back(changed);
      changed[i] = '\0';
      keys.push_back(changed);
    }
  }
  keys.emplace_back();
  ZAXHashDico dictionary(8);
  std::vector<int> values(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_NE(dictionary.Insert(ZAXUnicodeString(keys[i]), &values[i]), 0) << "key " << i;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key " + std::to_string(i) + " of length " + std::to_string(keys[i].size()));
    EXPECT_EQ(dictionary.Locate(ZAXUnicodeString(keys[i])), &values[i]);
    EXPECT_EQ(dictionary.Insert(ZAXUnicodeString(keys[i]), &values[0]), 0);
    EXPECT_EQ(dictionary.Locate(ZAXUnicodeString(keys[i] + "z")), nullptr);  // no key holds a 'z'
    EXPECT_EQ(dictionary.Locate(ZAXUnicodeString(keys[i].substr(keys[i].empty() ? 0 : 1) + "z")), nullptr);
  }
  EXPECT_EQ(dictionary.Size(), static_cast<int>(keys.size()));
}

// Catches AssignCopies sharing a value with its source, losing a null value or the order, keeping old
// entries, or leaving the slots pointing at the source's values (ASan sees a value freed twice).
TEST(PlatformHashDicTest, AssignCopiesGivesOwnCopiesInOrder) {
  ZAXHashDicZAXUnicodeString source(501);
  // The null value last: ApplyDelete's walk ends at the first null value.
  const char* const keys[] = {"DOC_3", "A_KEY_LONGER_THAN_SIXTEEN_BYTES", "", "KNR_0"};
  for (const char* key : keys) (void)source.Insert(key, *key == 'K' ? nullptr : new ZAXUnicodeString(key));
  for (int dimension : {501, 3}) {  // the same index, and one rebuilt
    SCOPED_TRACE(dimension);
    ZAXHashDicZAXUnicodeString copy(dimension);
    (void)copy.Insert("OLD", nullptr);
    copy.AssignCopies(source);
    EXPECT_EQ(copy.GetDimension(), dimension);
    EXPECT_EQ(copy.Size(), 4);
    EXPECT_EQ(copy.Locate("OLD"), nullptr);
    ZAXHashCodeIter it(copy);
    for (const char* key : keys) {
      SCOPED_TRACE(key);
      ZAXUnicodeString* value = copy.Locate(key);
      EXPECT_EQ(it.Next(), value);
      if (*key == 'K') {
        EXPECT_EQ(value, nullptr);
        continue;
      }
      ASSERT_NE(value, nullptr);
      EXPECT_NE(value, source.Locate(key));
      EXPECT_EQ(std::string(value->ConvertToChar()), key);
    }
    copy.AssignCopies(copy);  // nothing happens
    EXPECT_EQ(copy.Size(), 4);
    copy.ApplyDelete();
  }
  source.ApplyDelete();
}

// The values of `dictionary` freed by ApplyDelete when the last holder of the result goes.
std::shared_ptr<ZAXHashDicZAXUnicodeString> Owned(ZAXHashDicZAXUnicodeString* dictionary) {
  return std::shared_ptr<ZAXHashDicZAXUnicodeString>(dictionary, [](ZAXHashDicZAXUnicodeString* d) {
    d->ApplyDelete();
    delete d;
  });
}

// Catches a dictionary sharing another's entries (ShareCopies) that frees the source's values, keeps
// handing them out after its first change, sees the source's later changes, loses the share's terms in a
// copy or an assignment, or lets the values go while it still reads them (ASan sees each of these).
TEST(PlatformHashDicTest, ShareCopiesReadsTheSourceUntilItsFirstChange) {
  const char* const keys[] = {"DOC_3", "A_KEY_LONGER_THAN_SIXTEEN_BYTES", "", "GEO_12"};
  const auto source = Owned(new ZAXHashDicZAXUnicodeString(501));
  for (const char* key : keys) (void)source->Insert(key, new ZAXUnicodeString(key));

  // Each row: what is done to a dictionary sharing the source, and whether it then holds its own copies.
  const struct {
    const char* name;
    void (*change)(ZAXHashDicZAXUnicodeString&);
    int size;
    bool copies;
  } cases[] = {
      {"unchanged", [](ZAXHashDicZAXUnicodeString&) {}, 4, false},
      {"refused insert", [](ZAXHashDicZAXUnicodeString& d) { EXPECT_EQ(d.Insert("DOC_3", nullptr), 0); }, 4,
       false},
      {"insert",
       [](ZAXHashDicZAXUnicodeString& d) { EXPECT_NE(d.Insert("NEW_1", new ZAXUnicodeString("NEW_1")), 0); },
       5, true},
      {"copied and assigned back",
       [](ZAXHashDicZAXUnicodeString& d) {
         const ZAXHashDicZAXUnicodeString copy(d);
         ZAXHashDicZAXUnicodeString assigned(3);
         assigned = copy;
         d = assigned;
       },
       4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZAXHashDicZAXUnicodeString shared(501);
    (void)shared.Insert("OLD", nullptr);
    shared.ShareCopies(*source, source);
    c.change(shared);
    EXPECT_EQ(shared.Size(), c.size);
    EXPECT_EQ(shared.GetDimension(), 501);
    EXPECT_EQ(shared.Locate("OLD"), nullptr);
    ZAXHashCodeIter it(shared);
    for (const char* key : keys) {
      SCOPED_TRACE(key);
      ZAXUnicodeString* value = shared.Locate(key);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(it.Next(), value);
      EXPECT_EQ(value == source->Locate(key), !c.copies);
      EXPECT_EQ(std::string(value->ConvertToChar()), key);
    }
    shared.ApplyDelete();  // its own copies only
    EXPECT_EQ(shared.Size(), 0);
    EXPECT_EQ(shared.Locate("DOC_3"), nullptr);
  }

  // The source's later changes stay its own; the sharing dictionary keeps the values alive after every
  // other holder went, and lets them go at its first change, which copies them.
  ZAXHashDicZAXUnicodeString last(501);
  std::weak_ptr<ZAXHashDicZAXUnicodeString> alive;
  {
    const auto local = Owned(new ZAXHashDicZAXUnicodeString(501));
    for (const char* key : keys) (void)local->Insert(key, new ZAXUnicodeString(key));
    last.ShareCopies(*local, local);
    EXPECT_NE(local->Insert("LATER", nullptr), 0);
    alive = local;
  }
  EXPECT_EQ(last.Locate("LATER"), nullptr);
  EXPECT_FALSE(alive.expired());
  EXPECT_EQ(std::string(last.Locate("GEO_12")->ConvertToChar()), "GEO_12");
  EXPECT_NE(last.Insert("NEW_2", nullptr), 0);
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(std::string(last.Locate("GEO_12")->ConvertToChar()), "GEO_12");
  EXPECT_EQ(last.Size(), 5);
  last.ApplyDelete();
}

// Catches a table that loses entries or stops finding them once it holds far more than its dimension.
TEST(PlatformHashDicTest, GrowsFarBeyondItsDimension) {
  constexpr int kCount = 10000;
  ZAXHashDicZAXUnicodeString dictionary(501);
  for (int i = 0; i < kCount; ++i) ASSERT_NE(dictionary.Insert(Code(i), new ZAXUnicodeString(Code(i))), 0);
  EXPECT_EQ(dictionary.Size(), kCount);
  EXPECT_EQ(dictionary.GetDimension(), 501);
  int wrong = 0;
  for (int i = 0; i < kCount; ++i) {
    const ZAXUnicodeString* value = dictionary.Locate(Code(i));
    if (value == nullptr || !(*value == Code(i))) ++wrong;
    if (dictionary.Locate(Code(kCount + i)) != nullptr) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  auto* refused = new ZAXUnicodeString("refused");
  EXPECT_EQ(dictionary.Insert(Code(4321), refused), 0);
  delete refused;
  dictionary.ApplyDelete();  // ASan reports any value left undeleted
  EXPECT_EQ(dictionary.Size(), 0);
  EXPECT_EQ(dictionary.Locate(Code(1)), nullptr);
  EXPECT_NE(dictionary.Insert(Code(1), nullptr), 0);
}

// Catches an iterator that skips or repeats a value, or does not answer null at the end.
TEST(PlatformHashDicTest, IteratorVisitsEveryValueOnceInInsertionOrder) {
  ZAXHashDicZAXUnicodeString dictionary(7);
  std::vector<ZAXUnicodeString> values;
  for (int i = 0; i < 50; ++i) values.push_back(Code(i));
  for (int i = 0; i < 50; ++i)
    ASSERT_NE(dictionary.Insert(values[static_cast<std::size_t>(i)], &values[static_cast<std::size_t>(i)]),
              0);
  ZAXHashCodeIter iter(dictionary);
  std::vector<const void*> seen;
  while (void* value = ++iter) seen.push_back(value);
  ASSERT_EQ(seen.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(seen[i], &values[i]) << i;
  EXPECT_EQ(++iter, nullptr);
  iter.Reset();
  EXPECT_EQ(iter++, &values[0]);

  ZAXHashDicZAXUnicodeString empty(3);
  ZAXHashCodeIter none(empty);
  EXPECT_EQ(++none, nullptr);
}

// Catches a copy or assignment that loses entries, keys the copy to the source's table, or takes the source's
// dimension on assignment.
TEST(PlatformHashDicTest, CopyAndAssignmentShareTheValues) {
  ZAXUnicodeString a("a");
  ZAXUnicodeString b("b");
  ZAXHashDicZAXUnicodeString source(501);
  for (int i = 0; i < 300; ++i) ASSERT_NE(source.Insert(Code(i), &a), 0);
  ZAXHashDicZAXUnicodeString copy(source);
  ZAXHashDicZAXUnicodeString assigned(3);
  ASSERT_NE(assigned.Insert("old", &b), 0);
  assigned = source;
  EXPECT_NE(source.Insert("only in source", &b), 0);
  EXPECT_NE(copy.Insert("only in copy", &b), 0);

  EXPECT_EQ(copy.GetDimension(), 501);
  EXPECT_EQ(assigned.GetDimension(), 3);
  EXPECT_EQ(copy.Size(), 301);
  EXPECT_EQ(assigned.Size(), 300);
  EXPECT_EQ(assigned.Locate("old"), nullptr);
  EXPECT_EQ(assigned.Locate("only in source"), nullptr);
  EXPECT_EQ(source.Locate("only in copy"), nullptr);
  int found = 0;
  for (int i = 0; i < 300; ++i) found += (copy.Locate(Code(i)) == &a) + (assigned.Locate(Code(i)) == &a);
  EXPECT_EQ(found, 600);
  ZAXHashDicZAXUnicodeString& sameDictionary = assigned;  // a self-assignment the compiler does not flag
  assigned = sameDictionary;
  EXPECT_EQ(assigned.Size(), 300);
}

}  // namespace

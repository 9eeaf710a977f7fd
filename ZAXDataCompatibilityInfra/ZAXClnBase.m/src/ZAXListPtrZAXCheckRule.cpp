// Typed list of check-rule pointers over the platform's untyped pointer collection.
//
// Every operation hands its work to ZAXRawCollPV, converting ZAXCheckRule* to and from void* (a static
// conversion each way, which gives back the same pointer). The two operations that take a typed comparison
// function (QuickSort, Compare) cannot hand it to the collection, whose comparison takes untyped arguments
// and no context, so they apply the collection's own ordering rule (stable, negative answer = "before") to
// the same storage with the typed function.
#include "ZAXListPtrZAXCheckRule.h"

#include <algorithm>

#include "ZAXCheckRule.h"

namespace {

// Note on the non-const operator[]: the collection stores void* objects, and the published signature asks for
// a ZAXCheckRule*& designating one of them. ISO C++ has no sound way to do this (the two pointer types are
// not similar, so an access through the reference is outside [basic.lval]), and a proxy would change the
// signature. The reference is safe with the compilers and targets we build on:
//  - void* and ZAXCheckRule* have one size, alignment and representation (checked below);
//  - GCC gives void* the alias set that conflicts with every pointer type, and Clang's type-based alias
//    analysis keeps void* as the "any pointer" type that every pointer type aliases, so a write through the
//    reference is never reordered against the collection's reads through void*;
//  - the reinterpret_cast goes through a may_alias type, which tells both compilers about the pun.
// The library itself never writes through this reference: it reads and writes positions through the
// collection's void* operator[] and converts the values, which is sound.
using RuleSlot __attribute__((may_alias)) = ZAXCheckRule*;
// NOLINTNEXTLINE(bugprone-sizeof-expression): the sizes of two pointer types are what is compared.
static_assert(sizeof(RuleSlot) == sizeof(void*), "rule pointers and untyped pointers must share their size");
static_assert(alignof(RuleSlot) == alignof(void*),
              "rule pointers and untyped pointers must share their alignment");

ZAXCheckRule* AsRule(void* p) { return static_cast<ZAXCheckRule*>(p); }

}  // namespace

ZAXListPtrZAXCheckRule::ZAXListPtrZAXCheckRule(int capacityHint) noexcept : ZAXRawCollPV(capacityHint) {}

ZAXListPtrZAXCheckRule::ZAXListPtrZAXCheckRule(ZAXCheckRule** array, int count) noexcept : ZAXRawCollPV(0) {
  if (array == nullptr) return;
  for (int i = 0; i < count; ++i) (void)ZAXRawCollPV::Append(static_cast<void*>(array[i]));
}

ZAXListPtrZAXCheckRule::ZAXListPtrZAXCheckRule(const ZAXListPtrZAXCheckRule& other) noexcept = default;

ZAXListPtrZAXCheckRule& ZAXListPtrZAXCheckRule::operator=(const ZAXListPtrZAXCheckRule& other) noexcept {
  if (&other != this) ZAXRawCollPV::operator=(other);
  return *this;
}

ZAXListPtrZAXCheckRule::~ZAXListPtrZAXCheckRule() = default;

int ZAXListPtrZAXCheckRule::operator==(const ZAXListPtrZAXCheckRule& other) const noexcept {
  return ZAXRawCollPV::operator==(other);
}

int ZAXListPtrZAXCheckRule::operator!=(const ZAXListPtrZAXCheckRule& other) const noexcept {
  return ZAXRawCollPV::operator!=(other);
}

ZAXCheckRule*& ZAXListPtrZAXCheckRule::operator[](int position) noexcept {
  return *reinterpret_cast<RuleSlot*>(&ZAXRawCollPV::operator[](position));
}

ZAXCheckRule* ZAXListPtrZAXCheckRule::operator[](int position) const noexcept {
  return AsRule(ZAXRawCollPV::operator[](position));
}

int ZAXListPtrZAXCheckRule::Append(ZAXCheckRule* rule) noexcept {
  return ZAXRawCollPV::Append(static_cast<void*>(rule));
}

int ZAXListPtrZAXCheckRule::Append(const ZAXListPtrZAXCheckRule& other) noexcept {
  return ZAXRawCollPV::Append(other);
}

int ZAXListPtrZAXCheckRule::InsertAt(int position, ZAXCheckRule* rule) noexcept {
  return ZAXRawCollPV::InsertAt(position, static_cast<void*>(rule));
}

int ZAXListPtrZAXCheckRule::Locate(ZAXCheckRule* rule, int from) const noexcept {
  return ZAXRawCollPV::Locate(static_cast<void*>(rule), from);
}

int ZAXListPtrZAXCheckRule::NbOccur(ZAXCheckRule* rule) noexcept {
  return ZAXRawCollPV::NbOccur(static_cast<void*>(rule));
}

int ZAXListPtrZAXCheckRule::Remove(const ZAXListPtrZAXCheckRule& other) noexcept {
  return ZAXRawCollPV::Remove(other);
}

int ZAXListPtrZAXCheckRule::RemoveValue(ZAXCheckRule* rule) noexcept {
  return ZAXRawCollPV::RemoveValue(static_cast<void*>(rule));
}

void ZAXListPtrZAXCheckRule::RemovePosition(int position) noexcept { ZAXRawCollPV::RemovePosition(position); }

int ZAXListPtrZAXCheckRule::RemovePosition(int position, unsigned int count) noexcept {
  return ZAXRawCollPV::RemovePosition(position, count);
}

void ZAXListPtrZAXCheckRule::RemoveAll(ZAXCollec::MemoryHandling handling) noexcept {
  ZAXRawCollPV::RemoveAll(handling);
}

int ZAXListPtrZAXCheckRule::RemoveNulls() noexcept { return ZAXRawCollPV::RemoveNulls(); }

int ZAXListPtrZAXCheckRule::RemoveDuplicates(ZAXListPtrZAXCheckRule* removed) noexcept {
  return ZAXRawCollPV::RemoveDuplicates(removed);
}

int ZAXListPtrZAXCheckRule::Size() const noexcept { return ZAXRawCollPV::Size(); }

void ZAXListPtrZAXCheckRule::Size(int n) noexcept { ZAXRawCollPV::Size(n, nullptr); }

void ZAXListPtrZAXCheckRule::Swap(int a, int b) noexcept { ZAXRawCollPV::Swap(a, b); }

void ZAXListPtrZAXCheckRule::QuickSort(CompareFunction compare) noexcept {
  if (compare == nullptr) return;
  std::stable_sort(Items().begin(), Items().end(),
                   [compare](void* a, void* b) { return compare(AsRule(a), AsRule(b)) < 0; });
}

void ZAXListPtrZAXCheckRule::FillArray(ZAXCheckRule** array, int n) const noexcept {
  if (array == nullptr) return;
  const int count = std::min(n, Size());
  for (int i = 0; i < count; ++i) array[i] = AsRule(ZAXRawCollPV::operator[](i + 1));
}

int ZAXListPtrZAXCheckRule::Compare(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                                    CompareFunction compare) noexcept {
  const int n = std::min(a.Size(), b.Size());
  for (int i = 1; i <= n && compare != nullptr; ++i) {
    const int c = compare(a[i], b[i]);
    if (c != 0) return c;
  }
  return a.Size() < b.Size() ? -1 : (a.Size() > b.Size() ? 1 : 0);
}

void ZAXListPtrZAXCheckRule::Intersection(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                                          ZAXListPtrZAXCheckRule& out) noexcept {
  ZAXRawCollPV::Intersection(a, b, out);
}

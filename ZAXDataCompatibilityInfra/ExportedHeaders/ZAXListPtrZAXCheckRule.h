// Typed 1-based list of check-rule pointers. The list never owns, copies or deletes the rules it
// holds: emptying or destroying it leaves them alive.
#pragma once

#include "ZAXClnBaseExport.h"
#include "ZAXRawCollPV.h"

class ZAXCheckRule;

class ZAX_CLNBASE_EXPORT ZAXListPtrZAXCheckRule : public ZAXRawCollPV {
 public:
  using CompareFunction = int (*)(ZAXCheckRule*, ZAXCheckRule*);

  // The argument is a capacity hint; the list starts empty.
  explicit ZAXListPtrZAXCheckRule(int capacityHint = 0);
  // The first `count` pointers of `array`, in order.
  ZAXListPtrZAXCheckRule(ZAXCheckRule** array, int count);
  ZAXListPtrZAXCheckRule(const ZAXListPtrZAXCheckRule& other);
  ZAXListPtrZAXCheckRule& operator=(const ZAXListPtrZAXCheckRule& other);
  ~ZAXListPtrZAXCheckRule() override;

  int operator==(const ZAXListPtrZAXCheckRule& other) const;
  int operator!=(const ZAXListPtrZAXCheckRule& other) const;

  // REQUIRES: 1 <= position <= Size().
  ZAXCheckRule*& operator[](int position);
  ZAXCheckRule* operator[](int position) const;

  int Append(ZAXCheckRule* rule);
  int Append(const ZAXListPtrZAXCheckRule& other);
  int InsertAt(int position, ZAXCheckRule* rule);
  // First position at or after `from` holding `rule`; 0 when none.
  int Locate(ZAXCheckRule* rule, int from = 1) const;
  int NbOccur(ZAXCheckRule* rule);
  int Remove(const ZAXListPtrZAXCheckRule& other);
  int RemoveValue(ZAXCheckRule* rule);
  void RemovePosition(int position);
  int RemovePosition(int position, unsigned int count);
  void RemoveAll(ZAXCollec::MemoryHandling handling = ZAXCollec::ReleaseAllocation);
  int RemoveNulls();
  // Keeps the first occurrence of each pointer; removed pointers go to `removed` when not null.
  int RemoveDuplicates(ZAXListPtrZAXCheckRule* removed = nullptr);
  int Size() const;
  // Resize to n positions; new positions hold null.
  void Size(int n);
  void Swap(int a, int b);
  void QuickSort(CompareFunction compare);
  void FillArray(ZAXCheckRule** array, int n) const;
  static int Compare(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                     CompareFunction compare);
  static void Intersection(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                           ZAXListPtrZAXCheckRule& out);
};

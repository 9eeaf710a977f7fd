/// \file
/// Typed 1-based list of check-rule pointers. The list never owns, copies or deletes the rules it
/// holds: emptying or destroying it leaves them alive.
#pragma once

#include "ZAXClnBaseExport.h"
#include "ZAXRawCollPV.h"

class ZAXCheckRule;

/// Typed 1-based list of ZAXCheckRule pointers; it never owns, copies or deletes the rules.
class ZAX_CLNBASE_EXPORT ZAXListPtrZAXCheckRule : public ZAXRawCollPV {
 public:
  /// Comparison for QuickSort and Compare: negative, 0 or positive as the first rule sorts before, with or
  /// after the second.
  using CompareFunction = int (*)(ZAXCheckRule*, ZAXCheckRule*);

  /// The argument is a capacity hint; the list starts empty.
  explicit ZAXListPtrZAXCheckRule(int capacityHint = 0) noexcept;
  /// The first `count` pointers of `array`, in order.
  ZAXListPtrZAXCheckRule(ZAXCheckRule** array, int count) noexcept;
  /// The same pointers as `other`, in order (the rules are not copied).
  ZAXListPtrZAXCheckRule(const ZAXListPtrZAXCheckRule& other) noexcept;
  /// Replaces the pointers by those of `other`.
  ZAXListPtrZAXCheckRule& operator=(const ZAXListPtrZAXCheckRule& other) noexcept;
  /// Deletes no rule.
  ~ZAXListPtrZAXCheckRule() override;

  /// 1 when both hold the same pointers in the same order, else 0.
  int operator==(const ZAXListPtrZAXCheckRule& other) const noexcept;
  /// 1 when the pointers or their order differ, else 0.
  int operator!=(const ZAXListPtrZAXCheckRule& other) const noexcept;

  /// The pointer at `position`, assignable. REQUIRES: 1 <= position <= Size() (else ZAXFatalErrorSimple).
  /// (The library's own units never call it; scripts/check-rule-list-access.sh checks that by compiling
  /// them with ZAX_CHECK_RULE_LIST_ACCESS defined, which marks it deprecated.)
#ifdef ZAX_CHECK_RULE_LIST_ACCESS
  [[deprecated("library units use RuleAt and SetRuleAt (ZAXRuleListAccess.h)")]]
#endif
  ZAXCheckRule*&
  operator[](int position) noexcept;
  /// The pointer at `position`. REQUIRES: 1 <= position <= Size().
  ZAXCheckRule* operator[](int position) const noexcept;

  /// Appends `rule` (may be null); answers the new size.
  int Append(ZAXCheckRule* rule) noexcept;
  /// Appends the pointers of `other` (may be this list); answers the new size.
  int Append(const ZAXListPtrZAXCheckRule& other) noexcept;
  /// Inserts so that `rule` ends up at `position` (1..Size()+1); answers 1, or 0 for a bad position.
  int InsertAt(int position, ZAXCheckRule* rule) noexcept;
  /// First position at or after `from` holding `rule`; 0 when none.
  int Locate(ZAXCheckRule* rule, int from = 1) const noexcept;
  /// Number of positions holding `rule`.
  int NbOccur(ZAXCheckRule* rule) noexcept;
  /// Removes the first occurrence of every pointer of `other`; answers the number removed.
  int Remove(const ZAXListPtrZAXCheckRule& other) noexcept;
  /// Removes the first occurrence of `rule`; answers its former position, 0 when absent.
  int RemoveValue(ZAXCheckRule* rule) noexcept;
  /// Removes the pointer at `position`; a bad position is ignored.
  void RemovePosition(int position) noexcept;
  /// Removes `count` positions from `position` on (clamped to the end); answers the number removed.
  int RemovePosition(int position, unsigned int count) noexcept;
  /// Removes every pointer; `handling` says whether the storage is kept for reuse.
  void RemoveAll(ZAXCollec::MemoryHandling handling = ZAXCollec::ReleaseAllocation) noexcept;
  /// Removes every null pointer; answers the number removed.
  int RemoveNulls() noexcept;
  /// Keeps the first occurrence of each pointer; removed pointers go to `removed` when not null.
  int RemoveDuplicates(ZAXListPtrZAXCheckRule* removed = nullptr) noexcept;
  /// Number of positions.
  int Size() const noexcept;
  /// Resize to n positions; new positions hold null.
  void Size(int n) noexcept;
  /// Exchanges two positions; bad positions are ignored.
  void Swap(int a, int b) noexcept;
  /// Sorts with `compare` (a null function sorts nothing); equal rules keep their order.
  void QuickSort(CompareFunction compare) noexcept;
  /// Copies the first min(n, Size()) pointers into `array` (nothing for a null array).
  void FillArray(ZAXCheckRule** array, int n) const noexcept;
  /// Compares two lists position by position with `compare`, the shorter list first when one is a prefix
  /// of the other: negative, 0 or positive.
  static int Compare(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                     CompareFunction compare) noexcept;
  /// Fills `out` (emptied first) with the pointers of `a` that `b` also holds, in the order of `a`.
  static void Intersection(const ZAXListPtrZAXCheckRule& a, const ZAXListPtrZAXCheckRule& b,
                           ZAXListPtrZAXCheckRule& out) noexcept;
};

// The one place where the library reads and writes the positions of a rule list.
//
// ZAXListPtrZAXCheckRule stores void* slots; its published non-const operator[] hands out a
// ZAXCheckRule*& onto such a slot, a type pun that ISO C++ does not bless (see ZAXListPtrZAXCheckRule.cpp).
// The library never uses it: every unit goes through RuleAt and SetRuleAt, which read a slot by value and
// write it through the untyped collection. scripts/check-rule-list-access.sh checks in CI that no unit of
// the library calls the non-const operator[] of the rule list.
#pragma once

#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXRawCollPV.h"

class ZAXCheckRule;

namespace zax_cln_internal {

// The rule at a 1-based position, or null for an absent list or a position outside it. Not owned.
[[nodiscard]] inline ZAXCheckRule* RuleAt(const ZAXListPtrZAXCheckRule* list, int position) {
  if (list == nullptr) return nullptr;
  const ZAXRawCollPV& slots = *list;  // its Size is inline; the typed list's is an exported call
  if (position < 1 || position > slots.Size()) return nullptr;
  return static_cast<ZAXCheckRule*>(slots[position]);
}

// Stores `rule` (may be null; not owned) at a 1-based position.
// REQUIRES: list not null, 1 <= position <= list->Size().
inline void SetRuleAt(ZAXListPtrZAXCheckRule* list, int position, ZAXCheckRule* rule) {
  static_cast<ZAXRawCollPV&>(*list)[position] = rule;
}

}  // namespace zax_cln_internal

// Meta-object of a component class or interface.
#include "ZAXMetaClass.h"

#include <cstring>

// Describes a class by its identifier, names and parent; IsAKindOf climbs the parent pointers, so
// each parent must outlive its children.
ZAXMetaClass::ZAXMetaClass(const IID& iid, ZAXMetaClass* parent, const char* className,
                           const char* frameworkName) noexcept
    : _iid(iid), _parent(parent), _className(className), _frameworkName(frameworkName) {}

int ZAXMetaClass::IsAKindOf(const char* className) const noexcept {
  if (className == nullptr) return 0;
  // Starts at this class, so it counts as its own kind.
  for (const ZAXMetaClass* meta = this; meta != nullptr; meta = meta->_parent) {
    if (meta->_className != nullptr && std::strcmp(meta->_className, className) == 0) return 1;
  }
  return 0;
}

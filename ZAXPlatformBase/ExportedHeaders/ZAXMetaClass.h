// Meta-object of a component class or interface: its identifier, name, framework and parent.
#pragma once

#include "GUID.h"
#include "ZAXPlatformExport.h"

class ZAX_PLATFORM_EXPORT ZAXMetaClass {
 public:
  // `className` and `frameworkName` must outlive the meta-object (string literals in practice).
  ZAXMetaClass(const IID& iid, ZAXMetaClass* parent, const char* className, const char* frameworkName);
  ZAXMetaClass(const ZAXMetaClass&) = delete;
  ZAXMetaClass& operator=(const ZAXMetaClass&) = delete;
  ~ZAXMetaClass() = default;

  const IID& GetIID() const { return _iid; }
  ZAXMetaClass* GetParent() const { return _parent; }
  const char* IsA() const { return _className; }
  const char* GetFrameworkName() const { return _frameworkName; }
  // 1 when this meta-object or one of its parents has the class name `className`.
  int IsAKindOf(const char* className) const;

 private:
  IID _iid;
  ZAXMetaClass* _parent;
  const char* _className;
  const char* _frameworkName;
};

/// \file
/// Meta-object of a component class or interface: its identifier, name, framework and parent.
#pragma once

#include "GUID.h"
#include "ZAXPlatformExport.h"

/// Meta-object of a component class or interface: identifier, class name, framework name and parent.
class ZAX_PLATFORM_EXPORT ZAXMetaClass {
 public:
  /// `className` and `frameworkName` must outlive the meta-object (string literals in practice).
  ZAXMetaClass(const IID& iid, ZAXMetaClass* parent, const char* className,
               const char* frameworkName) noexcept;
  ZAXMetaClass(const ZAXMetaClass&) = delete;
  ZAXMetaClass& operator=(const ZAXMetaClass&) = delete;
  ~ZAXMetaClass() = default;

  /// The identifier described.
  const IID& GetIID() const noexcept { return _iid; }
  /// The parent meta-object, or null for a root; not owned by this one.
  ZAXMetaClass* GetParent() const noexcept { return _parent; }
  /// The class name given at construction.
  const char* IsA() const noexcept { return _className; }
  /// The framework name given at construction.
  const char* GetFrameworkName() const noexcept { return _frameworkName; }
  /// 1 when this meta-object or one of its parents has the class name `className`.
  int IsAKindOf(const char* className) const noexcept;

 private:
  IID _iid;
  ZAXMetaClass* _parent;
  const char* _className;
  const char* _frameworkName;
};

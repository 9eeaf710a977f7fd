// ZAXICleanObject: identifier, meta-object, registration and handle of the clean interface.
#include "ZAXICleanObject.h"

#include "ZAXClnBaseInterfaceRegistration.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXFillDictionary.h"
#include "ZAXMetaClass.h"

// {9094FD5F-710D-0000-0280-030B72000000}
const IID IID_ZAXICleanObject = {
    0x9094FD5F, 0x710D, 0x0000, {0x02, 0x80, 0x03, 0x0B, 0x72, 0x00, 0x00, 0x00}};

ZAXICleanObject::ZAXICleanObject() = default;

ZAXICleanObject::ZAXICleanObject(const ZAXICleanObject& other) : ZAXBaseUnknown(other) {}

ZAXICleanObject::ZAXICleanObject(ZAXICleanObject&& other) noexcept : ZAXBaseUnknown(other) {}

ZAXICleanObject::~ZAXICleanObject() = default;

ZAXICleanObject& ZAXICleanObject::operator=(const ZAXICleanObject& other) {
  ZAXBaseUnknown::operator=(other);
  return *this;
}

// The rvalue reference has a name here, so the base's assignment from an lvalue is chosen: this
// assigns as the copy form does and does not move from the source.
ZAXICleanObject& ZAXICleanObject::operator=(ZAXICleanObject&& other) noexcept {
  ZAXBaseUnknown::operator=(other);
  return *this;
}

const GUID& ZAXICleanObject::ClassId() noexcept { return IID_ZAXICleanObject; }

ZAXMetaClass* ZAXICleanObject::MetaObject() noexcept {
  return zax_cln_internal::InterfaceMetaObject(zax_cln_internal::State().cleanObjectMeta, IID_ZAXICleanObject,
                                               "ZAXICleanObject");
}

// The name is read from the meta-object, not from a literal, so asking for it goes through the
// module state first; the result of MetaObject() is dereferenced without a null test.
const char* ZAXICleanObject::ClassName() noexcept { return MetaObject()->IsA(); }

ZAXICleanObject_var::ZAXICleanObject_var(ZAXBaseUnknown* component) { __CastTo(component); }

ZAXICleanObject_var::ZAXICleanObject_var(const ZAXBaseUnknown_var& other) : ZAXBaseUnknown_var() {
  __CastTo(other.Get());
}

// A handle of the same type was already cast to this interface, so the base copy is enough and no
// new cast is made.
ZAXICleanObject_var::ZAXICleanObject_var(const ZAXICleanObject_var& other) : ZAXBaseUnknown_var(other) {}

ZAXICleanObject_var& ZAXICleanObject_var::operator=(const ZAXICleanObject_var& other) {
  // Assigning a handle to itself skips the cast and leaves the held pointer as it is.
  if (this != &other) __CastTo(other.Get());
  return *this;
}

ZAXICleanObject_var& ZAXICleanObject_var::operator=(const ZAXBaseUnknown_var& other) {
  if (this != &other) __CastTo(other.Get());
  return *this;
}

// Unlike the handle assignments, this one has no self-check: passing the pointer the handle
// already holds runs the cast again.
ZAXICleanObject_var& ZAXICleanObject_var::operator=(ZAXBaseUnknown* component) {
  __CastTo(component);
  return *this;
}

ZAXICleanObject_var::~ZAXICleanObject_var() = default;

void ZAXICleanObject_var::__CastTo(IUnknown* p) { CastTo(p, IID_ZAXICleanObject); }

ZAXOMModule* zax_cln_internal::RegisterZAXICleanObject() {
  // A second registration of the same meta-object answers S_FALSE; either way nothing is to be done.
  (void)ZAXFillDictionary::Register(IID_ZAXICleanObject, ZAXICleanObject::MetaObject());
  // Both interfaces' registration functions answer this same module object, so the return value
  // does not tell which interface was registered.
  return &_ClnBaseOMModule;
}

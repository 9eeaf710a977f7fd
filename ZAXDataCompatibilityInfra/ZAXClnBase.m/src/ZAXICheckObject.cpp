// ZAXICheckObject: identifier, meta-object, registration and handle of the check interface.
#include "ZAXICheckObject.h"

#include "ZAXClnBaseInterfaceRegistration.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXFillDictionary.h"
#include "ZAXMetaClass.h"

// {8F018F72-973B-0000-0280-030BAE000000}
const IID IID_ZAXICheckObject = {
    0x8F018F72, 0x973B, 0x0000, {0x02, 0x80, 0x03, 0x0B, 0xAE, 0x00, 0x00, 0x00}};

ZAXICheckObject::ZAXICheckObject() = default;

ZAXICheckObject::ZAXICheckObject(const ZAXICheckObject& other) : ZAXBaseUnknown(other) {}

// Inside the body `other` is a named reference and so an lvalue: the base part is copied, not
// moved, and the source is not emptied by a move.
ZAXICheckObject::ZAXICheckObject(ZAXICheckObject&& other) noexcept : ZAXBaseUnknown(other) {}

ZAXICheckObject::~ZAXICheckObject() = default;

ZAXICheckObject& ZAXICheckObject::operator=(const ZAXICheckObject& other) {
  ZAXBaseUnknown::operator=(other);
  return *this;
}

ZAXICheckObject& ZAXICheckObject::operator=(ZAXICheckObject&& other) noexcept {
  ZAXBaseUnknown::operator=(other);
  return *this;
}

const GUID& ZAXICheckObject::ClassId() noexcept { return IID_ZAXICheckObject; }

// The meta-object is kept under this interface's own slot in the module state, separate from the
// clean interface's. ResetModuleState deletes the meta-objects, so a pointer obtained here must
// not be used after a reset.
ZAXMetaClass* ZAXICheckObject::MetaObject() noexcept {
  return zax_cln_internal::InterfaceMetaObject(zax_cln_internal::State().checkObjectMeta, IID_ZAXICheckObject,
                                               "ZAXICheckObject");
}

const char* ZAXICheckObject::ClassName() noexcept { return MetaObject()->IsA(); }

ZAXICheckObject_var::ZAXICheckObject_var(ZAXBaseUnknown* component) { __CastTo(component); }

// The base starts empty instead of copying `other`, because a generic handle may hold a pointer
// for another interface; the cast asks for this one.
ZAXICheckObject_var::ZAXICheckObject_var(const ZAXBaseUnknown_var& other) : ZAXBaseUnknown_var() {
  __CastTo(other.Get());
}

ZAXICheckObject_var::ZAXICheckObject_var(const ZAXICheckObject_var& other) : ZAXBaseUnknown_var(other) {}

ZAXICheckObject_var& ZAXICheckObject_var::operator=(const ZAXICheckObject_var& other) {
  if (this != &other) __CastTo(other.Get());
  return *this;
}

ZAXICheckObject_var& ZAXICheckObject_var::operator=(const ZAXBaseUnknown_var& other) {
  // `this` converts to the base handle type for the comparison, so self-assignment is caught even
  // when the handle arrives as a generic reference.
  if (this != &other) __CastTo(other.Get());
  return *this;
}

ZAXICheckObject_var& ZAXICheckObject_var::operator=(ZAXBaseUnknown* component) {
  __CastTo(component);
  return *this;
}

ZAXICheckObject_var::~ZAXICheckObject_var() = default;

// The constructors and assignments that take a foreign pointer meet here, which ties this handle
// type to one identifier.
void ZAXICheckObject_var::__CastTo(IUnknown* p) { CastTo(p, IID_ZAXICheckObject); }

ZAXOMModule* zax_cln_internal::RegisterZAXICheckObject() {
  // A second registration of the same meta-object answers S_FALSE; either way nothing is to be done.
  (void)ZAXFillDictionary::Register(IID_ZAXICheckObject, ZAXICheckObject::MetaObject());
  // The module object is returned whatever Register answered, so a caller cannot learn from it
  // whether this call added the entry.
  return &_ClnBaseOMModule;
}

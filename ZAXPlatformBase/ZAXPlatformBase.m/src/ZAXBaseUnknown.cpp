// Root component of the host platform: reference counting and interface queries.
#include "ZAXBaseUnknown.h"

#include <cstring>

#include "ZAXMetaClass.h"

// {00000000-0000-0000-C000-000000000046}
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {5A415801-0000-0000-0000-000000000001}
const IID IID_ZAXBaseUnknown = {0x5A415801, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

ZAXBaseUnknown::ZAXBaseUnknown() noexcept = default;

// The count of the source is not copied, because references held on one object say nothing about
// who holds its copy.
ZAXBaseUnknown::ZAXBaseUnknown(const ZAXBaseUnknown& /*other*/) noexcept : IDispatch() {}

// Assignment keeps this object's own count: the handles pointing at it are the same before and
// after.
ZAXBaseUnknown& ZAXBaseUnknown::operator=(const ZAXBaseUnknown& /*other*/) noexcept { return *this; }

ZAXBaseUnknown::~ZAXBaseUnknown() = default;

// Answers only the two identifiers tested here. On success the caller owns one reference and must
// Release it; for an unknown identifier the output is set to null, and a null `object` is refused
// before anything is written.
HRESULT ZAXBaseUnknown::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_ZAXBaseUnknown) {
    AddRef();
    *object = this;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

unsigned long ZAXBaseUnknown::AddRef() { return ++_refCount; }

unsigned long ZAXBaseUnknown::Release() {
  // The new count is kept in a local because `delete this` ends the life of the member; with a
  // count of 1, the call deletes the object and still answers 0.
  const unsigned long left = --_refCount;
  if (left == 0) delete this;
  return left;
}

// The four dispatch operations answer E_FAIL and leave their output arguments unwritten, so
// callers must test the result before reading them.
HRESULT ZAXBaseUnknown::GetTypeInfoCount(unsigned int* /*count*/) { return E_FAIL; }

HRESULT ZAXBaseUnknown::GetTypeInfo(unsigned int /*index*/, unsigned long /*locale*/, void** /*info*/) {
  return E_FAIL;
}

HRESULT ZAXBaseUnknown::GetIDsOfNames(const IID& /*iid*/, char** /*names*/, unsigned int /*count*/,
                                      unsigned long /*locale*/, long* /*ids*/) {
  return E_FAIL;
}

HRESULT ZAXBaseUnknown::Invoke(long /*id*/, const IID& /*iid*/, unsigned long /*locale*/,
                               unsigned short /*flags*/, void* /*params*/, void* /*result*/,
                               void* /*exception*/, unsigned int* /*argError*/) {
  return E_FAIL;
}

// Lookup by class name rather than identifier: IsAKindOf decides, and a match hands back this same
// object with one more reference, which the caller must release.
ZAXBaseUnknown* ZAXBaseUnknown::QueryInterface(const char* interfaceName) {
  if (interfaceName == nullptr || IsAKindOf(interfaceName) == 0) return nullptr;
  AddRef();
  return this;
}

ZAXMetaClass* ZAXBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* ZAXBaseUnknown::IsA() const { return "ZAXBaseUnknown"; }

int ZAXBaseUnknown::IsAKindOf(const char* className) const {
  if (className == nullptr) return 0;
  return (std::strcmp(className, IsA()) == 0 || std::strcmp(className, "ZAXBaseUnknown") == 0) ? 1 : 0;
}

// Unlike QueryInterface, this adds no reference, so the result must not be released by the caller.
ZAXBaseUnknown* ZAXBaseUnknown::GetImpl(int /*flag*/) const { return const_cast<ZAXBaseUnknown*>(this); }

int ZAXBaseUnknown::IsNull() const { return 0; }

// Identity, not content: two objects are equal when GetImpl gives the same address for both.
int ZAXBaseUnknown::IsEqual(const ZAXBaseUnknown* other) const {
  if (other == nullptr) return 0;
  return other->GetImpl(0) == GetImpl(0) ? 1 : 0;
}

HRESULT ZAXBaseUnknown::ChangeComponentState(int /*fromState*/, int /*toState*/,
                                             const ZAXBaseUnknown* /*context*/) {
  return S_OK;
}

ZAXMetaClass* ZAXBaseUnknown::MetaObject() noexcept {
  // Created once, thread-safely, and kept for the life of the process.
  static ZAXMetaClass* const meta =
      new ZAXMetaClass(IID_ZAXBaseUnknown, nullptr, "ZAXBaseUnknown", "ZAXPlatformBase");
  return meta;
}

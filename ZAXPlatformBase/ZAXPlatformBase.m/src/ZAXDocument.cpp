// Document component with a modified state and an in-memory store of property sets.
#include "ZAXDocument.h"

#include <cstring>
#include <map>
#include <string>

// {5A415802-0000-0000-0000-000000000002}
const IID IID_ZAXDocument = {0x5A415802, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

namespace {

// A property set kept in memory: name -> value.
class MemoryPropertySet final : public ZAXIPropertySet {
 public:
  // A second write under the same name replaces the first value. Null and empty names are refused,
  // so no stored key is empty.
  HRESULT WriteProperty(const char* name, const CORBAAny& value) noexcept override {
    if (name == nullptr || *name == '\0') return E_FAIL;
    _properties[name] = value;  // a failed allocation is fatal
    return S_OK;
  }
  // On failure `value` is left as it was. An empty name is not refused up front but fails all the
  // same, since WriteProperty stores none.
  HRESULT ReadProperty(const char* name, CORBAAny& value) const override {
    if (name == nullptr) return E_FAIL;
    const auto found = _properties.find(name);
    if (found == _properties.end()) return E_FAIL;
    value = found->second;
    return S_OK;
  }
  const char* IsA() const override { return "MemoryPropertySet"; }

 private:
  std::map<std::string, CORBAAny> _properties;
};

// The storage-property component of a document: holds one reference on each of its sets.
class MemoryStorageProperty final : public ZAXIStorageProperty {
 public:
  // Gives back the store's own reference on each set; references handed out to callers are theirs
  // to release.
  ~MemoryStorageProperty() override {
    for (auto& entry : _sets) entry.second->Release();
  }
  // Never creates a set: an unknown name gives E_FAIL with `*set` null.
  HRESULT OpenPropertySet(const char* setName, ZAXIPropertySet** set) override {
    if (set == nullptr) return E_FAIL;
    *set = nullptr;
    if (setName == nullptr || *setName == '\0') return E_FAIL;
    const auto found = _sets.find(setName);
    if (found == _sets.end()) return E_FAIL;
    // This reference is the caller's, separate from the one kept in `_sets`.
    found->second->AddRef();
    *set = found->second;
    return S_OK;
  }
  HRESULT CreatePropertySet(const char* setName, ZAXIPropertySet** set) noexcept override {
    if (set == nullptr) return E_FAIL;
    *set = nullptr;
    // A name already in use is refused, not replaced; the existing set is reached through
    // OpenPropertySet.
    if (setName == nullptr || *setName == '\0' || _sets.count(setName) != 0) return E_FAIL;
    ZAXIPropertySet* made = new MemoryPropertySet();  // a failed allocation is fatal
    _sets.emplace(setName, made);                     // the store keeps the creation reference
    // Second reference, for the caller. Without it, the caller's Release would use up the one that
    // the destructor gives back later.
    made->AddRef();
    *set = made;
    return S_OK;
  }
  const char* IsA() const override { return "MemoryStorageProperty"; }

 private:
  std::map<std::string, ZAXIPropertySet*> _sets;
};

}  // namespace

ZAXDocument::ZAXDocument(int withDescriptor) noexcept {
  // The document keeps the creation reference until its destructor.
  if (withDescriptor != 0) _descriptor = new MemoryStorageProperty();
}

ZAXDocument::~ZAXDocument() {
  if (_descriptor != nullptr) _descriptor->Release();
  _descriptor = nullptr;
}

int ZAXDocument::IsDirty() const { return _dirty; }

// Stores 0 or 1 whatever the caller passes: after SetDirty(5), IsDirty returns 1.
void ZAXDocument::SetDirty(int dirty) { _dirty = dirty != 0 ? 1 : 0; }

ZAXIStorageProperty_var ZAXDocument::GetDocumentDescriptor() { return ZAXIStorageProperty_var(_descriptor); }

// A null `object` or another identifier is left to the base class. On success the caller owns the
// added reference.
HRESULT ZAXDocument::QueryInterface(const IID& iid, void** object) {
  if (object != nullptr && iid == IID_ZAXDocument) {
    AddRef();
    *object = this;
    return S_OK;
  }
  return ZAXBaseUnknown::QueryInterface(iid, object);
}

int ZAXDocument::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXDocument") == 0) return 1;
  return ZAXBaseUnknown::IsAKindOf(className);
}

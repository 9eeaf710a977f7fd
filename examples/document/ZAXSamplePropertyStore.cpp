// Property sets of the sample documents.
#include "ZAXSamplePropertyStore.h"

#include <new>

// Keeps named values in sets and named sets in a store, both in vectors searched linearly by exact
// name, so creation order survives. The store holds one reference on each set until its own
// destruction. The interface calls add a reference for the caller, while Find and FindOrCreate
// return plain pointers that rely on the store's.
HRESULT ZAXSamplePropertySet::WriteProperty(const char* name, const CORBAAny& value) {
  short number = 0;
  if (name == nullptr || *name == '\0' || value.GetShort(number) == 0) return E_FAIL;
  ZAXSamplePropertyValue stored;
  stored.kind = ZAXSamplePropertyValue::kShort;
  stored.number = number;
  Set(name, stored);
  return S_OK;
}

HRESULT ZAXSamplePropertySet::ReadProperty(const char* name, CORBAAny& value) const {
  if (name == nullptr) return E_FAIL;
  const ZAXSamplePropertyValue* found = Find(name);
  if (found == nullptr || found->kind != ZAXSamplePropertyValue::kShort) return E_FAIL;
  value.SetShort(found->number);
  return S_OK;
}

void ZAXSamplePropertySet::Set(const std::string& name, const ZAXSamplePropertyValue& value) {
  for (auto& entry : _properties) {
    if (entry.first == name) {
      // Overwrites the whole value in place: a short 5 written over a text leaves kind kShort,
      // number 5 and an empty text, at the same position.
      entry.second = value;
      return;
    }
  }
  _properties.emplace_back(name, value);
}

const ZAXSamplePropertyValue* ZAXSamplePropertySet::Find(const std::string& name) const {
  for (const auto& entry : _properties) {
    // Points into the vector, so a later Set that appends a property can invalidate it.
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

ZAXSamplePropertyStore::~ZAXSamplePropertyStore() {
  // Releases rather than deletes, as a caller may still hold a reference to the set.
  for (auto& entry : _sets) entry.second->Release();
}

HRESULT ZAXSamplePropertyStore::OpenPropertySet(const char* setName, ZAXIPropertySet** set) {
  if (set == nullptr) return E_FAIL;
  *set = nullptr;
  if (setName == nullptr || *setName == '\0') return E_FAIL;
  ZAXSamplePropertySet* found = Find(setName);
  if (found == nullptr) return E_FAIL;
  found->AddRef();
  *set = found;
  return S_OK;
}

HRESULT ZAXSamplePropertyStore::CreatePropertySet(const char* setName, ZAXIPropertySet** set) {
  if (set == nullptr) return E_FAIL;
  *set = nullptr;
  // An existing name fails instead of being opened, with *set already null.
  if (setName == nullptr || *setName == '\0' || Find(setName) != nullptr) return E_FAIL;
  ZAXSamplePropertySet* made = FindOrCreate(setName);
  made->AddRef();
  *set = made;
  return S_OK;
}

ZAXSamplePropertySet* ZAXSamplePropertyStore::Find(const std::string& name) const {
  for (const auto& entry : _sets) {
    if (entry.first == name) return entry.second;
  }
  return nullptr;
}

ZAXSamplePropertySet* ZAXSamplePropertyStore::FindOrCreate(const std::string& name) {
  ZAXSamplePropertySet* found = Find(name);
  if (found != nullptr) return found;
  ZAXSamplePropertySet* made = new ZAXSamplePropertySet();  // the store keeps the creation reference
  _sets.emplace_back(name, made);
  return made;
}

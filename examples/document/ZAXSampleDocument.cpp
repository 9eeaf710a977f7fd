// Sample documents and their objects.
#include "ZAXSampleDocument.h"

#include <cstring>

#include "ZAXSampleExtensions.h"

ZAXSampleObject::ZAXSampleObject(ZAXSampleDocument* document, std::string name, std::string type)
    : _document(document), _name(std::move(name)), _type(std::move(type)) {}

const std::string* ZAXSampleObject::FindProperty(const std::string& key) const {
  for (const auto& entry : _properties) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

void ZAXSampleObject::MarkModified() {
  if (_document != nullptr) _document->SetDirty(1);
}

void ZAXSampleObject::SetName(const std::string& name) {
  _name = name;
  MarkModified();
}

void ZAXSampleObject::SetProperty(const std::string& key, const std::string& value) {
  MarkModified();
  for (auto& entry : _properties) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  _properties.emplace_back(key, value);
}

void ZAXSampleObject::AddLink(const std::string& role, const std::string& target) {
  _links.emplace_back(role, target);
  MarkModified();
}

int ZAXSampleObject::RemoveLinksTo(const std::string& target) {
  const auto removed = std::erase_if(_links, [&](const auto& link) { return link.second == target; });
  if (removed != 0) MarkModified();
  return static_cast<int>(removed);
}

HRESULT ZAXSampleObject::QueryInterface(const IID& iid, void** object) {
  HRESULT hr = ZAXBaseUnknown::QueryInterface(iid, object);
  if (SUCCEEDED(hr)) return hr;
  return ZAXSampleQueryExtension(this, "ZAXSampleObject", iid, object);
}

int ZAXSampleObject::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXSampleObject") == 0) return 1;
  return ZAXBaseUnknown::IsAKindOf(className);
}

ZAXSampleDocument::ZAXSampleDocument(std::string path)
    : ZAXDocument(0), _path(std::move(path)), _store(new ZAXSamplePropertyStore()) {}

ZAXSampleDocument::~ZAXSampleDocument() {
  for (ZAXSampleObject* object : _objects) {
    object->_document = nullptr;  // an object still held elsewhere outlives its document
    object->Release();
  }
  _store->Release();
}

std::string ZAXSampleDocument::GetStem() const {
  std::string name = _path;
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

ZAXSampleObject* ZAXSampleDocument::FindObject(const std::string& name) const {
  for (ZAXSampleObject* object : _objects) {
    if (object->GetName() == name) return object;
  }
  return nullptr;
}

int ZAXSampleDocument::CountNamed(const std::string& name) const {
  int count = 0;
  for (const ZAXSampleObject* object : _objects) count += object->GetName() == name ? 1 : 0;
  return count;
}

ZAXSampleObject* ZAXSampleDocument::AddObject(const std::string& name, const std::string& type) {
  ZAXSampleObject* object = new ZAXSampleObject(this, name, type);  // the document keeps this reference
  _objects.push_back(object);
  SetDirty(1);
  return object;
}

int ZAXSampleDocument::CountLinks() const {
  int count = 0;
  for (const ZAXSampleObject* object : _objects) count += static_cast<int>(object->Links().size());
  return count;
}

ZAXIStorageProperty_var ZAXSampleDocument::GetDocumentDescriptor() { return ZAXIStorageProperty_var(_store); }

HRESULT ZAXSampleDocument::QueryInterface(const IID& iid, void** object) {
  HRESULT hr = ZAXDocument::QueryInterface(iid, object);
  if (SUCCEEDED(hr)) return hr;
  return ZAXSampleQueryExtension(this, "ZAXSampleDocument", iid, object);
}

int ZAXSampleDocument::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXSampleDocument") == 0) return 1;
  return ZAXDocument::IsAKindOf(className);
}

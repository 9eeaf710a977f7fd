// Sample documents and their objects.
#include "ZAXSampleDocument.h"

#include <algorithm>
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
  if (name == _name) return;
  const std::string old = _name;
  _name = name;
  if (_document != nullptr) _document->Renamed(this, old);
  MarkModified();
}

void ZAXSampleObject::SetProperty(const std::string& key, const std::string& value) {
  for (auto& entry : _properties) {
    if (entry.first == key) {
      if (entry.second == value) return;  // no change: the document stays unmodified
      entry.second = value;
      MarkModified();
      return;
    }
  }
  _properties.emplace_back(key, value);
  MarkModified();
}

void ZAXSampleObject::AddLink(const std::string& role, const std::string& target) {
  _links.emplace_back(role, target);
  if (_document != nullptr) _document->Linked(this, target);
  MarkModified();
}

int ZAXSampleObject::RemoveLinksTo(const std::string& target) {
  const auto removed = std::erase_if(_links, [&](const auto& link) { return link.second == target; });
  if (removed != 0) {
    if (_document != nullptr) _document->Unlinked(this, target);
    MarkModified();
  }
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

void ZAXSampleDocument::ObjectList::Append(ZAXSampleObject* object) {
  if (first == nullptr) {
    first = object;
  } else {
    rest.push_back(object);
  }
}

void ZAXSampleDocument::ObjectList::InsertInOrder(ZAXSampleObject* object) {
  if (first == nullptr) {
    first = object;
    return;
  }
  if (object->_position < first->_position) {
    rest.insert(rest.begin(), first);
    first = object;
    return;
  }
  const auto at = std::lower_bound(
      rest.begin(), rest.end(), object,
      [](const ZAXSampleObject* a, const ZAXSampleObject* b) { return a->_position < b->_position; });
  rest.insert(at, object);
}

void ZAXSampleDocument::ObjectList::EraseAll(const ZAXSampleObject* object) {
  std::erase(rest, object);
  if (first != object) return;
  if (rest.empty()) {
    first = nullptr;
  } else {
    first = rest.front();
    rest.erase(rest.begin());
  }
}

ZAXSampleDocument::ObjectList& ZAXSampleDocument::Slot(Index& index, const std::string& key) {
  const auto found = index.find(std::string_view(key));
  if (found != index.end()) return found->second;
  return index.emplace(std::pmr::string(key, index.get_allocator()), ObjectList{}).first->second;
}

void ZAXSampleDocument::EnsureIndex() const {
  if (_indexed) return;
  _byName.reserve(_objects.size());
  _linkers.reserve(_objects.size());
  for (ZAXSampleObject* object : _objects) {
    Slot(_byName, object->_name).Append(object);
    for (const auto& link : object->_links) Slot(_linkers, link.second).Append(object);
  }
  _indexed = true;
}

ZAXSampleObject* ZAXSampleDocument::FindObject(const std::string& name) const {
  EnsureIndex();
  const auto found = _byName.find(std::string_view(name));
  return found == _byName.end() ? nullptr : found->second.first;
}

int ZAXSampleDocument::CountNamed(const std::string& name) const {
  EnsureIndex();
  const auto found = _byName.find(std::string_view(name));
  return found == _byName.end() ? 0 : static_cast<int>(found->second.Size());
}

std::vector<ZAXSampleObject*> ZAXSampleDocument::ObjectsLinkingTo(const std::string& name) const {
  EnsureIndex();
  const auto found = _linkers.find(std::string_view(name));
  if (found == _linkers.end() || found->second.first == nullptr) return {};
  std::vector<ZAXSampleObject*> objects{found->second.first};
  objects.insert(objects.end(), found->second.rest.begin(), found->second.rest.end());
  std::sort(objects.begin(), objects.end(),
            [](const ZAXSampleObject* a, const ZAXSampleObject* b) { return a->_position < b->_position; });
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  return objects;
}

std::string ZAXSampleDocument::FreeName(const std::string& base) {
  if (FindObject(base) == nullptr) return base;
  int& next = _nextSuffix[base];
  if (next < 2) next = 2;
  for (;; ++next) {
    std::string candidate = base + "." + std::to_string(next);
    if (FindObject(candidate) == nullptr) return candidate;
  }
}

void ZAXSampleDocument::Renamed(ZAXSampleObject* object, const std::string& old) {
  if (!_indexed) return;
  const auto found = _byName.find(std::string_view(old));
  if (found != _byName.end()) {
    found->second.EraseAll(object);
    if (found->second.first == nullptr) _byName.erase(found);
  }
  Slot(_byName, object->_name).InsertInOrder(object);
}

void ZAXSampleDocument::Linked(ZAXSampleObject* object, const std::string& target) {
  if (_indexed) Slot(_linkers, target).Append(object);
}

void ZAXSampleDocument::Unlinked(ZAXSampleObject* object, const std::string& target) {
  if (!_indexed) return;
  const auto found = _linkers.find(std::string_view(target));
  if (found == _linkers.end()) return;
  found->second.EraseAll(object);
  if (found->second.first == nullptr) _linkers.erase(found);
}

ZAXSampleObject* ZAXSampleDocument::AddObject(const std::string& name, const std::string& type) {
  ZAXSampleObject* object = new ZAXSampleObject(this, name, type);  // the document keeps this reference
  object->_position = _objects.size();
  _objects.push_back(object);
  if (_indexed) Slot(_byName, name).Append(object);  // the last position: document order holds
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

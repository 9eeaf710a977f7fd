// Sample documents and their objects.
#include "ZAXSampleDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_set>

#include "ZAXSampleExtensions.h"

// The storage of a document's objects and of their lists: one monotonic arena, freed when its last
// holder (the document, and each object made in it) lets go.
struct ZAXSampleObjectArena {
  explicit ZAXSampleObjectArena(std::size_t firstBlock) : memory(firstBlock) {}
  std::pmr::monotonic_buffer_resource memory;
  std::unordered_set<std::string> types;  // the type texts of its objects, each once (nodes: they stay put)
  std::size_t holders = 1;                // the document's
  void Drop() {
    if (--holders == 0) delete this;
  }
};

namespace {

// The first block of an object arena made without ReserveObjectMemory.
constexpr std::size_t kFirstArenaBlock = 64 * 1024;

// Every object block starts with the arena holding it (null for a heap block), so that the release of
// the last reference finds where its memory goes. 16 bytes keep the object aligned as `new` would.
struct alignas(16) BlockHeader {
  ZAXSampleObjectArena* arena;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* HeaderOf(void* object) { return static_cast<BlockHeader*>(object) - 1; }
const BlockHeader* HeaderOf(const void* object) { return static_cast<const BlockHeader*>(object) - 1; }

}  // namespace

ZAXSampleObject::ZAXSampleObject(ZAXSampleDocument* document, std::string name, std::string type)
    : _document(document), _name(std::move(name)), _type(new std::string(std::move(type))) {}

ZAXSampleObject::ZAXSampleObject(ZAXSampleDocument* document, std::string name, const std::string* type)
    : _document(document), _name(std::move(name)), _type(type) {}

ZAXSampleObject::~ZAXSampleObject() {
  if (HeaderOf(this)->arena == nullptr) delete _type;  // made with `new`: the type is the object's own
  std::pmr::memory_resource* lists = Lists();
  _properties.release(lists);
  _links.release(lists);
  _linkNodes.release(lists);
}

void* ZAXSampleObject::operator new(std::size_t size) {
  auto* header = static_cast<BlockHeader*>(::operator new(sizeof(BlockHeader) + size));
  header->arena = nullptr;
  return header + 1;
}

void ZAXSampleObject::operator delete(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = HeaderOf(block);
  if (header->arena != nullptr) {
    header->arena->Drop();  // the block goes with the arena
  } else {
    ::operator delete(header);
  }
}

std::pmr::memory_resource* ZAXSampleObject::Lists() const {
  ZAXSampleObjectArena* arena = HeaderOf(this)->arena;
  return arena != nullptr ? &arena->memory : std::pmr::new_delete_resource();
}

const ZAXSampleText* ZAXSampleObject::FindProperty(std::string_view key) const {
  for (const auto& entry : _properties) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

void ZAXSampleObject::MarkModified() {
  if (_document != nullptr) {
    if (!_changed) ++_document->_changedObjects;
    _document->SetDirty(1);
  }
  _changed = true;
}

void ZAXSampleObject::SetName(const std::string& name) {
  if (name == _name) return;
  const std::string old = _name.str();
  _name = name;
  if (_document != nullptr) _document->Renamed(this, old);
  MarkModified();
}

void ZAXSampleObject::SetProperty(std::string_view key, std::string_view value) {
  for (auto& entry : _properties) {
    if (entry.first == key) {
      if (entry.second == value) return;  // no change: the document stays unmodified
      entry.second = value;
      MarkModified();
      return;
    }
  }
  _properties.emplace_back(Lists(), key, value);
  MarkModified();
}

void ZAXSampleObject::AddLink(std::string_view role, std::string_view target) {
  // `role` and `target` may view this object's own links, which the list's growth moves: the index
  // reads the new link's copy.
  const ZAXSampleText& added = _links.emplace_back(Lists(), role, target).second;
  if (_document != nullptr) _document->Linked(this, added);
  MarkModified();
}

int ZAXSampleObject::RemoveLinksTo(std::string_view targetName) {
  const std::string target(targetName);  // `targetName` may be a link of this object, moved below
  // The links and their index nodes (when the document has them) go in step.
  const bool nodes = _linkNodes.size() == _links.size();
  ZAXSampleIndexNode* targetNode = nullptr;  // the index node of `target`, known from a removed link
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _links.size(); ++i) {
    if (_links[i].second == target) {
      if (nodes) targetNode = _linkNodes[i];
      continue;
    }
    if (kept != i) {
      _links[kept] = std::move(_links[i]);
      if (nodes) _linkNodes[kept] = _linkNodes[i];
    }
    ++kept;
  }
  const std::size_t removed = _links.size() - kept;
  _links.shrink(kept);
  if (nodes) _linkNodes.shrink(kept);
  if (removed != 0) {
    if (_document != nullptr) _document->Unlinked(this, target, targetNode);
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
    object->_document = nullptr;  // an object still held elsewhere outlives its document (and its arena)
    object->Release();
  }
  if (_objectArena != nullptr) _objectArena->Drop();
  if (_loaded != nullptr) _releaseLoaded(_loaded);
  _store->Release();
}

void ZAXSampleDocument::MarkObjectLoaded(ZAXSampleObject& object) {
  const bool listed = object._position < _objects.size() && _objects[object._position] == &object;
  if (object._document != this || !listed || !object._changed) return;
  object._changed = false;
  --_changedObjects;
}

void ZAXSampleDocument::MarkLoaded(ZAXSampleLoadedLayout* layout, void (*release)(ZAXSampleLoadedLayout*)) {
  if (_changedObjects != 0) {
    for (ZAXSampleObject* object : _objects) object->_changed = false;
    _changedObjects = 0;
  }
  if (_loaded != nullptr) _releaseLoaded(_loaded);
  _loaded = layout;
  _releaseLoaded = release;
  SetDirty(0);
}

std::string ZAXSampleDocument::GetStem() const {
  std::string name = _path;
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

bool ZAXSampleObjectList::Earlier(const ZAXSampleObject* a, const ZAXSampleObject* b) {
  return a->_position < b->_position;
}

void ZAXSampleObjectList::Append(ZAXSampleObject* object, std::pmr::memory_resource* arena) {
  if (first == nullptr) {
    first = object;
    return;
  }
  if (rest == nullptr) {
    using Rest = std::pmr::vector<ZAXSampleObject*>;
    rest = new (arena->allocate(sizeof(Rest), alignof(Rest))) Rest(arena);  // freed with the arena
  }
  rest->push_back(object);
}

void ZAXSampleObjectList::InsertInOrder(ZAXSampleObject* object, std::pmr::memory_resource* arena) {
  if (first == nullptr) {
    first = object;
    return;
  }
  Append(object, arena);  // makes `rest`, then the object moves to its place
  rest->pop_back();
  if (Earlier(object, first)) {
    rest->insert(rest->begin(), first);
    first = object;
    return;
  }
  rest->insert(std::lower_bound(rest->begin(), rest->end(), object, Earlier), object);
}

void ZAXSampleObjectList::EraseAll(const ZAXSampleObject* object) {
  if (rest != nullptr) std::erase(*rest, object);
  if (first != object) return;
  if (rest == nullptr || rest->empty()) {
    first = nullptr;
  } else {
    first = rest->front();
    rest->erase(rest->begin());
  }
}

void ZAXSampleDocument::Index::Reserve(std::size_t count) {
  std::size_t capacity = 16;
  while (capacity / 2 < count) capacity *= 2;
  if (capacity > _entries.size()) Grow(capacity);
}

std::size_t ZAXSampleDocument::Index::Probe(std::size_t hash, std::string_view key) const {
  const std::size_t mask = _entries.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Entry& entry = _entries[at];
    if (entry.node == nullptr || (entry.hash == tag && entry.node->Key() == key)) return at;
  }
}

void ZAXSampleDocument::Index::Grow(std::size_t capacity) {
  std::vector<Entry> old(capacity);
  old.swap(_entries);
  const std::size_t mask = capacity - 1;
  for (const Entry& entry : old) {
    if (entry.node == nullptr) continue;
    std::size_t at = entry.hash & mask;
    while (_entries[at].node != nullptr) at = (at + 1) & mask;
    _entries[at] = entry;
  }
}

ZAXSampleDocument::Node* ZAXSampleDocument::Index::Find(std::string_view key) const {
  if (_used == 0) return nullptr;
  return _entries[Probe(std::hash<std::string_view>{}(key), key)].node;
}

void ZAXSampleDocument::Index::Prefetch(std::size_t hash) const {
  if (!_entries.empty()) __builtin_prefetch(&_entries[hash & (_entries.size() - 1)]);
}

ZAXSampleDocument::Node& ZAXSampleDocument::Index::Slot(std::string_view key, std::size_t hash) {
  if (_used + 1 > _entries.size() / 2) Grow(_entries.empty() ? 16 : _entries.size() * 2);
  Entry& entry = _entries[Probe(hash, key)];
  if (entry.node == nullptr) {
    Node* node = new (_arena->allocate(sizeof(Node) + key.size(), alignof(Node)))
        Node(static_cast<std::uint32_t>(key.size()));
    if (!key.empty()) std::memcpy(reinterpret_cast<char*>(node + 1), key.data(), key.size());
    entry.hash = static_cast<std::uint32_t>(hash);
    entry.node = node;
    ++_used;
  }
  return *entry.node;
}

void ZAXSampleDocument::EnsureIndex() const {
  if (_indexed) return;
  _index.Reserve(_objects.size() + _objects.size() / 8);
  // The keys in the order they are entered: each object's name, then the targets of its links. `at`
  // is the object, `key` 0 for its name and 1 + n for its link n.
  struct Cursor {
    std::size_t at = 0;
    std::size_t key = 0;
  };
  const auto next = [this](Cursor& cursor, std::string_view& key) {
    for (; cursor.at < _objects.size(); ++cursor.at, cursor.key = 0) {
      const ZAXSampleObject* object = _objects[cursor.at];
      if (cursor.key == 0) {
        key = object->_name;
      } else if (cursor.key - 1 < object->_links.size()) {
        key = object->_links[cursor.key - 1].second;
      } else {
        continue;
      }
      ++cursor.key;
      return true;
    }
    return false;
  };
  // Each key is hashed kAhead keys before it is entered, and the table line its probe starts on is
  // fetched then: a large document's table is larger than the caches, and each probe in turn would
  // otherwise wait for memory (at 50,000 objects the probes cost over twice as much per key as at
  // 5,000).
  constexpr std::size_t kAhead = 16;
  std::array<std::size_t, kAhead> hashes{};
  Cursor ahead;
  std::size_t queued = 0;
  const auto queue = [&]() {
    std::string_view key;
    if (!next(ahead, key)) return;
    hashes[queued++ % kAhead] = Index::Hash(key);
    _index.Prefetch(hashes[(queued - 1) % kAhead]);
  };
  while (queued < kAhead && ahead.at < _objects.size()) queue();
  Cursor behind;
  std::string_view key;
  for (std::size_t done = 0; next(behind, key); ++done) {
    ZAXSampleObject* object = _objects[behind.at];
    Node& node = _index.Slot(key, hashes[done % kAhead]);
    queue();  // the hash just used is no longer needed: its place takes the next one
    if (behind.key == 1) {
      node.named.Append(object, &_arena);
      object->_nameNode = &node;
      object->_linkNodes.clear();
      object->_linkNodes.reserve(object->_links.size(), object->Lists());
    } else {
      node.linking.Append(object, &_arena);
      object->_linkNodes.emplace_back(object->Lists(), &node);
    }
  }
  _indexed = true;
}

ZAXSampleObject* ZAXSampleDocument::FindObject(std::string_view name) const {
  EnsureIndex();
  const Node* found = _index.Find(name);
  return found == nullptr ? nullptr : found->named.first;
}

ZAXSampleObject* ZAXSampleDocument::FirstNamedAs(const ZAXSampleObject& object) const {
  EnsureIndex();
  if (object._document != this || object._nameNode == nullptr) return FindObject(object._name);
  return object._nameNode->named.first;
}

ZAXSampleObject* ZAXSampleDocument::LinkTarget(const ZAXSampleObject& object, std::size_t link) const {
  EnsureIndex();
  if (object._document != this || object._linkNodes.size() != object._links.size())
    return FindObject(object._links[link].second);
  return object._linkNodes[link]->named.first;
}

int ZAXSampleDocument::CountNamed(std::string_view name) const {
  EnsureIndex();
  const Node* found = _index.Find(name);
  return found == nullptr ? 0 : static_cast<int>(found->named.Size());
}

std::vector<ZAXSampleObject*> ZAXSampleDocument::ObjectsLinkingTo(std::string_view name) const {
  EnsureIndex();
  const Node* found = _index.Find(name);
  if (found == nullptr || found->linking.first == nullptr) return {};
  std::vector<ZAXSampleObject*> objects{found->linking.first};
  if (found->linking.rest != nullptr) {
    objects.insert(objects.end(), found->linking.rest->begin(), found->linking.rest->end());
  }
  std::sort(objects.begin(), objects.end(), ZAXSampleObjectList::Earlier);
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  return objects;
}

std::string ZAXSampleDocument::FreeName(const std::string& base) {
  EnsureIndex();
  return FreeNameAfter(_index.Find(base), base);
}

std::string ZAXSampleDocument::FreeNameFor(const ZAXSampleObject& object) {
  EnsureIndex();
  if (object._document != this || object._nameNode == nullptr) return FreeName(object._name.str());
  return FreeNameAfter(object._nameNode, object._name.str());
}

namespace {

// The first number FreeName tries for a name.
constexpr int kFirstSuffix = 2;

// The name FreeName tries for `base` with the number `suffix`.
std::string Candidate(std::string_view base, int suffix) {
  std::string candidate(base);
  candidate += '.';
  candidate += std::to_string(suffix);
  return candidate;
}

}  // namespace

std::string ZAXSampleDocument::FreeNameAfter(Node* node, const std::string& base) {
  if (node == nullptr || node->named.Empty()) return base;
  int& next = node->nextSuffix;
  if (next < kFirstSuffix) next = kFirstSuffix;
  for (;; ++next) {
    std::string candidate = Candidate(base, next);
    if (FindObject(candidate) == nullptr) return candidate;
  }
}

void ZAXSampleDocument::PrefetchFreeNameFor(const ZAXSampleObject& object) const {
  if (!_indexed || object._document != this) return;
  // Candidate(name, kFirstSuffix) without a string: the name and ".2" in a buffer (a longer name is
  // left without a hint).
  static_assert(kFirstSuffix == 2);
  const std::string_view name = object._name;
  std::array<char, 64> candidate;
  if (name.size() + 2 > candidate.size()) return;
  std::memcpy(candidate.data(), name.data(), name.size());
  candidate[name.size()] = '.';
  candidate[name.size() + 1] = '2';
  _index.Prefetch(Index::Hash({candidate.data(), name.size() + 2}));
}

void ZAXSampleDocument::Renamed(ZAXSampleObject* object, const std::string& old) {
  if (!_indexed) return;
  // The object's node is that of its old name (the index knows every object of the document).
  Node* found = object->_nameNode != nullptr ? object->_nameNode : _index.Find(old);
  if (found != nullptr) {
    found->named.EraseAll(object);
  }
  Node& node = _index.Slot(object->_name);
  node.named.InsertInOrder(object, &_arena);
  object->_nameNode = &node;
}

void ZAXSampleDocument::Linked(ZAXSampleObject* object, std::string_view target) {
  if (!_indexed) return;
  Node& node = _index.Slot(target);
  node.linking.Append(object, &_arena);
  object->_linkNodes.emplace_back(object->Lists(), &node);  // the link was added last
}

void ZAXSampleDocument::Unlinked(ZAXSampleObject* object, std::string_view target, Node* node) {
  if (!_indexed) return;
  Node* found = node != nullptr ? node : _index.Find(target);
  if (found == nullptr) return;
  found->linking.EraseAll(object);
}

ZAXSampleObject* ZAXSampleDocument::AddObject(const std::string& name, const std::string& type) {
  if (_objectArena == nullptr) _objectArena = new ZAXSampleObjectArena(kFirstArenaBlock);
  std::pmr::memory_resource* memory = &_objectArena->memory;
  auto* header = static_cast<BlockHeader*>(
      memory->allocate(sizeof(BlockHeader) + sizeof(ZAXSampleObject), alignof(BlockHeader)));
  header->arena = _objectArena;
  ++_objectArena->holders;  // the object's, given back by its operator delete
  // The document keeps this reference.
  const std::string* shared = &*_objectArena->types.insert(type).first;
  ZAXSampleObject* object = ::new (static_cast<void*>(header + 1)) ZAXSampleObject(this, name, shared);
  object->_position = static_cast<std::uint32_t>(_objects.size());
  ++_changedObjects;  // a new object is changed until the loader marks it loaded
  _objects.push_back(object);
  if (_indexed) {  // the last position: document order holds
    Node& node = _index.Slot(name);
    node.named.Append(object, &_arena);
    object->_nameNode = &node;
  }
  SetDirty(1);
  return object;
}

void ZAXSampleDocument::ReserveObjectMemory(std::size_t bytes) {
  if (_objectArena == nullptr) _objectArena = new ZAXSampleObjectArena(std::max(bytes, kFirstArenaBlock));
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

// A sample document: the objects of one file and its property sets.
//
// The document is a ZAXDocument component: its modified state is set by every change made through
// the objects' and the document's setters and cleared by the loader and the saver. Its descriptor
// (GetDocumentDescriptor) is the store of its property sets, among them "ZAXSummaryInformation", so
// that MarkAfterRUX stamps the document the saver writes. It owns one reference on each object and on
// its store. Components are used on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "ZAXDocument.h"
#include "ZAXSampleExport.h"
#include "ZAXSampleObject.h"
#include "ZAXSamplePropertyStore.h"

// Objects sharing a key, in document order; the first is held inline, as most names are unique. An
// internal part of the document's name index.
struct ZAXSampleObjectList {
  ZAXSampleObject* first = nullptr;
  std::pmr::vector<ZAXSampleObject*>* rest = nullptr;  // the others, in the arena; made for a second one
  std::size_t Size() const { return first == nullptr ? 0 : 1 + (rest == nullptr ? 0 : rest->size()); }
  bool Empty() const { return first == nullptr; }
  // Adds `object` last, or in document order; `arena` holds `rest`.
  void Append(ZAXSampleObject* object, std::pmr::memory_resource* arena);
  void InsertInOrder(ZAXSampleObject* object, std::pmr::memory_resource* arena);
  // Removes every occurrence of `object`.
  void EraseAll(const ZAXSampleObject* object);
  // Whether `a` comes before `b` in their document.
  static bool Earlier(const ZAXSampleObject* a, const ZAXSampleObject* b);
};

// The index entry of one name, in the document's arena, followed by the name's characters. 40 bytes,
// so that a node with a short name (up to 24 characters) takes one cache line or two adjacent ones.
struct ZAXSampleIndexNode {
  explicit ZAXSampleIndexNode(std::uint32_t keySize) : size(keySize) {}
  ZAXSampleObjectList named;    // the objects of this name
  ZAXSampleObjectList linking;  // the objects with links to this name, once per link
  std::uint32_t size;           // of the name
  int nextSuffix = 0;           // where FreeName goes on searching for this name (0: never asked)
  std::string_view Key() const { return {reinterpret_cast<const char*>(this + 1), size}; }
};
static_assert(sizeof(ZAXSampleIndexNode) == 40);

// Where the blocks of the text a document was read from lie, with that text: what a layout-keeping
// save copies. Defined and used by the loader and the saver (ZAXSampleDocumentIO.cpp) only.
struct ZAXSampleLoadedLayout;

class ZAX_SAMPLE_EXPORT ZAXSampleDocument final : public ZAXDocument {
 public:
  // An empty document with one reference, the creator's; `path` is the file it comes from.
  explicit ZAXSampleDocument(std::string path);

  const std::string& GetPath() const { return _path; }
  // The file name without folder and extension ("Bracket" for "a/Bracket.ZAXPART").
  std::string GetStem() const;

  // The objects in file order; each is owned by the document.
  const std::vector<ZAXSampleObject*>& Objects() const { return _objects; }
  // The first object named `name`, or null. No reference added. A hash lookup.
  ZAXSampleObject* FindObject(std::string_view name) const;
  // The first object holding the name of `object` (`object` itself when it is the first). No reference
  // added. Once the index is built, no hash lookup: each object of the document knows its index node.
  ZAXSampleObject* FirstNamedAs(const ZAXSampleObject& object) const;
  // The first object named as the target of link `link` (a position in object.Links()) of `object`,
  // or null when the document holds none. No reference added. REQUIRES: link < object.Links().size().
  // Once the index is built, no hash lookup: each link of the document knows its target's index node.
  ZAXSampleObject* LinkTarget(const ZAXSampleObject& object, std::size_t link) const;
  // A hint for a walk over Objects() in order, called at each position: starts loading what a rule
  // reads of the objects a few positions further on (the objects, their lists and index nodes), so
  // that the walk over a document larger than the caches does not wait for memory at each object.
  // Changes nothing; any position is allowed.
  // Inline, as a walk calls it at each object. Two stages: the object kFar ahead is fetched, and the
  // lists and nodes of the one kNear ahead, whose pointers its earlier fetch has brought in by now.
  // `parts` (ZAXSampleObject::kPrefetch...) names the lists and nodes the walk reads; with
  // `changedOnly`, only those of objects changed since the load (a save's layout reads no others).
  void PrefetchAhead(std::size_t position, unsigned parts = ZAXSampleObject::kPrefetchAll,
                     bool changedOnly = false) const {
    constexpr std::size_t kNear = 4;
    constexpr std::size_t kFar = 8;
    if (position + kFar < _objects.size()) ZAXSampleObject::PrefetchMemory(_objects[position + kFar]);
    if (parts == 0 || position + kNear >= _objects.size()) return;
    const ZAXSampleObject* near = _objects[position + kNear];
    if (!changedOnly || near->ChangedSinceLoad()) near->PrefetchLists(parts);
  }
  // Number of objects named `name`. A hash lookup.
  int CountNamed(std::string_view name) const;
  // The objects holding a link whose target is `name`, each once, in document order (no reference).
  std::vector<ZAXSampleObject*> ObjectsLinkingTo(std::string_view name) const;
  // A name that no object holds: `base` when free, else `base`.N for a free N >= 2, searched upwards
  // from the last N answered for `base` (so that k objects of one name are renamed in time linear in k).
  std::string FreeName(const std::string& base);
  // FreeName(object.GetName()), for renaming `object`: without a hash lookup of the name when `object`
  // is one of the document's (its index node is known).
  std::string FreeNameFor(const ZAXSampleObject& object);
  // A hint for a rename by FreeNameFor(object) a little later: starts loading the index's table line
  // where it looks up the name FreeName tries first for a name it was never asked for (the name with
  // ".2"; most names held twice are asked once), a line that is not in the caches of a large
  // document, whose table is larger than them. Reads the object only, not its index node. Changes
  // nothing; nothing for an object that is not the document's or before the index is built.
  void PrefetchFreeNameFor(const ZAXSampleObject& object) const;
  // Appends a new object owned by the document and answers it (no reference for the caller).
  ZAXSampleObject* AddObject(const std::string& name, const std::string& type);
  // Gives the memory of the objects added from now on (with their lists) a first block of `bytes`
  // (at least 64 KiB), taken when the first object is added: a loader that knows about how much its
  // text needs gets it in one block instead of a run of doubling ones (whose sizes move malloc's
  // thresholds from one document to the next, so that the memory of a large document went back to
  // the system and was faulted in again at each load). Nothing once the document holds an object.
  void ReserveObjectMemory(std::size_t bytes);
  // Number of links of all objects.
  int CountLinks() const;

  // Clears the modified state of the document and of each object (ChangedSinceLoad) and keeps
  // `layout` (may be null), the layout of the text just read, which `release` frees with the document
  // or the next MarkLoaded. The loader calls it once the file is read.
  void MarkLoaded(ZAXSampleLoadedLayout* layout, void (*release)(ZAXSampleLoadedLayout*));
  // Clears the changed state of `object` (ChangedSinceLoad) as MarkLoaded will; nothing for an object
  // not in Objects(). The loader calls it as it finishes each object's block, while the object is
  // still in the caches, so that MarkLoaded has no object left to visit (a walk over every object,
  // from memory for a document larger than the caches).
  void MarkObjectLoaded(ZAXSampleObject& object);
  // The layout MarkLoaded kept, or null. Owned by the document.
  const ZAXSampleLoadedLayout* GetLoadedLayout() const { return _loaded; }

  // The property sets (no reference added; owned by the document).
  ZAXSamplePropertyStore* GetStore() const { return _store; }
  // The descriptor: the property store, with a reference held by the handle.
  ZAXIStorageProperty_var GetDocumentDescriptor() override;

  // Answers the registered extensions (ZAXSampleExtensions.h) for interfaces it has no code for.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  const char* IsA() const override { return "ZAXSampleDocument"; }
  int IsAKindOf(const char* className) const override;

 private:
  ~ZAXSampleDocument() override;
  friend class ZAXSampleObject;
  // The index: a map from a name to its IndexNode (the objects of that name and the objects linking to
  // it), a flat open-addressing table (linear probing) of 16-byte entries (the low half of the key's
  // hash and the node's address), so that a lookup reads one table line and, on a hash match, the node
  // with its key: a found key costs the table line and the node, and a missing one (a hash match
  // among keys of other hashes being one in four billion) the table line only. The nodes, each
  // followed by a copy of its key, are taken from the arena in insertion order (so in document order
  // when built by EnsureIndex, the order in which the rules look names up). A key stays in the table
  // once entered, also when no object holds it and no link names it any more (its node's lists are
  // then empty, which every lookup answers as absent): removing it cost a probe of a table larger than
  // the caches at each removed link and each rename, and the table grows only with the names a
  // document has ever used, as the arena does with their nodes.
  using Node = ZAXSampleIndexNode;
  class Index {
   public:
    explicit Index(std::pmr::memory_resource* arena) : _arena(arena) {}
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;
    // Room for `count` keys without regrowing.
    void Reserve(std::size_t count);
    // The node of `key`, or null when the table lacks it. Owned by the table.
    Node* Find(std::string_view key) const;
    // The node of `key`, created with empty lists when absent. Owned by the table. `hash` is Hash(key).
    // REQUIRES: key.size() < 2^32 (a name of a document, whose size is at most the load limit).
    Node& Slot(std::string_view key) { return Slot(key, Hash(key)); }
    Node& Slot(std::string_view key, std::size_t hash);
    // Starts loading the table line where the probe of a key whose Hash is `hash` begins: a hint,
    // the table is not changed.
    void Prefetch(std::size_t hash) const;
    static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

   private:
    struct Entry {
      std::uint32_t hash = 0;  // the low 32 bits of the key's hash (its home position's bits among them)
      Node* node = nullptr;    // null: a free entry
    };
    // The position of `key` (whose hash is `hash`) in the table, or of the free entry ending its probe.
    std::size_t Probe(std::size_t hash, std::string_view key) const;
    void Grow(std::size_t capacity);

    std::pmr::memory_resource* _arena;
    // A power of two in size, at most half used: with linear probing, a table filled up to 7/8 let
    // the probes of a large document grow with where its key count fell below the power of two (at
    // 50,000 objects 0.85 used, against 0.62 at 5,000), so the lookups cost more per key at that size.
    std::vector<Entry> _entries;
    std::size_t _used = 0;
  };
  // Builds the indexes on the first lookup (a document only loaded and saved never needs them).
  void EnsureIndex() const;
  // Index upkeep, called by the objects' setters.
  void Renamed(ZAXSampleObject* object, const std::string& old);
  void Linked(ZAXSampleObject* object, std::string_view target);
  // `node` is the index node of `target` when the caller knows it, else null.
  void Unlinked(ZAXSampleObject* object, std::string_view target, Node* node);
  // FreeName's search for `base`, whose index node is `node` (null when the index lacks it).
  std::string FreeNameAfter(Node* node, const std::string& base);

  std::string _path;
  // Objects by name, each list in document order, and by the targets of their links (an object once
  // per link). A cache of the objects, built by EnsureIndex and kept up to date from then on.
  mutable bool _indexed = false;
  mutable std::pmr::monotonic_buffer_resource _arena;
  mutable Index _index{&_arena};
  std::vector<ZAXSampleObject*> _objects;
  std::size_t _changedObjects = 0;               // objects of _objects whose ChangedSinceLoad is true
  ZAXSampleObjectArena* _objectArena = nullptr;  // made with the first object; one hold of the document's
  ZAXSamplePropertyStore* _store;
  ZAXSampleLoadedLayout* _loaded = nullptr;
  void (*_releaseLoaded)(ZAXSampleLoadedLayout*) = nullptr;
};

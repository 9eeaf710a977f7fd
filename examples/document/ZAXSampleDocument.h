// A sample document: the objects of one file and its property sets.
//
// The document is a ZAXDocument component: its modified state is set by every change made through
// the objects' and the document's setters and cleared by the loader and the saver. Its descriptor
// (GetDocumentDescriptor) is the store of its property sets, among them "ZAXSummaryInformation", so
// that MarkAfterRUX stamps the document the saver writes. It owns one reference on each object and on
// its store. Components are used on one thread at a time.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZAXDocument.h"
#include "ZAXSampleExport.h"
#include "ZAXSampleObject.h"
#include "ZAXSamplePropertyStore.h"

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
  ZAXSampleObject* FindObject(const std::string& name) const;
  // Number of objects named `name`. A hash lookup.
  int CountNamed(const std::string& name) const;
  // The objects holding a link whose target is `name`, each once, in document order (no reference).
  std::vector<ZAXSampleObject*> ObjectsLinkingTo(const std::string& name) const;
  // A name that no object holds: `base` when free, else `base`.N for a free N >= 2, searched upwards
  // from the last N answered for `base` (so that k objects of one name are renamed in time linear in k).
  std::string FreeName(const std::string& base);
  // Appends a new object owned by the document and answers it (no reference for the caller).
  ZAXSampleObject* AddObject(const std::string& name, const std::string& type);
  // Number of links of all objects.
  int CountLinks() const;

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
  // Objects sharing a key, in document order; the first is held inline, as most names are unique.
  struct ObjectList {
    ZAXSampleObject* first = nullptr;
    std::vector<ZAXSampleObject*> rest;
    std::size_t Size() const { return first == nullptr ? 0 : 1 + rest.size(); }
    void Append(ZAXSampleObject* object);
    void InsertInOrder(ZAXSampleObject* object);
    void EraseAll(const ZAXSampleObject* object);
  };
  // Hash and equality of index keys, usable with any string (no key built for a lookup).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  };
  // An index, its nodes in the document's arena (one allocation run, freed at once with the document).
  using Index = std::pmr::unordered_map<std::pmr::string, ObjectList, NameHash, NameEqual>;
  // The list of `key` in `index`, created empty when absent.
  static ObjectList& Slot(Index& index, const std::string& key);
  // Builds the indexes on the first lookup (a document only loaded and saved never needs them).
  void EnsureIndex() const;
  // Index upkeep, called by the objects' setters.
  void Renamed(ZAXSampleObject* object, const std::string& old);
  void Linked(ZAXSampleObject* object, const std::string& target);
  void Unlinked(ZAXSampleObject* object, const std::string& target);

  std::string _path;
  // Objects by name, each list in document order; objects by the targets of their links (an object
  // once per link). Caches of the objects, built by EnsureIndex and kept up to date from then on.
  mutable bool _indexed = false;
  mutable std::pmr::monotonic_buffer_resource _arena;
  mutable Index _byName{&_arena};
  mutable Index _linkers{&_arena};
  std::unordered_map<std::string, int> _nextSuffix;
  std::vector<ZAXSampleObject*> _objects;
  ZAXSamplePropertyStore* _store;
};

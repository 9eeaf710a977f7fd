// An object of a sample document: a name, a type, named text properties and named links to other
// objects of the same document (by name; a link whose target the document lacks is a ghost link).
//
// The document owns its objects (one reference each). An object keeps a plain pointer back to its
// document, cleared when the document goes; every change through the setters marks the document
// modified. Components are used on one thread at a time.
//
// The objects of a document, with their property and link lists, are laid out one after the other in
// the document's object arena, in the order they are added (so a walk over the document reads memory
// in order, and no object costs a heap block of its own). The arena is freed in one piece when the
// document and every object still referenced elsewhere are gone. An object made with `new` (detached)
// lives on the heap as any component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZAXBaseUnknown.h"
#include "ZAXSampleExport.h"

class ZAXSampleDocument;
struct ZAXSampleIndexNode;
struct ZAXSampleObjectArena;

// A list of T in the memory its owner passes at each call that allocates or frees (an object's list
// memory: its arena, or the heap for an object made with `new`), read like a vector: 16 bytes in the
// object where a std::pmr::vector takes 32, as every rule walk reads every object. Neither copied nor
// moved; the owner calls release before it goes. Elements keep their places until the list grows.
template <typename T>
class ZAXSampleList {
 public:
  using value_type = T;
  ZAXSampleList() = default;
  ZAXSampleList(const ZAXSampleList&) = delete;
  ZAXSampleList& operator=(const ZAXSampleList&) = delete;

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _size; }
  T* begin() { return _data; }
  T* end() { return _data + _size; }
  const T* data() const { return _data; }
  // REQUIRES: i < size() (front: !empty()).
  const T& operator[](std::size_t i) const { return _data[i]; }
  T& operator[](std::size_t i) { return _data[i]; }
  const T& front() const { return _data[0]; }

  // Adds an element made from `args` last (which may name an element of this list).
  template <typename... Args>
  T& emplace_back(std::pmr::memory_resource* memory, Args&&... args) {
    if (_size < _capacity) return *::new (static_cast<void*>(_data + _size++)) T(std::forward<Args>(args)...);
    const std::size_t capacity = _capacity == 0 ? 1 : 2 * std::size_t{_capacity};
    T* grown = static_cast<T*>(memory->allocate(capacity * sizeof(T), alignof(T)));
    try {
      ::new (static_cast<void*>(grown + _size)) T(std::forward<Args>(args)...);  // before the old move
    } catch (...) {
      memory->deallocate(grown, capacity * sizeof(T), alignof(T));
      throw;
    }
    Move(grown, capacity, memory);
    return _data[_size++];
  }
  // Room for `count` elements without growing.
  void reserve(std::size_t count, std::pmr::memory_resource* memory) {
    if (count <= _capacity) return;
    Move(static_cast<T*>(memory->allocate(count * sizeof(T), alignof(T))), count, memory);
  }
  // Keeps the first `count` elements. REQUIRES: count <= size().
  void shrink(std::size_t count) {
    while (_size > count) _data[--_size].~T();
  }
  void clear() { shrink(0); }
  // Destroys the elements and gives the storage back to `memory`.
  void release(std::pmr::memory_resource* memory) {
    clear();
    if (_data != nullptr) memory->deallocate(_data, _capacity * sizeof(T), alignof(T));
    _data = nullptr;
    _capacity = 0;
  }

 private:
  // Moves the elements into `grown` (room for `capacity`) and frees the old storage.
  void Move(T* grown, std::size_t capacity, std::pmr::memory_resource* memory) {
    for (std::uint32_t i = 0; i < _size; ++i) {
      ::new (static_cast<void*>(grown + i)) T(std::move(_data[i]));
      _data[i].~T();
    }
    if (_data != nullptr) memory->deallocate(_data, _capacity * sizeof(T), alignof(T));
    _data = grown;
    _capacity = static_cast<std::uint32_t>(capacity);
  }

  T* _data = nullptr;
  std::uint32_t _size = 0;
  std::uint32_t _capacity = 0;
};

// A text of an object's property or link (a key, value, role or target), read as a std::string_view:
// 16 bytes where a std::string takes 32, the characters inline up to 15 (the usual case), else in a
// heap block the text owns. A pair of them fills half a cache line: every rule walk reads each
// object's lists, and at 50,000 objects the document no longer fits in the caches.
class ZAXSampleText {
 public:
  ZAXSampleText() noexcept { _bytes[kTag] = 0; }
  // A copy of `text`.
  ZAXSampleText(std::string_view text) { Init(text); }  // NOLINT(google-explicit-constructor): a text
  ZAXSampleText(const char* text) : ZAXSampleText(std::string_view(text)) {}  // NOLINT: as above
  ZAXSampleText(const ZAXSampleText& other) { Init(other.view()); }
  ZAXSampleText(ZAXSampleText&& other) noexcept {
    std::memcpy(_bytes, other._bytes, sizeof(_bytes));
    other._bytes[kTag] = 0;
  }
  // Replaces the text by a copy of `text` (which may view this one).
  ZAXSampleText& operator=(std::string_view text) {
    ZAXSampleText copy(text);
    Swap(copy);
    return *this;
  }
  ZAXSampleText& operator=(const ZAXSampleText& other) {
    if (this != &other) *this = other.view();
    return *this;
  }
  ZAXSampleText& operator=(ZAXSampleText&& other) noexcept {
    Swap(other);
    return *this;
  }
  ~ZAXSampleText() {
    if (IsLarge()) delete[] LargeData();
  }

  std::string_view view() const noexcept {
    return IsLarge() ? std::string_view(LargeData(), LargeSize())
                     : std::string_view(reinterpret_cast<const char*>(_bytes), _bytes[kTag]);
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  friend bool operator==(const ZAXSampleText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const ZAXSampleText& a, const ZAXSampleText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const ZAXSampleText& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const ZAXSampleText& a, const std::string& b) noexcept { return a.view() == b; }
  // Writes the text to a stream (any type taking a std::string_view; the header needs no <ostream>).
  template <typename Stream>
  friend auto operator<<(Stream& out, const ZAXSampleText& text) -> decltype(out << std::string_view()) {
    return out << text.view();
  }

 private:
  static constexpr std::size_t kTag = 15;        // the inline size (0..15), or kLarge
  static constexpr unsigned char kLarge = 0xFF;  // then: a heap pointer at 0, the size at 8
  bool IsLarge() const noexcept { return _bytes[kTag] == kLarge; }
  const char* LargeData() const noexcept {
    char* data = nullptr;
    std::memcpy(&data, _bytes, sizeof(data));
    return data;
  }
  std::size_t LargeSize() const noexcept {
    std::uint32_t size = 0;
    std::memcpy(&size, _bytes + 8, sizeof(size));
    return size;
  }
  void Init(std::string_view text) {
    if (text.size() < kTag + 1) {
      if (!text.empty()) std::memcpy(_bytes, text.data(), text.size());
      _bytes[kTag] = static_cast<unsigned char>(text.size());
      return;
    }
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const auto size = static_cast<std::uint32_t>(text.size());  // a document is at most 16 MiB
    std::memcpy(_bytes, &data, sizeof(data));
    std::memcpy(_bytes + 8, &size, sizeof(size));
    _bytes[kTag] = kLarge;
  }
  void Swap(ZAXSampleText& other) noexcept {
    unsigned char held[sizeof(_bytes)];
    std::memcpy(held, _bytes, sizeof(_bytes));
    std::memcpy(_bytes, other._bytes, sizeof(_bytes));
    std::memcpy(other._bytes, held, sizeof(_bytes));
  }

  alignas(8) unsigned char _bytes[16];
};
static_assert(sizeof(ZAXSampleText) == 16);

// (key, value) or (role, target) pairs of an object, in file order; their storage is the arena of the
// object.
using ZAXSamplePairs = ZAXSampleList<std::pair<ZAXSampleText, ZAXSampleText>>;

class ZAX_SAMPLE_EXPORT ZAXSampleObject final : public ZAXBaseUnknown {
 public:
  // A new object with one reference, the creator's. `document` may be null (a detached object).
  ZAXSampleObject(ZAXSampleDocument* document, std::string name, std::string type);
  // Heap blocks of objects made with `new`, and the release of an object's block by its last Release:
  // a block of the object arena goes back with the whole arena, once nothing uses it.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  ZAXSampleObject(const ZAXSampleObject&) = delete;
  ZAXSampleObject& operator=(const ZAXSampleObject&) = delete;

  // The name, valid until the next SetName (a ZAXSampleText: 16 bytes in the object, see there).
  const ZAXSampleText& GetName() const { return _name; }
  const std::string& GetType() const { return *_type; }
  // The 1-based line of the file where the object starts; 0 for an object not read from a file.
  long GetLine() const { return _line; }
  // Sets the line (the loader does; not a change of the document). REQUIRES: 0 <= line < 2^31 (a
  // document is at most 16 MiB, so its line numbers fit in the object's 31 bits).
  void SetLine(long line) { _line = static_cast<std::uint32_t>(line) & 0x7FFFFFFFu; }
  // Whether a setter changed the object since its document was loaded (ZAXSampleDocument::MarkLoaded):
  // an unchanged object still holds what the loader read from its block.
  bool ChangedSinceLoad() const { return _changed != 0; }
  // The document holding the object; null once the document is gone.
  ZAXSampleDocument* GetDocument() const { return _document; }

  // Hints for a walk over many objects, which change nothing. PrefetchMemory starts loading the
  // memory of the object at `object` (any address is allowed: nothing is read); PrefetchLists, once
  // that has arrived, its property and link lists and its index nodes.
  // Inline, as a walk calls them at each object.
  static void PrefetchMemory(const void* object) {
    const auto* bytes = static_cast<const char*>(object);
    for (std::size_t line = 0; line < sizeof(ZAXSampleObject); line += 64) __builtin_prefetch(bytes + line);
  }
  // `parts` (a sum of kPrefetch... values) says which of them a walk reads: at 50,000 objects the
  // lines a walk fetches and never reads take memory bandwidth from the ones it waits for.
  static constexpr unsigned kPrefetchNameNode = 1;    // the index node of the name
  static constexpr unsigned kPrefetchProperties = 2;  // the property list
  static constexpr unsigned kPrefetchLinks = 4;       // the link list (its first and last lines)
  static constexpr unsigned kPrefetchLinkNodes = 8;   // the index nodes of the links (the first four)
  static constexpr unsigned kPrefetchAll = 15;
  void PrefetchLists(unsigned parts = kPrefetchAll) const {
    if ((parts & kPrefetchNameNode) != 0 && _nameNode != nullptr) __builtin_prefetch(_nameNode);
    if ((parts & kPrefetchProperties) != 0 && !_properties.empty()) __builtin_prefetch(_properties.data());
    if ((parts & kPrefetchLinks) != 0 && !_links.empty()) {
      __builtin_prefetch(_links.data());
      __builtin_prefetch(reinterpret_cast<const char*>(_links.data() + _links.size()) - 1);
    }
    if ((parts & kPrefetchLinkNodes) != 0 && !_linkNodes.empty()) {
      // The node pointers of the first links share the array's first line: one wait, then each node
      // is asked for (a link to a missing object is rarely the first, e.g. after a "previous" link).
      const std::size_t nodes = _linkNodes.size() < 4 ? _linkNodes.size() : 4;
      for (std::size_t i = 0; i < nodes; ++i) __builtin_prefetch(_linkNodes[i]);
    }
  }

  // The value of property `key`, or null when absent. Owned by the object.
  const ZAXSampleText* FindProperty(std::string_view key) const;
  const ZAXSamplePairs& Properties() const { return _properties; }
  // (role, target name) pairs in file order.
  const ZAXSamplePairs& Links() const { return _links; }

  // Setters used by the loader (which clears the modified state afterwards) and by cleaners.
  void SetName(const std::string& name);
  // Creates or replaces `key`.
  void SetProperty(std::string_view key, std::string_view value);
  void AddLink(std::string_view role, std::string_view target);
  // Removes the links whose target is `target` (which may be one of this object's own links); answers
  // how many went.
  int RemoveLinksTo(std::string_view target);

  // Answers the registered extensions (ZAXSampleExtensions.h) for interfaces it has no code for.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  const char* IsA() const override { return "ZAXSampleObject"; }
  int IsAKindOf(const char* className) const override;

 private:
  friend class ZAXSampleDocument;
  friend struct ZAXSampleObjectList;
  // An object in a block of its document's arena (its lists are kept there too, see Lists) whose type
  // is `type`, a text kept by that arena for all its objects of that type.
  ZAXSampleObject(ZAXSampleDocument* document, std::string name, const std::string* type);
  ~ZAXSampleObject() override;
  void MarkModified();
  // The memory of the object's lists (its arena's, or the heap for an object made with `new`).
  std::pmr::memory_resource* Lists() const;

  // The fields are laid out small (a type shared with the arena's other objects of that type, a
  // 32-bit position beside the flags): every rule walk reads each object, and at 50,000 objects the
  // objects no longer fit in the caches.
  ZAXSampleDocument* _document;
  // The document's index node of the object's name, once the document has built its index.
  ZAXSampleIndexNode* _nameNode = nullptr;
  ZAXSampleText _name;
  const std::string* _type;        // the arena's text, or (for an object made with `new`) the object's own
  std::uint32_t _line : 31 = 0;    // (a 16 MiB document has fewer lines)
  std::uint32_t _changed : 1 = 1;  // until the loader's MarkLoaded
  std::uint32_t _position = 0;     // index in the document's objects
  ZAXSamplePairs _properties;
  ZAXSamplePairs _links;
  // The index node of each link's target, in the order of _links, once the document has built its
  // index (empty before): a link's target is found without a hash lookup.
  ZAXSampleList<ZAXSampleIndexNode*> _linkNodes;
};

// Hash dictionary: insertion-ordered entries with an open-addressing index, in a table that a dictionary
// allocates at its first insertion and that ShareWith lets several dictionaries read until one changes.
#include "ZAXHashDico.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ZAXHashDicZAXUnicodeString.h"

namespace {
constexpr std::size_t kMinSlots = 16;
// The dimension is only a hint: a huge one must not allocate a huge table up front (growth on insert
// takes over from there).
constexpr std::size_t kMaxReservedEntries = 4096;
constexpr std::size_t kMaxInitialSlots = std::size_t{1} << 18;  // 8 MiB of slots

// Finaliser of a 64-bit hash: spreads every input bit over the low bits that index the table.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// The saturated key length stored in a slot (below the free marker).
std::uint32_t StoredLength(std::size_t length) {
  return length < 0xFFFFFFFEu ? static_cast<std::uint32_t>(length) : 0xFFFFFFFEu;
}

// The slots of a first table for `dimension`: at least four per announced entry, within the bounds.
std::size_t InitialSlots(int dimension) {
  std::size_t slots = kMinSlots;
  while (slots < static_cast<std::size_t>(dimension) * 4 && slots < kMaxInitialSlots) slots *= 2;
  return slots;
}
}  // namespace

struct ZAXHashDico::Table {
  std::vector<Entry> entries;  // insertion order
  std::vector<Slot> slots;
};

const ZAXHashDico::Slot ZAXHashDico::kNoSlots[1] = {{0, 0, nullptr, kFreeLength, -1}};

std::uint32_t ZAXHashDico::HashOf(const char* data, std::size_t length) {
  if (length <= kInlineKey) return ShortHash(WordsOf(data, length), length);
  // Longer keys: eight bytes per step, then the last eight bytes (overlapping), all whole-word loads.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  std::size_t offset = 0;
  for (; offset + 8 <= length; offset += 8) h = Mix(h ^ Load8(data + offset));
  if (offset < length) h = Mix(h ^ Load8(data + length - 8));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

ZAXHashDico::ZAXHashDico(int dimension) noexcept
    : _slots(kNoSlots), _mask(0), _size(0), _dimension(std::max(dimension, 1)), _copyShared(nullptr) {}

ZAXHashDico::ZAXHashDico(const ZAXHashDico& other)
    : _slots(kNoSlots),
      _mask(0),
      _size(0),
      _dimension(other._dimension),
      _copyShared(other._copyShared),
      _sharedOwner(other._sharedOwner) {
  if (other._copyShared != nullptr) {
    _table = other._table;  // still the shared table and values: no copy before a change
  } else if (other._table != nullptr) {
    _table = std::make_shared<Table>(*other._table);
  }
  Refresh();
}

ZAXHashDico& ZAXHashDico::operator=(const ZAXHashDico& other) {
  if (this == &other) return *this;
  if (other._copyShared != nullptr) {
    ShareWith(other, other._copyShared, other._sharedOwner);
    return *this;
  }
  const std::size_t slots = _table != nullptr ? _table->slots.size() : InitialSlots(_dimension);
  Drop();
  if (other._size == 0) return *this;
  _table = std::make_shared<Table>();
  _table->entries = other._table->entries;
  std::size_t grown = slots;
  while (grown < _table->entries.size() * 4) grown *= 2;
  Rehash(grown);
  return *this;
}

ZAXHashDico::~ZAXHashDico() = default;

void ZAXHashDico::Refresh() {
  if (_table == nullptr) {
    _slots = kNoSlots;
    _mask = 0;
    _size = 0;
    return;
  }
  _slots = _table->slots.data();
  _mask = static_cast<std::uint32_t>(_table->slots.size() - 1);
  _size = static_cast<int>(_table->entries.size());
}

void ZAXHashDico::Drop() {
  _table.reset();
  _copyShared = nullptr;
  _sharedOwner.reset();
  Refresh();
}

ZAXHashDico::Table& ZAXHashDico::Own() {
  if (_table == nullptr) {
    _table = std::make_shared<Table>();
    const std::size_t slots = InitialSlots(_dimension);
    _table->slots.assign(slots, Slot{0, 0, nullptr, kFreeLength, -1});
    // Room for the entries the dimension announces, up to the first growth of the index: no reallocation
    // moves the keys while the dictionary fills as announced.
    _table->entries.reserve(std::min({static_cast<std::size_t>(_dimension), slots / 4, kMaxReservedEntries}));
  } else if (_copyShared != nullptr || _table.use_count() > 1) {
    const Table& shared = *_table;
    auto own = std::make_shared<Table>();
    own->entries.reserve(std::max(shared.entries.capacity(), shared.entries.size()));
    own->entries = shared.entries;
    own->slots = shared.slots;
    if (_copyShared != nullptr) {
      for (Entry& e : own->entries) e.value = _copyShared(e.value);
      for (Slot& slot : own->slots) {
        if (slot.index >= 0) slot.value = own->entries[static_cast<std::size_t>(slot.index)].value;
      }
      _copyShared = nullptr;
      _sharedOwner.reset();
    }
    _table = std::move(own);
  }
  Refresh();
  return *_table;
}

void ZAXHashDico::Place(std::size_t index) {
  Table& t = *_table;
  const Entry& e = t.entries[index];
  const char* data = e.key.ConvertToChar();
  const std::size_t length = static_cast<std::size_t>(e.key.GetLengthInByte());
  const KeyWords words = WordsOf(data, length);
  std::uint32_t s = e.hash & _mask;
  while (t.slots[s].index >= 0) s = (s + 1) & _mask;
  t.slots[s] = Slot{words.first, words.last, e.value, StoredLength(length), static_cast<std::int32_t>(index)};
}

void ZAXHashDico::Rehash(std::size_t slots) {
  Table& t = *_table;
  t.slots.assign(slots, Slot{0, 0, nullptr, kFreeLength, -1});
  Refresh();
  for (std::size_t i = 0; i < t.entries.size(); ++i) Place(i);
}

int ZAXHashDico::Insert(const ZAXUnicodeString& key, void* value) {
  const char* data = key.ConvertToChar();
  const std::size_t length = static_cast<std::size_t>(key.GetLengthInByte());
  const KeyWords words = WordsOf(data, length);
  const std::uint32_t h = length <= kInlineKey ? ShortHash(words, length) : HashOf(data, length);
  const std::uint32_t stored = StoredLength(length);
  // The probe runs on the table as it is, shared or not: a refused key copies nothing.
  std::uint32_t s = h & _mask;
  for (; _slots[s].index >= 0; s = (s + 1) & _mask) {
    const Slot& slot = _slots[s];
    if (slot.length != stored || slot.first != words.first || slot.last != words.last) continue;
    // A short key is the slot's words; a longer one is compared in full.
    if (length <= kInlineKey || _table->entries[static_cast<std::size_t>(slot.index)].key == key) return 0;
  }
  const bool created = _table == nullptr;
  Table& t = Own();  // a copy keeps every slot where it was
  if (created) s = h & _mask;
  t.entries.push_back(Entry{key, value, h});
  // At most one entry for four slots: most misses end at a free home slot, and most hits are at home.
  if ((t.entries.size() * 4) > t.slots.size()) {
    Rehash(t.slots.size() * 2);
  } else {
    t.slots[s] =
        Slot{words.first, words.last, value, stored, static_cast<std::int32_t>(t.entries.size() - 1)};
    _size = static_cast<int>(t.entries.size());
  }
  return 1;
}

void* ZAXHashDico::LocateLong(const char* data, std::size_t length) const {
  const KeyWords words = WordsOf(data, length);
  const std::uint32_t stored = StoredLength(length);
  for (std::uint32_t s = HashOf(data, length) & _mask;; s = (s + 1) & _mask) {
    const Slot& slot = _slots[s];
    if (slot.index < 0) return nullptr;
    if (slot.length != stored || slot.first != words.first || slot.last != words.last) continue;
    const ZAXUnicodeString& key = _table->entries[static_cast<std::size_t>(slot.index)].key;
    if (static_cast<std::size_t>(key.GetLengthInByte()) == length &&
        std::memcmp(key.ConvertToChar(), data, length) == 0)
      return slot.value;
  }
}

void ZAXHashDico::AssignWith(const ZAXHashDico& other, void* (*copy)(const void*)) {
  if (this == &other) return;
  const std::size_t slots = _table != nullptr ? _table->slots.size() : InitialSlots(_dimension);
  const std::size_t capacity = _table != nullptr ? _table->entries.capacity() : 0;
  Drop();
  if (other._size == 0) return;
  const Table& source = *other._table;
  _table = std::make_shared<Table>();
  Table& t = *_table;
  t.entries.reserve(std::max(capacity, source.entries.size()));
  t.entries = source.entries;
  for (Entry& e : t.entries) e.value = copy(e.value);
  if (slots == source.slots.size()) {
    // The same index as the source's: its slots with the new values, nothing hashed or probed again.
    t.slots = source.slots;
    for (Slot& slot : t.slots) {
      if (slot.index >= 0) slot.value = t.entries[static_cast<std::size_t>(slot.index)].value;
    }
    Refresh();
    return;
  }
  std::size_t grown = slots;
  while (grown < t.entries.size() * 4) grown *= 2;
  Rehash(grown);
}

void ZAXHashDico::ShareWith(const ZAXHashDico& other, void* (*copy)(const void*),
                            std::shared_ptr<const void> owner) {
  if (this == &other) return;
  Drop();
  if (other._size == 0) return;
  _table = other._table;
  _copyShared = copy;
  _sharedOwner = std::move(owner);
  Refresh();
}

void ZAXHashDico::RemoveAll() {
  if (_table != nullptr && _copyShared == nullptr && _table.use_count() == 1) {
    // The own table is kept, emptied, for the entries to come.
    _table->entries.clear();
    std::fill(_table->slots.begin(), _table->slots.end(), Slot{0, 0, nullptr, kFreeLength, -1});
    Refresh();
    return;
  }
  Drop();
}

void* ZAXHashCodeIter::Next() noexcept {
  if (_next >= _dictionary->Size()) return nullptr;
  return _dictionary->_table->entries[static_cast<std::size_t>(_next++)].value;
}

namespace {
void* CopyString(const void* value) {
  return value != nullptr ? new ZAXUnicodeString(*static_cast<const ZAXUnicodeString*>(value)) : nullptr;
}
}  // namespace

void ZAXHashDicZAXUnicodeString::AssignCopies(const ZAXHashDicZAXUnicodeString& other) noexcept {
  AssignWith(other, CopyString);
}

void ZAXHashDicZAXUnicodeString::ShareCopies(const ZAXHashDicZAXUnicodeString& other,
                                             std::shared_ptr<const void> owner) noexcept {
  ShareWith(other, CopyString, std::move(owner));
}

void ZAXHashDicZAXUnicodeString::ApplyDelete() noexcept {
  if (!SharesValues()) {
    ZAXHashCodeIter it(*this);
    while (void* value = it.Next()) delete static_cast<ZAXUnicodeString*>(value);
  }
  RemoveAll();
}

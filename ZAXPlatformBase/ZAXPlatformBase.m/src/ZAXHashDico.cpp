// Hash dictionary: insertion-ordered entries with an open-addressing index.
#include "ZAXHashDico.h"

#include <algorithm>
#include <cstring>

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
}  // namespace

std::uint32_t ZAXHashDico::HashOf(const char* data, std::size_t length) {
  if (length <= kInlineKey) return ShortHash(WordsOf(data, length), length);
  // Longer keys: eight bytes per step, then the last eight bytes (overlapping), all whole-word loads.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  std::size_t offset = 0;
  for (; offset + 8 <= length; offset += 8) h = Mix(h ^ Load8(data + offset));
  if (offset < length) h = Mix(h ^ Load8(data + length - 8));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

ZAXHashDico::ZAXHashDico(int dimension) noexcept : _dimension(std::max(dimension, 1)), _mask(0) {
  std::size_t slots = kMinSlots;
  while (slots < static_cast<std::size_t>(_dimension) * 2 && slots < kMaxInitialSlots) slots *= 2;
  Rehash(slots);
  // Room for the entries the dimension announces, up to the first growth of the index: no reallocation
  // moves the keys while the dictionary fills as announced.
  _entries.reserve(std::min({static_cast<std::size_t>(_dimension), slots / 2, kMaxReservedEntries}));
}

ZAXHashDico::ZAXHashDico(const ZAXHashDico& other) noexcept = default;

ZAXHashDico& ZAXHashDico::operator=(const ZAXHashDico& other) noexcept {
  if (this == &other) return *this;
  _entries = other._entries;
  std::size_t slots = _slots.size();
  while (slots < _entries.size() * 2) slots *= 2;
  Rehash(slots);
  return *this;
}

ZAXHashDico::~ZAXHashDico() = default;

void ZAXHashDico::Place(std::size_t index) {
  const Entry& e = _entries[index];
  const char* data = e.key.ConvertToChar();
  const std::size_t length = static_cast<std::size_t>(e.key.GetLengthInByte());
  const KeyWords words = WordsOf(data, length);
  std::uint32_t s = e.hash & _mask;
  while (_slots[s].index >= 0) s = (s + 1) & _mask;
  _slots[s] = Slot{words.first, words.last, e.value, StoredLength(length), static_cast<std::int32_t>(index)};
}

void ZAXHashDico::Rehash(std::size_t slots) {
  _slots.assign(slots, Slot{0, 0, nullptr, kFreeLength, -1});
  _mask = static_cast<std::uint32_t>(slots - 1);
  for (std::size_t i = 0; i < _entries.size(); ++i) Place(i);
}

int ZAXHashDico::Insert(const ZAXUnicodeString& key, void* value) noexcept {
  const char* data = key.ConvertToChar();
  const std::size_t length = static_cast<std::size_t>(key.GetLengthInByte());
  const KeyWords words = WordsOf(data, length);
  const std::uint32_t h = length <= kInlineKey ? ShortHash(words, length) : HashOf(data, length);
  const std::uint32_t stored = StoredLength(length);
  std::uint32_t s = h & _mask;
  for (; _slots[s].index >= 0; s = (s + 1) & _mask) {
    const Slot& slot = _slots[s];
    if (slot.length != stored || slot.first != words.first || slot.last != words.last) continue;
    // A short key is the slot's words; a longer one is compared in full.
    if (length <= kInlineKey || _entries[static_cast<std::size_t>(slot.index)].key == key) return 0;
  }
  _entries.push_back(Entry{key, value, h});
  // At most one entry for two slots keeps the probe sequences short, hits and misses alike.
  if ((_entries.size() * 2) > _slots.size()) {
    Rehash(_slots.size() * 2);
  } else {
    _slots[s] = Slot{words.first, words.last, value, stored, static_cast<std::int32_t>(_entries.size() - 1)};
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
    const ZAXUnicodeString& key = _entries[static_cast<std::size_t>(slot.index)].key;
    if (static_cast<std::size_t>(key.GetLengthInByte()) == length &&
        std::memcmp(key.ConvertToChar(), data, length) == 0)
      return slot.value;
  }
}

void ZAXHashDico::AssignWith(const ZAXHashDico& other, void* (*copy)(const void*)) {
  if (this == &other) return;
  const bool wasEmpty = _entries.empty();
  _entries = other._entries;
  for (Entry& e : _entries) e.value = copy(e.value);
  if (wasEmpty && _entries.size() * 2 <= _slots.size()) {
    // Every slot is free already: each entry goes where its stored hash leads, nothing else is written.
    for (std::size_t i = 0; i < _entries.size(); ++i) Place(i);
    return;
  }
  std::size_t slots = _slots.size();
  while (slots < _entries.size() * 2) slots *= 2;
  Rehash(slots);
}

void ZAXHashDico::RemoveAll() noexcept {
  _entries.clear();
  Rehash(_slots.size());
}

void* ZAXHashCodeIter::Next() noexcept {
  if (_next >= _dictionary->Size()) return nullptr;
  return _dictionary->_entries[static_cast<std::size_t>(_next++)].value;
}

void ZAXHashDicZAXUnicodeString::AssignCopies(const ZAXHashDicZAXUnicodeString& other) noexcept {
  AssignWith(other, [](const void* value) -> void* {
    return value != nullptr ? new ZAXUnicodeString(*static_cast<const ZAXUnicodeString*>(value)) : nullptr;
  });
}

void ZAXHashDicZAXUnicodeString::ApplyDelete() noexcept {
  ZAXHashCodeIter it(*this);
  while (void* value = it.Next()) delete static_cast<ZAXUnicodeString*>(value);
  RemoveAll();
}

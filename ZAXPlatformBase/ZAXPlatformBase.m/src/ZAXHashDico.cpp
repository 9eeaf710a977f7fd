// Hash dictionary: insertion-ordered entries with an open-addressing index.
#include "ZAXHashDico.h"

#include <algorithm>
#include <cstring>

#include "ZAXHashDicZAXUnicodeString.h"

namespace {
constexpr std::size_t kMinSlots = 16;
// The dimension is only a hint: a huge one must not allocate a huge table up front (growth on insert
// takes over from there).
constexpr std::size_t kMaxInitialSlots = std::size_t{1} << 20;

// Finaliser of a 64-bit hash: spreads every input bit over the low bits that index the table.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// The hash of the key bytes. Internal linkage, so that Insert and Locate inline it instead of calling
// an exported (interposable) member through the PLT.
inline std::uint32_t HashBytes(const char* data, std::size_t length) {
  // Eight bytes per step: the codes the dictionary holds ("GEO_12") take one or two steps, where a
  // byte-wise hash would spend one multiplication per character on the lookup's critical path.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  while (length >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    h = Mix(h ^ word);
    data += 8;
    length -= 8;
  }
  if (length > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length; ++i)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    h = Mix(h ^ word);
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}
}  // namespace

std::uint32_t ZAXHashDico::HashOf(const char* data, std::size_t length) { return HashBytes(data, length); }

ZAXHashDico::ZAXHashDico(int dimension) : _dimension(std::max(dimension, 1)), _mask(0) {
  std::size_t slots = kMinSlots;
  while (slots < static_cast<std::size_t>(_dimension) * 2 && slots < kMaxInitialSlots) slots *= 2;
  _slots.assign(slots, Slot{-1, 0});
  _mask = static_cast<std::uint32_t>(slots - 1);
}

ZAXHashDico::ZAXHashDico(const ZAXHashDico& other) = default;

ZAXHashDico& ZAXHashDico::operator=(const ZAXHashDico& other) {
  if (this == &other) return *this;
  _entries = other._entries;
  std::size_t slots = _slots.size();
  while (slots < _entries.size() * 2) slots *= 2;
  Rehash(slots);
  return *this;
}

ZAXHashDico::~ZAXHashDico() = default;

void ZAXHashDico::Rehash(std::size_t slots) {
  _slots.assign(slots, Slot{-1, 0});
  _mask = static_cast<std::uint32_t>(slots - 1);
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    std::uint32_t s = _entries[i].hash & _mask;
    while (_slots[s].index >= 0) s = (s + 1) & _mask;
    _slots[s] = Slot{static_cast<std::int32_t>(i), _entries[i].hash};
  }
}

int ZAXHashDico::Insert(const ZAXUnicodeString& key, void* value) {
  const std::string& bytes = key.Utf8();
  const std::uint32_t h = HashBytes(bytes.data(), bytes.size());
  std::uint32_t s = h & _mask;
  while (_slots[s].index >= 0) {
    if (_slots[s].hash == h && _entries[static_cast<std::size_t>(_slots[s].index)].key.Utf8() == bytes)
      return 0;
    s = (s + 1) & _mask;
  }
  _entries.push_back(Entry{key, value, h});
  // At most one entry for two slots keeps the probe sequences short, hits and misses alike.
  if ((_entries.size() * 2) > _slots.size()) {
    Rehash(_slots.size() * 2);
  } else {
    _slots[s] = Slot{static_cast<std::int32_t>(_entries.size() - 1), h};
  }
  return 1;
}

void* ZAXHashDico::Locate(const ZAXUnicodeString& key) const {
  const std::string& bytes = key.Utf8();
  const std::uint32_t h = HashBytes(bytes.data(), bytes.size());
  for (std::uint32_t s = h & _mask;; s = (s + 1) & _mask) {
    const Slot& slot = _slots[s];
    if (slot.index < 0) return nullptr;
    if (slot.hash != h) continue;
    const Entry& e = _entries[static_cast<std::size_t>(slot.index)];
    if (e.key.Utf8() == bytes) return e.value;
  }
}

void ZAXHashDico::RemoveAll() {
  _entries.clear();
  std::fill(_slots.begin(), _slots.end(), Slot{-1, 0});
}

void* ZAXHashCodeIter::Next() {
  if (_next >= _dictionary->Size()) return nullptr;
  return _dictionary->_entries[static_cast<std::size_t>(_next++)].value;
}

void ZAXHashDicZAXUnicodeString::ApplyDelete() {
  ZAXHashCodeIter it(*this);
  while (void* value = it.Next()) delete static_cast<ZAXUnicodeString*>(value);
  RemoveAll();
}

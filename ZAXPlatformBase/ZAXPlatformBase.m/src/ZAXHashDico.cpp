// Hash dictionary: insertion-ordered entries with an open-addressing index.
#include "ZAXHashDico.h"

#include <algorithm>

#include "ZAXHashDicZAXUnicodeString.h"

namespace {
constexpr std::size_t kMinSlots = 16;
}  // namespace

std::uint32_t ZAXHashDico::HashOf(const char* data, std::size_t length) {
  // FNV-1a: cheap and well spread on the short codes the dictionary holds.
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 16777619u;
  }
  return h ^ (h >> 15);
}

ZAXHashDico::ZAXHashDico(int dimension) : _dimension(std::max(dimension, 1)), _mask(0) {
  std::size_t slots = kMinSlots;
  while (slots < static_cast<std::size_t>(_dimension) * 2) slots *= 2;
  _slots.assign(slots, -1);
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
  _slots.assign(slots, -1);
  _mask = static_cast<std::uint32_t>(slots - 1);
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    std::uint32_t s = _entries[i].hash & _mask;
    while (_slots[s] >= 0) s = (s + 1) & _mask;
    _slots[s] = static_cast<std::int32_t>(i);
  }
}

int ZAXHashDico::Insert(const ZAXUnicodeString& key, void* value) {
  const std::string& bytes = key.Utf8();
  const std::uint32_t h = HashOf(bytes.data(), bytes.size());
  std::uint32_t s = h & _mask;
  while (_slots[s] >= 0) {
    const Entry& e = _entries[static_cast<std::size_t>(_slots[s])];
    if (e.hash == h && e.key.Utf8() == bytes) return 0;
    s = (s + 1) & _mask;
  }
  _entries.push_back(Entry{key, value, h});
  if ((_entries.size() * 2) > _slots.size()) {
    Rehash(_slots.size() * 2);
  } else {
    _slots[s] = static_cast<std::int32_t>(_entries.size() - 1);
  }
  return 1;
}

void* ZAXHashDico::Locate(const ZAXUnicodeString& key) const {
  const std::string& bytes = key.Utf8();
  const std::uint32_t h = HashOf(bytes.data(), bytes.size());
  std::uint32_t s = h & _mask;
  for (;;) {
    const std::int32_t index = _slots[s];
    if (index < 0) return nullptr;
    const Entry& e = _entries[static_cast<std::size_t>(index)];
    if (e.hash == h && e.key.Utf8() == bytes) return e.value;
    s = (s + 1) & _mask;
  }
}

void ZAXHashDico::RemoveAll() {
  _entries.clear();
  std::fill(_slots.begin(), _slots.end(), -1);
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

/// \file
/// Hash dictionary of the host platform: untyped values stored under string keys.
///
/// The dictionary is built with a dimension (its nominal bucket count), which it reports unchanged;
/// internally it keeps its own table large enough for fast lookups whatever the dimension. It never
/// owns its values: emptying or destroying it leaves them alive (see ZAXHashDicZAXUnicodeString for a
/// dictionary that deletes its string values). Iteration visits the values in insertion order.
#pragma once

#include <cstdint>
#include <vector>

#include "ZAXPlatformExport.h"
#include "ZAXUnicodeString.h"

/// Hash dictionary of untyped values under string keys; never owns its values.
class ZAX_PLATFORM_EXPORT ZAXHashDico {
 public:
  /// `dimension` below 1 counts as 1.
  explicit ZAXHashDico(int dimension);
  /// Copies the entries (the values are shared, not copied) and the dimension.
  ZAXHashDico(const ZAXHashDico& other);
  /// Replaces the entries by those of `other`; keeps this dictionary's dimension.
  ZAXHashDico& operator=(const ZAXHashDico& other);
  /// Removes the entries; the values stay alive.
  virtual ~ZAXHashDico();

  /// Stores `value` under `key`. Non-zero when stored; 0 when the key is already present (nothing is
  /// changed, and the caller keeps `value`).
  int Insert(const ZAXUnicodeString& key, void* value);
  /// The value stored under `key`, or null.
  void* Locate(const ZAXUnicodeString& key) const;
  /// Removes every entry; the values are not deleted.
  void RemoveAll();

  /// Number of entries.
  int Size() const { return static_cast<int>(_entries.size()); }
  /// The dimension given at construction (after the clamp to 1).
  int GetDimension() const { return _dimension; }

 private:
  friend class ZAXHashCodeIter;
  struct Entry {
    ZAXUnicodeString key;
    void* value;
    std::uint32_t hash;
  };
  static std::uint32_t HashOf(const char* data, std::size_t length);
  void Rehash(std::size_t slots);

  int _dimension;
  std::vector<Entry> _entries;  // insertion order
  /// Open addressing with linear probing. A slot keeps the hash beside the entry's index so that a
  /// probe touches an entry only when the hashes match.
  struct Slot {
    std::int32_t index;  // into _entries, -1 when free
    std::uint32_t hash;
  };
  std::vector<Slot> _slots;
  std::uint32_t _mask;
};

/// Visits the values of a dictionary in insertion order. The dictionary must not change while an
/// iterator walks it.
class ZAX_PLATFORM_EXPORT ZAXHashCodeIter {
 public:
  /// An iterator at the first value of `dictionary`, which must outlive it.
  explicit ZAXHashCodeIter(const ZAXHashDico& dictionary) : _dictionary(&dictionary) {}
  /// The next value, or null after the last one.
  void* Next();
  /// Same as Next().
  void* operator++() { return Next(); }
  /// Same as Next().
  void* operator++(int) { return Next(); }
  /// Start again from the first value.
  void Reset() { _next = 0; }

 private:
  const ZAXHashDico* _dictionary;
  int _next = 0;
};

/// \file
/// Hash dictionary of the host platform: untyped values stored under string keys.
///
/// The dictionary is built with a dimension (its nominal bucket count), which it reports unchanged;
/// internally it keeps its own table large enough for fast lookups whatever the dimension. It never
/// owns its values: emptying or destroying it leaves them alive (see ZAXHashDicZAXUnicodeString for a
/// dictionary that deletes its string values). Iteration visits the values in insertion order.
///
/// A new dictionary allocates nothing until its first insertion. A dictionary made to share another's
/// entries (ShareWith) reads the other's table until it is first changed, when it takes its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ZAXPlatformExport.h"
#include "ZAXUnicodeString.h"

/// Hash dictionary of untyped values under string keys; never owns its values.
class ZAX_PLATFORM_EXPORT ZAXHashDico {
 public:
  /// `dimension` below 1 counts as 1.
  explicit ZAXHashDico(int dimension) noexcept;
  /// Copies the entries (the values are shared, not copied) and the dimension; a copy of a dictionary
  /// that shares another's entries (ShareWith) shares them too, on the same terms.
  ZAXHashDico(const ZAXHashDico& other);
  /// Replaces the entries by those of `other`; keeps this dictionary's dimension.
  ZAXHashDico& operator=(const ZAXHashDico& other);
  /// Removes the entries; the values stay alive.
  virtual ~ZAXHashDico();

  /// Stores `value` under `key`. Non-zero when stored; 0 when the key is already present (nothing is
  /// changed, and the caller keeps `value`).
  int Insert(const ZAXUnicodeString& key, void* value);
  /// The value stored under `key`, or null. Inline: a key of up to 16 bytes is found from its slot alone,
  /// which holds the key itself (one load reaches it); longer keys take one out-of-line call.
  void* Locate(const ZAXUnicodeString& key) const noexcept {
    const char* data = key.ConvertToChar();
    const std::size_t length = static_cast<std::size_t>(key.GetLengthInByte());
    if (length > kInlineKey) return LocateLong(data, length);
    const KeyWords words = WordsOf(data, length);
    const std::uint32_t stored = static_cast<std::uint32_t>(length);
    for (std::uint32_t s = ShortHash(words, length) & _mask;; s = (s + 1) & _mask) {
      const Slot& slot = _slots[s];
      // The free test first: a miss usually ends at its home slot after one field.
      if (slot.index < 0) return nullptr;
      if (Holds(slot, words, stored)) return slot.value;
    }
  }
  /// Removes every entry; the values are not deleted.
  void RemoveAll();

  /// Number of entries.
  int Size() const noexcept { return _size; }
  /// The dimension given at construction (after the clamp to 1).
  int GetDimension() const noexcept { return _dimension; }

 protected:
  /// Replaces the entries by those of `other` as operator= does, then each value by `copy(value)`.
  /// Nothing happens when `other` is this dictionary.
  void AssignWith(const ZAXHashDico& other, void* (*copy)(const void*));
  /// Replaces the entries by those of `other`, in its order, without copying anything now: until this
  /// dictionary is next changed (Insert, RemoveAll, an assignment), it reads `other`'s table and its
  /// values are `other`'s. The first change gives it its own table, each value replaced by
  /// `copy(value)` as AssignWith does; RemoveAll before any change drops the share and frees nothing.
  /// `owner` (may be null) is kept until then: it must keep `other`'s values alive. `other` may change
  /// or go meanwhile (it then takes a copy of its own). The values held before are not deleted. Nothing
  /// happens when `other` is this dictionary.
  void ShareWith(const ZAXHashDico& other, void* (*copy)(const void*), std::shared_ptr<const void> owner);
  /// Whether the values are still those of a dictionary shared by ShareWith (not this one's to free).
  bool SharesValues() const noexcept { return _copyShared != nullptr; }

 private:
  friend class ZAXHashCodeIter;
  struct Entry {
    ZAXUnicodeString key;
    void* value;
    std::uint32_t hash;
  };
  /// Keys of at most this many bytes are compared in their slot alone.
  static constexpr std::size_t kInlineKey = 16;
  /// Two words that, with the length, identify a key of up to 16 bytes: for 8 to 16 bytes its first and
  /// its last eight bytes (they overlap below 16); for 4 to 7 its first and last four bytes in `first`;
  /// below 4 its first, middle and last bytes. Each is read with whole-word loads inside the key. For a
  /// longer key they are its first and last eight bytes, a filter before the full comparison.
  struct KeyWords {
    std::uint64_t first;
    std::uint64_t last;
  };
  static std::uint64_t Load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  static std::uint64_t Load4(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }
  static KeyWords WordsOf(const char* data, std::size_t length) {
    if (length >= 8) return KeyWords{Load8(data), Load8(data + length - 8)};
    if (length >= 4) return KeyWords{Load4(data) | (Load4(data + length - 4) << 32), 0};
    if (length == 0) return KeyWords{0, 0};
    const auto byte = [data](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(data[i]));
    };
    return KeyWords{byte(0) | (byte(length / 2) << 8) | (byte(length - 1) << 16), 0};
  }
  /// The hash of a key of up to 16 bytes: one 64x64->128-bit multiplication of its two words, its two
  /// halves folded. The low bits, which choose the slot, take the high half's dependence on every bit of
  /// both words, so no further fold is spent on them.
  static std::uint32_t ShortHash(const KeyWords& words, std::size_t length) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(words.first ^ 0x9E3779B97F4A7C15ull) *
                         static_cast<Wide>(words.last ^ 0xD6E8FEB86659FD93ull ^ length);
    const std::uint64_t folded =
        static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    return static_cast<std::uint32_t>(folded);
  }
  /// The hash of any key (ShortHash for keys of up to 16 bytes).
  static std::uint32_t HashOf(const char* data, std::size_t length);
  /// Locate for keys longer than kInlineKey.
  void* LocateLong(const char* data, std::size_t length) const;
  /// Rebuilds the index of this dictionary's own table with `slots` slots.
  void Rehash(std::size_t slots);
  /// Puts entry `index` of the own table in the first free slot of its probe sequence (the key must be
  /// absent).
  void Place(std::size_t index);
  /// Makes the table this dictionary's own, unshared, with its own values (created for the dimension
  /// when there is none), and answers it.
  struct Table;
  Table& Own();
  /// Sets the cached view of the table (_slots, _mask, _size) after the table changed.
  void Refresh();
  /// Drops the table and any share: an empty dictionary that allocates nothing.
  void Drop();

  /// The index: open addressing with linear probing over slots of 32 bytes that hold the key's words
  /// and length beside the value, so that a lookup of a short key reads its slot and nothing else. A free
  /// slot has index -1 and a length no key has.
  struct Slot {
    std::uint64_t first;
    std::uint64_t last;
    void* value;
    std::uint32_t length;  // of the key, in bytes (saturated); kFreeLength when free
    std::int32_t index;    // into the entries, -1 when free
  };
  static constexpr std::uint32_t kFreeLength = 0xFFFFFFFFu;
  /// Whether `slot` holds the short key of `words` and `length` (never true of a free slot).
  static bool Holds(const Slot& slot, const KeyWords& words, std::uint32_t length) {
    return ((slot.first ^ words.first) | (slot.last ^ words.last) | (slot.length ^ length)) == 0;
  }
  /// The index of a dictionary without a table: one free slot.
  static const Slot kNoSlots[1];

  // The table's slots and size, cached here so that Locate reads them from the dictionary itself.
  const Slot* _slots;
  std::uint32_t _mask;  // number of slots - 1
  int _size;
  int _dimension;
  /// The entries in insertion order and the index; null until the first insertion. Shared only between
  /// dictionaries that ShareWith (or a copy of one) joined, and never changed while shared.
  std::shared_ptr<Table> _table;
  /// While the table and values are another dictionary's (ShareWith): the copy of a value for the first
  /// change, and what keeps the values alive. Null otherwise.
  void* (*_copyShared)(const void*);
  std::shared_ptr<const void> _sharedOwner;
};

/// Visits the values of a dictionary in insertion order. The dictionary must not change while an
/// iterator walks it.
class ZAX_PLATFORM_EXPORT ZAXHashCodeIter {
 public:
  /// An iterator at the first value of `dictionary`, which must outlive it.
  explicit ZAXHashCodeIter(const ZAXHashDico& dictionary) noexcept : _dictionary(&dictionary) {}
  /// The next value, or null after the last one.
  void* Next() noexcept;
  /// Same as Next().
  void* operator++() noexcept { return Next(); }
  /// Same as Next().
  void* operator++(int) noexcept { return Next(); }
  /// Start again from the first value.
  void Reset() noexcept { _next = 0; }

 private:
  const ZAXHashDico* _dictionary;
  int _next = 0;
};

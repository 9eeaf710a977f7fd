/// \file
/// Hash dictionary whose values are heap strings (ZAXUnicodeString*) owned by whoever calls ApplyDelete.
#pragma once

#include "ZAXHashDico.h"

/// Hash dictionary of ZAXUnicodeString* values; the dictionary owns them only through ApplyDelete.
class ZAX_PLATFORM_EXPORT ZAXHashDicZAXUnicodeString : public ZAXHashDico {
 public:
  /// `dimension` below 1 counts as 1 (see ZAXHashDico).
  explicit ZAXHashDicZAXUnicodeString(int dimension) noexcept : ZAXHashDico(dimension) {}
  /// Copies the entries; the string values are shared, not copied.
  ZAXHashDicZAXUnicodeString(const ZAXHashDicZAXUnicodeString&) = default;
  /// Replaces the entries by those of `other` (values shared); keeps this dictionary's dimension.
  ZAXHashDicZAXUnicodeString& operator=(const ZAXHashDicZAXUnicodeString&) = default;
  /// Leaves the values alive: call ApplyDelete first to delete them.
  ~ZAXHashDicZAXUnicodeString() override = default;

  /// See ZAXHashDico::Insert; `value` may be null.
  int Insert(const ZAXUnicodeString& key, ZAXUnicodeString* value) noexcept {
    return ZAXHashDico::Insert(key, value);
  }
  /// The value stored under `key`, or null; still owned by the dictionary's user.
  ZAXUnicodeString* Locate(const ZAXUnicodeString& key) const noexcept {
    return static_cast<ZAXUnicodeString*>(ZAXHashDico::Locate(key));
  }
  /// Deletes every value as a ZAXUnicodeString, then removes every entry. While the values are another
  /// dictionary's (ShareCopies, before any change), none is deleted: the share is dropped.
  void ApplyDelete() noexcept;
  /// Replaces the entries by those of `other`, in its order, each value a new heap copy of `other`'s
  /// (a null value stays null), owned from then on as values given to Insert are. The values held
  /// before are not deleted (call ApplyDelete first). Keeps this dictionary's dimension; nothing happens
  /// when `other` is this dictionary. The same as inserting a copy of each of `other`'s values under
  /// its key in order, without hashing or probing again when both dictionaries have the same dimension.
  void AssignCopies(const ZAXHashDicZAXUnicodeString& other) noexcept;
  /// The same entries as AssignCopies(other) gives, with the copies made only at this dictionary's first
  /// change (Insert, an assignment): until then it reads `other`'s table and Locate answers `other`'s
  /// values, which `owner` (may be null) must keep alive and which ApplyDelete leaves alone. For a
  /// dictionary that many readers take whole and few change. See ZAXHashDico::ShareWith.
  void ShareCopies(const ZAXHashDicZAXUnicodeString& other, std::shared_ptr<const void> owner) noexcept;
};

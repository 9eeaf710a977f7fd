/// \file
/// Common base of the platform's 1-based collections, and the collection template behind them.
///
/// Positions run from 1 to Size(). Lookups answer 0 for "not found". A position outside 1..Size() given
/// to operator[] is a programming error reported to ZAXFatalErrorSimple; the other operations ignore
/// bad positions and answer 0.
#pragma once

#include "ZAXPlatformExport.h"  // first: it stops a consumer compiling in a mode older than C++20

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

class ZAXUnicodeString;

#include "ZAXFatalErrorSimple.h"
#include "ZAXPlatformExport.h"

/// Common base of the platform's 1-based collections; holds their shared definitions.
class ZAX_PLATFORM_EXPORT ZAXCollec {
 public:
  /// What RemoveAll does with the storage: keep it for reuse, or give it back.
  enum MemoryHandling { KeepAllocation = 0, ReleaseAllocation = 1 };
};

/// Value collection template. T must be copyable and equality-comparable with `==`.
template <class T>
class ZAXCollecList : public ZAXCollec {
 public:
  /// Comparison for QuickSort and Compare: negative, 0 or positive as `a` sorts before, with or after `b`.
  using CompareFunction = int (*)(T, T);
  /// Whether copying, moving and comparing values can fail only by allocation, which ends the process:
  /// scalars and the platform's strings. The operations on such values are then noexcept; those that
  /// call the caller's CompareFunction never are.
  static constexpr bool kFailsOnlyByAllocation = std::is_scalar_v<T> || std::is_same_v<T, ZAXUnicodeString>;

  /// The argument is a capacity hint; the collection starts empty.
  explicit ZAXCollecList(int capacityHint = 0) noexcept(kFailsOnlyByAllocation) {
    if (capacityHint > 0) _items.reserve(static_cast<std::size_t>(capacityHint));
  }
  /// The first `count` values of `array`, in order (none when array is null or count <= 0).
  ZAXCollecList(const T* array, int count) noexcept(kFailsOnlyByAllocation) {
    if (array != nullptr && count > 0) _items.assign(array, array + count);
  }
  /// A copy of `other`'s values (pointers are copied, not what they point to).
  ZAXCollecList(const ZAXCollecList&) = default;
  /// Takes `other`'s values, leaving it empty.
  ZAXCollecList(ZAXCollecList&&) noexcept = default;
  /// Replaces the values by a copy of `other`'s.
  ZAXCollecList& operator=(const ZAXCollecList&) = default;
  /// Replaces the values by `other`'s, leaving it empty.
  ZAXCollecList& operator=(ZAXCollecList&&) noexcept = default;
  virtual ~ZAXCollecList() = default;

  /// Number of values held.
  int Size() const noexcept { return static_cast<int>(_items.size()); }
  /// Resize to n positions (n < 0 counts as 0); new positions hold `fill`.
  void Size(int n, const T& fill) noexcept(kFailsOnlyByAllocation) {
    _items.resize(static_cast<std::size_t>(std::max(n, 0)), fill);
  }

  /// The value at `position`, assignable. REQUIRES: 1 <= position <= Size() (else ZAXFatalErrorSimple).
  T& operator[](int position) noexcept { return _items[Index(position)]; }
  /// The value at `position`. REQUIRES: 1 <= position <= Size() (else ZAXFatalErrorSimple).
  const T& operator[](int position) const noexcept { return _items[Index(position)]; }

  /// Append at the end; answers the new size.
  int Append(const T& value) noexcept(kFailsOnlyByAllocation) {
    _items.push_back(value);
    return Size();
  }
  /// Append a temporary at the end without copying it; answers the new size.
  int Append(T&& value) noexcept(kFailsOnlyByAllocation) {
    _items.push_back(std::move(value));
    return Size();
  }
  /// Appends the values of `other` in order (`other` may be this collection); answers the new size.
  int Append(const ZAXCollecList& other) noexcept(kFailsOnlyByAllocation) {
    if (&other == this) {
      std::vector<T> copy(_items);
      _items.insert(_items.end(), copy.begin(), copy.end());
    } else {
      _items.insert(_items.end(), other._items.begin(), other._items.end());
    }
    return Size();
  }
  /// Insert so that `value` ends up at `position` (1..Size()+1); answers 1, or 0 for a bad position.
  int InsertAt(int position, const T& value) noexcept(kFailsOnlyByAllocation) {
    if (position < 1 || position > Size() + 1) return 0;
    _items.insert(_items.begin() + (position - 1), value);
    return 1;
  }
  /// First position at or after `from` holding a value equal to `value`; 0 when none.
  int Locate(const T& value, int from = 1) const noexcept(kFailsOnlyByAllocation) {
    const int n = Size();
    for (int i = std::max(from, 1); i <= n; ++i) {
      if (_items[static_cast<std::size_t>(i - 1)] == value) return i;
    }
    return 0;
  }
  /// Number of values equal to `value`.
  int NbOccur(const T& value) const noexcept(kFailsOnlyByAllocation) {
    return static_cast<int>(std::count(_items.begin(), _items.end(), value));
  }
  /// Set the value at a position; answers 1, or 0 for a bad position.
  int Replace(int position, const T& value) noexcept(kFailsOnlyByAllocation) {
    if (position < 1 || position > Size()) return 0;
    _items[static_cast<std::size_t>(position - 1)] = value;
    return 1;
  }
  /// Remove the first occurrence of `value`; answers its former position, 0 when absent.
  int RemoveValue(const T& value) noexcept(kFailsOnlyByAllocation) {
    const int position = Locate(value);
    if (position != 0) _items.erase(_items.begin() + (position - 1));
    return position;
  }
  /// Remove the first occurrence of every value of `other`; answers the number removed.
  int Remove(const ZAXCollecList& other) noexcept(kFailsOnlyByAllocation) {
    const ZAXCollecList copy(other);  // `other` may be *this.
    int removed = 0;
    for (const T& value : copy._items) removed += RemoveValue(value) != 0 ? 1 : 0;
    return removed;
  }
  /// Removes the value at `position`; a bad position is ignored.
  void RemovePosition(int position) noexcept(kFailsOnlyByAllocation) { (void)RemovePosition(position, 1); }
  /// Remove `count` positions from `position` on (clamped to the end); answers the number removed.
  int RemovePosition(int position, unsigned int count) noexcept(kFailsOnlyByAllocation) {
    if (position < 1 || position > Size() || count == 0) return 0;
    const std::size_t first = static_cast<std::size_t>(position - 1);
    const std::size_t last = std::min(_items.size(), first + count);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(first),
                 _items.begin() + static_cast<std::ptrdiff_t>(last));
    return static_cast<int>(last - first);
  }
  /// Removes every value; `handling` says whether the storage is kept for reuse.
  void RemoveAll(ZAXCollec::MemoryHandling handling = ZAXCollec::ReleaseAllocation) noexcept {
    _items.clear();
    if (handling == ZAXCollec::ReleaseAllocation) _items.shrink_to_fit();
  }
  /// Keep the first occurrence of each value; the removed values are appended to `removed` when it is
  /// not null. Answers the number removed.
  int RemoveDuplicates(ZAXCollecList* removed = nullptr) noexcept(kFailsOnlyByAllocation) {
    std::vector<T> kept;
    kept.reserve(_items.size());
    int count = 0;
    for (const T& value : _items) {
      if (std::find(kept.begin(), kept.end(), value) == kept.end()) {
        kept.push_back(value);
      } else {
        ++count;
        if (removed != nullptr && removed != this) removed->Append(value);
      }
    }
    _items.swap(kept);
    return count;
  }
  /// Exchange two positions; bad positions are ignored.
  void Swap(int a, int b) noexcept(kFailsOnlyByAllocation) {
    if (a < 1 || b < 1 || a > Size() || b > Size()) return;
    std::swap(_items[static_cast<std::size_t>(a - 1)], _items[static_cast<std::size_t>(b - 1)]);
  }
  /// Sort with a comparison answering <0, 0, >0; equal values keep their order.
  void QuickSort(CompareFunction compare) {
    if (compare == nullptr) return;
    std::stable_sort(_items.begin(), _items.end(),
                     [compare](const T& a, const T& b) { return compare(a, b) < 0; });
  }
  /// Copy the first min(n, Size()) values into `array`.
  void FillArray(T* array, int n) const noexcept(kFailsOnlyByAllocation) {
    if (array == nullptr) return;
    const int count = std::min(n, Size());
    for (int i = 0; i < count; ++i) array[i] = _items[static_cast<std::size_t>(i)];
  }
  /// Lexicographic comparison by `compare`, then by size: <0, 0 or >0.
  static int Compare(const ZAXCollecList& a, const ZAXCollecList& b, CompareFunction compare) {
    const int n = std::min(a.Size(), b.Size());
    for (int i = 0; i < n && compare != nullptr; ++i) {
      const int c = compare(a._items[static_cast<std::size_t>(i)], b._items[static_cast<std::size_t>(i)]);
      if (c != 0) return c;
    }
    return a.Size() < b.Size() ? -1 : (a.Size() > b.Size() ? 1 : 0);
  }
  /// The values of `a` that `b` also holds, in the order of `a`, appended to `out` after emptying it.
  static void Intersection(const ZAXCollecList& a, const ZAXCollecList& b,
                           ZAXCollecList& out) noexcept(kFailsOnlyByAllocation) {
    std::vector<T> result;
    for (const T& value : a._items) {
      if (std::find(b._items.begin(), b._items.end(), value) != b._items.end()) result.push_back(value);
    }
    out._items.swap(result);
  }

  /// 1 when both hold equal values in the same order, else 0.
  int operator==(const ZAXCollecList& other) const noexcept(kFailsOnlyByAllocation) {
    return _items == other._items ? 1 : 0;
  }
  /// 1 when the values or their order differ, else 0.
  int operator!=(const ZAXCollecList& other) const noexcept(kFailsOnlyByAllocation) {
    return _items == other._items ? 0 : 1;
  }

 protected:
  /// The storage, for derived lists that add operations of their own.
  std::vector<T>& Items() noexcept { return _items; }
  /// The storage, read-only.
  const std::vector<T>& Items() const noexcept { return _items; }

 private:
  std::size_t Index(int position) const noexcept {
    if (position < 1 || position > Size())
      ZAXFatalErrorSimple("collection position in range", __FILE__, __LINE__);
    return static_cast<std::size_t>(position - 1);
  }

  std::vector<T> _items;
};

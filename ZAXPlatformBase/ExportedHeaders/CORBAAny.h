/// \file
/// Value holder of the component model: carries one typed value between components. This layer knows
/// one type, the signed 16-bit integer, which is what document properties hold here.
#pragma once

#include "ZAXPlatformExport.h"

/// Holder of one typed value (here: a 16-bit integer or nothing), exchanged between components.
class ZAX_PLATFORM_EXPORT CORBAAny {
 public:
  /// An empty holder: it holds no value until one is inserted.
  CORBAAny() = default;

  /// Holds `value` (replacing whatever was held).
  void SetShort(short value) noexcept;
  /// When a 16-bit integer is held: copies it into `value` and answers 1. Otherwise answers 0 and
  /// leaves `value` as it was.
  int GetShort(short& value) const noexcept;
  /// 1 when nothing is held.
  int IsEmpty() const noexcept { return _holdsShort != 0 ? 0 : 1; }

  /// 1 when both hold nothing, or both hold the same 16-bit integer.
  int operator==(const CORBAAny& other) const noexcept {
    return (_holdsShort == other._holdsShort && _short == other._short) ? 1 : 0;
  }

 private:
  int _holdsShort = 0;
  short _short = 0;
};

/// Insertion of a 16-bit integer: `any << static_cast<short>(v)`; answers `any`.
ZAX_PLATFORM_EXPORT CORBAAny& operator<<(CORBAAny& any, short value) noexcept;
/// Extraction: 1 and `value` set when `any` holds a 16-bit integer, else 0 and `value` unchanged.
ZAX_PLATFORM_EXPORT int operator>>(const CORBAAny& any, short& value) noexcept;

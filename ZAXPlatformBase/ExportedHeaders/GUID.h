/// \file
/// Interface identifiers and result codes of the host platform's component model.
#pragma once

#include "ZAXPlatformExport.h"  // first: it stops a consumer compiling in a mode older than C++20

#include <cstdint>
#include <cstring>

/// 16-byte interface identifier, in the usual little-endian layout.
struct GUID {
  /// First 32 bits.
  std::uint32_t Data1;
  /// Next 16 bits.
  std::uint16_t Data2;
  /// Next 16 bits.
  std::uint16_t Data3;
  /// Last 8 bytes.
  std::uint8_t Data4[8];
};
/// An interface identifier is a GUID.
using IID = GUID;

/// 1 when the 16 bytes are equal.
inline bool operator==(const GUID& a, const GUID& b) noexcept {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
/// 1 when some byte differs.
inline bool operator!=(const GUID& a, const GUID& b) noexcept { return !(a == b); }

/// Result of component-model calls: negative values are failures.
using HRESULT = long;
/// Success.
constexpr HRESULT S_OK = 0;
/// Success with a negative answer (for example: already done).
constexpr HRESULT S_FALSE = 1;
/// Unspecified failure.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004005u));
/// The component does not implement the queried interface.
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004002u));
/// An argument is invalid (for example a null pointer where one is required).
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(static_cast<std::int32_t>(0x80070057u));
/// True for S_OK, S_FALSE and every other non-negative result.
constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
/// True for every negative result.
constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }

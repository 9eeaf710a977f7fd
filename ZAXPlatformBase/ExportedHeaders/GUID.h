// Interface identifiers and result codes of the host platform's component model.
#pragma once

#include <cstdint>
#include <cstring>

// 16-byte interface identifier, in the usual little-endian layout.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Result of component-model calls: negative values are failures.
using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004005u));
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004002u));
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(static_cast<std::int32_t>(0x80070057u));
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

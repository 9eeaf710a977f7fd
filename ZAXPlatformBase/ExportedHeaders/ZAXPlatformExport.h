/// \file
/// Export macro of the host-platform layer. The library is built with hidden default visibility:
/// only declarations marked with this macro are part of its dynamic symbol table.
#pragma once

// Every exported header of both libraries includes this one (directly or through another) before any
// code, so that a consumer compiling in an older language mode reads this line first.
#if !defined(__cplusplus) || __cplusplus < 202002L
#error "ZAXClnBase needs C++20 (-std=c++20)"
#endif

/// Marks a declaration as part of libZAXPlatformBase's exported interface.
#define ZAX_PLATFORM_EXPORT __attribute__((visibility("default")))

/// \file
/// Export macro of the host-platform layer. The library is built with hidden default visibility:
/// only declarations marked with this macro are part of its dynamic symbol table.
#pragma once

/// Marks a declaration as part of libZAXPlatformBase's exported interface.
#define ZAX_PLATFORM_EXPORT __attribute__((visibility("default")))

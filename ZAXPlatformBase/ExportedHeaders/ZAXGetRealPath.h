/// \file
/// Resolution of repository and file paths given by users or administrators.
#pragma once

#include "ZAXPlatformExport.h"

/// Resolves `path` into the path to open and stores it in *resolved as a new[]'d copy that the caller
/// releases with delete[]; answers 0. This platform layer has no logical names, environment references
/// or search lists to expand, so the resolved path is `path` itself, unchanged. `flags` is reserved
/// and must be 0.
/// With a null `path` *resolved receives null and the answer is 1. A failed allocation is fatal.
/// REQUIRES: resolved != nullptr (a null `resolved` answers 1 and writes nothing).
ZAX_PLATFORM_EXPORT int ZAXGetRealPath(const char* path, char** resolved, int flags) noexcept;

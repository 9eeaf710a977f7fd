/// \file
/// Access to the process environment.
#pragma once

#include "ZAXPlatformExport.h"

/// The value of the environment variable `name`, or null when it is unset (or `name` is null). The
/// pointer is the environment's own and is valid until the environment changes.
ZAX_PLATFORM_EXPORT const char* ZAXGetEnv(const char* name) noexcept;

/// When `name` is set: stores a heap copy of its value in *value (the caller releases it with free)
/// and answers 0. When it is unset: stores null in *value and answers 1. `value` must not be null.
ZAX_PLATFORM_EXPORT int ZAXGetEnvValue(const char* name, char** value) noexcept;

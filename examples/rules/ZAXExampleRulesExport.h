// Export macro of the example rule module (built with hidden default visibility).
#pragma once

#define ZAX_EXAMPLE_RULES_EXPORT __attribute__((visibility("default")))

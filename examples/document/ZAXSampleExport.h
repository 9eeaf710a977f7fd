// Export macro of the sample document library (built with hidden default visibility).
#pragma once

#define ZAX_SAMPLE_EXPORT __attribute__((visibility("default")))

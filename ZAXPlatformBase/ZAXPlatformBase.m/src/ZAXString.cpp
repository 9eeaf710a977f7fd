// Narrow string of the host platform.
#include "ZAXString.h"

#include "ZAXUnicodeString.h"

ZAXString::ZAXString(const char* text) noexcept : _text(text != nullptr ? text : "") {}

ZAXString::ZAXString(const ZAXUnicodeString& text) noexcept : _text(text.ConvertToChar()) {}

// Narrow string of the host platform.
#include "ZAXString.h"

#include "ZAXUnicodeString.h"

ZAXString::ZAXString(const char* text) : _text(text != nullptr ? text : "") {}

ZAXString::ZAXString(const ZAXUnicodeString& text) : _text(text.ConvertToChar()) {}

// Texts that leave the batch tool made valid for where they go: UTF-8 for SARIF, JSON and HTML,
// escaped control characters for the terminal. Pure functions, no state.
#pragma once

#include <string>
#include <string_view>

// `text` with every byte sequence that is not valid UTF-8 (stray continuation bytes, truncated or
// overlong sequences, surrogates, code points above U+10FFFF) replaced by U+FFFD.
std::string ZAXValidUtf8(const std::string& text);

// ZAXValidUtf8 of a text the caller gives up: returned as it is, without a copy, when it is valid.
std::string ZAXValidUtf8(std::string&& text);

// True when every byte of `text` is printable ASCII (0x20 to 0x7E): a text every output takes as it is.
bool ZAXIsPrintableAscii(std::string_view text);

// True when `text` is valid UTF-8 (ZAXValidUtf8 would change nothing).
bool ZAXIsValidUtf8(std::string_view text);

// `text` made safe to print on a terminal: valid UTF-8 (as ZAXValidUtf8), and every control character
// but newline and tab written as an escape ("\x1b" for ESC, "\r", "\x7f", "\u009b" for a C1 control),
// so that no name in a document can move the cursor, change colours or retitle the window.
std::string ZAXTerminalSafe(const std::string& text);

// Appends ZAXTerminalSafe of `text` to `out` (a text of printable ASCII goes as it is, in one copy).
void ZAXAppendTerminalSafe(std::string& out, std::string_view text);

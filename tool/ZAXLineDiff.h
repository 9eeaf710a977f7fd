// A unified diff of two texts, line by line, as --diff shows what a clean would change. Made here
// (no external program is run): common prefix and suffix trimmed, lines unique on both sides used as
// anchors (their longest increasing run), small gaps solved exactly by a longest common subsequence.
#pragma once

#include <string>

// The unified diff (three lines of context, "--- `oldName`" and "+++ `newName`" headers, "@@ -a,b +c,d @@"
// hunks) that turns `oldText` into `newText`; empty when they are equal. A last line without a line
// end is marked "\ No newline at end of file".
std::string ZAXUnifiedDiff(const std::string& oldText, const std::string& newText, const std::string& oldName,
                           const std::string& newName);

// The table of shapes (head and tail) of the clean lines that a report and the module record compactly
// until they are read (see DeferredTextLines and DeferredHtmlRows). Defined in ZAXCheckReportFragments.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zax_cln_internal {

// The head and tail of a clean line recorded compactly: what its pair's number and messages go between.
struct LineShape {
  std::string head;
  std::string tail;
};
// The id of (`head`, `tail`) in `shapes`, added at the end when it is not there yet (a run adds a shape
// per code and per change of the documentation addresses: a few dozen).
[[nodiscard]] std::uint32_t ShapeIdOf(std::vector<LineShape>& shapes, std::string_view head,
                                      std::string_view tail);
// A number that no table of shapes of the process had before: a holder of shape ids keeps the number
// of the table they came from, and the table takes a new one when it forgets its shapes.
[[nodiscard]] std::uint64_t NextShapeEpoch();

}  // namespace zax_cln_internal

// STEP files with known defects, built with Open CASCADE itself: for the module's tests, its sample
// documents and its benchmark. Every function writes through STEPCAFControl_Writer (AP214, millimetres)
// and answers false when Open CASCADE fails (it never throws).
#pragma once

#include "ZAXStepOcctGuid.h"  // first: see there

#include <string>

namespace zax_step_defects {

// A 10 mm box with one face removed: a solid whose shell has 4 free edges. Product "OpenBox".
bool WriteOpenBox(const std::string& path);
// A 10 mm prism whose base polygon has a 0.0005 mm edge (collinear with its neighbour): two tiny edges.
// Product "TinyEdgePart".
bool WriteTinyEdgePart(const std::string& path);
// A 10 mm box one of whose vertex points lies 0.05 mm off its edges' ends: the reader gives that
// vertex a tolerance of about 0.05 mm. Product "LooseVertex".
bool WriteLooseVertexPart(const std::string& path);
// A 10 mm box one of whose EDGE_LOOPs lists its edges out of order. Product "WireOrder".
bool WriteWireOrderPart(const std::string& path);
// Two different parts both named "Bracket" (a box and a cylinder).
bool WriteDuplicateNames(const std::string& path);
// An assembly "Frame" in `folder`/Frame.stp whose part "Pin" is stored in another file beside it
// (external reference); `partFile` receives that file's path.
bool WriteTwoFileAssembly(const std::string& folder, std::string& partFile);
// An assembly "Shelf" with a part and a component "Spare" that holds no shape and no component.
bool WriteEmptyNode(const std::string& path);
// A clean part: a 10 mm box with a 3 mm hole. Product "CleanPlate".
bool WriteCleanPart(const std::string& path);
// One part made of `boxes` small boxes (6 faces each) in one compound, for the benchmark.
bool WriteManyBoxes(const std::string& path, int boxes);

}  // namespace zax_step_defects

// STEP files with known defects, built with Open CASCADE.
#include "ZAXStepDefects.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace zax_step_defects {
namespace {

// Holds one open XCAF document and its shape tool for the length of a scope. Each writer below
// fills one of these, names its labels and hands it to Write.
struct Document {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shapes;
  Document() {
    // The "MDTV-XCAF" format gives the document the sections that ShapeTool looks up under Main(),
    // so the document has to exist before the shape tool is fetched.
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  }
  // The application is a process-wide singleton that keeps a list of its open documents, so the
  // document is closed here, also when an exception unwinds the writer.
  ~Document() { XCAFApp_Application::GetApplication()->Close(document); }
  // A copy would close the same document a second time, so copying is ruled out.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  TDF_Label AddPart(const TopoDS_Shape& shape, const char* name) {
    // Standard_False keeps a compound as a single part. With true, the compound of WriteManyBoxes
    // would be split into an assembly with one component per box.
    const TDF_Label label = shapes->AddShape(shape, Standard_False);
    TDataStd_Name::Set(label, name);
    return label;
  }
};

// Writes `document` as AP214 in millimetres; `multi` non-null writes each part in a file of its own;
// `pcurves` false leaves the edges' curves on faces out.
bool Write(Document& document, const std::string& path, const char* multi = nullptr, bool pcurves = true) {
  STEPCAFControl_Writer writer;  // made first: it initialises the STEP settings set below
  Interface_Static::SetCVal("write.step.schema", "AP214IS");
  Interface_Static::SetCVal("write.step.unit", "MM");
  // These settings are static and shared by the whole process. The mode is read during Transfer,
  // so it is set before that call and put back to 1 right after it, whatever the transfer
  // answered.
  Interface_Static::SetIVal("write.surfacecurve.mode", pcurves ? 1 : 0);
  writer.SetNameMode(Standard_True);
  writer.SetColorMode(Standard_True);
  const bool transferred = writer.Transfer(document.document, STEPControl_AsIs, multi);
  Interface_Static::SetIVal("write.surfacecurve.mode", 1);
  return transferred && writer.Write(path.c_str()) == IFSelect_RetDone;
}

// Runs `body`, answering false for any exception (Open CASCADE's included).
bool Guarded(const std::function<bool()>& body) {
  // The static initialiser runs once, on the first call, and removes the stream printers from the
  // default messenger for the rest of the process, so Open CASCADE's messages stay out of the
  // caller's output.
  static const bool silenced = [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return true;
  }();
  (void)silenced;
  try {
    return body();
  } catch (...) {
    return false;
  }
}

// The face of `shape` whose plane lies at height `z` (the top face of a box), or a null face.
TopoDS_Face FaceAtHeight(const TopoDS_Shape& shape, double z) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    // Starts as true, so one vertex off the height rules a face out. For a 10 mm box and z = 10,
    // the side faces fail on their vertices at 0 and the bottom face fails on all four.
    bool allAtHeight = true;
    for (TopExp_Explorer v(it.Current(), TopAbs_VERTEX); v.More(); v.Next())
      allAtHeight = allAtHeight && std::abs(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).Z() - z) < 1e-9;
    if (allAtHeight) return TopoDS::Face(it.Current());
  }
  return TopoDS_Face();
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps the bytes as written, so offsets found in the text match the file. A file
  // that cannot be opened gives an empty text, in which the callers find no marker and answer
  // false.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing before the test brings out errors of buffered output. A failed open also ends here as
  // false, because the stream is then already in a failed state.
  return static_cast<bool>(out.flush());
}

}  // namespace

bool WriteOpenBox(const std::string& path) {
  return Guarded([&] {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    // The height must match the box: with a null face here, the loop below would leave nothing out
    // and the shell would stay closed.
    const TopoDS_Face top = FaceAtHeight(box, 10);
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
      // IsSame compares the underlying face and its location and ignores orientation. Five faces
      // remain, and the four edges of the top face now belong to one face each.
      if (!it.Current().IsSame(top)) builder.Add(shell, it.Current());
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    // BRep_Builder assembles without checking the topology, which is why an open shell can be put
    // into a solid here.
    builder.Add(solid, shell);
    Document document;
    document.AddPart(solid, "OpenBox");
    return Write(document, path);
  });
}

bool WriteTinyEdgePart(const std::string& path) {
  return Guarded([&] {
    BRepBuilderAPI_MakePolygon polygon;
    polygon.Add(gp_Pnt(0, 0, 0));
    polygon.Add(gp_Pnt(10, 0, 0));
    polygon.Add(gp_Pnt(10, 10, 0));
    // Lies 0.0005 mm from the next point, well above Open CASCADE's 1e-7 coincidence limit, so the
    // two stay separate vertices. The polygon gets five edges, and the prism repeats the short one
    // at z = 10.
    polygon.Add(gp_Pnt(0.0005, 10, 0));
    polygon.Add(gp_Pnt(0, 10, 0));
    polygon.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 10)).Shape();
    Document document;
    document.AddPart(prism, "TinyEdgePart");
    return Write(document, path);
  });
}

bool WriteLooseVertexPart(const std::string& path) {
  // A STEP file holds no tolerance: the reader derives it from the geometry. The point of the file's
  // first VERTEX_POINT is moved 0.05 mm off the ends of its edges in the written text.
  return Guarded([&] {
    Document document;
    document.AddPart(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "LooseVertex");
    if (!Write(document, path)) return false;
    std::string text = ReadText(path);
    const std::string marker = "VERTEX_POINT('',#";
    const auto at = text.find(marker);
    if (at == std::string::npos) return false;
    // The marker ends with "#", so the entity number starts right behind it:
    // "VERTEX_POINT('',#35)" gives "35".
    const std::size_t digits = at + marker.size();
    const std::size_t digitsEnd = text.find(')', digits);
    const std::string number = text.substr(digits, digitsEnd - digits);
    // The " = " after the number restricts the match to the line that defines the entity; a mere
    // reference such as "#35," does not match, nor does "#135 = ".
    const auto definition = text.find("#" + number + " = CARTESIAN_POINT('',(");
    // Points at the comma before the coordinate list, so open + 2 is the first character of x. A
    // missing definition is passed on as npos through open and close to the test below.
    const auto open = definition == std::string::npos ? definition : text.find("('',(", definition) + 3;
    const auto close = open == std::string::npos ? open : text.find(')', open);
    // The header section has an ENDSEC of its own, so the last one is taken: it ends the data
    // section, where the new point must go.
    const auto data = text.rfind("ENDSEC;");
    if (close == std::string::npos || data == std::string::npos) return false;
    // The vertex gets a point of its own (the writer may share its point with a curve's origin).
    std::vector<double> xyz;
    std::stringstream coordinates(text.substr(open + 2, close - open - 2));
    // stod throws on text that is not a number, and Guarded turns that into false.
    for (std::string c; std::getline(coordinates, c, ',');) xyz.push_back(std::stod(c));
    if (xyz.size() != 3) return false;
    char point[160];
    // 17 significant digits carry a double through text unchanged, so x and y stay exact and z
    // alone moves: 0 becomes 0.05. The number 999999 must be unused in the file.
    std::snprintf(point, sizeof(point), "#999999 = CARTESIAN_POINT('',(%.17g,%.17g,%.17g));\n", xyz[0],
                  xyz[1], xyz[2] + 0.05);
    // Inserted before the reference is replaced: the insertion lies behind `digits`, so that
    // offset stays valid, while a replacement of another length would shift `data`.
    text.insert(data, point);
    text.replace(digits, digitsEnd - digits, "999999");
    return WriteText(path, text);
  });
}

bool WriteWireOrderPart(const std::string& path) {
  // The writer walks each wire in connected order, so the disorder is made in the written text: the
  // second and third oriented edges of the file's last EDGE_LOOP change places.
  return Guarded([&] {
    Document document;
    document.AddPart(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "WireOrder");
    if (!Write(document, path)) return false;
    std::string text = ReadText(path);
    const std::string marker = "EDGE_LOOP('',(";
    const auto at = text.rfind(marker);
    // Also covers a missing marker, because npos is passed on and the single test below catches
    // both cases.
    const auto end = at == std::string::npos ? at : text.find(')', at + marker.size());
    if (end == std::string::npos) return false;
    std::vector<std::string> edges;
    std::stringstream list(text.substr(at + marker.size(), end - at - marker.size()));
    for (std::string edge; std::getline(list, edge, ',');) edges.push_back(edge);
    // A box face has four edges; a list of any other length means the text was not understood, and
    // the file stays as first written.
    if (edges.size() != 4) return false;
    // A loop #1,#2,#3,#4 becomes #1,#3,#2,#4. The same edges remain, so the disorder is the one
    // change.
    std::swap(edges[1], edges[2]);
    text.replace(at + marker.size(), end - at - marker.size(),
                 edges[0] + "," + edges[1] + "," + edges[2] + "," + edges[3]);
    return WriteText(path, text);
  });
}

bool WriteDuplicateNames(const std::string& path) {
  return Guarded([&] {
    Document document;
    const TDF_Label assembly = document.shapes->NewShape();
    TDataStd_Name::Set(assembly, "Brackets");
    const TDF_Label box = document.AddPart(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), "Bracket");
    const TDF_Label cylinder = document.AddPart(BRepPrimAPI_MakeCylinder(3, 10).Shape(), "Bracket");
    gp_Trsf shift;
    // The box covers x from 0 to 10 and the cylinder, of radius 3, covers 17 to 23, so the two
    // parts do not touch.
    shift.SetTranslation(gp_Vec(20, 0, 0));
    document.shapes->AddComponent(assembly, box, TopLoc_Location());
    document.shapes->AddComponent(assembly, cylinder, TopLoc_Location(shift));
    // Rebuilds the assembly's compound from its components, which AddComponent leaves out of date;
    // it has to come before Write.
    document.shapes->UpdateAssemblies();
    return Write(document, path);
  });
}

bool WriteTwoFileAssembly(const std::string& folder, std::string& partFile) {
  return Guarded([&] {
    Document document;
    const TDF_Label assembly = document.shapes->NewShape();
    TDataStd_Name::Set(assembly, "Frame");
    const TDF_Label pin = document.AddPart(BRepPrimAPI_MakeCylinder(2, 20).Shape(), "Pin");
    document.shapes->AddComponent(assembly, pin, TopLoc_Location());
    document.shapes->UpdateAssemblies();
    const std::string top = (std::filesystem::path(folder) / "Frame.stp").string();
    // The empty string is not null, so it still asks for one file per part, with no prefix to the
    // file names.
    if (!Write(document, top, "")) return false;
    // The part file is found by elimination, so `folder` should hold no other .stp file
    // beforehand. With several, the last one listed would win.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename() != "Frame.stp" && entry.path().extension() == ".stp")
        partFile = entry.path().string();
    }
    // `partFile` must come in empty, as a path left from an earlier call would pass this test too.
    return !partFile.empty();
  });
}

bool WriteEmptyNode(const std::string& path) {
  return Guarded([&] {
    Document document;
    const TDF_Label assembly = document.shapes->NewShape();
    TDataStd_Name::Set(assembly, "Shelf");
    const TDF_Label board = document.AddPart(BRepPrimAPI_MakeBox(30, 10, 1).Shape(), "Board");
    const TDF_Label spare = document.shapes->NewShape();  // an empty compound: no geometry, no component
    TDataStd_Name::Set(spare, "Spare");
    document.shapes->AddComponent(assembly, board, TopLoc_Location());
    // The component makes "Spare" a node of the tree under "Shelf", although UpdateAssemblies
    // finds nothing to put into it.
    document.shapes->AddComponent(assembly, spare, TopLoc_Location());
    document.shapes->UpdateAssemblies();
    return Write(document, path);
  });
}

bool WriteCleanPart(const std::string& path) {
  return Guarded([&] {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    // The cylinder runs from z = -1 to z = 11 and so sticks out 1 mm on both sides of the box. The
    // hole goes right through, and no end face coincides with a box face.
    const TopoDS_Shape hole =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 1.5, 12).Shape();
    BRepAlgoAPI_Cut cut(box, hole);
    if (!cut.IsDone()) return false;
    Document document;
    document.AddPart(cut.Shape(), "CleanPlate");
    return Write(document, path);
  });
}

bool WriteManyBoxes(const std::string& path, int boxes) {
  return Guarded([&] {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Gives a square grid with room for all boxes and a side of at least 1, so the divisions below
    // hold for 0 boxes too. For 10 boxes the side is 4, and box 9 stands at column 1, row 2, that
    // is at (2, 4). `boxes` must not be negative.
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(boxes)));
    for (int i = 0; i < boxes; ++i) {
      // Separate boxes (not shared instances), so that each face is a face of its own in the file.
      builder.Add(compound,
                  BRepPrimAPI_MakeBox(gp_Pnt(2.0 * (i % side), 2.0 * (i / side), 0), 1, 1, 1).Shape());
    }
    Document document;
    document.AddPart(compound, "ManyBoxes");
    // Without the pcurves of the edges (the reader computes them on planes): a file a third the size.
    return Write(document, path, nullptr, false);
  });
}

}  // namespace zax_step_defects

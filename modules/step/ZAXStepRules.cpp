// The rules of the STEP module, the check engine and the cleaners.
//
// Thresholds are given in the file's length unit and converted to the millimetres in which the reader
// holds the shapes. Each rule runs over the whole document before the next one starts, so that the
// report's guard sees one rule at a time; the deadline is checked between rules, between parts and
// every few hundred shapes.
#include "ZAXStepRules.h"

#include "ZAXStepOcctGuid.h"  // first: see there

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"

namespace zax_step {

// This table is what the module publishes, and the engine below reads severity, title and
// fixability from it. A violation travels from a check function through CheckRun, which looks up
// the current code here and hands a StepRule to the report. The codes must therefore match those
// in kChecks: a row without a check is published but never run, and a check without a row leaves
// CheckRun::Add with a null rule. The checks themselves only read the shapes.
const ZAXRuleModuleRule kRules[] = {
    {"HLA_3", 3, 1, "Invalid shape",
     "A solid (or a shape without solids) that Open CASCADE's BRepCheck_Analyzer finds invalid; the message "
     "names the failed checks. The cleaner heals it with ShapeFix_Shape."},
    {"PDS_16", 3, 1, "Open shell in a solid",
     "A shell of a solid with free edges (edges bounding one face only): the solid is not closed. The "
     "cleaner "
     "sews the shell (BRepBuilderAPI_Sewing), fills planar holes and rebuilds the solid."},
    {"TPO_11", 3, 0, "Non-manifold edge", "An edge shared by more than two faces of one part."},
    {"TPO_6", 2, 1, "Tiny edge",
     "An edge shorter than the module option tiny-edge (file units, default 0.001). The cleaner merges it "
     "with its neighbours (ShapeFix_Wireframe, then same-domain unification)."},
    {"SRF_6", 2, 1, "Tiny face",
     "A face whose extent is below the module option tiny-face (file units, default 0.001). The cleaner "
     "removes it (ShapeFix_FixSmallFace)."},
    {"HLA_1", 2, 1, "Tolerance too large",
     "A vertex, edge or face whose tolerance (ShapeAnalysis_ShapeTolerance) is above the module option "
     "max-tolerance (file units, default 0.01). The cleaner limits it (ShapeFix_ShapeTolerance) where the "
     "geometry allows."},
    {"HLA_4", 2, 1, "Badly ordered or self-intersecting wire",
     "A face boundary whose edges are not in connected order or that intersects itself (ShapeAnalysis_Wire). "
     "The cleaner reorders and repairs it (ShapeFix_Wire)."},
    {"PST_7", 2, 0, "External reference to a missing file",
     "A DOCUMENT_FILE reference (an assembly component stored in another file) whose file does not exist "
     "beside the document: a ghost link."},
    {"PST_2", 2, 1, "Product without a name",
     "A PRODUCT whose name is empty. The cleaner names it after its id, or after the file."},
    {"PST_0", 2, 1, "Two products with the same name",
     "A PRODUCT whose name an earlier product of the file already holds. The cleaner makes the name unique."},
    {"PST_5", 1, 0, "Empty assembly node",
     "A product of the product structure (a component, or given a shape) without geometry, without "
     "components "
     "and without an external reference: an empty shape."},
};
// Computed from the table, so a new row needs no second edit.
const int kRuleCount = static_cast<int>(sizeof(kRules) / sizeof(kRules[0]));

namespace {

// The comparison is exact and case-sensitive. The answer points into the static table, so it stays
// valid for the life of the module; an unknown code gives null.
const ZAXRuleModuleRule* FindRule(const std::string& code) {
  for (const ZAXRuleModuleRule& rule : kRules) {
    if (code == rule.code) return &rule;
  }
  return nullptr;
}

// Six significant digits hide the rounding noise of unit conversion: 0.00050000000001 is printed
// as 0.0005. Very small values switch to exponent form, as 0.00001234 does to 1.234e-05.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

// One violation of a module rule.
class StepRule final : public ZAXCheckRule {
 public:
  // Copies the table's row into the fields inherited from ZAXCheckRule; only the message differs
  // between two violations of one rule.
  StepRule(const ZAXRuleModuleRule& rule, const std::string& message) {
    _RuleCode = ZAXUnicodeString(rule.code);
    _Severity = rule.severity;
    _Fixable = rule.fixable;
    _ShortMessage = ZAXUnicodeString(rule.title);
    _ErrorMessage = ZAXUnicodeString(message);
  }
};

// Thrown inside the engine when the deadline passes; caught by RunChecks.
struct DeadlinePassed {
  std::string where;
};

// What the check of one document shares between its rules.
struct CheckRun {
  // The document and the deadline are held by reference and must outlive the run. The report may
  // be null, which turns the run into a pure count.
  CheckRun(ZAXCheckReport* aReport, StepDocument& aDocument, const StepDeadline& aDeadline)
      : report(aReport), document(aDocument), deadline(aDeadline) {}

  ZAXCheckReport* report;
  StepDocument& document;
  const StepDeadline& deadline;
  int count = 0;
  // Must be set before a check runs: Add looks the rule up by it, and the time-limit and failure
  // messages name it.
  std::string code;   // the rule being run
  // A half-open range: firstPart 2 and endPart 3 check part 2 alone. The reference and product
  // rules do not look at it.
  int firstPart = 0;  // the parts checked: [firstPart, endPart)
  int endPart = 0;
  // Filled on first use and kept for the run, since HLA_3 and HLA_4 both need the analysis of a
  // part. A shape must not change during a run, or the later rule would read results of the old
  // one.
  std::map<int, std::shared_ptr<BRepCheck_Analyzer>> analyzers;
  // Shared in the same way by TPO_11 and TPO_6, which both walk the edges of a part.
  std::map<int, std::shared_ptr<TopTools_IndexedDataMapOfShapeListOfShape>> edgeFaces;
  unsigned ticks = 0;

  // Hands a violation of the current rule on `object` to the report.
  void Add(StepObject* object, const std::string& message) {
    // Counted before the report is looked at, so the total is the same with and without one.
    ++count;
    if (report != nullptr) report->AddRuleAndObject(new StepRule(*FindRule(code), message), object);
  }
  // The same for a shape of a part; without a report only counts (no object is made).
  void AddShape(ObjectKind kind, const TopoDS_Shape& shape, int part,
                const std::function<std::string(const StepObject&)>& message) {
    if (report == nullptr) {
      ++count;
      return;
    }
    // The object comes first because the message is built from its name. The message function is
    // called at once, so lambdas may capture the caller's locals by reference.
    StepObject* object = document.ObjectFor(kind, shape, part);
    Add(object, message(*object));
  }
  // Every 256 calls, stops the run when the deadline has passed.
  void Tick() {
    // The counter is not reset between rules or parts: 200 calls in one rule and 56 in the next
    // reach the first look at the clock. The exception leaves the check function at once and is
    // caught in RunChecks.
    if ((++ticks & 255U) == 0 && deadline.Passed()) throw DeadlinePassed{code};
  }
  // For a file in inches a threshold of 0.001 becomes 0.0254 mm. Messages divide by the same
  // factor to show file units again.
  double Millimetres(double fileUnits) const { return fileUnits * document.UnitInMillimetres(); }
  const BRepCheck_Analyzer& Analyzer(int part) {
    // The index creates an empty slot for a new part, and the reference lets the assignment below
    // fill the map's own entry.
    auto& slot = analyzers[part];
    if (slot == nullptr)
      slot = std::make_shared<BRepCheck_Analyzer>(document.Parts()[static_cast<std::size_t>(part)].shape);
    return *slot;
  }
  const TopTools_IndexedDataMapOfShapeListOfShape& EdgeFaces(int part) {
    auto& slot = edgeFaces[part];
    if (slot == nullptr) {
      slot = std::make_shared<TopTools_IndexedDataMapOfShapeListOfShape>();
      // Edges are keyed regardless of orientation, so two faces using an edge in opposite
      // directions share one entry. The list gets a face once per use: the seam of a cylinder
      // lists its face twice.
      TopExp::MapShapesAndAncestors(document.Parts()[static_cast<std::size_t>(part)].shape, TopAbs_EDGE,
                                    TopAbs_FACE, *slot);
    }
    return *slot;
  }
};

// ---- HLA_3: BRepCheck_Analyzer --------------------------------------------------------------------

bool IsWireStatus(BRepCheck_Status status) {
  // These statuses are left to HLA_4, so that a wire defect is not reported under two rules.
  return status == BRepCheck_SelfIntersectingWire || status == BRepCheck_BadOrientationOfSubshape ||
         status == BRepCheck_NotConnected;
}

std::string StatusName(BRepCheck_Status status) {
  std::ostringstream text;
  // Print writes to a stream and may end with a line break, which would split the message; the
  // loop below trims it.
  BRepCheck::Print(status, text);
  std::string name = text.str();
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name;
}

// The failed checks of `shape`'s sub-shapes, as "<check> on <kind> #n" (at most three), and whether
// any failure is not a wire failure (those are HLA_4's).
std::string FailedChecks(CheckRun& run, const BRepCheck_Analyzer& analyzer, const TopoDS_Shape& shape,
                         bool& otherThanWire) {
  // The caller must set otherThanWire to false beforehand, because it is only ever switched on
  // here. Each sub-shape contributes at most one text, its first failure, and the texts are joined
  // with semicolons.
  std::vector<std::string> said;
  TopTools_IndexedMapOfShape subShapes;
  // The map holds each sub-shape once, the shape itself included, so an edge shared by two faces
  // is named once.
  TopExp::MapShapes(shape, subShapes);
  for (Standard_Integer i = 1; i <= subShapes.Extent() && said.size() < 3; ++i) {
    const TopoDS_Shape& sub = subShapes(i);
    Handle(BRepCheck_Result) result = analyzer.Result(sub);
    if (result.IsNull()) continue;
    std::vector<BRepCheck_Status> statuses;
    for (BRepCheck_ListIteratorOfListOfStatus it(result->Status()); it.More(); it.Next())
      statuses.push_back(it.Value());
    // A sub-shape can be sound alone and fail only within a parent, such as an edge whose curve
    // does not fit one of its faces. Those statuses are kept per context and must be collected
    // separately.
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext()) {
      for (BRepCheck_ListIteratorOfListOfStatus it(result->StatusOnShape()); it.More(); it.Next())
        statuses.push_back(it.Value());
    }
    for (BRepCheck_Status status : statuses) {
      if (status == BRepCheck_NoError) continue;
      otherThanWire = otherThanWire || !IsWireStatus(status);
      const long entity = run.document.EntityOf(sub);
      std::string where = StatusName(status) + " on " +
                          KindName(sub.ShapeType() == TopAbs_FACE     ? ObjectKind::kFace
                                   : sub.ShapeType() == TopAbs_EDGE   ? ObjectKind::kEdge
                                   : sub.ShapeType() == TopAbs_WIRE   ? ObjectKind::kWire
                                   : sub.ShapeType() == TopAbs_VERTEX ? ObjectKind::kVertex
                                   : sub.ShapeType() == TopAbs_SHELL  ? ObjectKind::kShell
                                                                      : ObjectKind::kShape);
      // Entity 0 means that no number is known, so the text then ends with the kind.
      if (entity != 0) where += " #" + std::to_string(entity);
      said.push_back(where);
      break;
    }
  }
  std::string text;
  for (const std::string& s : said) text += (text.empty() ? "" : "; ") + s;
  return text;
}

void CheckInvalidShapes(CheckRun& run) {
  for (int part = run.firstPart; part < run.endPart; ++part) {
    run.Tick();
    const BRepCheck_Analyzer& analyzer = run.Analyzer(part);
    // One answer for the whole part spares sound parts the walk over their solids.
    if (analyzer.IsValid()) continue;
    const TopoDS_Shape& shape = run.document.Parts()[static_cast<std::size_t>(part)].shape;
    std::vector<TopoDS_Shape> targets;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) targets.push_back(it.Current());
    // A part made of loose faces or shells has no solid to blame, so the whole shape becomes the
    // only target.
    if (targets.empty()) targets.push_back(shape);
    for (const TopoDS_Shape& target : targets) {
      // In a part with several solids one bad solid makes the part invalid; the sound ones are
      // passed over here.
      if (analyzer.IsValid(target)) continue;
      bool otherThanWire = false;
      const std::string failed = FailedChecks(run, analyzer, target, otherThanWire);
      // An empty text means the analyzer failed without a status to name. That case is still
      // reported, with the general wording below.
      if (!otherThanWire && !failed.empty()) continue;  // a wire defect only: HLA_4 reports it
      run.AddShape(target.ShapeType() == TopAbs_SOLID ? ObjectKind::kSolid : ObjectKind::kShape, target, part,
                   [&](const StepObject& object) {
                     return object.Name() +
                            " is invalid: " + (failed.empty() ? "BRepCheck_Analyzer fails" : failed) + ".";
                   });
    }
  }
}

// ---- PDS_16: open shells of solids; TPO_11: non-manifold edges -------------------------------------

int FreeEdgeCount(const TopoDS_Shape& shell);

}  // namespace

std::vector<OpenShell> OpenShells(StepDocument& document, const TopoDS_Shape& shape) {
  std::vector<OpenShell> open;
  // A shell is tested by itself and not through the part's edge map, because a face of a
  // neighbouring solid could make a free edge look shared.
  for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next()) {
    for (TopoDS_Iterator shell(solid.Current()); shell.More(); shell.Next()) {
      // A solid may hold other direct children than shells, and these have no free edges to count.
      if (shell.Value().ShapeType() != TopAbs_SHELL) continue;
      const int free = FreeEdgeCount(shell.Value());
      if (free != 0) open.push_back(OpenShell{shell.Value(), true, free});
    }
  }
  // The reader turns a solid whose shell is open into a lone shell: the file still says it is closed.
  for (TopExp_Explorer shell(shape, TopAbs_SHELL, TopAbs_SOLID); shell.More(); shell.Next()) {
    // Shells that the file does not declare closed, such as plain surface bodies, may be open and
    // are left out.
    if (!document.IsEntityOfType(shell.Current(), "StepShape_ClosedShell")) continue;
    const int free = FreeEdgeCount(shell.Current());
    // The flag false records that no solid encloses this shell, which changes the wording of the
    // message.
    if (free != 0) open.push_back(OpenShell{shell.Current(), false, free});
  }
  return open;
}

namespace {

int FreeEdgeCount(const TopoDS_Shape& shell) {
  TopTools_IndexedDataMapOfShapeListOfShape map;
  TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, map);
  int free = 0;
  for (Standard_Integer i = 1; i <= map.Extent(); ++i) {
    // A cube without its top has four edges with one face each, so the count is 4. A cylinder's
    // seam lists its face twice and is not free. A degenerated edge, such as the pole of a sphere,
    // has no length and needs no second face, so it is excluded.
    if (map(i).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(map.FindKey(i)))) ++free;
  }
  return free;
}

void CheckOpenShells(CheckRun& run) {
  for (int part = run.firstPart; part < run.endPart; ++part) {
    const TopoDS_Shape& shape = run.document.Parts()[static_cast<std::size_t>(part)].shape;
    for (const OpenShell& open : OpenShells(run.document, shape)) {
      run.Tick();
      // The wording follows inSolid; the count is the one OpenShells already took, so the edges
      // are not mapped again.
      run.AddShape(ObjectKind::kShell, open.shell, part, [&](const StepObject& object) {
        return object.Name() + (open.inSolid ? " of a solid" : " (a CLOSED_SHELL of the file)") +
               " is open: " + std::to_string(open.freeEdges) + " free edge(s).";
      });
    }
  }
}

int UniqueFaceCount(const TopTools_ListOfShape& faces) {
  std::vector<const void*> seen;
  for (TopTools_ListIteratorOfListOfShape it(faces); it.More(); it.Next()) {
    // The underlying TShape is compared, which ignores orientation and location. The lists are
    // short, so a linear search will do.
    const void* key = it.Value().TShape().get();
    if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
  }
  return static_cast<int>(seen.size());
}

void CheckNonManifoldEdges(CheckRun& run) {
  for (int part = run.firstPart; part < run.endPart; ++part) {
    const TopTools_IndexedDataMapOfShapeListOfShape& map = run.EdgeFaces(part);
    for (Standard_Integer i = 1; i <= map.Extent(); ++i) {
      run.Tick();
      // A cheap first test on the raw list, whose length can only be equal to or above the number
      // of distinct faces.
      if (map(i).Extent() <= 2) continue;
      const int faces = UniqueFaceCount(map(i));
      // A seam that also touches a second face lists A, A and B: three entries but two faces, so
      // it is not reported.
      if (faces <= 2) continue;
      run.AddShape(ObjectKind::kEdge, map.FindKey(i), part, [&](const StepObject& object) {
        return object.Name() + " is shared by " + std::to_string(faces) + " faces.";
      });
    }
  }
}

// ---- TPO_6: tiny edges; SRF_6: tiny faces ---------------------------------------------------------

// The length of `edge` when it is below `limit` (mm), else a value >= limit. The chord between the end
// vertices is a lower bound of the length: when it reaches the limit the curve is not measured.
double EdgeLengthBelow(const TopoDS_Edge& edge, double limit) {
  TopoDS_Vertex first, last;
  TopExp::Vertices(edge, first, last);
  // A closed edge begins and ends at the same vertex, so its chord of 0 says nothing about its
  // length. A circle of radius 0.0001 mm is measured as about 0.00063 mm.
  if (!first.IsNull() && !last.IsNull() && !first.IsSame(last) &&
      BRep_Tool::Pnt(first).Distance(BRep_Tool::Pnt(last)) >= limit)
    return limit;
  // An edge without a curve cannot be measured; answering the limit keeps it from being reported.
  if (!BRep_Tool::IsGeometric(edge)) return limit;
  BRepAdaptor_Curve curve(edge);
  return GCPnts_AbscissaPoint::Length(curve);
}

void CheckTinyEdges(CheckRun& run) {
  // Converted once, since the shapes are in millimetres while the option is in file units. With an
  // option of 0 nothing is reported, because no length is below 0.
  const double limit = run.Millimetres(run.document.Options().tinyEdge);
  for (int part = run.firstPart; part < run.endPart; ++part) {
    const TopTools_IndexedDataMapOfShapeListOfShape& map = run.EdgeFaces(part);
    for (Standard_Integer i = 1; i <= map.Extent(); ++i) {
      run.Tick();
      const TopoDS_Edge& edge = TopoDS::Edge(map.FindKey(i));
      // A degenerated edge has no length by design, so it would otherwise always count as tiny.
      if (BRep_Tool::Degenerated(edge)) continue;
      const double length = EdgeLengthBelow(edge, limit);
      // The comparison is strict: an edge exactly as long as the limit passes.
      if (length >= limit) continue;
      run.AddShape(ObjectKind::kEdge, edge, part, [&](const StepObject& object) {
        return object.Name() + " is " + Number(length / run.document.UnitInMillimetres()) + " " +
               run.document.UnitName() + " long, below " + Number(run.document.Options().tinyEdge) + ".";
      });
    }
  }
}

// The extent of `face` (its box diagonal, mm) when it may be below `limit`, else `limit`: two vertices
// at least `limit` apart decide without a box.
double FaceExtentBelow(const TopoDS_Face& face, double limit) {
  // Only distances from the first vertex are compared. A pair further apart that this misses costs
  // time but no accuracy, because the box below still decides.
  bool firstSeen = false;
  gp_Pnt first;
  for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
    const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
    if (!firstSeen) {
      first = point;
      firstSeen = true;
    } else if (first.Distance(point) >= limit) {
      return limit;
    }
  }
  Bnd_Box box;
  // The optimal box follows the geometry closely. The two false flags leave out the triangulation
  // and the tolerances, so a loose tolerance cannot make a tiny face look large.
  BRepBndLib::AddOptimal(face, box, Standard_False, Standard_False);
  // A face without a box has no extent to judge and counts as not tiny.
  if (box.IsVoid()) return limit;
  // SquareExtent is the squared diagonal: sides of 0.0003, 0.0004 and 0 mm give about 0.0005 mm.
  return std::sqrt(box.SquareExtent());
}

void CheckTinyFaces(CheckRun& run) {
  const double limit = run.Millimetres(run.document.Options().tinyFace);
  for (int part = run.firstPart; part < run.endPart; ++part) {
    const TopoDS_Shape& shape = run.document.Parts()[static_cast<std::size_t>(part)].shape;
    TopTools_IndexedMapOfShape faces;
    // The indexed map holds a face once even when two solids of the part share it, so it is
    // reported once.
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (Standard_Integer i = 1; i <= faces.Extent(); ++i) {
      run.Tick();
      const double extent = FaceExtentBelow(TopoDS::Face(faces(i)), limit);
      if (extent >= limit) continue;
      run.AddShape(ObjectKind::kFace, faces(i), part, [&](const StepObject& object) {
        return object.Name() + " spans " + Number(extent / run.document.UnitInMillimetres()) + " " +
               run.document.UnitName() + ", below " + Number(run.document.Options().tinyFace) + ".";
      });
    }
  }
}

// ---- HLA_1: tolerances ----------------------------------------------------------------------------

void CheckTolerances(CheckRun& run) {
  const double limit = run.Millimetres(run.document.Options().maxTolerance);
  ShapeAnalysis_ShapeTolerance analysis;
  for (int part = run.firstPart; part < run.endPart; ++part) {
    run.Tick();
    const TopoDS_Shape& shape = run.document.Parts()[static_cast<std::size_t>(part)].shape;
    // Mode 1 asks for the largest tolerance in the shape. When even that is within the limit, the
    // three searches below are spared; a tolerance equal to the limit is accepted.
    if (analysis.Tolerance(shape, 1) <= limit) continue;
    // Faces and edges over the limit are told; a vertex only when none of its edges is.
    std::set<const void*> toldVertices;
    // Both sets start empty for each part, so a shape used by two parts is told once in each.
    std::set<const void*> told;
    const struct {
      TopAbs_ShapeEnum type;
      ObjectKind kind;
    } kTypes[] = {{TopAbs_FACE, ObjectKind::kFace},
                  {TopAbs_EDGE, ObjectKind::kEdge},
                  {TopAbs_VERTEX, ObjectKind::kVertex}};
    // The order matters: edges must come before vertices, because they fill toldVertices.
    for (const auto& type : kTypes) {
      Handle(TopTools_HSequenceOfShape) over = analysis.OverTolerance(shape, limit, type.type);
      for (Standard_Integer i = 1; !over.IsNull() && i <= over->Length(); ++i) {
        run.Tick();
        const TopoDS_Shape& sub = over->Value(i);
        if (!told.insert(sub.TShape().get()).second) continue;  // listed once per orientation
        // A vertex's tolerance is at least that of its edges, so a loose edge brings loose
        // vertices with it. Telling them as well would repeat one defect up to three times.
        if (type.type == TopAbs_VERTEX && toldVertices.count(sub.TShape().get()) != 0) continue;
        if (type.type == TopAbs_EDGE) {
          for (TopExp_Explorer v(sub, TopAbs_VERTEX); v.More(); v.Next())
            toldVertices.insert(v.Current().TShape().get());
        }
        // BRep_Tool has a separate overload for each type, so the sub-shape must be cast before it
        // is asked.
        const double tolerance = type.type == TopAbs_FACE   ? BRep_Tool::Tolerance(TopoDS::Face(sub))
                                 : type.type == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(sub))
                                                            : BRep_Tool::Tolerance(TopoDS::Vertex(sub));
        run.AddShape(type.kind, sub, part, [&](const StepObject& object) {
          return object.Name() + " has tolerance " + Number(tolerance / run.document.UnitInMillimetres()) +
                 " " + run.document.UnitName() + ", above " + Number(run.document.Options().maxTolerance) +
                 ".";
        });
      }
    }
  }
}

// ---- HLA_4: wires ---------------------------------------------------------------------------------

// True when each edge of `wire`, in its stored order, ends where the next one starts (a cheap test;
// ShapeAnalysis_Wire confirms what it doubts).
bool IsConnectedInOrder(const TopoDS_Wire& wire) {
  TopoDS_Vertex firstStart, previousEnd;
  bool first = true;
  // The wire's own orientation is left out. With it, a reversed wire holding a-b and b-c would be
  // read as b-a and c-b, and a sound chain would look broken.
  for (TopoDS_Iterator it(wire, Standard_False); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_EDGE) continue;
    const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
    // The edge's orientation is applied, so a reversed edge starts at its stored last vertex.
    const TopoDS_Vertex start = TopExp::FirstVertex(edge, Standard_True);
    const TopoDS_Vertex end = TopExp::LastVertex(edge, Standard_True);
    if (first) {
      firstStart = start;
      first = false;
    } else if (!previousEnd.IsSame(start)) {
      return false;
    }
    previousEnd = end;
  }
  // The last edge must return to the first start, so an open wire fails. A wire without edges
  // passes.
  return first || previousEnd.IsSame(firstStart);
}

// The wire defect of `wire` on `face`, or "" when there is none.
std::string WireDefect(const TopoDS_Wire& wire, const TopoDS_Face& face, bool selfIntersectionSuspected) {
  // Most sound wires stop here, before the costlier analysis is set up.
  if (IsConnectedInOrder(wire) && !selfIntersectionSuspected) return std::string();
  ShapeAnalysis_Wire analysis(wire, face, Precision::Confusion());
  // The order is judged first: a wire that has both defects is told as out of order only.
  if (!IsConnectedInOrder(wire) && analysis.CheckOrder()) return "its edges are out of order";
  // Asked only on suspicion, because the test compares the edges with one another and is slow on
  // long wires.
  if (selfIntersectionSuspected && analysis.CheckSelfIntersection()) return "it intersects itself";
  return std::string();
}

void CheckWires(CheckRun& run) {
  // The file's own loops: the reader reorders a loop's edges, so the defect shows only in the file.
  for (const StepLoopDefect& loop : run.document.DisorderedLoops()) {
    run.Tick();
    // The list covers the whole document, so loops outside the range are dropped here, as are
    // those without a wire to point at.
    if (loop.part < run.firstPart || loop.part >= run.endPart || loop.wire.IsNull()) continue;
    // Once a part is marked as rewritten, the loop order in the file is no longer held against it.
    if (run.document.Parts()[static_cast<std::size_t>(loop.part)].rewritten) continue;
    run.AddShape(ObjectKind::kWire, loop.wire, loop.part, [&](const StepObject& object) {
      return object.Name() + ": the EDGE_LOOP #" + std::to_string(loop.entity) +
             " lists its edges out of order (the reader reordered them).";
    });
  }
  for (int part = run.firstPart; part < run.endPart; ++part) {
    const TopoDS_Shape& shape = run.document.Parts()[static_cast<std::size_t>(part)].shape;
    const BRepCheck_Analyzer& analyzer = run.Analyzer(part);
    // Read once for the part: when it is valid, no face needs to be asked.
    const bool valid = analyzer.IsValid();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (Standard_Integer i = 1; i <= faces.Extent(); ++i) {
      run.Tick();
      const TopoDS_Face& face = TopoDS::Face(faces(i));
      for (TopoDS_Iterator it(face, Standard_False); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_WIRE) continue;
        const TopoDS_Wire& wire = TopoDS::Wire(it.Value());
        // Self-intersection is looked for only on faces the analyzer rejects; in a valid part just
        // the edge order is examined.
        const bool suspected = !valid && !analyzer.IsValid(face);
        const std::string defect = WireDefect(wire, face, suspected);
        if (defect.empty()) continue;
        run.AddShape(ObjectKind::kWire, wire, part, [&](const StepObject& object) {
          return object.Name() + " of face #" + std::to_string(run.document.EntityOf(face)) + ": " + defect +
                 ".";
        });
      }
    }
  }
}

// ---- PST_7, PST_2, PST_0, PST_5: references and products ------------------------------------------

void CheckReferences(CheckRun& run) {
  // The index is needed twice, for the record and for the object that stands for it in the report.
  // References belong to the document and not to a part, so the part range does not apply.
  for (int i = 0; i < static_cast<int>(run.document.References().size()); ++i) {
    const StepReference& reference = run.document.References()[static_cast<std::size_t>(i)];
    if (reference.exists) continue;
    StepObject* object = run.document.ReferenceObject(i);
    run.Add(object,
            object->Name() + ": the file '" + reference.file + "' does not exist beside the document.");
  }
}

void CheckProductNames(CheckRun& run) {
  for (int i = 0; i < static_cast<int>(run.document.Products().size()); ++i) {
    // Only a truly empty name counts; a name of blanks is not empty and passes.
    if (!run.document.Products()[static_cast<std::size_t>(i)].name.empty()) continue;
    StepObject* object = run.document.ProductObject(i);
    run.Add(object, "The PRODUCT #" + std::to_string(object->Entity()) + " has an empty name.");
  }
}

void CheckDuplicateProducts(CheckRun& run) {
  // Maps each name to the entity number of the first product that holds it.
  std::map<std::string, long> first;
  for (int i = 0; i < static_cast<int>(run.document.Products().size()); ++i) {
    const StepProduct& product = run.document.Products()[static_cast<std::size_t>(i)];
    // Empty names belong to PST_2; without this test, two nameless products would also be told as
    // duplicates.
    if (product.name.empty()) continue;
    // emplace leaves an existing entry untouched. With the same name at #10, #20 and #30, two
    // violations result and both point to #10.
    const auto inserted = first.emplace(product.name, product.entity);
    if (inserted.second) continue;
    StepObject* object = run.document.ProductObject(i);
    run.Add(object,
            object->Name() + " has the name of the PRODUCT #" + std::to_string(inserted.first->second) + ".");
  }
}

void CheckEmptyNodes(CheckRun& run) {
  for (int i = 0; i < static_cast<int>(run.document.Products().size()); ++i) {
    const StepProduct& product = run.document.Products()[static_cast<std::size_t>(i)];
    // Any one of geometry, components or an external reference is enough to make a node non-empty.
    // Products outside the structure are not judged.
    if (!product.inStructure || product.hasGeometry || product.hasComponents || product.external) continue;
    StepObject* object = run.document.ProductObject(i);
    run.Add(object,
            object->Name() + " has no geometry, no component and no external reference (an empty shape).");
  }
}

// RunChecks goes through this table from top to bottom, which fixes the order of violations in the
// report. CountPartViolations picks its check from the same table, so both use identical logic.
const struct {
  const char* code;
  void (*check)(CheckRun&);
} kChecks[] = {{"HLA_3", CheckInvalidShapes},
               {"PDS_16", CheckOpenShells},
               {"TPO_11", CheckNonManifoldEdges},
               {"TPO_6", CheckTinyEdges},
               {"SRF_6", CheckTinyFaces},
               {"HLA_1", CheckTolerances},
               {"HLA_4", CheckWires},
               {"PST_7", CheckReferences},
               {"PST_2", CheckProductNames},
               {"PST_0", CheckDuplicateProducts},
               {"PST_5", CheckEmptyNodes}};

}  // namespace

// Answers the number of violations, or -1 with the reason in error. Violations found before a
// failure have already been handed to the report and stay there.
int RunChecks(ZAXCheckReport* report, StepDocument& document, const StepDeadline& deadline,
              std::string& error) {
  CheckRun run(report, document, deadline);
  run.endPart = static_cast<int>(document.Parts().size());
  try {
    for (const auto& check : kChecks) {
      // Tested before the rule is looked at, so a limit that has passed ends the run even when the
      // remaining rules are inactive.
      if (deadline.Passed()) throw DeadlinePassed{check.code};
      // An inactive rule is skipped entirely and adds nothing to the count. Without a report every
      // rule runs.
      if (report != nullptr && report->IsActive(ZAXUnicodeString(check.code)) == 0) continue;
      run.code = check.code;
      check.check(run);
    }
    return run.count;
  } catch (const DeadlinePassed& passed) {
    error = "'" + document.Path() + "': time limit of " + Number(deadline.Seconds()) +
            " s passed while checking (rule " + passed.where + ")";
  } catch (const Standard_Failure& failure) {
    error = "'" + document.Path() + "': a shape could not be analysed by rule " + run.code + ": " +
            failure.DynamicType()->Name() + " " +
            (failure.GetMessageString() != nullptr ? failure.GetMessageString() : "");
  } catch (const std::exception& failure) {
    error = "'" + document.Path() + "': rule " + run.code + " failed: " + failure.what();
  } catch (...) {
    error = "'" + document.Path() + "': rule " + run.code + " failed with an unknown exception";
  }
  return -1;
}

// Each call builds a fresh run with empty caches, so a count taken after a part has changed sees
// the new shape. Without a report no shape objects are made. An unknown code matches no check and
// gives 0.
int CountPartViolations(StepDocument& document, const std::string& code, int part) {
  StepDeadline none(0);
  CheckRun run(nullptr, document, none);
  run.code = code;
  run.firstPart = part;
  // The range holds exactly one part; the caller must pass a valid index, since it is not tested
  // here. Reference and product rules still count over the whole document.
  run.endPart = part + 1;
  for (const auto& check : kChecks) {
    if (code == check.code) check.check(run);
  }
  return run.count;
}

// Reads the fixable column of kRules, so TPO_11, PST_7 and PST_5 give 0, as does an unknown code.
int CanCleanCode(const std::string& code) {
  const ZAXRuleModuleRule* rule = FindRule(code);
  return rule != nullptr && rule->fixable != 0 ? 1 : 0;
}

}  // namespace zax_step

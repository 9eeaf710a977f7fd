// The cleaners of the STEP module: Open CASCADE's healing on a copy of the part, kept only when the
// result passes the rule again, is valid (when the part was), keeps its solids and keeps its volume
// within what the repair may change. A repair that fails leaves the part as it was and says so.
#include "ZAXStepOcctGuid.h"  // first: see there

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeAnalysis_ShapeTolerance.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeFix_FixSmallFace.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <ShapeFix_Shell.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeFix_Wire.hxx>
#include <ShapeFix_Wireframe.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <algorithm>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "ZAXCheckReport.h"
#include "ZAXStepRules.h"

namespace zax_step {
namespace {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, type, map);
  return map.Extent();
}

double VolumeOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

double AreaOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return props.Mass();
}

// A candidate repair of one part: the healed shape, or a reason why there is none.
struct Repair {
  TopoDS_Shape shape;
  std::string failure;     // set when the healing could not be done
  std::string done;        // what the healing changed, for the clean message
  double volumeSlack = 0;  // the volume change (mm3) that the repair may make; < 0: not compared
  int solidsMade = 0;      // solids the repair made of lone shells (the solid count may grow by that)
};

// ---- the healers: each works on `copy`, a deep copy of the part, and answers the candidate ---------

Repair HealInvalid(const TopoDS_Shape& copy, double, const std::vector<TopoDS_Shape>&) {
  Repair repair;
  Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(copy);
  fix->Perform();
  repair.shape = fix->Shape();
  repair.done = "healed with ShapeFix_Shape";
  repair.volumeSlack = -1;  // an invalid solid has no volume to keep
  return repair;
}

// The solid of `copy` that holds `shell`, or a null shape for a lone shell.
TopoDS_Shape SolidHolding(const TopoDS_Shape& copy, const TopoDS_Shape& shell) {
  for (TopExp_Explorer solid(copy, TopAbs_SOLID); solid.More(); solid.Next()) {
    for (TopoDS_Iterator it(solid.Current()); it.More(); it.Next()) {
      if (it.Value().IsSame(shell)) return solid.Current();
    }
  }
  return TopoDS_Shape();
}

// A closed solid from `shell`: sewn, its planar holes filled, oriented. Null with `failure` set when
// sewing gives no shell. `filled` counts the faces added.
TopoDS_Shape CloseShell(const TopoDS_Shape& shell, double tolerance, int& filled, std::string& failure) {
  BRepBuilderAPI_Sewing sewing(tolerance);
  sewing.Add(shell);
  ShapeAnalysis_FreeBounds bounds(shell, tolerance, Standard_False, Standard_True);
  for (TopExp_Explorer wires(bounds.GetClosedWires(), TopAbs_WIRE); wires.More(); wires.Next()) {
    BRepBuilderAPI_MakeFace face(TopoDS::Wire(wires.Current()), Standard_True);
    if (!face.IsDone()) continue;
    sewing.Add(face.Face());
    ++filled;
  }
  sewing.Perform();
  TopExp_Explorer sewn(sewing.SewedShape(), TopAbs_SHELL);
  if (!sewn.More()) {
    failure = "sewing gave no shell";
    return TopoDS_Shape();
  }
  Handle(ShapeFix_Shell) fixShell = new ShapeFix_Shell(TopoDS::Shell(sewn.Current()));
  fixShell->Perform();
  TopExp_Explorer fixed(fixShell->Shape(), TopAbs_SHELL);
  if (!fixed.More()) {
    failure = "the sewn shell could not be oriented";
    return TopoDS_Shape();
  }
  ShapeFix_Solid makeSolid;
  return makeSolid.SolidFromShell(TopoDS::Shell(fixed.Current()));
}

// Sews the open shells `targets` of `copy`, fills their planar holes and makes each a solid, in place
// of the solid that held it or of the lone shell.
Repair HealOpenShells(const TopoDS_Shape& copy, double tolerance, const std::vector<TopoDS_Shape>& targets) {
  Repair repair;
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
  int filled = 0;
  for (const TopoDS_Shape& shell : targets) {
    const TopoDS_Shape solid = CloseShell(shell, tolerance, filled, repair.failure);
    if (solid.IsNull()) return repair;
    const TopoDS_Shape holder = SolidHolding(copy, shell);
    reshape->Replace(holder.IsNull() ? shell : holder, solid);
    repair.solidsMade += holder.IsNull() ? 1 : 0;
  }
  repair.shape = reshape->Apply(copy);
  repair.done = "sewed " + std::to_string(targets.size()) +
                " open shell(s) with BRepBuilderAPI_Sewing, filled " + std::to_string(filled) +
                " planar hole(s) and made solid(s) of them";
  repair.volumeSlack = -1;  // an open solid has no volume to keep
  return repair;
}

Repair HealTinyEdges(const TopoDS_Shape& copy, double limit, const std::vector<TopoDS_Shape>&) {
  Repair repair;
  ShapeFix_Wireframe wireframe(copy);
  wireframe.SetPrecision(limit);
  wireframe.ModeDropSmallEdges() = Standard_True;
  (void)wireframe.FixSmallEdges();  // the result is checked below, not by this status
  (void)wireframe.FixWireGaps();
  TopoDS_Shape shape = wireframe.Shape();
  repair.done = "merged the tiny edges with their neighbours (ShapeFix_Wireframe)";
  ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
  unify.Build();
  repair.shape = unify.Shape();
  repair.done += " and unified the faces and edges they split (ShapeUpgrade_UnifySameDomain)";
  repair.volumeSlack = limit * AreaOf(copy);
  return repair;
}

Repair HealTinyFaces(const TopoDS_Shape& copy, double limit, const std::vector<TopoDS_Shape>&) {
  Repair repair;
  ShapeFix_FixSmallFace fix;
  fix.Init(copy);
  fix.SetPrecision(limit);
  fix.SetMaxTolerance(limit);
  fix.Perform();
  Handle(ShapeFix_Shape) shapeFix = new ShapeFix_Shape(fix.FixShape());
  shapeFix->Perform();
  repair.shape = shapeFix->Shape();
  repair.done = "removed the tiny faces (ShapeFix_FixSmallFace, then ShapeFix_Shape)";
  repair.volumeSlack = limit * AreaOf(copy);
  return repair;
}

// Refits each planar face of `shape` that has an edge over `limit` to the plane of its boundary, when
// that boundary is planar within `limit` and parallel to the face; answers the shape and the count.
TopoDS_Shape RefitPlanarFaces(const TopoDS_Shape& shape, double limit, int& refitted) {
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (Standard_Integer i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face face = TopoDS::Face(faces(i));
    bool loose = false;
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More() && !loose; edge.Next())
      loose = BRep_Tool::Tolerance(TopoDS::Edge(edge.Current())) > limit;
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (!loose || plane.IsNull()) continue;
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    const TopoDS_Wire outer = BRepTools::OuterWire(forward);
    BRepLib_FindSurface fit(outer, limit, Standard_True);
    if (!fit.Found()) continue;
    Handle(Geom_Plane) fitted = Handle(Geom_Plane)::DownCast(fit.Surface());
    if (fitted.IsNull()) continue;
    gp_Pln fittedPlane = fitted->Pln();
    fittedPlane.Transform(fit.Location().Transformation());
    const gp_Ax3 old = plane->Position();
    if (!fittedPlane.Axis().IsParallel(old.Axis(), 1e-9)) continue;
    BRepBuilderAPI_MakeFace rebuilt(gp_Pln(gp_Ax3(fittedPlane.Location(), old.Direction(), old.XDirection())),
                                    outer, Standard_True);
    for (TopoDS_Iterator wire(forward, Standard_False); wire.More(); wire.Next()) {
      if (wire.Value().ShapeType() == TopAbs_WIRE && !wire.Value().IsSame(outer))
        rebuilt.Add(TopoDS::Wire(wire.Value()));
    }
    if (!rebuilt.IsDone()) continue;
    // The edges keep no curve on the old surface: a stale one would hold their tolerance up.
    ShapeBuild_Edge edges;
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next())
      edges.RemovePCurve(TopoDS::Edge(edge.Current()), face);
    reshape->Replace(face, rebuilt.Face().Oriented(face.Orientation()));
    ++refitted;
  }
  return refitted > 0 ? reshape->Apply(shape) : shape;
}

// Moves each vertex of `shape` whose tolerance is over `limit` to the point nearest to the curves of
// its edges (alternating projections from the vertex), and sets the edges' ranges to end there, when
// every curve passes within `limit` of that point; answers how many moved. Changes `shape` in place
// (it is the cleaner's copy).
int MoveLooseVertices(const TopoDS_Shape& shape, double limit) {
  TopTools_IndexedDataMapOfShapeListOfShape vertexEdges;
  TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
  BRep_Builder builder;
  int moved = 0;
  for (Standard_Integer i = 1; i <= vertexEdges.Extent(); ++i) {
    const TopoDS_Vertex& vertex = TopoDS::Vertex(vertexEdges.FindKey(i));
    if (BRep_Tool::Tolerance(vertex) <= limit) continue;
    struct End {
      TopoDS_Edge edge;
      Handle(Geom_Curve) curve;
      bool first;
      double parameter;
    };
    std::vector<End> ends;
    for (TopTools_ListIteratorOfListOfShape it(vertexEdges(i)); it.More(); it.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
      double f = 0, l = 0;
      Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, f, l);  // located copy when the edge has a location
      if (curve.IsNull() || BRep_Tool::Degenerated(edge)) continue;
      TopoDS_Vertex first, last;
      TopExp::Vertices(edge, first, last);
      if (first.IsSame(last)) continue;
      ends.push_back(End{edge, curve, first.IsSame(vertex), first.IsSame(vertex) ? f : l});
    }
    if (ends.size() < 2) continue;
    gp_Pnt point = BRep_Tool::Pnt(vertex);
    double spread = 0;
    for (int iteration = 0; iteration < 50; ++iteration) {
      gp_XYZ sum(0, 0, 0);
      spread = 0;
      for (End& end : ends) {
        GeomAPI_ProjectPointOnCurve projection(point, end.curve);
        if (projection.NbPoints() == 0) return moved;
        end.parameter = projection.LowerDistanceParameter();
        sum += projection.NearestPoint().XYZ();
        spread = std::max(spread, projection.LowerDistance());
      }
      point = gp_Pnt(sum / static_cast<double>(ends.size()));
    }
    if (spread > limit) continue;
    builder.UpdateVertex(vertex, point, std::max(2 * spread, Precision::Confusion()));
    for (const End& end : ends) {
      double f = 0, l = 0;
      (void)BRep_Tool::Range(end.edge, f, l);
      if (end.first)
        f = end.parameter;
      else
        l = end.parameter;
      builder.Range(end.edge, f, l);  // the curves and pcurves alike; SameParameter is checked after
      builder.SameParameter(end.edge, Standard_False);
    }
    ++moved;
  }
  return moved;
}

Repair HealTolerances(const TopoDS_Shape& copy, double limit, const std::vector<TopoDS_Shape>&) {
  Repair repair;
  ShapeAnalysis_ShapeTolerance analysis;
  const double before = analysis.Tolerance(copy, 1);
  int refitted = 0;
  TopoDS_Shape refit = RefitPlanarFaces(copy, limit, refitted);
  const int moved = MoveLooseVertices(refit, limit);
  ShapeFix_ShapeTolerance limiter;
  (void)limiter.LimitTolerance(refit, Precision::Confusion(), limit);
  Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(refit);
  fix->SetMaxTolerance(limit);
  fix->Perform();
  repair.shape = fix->Shape();
  const double after = analysis.Tolerance(repair.shape, 1);
  if (after > limit * (1 + 1e-9)) {
    repair.failure = "the geometry deviates by " + Number(after) + " mm, more than the threshold allows" +
                     (refitted > 0 ? " after refitting " + std::to_string(refitted) + " planar face(s)" : "");
    return repair;
  }
  repair.done =
      (refitted > 0 ? "refitted " + std::to_string(refitted) + " planar face(s) to their boundary, " : "") +
      (moved > 0 ? "moved " + std::to_string(moved) + " loose vertex(es) onto their edges' ends, " : "") +
      "limited the tolerances to " + Number(limit) + " mm (ShapeFix_ShapeTolerance; largest was " +
      Number(before) + " mm, now " + Number(after) + " mm)";
  // The shape was only known within its old tolerance: the volume may move within that band.
  repair.volumeSlack = before * AreaOf(copy);
  return repair;
}

Repair HealWires(const TopoDS_Shape& copy, double, const std::vector<TopoDS_Shape>&) {
  Repair repair;
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape();
  int fixedWires = 0;
  for (TopExp_Explorer face(copy, TopAbs_FACE); face.More(); face.Next()) {
    for (TopoDS_Iterator wire(face.Current(), Standard_False); wire.More(); wire.Next()) {
      if (wire.Value().ShapeType() != TopAbs_WIRE) continue;
      ShapeFix_Wire fix(TopoDS::Wire(wire.Value()), TopoDS::Face(face.Current()), Precision::Confusion());
      const bool reordered = fix.FixReorder();
      const bool connected = fix.FixConnected();
      const bool untangled = fix.FixSelfIntersection();
      if (!reordered && !connected && !untangled) continue;
      reshape->Replace(wire.Value(), fix.Wire());
      ++fixedWires;
    }
  }
  repair.shape = reshape->Apply(copy);
  repair.done = fixedWires > 0
                    ? "reordered and reconnected " + std::to_string(fixedWires) + " wire(s) (ShapeFix_Wire)"
                    : "is written anew with the wire order that ShapeFix_Wire gave it when read";
  return repair;
}

using Healer = Repair (*)(const TopoDS_Shape&, double, const std::vector<TopoDS_Shape>&);

const struct {
  const char* code;
  Healer heal;
  double StepOptions::*threshold;  // the option whose value (in mm) the healer gets; null: tolerance
} kHealers[] = {{"HLA_3", HealInvalid, nullptr},
                {"PDS_16", HealOpenShells, &StepOptions::maxTolerance},
                {"TPO_6", HealTinyEdges, &StepOptions::tinyEdge},
                {"SRF_6", HealTinyFaces, &StepOptions::tinyFace},
                {"HLA_1", HealTolerances, &StepOptions::maxTolerance},
                {"HLA_4", HealWires, nullptr}};

// Why `after` may not replace `before` for `code` ("" when it may).
std::string Refusal(StepDocument& document, const std::string& code, int part, const TopoDS_Shape& before,
                    const Repair& repair) {
  if (repair.shape.IsNull()) return "the healing gave no shape";
  if (CountOf(repair.shape, TopAbs_SOLID) != CountOf(before, TopAbs_SOLID) + repair.solidsMade)
    return "the healing changed the number of solids";
  const bool wasValid = BRepCheck_Analyzer(before).IsValid();
  if ((wasValid || code == "HLA_3") && !BRepCheck_Analyzer(repair.shape).IsValid())
    return "the healed shape is not valid";
  if (repair.volumeSlack >= 0 && CountOf(before, TopAbs_SOLID) > 0) {
    const double v0 = VolumeOf(before);
    const double v1 = VolumeOf(repair.shape);
    if (std::fabs(v1 - v0) > repair.volumeSlack + 1e-6 * std::fabs(v0))
      return "the healing would change the volume from " + Number(v0) + " to " + Number(v1) + " mm3";
  }
  StepPart& entry = document.Parts()[static_cast<std::size_t>(part)];
  const StepPart kept = entry;
  entry.shape = repair.shape;  // checked in place as the cleaner would store it, then put back
  entry.rewritten = true;
  int left = 0;
  try {
    left = CountPartViolations(document, code, part);
  } catch (...) {
    entry = kept;
    throw;
  }
  entry = kept;
  if (left != 0) return std::to_string(left) + " violation(s) of " + code + " would remain";
  return std::string();
}

// Heals part `part` for `code` once; answers the clean message. Later objects of the same code and part
// answer the message of that repair.
std::string HealPart(StepDocument& document, const std::string& code, int part,
                     const std::string& objectName) {
  const auto key = std::make_pair(code, part);
  const auto earlier = document.PartRepairs().find(key);
  if (earlier != document.PartRepairs().end()) return objectName + ": " + earlier->second;
  Healer heal = nullptr;
  double threshold = Precision::Confusion();
  for (const auto& healer : kHealers) {
    if (code != healer.code) continue;
    heal = healer.heal;
    if (healer.threshold != nullptr)
      threshold = document.Options().*healer.threshold * document.UnitInMillimetres();
  }
  if (heal == nullptr) return objectName + ": no repair is known for " + code + "; left as it was.";
  const TopoDS_Shape before = document.Parts()[static_cast<std::size_t>(part)].shape;
  BRepBuilderAPI_Copy copier(before, Standard_True, Standard_False);
  std::vector<TopoDS_Shape> targets;
  if (code == "PDS_16") {
    for (const OpenShell& open : OpenShells(document, before))
      targets.push_back(copier.ModifiedShape(open.shell));
  }
  const Repair repair = heal(copier.Shape(), threshold, targets);
  std::string result;
  if (!repair.failure.empty()) {
    result = "not repaired (" + repair.failure + "); the part was left as it was.";
  } else if (const std::string refusal = Refusal(document, code, part, before, repair); !refusal.empty()) {
    result = "not repaired (" + refusal + "); the part was left as it was.";
  } else if (std::string error; !document.ReplacePartShape(part, repair.shape, error)) {
    result = "not repaired (" + error + "); the part was left as it was.";
  } else {
    result = "part '" + document.Parts()[static_cast<std::size_t>(part)].name + "' " + repair.done + ".";
  }
  document.PartRepairs()[key] = result;
  return objectName + ": " + result;
}

// A name for product `index` that no other product holds, from `base`.
std::string UniqueProductName(StepDocument& document, int index, const std::string& base) {
  auto taken = [&](const std::string& name) {
    for (int i = 0; i < static_cast<int>(document.Products().size()); ++i) {
      if (i != index && document.Products()[static_cast<std::size_t>(i)].name == name) return true;
    }
    return false;
  };
  if (!taken(base)) return base;
  for (int n = 2;; ++n) {
    const std::string candidate = base + "-" + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

std::string RenameProduct(StepDocument& document, const StepObject& object, const std::string& code) {
  StepProduct& product = document.Products()[static_cast<std::size_t>(object.Index())];
  if (code == "PST_2" && !product.name.empty()) return object.Name() + ": already named; nothing to repair.";
  if (product.label.IsNull())
    return object.Name() + ": not repaired (the product has no label in the XCAF document); left as it was.";
  const std::string old = product.name;
  const std::string base = code == "PST_2" ? (product.id.empty() ? document.Stem() : product.id) : old;
  const std::string name = UniqueProductName(document, object.Index(), base);
  if (name == old) return object.Name() + ": the name is already unique; nothing to repair.";
  document.RenameProduct(object.Index(), name);
  return "Renamed the PRODUCT #" + std::to_string(product.entity) + " from '" + old + "' to '" + name + "'.";
}

std::string CleanMessage(StepObject& object, const std::string& code) {
  StepDocument* document = object.Document();
  if (document == nullptr) return object.Name() + ": its document is gone; nothing repaired.";
  if (object.Kind() == ObjectKind::kProduct) {
    if (code == "PST_2" || code == "PST_0") return RenameProduct(*document, object, code);
    return object.Name() + ": no repair is known for " + code + "; left as it was.";
  }
  if (object.Part() < 0 || object.Part() >= static_cast<int>(document->Parts().size()))
    return object.Name() + ": no part holds it; left as it was.";
  return HealPart(*document, code, object.Part(), object.Name());
}

}  // namespace

HRESULT CleanObject(StepObject& object, ZAXCheckReport& report) {
  HRESULT result = S_OK;
  if (report.GetCurrentIndex() != 0) {
    const std::string code = report.GetCurrentCode().ConvertToChar();
    std::string message;
    try {
      message = CleanMessage(object, code);
    } catch (const Standard_Failure& failure) {
      message = object.Name() + ": Open CASCADE failed while healing (" + failure.DynamicType()->Name() +
                "); left as it was.";
      result = S_FALSE;
    } catch (...) {
      message = object.Name() + ": the healing failed; left as it was.";
      result = S_FALSE;
    }
    report.AddCleanMessage(ZAXUnicodeString(message));
  }
  // The call was carried out, also when the repair was refused (the clean line says so).
  report.ConfirmCleanCall();
  return result;
}

HRESULT StepObject::CanClean(const ZAXUnicodeString& code, int& canClean) {
  canClean = CanCleanCode(code.ConvertToChar());
  return S_OK;
}

HRESULT StepObject::Clean(ZAXCheckReport* report) {
  if (report == nullptr) return E_FAIL;
  return CleanObject(*this, *report);
}

}  // namespace zax_step

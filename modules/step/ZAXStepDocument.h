// Internal to the STEP module: a STEP file read into an XCAF document, and the checked objects of it.
//
// A StepDocument is a ZAXDocument component that owns the XCAF document read by STEPCAFControl_Reader
// (product structure, names, colours, layers and external references kept), the reader's work session
// (so that shapes can be traced back to the STEP entities they came from), and the checked objects it
// made. A StepObject is a ZAXICleanObject component for one real thing of the file: a product, a solid,
// a shell, a face, a wire, an edge, a vertex or an external reference. Objects are made on demand, one
// per thing, and owned by the document (one reference each); an object keeps a plain pointer back to its
// document, cleared when the document goes.
//
// Nothing here lets an Open CASCADE exception out: every function that calls Open CASCADE catches
// Standard_Failure (and anything else) and answers a failure with a reason. Components are used on one
// thread at a time.
#pragma once

#include "ZAXStepOcctGuid.h"  // first: see there

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ZAXDocument.h"
#include "ZAXICleanObject.h"

class TDocStd_Document;
class XSControl_WorkSession;

namespace zax_step {

class StepDocument;

// What a checked object is.
enum class ObjectKind { kProduct, kReference, kShape, kSolid, kShell, kFace, kWire, kEdge, kVertex };

// The lower-case word for `kind` in object names ("face").
const char* KindName(ObjectKind kind);

// The module's options, from ZAXRuleModuleSettings (thresholds are in the file's length unit).
struct StepOptions {
  double tinyEdge = 1e-3;       // an edge shorter than this is tiny
  double tinyFace = 1e-3;       // a face whose extent (box diagonal) is below this is tiny
  double maxTolerance = 1e-2;   // a vertex, edge or face tolerance above this is too large
  double timeLimitSeconds = 0;  // per document (load, check or save); 0 for none
};

// Reads "tiny-edge=", "tiny-face=" and "max-tolerance=" from `options` (null-terminated, may be null)
// into `parsed`; keys it does not know are ignored. False, with `error` naming the option, when a known
// key has no positive number.
bool ParseOptions(const char* const* options, StepOptions& parsed, std::string& error);

// A wall-clock limit; Passed() is false forever when made with 0 seconds.
class StepDeadline {
 public:
  explicit StepDeadline(double seconds);
  bool Passed() const;
  double Seconds() const { return _seconds; }

 private:
  double _seconds;
  std::chrono::steady_clock::time_point _end;
};

// One product of the file (a PRODUCT entity with its definition).
struct StepProduct {
  std::string name;            // the PRODUCT's name as the file has it, or as a cleaner renamed it
  std::string id;              // the PRODUCT's id
  long entity = 0;             // STEP entity number of the PRODUCT (#n)
  TDF_Label label;             // its label in the XCAF document; null when the reader made none
  bool hasGeometry = false;    // its definition gave a shape with at least one sub-shape
  bool hasComponents = false;  // it is the parent of an assembly usage
  bool external = false;       // its geometry is in another file (a document reference)
  bool inStructure = false;    // used as a component or given a shape (not, say, a material's record)
};

// One external reference of the file (a DOCUMENT_FILE naming another file).
struct StepReference {
  std::string file;      // the file name as written in the reference
  std::string resolved;  // the path looked up beside the document
  bool exists = false;
  long entity = 0;   // STEP entity number of the DOCUMENT_FILE
  int product = -1;  // the product it belongs to, or -1
};

// One part of the document: a simple-shape label of the XCAF document whose shape this file holds.
struct StepPart {
  TDF_Label label;
  TopoDS_Shape shape;
  std::string name;        // the label's name, else the file stem
  bool rewritten = false;  // its shape was replaced by a cleaner: the file's entities no longer describe it
};

// An EDGE_LOOP of the file whose oriented edges do not follow each other (the reader reorders them).
struct StepLoopDefect {
  long entity = 0;    // the EDGE_LOOP's number
  TopoDS_Shape wire;  // the wire read from it; null when the reader kept none
  int part = -1;      // the part holding that wire, or -1
};

// A checked thing of a STEP file. Created by StepDocument::ObjectFor and friends; owned by the document.
class StepObject final : public ZAXICleanObject {
 public:
  StepObject(StepDocument* document, ObjectKind kind, std::string name, long entity, long line,
             TopoDS_Shape shape, int part, int index);
  StepObject(const StepObject&) = delete;
  StepObject& operator=(const StepObject&) = delete;

  // Answers IID_ZAXICleanObject with this object, then what the base answers.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  const char* IsA() const override { return "ZAXStepObject"; }
  int IsAKindOf(const char* className) const override;

  // 1 when a cleaner of the module repairs `code`.
  HRESULT CanClean(const ZAXUnicodeString& code, int& canClean) override;
  // Runs the module's cleaner of the pair being cleaned (ZAXStepRules.cpp); always confirms the call.
  HRESULT Clean(ZAXCheckReport* report) override;

  StepDocument* Document() const { return _document; }
  ObjectKind Kind() const { return _kind; }
  // "<product> <kind> #<entity>", stable for the same file.
  const std::string& Name() const { return _name; }
  long Entity() const { return _entity; }  // 0 when unknown
  long Line() const { return _line; }      // 0 when unknown
  const TopoDS_Shape& Shape() const { return _shape; }
  int Part() const { return _part; }    // index of the part holding the shape, -1 for none
  int Index() const { return _index; }  // product or reference index, -1 for shapes

 private:
  friend class StepDocument;
  ~StepObject() override = default;

  StepDocument* _document;
  ObjectKind _kind;
  std::string _name;
  long _entity;
  long _line;
  TopoDS_Shape _shape;
  int _part;
  int _index;
};

// A STEP file read into an XCAF document, with its products, references, parts and checked objects.
class StepDocument final : public ZAXDocument {
 public:
  // Reads `path`. Answers a new document with one reference, the caller's, whose modified state is
  // clear; or null with `error` naming the file (and what failed). Stops when `deadline` passes.
  static StepDocument* Load(const std::string& path, const StepOptions& options, const StepDeadline& deadline,
                            std::string& error);

  // Writes the document into `path` (which exists, empty): an unmodified document is copied byte for
  // byte from `originalPath`; a modified one is written by STEPCAFControl_Writer in the file's own
  // schema, in millimetres, names, colours and layers kept. False with `error` on failure.
  bool Save(const std::string& path, const std::string& originalPath, std::string& error);

  const std::string& Path() const { return _path; }
  // The file name without folder and extension.
  std::string Stem() const;
  const std::string& Schema() const { return _schema; }  // "AP203", "AP214IS" or "AP242DIS"
  // Millimetres per length unit of the file (the shapes are held in millimetres).
  double UnitInMillimetres() const { return _unitMM; }
  const std::string& UnitName() const { return _unitName; }
  const StepOptions& Options() const { return _options; }

  std::vector<StepProduct>& Products() { return _products; }
  std::vector<StepReference>& References() { return _references; }
  std::vector<StepPart>& Parts() { return _parts; }

  // The 1-based line of the file where entity #`entity` starts; 0 when unknown.
  long LineOf(long entity) const;
  // The number of the STEP entity that `shape` was read from (any location); 0 when unknown.
  long EntityOf(const TopoDS_Shape& shape);
  // True when `shape` was read from an entity of the STEP type `type` (Open CASCADE's class name,
  // "StepShape_ClosedShell").
  bool IsEntityOfType(const TopoDS_Shape& shape, const char* type);

  // The object for `shape` of part `part` as a thing of `kind`, made on first request. No reference is
  // added for the caller (the document owns it).
  StepObject* ObjectFor(ObjectKind kind, const TopoDS_Shape& shape, int part);
  // The object of product `index` / reference `index`, made on first request; no reference added.
  StepObject* ProductObject(int index);
  StepObject* ReferenceObject(int index);

  // The EDGE_LOOPs of the file whose edges are out of order, found once from the STEP model.
  const std::vector<StepLoopDefect>& DisorderedLoops();

  // Replaces the shape of part `part` in the XCAF document and marks the document modified.
  // False with `error` when Open CASCADE refuses.
  bool ReplacePartShape(int part, const TopoDS_Shape& shape, std::string& error);
  // Renames product `index` (and its label) and marks the document modified.
  void RenameProduct(int index, const std::string& name);

  // What the cleaners already did for (code, part): the clean message of that part's repair, which
  // healed every violation of the code on the part at once.
  std::map<std::pair<std::string, int>, std::string>& PartRepairs() { return _partRepairs; }

  // Answers IID_ZAXDocument and the base interfaces; the document itself has no cleaner.
  const char* IsA() const override { return "ZAXStepDocument"; }
  int IsAKindOf(const char* className) const override;

 private:
  explicit StepDocument(std::string path);
  ~StepDocument() override;
  struct Session;

  // Steps of Load; each answers false with `error` set.
  bool Read(const StepDeadline& deadline, std::string& error);
  void ScanText();
  void CollectProducts();
  void CollectParts();
  void BuildEntityMap();

  std::string _path;
  std::string _schema = "AP214IS";
  std::string _unitName = "MM";
  double _unitMM = 1.0;
  StepOptions _options;
  std::unique_ptr<Session> _session;
  std::vector<StepProduct> _products;
  std::vector<StepReference> _references;
  std::vector<StepPart> _parts;
  std::unordered_map<long, long> _lines;  // entity number -> line
  bool _entityMapBuilt = false;
  bool _loopsChecked = false;
  std::vector<StepLoopDefect> _disorderedLoops;
  struct Entity {
    long number;
    const void* entity;  // the Standard_Transient of the model, kept alive by the session
  };
  std::unordered_map<const void*, Entity> _entities;                  // TShape -> entity
  std::map<std::tuple<int, const void*, int>, StepObject*> _objects;  // (kind, TShape, part)
  std::map<std::pair<int, int>, StepObject*> _namedObjects;           // (kind, index)
  std::map<std::pair<std::string, int>, std::string> _partRepairs;
};

}  // namespace zax_step

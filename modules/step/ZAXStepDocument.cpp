// The STEP document: reading with STEPCAFControl_Reader, the entity-to-line scan, the checked objects
// and writing with STEPCAFControl_Writer.
#include "ZAXStepDocument.h"

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Message_ProgressIndicator.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPConstruct_ExternRefs.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_DocumentFile.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionWithAssociatedDocuments.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_CharacterizedDefinition.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepShape_Edge.hxx>
#include <StepShape_EdgeLoop.hxx>
#include <StepShape_OrientedEdge.hxx>
#include <StepShape_Vertex.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zax_step {
namespace {

// The progress indicator handed to Open CASCADE where it accepts one: it asks to stop once the
// document's deadline has passed and shows nothing.
class DeadlineProgress final : public Message_ProgressIndicator {
 public:
  // Keeps a reference, not a copy, so the deadline has to outlive the indicator. Read meets this
  // because the deadline belongs to its caller and the indicator is a local handle.
  explicit DeadlineProgress(const StepDeadline& deadline) : _deadline(deadline) {}
  // Open CASCADE polls this during a transfer. A deadline of zero seconds answers false at every
  // poll, so the transfer then runs without a limit.
  Standard_Boolean UserBreak() override { return _deadline.Passed(); }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  const StepDeadline& _deadline;
};

// Open CASCADE prints its translation messages on the standard output by default; the batch tool's
// output is its own, so the module removes that printer once.
void SilenceOpenCascade() {
  // The initialiser of a function-local static runs once per process, also when several threads
  // arrive together, so Load and Save can both call this without removing printers again.
  static const bool silenced = [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return true;
  }();
  (void)silenced;
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Millimetres per unit and the writer's unit name for a length unit name of FileUnits.
bool UnitFromName(const std::string& name, double& mm, std::string& writerName) {
  // British and American spellings are listed separately. An unknown name answers false and leaves
  // both out-parameters as they were, so the caller's defaults stay in force.
  static const struct {
    const char* name;
    double mm;
    const char* writer;
  } kUnits[] = {{"millimetre", 1.0, "MM"},  {"centimetre", 10.0, "CM"}, {"metre", 1000.0, "M"},
                {"micrometre", 1e-3, "UM"}, {"kilometre", 1e6, "KM"},   {"inch", 25.4, "INCH"},
                {"foot", 304.8, "FT"},      {"mile", 1609344.0, "MI"},  {"millimeter", 1.0, "MM"},
                {"centimeter", 10.0, "CM"}, {"meter", 1000.0, "M"}};
  // The table is in lower case, so the name is lowered before comparing: "INCH" becomes "inch" and
  // gives 25.4 and "INCH".
  const std::string lower = Lower(name);
  for (const auto& unit : kUnits) {
    if (lower == unit.name) {
      mm = unit.mm;
      writerName = unit.writer;
      return true;
    }
  }
  return false;
}

// Optional STEP strings arrive as null handles. They become empty strings here, so callers have
// just one kind of missing name to test for.
std::string Ascii(const Handle(TCollection_HAsciiString) & text) {
  return text.IsNull() ? std::string() : std::string(text->ToCString());
}

// A label without a name attribute answers an empty string, which CollectParts takes as the sign
// to fall back to the file's stem.
std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return std::string();
  return TCollection_AsciiString(name->Get()).ToCString();
}

// A compound can be non-null and still hold nothing, so the null test alone would count an empty
// product as having geometry.
bool HasSubShape(const TopoDS_Shape& shape) { return !shape.IsNull() && TopoDS_Iterator(shape).More(); }

}  // namespace

// The words go into the object names that ObjectFor builds. There is no default label, so a
// compiler that checks enum switches can point at a kind added later; the final return serves
// values outside the listed ones.
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kProduct:
      return "product";
    case ObjectKind::kReference:
      return "reference";
    case ObjectKind::kShape:
      return "shape";
    case ObjectKind::kSolid:
      return "solid";
    case ObjectKind::kShell:
      return "shell";
    case ObjectKind::kFace:
      return "face";
    case ObjectKind::kWire:
      return "wire";
    case ObjectKind::kEdge:
      return "edge";
    case ObjectKind::kVertex:
      return "vertex";
  }
  return "object";
}

// The list ends at a null pointer and may itself be null. Entries without '=' and unknown keys are
// skipped silently. The first bad value stops the parsing, and fields set by earlier entries keep
// their new values; a repeated key takes its last value.
bool ParseOptions(const char* const* options, StepOptions& parsed, std::string& error) {
  static const struct {
    const char* key;
    double StepOptions::*field;
  } kKeys[] = {{"tiny-edge", &StepOptions::tinyEdge},
               {"tiny-face", &StepOptions::tinyFace},
               {"max-tolerance", &StepOptions::maxTolerance}};
  for (int i = 0; options != nullptr && options[i] != nullptr; ++i) {
    const std::string option = options[i];
    // The split is at the first '=', so "tiny-edge=0.01" gives the key "tiny-edge" and the value
    // "0.01", while a second '=' stays in the value and makes the number invalid.
    const auto equal = option.find('=');
    if (equal == std::string::npos) continue;
    const std::string key = option.substr(0, equal);
    const std::string value = option.substr(equal + 1);
    for (const auto& known : kKeys) {
      if (key != known.key) continue;
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      // Testing *end refuses trailing text such as "0.01mm". Writing !(number > 0) instead of
      // number <= 0 also refuses NaN, for which both comparisons are false, and the upper bound
      // refuses infinity.
      if (value.empty() || end == nullptr || *end != '\0' || !(number > 0) || number > 1e30) {
        error = "module option '" + option + "': a positive number is expected";
        return false;
      }
      parsed.*known.field = number;
    }
  }
  return true;
}

// Zero, negative and NaN limits all become 0, which means no limit. The end time is computed from
// _seconds, and members are initialised in declaration order, so _seconds must be declared before
// _end.
StepDeadline::StepDeadline(double seconds)
    : _seconds(seconds > 0 ? seconds : 0),
      _end(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(_seconds))) {}

// The steady clock is unaffected by changes to the system time, so adjusting the clock during a
// read neither shortens nor extends the limit.
bool StepDeadline::Passed() const { return _seconds > 0 && std::chrono::steady_clock::now() > _end; }

// ---- StepObject ------------------------------------------------------------------------------------

StepObject::StepObject(StepDocument* document, ObjectKind kind, std::string name, long entity, long line,
                       TopoDS_Shape shape, int part, int index)
    : _document(document),
      _kind(kind),
      _name(std::move(name)),
      _entity(entity),
      _line(line),
      _shape(std::move(shape)),
      _part(part),
      _index(index) {}

// A successful answer carries a reference that the caller has to release. The cast comes before
// the conversion to void* so that the pointer is that of the interface, whatever the layout of the
// base classes.
HRESULT StepObject::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_FAIL;
  if (iid == IID_ZAXICleanObject) {
    *object = static_cast<ZAXICleanObject*>(this);
    AddRef();
    return S_OK;
  }
  return ZAXICleanObject::QueryInterface(iid, object);
}

// Answers for the class itself and for its interface by name; other names, and null, go on to the
// base class.
int StepObject::IsAKindOf(const char* className) const {
  if (className != nullptr &&
      (std::strcmp(className, "ZAXStepObject") == 0 || std::strcmp(className, "ZAXICleanObject") == 0))
    return 1;
  return ZAXICleanObject::IsAKindOf(className);
}

// ---- StepDocument ------------------------------------------------------------------------------------

struct StepDocument::Session {
  // These handles keep the XCAF document, the STEP model and the transfer results alive after the
  // reader in Read has gone. The entity pointers kept for later lookups stay valid because the
  // model is held here.
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shapeTool;
  Handle(XSControl_WorkSession) workSession;
  Handle(StepData_StepModel) model;
  Handle(Transfer_TransientProcess) process;
};

StepDocument::StepDocument(std::string path) : ZAXDocument(1), _path(std::move(path)) {}

// Each object map owns one reference to its objects. The back pointer is cleared before Release,
// since Release may destroy the object, and an object that survives then finds a null document, as
// the cleaner checks before it repairs.
StepDocument::~StepDocument() {
  for (auto& entry : _objects) {
    entry.second->_document = nullptr;  // an object still held elsewhere outlives its document
    entry.second->Release();
  }
  for (auto& entry : _namedObjects) {
    entry.second->_document = nullptr;
    entry.second->Release();
  }
  // The session is null when reading stopped before the transfer, and its document handle may be
  // null too. Nothing may escape from a destructor, hence the catch-all.
  try {
    if (_session != nullptr && !_session->document.IsNull()) {
      Handle(TDocStd_Application) application =
          Handle(TDocStd_Application)::DownCast(_session->document->Application());
      if (!application.IsNull()) application->Close(_session->document);
    }
  } catch (...) {
    // Closing an XCAF document has nothing left to report; the handles release the rest.
  }
}

int StepDocument::IsAKindOf(const char* className) const {
  if (className != nullptr && std::strcmp(className, "ZAXStepDocument") == 0) return 1;
  return ZAXDocument::IsAKindOf(className);
}

// For "data/bracket.stp" this is "bracket". It stands in wherever the file supplies no name for a
// part or owner.
std::string StepDocument::Stem() const { return std::filesystem::path(_path).stem().string(); }

// On success the caller receives the reference created by new; on failure the answer is null and
// error tells why. The order of the steps matters: Read makes the session that the others use, and
// CollectParts looks at the references that CollectProducts found.
StepDocument* StepDocument::Load(const std::string& path, const StepOptions& options,
                                 const StepDeadline& deadline, std::string& error) {
  SilenceOpenCascade();
  StepDocument* document = new StepDocument(path);
  document->_options = options;
  try {
    if (document->Read(deadline, error)) {
      document->ScanText();
      document->CollectProducts();
      document->CollectParts();
      // The text scan and the two collecting steps do not look at the deadline themselves, so the
      // time they took is judged here.
      if (!deadline.Passed()) {
        // A freshly read document counts as unchanged, which lets Save copy the original file
        // instead of translating it again.
        document->SetDirty(0);
        return document;
      }
      error =
          "'" + path + "': time limit of " + std::to_string(deadline.Seconds()) + " s passed while reading";
    }
  } catch (const Standard_Failure& failure) {
    error = "'" + path + "': Open CASCADE failed while reading: " + failure.DynamicType()->Name() + " " +
            (failure.GetMessageString() != nullptr ? failure.GetMessageString() : "");
  } catch (const std::exception& failure) {
    error = "'" + path + "': reading failed: " + failure.what();
  } catch (...) {
    error = "'" + path + "': reading failed with an unknown exception";
  }
  // Every failure ends here, whether reported by Read, by the deadline or by an exception.
  // Releasing, rather than deleting, respects the reference count.
  document->Release();
  return nullptr;
}

// Parses the file, translates it into an XCAF document and keeps the handles the later steps need.
// When it fails after the session was made, the session stays with the document and the destructor
// closes it.
bool StepDocument::Read(const StepDeadline& deadline, std::string& error) {
  std::error_code code;
  // The overload with an error code answers false on file system errors instead of throwing, so an
  // unreachable path gets the same message as a missing one.
  if (!std::filesystem::is_regular_file(_path, code)) {
    error = "'" + _path + "': no such STEP file";
    return false;
  }
  STEPCAFControl_Reader reader;
  // These modes must be on before the transfer. Colours, names, layers and properties left out
  // here would not be in the document, and Save could not write them back.
  reader.SetColorMode(Standard_True);
  reader.SetNameMode(Standard_True);
  reader.SetLayerMode(Standard_True);
  reader.SetPropsMode(Standard_True);
  // This call parses the text and builds the STEP model; shapes come only with the transfer. It
  // gets no progress indicator, so the deadline can be tested only after it returns.
  const IFSelect_ReturnStatus status = reader.ReadFile(_path.c_str());
  if (status != IFSelect_RetDone) {
    error = "'" + _path + "': not a readable STEP file (" +
            (status == IFSelect_RetVoid ? "no data" : "syntax or structure error") + ")";
    return false;
  }
  if (deadline.Passed()) {
    error =
        "'" + _path + "': time limit of " + std::to_string(deadline.Seconds()) + " s passed while reading";
    return false;
  }
  _session = std::make_unique<Session>();
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", _session->document);
  // The indicator lets the deadline interrupt the translation itself, which can be the long part
  // for a large model.
  Handle(DeadlineProgress) progress = new DeadlineProgress(deadline);
  const bool transferred = reader.Transfer(_session->document, progress->Start());
  // Tested before the transfer's result, because a transfer stopped by the indicator may also
  // report failure and would then be blamed on the STEP data.
  if (deadline.Passed()) {
    error =
        "'" + _path + "': time limit of " + std::to_string(deadline.Seconds()) + " s passed while reading";
    return false;
  }
  if (!transferred) {
    error = "'" + _path + "': the STEP data could not be translated into shapes";
    return false;
  }
  _session->shapeTool = XCAFDoc_DocumentTool::ShapeTool(_session->document->Main());
  _session->workSession = reader.ChangeReader().WS();
  // DownCast gives null when the session's model is missing or of another kind. That case is
  // refused below, so the later steps can use the model and process without testing them.
  _session->model = Handle(StepData_StepModel)::DownCast(_session->workSession->Model());
  _session->process = _session->workSession->TransferReader()->TransientProcess();
  if (_session->model.IsNull() || _session->process.IsNull()) {
    error = "'" + _path + "': the reader kept no STEP model";
    return false;
  }
  TColStd_SequenceOfAsciiString lengths, angles, solidAngles;
  reader.ChangeReader().FileUnits(lengths, angles, solidAngles);
  // Only the first length unit of the file counts. With no unit, or a name that UnitFromName does
  // not know, _unitMM and _unitName keep their initial values.
  if (lengths.Length() > 0) (void)UnitFromName(lengths.First().ToCString(), _unitMM, _unitName);
  return true;
}

// One pass over the text: the line of every entity instance "#n =" outside strings and comments, and
// the schema named by FILE_SCHEMA.
void StepDocument::ScanText() {
  // Binary mode leaves line endings untouched. Lines are counted by '\n' alone, so a CRLF file
  // gives the same numbers as one with LF.
  std::ifstream in(_path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t n = text.size();
  // The map gets about one entry per entity, so reserving up front avoids repeated rehashing on
  // large files.
  _lines.reserve(static_cast<std::size_t>(_session->model->NbEntities()) + 16);
  long line = 1;
  bool inString = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    // Newlines are tested before the string state, so a line break inside a string still advances
    // the count.
    if (c == '\n') {
      ++line;
    } else if (inString) {
      if (c == '\'') inString = false;  // a doubled quote reopens at once on the next character
    } else if (c == '\'') {
      inString = true;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      for (i += 2; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i) line += text[i] == '\n' ? 1 : 0;
      ++i;
    } else if (c == '#') {
      std::size_t j = i + 1;
      long number = 0;
      // The bound stops the number from growing without limit on a long run of digits. Digits left
      // over fail the '=' test below, so such a run is not recorded.
      while (j < n && text[j] >= '0' && text[j] <= '9' && number < 1000000000L)
        number = number * 10 + (text[j++] - '0');
      std::size_t k = j;
      while (k < n && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r')) ++k;
      if (j > i + 1 && k < n && text[k] == '=') _lines.emplace(number, line);
      // Goes back to the last digit, so the outer loop resumes right after the number and handles
      // what follows normally. Without digits j - 1 equals i and the scan simply moves on.
      i = j - 1;
    }
  }
  // Only the 200 characters from the keyword on are examined, so a schema name mentioned elsewhere
  // in the data does not decide the result.
  const auto schemaAt = text.find("FILE_SCHEMA");
  const std::string header = schemaAt == std::string::npos ? std::string() : text.substr(schemaAt, 200);
  const std::string upper = [&] {
    std::string u = header;
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return u;
  }();
  // CONFIG_CONTROL_DESIGN is the schema name of AP203 and does not contain the protocol number, so
  // both spellings are tested. The chosen value is what Save hands to the writer as its schema.
  if (upper.find("CONFIG_CONTROL_DESIGN") != std::string::npos || upper.find("AP203") != std::string::npos) {
    _schema = "AP203";
  } else if (upper.find("AP242") != std::string::npos) {
    _schema = "AP242DIS";
  } else {
    // This is also the answer when the header names no schema or one not tested above.
    _schema = "AP214IS";
  }
}

// The products of the file from its STEP model: names, assembly usages, geometry and references.
void StepDocument::CollectProducts() {
  // Works in two passes over the model, because an assembly usage or a shape definition may stand
  // after the product definition it refers to. The first pass gathers the roles, the second builds
  // the products from them.
  const Handle(StepData_StepModel)& model = _session->model;
  std::set<const Standard_Transient*> parents;
  // Definitions that take part in the product structure: used as components, or given a shape.
  std::set<const Standard_Transient*> structural;
  const Standard_Integer count = model->NbEntities();
  for (Standard_Integer i = 1; i <= count; ++i) {
    const Handle(Standard_Transient)& entity = model->Value(i);
    Handle(StepRepr_NextAssemblyUsageOccurrence) usage =
        Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(entity);
    // In a usage the relating definition is the assembly and the related one its component. Both
    // count as part of the structure in the end, since the second pass also consults the parents.
    if (!usage.IsNull()) {
      if (!usage->RelatingProductDefinition().IsNull())
        parents.insert(usage->RelatingProductDefinition().get());
      if (!usage->RelatedProductDefinition().IsNull())
        structural.insert(usage->RelatedProductDefinition().get());
      continue;
    }
    Handle(StepRepr_ProductDefinitionShape) shape = Handle(StepRepr_ProductDefinitionShape)::DownCast(entity);
    // A product definition shape may describe something else, such as a usage occurrence.
    // ProductDefinition() is then null and the entity gives no definition to record.
    if (!shape.IsNull() && !shape->Definition().ProductDefinition().IsNull())
      structural.insert(shape->Definition().ProductDefinition().get());
  }
  // The maps hold indices rather than pointers to entries, because _products may move its elements
  // as it grows.
  std::map<const Standard_Transient*, int> byProduct;
  std::map<const Standard_Transient*, int> byDefinition;
  for (Standard_Integer i = 1; i <= count; ++i) {
    Handle(StepBasic_ProductDefinition) definition =
        Handle(StepBasic_ProductDefinition)::DownCast(model->Value(i));
    if (definition.IsNull() || definition->Formation().IsNull()) continue;
    // A document's record (the file of an external reference), not a product of the structure.
    if (definition->IsKind(STANDARD_TYPE(StepBasic_ProductDefinitionWithAssociatedDocuments))) continue;
    Handle(StepBasic_Product) product = definition->Formation()->OfProduct();
    if (product.IsNull()) continue;
    // Several definitions can belong to one product. They share a single entry, so each product is
    // listed once and the flags below are combined with "or" over its definitions.
    auto found = byProduct.find(product.get());
    if (found == byProduct.end()) {
      StepProduct entry;
      entry.name = Ascii(product->Name());
      entry.id = Ascii(product->Id());
      entry.entity = model->IdentLabel(product);
      _products.push_back(entry);
      found = byProduct.emplace(product.get(), static_cast<int>(_products.size()) - 1).first;
    }
    // This reference is taken after the push_back above; one taken earlier could dangle when the
    // vector reallocates.
    StepProduct& entry = _products[static_cast<std::size_t>(found->second)];
    byDefinition[definition.get()] = found->second;
    const TopoDS_Shape shape = TransferBRep::ShapeResult(_session->process, definition);
    entry.hasGeometry = entry.hasGeometry || HasSubShape(shape);
    entry.hasComponents = entry.hasComponents || parents.count(definition.get()) != 0;
    entry.inStructure =
        entry.inStructure || structural.count(definition.get()) != 0 || parents.count(definition.get()) != 0;
    TDF_Label label;
    // The first label found for a product is kept, and later definitions do not replace it.
    // Renaming writes the new name to this label.
    if (entry.label.IsNull() && !shape.IsNull() && _session->shapeTool->FindShape(shape, label))
      entry.label = label;
  }
  STEPConstruct_ExternRefs references(_session->workSession);
  references.LoadExternRefs();
  // File names in references are taken relative to the folder of this file: "arm.stp" named by
  // "/data/top.stp" resolves to "/data/arm.stp". An absolute name replaces the folder, as the path
  // operator defines.
  const std::filesystem::path folder = std::filesystem::path(_path).parent_path();
  for (Standard_Integer i = 1; i <= references.NbExternRefs(); ++i) {
    StepReference reference;
    reference.file = references.FileName(i) != nullptr ? references.FileName(i) : "";
    reference.resolved = (folder / reference.file).string();
    std::error_code code;
    reference.exists = !reference.file.empty() && std::filesystem::is_regular_file(reference.resolved, code);
    if (!references.DocFile(i).IsNull()) reference.entity = model->IdentLabel(references.DocFile(i));
    // An owner is found only among the definitions accepted above. Otherwise the reference is
    // still listed, without a product, and its product index keeps its initial value.
    const auto owner = byDefinition.find(references.ProdDef(i).get());
    if (owner != byDefinition.end()) {
      reference.product = owner->second;
      _products[static_cast<std::size_t>(owner->second)].external = true;
    }
    _references.push_back(reference);
  }
}

// The parts: simple-shape labels whose shape was read from this file (not from a referenced one).
void StepDocument::CollectParts() {
  // Parts are known elsewhere by their position in _parts, as in checked objects and loop defects,
  // so the order made here must not change afterwards.
  TDF_LabelSequence labels;
  _session->shapeTool->GetShapes(labels);
  for (Standard_Integer i = 1; i <= labels.Length(); ++i) {
    const TDF_Label& label = labels.Value(i);
    // An assembly's components have labels of their own, so taking the assembly too would check
    // the same geometry twice.
    if (_session->shapeTool->IsAssembly(label)) continue;
    const TopoDS_Shape shape = _session->shapeTool->GetShape(label);
    if (shape.IsNull()) continue;
    // The entity test applies only when the file has references. Without them all geometry is its
    // own, and a shape that no entity maps to directly is still kept as a part.
    if (!_references.empty() && EntityOf(shape) == 0) continue;  // geometry of another file
    StepPart part;
    part.label = label;
    part.shape = shape;
    part.name = LabelName(label);
    if (part.name.empty()) part.name = Stem();
    _parts.push_back(part);
  }
}

// Built on the first lookup and then reused. The key is the TShape, which ignores location and
// orientation, so a moved or reversed instance still leads to its entity. When several entities
// gave the same TShape, the first mapped one stays.
void StepDocument::BuildEntityMap() {
  _entityMapBuilt = true;
  const Handle(Transfer_TransientProcess)& process = _session->process;
  const Standard_Integer count = process->NbMapped();
  _entities.reserve(static_cast<std::size_t>(count));
  for (Standard_Integer i = 1; i <= count; ++i) {
    const TopoDS_Shape shape = TransferBRep::ShapeResult(process->MapItem(i));
    if (shape.IsNull()) continue;
    _entities.emplace(shape.TShape().get(),
                      Entity{_session->model->IdentLabel(process->Mapped(i)), process->Mapped(i).get()});
  }
}

// Line numbers start at 1, so 0 can stand for an entity whose line is unknown.
long StepDocument::LineOf(long entity) const {
  const auto found = _lines.find(entity);
  return found == _lines.end() ? 0 : found->second;
}

// Answers 0 when no entity of the file produced the shape's TShape, for instance for geometry
// created by a repair.
long StepDocument::EntityOf(const TopoDS_Shape& shape) {
  if (shape.IsNull() || _session == nullptr) return 0;
  if (!_entityMapBuilt) BuildEntityMap();
  const auto found = _entities.find(shape.TShape().get());
  return found == _entities.end() ? 0 : found->second.number;
}

// Compares the exact name of the entity's dynamic class, so an entity of a derived class does not
// match the name of its base.
bool StepDocument::IsEntityOfType(const TopoDS_Shape& shape, const char* type) {
  if (shape.IsNull() || _session == nullptr || type == nullptr) return false;
  if (!_entityMapBuilt) BuildEntityMap();
  const auto found = _entities.find(shape.TShape().get());
  if (found == _entities.end()) return false;
  const Standard_Transient* entity = static_cast<const Standard_Transient*>(found->second.entity);
  return std::strcmp(entity->DynamicType()->Name(), type) == 0;
}

// Answers the same object for repeated requests and keeps ownership of it; a caller that holds on
// to it needs a reference of its own. The part is in the key because two parts can share one
// TShape. The object stores the shape, so the address in the key cannot be reused while the entry
// exists.
StepObject* StepDocument::ObjectFor(ObjectKind kind, const TopoDS_Shape& shape, int part) {
  const auto key =
      std::make_tuple(static_cast<int>(kind), static_cast<const void*>(shape.TShape().get()), part);
  const auto found = _objects.find(key);
  if (found != _objects.end()) return found->second;
  const long entity = EntityOf(shape);
  std::string name = part >= 0 && part < static_cast<int>(_parts.size())
                         ? _parts[static_cast<std::size_t>(part)].name
                         : Stem();
  // Part "bracket" with a face from entity 57 becomes "bracket face #57". A shape without an
  // entity gets no number.
  name += std::string(" ") + KindName(kind);
  if (entity != 0) name += " #" + std::to_string(entity);
  StepObject* object = new StepObject(this, kind, name, entity, LineOf(entity), shape, part, -1);
  _objects.emplace(key, object);
  return object;
}

// The index must be valid, as it is not checked. The kind is in the key because products and
// references share this map and both count from 0. The name is fixed at the first request, so a
// later rename does not alter it.
StepObject* StepDocument::ProductObject(int index) {
  const auto key = std::make_pair(static_cast<int>(ObjectKind::kProduct), index);
  const auto found = _namedObjects.find(key);
  if (found != _namedObjects.end()) return found->second;
  const StepProduct& product = _products[static_cast<std::size_t>(index)];
  const std::string name = "product '" + product.name + "' #" + std::to_string(product.entity);
  StepObject* object = new StepObject(this, ObjectKind::kProduct, name, product.entity,
                                      LineOf(product.entity), TopoDS_Shape(), -1, index);
  _namedObjects.emplace(key, object);
  return object;
}

StepObject* StepDocument::ReferenceObject(int index) {
  const auto key = std::make_pair(static_cast<int>(ObjectKind::kReference), index);
  const auto found = _namedObjects.find(key);
  if (found != _namedObjects.end()) return found->second;
  const StepReference& reference = _references[static_cast<std::size_t>(index)];
  // A negative product index marks a reference without a known owner, which is then named after
  // the file.
  std::string owner =
      reference.product >= 0 ? _products[static_cast<std::size_t>(reference.product)].name : Stem();
  const std::string name = owner + " reference '" + reference.file + "' #" + std::to_string(reference.entity);
  StepObject* object = new StepObject(this, ObjectKind::kReference, name, reference.entity,
                                      LineOf(reference.entity), TopoDS_Shape(), -1, index);
  _namedObjects.emplace(key, object);
  return object;
}

namespace {

// True when each oriented edge of `loop` starts where the previous one ends, and the last ends where
// the first starts (vertices compared as entities of the file).
bool IsLoopInOrder(const Handle(StepShape_EdgeLoop) & loop) {
  const Standard_Integer count = loop->NbEdgeList();
  const Standard_Transient* firstStart = nullptr;
  const Standard_Transient* previousEnd = nullptr;
  for (Standard_Integer i = 1; i <= count; ++i) {
    const Handle(StepShape_OrientedEdge) oriented = loop->EdgeListValue(i);
    if (oriented.IsNull() || oriented->EdgeElement().IsNull()) return true;  // nothing to judge by
    const Handle(StepShape_Edge)& edge = oriented->EdgeElement();
    // A reversed oriented edge runs from the edge's end to its start. With edges 1-2 forward, 3-2
    // reversed and 3-1 forward, the walk is 1 to 2, 2 to 3, 3 to 1, and the loop is in order.
    const Standard_Transient* start = (oriented->Orientation() ? edge->EdgeStart() : edge->EdgeEnd()).get();
    const Standard_Transient* end = (oriented->Orientation() ? edge->EdgeEnd() : edge->EdgeStart()).get();
    if (i == 1) {
      firstStart = start;
    } else if (start != previousEnd) {
      return false;
    }
    previousEnd = end;
  }
  // The closing test also covers a loop of one edge, whose start and end must then be the same
  // vertex. An empty loop counts as in order.
  return count == 0 || previousEnd == firstStart;
}

}  // namespace

// The model is searched once and the result kept for later calls. It reads the STEP entities
// rather than the shapes, because the translation may already have reordered the wires.
const std::vector<StepLoopDefect>& StepDocument::DisorderedLoops() {
  if (_loopsChecked || _session == nullptr) return _disorderedLoops;
  _loopsChecked = true;
  const Handle(StepData_StepModel)& model = _session->model;
  std::unordered_map<const void*, int> wireParts;  // filled on the first defect only
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    Handle(StepShape_EdgeLoop) loop = Handle(StepShape_EdgeLoop)::DownCast(model->Value(i));
    if (loop.IsNull() || IsLoopInOrder(loop)) continue;
    // Matching by TShape relies on the parts still holding the shapes that were read, since a
    // repaired part has new wires. For a wire shared by several parts emplace keeps the first
    // part.
    if (wireParts.empty()) {
      for (std::size_t p = 0; p < _parts.size(); ++p) {
        for (TopExp_Explorer wire(_parts[p].shape, TopAbs_WIRE); wire.More(); wire.Next())
          wireParts.emplace(wire.Current().TShape().get(), static_cast<int>(p));
      }
    }
    StepLoopDefect defect;
    defect.entity = model->IdentLabel(loop);
    defect.wire = TransferBRep::ShapeResult(_session->process, loop);
    // A loop that was translated into no wire, or whose wire lies in no part, is still reported;
    // its part index just keeps the initial value.
    const auto part = defect.wire.IsNull() ? wireParts.end() : wireParts.find(defect.wire.TShape().get());
    if (part != wireParts.end()) defect.part = part->second;
    _disorderedLoops.push_back(defect);
  }
  return _disorderedLoops;
}

bool StepDocument::ReplacePartShape(int part, const TopoDS_Shape& shape, std::string& error) {
  try {
    StepPart& entry = _parts.at(static_cast<std::size_t>(part));
    // The label is updated first because this call may throw, and the entry must then still hold
    // the old shape. The label is what Save writes, the entry what the checks read, so both have
    // to change together.
    _session->shapeTool->SetShape(entry.label, shape);
    entry.shape = shape;
    entry.rewritten = true;
    // Without the dirty mark Save would copy the original file and the repair would be lost.
    SetDirty(1);
    return true;
  } catch (const Standard_Failure& failure) {
    error = std::string("Open CASCADE refused the new shape: ") + failure.DynamicType()->Name();
  } catch (...) {
    error = "the new shape could not be stored";
  }
  return false;
}

// The entry serves the checks and messages, the label the written file. The true argument makes
// Open CASCADE read the name as UTF-8, so characters outside ASCII survive. An index out of range
// throws from at().
void StepDocument::RenameProduct(int index, const std::string& name) {
  StepProduct& product = _products.at(static_cast<std::size_t>(index));
  product.name = name;
  if (!product.label.IsNull())
    TDataStd_Name::Set(product.label, TCollection_ExtendedString(name.c_str(), true));
  SetDirty(1);
}

// An unchanged document is copied byte for byte, so entity numbers, comments and formatting stay
// as they were. A changed one is translated anew, and its entities may be numbered differently.
bool StepDocument::Save(const std::string& path, const std::string& originalPath, std::string& error) {
  try {
    if (IsDirty() == 0) {
      std::error_code code;
      std::filesystem::copy_file(originalPath, path, std::filesystem::copy_options::overwrite_existing, code);
      if (code) error = "cannot copy '" + originalPath + "' to '" + path + "': " + code.message();
      return !code;
    }
    SilenceOpenCascade();
    STEPCAFControl_Writer writer;  // made first: it initialises the STEP settings set below
    // The writer's settings are process-wide statics of Open CASCADE: set for this file, on this thread.
    // The length unit stays the writer's (millimetres, the unit the shapes are held in): Open CASCADE
    // 7.6 labels the values with write.step.unit without converting them.
    Interface_Static::SetCVal("write.step.schema", _schema.c_str());
    // The same four modes as in Read: whatever is switched off here would be missing from the
    // rewritten file although it was read.
    writer.SetColorMode(Standard_True);
    writer.SetNameMode(Standard_True);
    writer.SetLayerMode(Standard_True);
    writer.SetPropsMode(Standard_True);
    // With STEPControl_AsIs the writer picks the STEP representation from the type of each shape,
    // so a solid is written as a solid and a shell as a shell model.
    if (!writer.Transfer(_session->document, STEPControl_AsIs)) {
      error = "'" + _path + "': the document could not be translated to STEP";
      return false;
    }
    // The transfer above only builds the STEP model in memory; the file is touched here, so a
    // failed translation leaves an existing target as it was.
    if (writer.Write(path.c_str()) != IFSelect_RetDone) {
      error = "'" + path + "': the STEP file could not be written";
      return false;
    }
    return true;
  } catch (const Standard_Failure& failure) {
    error = "'" + _path + "': Open CASCADE failed while writing: " + failure.DynamicType()->Name();
  } catch (const std::exception& failure) {
    error = "'" + _path + "': writing failed: " + failure.what();
  } catch (...) {
    error = "'" + _path + "': writing failed with an unknown exception";
  }
  return false;
}

}  // namespace zax_step

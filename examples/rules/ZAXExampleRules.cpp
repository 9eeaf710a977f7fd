// The example rules and the check engine that runs them.
#include "ZAXExampleRules.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXExampleRuleTable.h"
#include "ZAXSampleDocument.h"

namespace zax_example_internal {
namespace {

using namespace std::string_view_literals;

constexpr const char* kSummary = "ZAXSummaryInformation";

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// Sets `out` to the concatenation of `parts` in the storage it has: a message is built without
// temporary strings, and a message string reused from call to call allocates no more.
void Compose(std::string& out, std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  out.clear();
  out.reserve(size);
  for (const std::string_view part : parts) out += part;
}

// The name characters (A-Z a-z 0-9 . _ -), by byte value: one load per character of every object's
// name instead of a chain of range tests.
struct NameChars {
  bool table[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c) {
      table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    }
  }
};
constexpr NameChars kNameChars;

bool IsNameChar(char c) { return kNameChars.table[static_cast<unsigned char>(c)]; }

bool IsWellFormedName(std::string_view name) {
  if (name.empty()) return false;
  bool all = true;
  for (const char c : name) all &= IsNameChar(c);  // no branch per character: names are short
  return all;
}

// True when `object` is of type `type`: the sizes are compared first, so that an object of another
// type (most objects, for each typed rule) costs no call.
bool IsOfType(const ZAXSampleObject& object, std::string_view type) {
  const std::string& held = object.GetType();
  return held.size() == type.size() && std::string_view(held) == type;
}

// The longest text read without strtod: with up to 64 characters and no exponent, a number's value
// neither overflows nor rounds to zero unless all its digits are zeros.
constexpr std::size_t kPlainNumberMax = 64;

enum class PlainDecimal { kNone, kWhole, kWithPoint };

// kWhole or kWithPoint when `text` is a sign (optional), then digits holding at most one point and at
// least one digit, and nothing else; kNone otherwise. The whole of such a text is what strtod reads of
// it, where the decimal point is '.' when the text holds one.
PlainDecimal ReadPlainDecimal(std::string_view text) {
  std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return PlainDecimal::kNone;
    }
  }
  if (!digit) return PlainDecimal::kNone;
  return point ? PlainDecimal::kWithPoint : PlainDecimal::kWhole;
}

// True when the decimal point of the current locale (what strtod reads) is '.'.
bool DecimalPointIsDot() {
  const char* point = nl_langinfo(RADIXCHAR);
  return point != nullptr && point[0] == '.' && point[1] == '\0';
}

// True when `text` is a whole decimal number (sign, digits, one optional point) as strtod reads it up
// to a NUL; `negative` then tells whether its value is below zero. A short plain number
// (ReadPlainDecimal, kPlainNumberMax) is judged from its characters: below zero when it has a minus
// sign and a digit other than 0, which is what strtod's value says of it (a document's check reads
// every parameter and length, and strtod costs hundreds of instructions a call); any other text
// (blanks before it, a NUL, a long one, a point where the locale's is another) goes to strtod.
bool ReadNumber(std::string_view text, bool& negative) {
  if (text.empty()) return false;
  if (text.size() <= kPlainNumberMax) {
    const PlainDecimal plain = ReadPlainDecimal(text);
    if (plain == PlainDecimal::kWhole || (plain == PlainDecimal::kWithPoint && DecimalPointIsDot())) {
      negative = text[0] == '-' && text.find_first_of("123456789") != std::string_view::npos;
      return true;
    }
  }
  if (text.find_first_of("xXnNiIeE") != std::string_view::npos) return false;
  const std::string terminated(text);  // strtod reads up to a NUL
  char* end = nullptr;
  const double value = std::strtod(terminated.c_str(), &end);
  if (end == nullptr || *end != '\0') return false;
  negative = value < 0;
  return true;
}

// Renames `object`; when it was the only holder of its name, links to it follow the new name. Only
// the objects linking to the old name are visited (the document's link index), so a rename costs the
// number of those links, not the document's size.
void Rename(ZAXSampleDocument& document, ZAXSampleObject& object, const std::string& name) {
  const std::string old = object.GetName().str();
  const bool unique = document.CountNamed(old) == 1;
  object.SetName(name);
  if (!unique) return;
  for (ZAXSampleObject* other : document.ObjectsLinkingTo(old)) {
    std::vector<std::string> roles;
    for (const auto& [role, target] : other->Links()) {
      if (target == old) roles.push_back(role.str());
    }
    if (roles.empty()) continue;
    other->RemoveLinksTo(old);
    for (const std::string& role : roles) other->AddLink(role, name);
  }
}

// ---- DOC_3: the summary information has no title ----
bool DiagnoseSummaryTitle(const ZAXSampleDocument& document, const ZAXSampleObject*,
                          std::string& shortMessage, std::string& message) {
  const ZAXSamplePropertySet* summary = document.GetStore()->Find(kSummary);
  const ZAXSamplePropertyValue* title = summary != nullptr ? summary->Find("Title") : nullptr;
  if (title != nullptr && title->kind == ZAXSamplePropertyValue::kText && !title->text.empty()) return false;
  shortMessage = "Document without a title";
  message = summary == nullptr ? "The document has no property set " + Quoted(kSummary) + "."
                               : "The property set " + Quoted(kSummary) + " has no text property 'Title'.";
  return true;
}

bool RepairSummaryTitle(ZAXSampleDocument& document, ZAXSampleObject*, std::string& message) {
  ZAXSamplePropertySet* summary = document.GetStore()->FindOrCreate(kSummary);
  const ZAXSamplePropertyValue* title = summary->Find("Title");
  if (title != nullptr && title->kind == ZAXSamplePropertyValue::kText && !title->text.empty()) return false;
  ZAXSamplePropertyValue value;
  value.kind = ZAXSamplePropertyValue::kText;
  value.text = document.GetStem();
  summary->Set("Title", value);
  document.SetDirty(1);
  message = "Title set to " + Quoted(value.text) + ".";
  return true;
}

// ---- OBM_10: links to objects the document does not hold ----
bool DiagnoseGhostLinks(const ZAXSampleDocument& document, const ZAXSampleObject* object,
                        std::string& shortMessage, std::string& message) {
  std::string missing;
  const auto& links = object->Links();
  for (std::size_t link = 0; link < links.size(); ++link) {
    if (document.LinkTarget(*object, link) != nullptr) continue;
    const auto& [role, target] = links[link];
    if (!missing.empty()) missing += ", ";
    missing += role;
    missing += " -> '";
    missing += target;
    missing += '\'';
  }
  if (missing.empty()) return false;
  shortMessage = "Link to a missing object";
  Compose(message,
          {"Object '", object->GetName(), "' links to objects the document does not hold: ", missing, "."});
  return true;
}

bool RepairGhostLinks(ZAXSampleDocument& document, ZAXSampleObject* object, std::string& message) {
  // One walk over the links: each ghost found goes with every link to its target, and the walk goes
  // on from where it stood (the links before it resolve and stay, in order).
  int removed = 0;
  const auto& links = object->Links();
  for (std::size_t link = 0; link < links.size();) {
    if (document.LinkTarget(*object, link) != nullptr) {
      ++link;
      continue;
    }
    const int gone = object->RemoveLinksTo(links[link].second);  // at least the link at `link`
    if (gone == 0) ++link;  // never so (the link at `link` has that target): the walk moves on
    removed += gone;
  }
  if (removed == 0) return false;
  Compose(message, {"Removed ", std::to_string(removed), " link(s) to missing objects from '",
                    object->GetName(), "'."});
  return true;
}

// ---- OBM_13: a name already held by an earlier object ----
bool IsLaterDuplicate(const ZAXSampleDocument& document, const ZAXSampleObject* object) {
  return document.FirstNamedAs(*object) != object;
}

bool DiagnoseDuplicateName(const ZAXSampleDocument& document, const ZAXSampleObject* object,
                           std::string& shortMessage, std::string& message) {
  if (!IsLaterDuplicate(document, object)) return false;
  shortMessage = "Duplicate object name";
  Compose(message, {"Object '", object->GetName(), "' of type '", object->GetType(),
                    "' has the name of an earlier object."});
  return true;
}

void PrefetchDuplicateNameRepair(const ZAXSampleDocument& document, const ZAXSampleObject& object) {
  document.PrefetchFreeNameFor(object);
}

bool RepairDuplicateName(ZAXSampleDocument& document, ZAXSampleObject* object, std::string& message) {
  if (!IsLaterDuplicate(document, object)) return false;
  const std::string old = object->GetName().str();
  const std::string name = document.FreeNameFor(*object);
  object->SetName(name);
  Compose(message, {"Renamed duplicate '", old, "' to '", name, "'."});
  return true;
}

// ---- MGN_3: malformed names ----
bool DiagnoseMalformedName(const ZAXSampleDocument&, const ZAXSampleObject* object, std::string& shortMessage,
                           std::string& message) {
  if (IsWellFormedName(object->GetName())) return false;
  shortMessage = "Malformed object name";
  if (object->GetName().empty()) {
    Compose(message, {"An object of type '", object->GetType(), "' has an empty name."});
  } else {
    Compose(message,
            {"Object name '", object->GetName(), "' holds characters other than A-Z a-z 0-9 . _ -."});
  }
  return true;
}

bool RepairMalformedName(ZAXSampleDocument& document, ZAXSampleObject* object, std::string& message) {
  const std::string old = object->GetName().str();
  if (IsWellFormedName(old)) return false;
  std::string base;
  for (char c : old) base += IsNameChar(c) ? c : '_';
  if (base.empty()) base = IsWellFormedName(object->GetType()) ? object->GetType() : std::string("Object");
  const std::string name = document.FreeName(base);
  Rename(document, *object, name);
  Compose(message, {"Renamed '", old, "' to '", name, "'."});
  return true;
}

// ---- KNR_0: a parameter without a numeric value ----
bool DiagnoseParameterValue(const ZAXSampleDocument&, const ZAXSampleObject* object,
                            std::string& shortMessage, std::string& message) {
  if (!IsOfType(*object, "Parameter"sv)) return false;
  const ZAXSampleText* value = object->FindProperty("value");
  bool negative = false;
  if (value != nullptr && ReadNumber(*value, negative)) return false;
  shortMessage = "Parameter without a numeric value";
  if (value == nullptr) {
    Compose(message, {"Parameter '", object->GetName(), "' has no property 'value'."});
  } else {
    Compose(message,
            {"Parameter '", object->GetName(), "' has the value '", *value, "', which is not a number."});
  }
  return true;
}

// ---- PDS_2: a Pad or Pocket with a negative length ----
// The length text of `object` when it is a Pad or Pocket whose length is a number below zero, else null.
const ZAXSampleText* NegativeLength(const ZAXSampleObject* object) {
  if (!IsOfType(*object, "Pad"sv) && !IsOfType(*object, "Pocket"sv)) return nullptr;
  const ZAXSampleText* value = object->FindProperty("length");
  bool negative = false;
  return value != nullptr && ReadNumber(*value, negative) && negative ? value : nullptr;
}

bool DiagnoseNegativeLength(const ZAXSampleDocument&, const ZAXSampleObject* object,
                            std::string& shortMessage, std::string& message) {
  const ZAXSampleText* length = NegativeLength(object);
  if (length == nullptr) return false;
  shortMessage = "Negative feature length";
  Compose(message, {object->GetType(), " '", object->GetName(), "' has the negative length ", *length, "."});
  return true;
}

bool RepairNegativeLength(ZAXSampleDocument&, ZAXSampleObject* object, std::string& message) {
  if (NegativeLength(object) == nullptr) return false;
  const std::string old = object->FindProperty("length")->str();
  const std::string positive = old.substr(1);
  const ZAXSampleText* direction = object->FindProperty("direction");
  const std::string reversed = direction != nullptr && *direction == "reverse" ? "normal" : "reverse";
  object->SetProperty("length", positive);
  object->SetProperty("direction", reversed);
  Compose(message, {"Length of '", object->GetName(), "' set to ", positive, ", direction ", reversed, "."});
  return true;
}

constexpr unsigned kNameNode = ZAXSampleObject::kPrefetchNameNode;
constexpr unsigned kLinksAndNodes = ZAXSampleObject::kPrefetchLinks | ZAXSampleObject::kPrefetchLinkNodes;
constexpr unsigned kProperties = ZAXSampleObject::kPrefetchProperties;

const RuleSpec kRules[] = {
    {{"DOC_3", 2, 1, 1, "Summary information without a title"},
     DiagnoseSummaryTitle,
     RepairSummaryTitle,
     0,
     0},
    {{"OBM_10", 1, 1, 0, "Link to a missing object"},
     DiagnoseGhostLinks,
     RepairGhostLinks,
     kLinksAndNodes,
     kLinksAndNodes},
    {{"OBM_13", 1, 1, 0, "Duplicate object name"},
     DiagnoseDuplicateName,
     RepairDuplicateName,
     kNameNode,
     kNameNode,
     PrefetchDuplicateNameRepair},
    {{"MGN_3", 1, 1, 0, "Malformed object name"}, DiagnoseMalformedName, RepairMalformedName, 0, kNameNode},
    {{"KNR_0", 2, 0, 0, "Parameter without a numeric value"},
     DiagnoseParameterValue,
     nullptr,
     kProperties,
     0},
    {{"PDS_2", 2, 1, 0, "Negative feature length"},
     DiagnoseNegativeLength,
     RepairNegativeLength,
     kProperties,
     kProperties},
};
constexpr int kRuleCount = static_cast<int>(sizeof(kRules) / sizeof(kRules[0]));

}  // namespace

const RuleSpec* FindRule(const std::string& code) {
  for (const RuleSpec& spec : kRules) {
    if (code == spec.description.code) return &spec;
  }
  return nullptr;
}

// [document-level-clean]
std::string CleanDocumentLevel(ZAXSampleDocument& document) {
  // Only the object count: no cleaner adds or removes objects, so the count stays true whichever pair
  // of the run carries this cleaning (a document-level pair sorts first).
  // The document is marked modified only when the count changes, so that a document with nothing
  // to repair is not rewritten.
  ZAXSamplePropertySet* summary = document.GetStore()->FindOrCreate(kSummary);
  ZAXSamplePropertyValue objects;
  objects.number = static_cast<short>(document.Objects().size());
  const ZAXSamplePropertyValue* held = summary->Find("ObjectCount");
  if (held == nullptr || held->kind != objects.kind || held->number != objects.number) {
    summary->Set("ObjectCount", objects);
    document.SetDirty(1);
  }
  return "Summary object count set to " + std::to_string(objects.number) + ".";
}
// [document-level-clean]

// [rule-constructor]
ExampleRule::ExampleRule(const RuleSpec& spec, const std::string& shortMessage, const std::string& message)
    : _spec(spec) {
  _RuleCode = spec.description.code;
  _Severity = spec.description.severity;
  _Fixable = spec.description.fixable;
  _CodeLevel = 0;
  _ShortMessage = ZAXUnicodeString(shortMessage);
  _ErrorMessage = ZAXUnicodeString(message);
}
// [rule-constructor]

HRESULT ExampleRule::CheckObject(ZAXBaseUnknown* object, ZAXBaseUnknown* context) {
  if (object == nullptr || context == nullptr || context->IsAKindOf("ZAXSampleDocument") == 0) return E_FAIL;
  const auto* document = static_cast<const ZAXSampleDocument*>(context);
  std::string shortMessage;
  std::string message;
  if (_spec.description.documentLevel != 0) {
    if (object != context) return E_FAIL;
    return _spec.diagnose(*document, nullptr, shortMessage, message) ? S_FALSE : S_OK;
  }
  if (object->IsAKindOf("ZAXSampleObject") == 0) return E_FAIL;
  return _spec.diagnose(*document, static_cast<const ZAXSampleObject*>(object), shortMessage, message)
             ? S_FALSE
             : S_OK;
}

}  // namespace zax_example_internal

using zax_example_internal::ExampleRule;
using zax_example_internal::kRuleCount;
using zax_example_internal::kRules;

int ZAXExampleRuleCount() { return kRuleCount; }

const ZAXExampleRuleDescription* ZAXExampleRuleAt(int position) {
  if (position < 1 || position > kRuleCount) return nullptr;
  return &kRules[position - 1].description;
}

int ZAXExampleRunChecks(ZAXCheckReport* report, ZAXSampleDocument* document) {
  if (report == nullptr || document == nullptr) return 0;
  int handed = 0;
  // The messages of a violation, filled by the rule that finds it and copied into the rule object it
  // registers: kept across the rules so that their storage is reused.
  std::string shortMessage;
  std::string message;
  for (const auto& spec : kRules) {
    const char* code = spec.description.code;
    // [is-active]
    if (report->IsActive(ZAXUnicodeString(code)) == 0) {
      ZAX_CHKREP_TRACE(Log, "ZAXExampleRules:RunChecks - inactive code <%s>", code);
      continue;
    }
    // [is-active]
    if (spec.description.documentLevel != 0) {
      if (spec.diagnose(*document, nullptr, shortMessage, message)) {
        report->AddRuleAndObject(new ExampleRule(spec, shortMessage, message), document);
        ++handed;
      }
      continue;
    }
    // Rules may not change the document; should one add objects, the walk by position (reading the
    // list anew at each step, never an iterator kept over a growth) still visits the objects there
    // were when it began, without a copy of the list per rule (400 KB at 50,000 objects).
    // [add-rule-and-object]
    const std::vector<ZAXSampleObject*>& objects = document->Objects();
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count && i < objects.size(); ++i) {
      ZAXSampleObject* object = objects[i];
      document->PrefetchAhead(i, spec.reads);
      if (!spec.diagnose(*document, object, shortMessage, message)) continue;
      report->AddRuleAndObject(new ExampleRule(spec, shortMessage, message), object);
      ++handed;
    }
    // [add-rule-and-object]
  }
  return handed;
}

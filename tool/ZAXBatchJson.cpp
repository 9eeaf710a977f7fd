// The JSON result of a batch run.
#include "ZAXBatchJson.h"

#include <algorithm>

#include "ZAXBatchOutputs.h"
#include "ZAXJsonStream.h"

namespace {

// Turns the results of a batch run into one JSON text, written front to back through a single
// stream that fills a list of chunks. The root object gets the tool, the settings and the exit
// status first, then totals gathered in a full pass over the documents, then the documents
// themselves with their findings. The totals stand before the documents in the text, so that pass
// has to end before the first document is written. The helpers share the stream as their only
// output, so each must close what it opens, and a key must be followed by its value.
struct Counts {
  int found = 0;
  int fixable = 0;
  int corrected = 0;
  int remaining = 0;
};

// Writes bare fields without braces: the caller opens the object and can add fields of its own, as
// the summary and its per-code entries do.
void CountsFields(ZAXJsonStream& out, const Counts& c) {
  out.Field("found", c.found);
  out.Field("fixable", c.fixable);
  out.Field("corrected", c.corrected);
  out.Field("remaining", c.remaining);
}

// `normalPath` is the document's path lexically normalised (the fingerprint's input).
void Finding(ZAXJsonStream& out, const std::string& normalPath, const ZAXBatchViolation& v) {
  out.BeginObject();
  out.Field("code", v.code);
  out.Field("severity", static_cast<int>(v.severity));
  out.Field("severityWord", ZAXBatchSeverityWord(v.severity));
  out.Field("fixable", v.fixable);
  out.Field("corrected", v.corrected);
  out.Field("documentLevel", v.documentLevel);
  out.Key("object");
  if (v.documentLevel) {
    out.Null();
  } else {
    out.String(v.objectName);
  }
  out.Key("line");
  // Lines count from 1 here; zero or a negative number means no known line and becomes null.
  if (v.line > 0) {
    out.Int(v.line);
  } else {
    out.Null();
  }
  out.Field("shortMessage", v.shortMessage);
  out.Field("message", v.message);
  out.Field("fingerprint", ZAXBatchFingerprintOfNormal(normalPath, v));
  out.EndObject();
}

void Document(ZAXJsonStream& out, const ZAXBatchDocumentResult& document) {
  out.BeginObject();
  out.Field("path", document.path);
  // An unreadable document ends here with path, status and error alone, so readers must not expect
  // "remaining" or "findings" in it.
  if (!document.error.empty()) {
    out.Field("status", "unreadable");
    out.Field("error", document.error);
    out.EndObject();
    return;
  }
  out.Field("status", "checked");
  out.Field("remaining", document.remaining);
  if (!document.saveError.empty()) out.Field("saveError", document.saveError);
  out.Key("findings");
  out.BeginArray();
  // The path is normalised once for all findings of the document, and not at all when there are
  // none; the array is written even when empty.
  if (!document.violations.empty()) {
    const std::string normalPath = ZAXBatchNormalPath(document.path);
    for (const ZAXBatchViolation& v : document.violations) Finding(out, normalPath, v);
  }
  out.EndArray();
  out.EndObject();
}

void Summary(ZAXJsonStream& out, const std::vector<ZAXBatchDocumentResult>& documents,
             const ZAXBatchJsonExtras& extras) {
  Counts all;
  int checked = 0;
  int unreadable = 0;
  int bySeverity[4] = {0, 0, 0, 0};
  std::vector<std::pair<std::string, Counts>> byCode;
  // Finds the counts of a code or appends zeroed ones, which keeps codes in order of first
  // appearance. The reference holds only until the next call, since appending may move the
  // elements.
  auto code = [&](const std::string& c) -> Counts& {
    auto found = std::find_if(byCode.begin(), byCode.end(), [&](const auto& e) { return e.first == c; });
    if (found != byCode.end()) return found->second;
    byCode.emplace_back(c, Counts{});
    return byCode.back().second;
  };
  for (const ZAXBatchDocumentResult& document : documents) {
    if (!document.error.empty()) {
      ++unreadable;
      continue;
    }
    ++checked;
    all.remaining += document.remaining;
    for (const ZAXBatchViolation& v : document.violations) {
      Counts& c = code(v.code);
      ++all.found;
      ++c.found;
      all.fixable += v.fixable ? 1 : 0;
      c.fixable += v.fixable ? 1 : 0;
      all.corrected += v.corrected ? 1 : 0;
      c.corrected += v.corrected ? 1 : 0;
      // Clamped to stay inside the array: a severity of 5 counts under 3, and -1 under 0.
      ++bySeverity[std::clamp<int>(v.severity, 0, 3)];
    }
    // Remaining counts come from the document, not from its violations: two findings of a code,
    // one corrected, with 1 in remainingByCode, give found 2, corrected 1, remaining 1. A code
    // without findings gets its entry here.
    for (const auto& [c, count] : document.remainingByCode) code(c).remaining += count;
  }
  out.BeginObject();
  CountsFields(out, all);
  // Counts readable documents only: of 5 with 1 unreadable, this is 4.
  out.Field("documents", checked);
  out.Field("unreadable", unreadable);
  out.Field("baselined", extras.baselined);
  out.Field("cached", extras.cached);
  out.Key("bySeverity");
  out.BeginObject();
  for (int s = 0; s <= 3; ++s) out.Field(ZAXBatchSeverityWord(s), bySeverity[s]);
  out.EndObject();
  out.Key("byCode");
  out.BeginArray();
  for (const auto& [c, counts] : byCode) {
    out.BeginObject();
    CountsFields(out, counts);
    out.Field("code", c);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

}  // namespace

std::string ZAXBatchJsonResult(const std::vector<ZAXBatchDocumentResult>& documents,
                               const ZAXBatchSettings& settings, int exitCode,
                               const ZAXBatchJsonExtras& extras) {
  return ZAXJoinChunks(ZAXBatchJsonResultChunks(documents, settings, exitCode, extras));
}

std::vector<std::string> ZAXBatchJsonResultChunks(const std::vector<ZAXBatchDocumentResult>& documents,
                                                  const ZAXBatchSettings& settings, int exitCode,
                                                  const ZAXBatchJsonExtras& extras) {
  // Written as it is produced (ZAXJsonStream), in the key order of the schema's examples.
  std::vector<std::string> chunks;
  ZAXJsonStream out(chunks, 2);
  out.BeginObject();
  out.Field("schema", "zaxbatchclean-result");
  out.Field("schemaVersion", kZAXBatchJsonSchemaVersion);
  out.Key("tool");
  out.BeginObject();
  out.Field("name", "zaxbatchclean");
  out.Field("version", ZAX_BATCH_TOOL_VERSION);
  out.EndObject();
  out.Key("settings");
  out.BeginObject();
  out.Field("repository", settings.repository);
  out.Field("clean", settings.clean);
  out.Field("repairOnly", settings.repairOnly);
  out.Key("severities");
  out.BeginArray();
  for (const int s : settings.severities) out.Int(s);
  out.EndArray();
  out.EndObject();
  out.Field("exitCode", exitCode);
  out.Key("summary");
  Summary(out, documents, extras);
  out.Key("documents");
  out.BeginArray();
  out.Items(documents.size(),
            [&documents](ZAXJsonStream& part, std::size_t i) { Document(part, documents[i]); });
  out.EndArray();
  out.EndObject();
  // Bypasses the stream, so it must follow the end of the root object.
  chunks.back() += '\n';
  return chunks;
}

// Fuzz target: the message and resource catalogue file parser. The bytes are the content of a
// catalogue file "ZAXFuzz.msgcat" (and "ZAXFuzz.rsccat") in a folder of its own, which becomes the
// whole search path. After the content come two probe lines built from the content: a plain message
// and one with placeholders. Whatever the content did to the parser, the probes must read back as
// written, their placeholders substituted from parameters that themselves hold placeholders (which
// must not be substituted again), and a missing key (one the content does not name) must answer the
// default text.
#pragma once

#include <string>

#include "ZAXFuzzSupport.h"
#include "ZAXMsg.h"
#include "ZAXMsgCatalog.h"
#include "ZAXRscCatalog.h"

namespace zax_fuzz {

namespace msg_catalog_detail {

// A probe text from the content: printable ASCII and tabs, no brace (braces start placeholders).
inline std::string ProbeText(const std::string& content, size_t from, size_t length) {
  std::string text;
  for (size_t i = from; i < content.size() && text.size() < length; ++i) {
    const char c = content[i];
    if ((c >= ' ' && c <= '~' && c != '{' && c != '}') || c == '\t') text += c;
  }
  return text;
}

// `text` written between the quotes of a catalogue line.
inline std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace msg_catalog_detail

inline std::string RunMsgCatalog(const uint8_t* data, size_t size) {
  using namespace msg_catalog_detail;
  const std::string content(reinterpret_cast<const char*>(data), size);
  if (ScratchDir().empty()) return std::string();
  const std::string folder = ScratchDir() + "/catalogues";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);

  // The probes stand after the content, on lines of their own; the content must not name them.
  const bool probed = content.find("ZAXFuzzProbe") == std::string::npos;
  const std::string plain = ProbeText(content, 0, 40);
  const std::string head = ProbeText(content, 40, 12);
  const std::string tail = ProbeText(content, 52, 12);
  std::string file = content;
  if (probed) {
    file += "\nZAXFuzzProbe = \"" + Escape(plain) + "\";\n";
    file += "ZAXFuzzProbeParams=\"" + Escape(head) + "{2}{1}\\n{9}" + Escape(tail) + "\"\n";
  }
  if (!WriteBytes(folder + "/ZAXFuzz.msgcat", file) || !WriteBytes(folder + "/ZAXFuzz.rsccat", file)) {
    return std::string();
  }
  ZAXMsgCatalog::SetSearchPath(folder.c_str());  // also drops the cache of the previous input

  ZAXMsgCatalog catalog;
  int loaded;
  {
    QuietStderr quiet;  // one warning per malformed line
    loaded = catalog.LoadMsgCatalog("ZAXFuzz");
  }
  const ZAXUnicodeString params[2] = {ZAXUnicodeString("<{2}>"), ZAXUnicodeString("[{1}]")};
  const ZAXUnicodeString fallback("fallback");
  // The content may define that key itself (the fuzzer learns it from this comparison): then it is
  // not missing.
  const bool missing = content.find("ZAXFuzzMissing") == std::string::npos;
  if (missing && ZAXMsgCatalog::BuildMessage("ZAXFuzz", "ZAXFuzzMissing\x01", nullptr, 0, fallback).Utf8() !=
                     "fallback") {
    return Failure("a missing key did not answer the default text");
  }
  // Lookups of keys taken from the content: any answer, but a safe one.
  for (size_t at = 0; at < content.size() && at < 256; at += 37) {
    const std::string key = content.substr(at, 8);
    (void)catalog.GetCatalogMsg(ZAXString(key.c_str())).BuildMessage(params, 2);
  }
  if (!probed) return std::string();
  if (loaded != 1) return Failure("the catalogue with its probes did not load");

  const std::string message = catalog.GetCatalogMsg("ZAXFuzzProbe").BuildMessage().Utf8();
  if (message != plain)
    return Failure("probe read back as <%s>, written <%s>", message.c_str(), plain.c_str());
  const std::string resource =
      ZAXRscCatalog::BuildResource("ZAXFuzz", "ZAXFuzzProbe", nullptr, 0, fallback).Utf8();
  if (resource != plain) return Failure("resource probe read back as <%s>", resource.c_str());

  // Parameter 2, parameter 1, a line feed, a placeholder without a parameter (kept as it is).
  const std::string expected = head + "[{1}]<{2}>\n{9}" + tail;
  const std::string built =
      ZAXMsgCatalog::BuildMessage("ZAXFuzz", "ZAXFuzzProbeParams", params, 2, fallback).Utf8();
  if (built != expected)
    return Failure("placeholders gave <%s>, expected <%s>", built.c_str(), expected.c_str());
  const std::string unsubstituted =
      catalog.GetCatalogMsg("ZAXFuzzProbeParams").BuildMessage(params, 0).Utf8();
  if (unsubstituted != head + "{2}{1}\n{9}" + tail)
    return Failure("count 0 substituted <%s>", unsubstituted.c_str());
  return std::string();
}

}  // namespace zax_fuzz

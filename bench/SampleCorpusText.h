// The generated sample documents the batch measurements read: part `d` of a corpus, with the
// violations the example rules find spread over the corpus.
#pragma once

#include <string>

namespace zax_bench_corpus {
constexpr int kFeatures = 12;  // sketch, pad and parameter triples per document

// A part of `kFeatures` sketches, pads and parameters, with the violations the example rules find
// spread over the corpus: a missing title, negative lengths, ghost links, duplicate and malformed
// names, parameters that are no number.
inline std::string ZAXBenchSampleDocumentText(int d) {
  std::string text = "ZAXSAMPLE 1\n# Generated part " + std::to_string(d) + "\n";
  text += "propertyset ZAXSummaryInformation\n";
  if (d % 5 != 0) text += "  string Title = \"Part " + std::to_string(d) + "\"\n";
  text += "  string Author = \"Design office\"\n  short ObjectCount = " + std::to_string(3 * kFeatures) +
          "\nend\n";
  for (int f = 0; f < kFeatures; ++f) {
    const std::string n = std::to_string(f + 1);
    text += "object Sketch." + n + " Sketch\n  property plane = XY\n  property offset = " + n + "\nend\n";
    const bool duplicate = (d + f) % 17 == 0;
    text += "object Pad." + (duplicate ? std::string("1") : n) + " Pad\n";
    text += "  property length = " + std::string((d + f) % 11 == 0 ? "-" : "") + std::to_string(5 + f) + "\n";
    text += "  property direction = normal\n";
    text += "  link profile -> Sketch." + ((d + f) % 13 == 0 ? std::string("999") : n) + "\nend\n";
    const bool malformed = (d + f) % 19 == 0;
    text += "object " + (malformed ? std::string("\"Length " + n + "!\"") : "Length." + n) + " Parameter\n";
    text += "  property value = " +
            ((d + f) % 7 == 0 ? std::string("\"some millimetres\"") : std::to_string(f * 2.5)) + "\nend\n";
  }
  return text;
}

}  // namespace zax_bench_corpus

using zax_bench_corpus::ZAXBenchSampleDocumentText;

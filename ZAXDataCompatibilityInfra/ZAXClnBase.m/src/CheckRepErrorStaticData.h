// Compiled-in rows of the error-code catalogue and the cleaning tiers of its domains.
#pragma once
#include <string_view>
namespace zax_cln_internal {
// One catalogue row: code, severity 0..3, repository flags (1/0) for "File", "TARVIN5", "TARVIN",
// domain name, keyword tags joined by "," without blanks. The texts are views of string literals, so
// their lengths are known when the library is compiled.
struct CheckRepStaticRow {
  std::string_view code;
  int severity;
  int file;
  int tarvin5;
  int tarvin;
  std::string_view domain;
  std::string_view keywords;
};
extern const CheckRepStaticRow kCheckRepMainTable[];
extern const int kCheckRepMainTableSize;  // 317
extern const CheckRepStaticRow kCheckRepTestExtension[];
extern const int kCheckRepTestExtensionSize;  // 10
// 0-based index into kCheckRepMainTable of the one row whose "TARVIN5" flag is 1 only while the
// test extension is enabled (its tarvin5 field in the table is 0).
extern const int kCheckRepConditionalTarvin5Row;
// Cleaning tiers of domains, tier 1 cleaned first; each array ends with nullptr.
extern const char* const kCheckRepDomainTier1[];  // 3 names
extern const char* const kCheckRepDomainTier2[];  // 4 names
extern const char* const kCheckRepDomainTier3[];  // 4 names
extern const char* const kCheckRepDomainTier4[];  // 11 names
}  // namespace zax_cln_internal

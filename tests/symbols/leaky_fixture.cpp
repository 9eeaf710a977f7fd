// A library that exports an internal symbol on purpose: the export check must reject it.
namespace zax_cln_internal {
__attribute__((visibility("default"))) int LeakedHelper(int x) { return x + 1; }
}  // namespace zax_cln_internal
__attribute__((visibility("default"))) int UnpublishedFunction(int x) { return x * 2; }

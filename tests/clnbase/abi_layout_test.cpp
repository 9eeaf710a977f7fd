// ABI guard: the layout that compiled rule modules and cleaners rely on. A module built against one
// release of the headers reads the report's public members at fixed offsets (the inline accessors
// ConfirmCleanCall, IsDocumentCleanCall and GetCurrentIndex, and cleaners that set the members), allocates
// reports by value, and derives its rules from ZAXCheckRule. A change of any figure below is an ABI
// break: it needs a new SOVERSION (see the README), and then these figures are updated with it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ZAXCheckReport.h"
#include "ZAXCheckRule.h"

// offsetof on classes that mix public and private members is supported by gcc and clang (no virtual
// base here); the standard only guarantees it for standard-layout classes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The figures of the 64-bit Linux ABI with libstdc++ (the platforms the package is built for).
#if defined(__LP64__) && defined(__GLIBCXX__)
static_assert(sizeof(ZAXCheckReport) == 368, "ZAXCheckReport changed size: an ABI break");
static_assert(alignof(ZAXCheckReport) == 8, "ZAXCheckReport changed alignment: an ABI break");
static_assert(offsetof(ZAXCheckReport, _CurrentIndex) == 32, "ZAXCheckReport::_CurrentIndex moved");
static_assert(offsetof(ZAXCheckReport, _BaseCleanCall) == 140, "ZAXCheckReport::_BaseCleanCall moved");
static_assert(offsetof(ZAXCheckReport, _DocumentCleanCall) == 141,
              "ZAXCheckReport::_DocumentCleanCall moved");

static_assert(sizeof(ZAXCheckRule) == 112, "ZAXCheckRule changed size: an ABI break for derived rules");
static_assert(offsetof(ZAXCheckRule, _RuleCode) == 8, "ZAXCheckRule::_RuleCode moved");
static_assert(offsetof(ZAXCheckRule, _ErrorMessage) == 40, "ZAXCheckRule::_ErrorMessage moved");
static_assert(offsetof(ZAXCheckRule, _CodeLevel) == 72, "ZAXCheckRule::_CodeLevel moved");
static_assert(offsetof(ZAXCheckRule, _Fixable) == 76, "ZAXCheckRule::_Fixable moved");
static_assert(offsetof(ZAXCheckRule, _Severity) == 78, "ZAXCheckRule::_Severity moved");
static_assert(offsetof(ZAXCheckRule, _ShortMessage) == 80, "ZAXCheckRule::_ShortMessage moved");

// The by-value members behind those sizes.
static_assert(sizeof(ZAXUnicodeString) == 32, "ZAXUnicodeString changed size: an ABI break");
static_assert(sizeof(ZAXListValZAXUnicodeString) == 32,
              "ZAXListValZAXUnicodeString changed size: an ABI break");
static_assert(sizeof(ZAXBaseUnknown_var) == 16, "ZAXBaseUnknown_var changed size: an ABI break");
#endif

namespace {

// Catches a library whose compiled code and the published headers disagree on where the public members
// are: the constructor (compiled in the library) must leave 0 at the offsets the inline accessors read,
// and a write through a member must be what the accessor answers.
TEST(AbiLayout, LibraryAndInlineAccessorsAgreeOnThePublicMembers) {
  ZAXCheckReport report(nullptr, 1, 0);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&report);
  int index = -1;
  std::memcpy(&index, bytes + offsetof(ZAXCheckReport, _CurrentIndex), sizeof index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(bytes[offsetof(ZAXCheckReport, _DocumentCleanCall)], 0);
  report._CurrentIndex = 7;
  report._DocumentCleanCall = 1;
  EXPECT_EQ(report.GetCurrentIndex(), 7);
  EXPECT_EQ(report.IsDocumentCleanCall(), 1);
  report._BaseCleanCall = 0;
  report.ConfirmCleanCall();
  EXPECT_EQ(bytes[offsetof(ZAXCheckReport, _BaseCleanCall)], 1);
  report._CurrentIndex = 0;
  report._DocumentCleanCall = 0;
}

}  // namespace

#pragma GCC diagnostic pop

/// \file
/// One violation found by a check: the violated rule's code, its severity, whether a clean can repair
/// it, and the texts the reports print.
///
/// Rule modules derive their rules from ZAXCheckRule and fill the members directly (typically in their
/// constructors). A rule handed to ZAXCheckReport::AddRuleAndObject with a non-null object belongs to
/// the report from then on: the caller must neither delete it nor hand it over twice.
#pragma once

#include "GUID.h"
#include "ZAXClnBaseExport.h"
#include "ZAXUnicodeString.h"

class ZAXBaseUnknown;

/// Base class of every check rule: one violation, with its code, severity, fixability and messages.
/// Derive from it; a rule handed to ZAXCheckReport::AddRuleAndObject belongs to the report.
class ZAX_CLNBASE_EXPORT ZAXCheckRule {
 public:
  /// Code "", messages "", level 0, not fixable, severity 0.
  ZAXCheckRule() noexcept;
  /// Copies all six members.
  ZAXCheckRule(const ZAXCheckRule& other) noexcept;
  /// Copies all six members.
  ZAXCheckRule& operator=(const ZAXCheckRule& other) noexcept;
  /// The report deletes rules through a ZAXCheckRule*.
  virtual ~ZAXCheckRule();

  /// Derived rules check `object` here; the base does nothing and answers S_OK. The library never
  /// calls it. Both arguments may be null.
  virtual HRESULT CheckObject(ZAXBaseUnknown* object, ZAXBaseUnknown* context);
  /// Domain bit set of the rule; the base answers 1. The report accepts a rule only when the bit of
  /// value 1 or of value 4 is set.
  virtual int GetRuleDomain();

  /// The error code (`_RuleCode`).
  ZAXUnicodeString GetRuleCode() noexcept;
  /// The full message (`_ErrorMessage`).
  ZAXUnicodeString GetErrorMessage() noexcept;
  /// The one-line message (`_ShortMessage`).
  ZAXUnicodeString GetShortMessage() noexcept;
  /// The code level (`_CodeLevel`).
  int GetCodeLevel() noexcept;
  /// The severity as stored (`_Severity`), not clamped.
  short GetSeverity() noexcept;
  /// 1 when a clean can repair the violation, else 0.
  unsigned char IsFixable() noexcept;
  /// Replaces the full message.
  void SetErrorMessage(ZAXUnicodeString message) noexcept;

  /// Error code of the rule, the key of the error-code catalogue (for example "DOC_3").
  ZAXUnicodeString _RuleCode;
  /// Full message of the violation.
  ZAXUnicodeString _ErrorMessage;
  /// Level of the code, for callers.
  int _CodeLevel;
  /// 1 when the violation can be repaired by a clean.
  unsigned char _Fixable;
  /// Severity; the reports use 0 to 3 and clamp other values into that range.
  short _Severity;
  /// One-line message of the violation.
  ZAXUnicodeString _ShortMessage;
};

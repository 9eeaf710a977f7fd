/// \file
/// ZAXICleanObject: the component-model interface of an object that can repair itself.
///
/// Modules implement it for their own kinds of objects (and for the document); this library declares
/// and exports it (its identifier, meta-object and handle). The clean driver,
/// ZAXCheckReport::LaunchClean, asks every object of a repairable violation, and at the end of a run
/// the document, for this interface and calls Clean(report) on the report's thread.
///
/// Writing a cleaner: what Clean(report) must do towards the report.
///   - Confirm the call. report->_BaseCleanCall is 0 when an object's clean call starts; call
///     report->ConfirmCleanCall() (which sets it to 1) once the clean was carried out. A call that
///     returns without confirming stops the whole run: the pairs after it are not processed, the
///     document is not cleaned, and the next LaunchClean starts again from the same first pair.
///   - Find the pair being cleaned. report->GetCurrentIndex() (the public report->_CurrentIndex) is
///     its position in report->GetRuleList() and report->GetObjectList(); report->GetCurrentRule()
///     and report->GetCurrentCode() answer its rule and code. During the document's own clean call at
///     the end of a run the position is 0, GetCurrentRule() is null and GetCurrentCode() is "DOC_4".
///   - Do the document-level cleaning when asked. report->IsDocumentCleanCall() (the public
///     report->_DocumentCleanCall) is 1 during the one call of the run that must also repair the
///     document as a whole (the call of the first cleanable pair at or after a pair coded "DOC_3",
///     "DOC_4" or "DOC_5", or else the document's own call); it is 0 in every other call.
///   - Report what was done with report->AddCleanMessage(text): the text is appended, raw, to the
///     clean line of the pair being cleaned (HTML-escaped in its HTML row) and to the list of all
///     clean messages. Several messages of one pair follow each other with nothing between them.
///   - Pairs registered with AddRuleAndObject during the call are processed by the next run.
/// The driver ignores the result of Clean and releases the interface it queried after the call; the
/// cleaner must not release the report's objects.
///
/// Threads: MetaObject() and ClassName() may be called from any thread (the meta-object is created
/// once, under the platform's om_guard); Clean is called on the report's thread only.
#pragma once

#include "GUID.h"
#include "ZAXBaseUnknown.h"
#include "ZAXBaseUnknown_var.h"
#include "ZAXClnBaseExport.h"
#include "ZAXUnicodeString.h"

class ZAXCheckReport;
class ZAXMetaClass;

/// Identifier of ZAXICleanObject, {9094FD5F-710D-0000-0280-030B72000000}.
ZAX_CLNBASE_EXPORT extern const IID IID_ZAXICleanObject;

/// Interface of an object that can repair itself; implemented by the rule modules, called by the clean
/// driver.
class ZAX_CLNBASE_EXPORT ZAXICleanObject : public ZAXBaseUnknown {
 public:
  /// A new component holding one reference, its creator's.
  ZAXICleanObject();
  /// Copying and moving both copy the ZAXBaseUnknown part: the new object is a new component with
  /// one reference of its own.
  ZAXICleanObject(const ZAXICleanObject& other);
  /// Same as the copy: the new object is a new component with one reference of its own.
  ZAXICleanObject(ZAXICleanObject&& other) noexcept;
  /// Destroys the ZAXBaseUnknown part; nothing else. Components are deleted through Release().
  ~ZAXICleanObject() override;
  /// Both assign the ZAXBaseUnknown part (the target keeps its reference count).
  ZAXICleanObject& operator=(const ZAXICleanObject& other);
  /// Same as the copy assignment.
  ZAXICleanObject& operator=(ZAXICleanObject&& other) noexcept;

  /// IID_ZAXICleanObject.
  static const GUID& ClassId() noexcept;
  /// The interface's meta-object, created on first use and kept for the life of the process; never
  /// null, never deleted by the caller.
  static ZAXMetaClass* MetaObject() noexcept;
  /// "ZAXICleanObject", the class name held by the meta-object (creating it when needed).
  static const char* ClassName() noexcept;

  /// Tells whether the object can repair a violation of `code` without changing anything: `canClean`
  /// receives 1 or 0. For callers outside this library, which never calls it.
  virtual HRESULT CanClean(const ZAXUnicodeString& code, int& canClean) = 0;
  /// Repairs the object for the pair that `report` is cleaning (see the file comment for what the
  /// cleaner must do towards the report). REQUIRES: `report` is not null. The result is the cleaner's
  /// own; the driver does not look at it.
  virtual HRESULT Clean(ZAXCheckReport* report) = 0;
};

/// Handle on the ZAXICleanObject interface of a component. Assigning any component (or handle) to it
/// queries that component for IID_ZAXICleanObject: the handle then holds the answer's reference, or
/// nothing when the component refuses.
class ZAX_CLNBASE_EXPORT ZAXICleanObject_var : public ZAXBaseUnknown_var {
 public:
  /// An empty handle.
  ZAXICleanObject_var() = default;
  /// Holds the answer of `component` (may be null) to a query for IID_ZAXICleanObject, or nothing.
  ZAXICleanObject_var(ZAXBaseUnknown* component);  // NOLINT(google-explicit-constructor)
  /// Holds the answer of the component held by `other` to a query for IID_ZAXICleanObject, or nothing.
  ZAXICleanObject_var(const ZAXBaseUnknown_var& other);  // NOLINT(google-explicit-constructor)
  /// Holds what `other` holds, with a reference of its own.
  ZAXICleanObject_var(const ZAXICleanObject_var& other);
  /// Releases what it held, then holds what `other` holds with a reference of its own.
  ZAXICleanObject_var& operator=(const ZAXICleanObject_var& other);
  /// Releases what it held, then holds the answer of `other`'s component to a query for IID_ZAXICleanObject.
  ZAXICleanObject_var& operator=(const ZAXBaseUnknown_var& other);
  /// Releases what it held, then holds the answer of `component` to a query for IID_ZAXICleanObject.
  ZAXICleanObject_var& operator=(ZAXBaseUnknown* component);
  /// Releases the interface held, if any.
  ~ZAXICleanObject_var() override;

  /// The interface held, or null. REQUIRES for operator->: the handle is not null.
  ZAXICleanObject* operator->() const { return static_cast<ZAXICleanObject*>(_pointer); }
  /// The interface held, or null; no reference is added.
  ZAXICleanObject* GetItf() const { return static_cast<ZAXICleanObject*>(_pointer); }

 private:
  /// The narrowing cast: CastTo(p, IID_ZAXICleanObject).
  void __CastTo(IUnknown* p) override;  // NOLINT(bugprone-reserved-identifier)
};

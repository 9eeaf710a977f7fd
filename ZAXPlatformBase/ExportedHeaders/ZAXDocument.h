/// \file
/// Document component of the host platform: a component with a modified ("dirty") state and a
/// document descriptor, the storage-property interface through which its property sets are reached.
/// The property sets live in memory, per document, for the life of the document.
#pragma once

#include "ZAXBaseUnknown.h"
#include "ZAXIStorageProperty.h"
#include "ZAXPlatformExport.h"

/// Identifier of the document component.
ZAX_PLATFORM_EXPORT extern const IID IID_ZAXDocument;

/// A document: a component with a modified state and, usually, a descriptor holding its property sets.
class ZAX_PLATFORM_EXPORT ZAXDocument : public ZAXBaseUnknown {
 public:
  /// A document with a descriptor (its own, empty, in-memory property store), or, with
  /// `withDescriptor` 0, a document that has none (GetDocumentDescriptor answers a null handle).
  explicit ZAXDocument(int withDescriptor = 1) noexcept;
  /// A document is a component with an identity: it is not copied.
  ZAXDocument(const ZAXDocument&) = delete;
  ZAXDocument& operator=(const ZAXDocument&) = delete;
  ~ZAXDocument() override;

  /// Non-zero when the document was modified since its state was last cleared.
  virtual int IsDirty() const;
  /// Sets (non-zero) or clears (0) the modified state.
  virtual void SetDirty(int dirty);

  /// The document's storage-property interface, through a handle holding one reference of the
  /// caller's; a null handle for a document without a descriptor. The property sets reached through it
  /// belong to this document. Reading or writing properties does not mark the document modified.
  virtual ZAXIStorageProperty_var GetDocumentDescriptor();

  /// Answers IID_ZAXDocument with this component, then what the root answers.
  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  /// "ZAXDocument".
  const char* IsA() const override { return "ZAXDocument"; }
  /// 1 for "ZAXDocument" and for what the root accepts, else 0.
  int IsAKindOf(const char* className) const override;

 private:
  int _dirty = 0;
  ZAXIStorageProperty* _descriptor = nullptr;  // one reference owned by the document, may be null
};

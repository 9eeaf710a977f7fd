// Document component of the host platform: a component with a modified ("dirty") state.
#pragma once

#include "ZAXBaseUnknown.h"
#include "ZAXPlatformExport.h"

ZAX_PLATFORM_EXPORT extern const IID IID_ZAXDocument;

class ZAX_PLATFORM_EXPORT ZAXDocument : public ZAXBaseUnknown {
 public:
  ZAXDocument() = default;
  ~ZAXDocument() override;

  // Non-zero when the document was modified since its state was last cleared.
  virtual int IsDirty() const;
  // Sets (non-zero) or clears (0) the modified state.
  virtual void SetDirty(int dirty);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  using ZAXBaseUnknown::QueryInterface;
  const char* IsA() const override { return "ZAXDocument"; }
  int IsAKindOf(const char* className) const override;

 private:
  int _dirty = 0;
};

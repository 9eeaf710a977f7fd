// The property sets of a sample document, reached by the platform through the document descriptor.
//
// A property holds a 16-bit integer (the value kind CORBAAny carries, e.g. "LastRUXLevel") or a text
// (e.g. "Title"). The platform interfaces read and write 16-bit integers only; ReadProperty of a text
// property answers E_FAIL. Sets and properties keep their order of creation, so that a document saves
// in the order it was read. Components are used on one thread at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZAXIPropertySet.h"
#include "ZAXIStorageProperty.h"
#include "ZAXSampleExport.h"

// One property value: a 16-bit integer or a text.
struct ZAX_SAMPLE_EXPORT ZAXSamplePropertyValue {
  enum Kind { kShort, kText };
  Kind kind = kShort;
  short number = 0;
  std::string text;
};

class ZAX_SAMPLE_EXPORT ZAXSamplePropertySet final : public ZAXIPropertySet {
 public:
  ZAXSamplePropertySet() = default;
  // Stores the 16-bit integer held by `value`; E_FAIL for a null or empty name or an empty holder.
  HRESULT WriteProperty(const char* name, const CORBAAny& value) override;
  // S_OK with the 16-bit integer of `name`; E_FAIL (value untouched) when absent or a text.
  HRESULT ReadProperty(const char* name, CORBAAny& value) const override;
  const char* IsA() const override { return "ZAXSamplePropertySet"; }

  // Creates or replaces the property `name` (REQUIRES: name not empty).
  void Set(const std::string& name, const ZAXSamplePropertyValue& value);
  // The value of `name`, or null when the set has none. Owned by the set.
  const ZAXSamplePropertyValue* Find(const std::string& name) const;
  const std::vector<std::pair<std::string, ZAXSamplePropertyValue>>& Properties() const {
    return _properties;
  }

 private:
  ~ZAXSamplePropertySet() override = default;
  std::vector<std::pair<std::string, ZAXSamplePropertyValue>> _properties;
};

class ZAX_SAMPLE_EXPORT ZAXSamplePropertyStore final : public ZAXIStorageProperty {
 public:
  ZAXSamplePropertyStore() = default;
  HRESULT OpenPropertySet(const char* setName, ZAXIPropertySet** set) override;
  HRESULT CreatePropertySet(const char* setName, ZAXIPropertySet** set) override;
  const char* IsA() const override { return "ZAXSamplePropertyStore"; }

  // The set `name` (no reference added; owned by the store), or null.
  ZAXSamplePropertySet* Find(const std::string& name) const;
  // The set `name`, created empty at the end when absent (no reference added).
  ZAXSamplePropertySet* FindOrCreate(const std::string& name);
  // The sets in creation order; each holds one reference owned by the store.
  const std::vector<std::pair<std::string, ZAXSamplePropertySet*>>& Sets() const { return _sets; }

 private:
  ~ZAXSamplePropertyStore() override;
  std::vector<std::pair<std::string, ZAXSamplePropertySet*>> _sets;
};

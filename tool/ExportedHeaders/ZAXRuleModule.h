/// \file
/// The plug-in interface of the batch check-and-clean tool: what a rule module exports so that
/// `zaxbatchclean` can load its documents, run its rules, and save what its cleaners repaired.
///
/// A rule module is a shared library that exports one C function, named by
/// ZAX_RULE_MODULE_ENTRY_NAME, of the type ZAXRuleModuleEntryFn. The tool calls it once after
/// loading the library, with the interface version it was built for; the module answers a pointer to
/// its static description (owned by the module, valid while the library is loaded), or null when it
/// does not serve that version. The tool refuses a module whose description carries another
/// `interfaceVersion`, naming the file.
///
/// Contract of every function of the description:
/// - It never lets an exception out (catch everything inside the module); failures are answered as
///   results, with a one-line reason written through the given ZAXRuleModuleTextSink.
/// - It runs on the caller's thread; the tool keeps one ZAXCheckReport alive at a time per process,
///   as the library requires.
/// - Texts handed to a sink are UTF-8 and are copied by the sink before it returns.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
class ZAXBaseUnknown;
class ZAXCheckReport;
class ZAXDocument;
#else
typedef struct ZAXBaseUnknown ZAXBaseUnknown;
typedef struct ZAXCheckReport ZAXCheckReport;
typedef struct ZAXDocument ZAXDocument;
#endif

/// The version of this interface. A change of any structure or function type below changes it.
#define ZAX_RULE_MODULE_INTERFACE_VERSION 1

/// The name of the entry point that a module exports with C linkage.
#define ZAX_RULE_MODULE_ENTRY_NAME "ZAXRuleModuleEntry"

#if defined(__GNUC__)
/// Marks a module's entry point as exported (modules build with hidden visibility).
#define ZAX_RULE_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define ZAX_RULE_MODULE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// Receives one text from a module: `length` bytes at `text` (not necessarily NUL-terminated). The
/// sink copies them before it returns; `context` is the value given beside the sink.
typedef void (*ZAXRuleModuleTextSink)(void* context, const char* text, size_t length);

/// One rule of a module, as the tool lists and documents it. All texts are static, owned by the module.
typedef struct ZAXRuleModuleRule {
  const char* code;         ///< error code of the catalogue that the rule reports ("OBM_10")
  short severity;           ///< the rule's severity, 0 to 3
  unsigned char fixable;    ///< 1 when a cleaner of the module can repair the violation
  const char* title;        ///< one line, no final period
  const char* description;  ///< what the rule checks and what its cleaner does; may be several sentences
} ZAXRuleModuleRule;

/// Settings of a run that a module may use. Owned by the tool, valid during the call it is given to.
typedef struct ZAXRuleModuleSettings {
  /// Wall-clock limit of one document's load, check or save, in seconds; 0 for none. A module that can
  /// interrupt its work stops it when the limit passes and answers a failure whose reason says so.
  double timeLimitSeconds;
  /// Module options as "key=value" texts given to the tool (--module-option), null-terminated array;
  /// a module ignores the keys it does not know. May be null.
  const char* const* options;
} ZAXRuleModuleSettings;

/// Where an object of a document is, for reports. Filled by describeObject.
typedef struct ZAXRuleModuleLocation {
  long line;    ///< 1-based line of the file where the object starts; 0 when unknown
  long column;  ///< 1-based column; 0 when unknown
} ZAXRuleModuleLocation;

/// The description of a rule module. Static, owned by the module.
typedef struct ZAXRuleModule {
  /// Must equal ZAX_RULE_MODULE_INTERFACE_VERSION of the tool that loads the module.
  int interfaceVersion;
  /// Short name of the module ("sample", "step"), unique among loaded modules.
  const char* name;
  /// Version text of the module ("1.0.0").
  const char* version;
  /// File extensions of the documents the module reads, with the dot (".stp"), compared without case;
  /// null-terminated array.
  const char* const* extensions;
  /// The module's rules; `ruleCount` entries.
  const ZAXRuleModuleRule* rules;
  /// The number of entries of `rules`, 0 or more.
  int ruleCount;

  /// Prepares the module once after loading (registers cleaners, reads nothing from the disk). Answers
  /// 1, or 0 with a reason written to `error`. May be null when there is nothing to prepare.
  int (*initialize)(ZAXRuleModuleTextSink error, void* errorContext);

  /// Reads the document in `path`. Answers a new document with one reference that the caller releases,
  /// whose modified state is clear; or null with a reason naming the file (and the line or entity where
  /// known) written to `error`.
  ZAXDocument* (*load)(const char* path, const ZAXRuleModuleSettings* settings, ZAXRuleModuleTextSink error,
                       void* errorContext);

  /// Runs every rule whose code `report->IsActive` accepts on `document`, handing each violation to
  /// `report->AddRuleAndObject` (the report owns the rule from then on). Answers the number of
  /// violations handed over, or -1 with a reason written to `error` when the check could not run.
  int (*runChecks)(ZAXCheckReport* report, ZAXDocument* document, const ZAXRuleModuleSettings* settings,
                   ZAXRuleModuleTextSink error, void* errorContext);

  /// Names `object` of `document` for reports: writes its stable name to `name` and fills `location`
  /// where known. Answers 1 for an object of the document, 0 when `object` is the document itself or
  /// not one of its objects (nothing written).
  int (*describeObject)(ZAXDocument* document, ZAXBaseUnknown* object, ZAXRuleModuleTextSink name,
                        void* nameContext, ZAXRuleModuleLocation* location);

  /// Writes the whole `document` into the file `path`, which the tool created empty for it (the tool
  /// then renames it over the original). Answers 1; 0 with a reason written to `error`. The module
  /// writes nothing else on the disk. `originalPath` is the file the document was read from (a module
  /// may use it to keep what it did not change).
  int (*save)(ZAXDocument* document, const char* path, const char* originalPath,
              const ZAXRuleModuleSettings* settings, ZAXRuleModuleTextSink error, void* errorContext);
} ZAXRuleModule;

/// The type of a module's entry point: answers the module's description for `interfaceVersion`, or null.
typedef const ZAXRuleModule* (*ZAXRuleModuleEntryFn)(int interfaceVersion);

#ifdef __cplusplus
}  // extern "C"
#endif

// Loader and saver of the sample document format (see FORMAT.md).
//
// Neither throws nor crashes on any input: a file that cannot be read or does not follow the format
// gives a null document and a one-line reason naming the file and, for a format error, the line
// ("parts/Bad.ZAXPART:7: 'end' expected before 'object'").
#pragma once

#include <string>

#include "ZAXSampleDocument.h"
#include "ZAXSampleExport.h"

// Reads the document in `path`. On success answers a new document with one reference (the caller
// releases it) whose modified state is clear, and leaves `error` empty; on failure answers null and
// sets `error`.
ZAX_SAMPLE_EXPORT ZAXSampleDocument* ZAXSampleLoadDocument(const std::string& path, std::string& error);

// Parses `text` as the content of a file named `path` (for the error messages); as ZAXSampleLoadDocument.
ZAX_SAMPLE_EXPORT ZAXSampleDocument* ZAXSampleParseDocument(const std::string& path, const std::string& text,
                                                            std::string& error);

// The document in the file format, canonical form: every set and object in order, texts quoted
// where needed.
ZAX_SAMPLE_EXPORT std::string ZAXSampleFormatDocument(const ZAXSampleDocument& document);

// The document in the file format, laid out as `originalText` (the text it was read from): blocks
// whose content is unchanged are kept byte for byte with the comments and blank lines before them;
// changed blocks are written in canonical form. The canonical form when `originalText` does not parse.
ZAX_SAMPLE_EXPORT std::string ZAXSampleRenderDocument(const ZAXSampleDocument& document,
                                                      const std::string& originalText);

// The largest file the loader reads, in bytes (16 MiB).
ZAX_SAMPLE_EXPORT unsigned long long ZAXSampleMaxFileBytes();

// Writes the whole document into the existing file `path` (truncated first), laid out as the file
// `originalPath` (empty or unreadable: the canonical form). Writes nothing else and leaves the modified
// state as it is. Answers true; false with `error` set (naming the file, with the system's reason), also
// when the text would be larger than the loader reads (ZAXSampleMaxFileBytes), writing nothing then.
ZAX_SAMPLE_EXPORT bool ZAXSampleWriteDocument(const ZAXSampleDocument& document, const std::string& path,
                                              const std::string& originalPath, std::string& error);

// Writes the document to `path`, laid out as the file there (through a uniquely named temporary file
// renamed over it, so that a failed save leaves the old file whole) and clears its modified state.
// Answers true; false with `error` set when the file cannot be written.
ZAX_SAMPLE_EXPORT bool ZAXSampleSaveDocument(ZAXSampleDocument& document, const std::string& path,
                                             std::string& error);

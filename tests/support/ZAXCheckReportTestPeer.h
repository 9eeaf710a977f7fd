// Test access to the private members of ZAXCheckReport (a friend of the report).
#pragma once

#include "ZAXCheckReport.h"
// The report sequences are internal (hidden in the shared library): their access is there for the tests
// that link the static archive, which see the library's own headers.
#if __has_include("ZAXCheckReportFragments.h")
#define ZAX_PEER_SEES_SEQUENCES 1
#include "ZAXCheckReportFragments.h"
#endif
#include "ZAXListPtrZAXCheckRule.h"

#ifdef ZAX_PEER_SEES_SEQUENCES
// A report sequence seen as a list of fragments: reads build the list, appends and assignments go to the
// sequence itself.
class ZAXReportSequenceRef {
 public:
  explicit ZAXReportSequenceRef(zax_cln_internal::FragmentSequence& sequence) : s(sequence) {}
  int Size() const { return s.Size(); }
  int Append(const ZAXUnicodeString& fragment) { return s.Append(fragment); }
  ZAXUnicodeString operator[](int position) const { return s.ToList()[position]; }
  operator ZAXListValZAXUnicodeString() const { return s.ToList(); }  // NOLINT: reads as the list
  ZAXReportSequenceRef& operator=(const ZAXListValZAXUnicodeString& list) {
    s.RemoveAll();
    s.Append(list);
    return *this;
  }

 private:
  zax_cln_internal::FragmentSequence& s;
};

#endif

class ZAXCheckReportTestPeer {
 public:
  explicit ZAXCheckReportTestPeer(ZAXCheckReport& report) : r(report) {}

  ZAXListValZAXUnicodeString*& MessageList() { return r._MessageList; }
  char* ObjectName() { return r._ObjectName; }
  int& IdxToStart() { return r._IdxToStart; }
  int& MessageLevel() { return r._MessageLevel; }
  ZAXHashDicZAXUnicodeString*& ActiveCodes() { return r._ActiveCodes; }
  ZAXBaseUnknown*& Document() { return r._Document; }
  ZAXRawCollint*& AuthorizedSeverities() { return r._AuthorizedSeverities; }
  ZAXUnicodeString& CreationDateAndVersion() { return r._CreationDateAndVersion; }
  short& FixableOnly() { return r._FixableOnly; }
  unsigned char& ForceRepair() { return r._ForceRepair; }
  unsigned char& InitError() { return r._InitError; }
  int& CheckCleanIteration() { return r._CheckCleanIteration; }
#ifdef ZAX_PEER_SEES_SEQUENCES
  ZAXReportSequenceRef HtmLines() { return ZAXReportSequenceRef(r._Sequences->html); }
#endif
  ZAXListValZAXUnicodeString& CleanMessages() { return r._CleanMessages; }
  int& HtmFormat() { return r._HtmFormat; }
  int& TxtFormat() { return r._TxtFormat; }
#ifdef ZAX_PEER_SEES_SEQUENCES
  ZAXReportSequenceRef TxtLines() { return ZAXReportSequenceRef(r._Sequences->text); }
#endif
  int& WriteReportFile() { return r._WriteReportFile; }
  ZAXUnicodeString& StreamQuality() { return r._StreamQuality; }
  ZAXListValZAXUnicodeString& DocModifiedCodes() { return r._DocModifiedCodes; }
  ZAXUnicodeString& ErrorRepository() { return r._ErrorRepository; }

  // Protected writers of the synthetic report.
  void DrawBox(ZAXListValZAXUnicodeString& titles, ZAXUnicodeString& level, ZAXUnicodeString& count,
               ZAXUnicodeString& value) {
    r.DrawBox(titles, level, count, value);
  }
  ZAXUnicodeString FormatGlobalStatBox(ZAXUnicodeString& count, ZAXUnicodeString& value) {
    return r.FormatGlobalStatBox(count, value);
  }
  void WriteBaseFormat(ZAXListValZAXUnicodeString& titles, int fromClean, ZAXUnicodeString& colour) {
    r.WriteBaseFormat(titles, fromClean, colour);
  }
  void WriteErrorStat(ZAXUnicodeString& count, ZAXUnicodeString& value, ZAXListValZAXUnicodeString& codes,
                      int position) {
    r.WriteErrorStat(count, value, codes, position);
  }

#ifdef ZAX_PEER_SEES_SEQUENCES
  // The text elements joined in order, as the report file receives them.
  std::string JoinedText() {
    std::string text;
    const ZAXListValZAXUnicodeString lines = r._Sequences->text.ToList();
    for (int i = 1; i <= lines.Size(); ++i) text += lines[i].ConvertToChar();
    return text;
  }
#endif

 private:
  ZAXCheckReport& r;
};

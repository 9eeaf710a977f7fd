// Test access to the private members of ZAXCheckReport (a friend of the report); the report's fragment
// sequences, internal to the library, are reached through its testing interface.
#pragma once

#include <string>

#include "ZAXCheckReport.h"
#include "ZAXClnBaseTesting.h"
#include "ZAXListPtrZAXCheckRule.h"

// A report sequence seen as a list of fragments: reads build the list, appends and assignments go to the
// sequence itself.
class ZAXReportSequenceRef {
 public:
  ZAXReportSequenceRef(ZAXCheckReport& report, ZAXClnBaseTesting::Sequence sequence)
      : r(report), s(sequence) {}
  int Size() const { return ZAXClnBaseTesting::FragmentCount(r, s); }
  int Append(const ZAXUnicodeString& fragment) { return ZAXClnBaseTesting::AppendFragment(r, s, fragment); }
  ZAXUnicodeString operator[](int position) const { return ZAXClnBaseTesting::Fragments(r, s)[position]; }
  operator ZAXListValZAXUnicodeString() const {
    return ZAXClnBaseTesting::Fragments(r, s);
  }  // NOLINT: reads as the list
  ZAXReportSequenceRef& operator=(const ZAXListValZAXUnicodeString& list) {
    ZAXClnBaseTesting::ReplaceFragments(r, s, list);
    return *this;
  }

 private:
  ZAXCheckReport& r;
  ZAXClnBaseTesting::Sequence s;
};

class ZAXCheckReportTestPeer {
 public:
  explicit ZAXCheckReportTestPeer(ZAXCheckReport& report) : r(report) {}

  // The report's text lines of its clean runs, those it still records compactly built first.
  ZAXListValZAXUnicodeString*& MessageList() {
    ZAXClnBaseTesting::BuildCleanLines(r);
    return r._MessageList;
  }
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
  ZAXReportSequenceRef HtmLines() { return ZAXReportSequenceRef(r, ZAXClnBaseTesting::Sequence::kHtml); }
  // The report's clean messages, the text lines that take theirs from them built first (a test may change
  // the list).
  ZAXListValZAXUnicodeString& CleanMessages() {
    ZAXClnBaseTesting::BuildCleanLines(r);
    return r._CleanMessages;
  }
  int& HtmFormat() { return r._HtmFormat; }
  int& TxtFormat() { return r._TxtFormat; }
  ZAXReportSequenceRef TxtLines() { return ZAXReportSequenceRef(r, ZAXClnBaseTesting::Sequence::kText); }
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

  // The text elements joined in order, as the report file receives them.
  std::string JoinedText() {
    std::string text;
    const ZAXListValZAXUnicodeString lines =
        ZAXClnBaseTesting::Fragments(r, ZAXClnBaseTesting::Sequence::kText);
    for (int i = 1; i <= lines.Size(); ++i) text += lines[i].ConvertToChar();
    return text;
  }

 private:
  ZAXCheckReport& r;
};

// Test access to the private members of ZAXCheckReport (a friend of the report).
#pragma once

#include "ZAXCheckReport.h"
#include "ZAXListPtrZAXCheckRule.h"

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
  ZAXListValZAXUnicodeString& HtmLines() { return r._HtmLines; }
  ZAXListValZAXUnicodeString& CleanMessages() { return r._CleanMessages; }
  int& HtmFormat() { return r._HtmFormat; }
  int& TxtFormat() { return r._TxtFormat; }
  ZAXListValZAXUnicodeString& TxtLines() { return r._TxtLines; }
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
    for (int i = 1; i <= r._TxtLines.Size(); ++i) text += r._TxtLines[i].ConvertToChar();
    return text;
  }

 private:
  ZAXCheckReport& r;
};

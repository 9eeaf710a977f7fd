// The check reports of ZAXCheckReport: the verbose report (one block per
// registered error) and the short report (the date line, then the synthetic
// report or the no-error line). Both count the errors by severity and, with
// mode 0, refill the module-wide statistics lists read by the synthetic report.
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "CheckRepTrace.h"
#include "ZAXCheckReport.h"
#include "ZAXCheckReportChannel.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXCheckRule.h"
#include "ZAXCleanerUtilities.h"
#include "ZAXClnBaseModuleState.h"
#include "ZAXListPtrZAXCheckRule.h"
#include "ZAXRuleListAccess.h"
#include "ZAXString.h"

using zax_cln_internal::_FixableList;
using zax_cln_internal::_PrioritiesList;
using zax_cln_internal::_RuleCodeList;
using zax_cln_internal::ClampSeverity;
using zax_cln_internal::CountsAsFixable;
using zax_cln_internal::Escaped;
using zax_cln_internal::FragmentRun;
using zax_cln_internal::FragmentSequence;
using zax_cln_internal::Join;
using zax_cln_internal::Num;
using zax_cln_internal::PrebuiltFragments;
using zax_cln_internal::ReportChannel;
using zax_cln_internal::ReportText;
using zax_cln_internal::ReportTexts;
using zax_cln_internal::SizeOf;
using namespace std::string_view_literals;

namespace {

// Empties the three check statistics lists, with room for `errors` entries each.
void EmptyCheckStatistics(int errors) {
  const int room = errors > 0 ? errors : 0;
  _FixableList = ZAXRawCollint(room);
  _PrioritiesList = ZAXRawCollint(room);
  _RuleCodeList = ZAXListValZAXUnicodeString(room);
}

// Gives an empty report sequence room for `elements` fragments, so that the report of a million errors
// does not move its lengths again and again while it grows. A sequence that holds fragments is left alone.
void ReserveIfEmpty(zax_cln_internal::FragmentSequence& lines, long long elements) {
  constexpr long long kMaxHint = 1LL << 28;
  if (lines.Size() == 0 && elements > 0) {
    lines.Reserve(static_cast<std::size_t>(elements < kMaxHint ? elements : kMaxHint));
  }
}

// The trace lines of the verbose check report about its catalogue, written when it loaded.
void TraceCheckTexts(const ReportTexts& texts, const char* reportName) {
  if (texts.loaded) {
    ZAX_CHKREP_TRACE(Log, "Read the GenHtmlCheckRep catalog NLS strings");
    ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:WriteAfterCheck - ReportName=<%s>",
                     reportName != nullptr ? reportName : "");
  }
}

// The head of the verbose check report: the date line and the opening banner. `dateMessage` is the
// "Creation.date" message.
void WriteCheckHead(ReportChannel& out, const ZAXUnicodeString& dateMessage,
                    const ZAXUnicodeString& creationDateAndVersion, const ReportTexts& texts,
                    const ZAXUnicodeString& colour) {
  const ZAXUnicodeString dateLine = zax_cln_internal::DateLine(dateMessage, creationDateAndVersion, false);
  ZAX_CHKREP_TRACE(Log, "ChkRep replay date: <%s>", dateLine.ConvertToChar());
  out.TextLine(dateLine);
  out.TextLine(texts[ReportText::kBegCheck]);
  if (out.HtmlOn()) {
    out.Html(Join("<BR>", zax_cln_internal::DateLine(dateMessage, creationDateAndVersion, true)));
    out.Html(zax_cln_internal::OpeningBanner(colour, texts[ReportText::kBegCheck]));
  }
}

// The tail of the verbose check report: the end text and the closing banner.
void WriteCheckTail(ReportChannel& out, const ReportTexts& texts, const ZAXUnicodeString& colour) {
  out.LineFeeds(3);
  out.TextLine(texts[ReportText::kEndCheck], 3);
  if (out.HtmlOn()) out.Html(zax_cln_internal::ClosingBanner(colour, texts[ReportText::kEndCheck]));
}

// The fragments of an error block that depend only on its severity and fixability (and on the report's
// texts): its text tail from the fixability line on, and its HTML tail from the fixability on. Built
// once per catalogue generation (see CheckVocabulary), each appended with one copy.
struct BlockTails {
  PrebuiltFragments text[4][2];  // [clamped severity][fixable]
  PrebuiltFragments html[4][2];
};

// Builds the tails of every severity and fixability, as WriteCheckError once wrote them piece by piece.
void BuildBlockTails(BlockTails& tails, const ReportTexts& texts) {
  const ZAXUnicodeString& severityLabel = texts[ReportText::kSeverity];
  for (short severity = 0; severity <= 3; ++severity) {
    const Num severityText(severity);
    for (int fixable = 0; fixable <= 1; ++fixable) {
      const ZAXUnicodeString& fixability = texts[fixable != 0 ? ReportText::kFixed : ReportText::kUnfixed];
      PrebuiltFragments& text = tails.text[severity][fixable];
      text.Add("\n"sv);
      text.Add(fixability);
      text.Add("\n"sv);
      text.Add("         --> "sv);
      text.Add(severityLabel);
      text.Add(" : "sv);
      text.Add(severityText);
      text.Add("\n"sv);
      text.Add("\n"sv);
      PrebuiltFragments& html = tails.html[severity][fixable];
      html.Add(fixability);
      html.Add("--> "sv, severityLabel, " : "sv);
      html.Add("<FONT COLOR="sv, std::string_view(zax_cln_internal::SeverityColour(severity)), "><B> "sv,
               severityText);
      html.Add("</B></FONT><BR>&nbsp"sv);
    }
  }
}

// "MESS_NOERR" of the report catalogue, as read_ChkRepMsg answers it.
ZAXUnicodeString NoErrMessage() {
  return read_ChkRepMsg(ZAXString("MESS_NOERR"), ZAXString(zax_cln_internal::kReportCatalog), nullptr, 1);
}

// What the verbose check report takes from the catalogues, with the error block tails built from it.
// Every report of the process shares one, built anew when the catalogue cache changes generation.
struct CheckVocabulary {
  ZAXUnicodeString colon;        // "Rule.Colon" of "ZAXCheckReport", as read_ChkRepMsg answers it
  ReportTexts texts;             // LoadReportTexts
  ZAXUnicodeString colour;       // BannerColour
  ZAXUnicodeString dateMessage;  // CreationDateMessage
  BlockTails tails;
};

// Looks the texts up in the order the writer always did (so each catalogue is first used as before).
CheckVocabulary BuildCheckVocabulary() {
  CheckVocabulary v;
  v.colon = read_ChkRepMsg(ZAXString("Rule.Colon"), ZAXString("ZAXCheckReport"), nullptr, 1);
  v.texts = zax_cln_internal::LoadReportTexts();
  v.colour = zax_cln_internal::BannerColour();
  v.dateMessage = zax_cln_internal::CreationDateMessage();
  BuildBlockTails(v.tails, v.texts);
  return v;
}

// Never destroyed, so that a report written from a static destructor of another unit still finds it.
zax_cln_internal::CatalogueShared<CheckVocabulary>& SharedCheckVocabulary() {
  static auto* const shared = new zax_cln_internal::CatalogueShared<CheckVocabulary>;
  return *shared;
}

// What the short check report takes from the catalogues when it writes its date line, shared as
// CheckVocabulary is.
struct ShortVocabulary {
  ZAXUnicodeString noErrMessage;  // NoErrMessage
  ZAXUnicodeString dateMessage;   // CreationDateMessage
};

// In the order the short report always looked them up.
ShortVocabulary BuildShortVocabulary() {
  ShortVocabulary v;
  v.noErrMessage = NoErrMessage();
  v.dateMessage = zax_cln_internal::CreationDateMessage();
  return v;
}

zax_cln_internal::CatalogueShared<ShortVocabulary>& SharedShortVocabulary() {
  static auto* const shared = new zax_cln_internal::CatalogueShared<ShortVocabulary>;
  return *shared;
}

// What every error block of one verbose check report shares.
struct CheckBlockContext {
  ReportChannel& out;
  FragmentSequence& text;
  FragmentSequence& html;
  const ZAXUnicodeString& colon;  // "Rule.Colon"
  bool nativeStream;              // stream quality "K7Native": no error counts as fixable
  int* severities;                // the report's counts by clamped severity
  int messageLevel;
  bool recordStatistics;  // mode 0: the statistics lists get the error
  Escaped docPath;        // the page of the codes' documentation, scanned once per report
  const BlockTails& tails;
  std::size_t textSkip;  // fragments of the text tail left out: its leading line feed, at message level 3
};

// Hands `sink` the pieces of the head of an error's HTML row followed by `message`, escaped (one call,
// one fragment). The link is the code's documentation address as GetAbsoluteErrorLink answers it,
// escaped piece by piece (escaping works character by character, so the pieces escaped one by one give
// the escaped whole). The same pieces size the fragment and then write it.
template <class Sink>
void HtmlErrorHead(Sink&& sink, const CheckBlockContext& c, const Num& num, const ZAXUnicodeString& code,
                   const Escaped& escapedCode, const Escaped& escapedMessage, const Escaped& basicLink,
                   const Escaped& plainLink) {
  constexpr std::string_view kOpen = "<TR><TD VALIGN=TOP WIDTH=150><B><FONT COLOR=RED>";
  constexpr std::string_view kLinkOpen = " (<A HREF= \"";
  constexpr std::string_view kCodeClose = "</A>)</FONT></B><TD VALIGN=TOP> ";
  if (code.IsEmpty() || code.Utf8() == std::string_view("Basic")) {
    const Escaped& link = code.IsEmpty() ? plainLink : basicLink;
    if (!link.text.empty()) {
      sink(kOpen, c.colon, num, kLinkOpen, link, "\">"sv, escapedCode, kCodeClose, escapedMessage);
      return;
    }
  } else if (!c.docPath.text.empty()) {
    sink(kOpen, c.colon, num, kLinkOpen, c.docPath, "#hj-"sv, escapedCode, "\">"sv, escapedCode, kCodeClose,
         escapedMessage);
    return;
  }
  sink(kOpen, c.colon, num, " ("sv, escapedCode, ")</FONT></B><TD VALIGN=TOP> "sv, escapedMessage);
}

// The text fragments of one error: its message line (two fragments at message level 3), then its tail.
void WriteErrorText(const CheckBlockContext& c, const Num& num, const ZAXCheckRule& rule,
                    const PrebuiltFragments& tail) {
  const ZAXUnicodeString& code = rule._RuleCode;
  const ZAXUnicodeString& message = c.messageLevel >= 2 ? rule._ShortMessage : rule._ErrorMessage;
  const bool indented = c.messageLevel >= 3;
  constexpr std::string_view kIndent = "         ";
  std::size_t bytes = SizeOf(c.colon, num, " ("sv, code, ") => "sv, message) + tail.Bytes().size();
  if (indented) bytes += SizeOf(kIndent, rule._ErrorMessage);
  FragmentRun run(c.text, bytes);
  run.Add(c.colon, num, " ("sv, code, ") => "sv, message);
  if (indented) run.Add(kIndent, rule._ErrorMessage);
  run.Add(tail, c.textSkip);
}

// The HTML fragments of one error: its row head with the message (and, at message level 3, the indented
// error message), then its tail.
void WriteErrorHtml(const CheckBlockContext& c, const Num& num, const ZAXCheckRule& rule,
                    const PrebuiltFragments& tail) {
  using zax_cln_internal::_BasicDocPath;
  using zax_cln_internal::_DocPath;
  const ZAXUnicodeString& code = rule._RuleCode;
  const bool indented = c.messageLevel >= 3;
  const ZAXUnicodeString& message = indented || c.messageLevel >= 2 ? rule._ShortMessage : rule._ErrorMessage;
  constexpr std::string_view kIndent = "         ";
  const Escaped escapedCode(code);
  const Escaped escapedMessage(message);
  // Only the links of the codes "" and "Basic" are scanned here; every other code's is c.docPath.
  const bool special = code.IsEmpty() || code.Utf8() == std::string_view("Basic");
  const Escaped basicLink(special ? std::string_view(_BasicDocPath.Utf8()) : std::string_view());
  const Escaped plainLink(special ? std::string_view(_DocPath.Utf8()) : std::string_view());
  std::size_t bytes = tail.Bytes().size();
  HtmlErrorHead([&bytes](const auto&... pieces) { bytes += SizeOf(pieces...); }, c, num, code, escapedCode,
                escapedMessage, basicLink, plainLink);
  const Escaped escapedError(indented ? std::string_view(rule._ErrorMessage.Utf8()) : std::string_view());
  if (indented) bytes += SizeOf(kIndent, escapedError);
  FragmentRun run(c.html, bytes);
  HtmlErrorHead([&run](const auto&... pieces) { run.Add(pieces...); }, c, num, code, escapedCode,
                escapedMessage, basicLink, plainLink);
  if (indented) run.Add(kIndent, escapedError);
  run.Add(tail);
}

// The block of the error at `position`; answers 1 when it counts as fixable. The statistics lists get
// the error first (their trace lines keep their order); the text and HTML sequences are independent.
int WriteCheckError(const CheckBlockContext& c, int position, const ZAXCheckRule& rule) {
  const ZAXUnicodeString& code = rule._RuleCode;  // what GetRuleCode copies, read in place
  const int fixable = rule._Fixable != 0 && !c.nativeStream ? 1 : 0;  // CountsAsFixable, hoisted
  const short severity = ClampSeverity(rule._Severity);
  c.severities[severity] += 1;
  if (c.recordStatistics) {
    const int size = _RuleCodeList.Append(code);
    ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Add RuleCode[%d] =<%s>", size, code.ConvertToChar());
    _FixableList.Append(fixable);
    const int priorities = _PrioritiesList.Append(severity);
    ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Add Priorities[%d] =<%d>", priorities, static_cast<int>(severity));
  }
  const Num num(position, 4);
  if (c.out.TextOn()) WriteErrorText(c, num, rule, c.tails.text[severity][fixable]);
  if (c.out.HtmlOn()) WriteErrorHtml(c, num, rule, c.tails.html[severity][fixable]);
  return fixable;
}

}  // namespace

void ZAXCheckReport::WriteAfterCheck(short mode) noexcept {
  ZAX_CHKREP_TRACE(Enter, "ZAXCheckReport:WriteAfterCheck");
  const std::shared_ptr<const CheckVocabulary> vocabulary = SharedCheckVocabulary().Get(BuildCheckVocabulary);
  const ZAXUnicodeString& colon = vocabulary->colon;
  const int ruleSlots = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (mode == 0) EmptyCheckStatistics(ruleSlots);
  const ReportTexts& texts = vocabulary->texts;
  TraceCheckTexts(texts, _ObjectName);
  ZAX_CHKREP_TRACE(Log, "Build the html ressources");
  const ZAXUnicodeString& colour = vocabulary->colour;

  if (_ObjectName != nullptr) {
    ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);
    // Ten text and five HTML elements per error, a few more per code row of the synthetic report.
    const long long codeRows = ruleSlots < 2000 ? ruleSlots : 2000;
    if (out.TextOn()) ReserveIfEmpty(_Sequences->text, 10LL * ruleSlots + 3 * codeRows + 512);
    if (out.HtmlOn()) ReserveIfEmpty(_Sequences->html, 5LL * ruleSlots + codeRows + 64);
    WriteCheckHead(out, vocabulary->dateMessage, _CreationDateAndVersion, texts, colour);

    const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
    int fixableCount = 0;
    if (_RuleList != nullptr) ZAX_CHKREP_TRACE(Log, "WriteAfterCheck Loop on the %d errors detected", count);
    const CheckBlockContext block{out,
                                  _Sequences->text,
                                  _Sequences->html,
                                  colon,
                                  _StreamQuality == "K7Native" ? true : false,
                                  _SeveritiesTab,
                                  _MessageLevel,
                                  mode == 0,
                                  Escaped(zax_cln_internal::_DocPath),
                                  vocabulary->tails,
                                  _MessageLevel >= 3 ? std::size_t{1} : std::size_t{0}};
    for (int i = 1; i <= count; ++i) {
      ZAX_CHKREP_TRACE(Log, "Buid info for Error [%d]", i);
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, i);
      if (rule == nullptr) continue;  // An empty slot still counts in the number of errors.
      fixableCount += WriteCheckError(block, i, *rule);
    }
    WriteCheckTail(out, texts, colour);

    if (mode == 0 && count == 0) {
      out.TextLine(texts[ReportText::kNoErr], 4);
      out.Html(texts[ReportText::kNoErr]);
    } else if (mode == 0 && FAILED(WriteGlobalStatistics(0))) {
      // The plain summary by severity replaces the synthetic report.
      AppendSeveritySummary(texts[ReportText::kSeverity]);
      const ZAXUnicodeString total =
          Join(texts[ReportText::kCanBeCorr], Num(fixableCount, 5), " / ", Num(count, 5));
      out.LineFeeds(2);
      out.TextLine(total);
      out.Html(total);
    }
  }

  AppendTextReportToFile();
  ZAX_CHKREP_TRACE(Leave, "ZAXCheckReport:WriteAfterCheck");
}

void ZAXCheckReport::NonVerboseWriteAfterCheck(short mode) noexcept {
  ZAX_CHKREP_TRACE(Log, "ZAXCheckReport:NonVerboseWriteAfterCheck");
  ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);
  // Without a format the short report writes no date line and reads only the no-error text: the shared
  // texts, which hold the date's message too, would look up a catalogue that it does not use (a first
  // use reads the environment at that time).
  const bool dated = out.TextOn() || out.HtmlOn();
  const std::shared_ptr<const ShortVocabulary> vocabulary =
      dated ? SharedShortVocabulary().Get(BuildShortVocabulary) : nullptr;
  const ZAXUnicodeString noErr = vocabulary != nullptr ? vocabulary->noErrMessage : NoErrMessage();

  // The date line is written whether or not the report has a name.
  if (out.TextOn()) {
    out.TextLine(zax_cln_internal::DateLine(vocabulary->dateMessage, _CreationDateAndVersion, false));
  }
  if (out.HtmlOn()) {
    out.Html(
        Join("<BR>", zax_cln_internal::DateLine(vocabulary->dateMessage, _CreationDateAndVersion, true)));
  }

  const int count = _RuleList != nullptr ? _RuleList->Size() : 0;
  if (mode == 0) EmptyCheckStatistics(count);
  if (_RuleList != nullptr) {
    for (int i = 1; i <= count; ++i) {
      ZAX_CHKREP_TRACE(Log, "Buid info for Error [%d]", i);
      ZAXCheckRule* rule = zax_cln_internal::RuleAt(_RuleList, i);
      if (rule == nullptr) continue;
      if (mode == 0) {
        _RuleCodeList.Append(rule->GetRuleCode());
        _FixableList.Append(CountsAsFixable(rule, _StreamQuality));
      }
      const short severity = ClampSeverity(rule->GetSeverity());
      _SeveritiesTab[severity] += 1;
      if (mode == 0) {
        const int size = _PrioritiesList.Append(severity);
        ZAX_CHKREP_TRACE(Log, "NonVerboseWriteAfterCheck Add Priorities[%d] =<%d>", size,
                         static_cast<int>(severity));
      }
    }
    ZAX_CHKREP_TRACE(Log, "NonVerboseWriteAfterCheck Loop on the %d errors detected", count);
  }

  if (count != 0) {
    // The short report has no fallback summary: a failed synthetic report goes
    // unnoticed.
    (void)WriteGlobalStatistics(0);
  } else {
    out.TextLine(noErr, 4);
    out.Html(noErr);
  }

  AppendTextReportToFile();
}

void ZAXCheckReport::AppendSeveritySummary(const ZAXUnicodeString& severityLabel) noexcept {
  ReportChannel out(_Sequences->text, _Sequences->html, _TxtFormat == 1, _HtmFormat == 1);
  for (int s = 0; s <= 3; ++s) {
    const int counted = _SeveritiesTab != nullptr ? _SeveritiesTab[s] : 0;
    if (counted == 0) continue;
    const ZAXUnicodeString line = Join(severityLabel, " ", Num(s), " : ", Num(counted));
    out.TextLine(line);
    out.Html(line);
  }
}

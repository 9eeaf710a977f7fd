// The one channel through which the check, clean and statistics writers append to a report's text and
// HTML sequences, gated once on the report's format.
#pragma once

#include <utility>

#include "ZAXListValZAXUnicodeString.h"
#include "ZAXUnicodeString.h"

namespace zax_cln_internal {

// Appends report elements to a report's two sequences, which it does not own and which must outlive
// it: a text element reaches the text sequence only when the text format was on at construction, an
// HTML element the HTML sequence only when the HTML format was on. The few parts that the reports
// write to the text sequence whatever its format says go through TextAlways.
class ReportChannel {
 public:
  ReportChannel(ZAXListValZAXUnicodeString& text, ZAXListValZAXUnicodeString& html, bool textOn, bool htmlOn)
      : _text(text), _html(html), _textOn(textOn), _htmlOn(htmlOn) {}
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;

  bool TextOn() const { return _textOn; }
  bool HtmlOn() const { return _htmlOn; }

  // One element to the text sequence, when the text format is on.
  void Text(const ZAXUnicodeString& element) {
    if (_textOn) _text.Append(element);
  }
  void Text(ZAXUnicodeString&& element) {
    if (_textOn) _text.Append(std::move(element));
  }
  void Text(const char* element) {
    if (_textOn) _text.Append(ZAXUnicodeString(element));
  }
  // One element to the HTML sequence, when the HTML format is on.
  void Html(const ZAXUnicodeString& element) {
    if (_htmlOn) _html.Append(element);
  }
  void Html(ZAXUnicodeString&& element) {
    if (_htmlOn) _html.Append(std::move(element));
  }
  void Html(const char* element) {
    if (_htmlOn) _html.Append(ZAXUnicodeString(element));
  }
  // The same element to each sequence whose format is on.
  void Both(const ZAXUnicodeString& element) {
    Text(element);
    Html(element);
  }
  // `count` line-feed elements ("\n" each) to the text sequence, when the text format is on.
  void LineFeeds(int count) {
    if (_textOn) AppendLineFeeds(_text, count);
  }
  // One element and then `feeds` line feeds to the text sequence, when the text format is on.
  void TextLine(const ZAXUnicodeString& element, int feeds = 1) {
    Text(element);
    LineFeeds(feeds);
  }
  void TextLine(ZAXUnicodeString&& element, int feeds = 1) {
    Text(std::move(element));
    LineFeeds(feeds);
  }
  // The text sequence itself, for the parts written whatever the text format says.
  ZAXListValZAXUnicodeString& TextAlways() { return _text; }

  // `count` line-feed elements to `lines`.
  static void AppendLineFeeds(ZAXListValZAXUnicodeString& lines, int count) {
    for (int k = 0; k < count; ++k) lines.Append(ZAXUnicodeString("\n", 1));
  }

 private:
  ZAXListValZAXUnicodeString& _text;
  ZAXListValZAXUnicodeString& _html;
  const bool _textOn;
  const bool _htmlOn;
};

}  // namespace zax_cln_internal

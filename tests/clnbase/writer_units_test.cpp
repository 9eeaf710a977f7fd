// White-box tests of two internal units of the writers, compiled into this program from the library's
// sources because their symbols are hidden in the shared library: the fragment store
// (ZAXCheckReportFragments) and the writers' vocabulary (ZAXCheckReportVocabulary). Everything else is
// reached through the shared library.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ZAXCheckReportFragments.h"
#include "ZAXCheckReportVocabulary.h"
#include "ZAXListValZAXUnicodeString.h"
#include "ZAXUnicodeString.h"

namespace {

// Catches a run of fragments whose lengths or bytes go astray: runs of a joined fragment, a plain one
// and a prebuilt tail (part of it left out), opened wherever the last block ends and now and then larger
// than a block, must read back as the same fragments appended one by one.
TEST(ReportSequence, RunsReadBackAsSingleAppends) {
  using namespace std::string_view_literals;
  using zax_cln_internal::Escaped;
  using zax_cln_internal::Join;
  using zax_cln_internal::Num;
  zax_cln_internal::PrebuiltFragments tail;
  tail.Add("\n"sv);
  tail.Add(ZAXUnicodeString("can be fixed"));
  tail.Add("--> "sv, Num(3, 4));
  const std::string_view tailBytes = tail.Bytes();
  zax_cln_internal::FragmentSequence runs;
  zax_cln_internal::FragmentSequence singles;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t size =
        i % 97 == 0 ? 3000 + static_cast<std::size_t>(i) : static_cast<std::size_t>(i % 50);
    std::string text(size, static_cast<char>('a' + i % 26));
    if (size > 4 && i % 5 == 0) text.replace(size / 2, 3, "<&>");
    const ZAXUnicodeString value(text);
    const Escaped escaped(value);
    const Num num(i, 4);
    const std::size_t skip = static_cast<std::size_t>(i % 4);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < skip && k < tail.Count(); ++k) offset += tail.Lengths()[k];
    {
      zax_cln_internal::FragmentRun run(
          runs, zax_cln_internal::SizeOf("A"sv, num, escaped) + text.size() + (tailBytes.size() - offset));
      run.Add("A"sv, num, escaped);
      run.Add(value);
      run.Add(tail, skip < tail.Count() ? skip : tail.Count());
    }
    singles.Append(Join("A", num, escaped));
    singles.Append(value);
    for (std::size_t k = skip; k < tail.Count(); ++k) {
      singles.Append(tailBytes.substr(offset, tail.Lengths()[k]));
      offset += tail.Lengths()[k];
    }
  }
  const ZAXListValZAXUnicodeString expected = singles.ToList();
  const ZAXListValZAXUnicodeString got = runs.ToList();
  ASSERT_EQ(got.Size(), expected.Size());
  for (int i = 1; i <= got.Size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(got[i].Utf8(), expected[i].Utf8());
  }
  EXPECT_EQ(runs.Bytes(), singles.Bytes());
}

// Catches a word-wise markup scan that misses one of the five characters at a word's edge or in the
// padded tail, or stops at a near miss (bytes a bit away from them, NUL, bytes with the high bit): every
// length up to 40 and every position, against a byte-by-byte scan.
TEST(WritersVocabulary, MarkupScanFindsTheFirstCharacterAnywhere) {
  const char markup[] = {'&', '<', '>', '"', '\''};
  const char nearMisses[] = {'!', '#', '%', '(', ';', '=', '?', '\xa6', '\xbc', '\0', '\x7f', '\xa2', 'a'};
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string clean(length, 'a');
    for (std::size_t k = 0; k < length; ++k) clean[k] = nearMisses[(k * 5 + length) % sizeof nearMisses];
    SCOPED_TRACE(length);
    EXPECT_EQ(zax_cln_internal::FirstMarkup(clean), length);
    for (std::size_t position = 0; position < length; ++position) {
      for (const char c : markup) {
        std::string text = clean;
        text[position] = c;
        if (position + 9 < length) text[position + 9] = '&';  // a later one must not win
        SCOPED_TRACE(position);
        ASSERT_EQ(zax_cln_internal::FirstMarkup(text), position);
      }
    }
  }
}

}  // namespace

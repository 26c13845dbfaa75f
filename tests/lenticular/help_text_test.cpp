// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"

#include <gtest/gtest.h>

using lenticular::help_text_lines;
using Lines = std::vector<std::string>;

namespace {

// Checks how help text in its compact notation becomes display lines of at most 120 columns:
// percent signs split paragraphs, underscores turn into spaces, and long paragraphs wrap. The
// tests go through help_text_lines for the whole path, and call wrap_paragraph and
// format_help_text directly for the wrapping and for the joined result.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HelpText, ParagraphNotationLaysOutAsDisplayed) {
  const std::string a130(130, 'a');
  // 25 words of four letters: 24 fill the 120 columns exactly (the last space dropped).
  const std::string words = repeat("word ", 25);
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  // Tabs expand before line breaks become spaces: in the first case the column count restarts
  // after the break, so the tab following "two" adds 5 spaces, not 1. Likewise an underscore
  // becomes a space only after blank paragraphs are dropped, which is why it can make a blank
  // line. In the hyphen cases " well-" ends exactly at column 120, while " e-" would fit in 119
  // but a single letter before the hyphen gives no break.
  const Case cases[] = {
      {"line breaks are spaces, tabs expand", "one\ntwo\tthree", {"one two     three"}},
      {"percent separates paragraphs", "first%second", {"first", "second"}},
      {"two percent signs add no line", "first%%second", {"first", "second"}},
      {"white-space paragraph adds no line", "first% \n %second", {"first", "second"}},
      {"underscore paragraph is one blank line", "first%_%second", {"first", " ", "second"}},
      {"underscore between words shows as a space", "Save_settings", {"Save settings"}},
      {"opening spaces stay, closing spaces go", "\n  indented   ", {"   indented"}},
      {"runs of spaces inside a line stay", "a    b", {"a    b"}},
      {"long word split after 120 characters", a130, {std::string(120, 'a'), std::string(10, 'a')}},
      {"greedy fill, no space opens the next line", words, {repeat("word ", 23) + "word", "word"}},
      {"a line may break after a hyphen",
       std::string(114, 'x') + " well-known",
       {std::string(114, 'x') + " well-", "known"}},
      {"a short hyphenated word stays whole",
       std::string(116, 'x') + " e-mail",
       {std::string(116, 'x'), "e-mail"}},
      {"tab stops every eight columns", "ab\tc", {"ab      c"}},
      {"empty text has no line", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(help_text_lines(c.text), c.lines) << c.name;
}

TEST(HelpText, LongWordWithHyphenBreaksAfterTheHyphen) {
  const std::string word = std::string(100, 'a') + "-" + std::string(40, 'b');
  // The word has 141 characters; the break comes after column 101, at the hyphen, rather than at
  // 120.
  EXPECT_EQ(lenticular::wrap_paragraph(word), (Lines{std::string(100, 'a') + "-", std::string(40, 'b')}));
}

TEST(HelpText, BannerIsFiveFullRowsAndABlankLine) {
  // "Body" is appended without a separator, so the banner text itself must close its last
  // paragraph.
  const Lines lines = help_text_lines(lenticular::help_banner("Help") + "Body");
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].size(), 120u) << i;
  EXPECT_EQ(lines[0], std::string(120, '|'));
  EXPECT_EQ(lines[2].substr(0, 12), "||      Help");
  EXPECT_EQ(lines[2].substr(118), "||");
  EXPECT_EQ(lines[5], " ");
  EXPECT_EQ(lines[6], "Body");
  // Lines are joined by a newline, with none after the last.
  EXPECT_EQ(lenticular::format_help_text("a%b"), "a\nb");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph notation of the help and text windows, and its layout in 120 columns.
//
// Notation:
// - "%" separates paragraphs and is never shown.
// - Inside a paragraph every white-space character counts as one space (tabs are
//   expanded to 8-column stops first); the paragraph is then refilled greedily into lines
//   of at most 120 characters. A line breaks at a space or after the hyphen of a
//   hyphenated word ("ab-cd"); spaces at the end of a line and at the start of every line
//   but the first are dropped (spaces opening the paragraph stay when text follows them);
//   runs of spaces inside a line stay; a word longer than the line is split.
// - A paragraph that is empty or only white space gives no line; one holding only "_"
//   gives one blank line, because every "_" is shown as a space.
// Widths count characters (Unicode code points); text is UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lenticular {

/// Width of the text windows, in characters.
inline constexpr std::size_t help_text_columns = 120;

/// One paragraph refilled into lines of at most `width` characters ("_" not replaced).
std::vector<std::string> wrap_paragraph(std::string_view paragraph, std::size_t width = help_text_columns);

/// The displayed lines of a text in the notation: every paragraph wrapped, "_" shown as a
/// space. The window height follows the number of lines.
std::vector<std::string> help_text_lines(std::string_view text);

/// help_text_lines joined with line feeds.
std::string format_help_text(std::string_view text);

/// The banner that opens every help text: five rows of 120 characters (a row of "|", an
/// empty "||" row, the title after "||" and six spaces, an empty row, a row of "|"), then a
/// blank line; each row is its own paragraph, so the result ends in "%" and the body follows.
std::string help_banner(std::string_view title);

}  // namespace lenticular

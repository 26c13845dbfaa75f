// SPDX-License-Identifier: GPL-3.0-or-later
// The refill follows the rules of the classic greedy text wrapper: the paragraph is cut
// into chunks (runs of spaces, words, the parts of hyphenated words), chunks are placed
// while they fit, and a chunk longer than a whole line is split at the width, or after its
// last hyphen inside the width. Written here because the layout must match the help
// texts' notation exactly, and no text library in our dependencies wraps this way.
#include "lenticular/help_text.h"

#include <algorithm>

namespace lenticular {

namespace {

using Text = std::u32string;

Text decode_utf8(std::string_view in) {
  Text out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto lead = static_cast<unsigned char>(in[i]);
    const std::size_t extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = i + extra < in.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // A malformed sequence shows its lead byte as it is, so odd text is shown, not lost.
    if (!valid) {
      out.push_back(lead);
      ++i;
      continue;
    }
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

std::string encode_utf8(const Text& in) {
  std::string out;
  out.reserve(in.size());
  for (char32_t c : in) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
// Word characters: letters, digits and "_"; characters beyond ASCII count as letters.
bool is_word(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c >= 0x80;
}
bool is_letter(char32_t c) { return is_word(c) && !is_digit(c); }
bool is_word_punct(char32_t c) {
  return is_word(c) || c == '!' || c == '"' || c == '\'' || c == '&' || c == '.' || c == ',' || c == '?';
}

// Tabs to 8-column stops, then every white-space character to one space.
Text munge_whitespace(const Text& in) {
  Text out;
  std::size_t column = 0;
  for (char32_t c : in) {
    if (c == '\t') {
      const std::size_t spaces = 8 - column % 8;
      out.append(spaces, U' ');
      column += spaces;
      continue;
    }
    out.push_back(is_space(c) ? U' ' : c);
    column = (c == '\n' || c == '\r') ? 0 : column + 1;
  }
  return out;
}

class Chunker {
 public:
  explicit Chunker(const Text& text) : s(text) {}

  std::vector<Text> chunks() {
    std::vector<Text> out;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t end = chunk_end(i);
      out.push_back(s.substr(i, end - i));
      i = end;
    }
    return out;
  }

 private:
  char32_t at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)] : U'\0';
  }
  // A run of two or more hyphens starting at i and followed by a word character.
  bool dash_run_before_word(std::ptrdiff_t i) const {
    std::ptrdiff_t j = i;
    while (at(j) == '-') ++j;
    return j - i >= 2 && is_word(at(j));
  }

  std::size_t chunk_end(std::size_t start) const {
    const auto i = static_cast<std::ptrdiff_t>(start);
    if (is_space(at(i))) {
      std::ptrdiff_t j = i;
      while (is_space(at(j))) ++j;
      return static_cast<std::size_t>(j);
    }
    // A dash between words ("word--word") is a chunk of its own.
    if (at(i) == '-' && is_word_punct(at(i - 1)) && dash_run_before_word(i)) {
      std::ptrdiff_t j = i;
      while (at(j) == '-') ++j;
      return static_cast<std::size_t>(j);
    }
    // The shortest run of non-space characters that ends a word, a hyphenated part, or
    // stops before a dash.
    for (std::ptrdiff_t j = i + 1;; ++j) {
      const bool hyphen_break = at(j) == '-' &&
                                ((is_letter(at(j - 2)) && is_letter(at(j - 1))) ||
                                 (is_letter(at(j - 3)) && at(j - 2) == '-' && is_letter(at(j - 1)))) &&
                                is_letter(at(j + 1)) &&
                                (is_letter(at(j + 2)) || (at(j + 2) == '-' && is_letter(at(j + 3))));
      if (hyphen_break) return static_cast<std::size_t>(j + 1);
      if (static_cast<std::size_t>(j) >= s.size() || is_space(at(j))) return static_cast<std::size_t>(j);
      if (is_word_punct(at(j - 1)) && dash_run_before_word(j)) return static_cast<std::size_t>(j);
    }
  }

  const Text& s;
};

bool all_spaces(const Text& chunk) {
  return std::all_of(chunk.begin(), chunk.end(), [](char32_t c) { return c == ' '; });
}

}  // namespace

std::vector<std::string> wrap_paragraph(std::string_view paragraph, std::size_t width) {
  const Text text = munge_whitespace(decode_utf8(paragraph));
  std::vector<Text> chunks = Chunker(text).chunks();
  std::reverse(chunks.begin(), chunks.end());  // the next chunk is at the back
  std::vector<std::string> lines;
  while (!chunks.empty()) {
    std::vector<Text> line;
    std::size_t length = 0;
    // Spaces that open a line are dropped, except at the very start of the paragraph.
    if (!lines.empty() && all_spaces(chunks.back())) chunks.pop_back();
    while (!chunks.empty() && length + chunks.back().size() <= width) {
      length += chunks.back().size();
      line.push_back(std::move(chunks.back()));
      chunks.pop_back();
    }
    // The next chunk does not fit on any line: split it, after its last hyphen within the
    // room left when there is one with other characters before it.
    if (!chunks.empty() && chunks.back().size() > width) {
      Text& chunk = chunks.back();
      const std::size_t room = width > length ? width - length : 0;
      std::size_t end = room;
      if (room > 0) {
        const std::size_t hyphen = chunk.rfind(U'-', room - 1);
        if (hyphen != Text::npos && hyphen > 0 &&
            std::any_of(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(hyphen),
                        [](char32_t c) { return c != '-'; }))
          end = hyphen + 1;
      }
      line.push_back(chunk.substr(0, end));
      chunk.erase(0, end);
    }
    if (!line.empty() && all_spaces(line.back())) line.pop_back();
    if (line.empty()) continue;
    Text joined;
    for (const Text& part : line) joined += part;
    lines.push_back(encode_utf8(joined));
  }
  return lines;
}

std::vector<std::string> help_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t mark = text.find('%', start);
    const std::string_view paragraph =
        text.substr(start, mark == std::string_view::npos ? text.npos : mark - start);
    for (std::string& line : wrap_paragraph(paragraph)) {
      std::replace(line.begin(), line.end(), '_', ' ');
      lines.push_back(std::move(line));
    }
    if (mark == std::string_view::npos) break;
    start = mark + 1;
  }
  return lines;
}

std::string format_help_text(std::string_view text) {
  std::string out;
  for (const std::string& line : help_text_lines(text)) {
    out += line;
    out += '\n';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string help_banner(std::string_view title) {
  const std::string bar(help_text_columns, '|');
  const std::string empty = "||" + std::string(help_text_columns - 4, ' ') + "||";
  std::string titled = "||      " + std::string(title);
  if (titled.size() < help_text_columns - 2) titled.append(help_text_columns - 2 - titled.size(), ' ');
  titled += "||";
  return bar + "%" + empty + "%" + titled + "%" + empty + "%" + bar + "%_%";
}

}  // namespace lenticular

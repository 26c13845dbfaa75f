// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/setting_error.h"

#include <map>

namespace lenticular {

namespace {

// Replaces setting keys marked in braces with names a reader knows. The SettingError constructor
// runs the text through replaced() with the engine's names for what() and keeps the marked text,
// so that named() can apply another namer later. replaced() copies the text between marks
// unchanged, and an opening brace without a closing one stays as written, along with all that
// follows.
std::string replaced(const std::string& text, const std::function<std::string(const std::string&)>& name) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t open; (open = text.find('{', at)) != std::string::npos;) {
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    // For "{lpi} is low" this appends name("lpi"), `at` becomes 5, and " is low" is added after
    // the loop.
    out += text.substr(at, open - at) + name(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return out + text.substr(at);
}

}  // namespace

SettingError::SettingError(const std::string& text)
    : std::invalid_argument(replaced(text, engine_setting_name)), m_text(text) {}

std::string SettingError::named(const std::function<std::string(const std::string& key)>& name) const {
  return replaced(m_text, name);
}

std::string SettingError::first_key() const {
  const std::size_t open = m_text.find('{');
  // When `open` is npos this search finds nothing either.
  const std::size_t close = m_text.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return m_text.substr(open + 1, close - open - 1);
}

std::string engine_setting_name(const std::string& key) {
  static const std::map<std::string, std::string> meanings{
      {"hppi", "horizontal printing density"}, {"vppi", "vertical printing density"}, {"lpi", "lens pitch"},
      {"pictw", "picture width"},              {"picth", "picture height"},           {"marginh", "margin height"},
      {"bleed", "bleed"},                      {"gutter", "gutter between copies"},  {"copies", "copies across and down"},
      {"sheet", "sheet size"}};
  const auto it = meanings.find(key);
  return it == meanings.end() ? key : key + " (" + it->second + ")";
}

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// A value the engine refuses, named in the user's words. The engine knows settings by
// their keys (hppi, pictw); the user knows them as the form labels them in the window
// ("Horizontal printing density (pixels/inch)") or as options on the command line
// (--hppi). The error keeps its text with every setting marked as {key}; what() names
// them "hppi (horizontal printing density)", and named() as the caller's namer does.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace lenticular {

class SettingError : public std::invalid_argument {
 public:
  /// `text` marks each setting as {key}.
  explicit SettingError(const std::string& text);
  /// The text with each {key} replaced by name(key).
  std::string named(const std::function<std::string(const std::string& key)>& name) const;
  /// The first setting the text names (the one a form puts the cursor in), or "".
  std::string first_key() const;

 private:
  std::string m_text;
};

/// The engine's own name of a setting: "hppi (horizontal printing density)", or the key.
std::string engine_setting_name(const std::string& key);

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// Values of a settings form and the keyed record that holds them.
//
// A value is a whole number, a float or a text, exactly as a form delivers it ("integer",
// "float", "text"). Its text form is the one the form shows and a settings file stores:
// whole numbers without a point (3), floats in their shortest form with at least one digit
// after the point (0.06, 100.0), texts unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lenticular {

using SettingValue = std::variant<long long, double, std::string>;

/// The value as a form shows it and a settings file stores it: 3, 100.0, "mm".
std::string value_text(const SettingValue& value);

/// A setting that is missing or of the wrong kind; the message names the key.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Keyed values that keep the order in which each key was first stored (a key stored
/// again keeps its place), so a settings display lists them as the form filled them.
class Settings {
 public:
  using Entry = std::pair<std::string, SettingValue>;

  /// Stores `value` under `key`; a new key goes to the end.
  void set(const std::string& key, SettingValue value);
  bool contains(const std::string& key) const;
  /// The value under `key`. Throws SettingsError when there is none.
  const SettingValue& at(const std::string& key) const;
  /// A numeric value as a double (whole numbers widen). Throws SettingsError for a text
  /// or a missing key.
  double number(const std::string& key) const;
  /// A whole-number value. Throws SettingsError for a float, a text or a missing key.
  long long whole(const std::string& key) const;
  /// A text value, or the text form of a number. Throws SettingsError for a missing key.
  std::string text(const std::string& key) const;

  const std::vector<Entry>& entries() const { return m_entries; }
  bool empty() const { return m_entries.empty(); }
  std::size_t size() const { return m_entries.size(); }
  void clear() { m_entries.clear(); }
  bool operator==(const Settings&) const = default;

 private:
  std::vector<Entry> m_entries;
};

}  // namespace lenticular

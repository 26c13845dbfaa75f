// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/setting_value.h"

#include <algorithm>

#include "lenticular/numbers.h"

namespace lenticular {

// Keeps settings as key and value pairs in a vector and reads them back by kind. Lookups scan from
// the front, and set replaces an existing key instead of adding it twice, so a key has at most one
// entry. The readers number, whole and text go through at, which throws for a missing key before
// the kind is examined.
std::string value_text(const SettingValue& value) {
  if (const auto* whole = std::get_if<long long>(&value)) return std::to_string(*whole);
  if (const auto* number = std::get_if<double>(&value)) return format_decimal(*number);
  return std::get<std::string>(value);
}

void Settings::set(const std::string& key, SettingValue value) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& entry) { return entry.first == key; });
  if (found != m_entries.end()) {
    // Replacing in place keeps the entry's position, which also counts when two Settings are
    // compared.
    found->second = std::move(value);
    return;
  }
  m_entries.emplace_back(key, std::move(value));
}

bool Settings::contains(const std::string& key) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const Entry& entry) { return entry.first == key; });
}

const SettingValue& Settings::at(const std::string& key) const {
  for (const auto& [name, value] : m_entries)
    if (name == key) return value;
  throw SettingsError("No setting named \"" + key + "\"");
}

double Settings::number(const std::string& key) const {
  const SettingValue& value = at(key);
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  throw SettingsError("Setting \"" + key + "\" is not a number");
}

long long Settings::whole(const std::string& key) const {
  const SettingValue& value = at(key);
  // The stored kind decides, not the amount: a double 3.0 is refused here, while number returns a
  // stored 3 as 3.0.
  if (const auto* whole = std::get_if<long long>(&value)) return *whole;
  throw SettingsError("Setting \"" + key + "\" is not a whole number");
}

std::string Settings::text(const std::string& key) const { return value_text(at(key)); }

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// A small map from text keys to values that keeps the order in which keys were added.
// Remembered folders, settings records and form tables are all read and written in key
// order, so a sorted or hashed map would change what the files hold.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lenticular {

template <class Value>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, Value>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) (*this)[entry.first] = entry.second;
  }

  /// The value of `key`, added at the end (value-initialised) when the key is new.
  Value& operator[](const std::string& key) {
    if (Entry* entry = find_entry(key)) return entry->second;
    m_entries.emplace_back(key, Value{});
    return m_entries.back().second;
  }
  /// The value of `key`; throws std::out_of_range naming the key when it is missing.
  const Value& at(const std::string& key) const {
    if (const Entry* entry = find_entry(key)) return entry->second;
    throw std::out_of_range("No entry \"" + key + "\"");
  }
  /// Pointer to the value of `key`, or null.
  const Value* find(const std::string& key) const {
    const Entry* entry = find_entry(key);
    return entry ? &entry->second : nullptr;
  }
  bool contains(const std::string& key) const { return find_entry(key) != nullptr; }

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }
  auto begin() { return m_entries.begin(); }
  auto end() { return m_entries.end(); }

  bool operator==(const OrderedMap&) const = default;

 private:
  Entry* find_entry(const std::string& key) {
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    return it == m_entries.end() ? nullptr : &*it;
  }
  const Entry* find_entry(const std::string& key) const {
    return const_cast<OrderedMap*>(this)->find_entry(key);
  }

  std::vector<Entry> m_entries;
};

}  // namespace lenticular

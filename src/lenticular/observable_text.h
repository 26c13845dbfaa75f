// SPDX-License-Identifier: GPL-3.0-or-later
// A text that tells its watchers when it changes: the picture summary is written by the
// picture tools and shown by a label of the main window, without either knowing the other.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lenticular {

class ObservableText {
 public:
  using Watcher = std::function<void(const std::string&)>;

  const std::string& get() const { return m_text; }
  /// Stores `text` and calls every watcher with it, in the order they were added.
  void set(std::string text) {
    m_text = std::move(text);
    for (const Watcher& watcher : m_watchers) watcher(m_text);
  }
  /// Adds a watcher; it is called on every later set().
  void watch(Watcher watcher) { m_watchers.push_back(std::move(watcher)); }

 private:
  std::string m_text;
  std::vector<Watcher> m_watchers;
};

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the lens and printer test tools. The tools never show anything themselves:
// a failure that stops a tool is a CalibrationError carrying the title and the text of the
// box the window shows ("Scan error" / "Scan cannot be analyzed"); a message that lets the
// tool go on ("Note" / "Pattern width too small. Increasing to 120.0 mm.") is a
// ToolMessage in the tool's result.
#pragma once

#include <stdexcept>
#include <string>

namespace lenticular {

/// A message box: its title and its text, exactly as shown.
struct ToolMessage {
  std::string title;
  std::string text;
  bool operator==(const ToolMessage&) const = default;
};

/// A failure that stops a test tool. what() is the text; title() the box's title; field()
/// the key of the form field to correct, when one setting is the cause.
class CalibrationError : public std::runtime_error {
 public:
  CalibrationError(std::string title, const std::string& text, std::string field = {})
      : std::runtime_error(text), m_title(std::move(title)), m_field(std::move(field)) {}
  const std::string& title() const { return m_title; }
  const std::string& field() const { return m_field; }
  ToolMessage message() const { return {m_title, what()}; }

 private:
  std::string m_title;
  std::string m_field;
};

}  // namespace lenticular

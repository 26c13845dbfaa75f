// SPDX-License-Identifier: GPL-3.0-or-later
// Failures to read or write the program's own text files (paths file, settings files,
// preferences). The message names the file and the cause, ready to show to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace lenticular {

class SettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lenticular

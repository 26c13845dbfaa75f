// SPDX-License-Identifier: GPL-3.0-or-later
// Help texts of the application shell, in the paragraph notation of lenticular/help_text.h
// (shown with disp_text). Each text is one function in its own file here; tools keep the
// help text of their own form beside it in the same way.
#pragma once

#include <string>

namespace app::texts {

/// Help > "Help": an overview of the application.
std::string main();
/// The preferences form's "Help": each preference and the form's buttons.
std::string preferences_help();
/// Help > "License": the licence under which Korvane 10 is distributed.
std::string license();

}  // namespace app::texts

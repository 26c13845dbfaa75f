// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

/// Start-up and the event loop; returns the process exit code.
int run_application(int argc, char** argv);

}  // namespace app

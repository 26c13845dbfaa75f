// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "tools/tool_table.h"

// Hands the tool table to run_application and returns its result.
int main(int argc, char** argv) { return app::run_application(argc, argv, tools::tool_table()); }

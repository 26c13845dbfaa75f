// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_table.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/last_settings.h"
#include "forms/preferences.h"
#include "tools/calibration/calibrate.h"
#include "tools/calibration/ghost_pattern.h"
#include "tools/calibration/lens_calculator.h"
#include "tools/calibration/pattern_analysis.h"
#include "tools/calibration/printer_pattern.h"
#include "tools/display/lens_simulation.h"
#include "tools/display/make_gif.h"
#include "tools/display/preview.h"
#include "tools/imageedit/align_automatically.h"
#include "tools/imageedit/correct_keystone.h"
#include "tools/imageedit/crop.h"
#include "tools/imageedit/deghost.h"
#include "tools/imageedit/enhance_bc.h"
#include "tools/imageedit/register.h"
#include "tools/imageedit/resize_seq.h"
#include "tools/interlace/korvane.h"
#include "tools/seqedit/choose_main.h"
#include "tools/seqedit/compact.h"
#include "tools/seqedit/depth_analysis.h"
#include "tools/seqedit/interpolate_sequence.h"
#include "tools/seqedit/plane_shift.h"
#include "tools/seqedit/truncate.h"
#include "tools/sequence/define_picture.h"
#include "tools/sequence/get_sequence.h"

namespace tools {

// One row per menu item, in menu order. A row with an empty entry is an item whose tool is
// not built yet; the shell answers it with a note.
app::ToolTable tool_table() {
  using app::Data;
  // Labels pair with functions taking only `Data&`; a lambda stands in wherever a tool needs more.
  // "Resume interpolation" and "Interpolate" share `interpolate_sequence` and differ only in the
  // flag, true or false; the two calculators share `calculators` and differ in the enum value.
  // `data.active_seq` is read inside the lambdas, so the tool gets the sequence that is active
  // when the item is run, not when the table was built. `Preferences{data}` and `Preview{data}`
  // are temporaries destroyed at the end of their statement, so nothing may keep a pointer to them
  // afterwards. None of the lambdas captures anything, so the table holds no session state.
  return {
      // File
      {"Define picture", define_picture},
      {"Import sequence", get_sequence},
      {"View original sequence", app::show_sequence},
      {"View active sequence", [](Data& data) { app::show_graphics(data, data.active_seq); }},
      {"Save active sequence", [](Data& data) { app::save_graphics(data); }},
      {"Display last settings", forms::disp_current_settings},
      {"Save last settings", forms::save_current_settings},
      {"Edit preferences", [](Data& data) { forms::Preferences{data}; }},
      {"Resume interpolation", [](Data& data) { interpolate_sequence(data, true); }},
      // Sequence > Sequence edit
      {"Choose main image", choose_main},
      {"Truncate", truncate_sequence},
      {"Compact", average},
      {"Interpolate", [](Data& data) { interpolate_sequence(data, false); }},
      // Sequence > Picture plane shift
      {"Focus", focus_seq},
      {"Balance", balance_seq},
      // Sequence > Image edit
      {"Resize", resize_seq},
      {"Adjust brightness/contrast", enhance_bc},
      {"Crop", crop},
      {"de-Ghost", deghost},
      {"Register", register_tool},
      {"Align automatically", align_automatically},
      {"Correct keystone", correct_keystone},
      // Sequence
      {"Depth analysis", depth_analysis},
      {"Preview", [](Data& data) { Preview{data}; }},
      {"Interlace", [](Data& data) { korvane(data, data.active_seq); }},
      {"Make gif", make_gif},
      {"Lens simulation", [](Data& data) { lens_simulation(data); }},
      // Lens
      {"Angles calculator", [](Data& data) { calculators(data, Calculator::angles); }},
      {"Calibration calculator", [](Data& data) { calculators(data, Calculator::calibration); }},
      {"Calibrate", calibrate},
      // Tests
      {"Printer resolution pattern", make_pattern},
      {"Analyse printer", pattern_analysis},
      {"de-Ghost pattern", make_deghost_pattern},
      // Workflow panel
      {"Undo", app::undo_actions},
      {"Redo", app::redo_actions},
      {"Reset", app::reset_actions},
  };
}

}  // namespace tools

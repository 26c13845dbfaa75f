// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/calibration/ghost_pattern.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "lenticular/calibration/ghost_pattern.h"
#include "tools/calibration/calibration_help.h"
#include "tools/calibration/test_tool.h"
#include "tools/interlace/korvane.h"

namespace tools {

void make_deghost_pattern(app::Data& data) {
  lenticular::FormTable table = lenticular::ghost_pattern_table(data.OS.toStdString());
  table.params.help_text = ghost_pattern_help();
  data.softname = "Ghost pattern";
  const auto read = forms::read_form(data, std::move(table), [&data](const forms::Job& job) {
    const lenticular::GhostPatternSettings s = lenticular::ghost_pattern_settings(job.settings_converted());
    show_tool_messages(data, lenticular::ghost_pattern_layout(s).messages);
    return s;
  });
  if (!read) return;
  app::start_new(data);
  data.logging.info(data.softname.toStdString() + " submitted");
  const std::optional<lenticular::GhostPatternSettings> settings = read->first;

  auto pattern = run_test_work(data, [&settings](imaging::Progress& progress) {
    return lenticular::make_deghost_pattern(*settings, progress);
  });
  if (!pattern) return;
  // The layout's warning has been shown; what the level search found follows it.
  std::vector<lenticular::ToolMessage> found(pattern->messages.begin() + pattern->layout.messages.size(),
                                             pattern->messages.end());
  show_tool_messages(data, found);

  // The interlace tool looks for direction markers in the sequence folder; the pattern's
  // views are left to right whatever the imported sequence says. The folder is given back
  // afterwards, so a later interlace of the imported views still finds its markers.
  const std::optional<std::filesystem::path> seqpath = std::exchange(data.imseq.seqpath, std::nullopt);
  data.Korvane = pattern->handover;
  const imaging::Sequence views = std::move(pattern->views);
  pattern.reset();
  korvane(data, views);
  data.imseq.seqpath = seqpath;
}

}  // namespace tools

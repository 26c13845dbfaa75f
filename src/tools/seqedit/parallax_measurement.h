// SPDX-License-Identifier: GPL-3.0-or-later
// The parallax measurement panel shared by Focus, Balance and Depth analysis: the first
// and the last view of the active sequence overlaid, a slider that slides the first view
// sideways until a chosen scene point coincides in both, and the slide read back in image
// pixels (or, for Depth analysis, as the point's depth in the print).
//
// The two thumbnails are made once, off the GUI thread; a slider move blends them at the
// new offset (lenticular::parallax_overlay) and swaps the shown image, nothing more.
#pragma once

#include <QFrame>
#include <optional>
#include <vector>

#include "app/wait.h"
#include "lenticular/seqedit/depth_analysis.h"
#include "lenticular/seqedit/parallax_measurement.h"

class QLabel;
class QSlider;

namespace app {
struct Data;
}

namespace tools {

/// How a measurement ended and what it measured: one whole-pixel parallax per
/// configured button, in button order, 0 where never set (none after an abandon).
struct ParallaxResult {
  app::WaitResult how = app::WaitResult::abandoned;
  std::vector<long long> parallaxes;
};

class ParallaxPanel : public QFrame {
  Q_OBJECT

 public:
  /// The measurement panel as data.parallax_measurement configures it: its header, its
  /// help text, and one button ("Set": the value is taken by "Done") or two set buttons
  /// with their value labels. Builds in a new work-area frame.
  explicit ParallaxPanel(app::Data& data);
  /// The depth analysis panel: the reading shows the depth of the point in the print,
  /// against the limit of `depth`, in a box coloured by it.
  ParallaxPanel(app::Data& data, const lenticular::DepthQuantities& depth);

  /// Waits until "Done" (submitted), "Cancel" (cancelled) or the panel left the work area
  /// (abandoned), then removes the panel's frame and returns what was measured.
  ParallaxResult run();

  const lenticular::OverlayThumbnails& thumbnails() const { return m_thumbnails; }
  /// Image pixels per thumbnail pixel.
  double scale() const { return m_scale; }

  // Read by tests and by the tools.
  QLabel* overlay = nullptr;    ///< the overlaid views
  QSlider* slider = nullptr;    ///< whole thumbnail pixels, −(w div 2) … w div 2
  QLabel* readout = nullptr;    ///< the parallax, or the deviation from the picture plane
  QLabel* required = nullptr;   ///< depth analysis: the required sequence length
  QFrame* depth_box = nullptr;  ///< depth analysis: the coloured box

 private:
  void build(const lenticular::ViewerRoom& room);
  QLayout* set_buttons();
  QLayout* action_buttons();
  QLayout* slider_row();
  QFrame* reading_box();
  void slide(int s);
  long long current_value() const;

  app::Data& m_data;
  std::vector<std::string> m_buttons;
  std::string m_header;
  std::string m_help_text;
  std::optional<lenticular::DepthQuantities> m_depth;
  lenticular::OverlayThumbnails m_thumbnails;
  double m_scale = 1;
  std::vector<long long> m_values;
  std::vector<QLabel*> m_value_labels;
  QString m_colour;
};

/// The measurement of Focus and Balance: the panel configured by data.parallax_measurement,
/// run until it closes. The panel's frame is gone afterwards.
ParallaxResult measure_parallaxes(app::Data& data);

}  // namespace tools

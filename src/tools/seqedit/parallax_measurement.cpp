// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seqedit/parallax_measurement.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/text_window.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

// The work-area frame's ridge, the canvas border and the paddings on both sides: a
// thumbnail fitted to the full canvas width would push the panel past the work area.
constexpr int panel_chrome = 30;

// Only the width gives up room for the chrome: a canvas 1000 pixels wide leaves 970. The two kinds
// of panel put different controls around the image, so each has its own room calculation.
lenticular::ViewerRoom measurement_room(const app::Data& data, bool depth) {
  const int width = data.bc->canvas_width() - panel_chrome, height = data.bc->canvas_height();
  return depth ? lenticular::depth_room(width, height) : lenticular::parallax_room(width, height);
}

}  // namespace

// Plain measurement: one value per configured button, each starting at 0. m_depth stays empty,
// which is how the other methods tell the two modes apart. build() comes last because it reads
// these members.
ParallaxPanel::ParallaxPanel(app::Data& data)
    : m_data(data),
      m_buttons(data.parallax_measurement.buttons),
      m_header(data.parallax_measurement.header),
      m_help_text(data.parallax_measurement.help_text),
      m_values(m_buttons.size(), 0) {
  build(measurement_room(data, false));
}

// Depth mode: no buttons or values are filled in, so the result of run() carries no parallaxes and
// the panel only shows readings.
ParallaxPanel::ParallaxPanel(app::Data& data, const lenticular::DepthQuantities& depth)
    : m_data(data),
      m_header(data.softname.toStdString()),
      m_help_text(depth_analysis_help()),
      m_depth(depth) {
  build(measurement_room(data, true));
}

// The order matters: the thumbnails give the geometry, the geometry gives the scale and the slider
// range, and the slider must exist before the rows that size it. The readout is made in those
// rows, so the first slide() can only come after them.
void ParallaxPanel::build(const lenticular::ViewerRoom& room) {
  const double PAR = m_data.picture.PAR.value;
  const imaging::Sequence& views = m_data.active_seq;
  m_thumbnails = app::run_long_work(m_data, {}, [&](imaging::Progress& progress) {
    return lenticular::overlay_thumbnails(views, room, PAR, progress);
  });
  m_scale = lenticular::measurement_scale(m_thumbnails.geometry, PAR);

  place_in_work_area(m_data, this);
  setObjectName("parallax_panel");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(5, 5, 5, 5);
  auto* title = new QLabel(QString::fromStdString(m_header));
  title->setObjectName("header");
  title->setMargin(5);
  grid->addWidget(title, 0, 0, 1, 2);

  overlay = new QLabel;
  overlay->setObjectName("overlay");
  overlay->setFixedSize(m_thumbnails.geometry.width, m_thumbnails.geometry.height);
  grid->addWidget(overlay, 1, 0, 1, 2, Qt::AlignHCenter);

  slider = new QSlider(Qt::Horizontal);
  slider->setObjectName("parallax_slider");
  const lenticular::SliderRange range = lenticular::parallax_slider_range(m_thumbnails.geometry.width);
  slider->setRange(range.from, range.to);
  slider->setValue(0);
  // Connected after the range and value are set, so that no signal reaches slide() while the
  // readout is still missing; the explicit slide(0) below draws the first state.
  connect(slider, &QSlider::valueChanged, this, [this](int s) { slide(s); });

  if (m_depth) {
    grid->addWidget(reading_box(), 2, 0, 1, 2, Qt::AlignLeft);
    grid->addLayout(action_buttons(), 3, 0, 1, 2, Qt::AlignLeft);
  } else {
    grid->addLayout(set_buttons(), 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(action_buttons(), 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addLayout(slider_row(), 3, 0, 1, 2, Qt::AlignLeft);
  }
  slide(0);
  // Laid out and painted before the wait begins, so the first click lands on a button.
  app::redraw(m_data);
}

QLayout* ParallaxPanel::set_buttons() {
  auto* column = new QGridLayout;
  column->setContentsMargins(10, 0, 10, 0);
  // One button is the single measurement, which "Done" takes: it is not shown.
  if (m_buttons.size() < 2) return column;
  // Button, label and value share the index i, which the handler copies. Pressing a button stores
  // the slider's reading at that moment; later slider moves leave it alone until the button is
  // pressed again, and a button left unpressed reports 0.
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    auto* set = new QPushButton(QString::fromStdString(m_buttons[i]));
    auto* value = new QLabel("0");
    value->setObjectName(QString("value%1").arg(i));
    value->setMargin(5);
    m_value_labels.push_back(value);
    column->addWidget(set, static_cast<int>(i), 0);
    column->addWidget(value, static_cast<int>(i), 1);
    connect(set, &QPushButton::clicked, this, [this, i] {
      m_values[i] = current_value();
      m_value_labels[i]->setText(QString::number(m_values[i]));
    });
  }
  return column;
}

QLayout* ParallaxPanel::action_buttons() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(15, 5, 15, 5);
  row->setSpacing(10);
  QPushButton* done = char_button("Done", 10);
  QPushButton* help = char_button("Help", 10);
  QPushButton* cancel = char_button("Cancel", 10);
  for (QPushButton* button : {done, help, cancel}) row->addWidget(button);
  connect(done, &QPushButton::clicked, this, [this] {
    // A single measurement is the slider's value when the panel closes.
    if (!m_depth && m_buttons.size() < 2 && !m_values.empty()) m_values[0] = current_value();
    // Only ends the wait. run() collects the values and deletes the panel afterwards, so the panel
    // is not destroyed inside its own button's handler.
    m_data.waits.end(this, app::WaitResult::submitted);
  });
  // Opens the help text without ending the wait, so the measurement goes on.
  connect(help, &QPushButton::clicked, this, [this] { app::disp_text(m_data, m_help_text); });
  connect(cancel, &QPushButton::clicked, this,
          [this] { m_data.waits.end(this, app::WaitResult::cancelled); });
  return row;
}

QLayout* ParallaxPanel::slider_row() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  readout = new QLabel;
  readout->setObjectName("readout");
  // Three characters at least, and room for the widest reading, so the slider never jumps.
  const long long widest = lenticular::parallax_readout(slider->minimum(), m_scale);
  const int width =
      std::max(char_width(readout, 3), readout->fontMetrics().horizontalAdvance(QString::number(widest)) + 6);
  readout->setFixedWidth(width);
  readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The readout and slider together span the image: 400 pixels with a readout of 40 leave 360 for
  // the slider. The floor of 50 keeps the slider usable beside a very narrow image.
  slider->setFixedWidth(std::max(m_thumbnails.geometry.width - width, 50));
  row->addWidget(readout);
  row->addWidget(slider);
  return row;
}

// Counterpart of slider_row() for depth mode: it creates the readout and required labels that
// slide() writes to, and places the existing slider under them.
QFrame* ParallaxPanel::reading_box() {
  depth_box = new QFrame;
  depth_box->setObjectName("depth_box");
  depth_box->setFrameStyle(QFrame::Panel | QFrame::Raised);
  depth_box->setLineWidth(5);
  auto* grid = new QGridLayout(depth_box);
  grid->setContentsMargins(10, 10, 10, 10);
  readout = new QLabel;
  readout->setObjectName("readout");
  readout->setMargin(5);
  required = new QLabel;
  required->setObjectName("required");
  // Room for a long reading, so the required length does not move with the slider.
  readout->setMinimumWidth(readout->fontMetrics().horizontalAdvance(QString::fromStdString(
                               lenticular::DepthReading{-8888, false, 0}.deviation_text())) +
                           12);
  grid->addWidget(readout, 0, 0);
  grid->addWidget(required, 0, 1);
  slider->setFixedWidth(std::max(m_thumbnails.geometry.width - 50, 50));
  grid->addWidget(slider, 1, 0, 1, 2);
  return depth_box;
}

// Converts the slider position itself instead of parsing the readout, which goes through a
// separate conversion, parallax_readout().
long long ParallaxPanel::current_value() const {
  return lenticular::parallax_measurement(slider->value(), m_scale);
}

// Runs on each slider change and once from build(). It redraws the overlay from the two stored
// thumbnails, so the full views are not read again, then updates the text for the panel's mode.
void ParallaxPanel::slide(int s) {
  show_image(overlay, lenticular::parallax_overlay(m_thumbnails.first, m_thumbnails.last, s));
  const long long parallax = lenticular::parallax_readout(s, m_scale);
  if (!m_depth) {
    readout->setText(QString::number(parallax));
    return;
  }
  const lenticular::DepthReading reading = lenticular::depth_reading(*m_depth, parallax);
  readout->setText(QString::fromStdString(reading.deviation_text()));
  required->setText(QString::fromStdString(reading.required_text()));
  // Restyling is slow; only a change of side restyles the box.
  if (m_colour != reading.colour_rgb()) {
    m_colour = reading.colour_rgb();
    // The selectors name the box and its labels, so the colour does not spread to the slider
    // inside the box.
    depth_box->setStyleSheet(
        QString("QFrame#depth_box, QFrame#depth_box QLabel { background: %1; }").arg(m_colour));
  }
}

// Waits until a button or the work area ends the panel, then destroys it. The panel must be on the
// heap inside its work-area frame, and the caller must not use it after this returns.
ParallaxResult ParallaxPanel::run() {
  QPointer<ParallaxPanel> guard(this);
  ParallaxResult result;
  result.how = m_data.waits.wait_for(this);
  // An abandoned panel is already gone; otherwise its work-area frame goes with it.
  if (result.how == app::WaitResult::abandoned || !guard) return result;
  // Copied before the delete, since m_values goes with the panel. "Cancel" fills it too, so
  // callers must check `how` before using the values.
  result.parallaxes = m_values;
  // Deletes the frame and with it this panel; from here on only locals may be used.
  delete parentWidget();
  // Lets the work area repaint without the panel, while clicks and key presses wait in the queue.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return result;
}

// No pointer is kept because run() deletes the panel, unless it was abandoned and is already gone.
ParallaxResult measure_parallaxes(app::Data& data) { return (new ParallaxPanel(data))->run(); }

}  // namespace tools

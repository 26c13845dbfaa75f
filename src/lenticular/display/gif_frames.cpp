// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/gif_frames.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/io/palette_animation.h"
#include "imaging/ops/quantize.h"
#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

/// A frame as the file stores it: grey frames on the grey ramp (their 256 levels kept
/// exactly), colour ones with their own median-cut palette, cut from a colour histogram.
imaging::PaletteImage palette_of(const imaging::Image& frame) {
  // Grey needs no colour reduction, since its levels fit a palette of 256 entries.
  if (frame.mode() == imaging::Mode::L) return imaging::grey_ramp(frame);
  return imaging::quantize_histogram(frame, 256);
}

}  // namespace

FormTable gif_table(const std::string& os) {
  FormTable table;
  table.fields = {
      {"width", "GIF width (pixels)", SettingValue(400LL), "integer", 1, no_limit},
      {"period", "Animation period (seconds)", SettingValue(1LL), "float", 0.1, no_limit},
  };
  // The group has no separate key: its title is the name under which gif_settings looks up the
  // choice, so the two strings must stay the same.
  table.groups = {{"Number of loops",
                   {{"One", SettingValue(static_cast<long long>(gif_loop_once))},
                    {"Infinite", SettingValue(static_cast<long long>(gif_loop_forever))}},
                   SettingValue(static_cast<long long>(gif_loop_forever)),
                   "integer"}};
  table.params = form_params(os, "GIF");
  return table;
}

GifSettings gif_settings(const Settings& converted) {
  GifSettings settings;
  settings.width = converted.whole("width");
  settings.period = converted.number("period");
  const long long loops = converted.whole("Number of loops");
  // Checked while still a long long, so a huge count can't turn into a valid one through the cast
  // below.
  if (loops != gif_loop_once && loops != gif_loop_forever)
    throw SettingsError("Number of loops must be 1 (One) or 0 (Infinite), not " + std::to_string(loops));
  settings.loops = static_cast<int>(loops);
  return settings;
}

FrameSize gif_frame_size(int view_width, int view_height, long long width, double PAR) {
  if (width < 1)
    throw GifError("A GIF width of " + std::to_string(width) +
                   " pixels gives an empty frame: enter a width of at least 1 pixel");
  FrameSize size;
  // Limits the frame to the view's own width, so views of that width are not enlarged sideways. It
  // also brings the long long into int range.
  size.width = static_cast<int>(std::min<long long>(width, view_width));
  const double aspect = static_cast<double>(view_width) / view_height * PAR;
  // Snapping comes before truncation so that a quotient a hair under a whole number doesn't lose a
  // pixel. Views of 1600 × 1200 at width 400 and PAR 1 give 300 rather than 299; a PAR of 2 gives
  // 150.
  const long long height = truncate_to_int(snap_whole(size.width / aspect));
  if (height < 1)
    throw GifError("A GIF " + std::to_string(size.width) +
                   " pixels wide would be less than one pixel high: enter a larger width");
  // A very small PAR makes the height grow without bound, so it is tested before the cast.
  if (height > std::numeric_limits<int>::max())
    throw GifError("A GIF " + std::to_string(size.width) +
                   " pixels wide would be too high for its pixel aspect");
  size.height = static_cast<int>(height);
  return size;
}

std::vector<std::size_t> gif_frame_order(std::size_t views) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < views; ++i) order.push_back(i);
  // Below three views there is nothing between the ends to replay. The test also keeps the
  // unsigned views - 2 from wrapping round when there is one view or none.
  if (views >= 3)
    for (std::size_t i = views - 2; i >= 1; --i) order.push_back(i);
  return order;
}

double gif_frame_ms(double period, std::size_t frames) {
  // Counting at least one frame avoids a division by zero for an empty order.
  const double exact = period * 1000 / static_cast<double>(std::max<std::size_t>(frames, 1));
  // The file keeps hundredths of a second, so the window shows what the file will play.
  const double hundredths = round_half_even(exact / 10) * 10;
  // With 100 views the 198 frames would get 10 ms each for a period of 1 second; the floor makes
  // it 20 ms, and the cycle takes 3.96 seconds.
  return std::max(hundredths, gif_min_frame_ms);
}

int gif_whole_ms(double frame_ms) {
  // Written as a negation so that NaN also gives 0. Together with the upper bound below, it keeps
  // the cast within int range.
  if (!(frame_ms > 0)) return 0;
  if (frame_ms >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(truncate_to_int(frame_ms));
}

GifAnimation make_gif_animation(std::span<const imaging::Image> views, const GifSettings& settings,
                                double PAR, imaging::Progress& progress) {
  if (views.empty()) throw GifError("There are no views to animate");
  GifAnimation animation;
  // The first view sets the size for the whole animation; a view with other proportions is
  // stretched to it.
  animation.size = gif_frame_size(views.front().width(), views.front().height(), settings.width, PAR);
  animation.order = gif_frame_order(views.size());
  animation.frame_ms = gif_frame_ms(settings.period, animation.order.size());
  progress.stage("Making frames...");
  // Both vectors get their full length before the threads start, so each thread writes only to its
  // own index and nothing is reallocated under the others.
  animation.views.resize(views.size());
  animation.palettes.resize(views.size());
  imaging::ItemProgress done(progress, views.size());
  // A view per thread: the resize and the palette of one small frame gain little from
  // being split, and the palette's cut is sequential.
  imaging::parallel_for_each(0, static_cast<std::ptrdiff_t>(views.size()), [&](std::ptrdiff_t k) {
    progress.check();
    const auto i = static_cast<std::size_t>(k);
    imaging::Image frame =
        imaging::resize(views[i], animation.size.width, animation.size.height, imaging::Filter::Bicubic);
    // The palette has to be taken before the next statement, which moves a grey frame away. A
    // colour frame is instead rebuilt from its palette, so that the view shows the reduced
    // colours.
    animation.palettes[i] = palette_of(frame);
    animation.views[i] = frame.mode() == imaging::Mode::L ? std::move(frame)
                                                          : imaging::expand_palette(animation.palettes[i]);
    done.item_done();
  });
  return animation;
}

void write_gif_animation(const std::filesystem::path& path, const GifAnimation& animation, int loops,
                         const std::optional<imaging::IccProfile>& profile) {
  std::vector<const imaging::PaletteImage*> frames;
  frames.reserve(animation.order.size());
  // Only pointers are gathered, so a view shown on the way out and back is not copied: five views
  // give eight pointers to five palettes. They point into the animation, which must stay unchanged
  // until the write ends. An index outside the palettes throws std::out_of_range.
  for (std::size_t index : animation.order) frames.push_back(&animation.palettes.at(index));
  // The first view's mode stands for the whole file; RGB is the fallback when there is no view to
  // ask.
  const imaging::Mode mode = animation.views.empty() ? imaging::Mode::RGB : animation.views.front().mode();
  imaging::write_palette_animation(path, frames, mode, gif_whole_ms(animation.frame_ms), loops, profile);
}

}  // namespace lenticular

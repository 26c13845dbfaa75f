// SPDX-License-Identifier: GPL-3.0-or-later
// The animated GIF of a sequence: the views run forward and then backward, without
// repeating the end views, in a loop. The window (Sequence > "Make gif") and
// `korvane-batch gif` share the frames, the frame time and the file.
//
// Frame size: width gw = min(entered width, first view's width), height
// gh = int(gw / a) with a = (first view's width / height) × PAR, so the animation has the
// picture's physical aspect. Every view is resized to gw × gh with the bicubic filter and
// reduced to its own adaptive palette of at most 256 colours (median cut of its colour
// histogram, no dithering);
// the frames show those palette images, and the file stores the same palettes and
// indices, so the window shows what the file holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/image.h"
#include "imaging/ops/quantize.h"
#include "imaging/progress.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

class GifError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The GIF form ("GIF settings"): width "GIF width (pixels)" (whole, ≥ 0, default 400),
/// period "Animation period (seconds)" (≥ 0.1, default 1) and the group "Number of
/// loops" ("One" 1, "Infinite" 0; default 0). Labels 28 characters wide when `os` is
/// "macOS", 32 elsewhere; entries 10; no help text; help name "GIF".
FormTable gif_table(const std::string& os);

/// Loop counts as the GIF file stores them.
inline constexpr int gif_loop_once = 1;
inline constexpr int gif_loop_forever = 0;

struct GifSettings {
  long long width = 400;  ///< pixels
  double period = 1;      ///< seconds
  int loops = gif_loop_forever;
  bool operator==(const GifSettings&) const = default;
};
/// From the submitted form. Throws SettingsError for a missing key or a loop count that is
/// not 0 or 1.
GifSettings gif_settings(const Settings& converted);

struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};
/// The frame size for views of view_width × view_height shown with `PAR`. Throws GifError
/// with a message for the user when the frame would be empty (a width of 0, or a height
/// below one pixel).
FrameSize gif_frame_size(int view_width, int view_height, long long width, double PAR);

/// The view shown by each frame: 0, 1, …, n − 1, then n − 2, …, 1 (F = 2n − 2 frames for
/// n ≥ 2; five views give 0 1 2 3 4 3 2 1, two views 0 1, one view 0).
std::vector<std::size_t> gif_frame_order(std::size_t views);

/// The shortest frame time, milliseconds. Many viewers show a GIF frame of less than 20 ms
/// (two hundredths) for 100 ms instead, which would slow the animation fivefold.
inline constexpr double gif_min_frame_ms = 20;

/// The time of every frame, milliseconds: period × 1000 / F, so that one cycle through the
/// F frames, forth and back, lasts the period; rounded to whole hundredths of a second
/// (ties to even: the unit a GIF file keeps) and never below gif_min_frame_ms, so a
/// period shorter than F × 20 ms plays slower than asked. One frame shows for the period.
double gif_frame_ms(double period, std::size_t frames);
/// The frame time as the timer and the file take it: truncated to whole milliseconds,
/// at least 0 and at most what an int holds.
int gif_whole_ms(double frame_ms);

/// The animation: the n palette views and the frames that show them.
struct GifAnimation {
  imaging::Sequence views;                   ///< gw × gh, as their palette images look
  std::vector<imaging::PaletteImage> palettes;  ///< the same views as the file stores them
  std::vector<std::size_t> order;  ///< view index of every frame
  double frame_ms = 0;
  FrameSize size;
};

/// Builds the animation of `views`, several views at once. Reports "Making frames..." and
/// one step per view; stops with imaging::Cancelled. Throws GifError for an empty frame size or no views.
GifAnimation make_gif_animation(std::span<const imaging::Image> views, const GifSettings& settings,
                                double PAR, imaging::Progress& progress = imaging::no_progress());

/// Writes the animation as an animated GIF (the views' palettes and indices as they are),
/// first frame first, every frame for
/// gif_whole_ms(frame_ms) (the file keeps hundredths of a second, truncated), with
/// `loops` (0 endless, 1 once) and the views' colour profile when they have one. Throws
/// imaging::ImageIoError naming the file on failure; the destination is then untouched.
void write_gif_animation(const std::filesystem::path& path, const GifAnimation& animation, int loops,
                         const std::optional<imaging::IccProfile>& profile = std::nullopt);

}  // namespace lenticular

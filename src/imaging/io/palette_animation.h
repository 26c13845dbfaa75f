// SPDX-License-Identifier: GPL-3.0-or-later
// Animated GIFs of frames already reduced to palettes: the frames are stored with their
// palettes and indices as they are, so the file shows exactly the pixels the program
// showed, and a frame shown twice is reduced once.
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "imaging/icc_profile.h"
#include "imaging/ops/quantize.h"

namespace imaging {

/// Writes an animated GIF (the path must end in .gif) of `frames`, each stored with its own
/// palette and indices: the file shows the pixels expand_palette shows, and grey_ramp
/// frames read back as L. `mode` is that of the pictures the frames show, for `profile`,
/// embedded when it suits that mode. Frame time and loop count as write_animation
/// (codec.h). Throws ImageIoError naming the file, which is then untouched, for frames of
/// different sizes, an empty frame or a palette of more than 256 colours.
void write_palette_animation(const std::filesystem::path& path, std::span<const PaletteImage* const> frames,
                             Mode mode, int frame_ms, int loop = 0,
                             const std::optional<IccProfile>& profile = std::nullopt);

}  // namespace imaging

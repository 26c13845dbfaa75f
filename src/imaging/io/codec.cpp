// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the codec by extension and wraps every write in a temporary file.
#include "imaging/io/codec.h"

#include <memory>
#include <span>

#include "imaging/errors.h"
#include "imaging/io/codec_detail.h"
#include "imaging/io/output_file.h"
#include "imaging/io/palette_animation.h"
#include "imaging/io/temp_file.h"
#include "imaging/ops/ops.h"

namespace imaging {

namespace {

using detail::Format;

// Readers turn the extension into a Format and hand the path to the matching decoder. Writers run
// their checks on format, size and mode before they create a TempFile, so a request refused there
// creates none. Still images pass through staged_image, whose closed temporary file write_image
// then moves into place; the two animation writers fill a TempFile themselves and commit it last.
// Failures found here leave through fail_read or fail_write, which do not return.
constexpr const char* supported_types = "not a supported image type (use .png, .jpg, .tif or .gif)";

Format read_format(const std::filesystem::path& path) {
  const auto format = detail::format_of(path);
  if (!format) detail::fail_read(path, supported_types);
  return *format;
}

Format write_format(const std::filesystem::path& path) {
  const auto format = detail::format_of(path);
  if (!format) detail::fail_write(path, supported_types);
  return *format;
}

void check_writable_image(const std::filesystem::path& path, const Image& image) {
  if (image.empty()) detail::fail_write(path, "the image is empty");
}

void check_animation_timing(const std::filesystem::path& path, int frame_ms, int loop) {
  if (frame_ms < 0) detail::fail_write(path, "negative frame time");
  // The GIF loop extension stores its count in 16 bits, so 65535 is the largest that fits.
  if (loop < 0 || loop > 65535) detail::fail_write(path, "loop count must be 0 to 65535");
}

}  // namespace

bool is_supported_extension(const std::filesystem::path& path) { return detail::format_of(path).has_value(); }

ImageFile read_image(const std::filesystem::path& path) {
  switch (read_format(path)) {
    case Format::png:
      return detail::read_png(path);
    case Format::jpeg:
      return detail::read_jpeg(path);
    case Format::tiff:
      return detail::read_tiff(path);
    case Format::gif: {
      Animation animation = detail::read_gif(path, true);
      // Calling front() on an empty vector is undefined, so this relies on read_gif delivering at
      // least one frame or throwing.
      return {std::move(animation.frames.front()), std::nullopt, std::move(animation.profile)};
    }
  }
  // Reached only by a Format value without a case above; fail_read is [[noreturn]], so no result
  // is needed here.
  detail::fail_read(path, supported_types);
}

ImageInfo read_image_info(const std::filesystem::path& path) {
  switch (read_format(path)) {
    case Format::png:
      return detail::read_png_info(path);
    case Format::jpeg:
      return detail::read_jpeg_info(path);
    case Format::tiff:
      return detail::read_tiff_info(path);
    case Format::gif:
      return detail::read_gif_info(path);
  }
  detail::fail_read(path, supported_types);
}

Animation read_animation(const std::filesystem::path& path) {
  if (read_format(path) == Format::gif) return detail::read_gif(path, false);
  ImageFile file = read_image(path);
  Animation animation;
  // One entry goes into each vector, which keeps frames and durations_ms the same length.
  animation.frames.push_back(std::move(file.image));
  animation.durations_ms.push_back(0);
  // Animation starts with loop at 0, which means endless, so a still image has to clear it.
  animation.loop = std::nullopt;
  animation.profile = std::move(file.profile);
  return animation;
}

namespace detail {

std::unique_ptr<TempFile> staged_image(const std::filesystem::path& path, const Image& image,
                                       std::optional<Resolution> resolution, const WriteOptions& options) {
  const Format format = write_format(path);
  check_writable_image(path, image);
  check_file_mode(path, image.mode());
  check_file_resolution(path, resolution);
  check_text(path, options.text);
  check_file_dimensions(path, image.width(), image.height(), image.mode());
  if (format == Format::jpeg && image.mode() == Mode::RGBA) {
    if (!options.drop_alpha)
      fail_write(path, "JPEG cannot store transparency; convert the image to RGB first");
    // The nested call receives an RGB image and so skips this branch, which limits the recursion
    // to one level. The options are copied because the caller's are const.
    WriteOptions opaque = options;
    opaque.drop_alpha = false;
    return staged_image(path, convert(image, Mode::RGB), resolution, opaque);
  }
  auto out = std::make_unique<TempFile>(path);
  switch (format) {
    case Format::png:
    case Format::tiff: {
      // Both encoders share the RowEncoder interface, so the whole image goes in as a single band
      // of height() rows. The encoder is local to this block and is destroyed before the file is
      // closed below.
      const auto encoder =
          format == Format::png
              ? png_encoder(*out, image.width(), image.height(), image.mode(), resolution, options)
              : tiff_encoder(*out, image.width(), image.height(), image.mode(), resolution, options);
      encoder->rows(image.data(), image.height());
      encoder->finish();
      break;
    }
    case Format::jpeg:
      write_jpeg(*out, image, resolution, options);
      break;
    case Format::gif:
      // The span views the caller's image as a one-element sequence without copying it. The
      // resolution is not passed on, as GIF has no place for it.
      write_gif(*out, std::span<const Image>(&image, 1), 0, std::nullopt, options.profile, options.text);
      break;
  }
  // The caller is promised a closed file, with only the move into place left to do.
  out->close();
  return out;
}

}  // namespace detail

void write_image(const std::filesystem::path& path, const Image& image, std::optional<Resolution> resolution,
                 const WriteOptions& options) {
  // The returned pointer lives until the end of this statement, so the move happens before the
  // TempFile is destroyed. If a check or an encoder throws, the move is never reached.
  detail::staged_image(path, image, resolution, options)->move_into_place();
}

void write_animation(const std::filesystem::path& path, const std::vector<Image>& frames, int frame_ms,
                     int loop, const std::optional<IccProfile>& profile) {
  if (write_format(path) != Format::gif) detail::fail_write(path, "only GIF files hold an animation");
  if (frames.empty()) detail::fail_write(path, "the animation has no frames");
  for (const Image& frame : frames) {
    check_writable_image(path, frame);
    if (frame.width() != frames.front().width() || frame.height() != frames.front().height() ||
        frame.mode() != frames.front().mode())
      detail::fail_write(path, "the frames differ in size or mode");
  }
  // The loop has shown that the frames share one mode, so testing the first covers them all.
  check_file_mode(path, frames.front().mode());
  check_animation_timing(path, frame_ms, loop);
  detail::TempFile out(path);
  detail::write_gif(out, frames, frame_ms, loop, profile);
  // An exception from write_gif skips this line, so an incomplete animation never replaces the
  // destination.
  out.commit();
}

void write_palette_animation(const std::filesystem::path& path, std::span<const PaletteImage* const> frames,
                             Mode mode, int frame_ms, int loop, const std::optional<IccProfile>& profile) {
  if (write_format(path) != Format::gif) detail::fail_write(path, "only GIF files hold an animation");
  if (frames.empty()) detail::fail_write(path, "the animation has no frames");
  // Taken only after the empty check. The pointers are dereferenced without a test, so callers
  // must pass no null entries.
  const PaletteImage& first = *frames.front();
  for (const PaletteImage* frame : frames) {
    if (frame->width < 1 || frame->height < 1) detail::fail_write(path, "empty frame");
    if (frame->width != first.width || frame->height != first.height)
      detail::fail_write(path, "the frames differ in size");
    // A GIF colour table holds at most 256 entries. Both sides are widened before multiplying
    // because a product such as 50000 × 50000 exceeds a 32-bit int.
    if (frame->palette.empty() || frame->palette.size() > 256 ||
        frame->indices.size() != static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height))
      detail::fail_write(path, "a frame is not a palette image");
  }
  check_animation_timing(path, frame_ms, loop);
  detail::TempFile out(path);
  // The callback returns the caller's own frame by reference and ignores the scratch image, so the
  // frames must stay alive and unchanged during the call.
  detail::write_gif_palettes(
      out, first.width, first.height, mode, frames.size(),
      [&](std::size_t i, PaletteImage&) -> const PaletteImage& { return *frames[i]; }, frame_ms, loop, profile);
  out.commit();
}

}  // namespace imaging

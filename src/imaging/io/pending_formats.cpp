// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF and GIF are being added; until then they report that they are not available.
#include "imaging/errors.h"
#include "imaging/io/codec_detail.h"

namespace imaging::detail {

ImageInfo read_tiff_info(const std::filesystem::path& path) { fail_read(path, "TIFF support is not available yet"); }
ImageFile read_tiff(const std::filesystem::path& path) { fail_read(path, "TIFF support is not available yet"); }
void write_tiff(TempFile&, const Image&, const std::optional<Resolution>&) {
  throw ImageIoError("TIFF support is not available yet");
}
ImageInfo read_gif_info(const std::filesystem::path& path) { fail_read(path, "GIF support is not available yet"); }
Animation read_gif(const std::filesystem::path& path, bool) { fail_read(path, "GIF support is not available yet"); }
void write_gif(TempFile&, std::span<const Image>, int, std::optional<int>) {
  throw ImageIoError("GIF support is not available yet");
}

}  // namespace imaging::detail

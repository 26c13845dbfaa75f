// SPDX-License-Identifier: GPL-3.0-or-later
// GIF reading with giflib, record by record so that sizes are checked before anything is
// allocated. Frames are composed onto the canvas as viewers show them: the canvas starts
// transparent, transparent pixels of a frame leave the canvas as it is, and after a frame
// its disposal method clears its rectangle to transparent (background) or restores what
// was there before (previous).
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/codec_detail.h"

namespace imaging::detail {

namespace {

int read_from_file(GifFileType* gif, GifByteType* data, int size) {
  return static_cast<int>(std::fread(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// Rows of an interlaced frame in the order they are stored.
std::vector<int> stored_row_order(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = start; y < height; y += step) rows.push_back(y);
  return rows;
}

bool is_grey_ramp(const ColorMapObject* map) {
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    if (c.Red != i || c.Green != i || c.Blue != i) return false;
  }
  return true;
}

class GifReader {
 public:
  explicit GifReader(const std::filesystem::path& path) : m_path(path), m_file(open_input(path)) {
    int error = 0;
    m_gif.reset(DGifOpen(m_file.get(), read_from_file, &error));
    if (!m_gif) fail(error);
  }

  Animation read(bool first_frame_only) {
    GifFileType* gif = m_gif.get();
    Animation animation;
    animation.loop = std::nullopt;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    Image canvas;
    bool all_grey = true;
    std::vector<std::uint8_t> icc;
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif, &record) == GIF_ERROR) fail(gif->Error);
      if (record == TERMINATE_RECORD_TYPE) break;
      if (record == EXTENSION_RECORD_TYPE) {
        read_extension(control, animation.loop, icc);
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif) == GIF_ERROR) fail(gif->Error);
      const GifImageDesc& desc = gif->Image;
      if (desc.Width < 1 || desc.Height < 1)
        fail_read(m_path, "corrupt GIF data (a frame of " + std::to_string(desc.Width) + " x " +
                              std::to_string(desc.Height) + " pixels)");
      const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
      if (!map) fail_read(m_path, "corrupt GIF data (a frame has no colour table)");
      if (canvas.empty()) canvas = new_canvas(desc);
      all_grey = all_grey && is_grey_ramp(map) && control.TransparentColor == NO_TRANSPARENT_COLOR;

      check_frames_fit(animation, canvas);
      Image previous;
      if (control.DisposalMode == DISPOSE_PREVIOUS) previous = canvas.copy();
      draw_frame(canvas, desc, map, control.TransparentColor);
      animation.frames.push_back(canvas.copy());
      animation.durations_ms.push_back(control.DelayTime * 10);
      if (first_frame_only) break;
      if (control.DisposalMode == DISPOSE_BACKGROUND) clear(canvas, desc);
      if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = std::move(previous);
      control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (animation.frames.empty()) fail_read(m_path, "the GIF file holds no image");
    settle_mode(animation, all_grey);
    animation.profile = profile_read(icc.data(), icc.size(), animation.frames.front().mode());
    return animation;
  }

 private:
  Image new_canvas(const GifImageDesc& first) {
    // A canvas smaller than the first frame (or none) grows to the frame's size. Its offset
    // does not grow it: a few bytes could otherwise place a small frame thousands of pixels
    // out and ask for gigabytes of empty canvas. What lies outside is clipped, as for every
    // later frame.
    const long long width = std::max<long long>(m_gif->SWidth, first.Width);
    const long long height = std::max<long long>(m_gif->SHeight, first.Height);
    check_decoded_size(m_path, width, height, 4);
    // One byte of LZW data stands for at most about 2,730 pixels (a 12-bit code for a run
    // of up to 4,096), so a file whose frames could not cover a fraction of its screen is
    // damaged: refused before its empty canvas is made.
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(m_path, error);
    if (!error && static_cast<unsigned long long>(width * height) / 4096 > bytes)
      fail_read(m_path, "corrupt GIF data (a screen of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is more than a file of " + std::to_string(bytes) + " bytes can fill)");
    return Image(static_cast<int>(width), static_cast<int>(height), Mode::RGBA);
  }

  // The frames kept so far and the next one must fit in the memory one image may take.
  void check_frames_fit(const Animation& animation, const Image& canvas) const {
    const unsigned long long total = (animation.frames.size() + 1) * canvas.byte_size();
    if (total <= decoded_size_limit()) return;
    char text[240];
    std::snprintf(text, sizeof text,
                  "the animation's %zu frames of %d x %d pixels need %.1f GB of memory, more than the %.1f GB this "
                  "computer allows for one image",
                  animation.frames.size() + 1, canvas.width(), canvas.height(), static_cast<double>(total) / 1e9,
                  static_cast<double>(decoded_size_limit()) / 1e9);
    fail_read(m_path, text);
  }

  void read_extension(GraphicsControlBlock& control, std::optional<int>& loop,
                      std::vector<std::uint8_t>& icc) {
    GifFileType* gif = m_gif.get();
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &control);
    const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                          (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    // The colour profile extension carries the ICC bytes in its data sub-blocks.
    const bool profile = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                         std::memcmp(block + 1, "ICCRGBG1012", 11) == 0;
    if (profile) icc.clear();
    for (;;) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(gif->Error);
      if (!block) break;
      if (netscape && block[0] >= 3 && block[1] == 1) loop = block[2] | block[3] << 8;
      if (profile) icc.insert(icc.end(), block + 1, block + 1 + block[0]);
    }
  }

  void draw_frame(Image& canvas, const GifImageDesc& desc, const ColorMapObject* map, int transparent) {
    std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(desc.Width, 1)));
    for (int y : stored_row_order(desc.Height, desc.Interlace)) {
      if (DGifGetLine(m_gif.get(), line.data(), desc.Width) == GIF_ERROR) fail(m_gif->Error);
      const int cy = desc.Top + y;
      if (cy < 0 || cy >= canvas.height()) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        if (cx < 0 || cx >= canvas.width() || line[x] == transparent) continue;
        std::uint8_t* p = canvas.pixel(cx, cy);
        if (line[x] < map->ColorCount) {
          const GifColorType& c = map->Colors[line[x]];
          p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
        } else {
          p[0] = p[1] = p[2] = 0;  // an index beyond the table shows black
        }
        p[3] = 255;
      }
    }
  }

  static void clear(Image& canvas, const GifImageDesc& desc) {
    for (int y = std::max(desc.Top, 0); y < std::min(desc.Top + desc.Height, canvas.height()); ++y)
      for (int x = std::max(desc.Left, 0); x < std::min(desc.Left + desc.Width, canvas.width()); ++x)
        std::memset(canvas.pixel(x, y), 0, 4);
  }

  // RGBA frames become RGB when every pixel is opaque, and L when besides every palette
  // was the plain grey ramp.
  static void settle_mode(Animation& animation, bool all_grey) {
    for (const Image& frame : animation.frames)
      for (std::size_t i = 3; i < frame.byte_size(); i += 4)
        if (frame.data()[i] != 255) return;
    const Mode mode = all_grey ? Mode::L : Mode::RGB;
    for (Image& frame : animation.frames) {
      Image converted = Image::uninitialized(frame.width(), frame.height(), mode);
      const std::uint8_t* in = frame.data();
      std::uint8_t* out = converted.data();
      const std::size_t pixels = static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height());
      for (std::size_t i = 0; i < pixels; ++i, in += 4)
        for (int b = 0; b < bands(mode); ++b) *out++ = in[b];
      frame = std::move(converted);
    }
  }

  [[noreturn]] void fail(int error) const {
    if (error == D_GIF_ERR_NOT_GIF_FILE) fail_read(m_path, "not a GIF file");
    if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) {
      if (std::ferror(m_file.get())) fail_read(m_path, errno_text(errno));
      fail_read(m_path, "the file is truncated");
    }
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) fail_read(m_path, "out of memory");
    const char* text = GifErrorString(error);
    fail_read(m_path, std::string("corrupt GIF data (") + (text ? text : "unknown error") + ")");
  }

  std::filesystem::path m_path;
  FilePtr m_file;
  std::unique_ptr<GifFileType, GifCloser> m_gif;
};

}  // namespace

Animation read_gif(const std::filesystem::path& path, bool first_frame_only) {
  return GifReader(path).read(first_frame_only);
}

ImageInfo read_gif_info(const std::filesystem::path& path) {
  const Animation first = read_gif(path, true);
  const Image& frame = first.frames.front();
  return {frame.width(), frame.height(), frame.mode(), std::nullopt, first.profile};
}

}  // namespace imaging::detail

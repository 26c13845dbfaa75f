// SPDX-License-Identifier: GPL-3.0-or-later
// GIF writing with giflib: every frame covers the whole canvas with its own colour table.
// L frames use the plain grey ramp (index = grey value, lossless, and read back as L);
// RGB and RGBA frames get a median-cut palette (ops/quantize.h), exact when a frame has
// few enough colours, with one transparent entry for RGBA pixels whose alpha is below 128.
// Frames already reduced to palettes are stored as they are.
#include <gif_lib.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "imaging/io/codec_detail.h"
#include "imaging/io/output_file.h"
#include "imaging/io/temp_file.h"
#include "imaging/ops/quantize.h"

namespace imaging::detail {

namespace {

struct GifSink {
  std::FILE* file;
  int error_number;
};

int write_to_file(GifFileType* gif, const GifByteType* data, int size) {
  auto* sink = static_cast<GifSink*>(gif->UserData);
  const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(size), sink->file);
  if (written != static_cast<std::size_t>(size) && sink->error_number == 0) sink->error_number = errno ? errno : EIO;
  return static_cast<int>(written);
}

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapFree>;

// The frame as palette indices: the grey ramp for L, median cut otherwise.
PaletteImage palette_frame(const Image& frame) {
  return frame.mode() == Mode::L ? grey_ramp(frame) : quantize_median_cut(frame, 256);
}

ColourMap colour_map(const PaletteImage& image) {
  // A colour table has 2, 4, … 256 entries; unused ones stay black.
  int size = 2;
  while (size < static_cast<int>(image.palette.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    colours[i] = GifColorType{image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  return ColourMap(GifMakeMapObject(size, colours.data()));
}

class GifWriter {
 public:
  explicit GifWriter(TempFile& out) : m_out(out), m_sink{out.stream(), 0} {
    int error = 0;
    m_gif = EGifOpen(&m_sink, write_to_file, &error);
    if (!m_gif) fail(error);
    EGifSetGifVersion(m_gif, true);
  }
  ~GifWriter() {
    if (m_gif) {
      int ignored = 0;
      EGifCloseFile(m_gif, &ignored);
    }
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  void screen(int width, int height) {
    check(EGifPutScreenDesc(m_gif, width, height, 8, 0, nullptr));
  }

  void loop(int count) {
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType repeat[] = {1, static_cast<GifByteType>(count & 255), static_cast<GifByteType>(count >> 8)};
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(m_gif, sizeof netscape, netscape));
    check(EGifPutExtensionBlock(m_gif, sizeof repeat, repeat));
    check(EGifPutExtensionTrailer(m_gif));
  }

  // The ICCRGBG1 application extension: the profile's bytes in sub-blocks of up to 255.
  void profile(const IccProfile& icc) {
    static const GifByteType name[] = {'I', 'C', 'C', 'R', 'G', 'B', 'G', '1', '0', '1', '2'};
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(m_gif, sizeof name, name));
    for (std::size_t at = 0; at < icc.bytes.size(); at += 255) {
      const int size = static_cast<int>(std::min<std::size_t>(255, icc.bytes.size() - at));
      check(EGifPutExtensionBlock(m_gif, size, icc.bytes.data() + at));
    }
    check(EGifPutExtensionTrailer(m_gif));
  }

  // A comment extension holding one text record as a "key: value" line.
  void comment(const ImageText& record) { check(EGifPutComment(m_gif, text_line(record).c_str())); }

  void frame(const PaletteImage& indexed, int delay_hundredths, bool animated) {
    if (animated || indexed.transparent_index >= 0) {
      // Each frame is a whole picture: clearing it afterwards keeps it from showing through
      // the transparent pixels of the next one.
      GraphicsControlBlock control{animated ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED, false, delay_hundredths,
                                   indexed.transparent_index >= 0 ? indexed.transparent_index : NO_TRANSPARENT_COLOR};
      GifByteType extension[4];
      EGifGCBToExtension(&control, extension);
      check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
    }
    const ColourMap map = colour_map(indexed);
    if (!map) fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    check(EGifPutImageDesc(m_gif, 0, 0, indexed.width, indexed.height, false, map.get()));
    for (int y = 0; y < indexed.height; ++y) {
      auto* row = const_cast<GifPixelType*>(indexed.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(indexed.width));
      check(EGifPutLine(m_gif, row, indexed.width));
    }
  }

  void close() {
    int error = 0;
    const int status = EGifCloseFile(m_gif, &error);
    m_gif = nullptr;
    if (status == GIF_ERROR) fail(error);
  }

 private:
  void check(int status) {
    if (status == GIF_ERROR) fail(m_gif->Error);
  }

  [[noreturn]] void fail(int error) const {
    if (m_sink.error_number != 0) m_out.fail_errno(m_sink.error_number);
    const char* text = GifErrorString(error);
    fail_write(m_out.destination(), text ? text : "GIF encoding failed");
  }

  TempFile& m_out;
  GifSink m_sink;
  GifFileType* m_gif = nullptr;
};

}  // namespace

void write_gif(TempFile& out, std::span<const Image> frames, int frame_ms, std::optional<int> loop,
               const std::optional<IccProfile>& profile, const std::vector<ImageText>& text) {
  const Image& first = frames.front();
  // One frame reduced at a time, so a long animation never holds all its palettes.
  write_gif_palettes(out, first.width(), first.height(), first.mode(), frames.size(),
                     [&](std::size_t i, PaletteImage& scratch) -> const PaletteImage& {
                       scratch = palette_frame(frames[i]);
                       return scratch;
                     },
                     frame_ms, loop, profile, text);
}

void write_gif_palettes(TempFile& out, int width, int height, Mode mode, std::size_t count, const PaletteFrames& frame,
                        int frame_ms, std::optional<int> loop, const std::optional<IccProfile>& profile,
                        const std::vector<ImageText>& text) {
  check_file_dimensions(out.destination(), width, height);
  const bool animated = loop.has_value();
  // Hundredths of a second, truncated; the field holds at most 65535.
  const int delay = std::min(frame_ms / 10, 65535);
  GifWriter writer(out);
  writer.screen(width, height);
  if (loop) writer.loop(*loop);
  if (profile && profile_fits(*profile, mode)) writer.profile(*profile);
  for (const ImageText& record : text) writer.comment(record);
  PaletteImage scratch;
  for (std::size_t i = 0; i < count; ++i) writer.frame(frame(i, scratch), delay, animated);
  writer.close();
}

}  // namespace imaging::detail

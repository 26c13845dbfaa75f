// SPDX-License-Identifier: GPL-3.0-or-later
// Animated GIF: frames, frame times and loop count survive a round trip, and frames stored
// as rectangles with transparency and disposal methods are composed as viewers show them.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/palette_animation.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::TempDir;

namespace {

std::vector<Image> frames_of(Mode mode, int count) {
  std::vector<Image> frames;
  for (int i = 0; i < count; ++i) {
    Image frame = test_support::few_colour_image(30, 20, mode, 50 + 60 * i);
    frame.at(i, i, 0) = static_cast<std::uint8_t>(frame.at(i, i, 0) ^ 0x80);  // frames differ
    if (mode == Mode::RGBA) frame.at(i, i, 3) = 255;
    frames.push_back(std::move(frame));
  }
  return frames;
}

// One frame of a hand-made GIF: a rectangle of palette indices.
struct RawFrame {
  int left, top, width, height;
  std::vector<GifPixelType> indices;
  int disposal;
  int transparent;  // index or NO_TRANSPARENT_COLOR
  int delay;        // hundredths of a second
};

void write_raw_gif(const std::filesystem::path& path, int width, int height, const std::vector<RawFrame>& frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (const RawFrame& f : frames) {
    GraphicsControlBlock control{f.disposal, false, f.delay, f.transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
    for (int y = 0; y < f.height; ++y)
      EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + y * f.width), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

Image rgba(int width, int height, const std::vector<std::uint8_t>& samples) {
  return test_support::image_of(width, height, Mode::RGBA, samples);
}

}  // namespace

TEST(Gif, AnimationRoundTrips) {
  struct Case {
    Mode mode;
    int frame_ms;
    int loop;
    int expected_ms;  // stored in hundredths of a second, truncated
  };
  const Case cases[] = {{Mode::RGB, 125, 0, 120}, {Mode::L, 99, 1, 90}, {Mode::RGBA, 40, 7, 40}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(mode_name(c.mode));
    const std::vector<Image> frames = c.mode == Mode::L ? [] {
      std::vector<Image> greys;
      for (int i = 0; i < 3; ++i) greys.push_back(test_support::busy_image(64, 40 + i, Mode::L));
      for (auto& g : greys) g = test_support::busy_image(64, 40, Mode::L);
      greys[1].at(3, 3) = 7;
      return greys;
    }() : frames_of(c.mode, 3);
    write_animation(dir / "anim.gif", frames, c.frame_ms, c.loop);
    const Animation read = read_animation(dir / "anim.gif");
    ASSERT_EQ(read.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(read.frames[i], frames[i]) << "frame " << i;
      EXPECT_EQ(read.durations_ms[i], c.expected_ms);
    }
    EXPECT_EQ(read.loop, c.loop);
    // The first frame alone, as an image.
    EXPECT_EQ(read_image(dir / "anim.gif").image, frames.front());
  }
}

TEST(Gif, StillImageHasNoLoopAndAnimationNeedsGif) {
  TempDir dir;
  write_image(dir / "still.gif", test_support::few_colour_image(10, 10, Mode::RGB, 5));
  const Animation still = read_animation(dir / "still.gif");
  EXPECT_EQ(still.frames.size(), 1u);
  EXPECT_FALSE(still.loop.has_value());
  EXPECT_THROW(write_animation(dir / "anim.png", frames_of(Mode::RGB, 2), 100), ImageIoError);
  std::vector<Image> mixed = frames_of(Mode::RGB, 2);
  mixed.push_back(Image(5, 5, Mode::RGB));
  EXPECT_THROW(write_animation(dir / "mixed.gif", mixed, 100), ImageIoError);
  EXPECT_THROW(write_animation(dir / "none.gif", {}, 100), ImageIoError);
}

TEST(Gif, PaletteFramesAreStoredAsTheyAre) {
  // Frames reduced before saving keep their palettes: the file shows exactly what
  // expand_palette showed, a frame may be used twice, and grey ramps read back as grey.
  TempDir dir;
  const PaletteImage a = quantize_median_cut(test_support::smooth_image(120, 80, Mode::RGB), 256);
  const PaletteImage b = quantize_median_cut(test_support::smooth_image(120, 80, Mode::RGB), 7);
  const std::vector<const PaletteImage*> frames{&a, &b, &a};
  write_palette_animation(dir / "anim.gif", frames, Mode::RGB, 80, 3);
  const Animation read = read_animation(dir / "anim.gif");
  ASSERT_EQ(read.frames.size(), 3u);
  EXPECT_EQ(read.frames[0], expand_palette(a));
  EXPECT_EQ(read.frames[1], expand_palette(b));
  EXPECT_EQ(read.frames[2], expand_palette(a));
  EXPECT_EQ(read.durations_ms[1], 80);
  EXPECT_EQ(read.loop, 3);

  const Image grey = test_support::busy_image(40, 30, Mode::L);
  const PaletteImage ramp = grey_ramp(grey);
  const std::vector<const PaletteImage*> greys{&ramp, &ramp};
  write_palette_animation(dir / "grey.gif", greys, Mode::L, 100, 0);
  EXPECT_EQ(read_animation(dir / "grey.gif").frames[1], grey);

  const PaletteImage small = quantize_median_cut(test_support::smooth_image(12, 8, Mode::RGB), 16);
  const std::vector<const PaletteImage*> mixed{&a, &small};
  EXPECT_THROW(write_palette_animation(dir / "mixed.gif", mixed, Mode::RGB, 100), ImageIoError);
  EXPECT_FALSE(std::filesystem::exists(dir / "mixed.gif"));
  EXPECT_THROW(write_palette_animation(dir / "anim.png", frames, Mode::RGB, 100), ImageIoError);
}

TEST(Gif, ManyColoursAreReducedToOnePalettePerFrame) {
  TempDir dir;
  const Image smooth = test_support::smooth_image(200, 100, Mode::RGB);
  write_image(dir / "smooth.gif", smooth);
  const Image read = read_image(dir / "smooth.gif").image;
  ASSERT_EQ(read.mode(), Mode::RGB);
  int worst = 0;
  for (std::size_t i = 0; i < read.byte_size(); ++i) worst = std::max(worst, std::abs(read.data()[i] - smooth.data()[i]));
  EXPECT_LE(worst, 8);
}

TEST(Gif, FramesAreComposedWithTheirDisposal) {
  // Canvas 3 × 1. Palette: 0 red, 1 green, 2 blue, 3 grey 9.
  const int none = NO_TRANSPARENT_COLOR;
  const std::vector<RawFrame> frames = {
      {0, 0, 3, 1, {0, 0, 0}, DISPOSE_DO_NOT, none, 10},       // red everywhere, kept
      {1, 0, 2, 1, {1, 3}, DISPOSE_PREVIOUS, 3, 20},           // green over the middle; 3 is see-through
      {2, 0, 1, 1, {2}, DISPOSE_BACKGROUND, none, 30},         // blue on the right, then cleared
      {0, 0, 1, 1, {1}, DISPOSE_DO_NOT, none, 0},              // green on the left
  };
  TempDir dir;
  write_raw_gif(dir / "composed.gif", 3, 1, frames);
  const Animation read = read_animation(dir / "composed.gif");
  ASSERT_EQ(read.frames.size(), 4u);
  EXPECT_EQ(read.frames[0], rgba(3, 1, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
  EXPECT_EQ(read.frames[1], rgba(3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255}));
  // The second frame was restored: red again, then blue on the right.
  EXPECT_EQ(read.frames[2], rgba(3, 1, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255}));
  // The blue pixel was cleared to transparent, so the animation is RGBA.
  EXPECT_EQ(read.frames[3], rgba(3, 1, {0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0}));
  EXPECT_EQ(read.durations_ms, (std::vector<int>{100, 200, 300, 0}));
  EXPECT_FALSE(read.loop.has_value());
  // Alone, the first frame is opaque: RGB.
  EXPECT_EQ(read_image(dir / "composed.gif").image.mode(), Mode::RGB);
}

// A canvas too small for the first frame grows to the frame's size, but a frame's offset
// never grows it: a 185-byte file once placed a 16 x 23 frame at (24832, 8448) and asked
// for 842 MB of empty canvas.
TEST(Gif, TheCanvasHoldsTheFirstFrameButNotItsOffset) {
  const int none = NO_TRANSPARENT_COLOR;
  TempDir dir;
  write_raw_gif(dir / "small_screen.gif", 1, 1, {{0, 0, 3, 1, {0, 1, 2}, DISPOSE_DO_NOT, none, 0}});
  const Image whole = read_image(dir / "small_screen.gif").image;
  ASSERT_EQ(std::pair(whole.width(), whole.height()), std::pair(3, 1));
  EXPECT_EQ(std::vector<std::uint8_t>(whole.data(), whole.data() + 9),
            (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
  write_raw_gif(dir / "far_frame.gif", 3, 1, {{60000, 40000, 1, 1, {0}, DISPOSE_DO_NOT, none, 0}});
  const ImageInfo info = read_image_info(dir / "far_frame.gif");
  EXPECT_EQ(std::pair(info.width, info.height), std::pair(3, 1));
}

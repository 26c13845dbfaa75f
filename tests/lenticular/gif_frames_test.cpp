// SPDX-License-Identifier: GPL-3.0-or-later
// The animated GIF: frame size, forward-and-back order, frame time, and the file.
#include "lenticular/display/gif_frames.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/io/codec.h"
#include "lenticular/settings/form_model.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

std::size_t colour_count(const Image& image) {
  std::set<std::array<std::uint8_t, 3>> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      colours.insert({image.at(x, y, 0), image.at(x, y, 1), image.at(x, y, 2)});
  return colours.size();
}

}  // namespace

TEST(Gif, FormDefaults) {
  FormModel form(gif_table(""));
  form.fill_defaults();
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(gif_settings(form.settings_converted()), (GifSettings{400, 1, 0}));
  form.select("Number of loops", "1");
  form.set_entry("width", "0");  // an empty frame is refused by the form itself
  EXPECT_EQ(form.refusal("width").value_or(""), "GIF width (pixels) must be at least 1; 0 was entered");
  form.set_entry("width", "1");
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(gif_settings(form.settings_converted()), (GifSettings{1, 1, 1}));
  const FormTable table = gif_table("macOS");
  EXPECT_EQ(table.params.label_width, 28);
  EXPECT_EQ(table.params.help_name, "GIF");
  EXPECT_FALSE(table.params.help_text);  // the window adds its help text
}

TEST(Gif, ForwardAndBackFrames) {
  struct Case {
    std::size_t views;
    std::vector<std::size_t> order;
    double frame_ms;  // period 1 s: one cycle, forth and back, lasts the period
  };
  for (const Case& c : {Case{5, {0, 1, 2, 3, 4, 3, 2, 1}, 120},  // F = 8: 125 ms, to even hundredths
                        Case{2, {0, 1}, 500},                    // F = 2
                        Case{3, {0, 1, 2, 1}, 250},
                        Case{1, {0}, 1000}}) {  // a single frame shows for the whole period
    const std::vector<std::size_t> order = gif_frame_order(c.views);
    EXPECT_EQ(order, c.order) << c.views << " views";
    EXPECT_DOUBLE_EQ(gif_frame_ms(1, order.size()), c.frame_ms) << c.views << " views";
  }
  EXPECT_EQ(gif_whole_ms(1000.0 / 14), 71);  // truncated
  EXPECT_EQ(gif_whole_ms(0.9), 0);
  EXPECT_EQ(gif_whole_ms(1e300), std::numeric_limits<int>::max());
}

TEST(Gif, FrameSizeFollowsThePicturesAspect) {
  struct Case {
    int view_w, view_h;
    long long width;
    double PAR;
    FrameSize size;
  };
  for (const Case& c :
       {Case{600, 400, 400, 1, {400, 266}},    // int(400 / 1.5)
        Case{600, 400, 1000, 1, {600, 400}},   // wider than the views: their width
        Case{600, 400, 400, 0.5, {400, 533}},  // PAR 0.5 halves the aspect, doubles the height
        Case{300, 300, 7, 1, {7, 7}}}) {
    EXPECT_EQ(gif_frame_size(c.view_w, c.view_h, c.width, c.PAR), c.size)
        << c.view_w << "x" << c.view_h << " width " << c.width << " PAR " << c.PAR;
  }
  try {
    gif_frame_size(600, 400, 0, 1);
    FAIL() << "width 0 accepted";
  } catch (const GifError& e) {
    EXPECT_STREQ(e.what(), "A GIF width of 0 pixels gives an empty frame: enter a width of at least 1 pixel");
  }
  EXPECT_THROW(gif_frame_size(6000, 10, 100, 1), GifError);  // less than one pixel high
}

TEST(Gif, SavedAnimationReadsBack) {
  imaging::Sequence views;
  for (int k = 0; k < 5; ++k) views.push_back(test_support::sequence_view(120, 80, k));
  const GifAnimation animation = make_gif_animation(views, {60, 1, 0}, 1);
  ASSERT_EQ(animation.views.size(), 5u);
  EXPECT_EQ(animation.size, (FrameSize{60, 40}));
  for (const Image& view : animation.views) EXPECT_LE(colour_count(view), 256u) << "a palette image";
  EXPECT_EQ(animation.views[2].mode(), Mode::RGB);

  test_support::TempDir dir;
  for (int loops : {gif_loop_forever, gif_loop_once}) {
    const std::filesystem::path file = dir.path() / ("anim" + std::to_string(loops) + ".gif");
    write_gif_animation(file, animation, loops);
    const imaging::Animation read = imaging::read_animation(file);
    ASSERT_EQ(read.frames.size(), 8u);
    const std::size_t order[] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (std::size_t f = 0; f < 8; ++f) {
      EXPECT_EQ(read.frames[f], animation.views[order[f]]) << "frame " << f;  // the palettes are kept exactly
      EXPECT_EQ(read.durations_ms[f], 120) << "frame " << f;  // 125 ms, to even hundredths
    }
    EXPECT_EQ(read.loop, loops);
  }
}

// 24 views at a period of 1 s played a cycle in 0.46 s: 11.11 ms a frame, which the file
// kept as one hundredth and many viewers stretch to 100 ms.
TEST(Gif, FrameTimeMakesACycleLastThePeriodWithAFloor) {
  const std::size_t frames = gif_frame_order(24).size();  // 46
  EXPECT_EQ(gif_frame_ms(1, frames), 20);                  // 21.7 ms asked, two hundredths
  EXPECT_EQ(gif_frame_ms(4.6, frames), 100);               // a cycle of exactly the period
  EXPECT_EQ(gif_frame_ms(0.1, frames), gif_min_frame_ms);  // 2.2 ms asked: the floor
  EXPECT_EQ(gif_frame_ms(0.1, gif_frame_order(2).size()), 50);
}

TEST(Gif, GreyViewsStayGrey) {
  imaging::Sequence views;
  for (int k = 0; k < 2; ++k)
    views.emplace_back(40, 40, Mode::L, imaging::Colour{static_cast<std::uint8_t>(k * 90)});
  const GifAnimation animation = make_gif_animation(views, {20, 2, 0}, 1);
  ASSERT_EQ(animation.views[1].mode(), Mode::L);
  EXPECT_EQ(animation.views[1].at(5, 5), 90);
  EXPECT_EQ(animation.order, (std::vector<std::size_t>{0, 1}));
  EXPECT_DOUBLE_EQ(animation.frame_ms, 1000);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Colour profiles: carried byte for byte through every format that holds one, read by the
// header-only reader too, named from their description tag, and never written where they
// do not describe the image's colours.
#include <gtest/gtest.h>

#include "imaging/io/codec.h"
#include "support/icc_profiles.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::icc_profile;

TEST(IccProfile, CarriedThroughEveryFormatAndTheHeaderReader) {
  const IccProfile rgb = icc_profile("Adobe RGB (1998)");
  const IccProfile grey = icc_profile("Dot Gain 20%", "GRAY");
  struct Case {
    const char* file;
    Mode mode;
    const IccProfile& profile;
  };
  const Case cases[] = {
      {"rgb.png", Mode::RGB, rgb},   {"rgba.png", Mode::RGBA, rgb}, {"l.png", Mode::L, grey},
      {"rgb.jpg", Mode::RGB, rgb},   {"l.jpg", Mode::L, grey},      {"rgb.tif", Mode::RGB, rgb},
      {"rgba.tif", Mode::RGBA, rgb}, {"l.tif", Mode::L, grey},      {"rgb.gif", Mode::RGB, rgb},
  };
  test_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Image image = test_support::few_colour_image(40, 30, c.mode, 50);
    write_image(dir / c.file, image, Resolution{300, 300}, {.profile = c.profile});
    const ImageFile back = read_image(dir / c.file);
    ASSERT_TRUE(back.profile.has_value());
    EXPECT_EQ(back.profile->bytes, c.profile.bytes);
    EXPECT_EQ(read_image_info(dir / c.file).profile, c.profile);
    // Without a profile, none is read back.
    write_image(dir / c.file, image);
    EXPECT_FALSE(read_image(dir / c.file).profile.has_value());
  }
  // An animated GIF carries it too.
  std::vector<Image> frames;
  frames.push_back(test_support::few_colour_image(20, 10, Mode::RGB, 30));
  frames.push_back(test_support::few_colour_image(20, 10, Mode::RGB, 40));
  write_animation(dir / "anim.gif", frames, 100, 0, rgb);
  EXPECT_EQ(read_animation(dir / "anim.gif").profile, rgb);
}

TEST(IccProfile, AProfileOfAnotherColourSpaceIsNotWritten) {
  // A grey profile cannot describe RGB samples: the file is written without it.
  test_support::TempDir dir;
  for (const char* file : {"x.png", "x.jpg", "x.tif", "x.gif"}) {
    write_image(dir / file, test_support::smooth_image(16, 8, Mode::RGB), std::nullopt,
                {.profile = icc_profile("Grey", "GRAY")});
    EXPECT_FALSE(read_image(dir / file).profile.has_value()) << file;
  }
}

TEST(IccProfile, NamesComeFromTheDescriptionTag) {
  EXPECT_EQ(profile_name(icc_profile("Adobe RGB (1998)")), "Adobe RGB (1998)");
  EXPECT_EQ(profile_name(icc_profile("Display P3", "RGB ", true)), "Display P3");
  EXPECT_EQ(profile_name(IccProfile{}), "an unnamed profile");
  IccProfile cut = icc_profile("sRGB");
  cut.bytes.resize(150);
  EXPECT_EQ(profile_name(cut), "an unnamed profile");
  EXPECT_TRUE(profile_fits(icc_profile("x"), Mode::RGBA));
  EXPECT_FALSE(profile_fits(icc_profile("x"), Mode::L));
  EXPECT_TRUE(profile_fits(icc_profile("x", "GRAY"), Mode::L));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The press's colours: the conversion a print's rows go through (from the views' profile,
// or sRGB when they have none), its soft proof, the texts of the summary, and the profiles
// refused before any work.
#include "lenticular/interlace/press_colour.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "support/icc_profiles.h"
#include "support/press_profile.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace lenticular;
using imaging::Mode;
using imaging::RenderingIntent;

namespace {

PressColour to_press(RenderingIntent intent = RenderingIntent::RelativeColorimetric, bool bpc = false) {
  return {test_support::press_profile_path().string(), intent, bpc};
}

}  // namespace

TEST(PressColour, ConvertsFromTheViewsProfileOrFromSrgb) {
  const imaging::Image rgb = test_support::busy_image(32, 16, Mode::RGB);
  const imaging::IccProfile press = test_support::press_profile();
  // Views without a profile are taken as sRGB.
  const PressConversion assumed(to_press(RenderingIntent::Perceptual, true), std::nullopt, Mode::RGB);
  EXPECT_TRUE(assumed.assumed_srgb());
  EXPECT_EQ(assumed.mode(), Mode::CMYK);
  EXPECT_EQ(assumed.profile(), press);
  EXPECT_EQ(assumed.convert(rgb),
            imaging::ColourTransform(imaging::srgb_profile(), Mode::RGB, press, RenderingIntent::Perceptual, true)
                .convert(rgb));
  // Views with a profile are converted from it (here the same sRGB, so the same inks).
  const PressConversion carried(to_press(RenderingIntent::Perceptual, true), imaging::srgb_profile(), Mode::RGB);
  EXPECT_FALSE(carried.assumed_srgb());
  EXPECT_EQ(carried.convert(rgb), assumed.convert(rgb));
  // Grey views without a profile are sRGB's grey.
  const imaging::Image grey = imaging::to_grey(rgb);
  const PressConversion grey_views(to_press(), std::nullopt, Mode::L);
  EXPECT_EQ(grey_views.convert(grey), PressConversion(to_press(), std::nullopt, Mode::RGB)
                                          .convert(imaging::convert(grey, Mode::RGB)));
  // The proof brings the inks back to sRGB for the screen, without black point
  // compensation: the press's black shows as the dull black it prints.
  const imaging::Image inks = assumed.convert(rgb);
  const imaging::Image proof = assumed.proof(inks);
  EXPECT_EQ(proof, imaging::ColourTransform(press, Mode::CMYK, imaging::srgb_profile(),
                                            RenderingIntent::RelativeColorimetric)
                       .convert(inks));
  const imaging::Image black(1, 1, Mode::RGB, imaging::black);
  EXPECT_GT(assumed.proof(assumed.convert(black)).at(0, 0, 0), 10);
}

TEST(PressColour, SummaryTexts) {
  const PressConversion assumed(to_press(RenderingIntent::RelativeColorimetric, true), std::nullopt, Mode::RGB);
  EXPECT_EQ(press_colour_text(assumed),
            "CMYK, default_cmyk.icc (\"Artifex CMYK SWOP Profile\"), relative colorimetric intent, black point "
            "compensation");
  EXPECT_EQ(assumed_srgb_note(assumed), "The views carry no colour profile: sRGB was assumed for them.");
  const PressConversion carried(to_press(RenderingIntent::Saturation), imaging::srgb_profile(), Mode::RGB);
  EXPECT_EQ(press_colour_text(carried), "CMYK, default_cmyk.icc (\"Artifex CMYK SWOP Profile\"), saturation intent");
  EXPECT_EQ(assumed_srgb_note(carried), "");
  EXPECT_EQ(cmyk_views_note(test_support::press_profile()),
            "The views are CMYK (\"Artifex CMYK SWOP Profile\") and were converted to sRGB for work.");
  // An RGB press profile converts to RGB.
  test_support::TempDir dir;
  const imaging::IccProfile srgb = imaging::srgb_profile();
  std::ofstream(dir / "srgb.icc", std::ios::binary)
      .write(reinterpret_cast<const char*>(srgb.bytes.data()), static_cast<std::streamsize>(srgb.bytes.size()));
  const PressConversion rgb({(dir / "srgb.icc").string()}, std::nullopt, Mode::RGBA);
  EXPECT_EQ(rgb.mode(), Mode::RGBA);
  EXPECT_EQ(press_colour_text(rgb), "RGB, srgb.icc (\"sRGB built-in\"), relative colorimetric intent");
}

TEST(PressColour, ProfilesThatCannotServeAreRefusedNamingTheFile) {
  test_support::TempDir dir;
  const auto save = [&](const std::string& name, const imaging::IccProfile& profile) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.bytes.data()), static_cast<std::streamsize>(profile.bytes.size()));
    return PressColour{(dir / name).string()};
  };
  const auto message = [](const PressColour& colour) -> std::string {
    try {
      PressConversion(colour, std::nullopt, Mode::RGB);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "accepted";
  };
  EXPECT_EQ(message(PressColour{(dir / "missing.icc").string()}), "Cannot read missing.icc: No such file or directory");
  { std::ofstream(dir / "notes.icc") << std::string(300, 'x'); }
  EXPECT_EQ(message(PressColour{(dir / "notes.icc").string()}),
            "Cannot read notes.icc: not an ICC profile (no 'acsp' signature)");
  EXPECT_EQ(message(save("lab.icc", test_support::icc_profile("Lab space", "Lab "))),
            "The output profile lab.icc (\"Lab space\") is not a grey, RGB or CMYK profile; a print can be converted "
            "to those only");
  EXPECT_NE(message(save("hollow.icc", test_support::icc_profile("Hollow CMYK", "CMYK"))).find("Hollow CMYK"),
            std::string::npos);
}

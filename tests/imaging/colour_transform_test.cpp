// SPDX-License-Identifier: GPL-3.0-or-later
// Colour conversion for the press: the pixels are LittleCMS's own for every intent, with
// and without black point compensation; CMYK goes to TIFF and JPEG with the profile byte
// for byte and is refused by PNG and GIF before a byte is written; CMYK files are read back
// as RGB through their profile; operations that read colours refuse CMYK.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "imaging/colour/colour_transform.h"
#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "imaging/io/row_sink.h"
#include "imaging/ops/enhance.h"
#include "imaging/ops/ops.h"
#include "support/icc_profiles.h"
#include "support/press_profile.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::largest_difference;
using test_support::press_profile;

namespace {

// Checks colour conversion and CMYK files against references made outside the imaging code: direct
// LittleCMS calls for the pixels, libtiff and libjpeg for what a file really holds. The first test
// settles that the conversion is right; the file tests then take a picture converted by the same
// class as their known inks. Those inks are written, read back raw or through the codec, and
// compared exactly for TIFF and within a few levels for JPEG. Refusals are checked by their
// message and by the directory staying empty.
constexpr RenderingIntent every_intent[] = {RenderingIntent::Perceptual, RenderingIntent::RelativeColorimetric,
                                            RenderingIntent::Saturation, RenderingIntent::AbsoluteColorimetric};

/// The same conversion made the way any program using LittleCMS makes it: the global
/// context, default flags, one call per row.
Image littlecms_conversion(const Image& in, const IccProfile& from, const IccProfile& to, int intent, bool bpc,
                           cmsUInt32Number in_type, cmsUInt32Number out_type, Mode out_mode) {
  // The profiles are opened from the same bytes that ColourTransform receives, so a difference in
  // the result can only come from how the transform is set up or run.
  cmsHPROFILE a = cmsOpenProfileFromMem(from.bytes.data(), static_cast<cmsUInt32Number>(from.bytes.size()));
  cmsHPROFILE b = cmsOpenProfileFromMem(to.bytes.data(), static_cast<cmsUInt32Number>(to.bytes.size()));
  // The intent number goes to LittleCMS unchanged, so the comparison relies on the RenderingIntent
  // enumerators having LittleCMS's own values.
  cmsHTRANSFORM t = cmsCreateTransform(a, in_type, b, out_type, static_cast<cmsUInt32Number>(intent),
                                       bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
  Image out(in.width(), in.height(), out_mode);
  // cmsDoTransform counts pixels, not bytes, so the width is passed as it is although input and
  // output rows differ in length.
  for (int y = 0; y < in.height(); ++y)
    cmsDoTransform(t, in.row(y), out.row(y), static_cast<cmsUInt32Number>(in.width()));
  cmsDeleteTransform(t);
  cmsCloseProfile(a);
  cmsCloseProfile(b);
  return out;
}

/// Every 8-bit value in every band, in smooth runs and sharp steps.
Image test_colours() { return test_support::busy_image(64, 64, Mode::RGB); }

// The inks shared by the file tests: 64 x 64 CMYK pixels, converted with the relative colorimetric
// intent and the constructor's default for black point compensation.
Image press_print() {
  return ColourTransform(srgb_profile(), Mode::RGB, press_profile(), RenderingIntent::RelativeColorimetric)
      .convert(test_colours());
}

}  // namespace

TEST(ColourTransform, PixelsAreLittleCmsOwnForEveryIntentAndBlackPointCompensation) {
  const Image rgb = test_colours();
  const IccProfile press = press_profile();
  // Four intents with compensation off and on make eight combinations, each compared byte for byte
  // with no tolerance.
  for (const RenderingIntent intent : every_intent)
    for (const bool bpc : {false, true}) {
      SCOPED_TRACE(intent_name(intent) + (bpc ? " with bpc" : ""));
      const ColourTransform transform(srgb_profile(), Mode::RGB, press, intent, bpc);
      EXPECT_EQ(transform.output_mode(), Mode::CMYK);
      const Image cmyk = transform.convert(rgb);
      EXPECT_EQ(cmyk, littlecms_conversion(rgb, srgb_profile(), press, static_cast<int>(intent), bpc, TYPE_RGB_8,
                                           TYPE_CMYK_8, Mode::CMYK));
    }
  // This profile's perceptual, relative and saturation tables are alike, but absolute
  // colorimetric and black point compensation change the inks: the table above sees
  // whether they are passed on.
  const auto with = [&](RenderingIntent intent, bool bpc) {
    return ColourTransform(srgb_profile(), Mode::RGB, press, intent, bpc).convert(rgb);
  };
  EXPECT_NE(with(RenderingIntent::RelativeColorimetric, false), with(RenderingIntent::AbsoluteColorimetric, false));
  EXPECT_NE(with(RenderingIntent::RelativeColorimetric, false), with(RenderingIntent::RelativeColorimetric, true));
}

TEST(ColourTransform, ModesFollowTheProfiles) {
  const IccProfile press = press_profile();
  const Image rgb = test_colours();
  Image rgba = convert(rgb, Mode::RGBA);
  // Gives alpha a different value along each row, from 0 up to 63 + 63 = 126, so it never
  // overflows a byte. A constant alpha would not reveal a conversion that replaced it.
  for (int y = 0; y < rgba.height(); ++y)
    for (int x = 0; x < rgba.width(); ++x) rgba.at(x, y, 3) = static_cast<std::uint8_t>(x + y);
  // To CMYK a press prints every pixel: alpha is dropped.
  const ColourTransform to_press(srgb_profile(), Mode::RGBA, press, RenderingIntent::Perceptual);
  EXPECT_EQ(to_press.output_mode(), Mode::CMYK);
  // Equality with the plain RGB conversion shows that alpha neither reaches the inks nor weakens
  // them.
  EXPECT_EQ(to_press.convert(rgba),
            ColourTransform(srgb_profile(), Mode::RGB, press, RenderingIntent::Perceptual).convert(rgb));
  // To RGB alpha is kept.
  const ColourTransform to_rgb(press, Mode::CMYK, srgb_profile(), RenderingIntent::RelativeColorimetric);
  EXPECT_EQ(to_rgb.output_mode(), Mode::RGB);
  const Image back = ColourTransform(srgb_profile(), Mode::RGBA, srgb_profile(), RenderingIntent::Perceptual)
                         .convert(rgba);
  EXPECT_EQ(back.mode(), Mode::RGBA);
  // Only alpha is compared, since colours may shift slightly even from sRGB to sRGB. Row 5 holds
  // the values 5 to 68.
  for (int x = 0; x < 64; ++x) EXPECT_EQ(back.at(x, 5, 3), rgba.at(x, 5, 3));
  EXPECT_EQ(profile_mode(press), Mode::CMYK);
  EXPECT_EQ(profile_mode(srgb_profile()), Mode::RGB);
  // An empty profile has no mode and is answered with nullopt, while building a ColourTransform
  // from one throws, as the next test checks.
  EXPECT_EQ(profile_mode(IccProfile{}), std::nullopt);
}

TEST(ColourTransform, RefusesProfilesThatDoNotFitWithTheirNames) {
  const IccProfile press = press_profile();
  // Turns the exception into its text. If nothing is thrown the result is "no error", which
  // contains none of the expected phrases, so the checks below fail as they should.
  const auto message = [](auto&& make) -> std::string {
    try {
      make();
    } catch (const ImageError& e) {
      return e.what();
    }
    return "no error";
  };
  // The press profile describes CMYK, so declaring the input as RGB has to be refused when the
  // transform is built, before any pixel is converted.
  EXPECT_NE(message([&] { ColourTransform(press, Mode::RGB, press, RenderingIntent::Perceptual); })
                .find("does not describe RGB pixels"),
            std::string::npos);
  // A profile without colour tables cannot be linked.
  const std::string unlinked = message([&] {
    ColourTransform(srgb_profile(), Mode::RGB, test_support::icc_profile("Hollow RGB"), RenderingIntent::Perceptual);
  });
  EXPECT_NE(unlinked.find("Cannot convert from \"sRGB built-in\" to \"Hollow RGB\" (perceptual intent)"),
            std::string::npos)
      << unlinked;
  EXPECT_THROW(ColourTransform(srgb_profile(), Mode::RGB, IccProfile{}, RenderingIntent::Perceptual), ImageError);
}

TEST(ColourTransform, ProfilesAndIntentsByName) {
  // Later tests compare the profile of a decoded file with a new call of srgb_profile(), so
  // separate calls must give equal values.
  EXPECT_EQ(srgb_profile(), srgb_profile());
  EXPECT_EQ(profile_name(srgb_profile()), "sRGB built-in");
  for (const RenderingIntent intent : every_intent) EXPECT_EQ(intent_from_name(intent_name(intent)), intent);
  EXPECT_EQ(intent_name(RenderingIntent::RelativeColorimetric), "relative");
  // Intent names are matched with their case, unlike file extensions.
  EXPECT_EQ(intent_from_name("Relative"), std::nullopt);

  test_support::TempDir dir;
  { std::ofstream(dir / "notes.icc") << std::string(200, 'x'); }
  // The 200 letters are longer than the 128-byte ICC header, so the missing signature has to be
  // the reason given, not a file that is too short.
  try {
    read_icc_profile(dir / "notes.icc");
    FAIL() << "a text file read as a profile";
  } catch (const ImageIoError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read notes.icc: not an ICC profile (no 'acsp' signature)");
  }
  EXPECT_THROW(read_icc_profile(dir / "missing.icc"), ImageIoError);
  EXPECT_EQ(read_icc_profile(test_support::press_profile_path()).bytes.size(),
            std::filesystem::file_size(test_support::press_profile_path()));
}

TEST(CmykFiles, TiffHoldsTheInksAndTheProfileByteForByte) {
  const Image cmyk = press_print();
  const IccProfile press = press_profile();
  test_support::TempDir dir;
  write_image(dir / "whole.tif", cmyk, Resolution{720, 228.6}, {.profile = press});
  // Band by band the same bytes.
  {
    const auto sink = open_row_sink(dir / "bands.tif", cmyk.width(), cmyk.height(), Mode::CMYK,
                                    Resolution{720, 228.6}, {.profile = press});
    // 64 rows in bands of 7 make nine full bands and a last one of a single row: at y = 63 the
    // lower edge is min(70, 64) = 64. The short band checks that the sink does not depend on equal
    // heights.
    for (int y = 0; y < cmyk.height(); y += 7)
      sink->write(crop(cmyk, {0, y, cmyk.width(), std::min(y + 7, cmyk.height())}));
    sink->finish();
  }
  // Binary mode and istreambuf_iterator keep each byte as it is; a formatted read would skip
  // whitespace.
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(dir / "whole.tif"), bytes(dir / "bands.tif"));

  // Read with libtiff directly, because a mistake made alike in the codec's writer and reader
  // would cancel out in a round trip.
  TIFF* tiff = TIFFOpen((dir / "whole.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint16_t photometric = 0, samples = 0, inks = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // The defaulted getter is used because TIFF lets the ink set tag be left out, in which case it
  // means CMYK.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
  EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(inks, INKSET_CMYK);
  std::uint32_t icc_length = 0;
  void* icc = nullptr;
  // The pointer returned here belongs to libtiff and is valid only while the file is open, so the
  // bytes are copied for the comparison before TIFFClose.
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &icc_length, &icc));
  EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(icc), static_cast<std::uint8_t*>(icc) + icc_length),
            press.bytes);
  Image stored(cmyk.width(), cmyk.height(), Mode::CMYK);
  // libtiff writes a whole scanline into the row, here 64 pixels * 4 inks = 256 bytes, which is
  // why the image must have exactly this width and mode.
  for (int y = 0; y < stored.height(); ++y) TIFFReadScanline(tiff, stored.row(y), static_cast<std::uint32_t>(y), 0);
  TIFFClose(tiff);
  EXPECT_EQ(stored, cmyk);
}

TEST(CmykFiles, JpegIsAdobeCmykWithItsProfile) {
  const Image cmyk = press_print();
  const IccProfile press = press_profile();
  test_support::TempDir dir;
  write_image(dir / "press.jpg", cmyk, Resolution{300, 300}, {.jpeg_quality = 100, .profile = press});

  std::FILE* file = std::fopen((dir / "press.jpg").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be set before jpeg_create_decompress, which already reports through it.
  // The standard one ends the process on a fatal error, so a broken file stops the test program.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  // A JPEG carries its ICC profile in APP2 segments, which libjpeg discards unless told to keep
  // them before the header is read. The limit 0xffff keeps each segment whole.
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
  jpeg_read_header(&info, TRUE);
  JOCTET* icc = nullptr;
  unsigned icc_length = 0;
  ASSERT_TRUE(jpeg_read_icc_profile(&info, &icc, &icc_length));
  EXPECT_EQ(std::vector<std::uint8_t>(icc, icc + icc_length), press.bytes);
  // jpeg_read_icc_profile allocates this buffer with malloc and leaves it to the caller to free.
  std::free(icc);
  EXPECT_EQ(info.jpeg_color_space, JCS_CMYK);
  EXPECT_TRUE(info.saw_Adobe_marker);
  // Has to be set after jpeg_read_header, which fills in defaults, and before
  // jpeg_start_decompress, which fixes the output format.
  info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&info);
  Image stored(cmyk.width(), cmyk.height(), Mode::CMYK);
  // libjpeg advances output_scanline itself as rows are delivered, so it serves as both loop
  // counter and row index.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = stored.row(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  // Adobe stores each ink inverted; quality 100 keeps every ink within a level or two.
  for (std::size_t i = 0; i < stored.byte_size(); ++i) stored.data()[i] = static_cast<std::uint8_t>(255 - stored.data()[i]);
  EXPECT_LE(largest_difference(stored, cmyk), 3);
}

TEST(CmykFiles, CmykViewsReadBackAsRgbThroughTheirProfile) {
  const Image cmyk = press_print();
  const IccProfile press = press_profile();
  // The reader is expected to use relative colorimetric with black point compensation; another
  // intent or no compensation would give different RGB values from these.
  const Image expected =
      ColourTransform(press, Mode::CMYK, srgb_profile(), RenderingIntent::RelativeColorimetric, true).convert(cmyk);
  test_support::TempDir dir;
  write_image(dir / "view1.tif", cmyk, std::nullopt, {.profile = press});
  write_image(dir / "view1.jpg", cmyk, std::nullopt, {.jpeg_quality = 100, .profile = press});
  for (const char* name : {"view1.tif", "view1.jpg"}) {
    SCOPED_TRACE(name);
    const ImageFile view = read_image(dir / name);
    EXPECT_EQ(view.image.mode(), Mode::RGB);
    EXPECT_EQ(view.profile, srgb_profile());
    // The pixels are now sRGB, so profile names sRGB and the file's own profile is kept in
    // converted_from. read_image_info must report the same pair.
    EXPECT_EQ(view.converted_from, press);
    const ImageInfo info = read_image_info(dir / name);
    EXPECT_EQ(info.profile, srgb_profile());
    EXPECT_EQ(info.converted_from, press);
    // TIFF keeps the inks exactly; JPEG's small loss grows a little through the profile.
    EXPECT_LE(largest_difference(view.image, expected), std::string(name).ends_with(".tif") ? 0 : 8);
  }
  // Without a profile the inks are taken as plain ink on white paper, and nothing is noted.
  write_image(dir / "plain.tif", cmyk);
  const ImageFile plain = read_image(dir / "plain.tif");
  EXPECT_FALSE(plain.converted_from);
  EXPECT_FALSE(plain.profile);
  // The plain formula multiplies the light left by cyan and by black, and the 127 rounds to
  // nearest. With cyan 100 and black 50: 155 * 205 = 31775, plus 127 is 31902, divided by 255
  // gives 125; without the 127 it would be 124.
  EXPECT_EQ(plain.image.at(0, 0, 0), ((255 - cmyk.at(0, 0, 0)) * (255 - cmyk.at(0, 0, 3)) + 127) / 255);
}

TEST(CmykFiles, PngAndGifRefuseCmykBeforeWriting) {
  const Image cmyk = press_print();
  test_support::TempDir dir;
  for (const char* name : {"print.png", "print.gif"}) {
    SCOPED_TRACE(name);
    // The answer comes from the name alone, as no such file exists yet, so a caller can ask before
    // doing any work.
    EXPECT_FALSE(file_holds_mode(dir / name, Mode::CMYK));
    try {
      write_image(dir / name, cmyk);
      FAIL() << "written";
    } catch (const ImageIoError& e) {
      const std::string format = std::string(name).ends_with(".png") ? "PNG" : "GIF";
      EXPECT_EQ(std::string(e.what()), std::string("Cannot write ") + name + ": a " + format +
                                           " file cannot hold CMYK pixels; save it as TIFF or JPEG");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / name));
  }
  // A sink refuses when it is opened, before a single row has been handed over.
  EXPECT_THROW(open_row_sink(dir / "print.png", 10, 10, Mode::CMYK), ImageIoError);
  EXPECT_TRUE(file_holds_mode(dir / "print.tif", Mode::CMYK));
  EXPECT_TRUE(file_holds_mode(dir / "print.jpg", Mode::CMYK));
  EXPECT_TRUE(file_holds_mode(dir / "print.png", Mode::RGBA));
  // A default-constructed directory_iterator is the end iterator, so equality means the directory
  // is empty and the refused sink left nothing either.
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
}

TEST(CmykFiles, OperationsThatReadColoursRefuseInks) {
  Image cmyk = press_print();
  EXPECT_THROW(convert(cmyk, Mode::RGB), ImageError);
  EXPECT_THROW(to_grey(cmyk), ImageError);
  // The refusal holds in both directions: convert() is given only a target mode and no profile, so
  // going to or from inks is left to ColourTransform.
  EXPECT_THROW(convert(test_colours(), Mode::CMYK), ImageError);
  EXPECT_THROW(apply_brightness(cmyk, 1.1), ImageError);
  // Moving samples is fine.
  EXPECT_EQ(crop(cmyk, {0, 0, 8, 8}).mode(), Mode::CMYK);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The true-size preview: lens columns, the monitor, the panel geometry, the click and the
// images the two panels show.
#include "lenticular/display/preview.h"

#include <gtest/gtest.h>

#include "imaging/ops/ops.h"
#include "lenticular/settings/form_model.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

/// A view whose red band is the column number and green band the row number (mod 256).
Image coordinates(int width, int height) {
  Image view(width, height, Mode::RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      view.at(x, y, 0) = static_cast<std::uint8_t>(x);
      view.at(x, y, 1) = static_cast<std::uint8_t>(y);
      view.at(x, y, 2) = 200;
    }
  return view;
}

/// The worked case: views of 3000 × 2000 in an 800 × 600 room give 800 × 533 thumbnails; a
/// 300 mm picture at 40 lpi has 472 lens columns; the monitor has 4 pixels per mm.
struct WorkedCase {
  ThumbnailGeometry thumbnails = thumbnail_geometry(3000, 2000, 800, 600);
  PreviewGeometry geometry = preview_geometry(thumbnails.width, thumbnails.height, 300, 4);
  PreviewMapping mapping = preview_mapping(thumbnails, 1, 3000, 2000, 472, 2000);
};

}  // namespace

TEST(Preview, FormAndSettings) {
  FormModel form(preview_table("", false));
  form.fill_defaults();
  for (const auto& [key, text] : {std::pair{"pictw", "300"}, {"picth", "200"}, {"lpi", "40"}})
    form.set_entry(key, text);
  form.select("Fitting", "fitv");
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(preview_settings(form.settings_converted()), (PreviewSettings{300, 200, 40, "fitv"}));
  const FormTable table = preview_table("macOS", true);
  EXPECT_EQ(table.field("lpi")->label, "Lens lpi value");
  EXPECT_EQ(table.field("pictw")->label, "Picture width (inch)");
  EXPECT_EQ(table.params.label_width, 28);
  EXPECT_EQ(table.params.help_name, "Preview");
}

TEST(Preview, OneColumnPerLens) {
  struct Case {
    double width_mm, lpi;
    long long columns;
  };
  for (const Case& c : {Case{300, 40, 472}, Case{100, 60, 236}, Case{25.4, 2.5, 2} /* 2.5: ties to even */})
    EXPECT_EQ(preview_lens_columns(c.width_mm, c.lpi), c.columns) << c.width_mm << " mm at " << c.lpi;
  EXPECT_THROW(preview_lens_columns(0, 40), PreviewError);
  EXPECT_THROW(preview_lens_columns(1, 1), PreviewError);  // less than one lens

  // Views wider than 472 columns are reduced to 472 at their own height; narrower ones are
  // used as they are (not copied).
  imaging::Sequence wide;
  for (int k = 0; k < 3; ++k) wide.push_back(coordinates(600, 40));
  const auto reduced = preview_seq_lent(wide, 472, imaging::Filter::Bicubic);
  ASSERT_TRUE(reduced);
  ASSERT_EQ(reduced->size(), 3u);
  EXPECT_EQ((*reduced)[2].width(), 472);
  EXPECT_EQ((*reduced)[2].height(), 40);
  EXPECT_EQ((*reduced)[1], preview_lens_view(wide[1], 472, imaging::Filter::Bicubic));
  imaging::Sequence narrow;
  narrow.push_back(coordinates(472, 40));
  EXPECT_FALSE(preview_seq_lent(narrow, 472, imaging::Filter::Bicubic));
  EXPECT_FALSE(preview_seq_lent(narrow, 500, imaging::Filter::Bicubic));
}

TEST(Preview, MonitorUnderTheWindowCorner) {
  const Monitor monitors[] = {{0, 0, 1920, 1080, 480},     // 4 px/mm
                              {1920, 0, 2560, 1440, 320},  // 8 px/mm
                              {1920, 0, 1000, 500, 0},     // physical size unknown
                              {0, 0, 800, 600, 400}};      // 2 px/mm, overlapping the first
  struct Case {
    int x, y;
    std::optional<double> density;
  };
  for (const Case& c : {Case{1000, 70, 4.0}, Case{100, 70, 2.0},  // two match: the last one counts
                        Case{-10, -10, 2.0},                      // the point (0, 0) is inside
                        Case{1915, 600, 8.0},              // 10 px in from the corner: the second monitor
                        Case{-11, 0, std::nullopt},        // left of every monitor
                        Case{2000, 100, std::nullopt}}) {  // the last match does not know its size
    EXPECT_EQ(monitor_density(monitors, c.x, c.y), c.density) << c.x << "," << c.y;
  }
  EXPECT_EQ(monitor_density({}, 0, 0), std::nullopt);
}

TEST(Preview, RoomOfEachPanel) {
  EXPECT_EQ(preview_room(1584, 880), (ViewerRoom{762, 730}));
  EXPECT_EQ(preview_room(1585, 880), (ViewerRoom{762, 730}));
}

TEST(Preview, TrueSizeGeometry) {
  // 4 px/mm, 800 × 533 thumbnails, a 300 mm picture: the right panel is 200 mm wide and
  // shows 200 / 300 of the thumbnail width (533.3 pixels), enlarged 1.5 times back to 800.
  const WorkedCase worked;
  const PreviewGeometry& g = worked.geometry;
  EXPECT_EQ(g.thumbnail_width, 800);
  EXPECT_EQ(g.thumbnail_height, 533);
  EXPECT_DOUBLE_EQ(g.picture_height, 300 / (800.0 / 533));
  EXPECT_DOUBLE_EQ(g.rectangle_width_mm, 200);
  EXPECT_DOUBLE_EQ(g.rectangle_height_mm, 133.25);
  EXPECT_DOUBLE_EQ(g.rectangle_width, 800.0 * 2 / 3);
  EXPECT_NEAR(g.rectangle_height, 533.0 * 2 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(g.scale_factor, 1.5);
  EXPECT_EQ(g.extract_width, 800);  // 1.5 × 533.33… is 800 up to rounding: snapped, not 799
  EXPECT_EQ(g.extract_height, 533);

  // Each of the 472 lens columns shows 0.635 mm wide: the region spans 533.3 thumbnail
  // pixels, that is 533.3 × 3.75 / (3000 / 472) = 314.7 lens columns, on 200 mm.
  const PreviewClick click = preview_click(g, worked.mapping, 400, 266);
  const double columns = g.rectangle_width * worked.mapping.scale.x / worked.mapping.fx;
  EXPECT_NEAR(g.rectangle_width_mm / columns, 0.635, 0.001);
  EXPECT_NEAR(click.crop_box.width(), columns, 1);

  EXPECT_THROW(preview_geometry(800, 533, 300, 0), PreviewError);
  EXPECT_THROW(preview_geometry(0, 533, 300, 4), PreviewError);
}

TEST(Preview, ClickMapsTheRectangleToLensPixels) {
  struct Case {
    double PAR;
    int view_w, view_h, lens_w, lens_h;
    double cx, cy;
    imaging::Box box;
  };
  // 600 × 400 views fitted to a 300 × 300 room; a 100 mm picture on a 2 px/mm monitor: the
  // panel is 150 mm, the region 450 × 450 thumbnail pixels.
  for (const Case& c : {
           // PAR 1: 300 × 200 thumbnails, sf 2; the region is 450 × 300. seq_lent is 150
           // wide (fx 4): x -75 … 375 → -37.5 … 187.5 → -38 … 188 (ties to even); y -50 … 250
           // → -100 … 500.
           Case{1, 600, 400, 150, 400, 150, 100, {-38, -100, 188, 500}},
           // PAR 0.5: aspect 0.75, so 225 × 300 thumbnails, sfx 600 / 225, sfy 400 / 300;
           // the region is 253.125 × 337.5: x -26.5625 … 226.5625 → -70.8 … 604.2,
           // y -68.75 … 268.75 → -91.7 … 358.3.
           Case{0.5, 600, 400, 600, 400, 100, 100, {-71, -92, 604, 358}},
       }) {
    const ThumbnailGeometry thumbnails = thumbnail_geometry(c.view_w, c.view_h, 300, 300, c.PAR);
    const PreviewGeometry g = preview_geometry(thumbnails.width, thumbnails.height, 100, 2);
    const PreviewMapping mapping = preview_mapping(thumbnails, c.PAR, c.view_w, c.view_h, c.lens_w, c.lens_h);
    const PreviewClick click = preview_click(g, mapping, c.cx, c.cy);
    EXPECT_DOUBLE_EQ(click.rectangle.width(), g.rectangle_width) << "PAR " << c.PAR;
    EXPECT_DOUBLE_EQ(click.rectangle.left, c.cx - g.rectangle_width / 2) << "PAR " << c.PAR;
    EXPECT_EQ(click.crop_box, c.box) << "PAR " << c.PAR;
  }
  const WorkedCase worked;
  EXPECT_THROW(preview_click(worked.geometry, worked.mapping, 801, 10), PreviewError);
  EXPECT_THROW(preview_click(worked.geometry, worked.mapping, 10, -1), PreviewError);
}

TEST(Preview, ExtractNearTheEdgeIsPartlyBlack) {
  // A click on the thumbnail's left edge: the left half of the region lies outside the
  // picture and comes out black; the rest shows lens columns enlarged by nearest neighbour.
  const WorkedCase worked;
  const Image lens = coordinates(472, 2000);
  const PreviewClick click = preview_click(worked.geometry, worked.mapping, 0, 266);
  ASSERT_LT(click.crop_box.left, 0);
  const Image extract = preview_extract(lens, click, worked.geometry);
  ASSERT_EQ(extract.width(), 800);
  ASSERT_EQ(extract.height(), 533);
  EXPECT_EQ(extract.at(10, 100, 2), 0);     // outside: black
  EXPECT_EQ(extract.at(790, 100, 2), 200);  // inside
  EXPECT_EQ(extract,
            imaging::resize(imaging::crop(lens, click.crop_box), 800, 533, imaging::Filter::Nearest));
  // Lens column 0 starts where the region reaches the picture, in the middle of the panel.
  int first_inside = 0;
  while (extract.at(first_inside, 100, 2) == 0) ++first_inside;
  EXPECT_NEAR(first_inside, 400, 3);
  EXPECT_EQ(extract.at(first_inside, 100, 0), 0);

  // Views with alpha: the part outside is opaque black too, not see-through.
  const Image with_alpha = preview_extract(imaging::convert(lens, Mode::RGBA), click, worked.geometry);
  EXPECT_EQ(with_alpha.at(10, 100, 3), 255);
  EXPECT_EQ(with_alpha.at(10, 100, 0), 0);
}

TEST(Preview, ThumbnailWithGreenOutline) {
  const Image thumbnail(60, 40, Mode::L, {90, 0, 0, 0});
  const Image marked = thumbnail_with_rectangle(thumbnail, {10.5, 20.2, 50.5, 60.7});
  ASSERT_EQ(marked.mode(), Mode::RGB);
  // Corners rounded (ties to even): (10, 20, 50, 61); the bottom lies outside the thumbnail.
  auto green = [&](int x, int y) { return marked.at(x, y, 0) == 0 && marked.at(x, y, 1) == 128; };
  for (int x : {10, 11, 48, 49}) EXPECT_TRUE(green(x, 30)) << "column " << x;
  for (int y : {20, 21}) EXPECT_TRUE(green(30, y)) << "row " << y;
  for (const auto& [x, y] : {std::pair{9, 30}, {12, 30}, {47, 30}, {50, 30}, {30, 22}, {30, 39}, {30, 19}})
    EXPECT_EQ(marked.at(x, y, 0), 90) << x << "," << y;
  EXPECT_EQ(thumbnail.at(10, 30), 90);  // the thumbnail itself is kept
}

TEST(Preview, AllViewsPreparedAtOnce) {
  const WorkedCase worked;
  imaging::Sequence thumbnails, lens;
  for (int k = 0; k < 3; ++k) {
    thumbnails.emplace_back(800, 533, Mode::RGB, imaging::Colour{static_cast<std::uint8_t>(k), 0, 0, 255});
    lens.emplace_back(472, 2000, Mode::RGB, imaging::Colour{static_cast<std::uint8_t>(50 + k), 0, 0, 255});
  }
  const PreviewClick click = preview_click(worked.geometry, worked.mapping, 400, 266);
  const PreviewImages images = prepare_preview(thumbnails, lens, click, worked.geometry);
  ASSERT_EQ(images.cropped_images.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(images.thumbnails_with_rectangle[k], thumbnail_with_rectangle(thumbnails[k], click.rectangle));
    EXPECT_EQ(images.cropped_images[k], preview_extract(lens[k], click, worked.geometry));
  }
  EXPECT_THROW(prepare_preview(thumbnails, std::span(lens).first(2), click, worked.geometry), PreviewError);
}

TEST(Preview, ASecondClickRewritesTheImagesInPlace) {
  // The second click reuses the first one's buffers; nothing of the first rectangle or
  // extract may remain. Grey thumbnails are marked in colour, in place as well.
  const WorkedCase worked;
  imaging::Sequence thumbnails, lens;
  thumbnails.push_back(coordinates(800, 533));
  thumbnails.push_back(imaging::convert(coordinates(800, 533), Mode::L));
  for (int k = 0; k < 2; ++k) lens.push_back(coordinates(472, 2000));
  PreviewImages images;
  prepare_preview_into(thumbnails, lens, preview_click(worked.geometry, worked.mapping, 100, 100), worked.geometry,
                       images);
  const std::uint8_t* marked_buffer = images.thumbnails_with_rectangle[1].data();
  const std::uint8_t* extract_buffer = images.cropped_images[0].data();
  const PreviewClick second = preview_click(worked.geometry, worked.mapping, 700, 450);
  prepare_preview_into(thumbnails, lens, second, worked.geometry, images);
  EXPECT_EQ(images.thumbnails_with_rectangle[1].data(), marked_buffer);
  EXPECT_EQ(images.cropped_images[0].data(), extract_buffer);
  const PreviewImages fresh = prepare_preview(thumbnails, lens, second, worked.geometry);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(images.thumbnails_with_rectangle[k], fresh.thumbnails_with_rectangle[k]) << "view " << k;
    EXPECT_EQ(images.cropped_images[k], fresh.cropped_images[k]) << "view " << k;
  }
}

TEST(Preview, HintBeforeTheFirstClick) {
  const Image hint = preview_hint(400, 300);
  ASSERT_EQ(hint.width(), 400);
  ASSERT_EQ(hint.height(), 300);
  int dark_rows = 0;
  for (int y = 0; y < 300; ++y) {
    bool dark = false;
    for (int x = 0; x < 400; ++x) dark = dark || hint.at(x, y) < 128;
    dark_rows += dark;
    if (dark) {
      EXPECT_GE(y, 10);
      EXPECT_LT(y, 60) << "two lines near the top";
    }
  }
  EXPECT_GE(dark_rows, 20);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/imageedit/resize.h"
#include "lenticular/numbers.h"

using namespace lenticular;

namespace {

// Checks how a view's new pixel size is worked out from the picture's size, its lens pitch and the
// settings of a form. resize_facts describes the present view, redefined_picture applies the form
// to the picture, and resize_plan combines both into columns, rows and pixel aspect ratio. The
// builders here keep the cases short; most use a 3000 × 2000 view on a 200 × 133.3 mm picture at
// 60 lpi.
Picture picture(double width, double height, double lpi, double par = 1) {
  Picture p;
  p.defined = true;
  p.width = width;
  p.height = height;
  p.lpi = lpi;
  p.fitting = fit_horizontal;
  if (par != 1) p.PAR = PixelAspect::decimal(par);
  return p;
}

// Leaving out the vertical dpi means that none was entered, which FreeChange refuses.
ResizeSettings form(double pictw, double picth, double lpi, PixelAspectOption option, double factor,
                    std::optional<double> vertical_dpi = {}) {
  ResizeSettings s;
  s.pictw = pictw;
  s.picth = picth;
  s.lpi = lpi;
  s.option = option;
  s.lpi_factor = factor;
  s.vertical_dpi = vertical_dpi;
  return s;
}

}  // namespace

TEST(Resize, FactsOfTheWorkedExample) {
  const ResizeFacts f = resize_facts(3000, 2000, picture(200, 133.3, 60));
  // 200 / 25.4 × 60 = 472.44 lenses across the picture. The 3000 columns spread over them give the
  // largest factor, 6.35 pixels per lens.
  EXPECT_NEAR(f.nol, 472.44, 0.005);
  EXPECT_DOUBLE_EQ(f.IAR, 1.5);
  EXPECT_EQ(f.max_lpi_factor, 6.35);
  EXPECT_FALSE(f.oversampling);
  EXPECT_EQ(f.lpi_factor_hint(), "Existing value: 6.35");
  EXPECT_EQ(f.default_lpi_factor(), 2);
  // 2000 rows over 133.3 mm are 381.1 dpi; the hint shows the whole number.
  EXPECT_EQ(f.max_ver_dpi, 381.1);
  EXPECT_EQ(f.vertical_dpi_hint(), "Existing value: 381");

  // 400 pixels across 472.44 lenses: 0.85 per lens, so the factor is set to 1.
  const ResizeFacts small = resize_facts(400, 267, picture(200, 133.3, 60));
  EXPECT_EQ(round_half_even(small.pplh, 2), 0.85);
  EXPECT_TRUE(small.oversampling);
  EXPECT_EQ(small.lpi_factor_hint(), "Existing value: 1");
  EXPECT_EQ(small.default_lpi_factor(), 1);

  // A factor of exactly 2 shows as a decimal.
  EXPECT_EQ(resize_facts(944, 629, picture(200, 133.3, 60)).lpi_factor_hint(), "Existing value: 2.0");
  // A default Picture was never defined, so there is no lens count to work from.
  EXPECT_THROW(resize_facts(3000, 2000, Picture{}), ResizeError);
}

TEST(Resize, NewSizeByOption) {
  struct Case { const char* what; int nph, npv; double par; ResizeSettings settings; ResizePlan want; };
  // 472.44 lenses × 2 = 944.88 gives 944 columns, and 944 / 1.5 = 629.3 gives 629 rows: sizes are
  // cut, not rounded up. In the FreeChange case the ratio makes up for the extra rows: 1.5 × 1574
  // / 944 = 2.501.
  const Case cases[] = {
      {"keep original", 3000, 2000, 1, form(200, 133.3, 60, PixelAspectOption::KeepOriginal, 2), {944, 629, {}}},
      {"make square", 3000, 2000, 1, form(200, 133.3, 60, PixelAspectOption::MakeSquare, 2), {944, 629, {}}},
      // The fitted picture is 200 × 133.33 mm: 300 dpi gives 1574 rows and PAR 2.501.
      {"free change", 3000, 2000, 1, form(200, 133.3, 60, PixelAspectOption::FreeChange, 2, 300),
       {944, 1574, PixelAspect::decimal(2.501)}},
      {"factor above pplh enlarges", 400, 267, 1, form(200, 133.3, 60, PixelAspectOption::KeepOriginal, 2),
       {944, 630, {}}},
      // PAR 2, 1000 × 1000 views: IAR 2; square pixels halve the rows and PAR becomes 1.
      {"make square from PAR 2", 1000, 1000, 2, form(200, 100, 60, PixelAspectOption::MakeSquare, 2),
       {944, 472, {}}},
      {"keep PAR 2", 1000, 1000, 2, form(200, 100, 60, PixelAspectOption::KeepOriginal, 2),
       {944, 944, PixelAspect::decimal(2)}},
  };
  for (const Case& c : cases) {
    const Picture before = picture(c.settings.pictw, c.settings.picth, c.settings.lpi, c.par);
    // The facts come from the picture before the form is applied, the plan from the one after it.
    const ResizeFacts facts = resize_facts(c.nph, c.npv, before);
    const Picture after = redefined_picture(before, c.settings, c.nph, c.npv);
    EXPECT_EQ(resize_plan(facts, after, c.settings), c.want) << c.what;
  }
}

TEST(Resize, LensesFollowThePictureRedefinedByTheForm) {
  // The form changes the width from 200 to 100 mm: half the lenses, half the new width.
  const Picture before = picture(200, 133.3, 60);
  const ResizeFacts facts = resize_facts(3000, 2000, before);
  const ResizeSettings s = form(100, 66.67, 60, PixelAspectOption::KeepOriginal, 2);
  // 100 mm hold 236.22 lenses, so the width is 472 and the height 472 / 1.5 = 314.7, cut to 314.
  // Using the lens count in the facts, still that of 200 mm, would give 944.
  const ResizePlan plan = resize_plan(facts, redefined_picture(before, s, 3000, 2000), s);
  EXPECT_EQ(plan.width, 472);
  EXPECT_EQ(plan.height, 314);
}

TEST(Resize, RefusesSettingsThatGiveNoImage) {
  const Picture p = picture(200, 133.3, 60);
  const ResizeFacts facts = resize_facts(3000, 2000, p);
  // Refused in turn: a factor below 1, FreeChange without a vertical dpi, and a vertical dpi of 0.
  EXPECT_THROW(resize_plan(facts, p, form(200, 133.3, 60, PixelAspectOption::KeepOriginal, 0.5)), ResizeError);
  EXPECT_THROW(resize_plan(facts, p, form(200, 133.3, 60, PixelAspectOption::FreeChange, 2)), ResizeError);
  EXPECT_THROW(resize_plan(facts, p, form(200, 133.3, 60, PixelAspectOption::FreeChange, 2, 0)), ResizeError);
  // 1 dpi over 944 columns gives a pixel aspect ratio of 0.008, which no saved view could
  // carry; the save failed after the work.
  try {
    // 1 dpi over 133.3 mm leaves 5 rows, and 1.5 × 5 / 944 is 0.008.
    resize_plan(facts, p, form(200, 133.3, 60, PixelAspectOption::FreeChange, 2, 1));
    ADD_FAILURE() << "accepted";
  } catch (const ResizeError& e) {
    EXPECT_STREQ(e.what(), "The vertical dpi gives a pixel aspect ratio of 0.008; it must be a number from 0.016 to 1000");
  }
}

TEST(Resize, FormTableAndConversion) {
  const ResizeFacts facts = resize_facts(3000, 2000, picture(200, 133.3, 60));
  const FormTable keep = resize_table("", false, facts, PixelAspectOption::KeepOriginal);
  // The vertical dpi is asked only with FreeChange; with other options a lookup must cope with a
  // null field.
  EXPECT_EQ(keep.field("vertical_dpi"), nullptr);
  EXPECT_EQ(keep.params.comments.at("lpi_factor"), "Existing value: 6.35");
  EXPECT_EQ(value_text(keep.field("lpi_factor")->default_value), "2");
  const FormTable free = resize_table("macOS", true, facts, PixelAspectOption::FreeChange);
  EXPECT_EQ(free.params.label_width, 28);
  EXPECT_EQ(free.field("pictw")->label, "Picture width (inch)");
  EXPECT_EQ(free.params.comments.at("vertical_dpi"), "Existing value: 381");

  Settings converted;
  converted.set("pictw", 200.0);
  converted.set("picth", 133.3);
  converted.set("lpi", 60.0);
  converted.set("lpi_factor", 2.0);
  converted.set("vertical_dpi", 300.0);
  converted.set("Fitting", std::string("fith"));
  const ResizeSettings s = resize_settings(converted, PixelAspectOption::FreeChange, imaging::Filter::Lanczos);
  ResizeSettings expected = form(200, 133.3, 60, PixelAspectOption::FreeChange, 2, 300);
  // The filter is passed beside the form's values, so the builder has no parameter for it.
  expected.filter = imaging::Filter::Lanczos;
  EXPECT_EQ(s, expected);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "imaging/parallel.h"
#include "lenticular/numbers.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/seqedit/compact.h"
#include "lenticular/seqedit/compact_preview.h"
#include "lenticular/sequence/sequence_files.h"
#include "support/test_images.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

std::vector<double> row(const WeightMatrix& gm, int r, int digits) {
  std::vector<double> values;
  for (int c = 0; c < gm.cols; ++c) values.push_back(round_half_even(gm.at(r, c), digits));
  return values;
}

/// Views whose samples differ from view to view and pixel to pixel.
imaging::Sequence ramp_views(int n, int w, int h, Mode mode) {
  imaging::Sequence views;
  for (int k = 0; k < n; ++k) {
    Image view(w, h, mode);
    for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>((i * 29 + k * 53) % 256);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace

TEST(Compact, WorkedWeightsFiveViewsToThree) {
  const WeightMatrix gm = make_gm(3, 5, 1);
  EXPECT_EQ(compact_centres(3, 5), (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(row(gm, 1, 4), (std::vector<double>{0.0545, 0.2442, 0.4026, 0.2442, 0.0545}));
  EXPECT_EQ(row(gm, 0, 4), (std::vector<double>{0.5703, 0.3459, 0.0772, 0.0063, 0.0002}));
  EXPECT_EQ(row(gm, 2, 4), (std::vector<double>{0.0002, 0.0063, 0.0772, 0.3459, 0.5703}));
}

TEST(Compact, ThirtyViewsToSeven) {
  std::vector<double> centres;
  for (double a : compact_centres(7, 30)) centres.push_back(round_half_even(a, 2));
  EXPECT_EQ(centres, (std::vector<double>{0, 4.83, 9.67, 14.5, 19.33, 24.17, 29}));
  EXPECT_DOUBLE_EQ(sigma_max(30, 7), 30.0 / 7);
  struct Step {
    int s;
    double sigma;
    const char* label;
  };
  for (const Step& step : {Step{0, 0, "Degree of blurring: 0.0"}, Step{1, 0.04, "Degree of blurring: 0.04"},
                           Step{7, 0.3, "Degree of blurring: 0.3"}, Step{50, 2.14, "Degree of blurring: 2.14"},
                           Step{100, 4.29, "Degree of blurring: 4.29"}}) {
    EXPECT_EQ(slider2sigma(step.s, 30, 7), step.sigma) << step.s;
    EXPECT_EQ(blurring_label(slider2sigma(step.s, 30, 7)), step.label);
  }
  // At σ = 0 the view centred on 14.5 is the truncated mean of views 14 and 15.
  const imaging::Sequence views = ramp_views(30, 5, 3, Mode::RGB);
  const Image middle = weighted_view(views, make_gm(7, 30, 0), 3);
  for (std::size_t i = 0; i < middle.byte_size(); ++i)
    ASSERT_EQ(middle.data()[i], (views[14].data()[i] + views[15].data()[i]) / 2) << i;
}

TEST(Compact, WeightingTruncatesAndKeepsEveryMode) {
  // 100 and 101 weighted half and half give 100, not 101.
  imaging::Sequence two;
  two.emplace_back(2, 1, Mode::L, imaging::Colour{100, 0, 0, 0});
  two.emplace_back(2, 1, Mode::L, imaging::Colour{101, 0, 0, 0});
  WeightMatrix half{1, 2, {0.5, 0.5}};
  EXPECT_EQ(weighted_sequence(two, half)[0].at(1, 0), 100);
  // Weights that sum to one keep a constant sequence exactly constant (no 254.999… → 254).
  imaging::Sequence constant;
  for (int k = 0; k < 9; ++k) constant.emplace_back(3, 2, Mode::RGBA, imaging::Colour{255, 7, 93, 200});
  for (const Image& view : weighted_sequence(constant, make_gm(4, 9, 1.37))) EXPECT_EQ(view, constant[0]);
  // One compacted view is centred on the first view; more views than the input blend
  // around their centres.
  const imaging::Sequence views = ramp_views(3, 4, 4, Mode::L);
  EXPECT_EQ(weighted_sequence(views, make_gm(1, 3, 0))[0], views[0]);
  const imaging::Sequence longer = weighted_sequence(views, make_gm(5, 3, 0));
  ASSERT_EQ(longer.size(), 5u);
  EXPECT_EQ(longer[2], views[1]);
  EXPECT_EQ(longer[1].at(2, 1), (views[0].at(2, 1) + views[1].at(2, 1)) / 2);

  imaging::set_thread_count(1);
  const imaging::Sequence one = weighted_sequence(ramp_views(6, 31, 17, Mode::RGB), make_gm(3, 6, 0.8));
  imaging::set_thread_count(2);
  const imaging::Sequence both = weighted_sequence(ramp_views(6, 31, 17, Mode::RGB), make_gm(3, 6, 0.8));
  imaging::set_thread_count(0);
  EXPECT_EQ(one, both);

  EXPECT_THROW(weighted_sequence(views, make_gm(2, 4, 1)), SequenceError);
  EXPECT_THROW(make_gm(0, 3, 1), SequenceError);
}

// Compact estimated 7.0 s for 1.2 s: its probe weighted two views into every output view
// and was then scaled by the output count again. The estimate times the first output view
// and scales by the work of all of them.
TEST(Compact, EstimateFromTheFirstOutputView) {
  const imaging::Sequence views = ramp_views(6, 31, 17, Mode::RGB);
  const WeightMatrix gm = make_gm(3, 6, 0.8);
  double now = 0;
  const Clock fake = [&now] { return now += 0.35; };  // each reading 0.35 s later
  const double t = compact_time_probe(views, gm, fake);
  EXPECT_DOUBLE_EQ(t, 0.35);
  // Every weight of this matrix is above 0, so each view's work is the same: 3 × 0.35.
  EXPECT_EQ(compact_estimate_seconds(t, gm), 1);
  EXPECT_EQ(compact_estimate_seconds(4, gm), 12);
  // Weights that underflow to 0 are skipped, and cost nothing.
  WeightMatrix sparse = gm;
  for (int c = 3; c < 6; ++c) sparse.w[static_cast<std::size_t>(c)] = 0;  // row 0 weights 3 views
  EXPECT_EQ(compact_estimate_seconds(3, sparse), 15);                     // (3 + 6 + 6) / 3
}

TEST(Compact, EstimateQuestion) {
  EXPECT_FALSE(compact_estimate_asks(5));
  EXPECT_TRUE(compact_estimate_asks(6));
  EXPECT_EQ(compact_estimate_question(12), "Computation time estimate: 12.0 seconds. \nProceed?");
}

TEST(Compact, FormInInchesAndLensSampling) {
  FormModel form(compact_table("", true));
  form.fill_defaults();
  form.set_entry("pictw", "4");
  form.set_entry("picth", "3");
  form.set_entry("nim_av", "7");
  form.set_entry("lpi", "10");
  ASSERT_TRUE(form.get_settings().ok());
  const CompactSettings settings = compact_settings(form.settings_converted());
  EXPECT_EQ(settings.pictw, 101.6);
  EXPECT_DOUBLE_EQ(settings.picth, 76.2);
  EXPECT_EQ(settings.nim_av, 7);
  EXPECT_EQ(settings.fitting, "fith");

  // 101.6 mm at 10 lpi: 40 lenses across views 100 pixels wide, so each row holds 40 runs.
  imaging::Sequence views;
  views.push_back(test_support::busy_image(100, 2, Mode::RGB));
  const imaging::Sequence lent = make_seq_lent(views, settings.pictw, settings.lpi, imaging::Filter::Bicubic);
  ASSERT_EQ(lent[0].width(), 100);
  int runs = 1;
  for (int x = 1; x < 100; ++x) runs += lent[0].at(x, 0) != lent[0].at(x - 1, 0);
  EXPECT_EQ(runs, 40);
  // As many lenses as pixels or more: the views as they are.
  EXPECT_EQ(make_seq_lent(views, 254, 100, imaging::Filter::Bicubic)[0], views[0]);
}

TEST(Compact, PreviewRegionAndPreview) {
  EXPECT_EQ(preview_region(40, 30, 80, 60), (imaging::Box{30, 22, 50, 37}));
  EXPECT_EQ(preview_region(2, 3, 80, 60), (imaging::Box{0, 0, 12, 10}));   // cut at the corner
  EXPECT_EQ(preview_region(79, 59, 80, 60), (imaging::Box{69, 51, 80, 60}));
  EXPECT_EQ(preview_image_box({30, 22, 50, 37}, {2.5, 2.5}), (imaging::Box{75, 55, 125, 92}));  // 92.5 → 92
  EXPECT_EQ(preview_image_box({0, 0, 12, 10}, {1.5, 3}), (imaging::Box{0, 0, 18, 30}));
  EXPECT_EQ(preview_scales({80, 60, 2.5, 2.4, 2.6}, 1), (PreviewScales{2.5, 2.5}));
  EXPECT_EQ(preview_scales({80, 60, 2.5, 2.4, 2.6}, 0.5), (PreviewScales{2.4, 2.6}));
  EXPECT_EQ(compact_preview_room(1001, 700), (ViewerRoom{470, 550}));
  EXPECT_EQ(compact_shown_index(7, 30), 3u);
  EXPECT_EQ(compact_shown_index(70, 30), 29u);

  // A region cut at the edge is stretched to the preview size; the preview is the shown
  // view of the compacted region weighted again over the compacted views.
  const imaging::Sequence views = ramp_views(9, 40, 30, Mode::RGB);
  const imaging::Sequence ext = make_ext_seq(views, {0, 0, 12, 10}, 32, 24);
  ASSERT_EQ(ext.size(), 9u);
  EXPECT_EQ(ext[0].width(), 32);
  EXPECT_EQ(ext[0].height(), 24);
  // The preview is computed in one pass; it equals the two weightings to the bit, for every
  // mode, blurring and compacted length (the shown view clipped to the last when past it).
  for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA})
    for (const double sigma : {0.0, 0.9, 4.0})
      for (const int nim_av : {1, 5, 12}) {
        const imaging::Sequence cuts = ramp_views(9, 700, 3, mode);
        const WeightMatrix gm = make_gm(nim_av, 9, sigma);
        const imaging::Sequence full = weighted_sequence(weighted_sequence(cuts, gm), make_gm(nim_av, nim_av, 1));
        EXPECT_EQ(compact_preview(cuts, gm), full[compact_shown_index(nim_av, full.size())])
            << static_cast<int>(mode) << " " << sigma << " " << nim_av;
      }
  EXPECT_THROW(compact_preview(ext, make_gm(5, 8, 1)), SequenceError);
}

TEST(Compact, InstructionAndMarkedRegion) {
  // The instruction is black text on white from (10, 10), the second line below the first.
  const Image text = compact_instruction_image(500, 80);
  EXPECT_EQ(text.mode(), Mode::RGB);
  bool dark_first = false, dark_second = false, dark_above = false;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 500; ++x) {
      if (text.at(x, y) > 100) continue;
      dark_above |= y < 10 || x < 10;
      (y < 10 + compact_instruction_size ? dark_first : dark_second) = true;
    }
  EXPECT_TRUE(dark_first && dark_second);
  EXPECT_FALSE(dark_above);

  const Image thumbnail(20, 10, Mode::RGB, imaging::black);
  const Image marked = marked_thumbnail(thumbnail, {2, 1, 12, 9});
  EXPECT_EQ(marked.at(2, 5), 190);   // left edge, 2 wide
  EXPECT_EQ(marked.at(3, 5), 190);
  EXPECT_EQ(marked.at(4, 5), 0);     // inside
  EXPECT_EQ(marked.at(11, 8), 190);  // bottom right corner
  EXPECT_EQ(marked.at(12, 5), 0);    // outside
  EXPECT_EQ(thumbnail.at(2, 5), 0);  // the thumbnail itself stays
}

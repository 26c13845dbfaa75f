// SPDX-License-Identifier: GPL-3.0-or-later
// The report is written with nlohmann's JSON library (Debian nlohmann-json3-dev), header
// only: it escapes the failure texts and prints every number so that it reads back exactly.
#include "lenticular/imageedit/align.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "imaging/align/direct_alignment.h"
#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/warp/warp.h"
#include "lenticular/imageedit/each_view.h"

namespace lenticular {

namespace {

// Pairs each label on the form with its motion. The record stores imaging::motion_name of the
// motion, not the label, and align_settings turns that name back, so a label can be reworded
// without touching stored settings.
const std::pair<const char*, imaging::Motion> model_choices[] = {
    {"Translation", imaging::Motion::translation},
    {"Rigid (shift and turn)", imaging::Motion::rigid},
    {"Similarity (shift, turn and scale)", imaging::Motion::similarity},
    {"Projective", imaging::Motion::projective},
};

// Right and bottom are printed as held, one past the last pixel: a whole view of 640 × 480 reads
// "(0, 0, 640, 480)".
std::string box_text(const imaging::Box& box) {
  return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " + std::to_string(box.right) + ", " +
         std::to_string(box.bottom) + ")";
}

}  // namespace

FormTable align_table(int views, const std::string& os) {
  FormTable table;
  // The form counts views from 1, so its default is one more than the count / 2 that main_view
  // falls back to: 8 views give 5 here and index 4 there. The upper limit stays at 1 or more, so
  // the range is never reversed when there are no views.
  table.fields = {{"main", "Main view", SettingValue(static_cast<long long>(views / 2 + 1)), "integer", 1,
                   static_cast<double>(std::max(views, 1))}};
  RadioGroup model{"Model", {}, std::string("similarity"), "text"};
  for (const auto& [label, motion] : model_choices) model.choices.push_back({label, imaging::motion_name(motion)});
  table.groups = {model};
  table.params = form_params(os, "Align automatically");
  return table;
}

AlignSettings align_settings(const Settings& converted, int order) {
  AlignSettings settings;
  const std::string model = converted.text("Model");
  const auto motion = imaging::motion_from_name(model);
  if (!motion) throw AlignError("Unknown model \"" + model + "\": translation, rigid, similarity or projective");
  settings.model = *motion;
  // The form's number is a double: it is rounded to the nearest whole number and moved to counting
  // from 0, so 5 becomes 4. Its range is left to main_view, which knows the number of views.
  settings.main = static_cast<int>(std::lround(converted.number("main"))) - 1;
  settings.order = order;
  return settings;
}

std::size_t main_view(const AlignSettings& settings, std::size_t count) {
  if (!settings.main) return count / 2;
  // The negative test has to come first, since a negative value cast to std::size_t would turn
  // into a huge index. The message adds 1 again to match the numbering on the form.
  if (*settings.main < 0 || static_cast<std::size_t>(*settings.main) >= count)
    throw AlignError("The main view must be one of views 1 to " + std::to_string(count) + ", not " +
                     std::to_string(*settings.main + 1));
  return static_cast<std::size_t>(*settings.main);
}

imaging::Box align_region(const AlignSettings& settings, int width, int height) {
  if (!settings.region) return {0, 0, width, height};
  const imaging::Box& r = *settings.region;
  // Right and bottom are exclusive, so they may equal the width and height. An empty or reversed
  // box is refused here, before the minimum size is tested.
  if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.width() <= 0 || r.height() <= 0)
    throw AlignError("The region " + box_text(r) + " must lie inside the views of " + std::to_string(width) +
                     " × " + std::to_string(height) + " pixels");
  if (r.width() < 32 || r.height() < 32)
    throw AlignError("The region " + box_text(r) + " is too small: it must be at least 32 × 32 pixels");
  return r;
}

std::vector<ViewAlignment> estimate_alignments(std::size_t count, const ViewSource& view, int width, int height,
                                               const AlignSettings& settings, const PixelAspect& PAR,
                                               imaging::Progress& progress) {
  // Has to precede main_view, which would refuse a chosen main view when the count is 0.
  if (count == 0) return {};
  const std::size_t main = main_view(settings, count);
  const imaging::Box region = align_region(settings, width, height);
  progress.stage("Estimating...");
  progress.check();
  // Optional so that it can be built inside the try block and still be used after it. It is built
  // once from the main view, and the parallel loop shares it for all estimates.
  std::optional<imaging::AlignmentReference> reference;
  try {
    reference.emplace(view(main), region, PAR.value);
  } catch (const imaging::AlignmentError& e) {
    throw AlignError(std::string(e.what()) + " (main view " + std::to_string(main + 1) + ")");
  }
  // Sized up front so that each parallel step writes its own element without a lock. The main view
  // keeps the defaults, an identity matrix marked as converged.
  std::vector<ViewAlignment> alignments(count);
  imaging::ItemProgress done(progress, count);
  // Each view is estimated on one core, two or more at a time: the views are independent,
  // and one view's levels are too small to share well.
  imaging::parallel_for_each(0, static_cast<std::ptrdiff_t>(count), [&](std::ptrdiff_t i) {
    progress.check();
    ViewAlignment& a = alignments[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(i) != main) {
      const imaging::AlignmentEstimate e =
          imaging::estimate_alignment(*reference, view(static_cast<std::size_t>(i)), settings.model);
      a.converged = e.converged();
      // A failed estimate is recorded rather than thrown, so the other views are still estimated
      // and check_alignments can name all the failures in one message.
      a.failure = e.failure;
      a.residual = e.residual;
      a.matrix = e.view_to_reference;
    }
    a.parameters = imaging::motion_parameters(settings.model, a.matrix, PAR.value);
    done.item_done();
  });
  return alignments;
}

void check_alignments(const std::vector<ViewAlignment>& alignments) {
  std::string failed;
  int count = 0;
  for (std::size_t i = 0; i < alignments.size(); ++i) {
    if (alignments[i].converged) continue;
    // Views 2 and 5 failing gives "view 2: ...; view 5: ...", the separator being put before each
    // entry but the first.
    failed += (count++ ? "; view " : "view ") + std::to_string(i + 1) + ": " + alignments[i].failure;
  }
  if (count == 0) return;
  throw AlignError("Cannot align " + std::string(count == 1 ? "one view" : std::to_string(count) + " views") +
                   " onto the main view: " + failed);
}

imaging::Box common_box(const std::vector<ViewAlignment>& alignments, int width, int height, int order) {
  // Each aligned view covers the quadrilateral its corners go to; the rectangle between
  // the inner one of each pair of corners lies inside it, as the edges run between them.
  const double m = order >= 2 ? 1 : 0;
  // Starting from the main view's own pixel centres, 0 to width − 1, keeps the box inside the main
  // view however far the others drift. Each view can then only shrink it. With 100 columns and one
  // view shifted right by 3.4 at order 1, left becomes 3.4 and right stays 99.
  double left = 0, top = 0, right = width - 1.0, bottom = height - 1.0;
  for (const ViewAlignment& a : alignments) {
    const imaging::Projective map(a.matrix);
    const imaging::Point tl = map.map({m, m}), tr = map.map({width - 1 - m, m});
    const imaging::Point bl = map.map({m, height - 1 - m}), br = map.map({width - 1 - m, height - 1 - m});
    left = std::max({left, tl.x, bl.x});
    right = std::min({right, tr.x, br.x});
    top = std::max({top, tl.y, tr.y});
    bottom = std::min({bottom, bl.y, br.y});
  }
  // Rounds towards the inside, so no partly covered pixel gets in: 3.4 as a left edge becomes 4.
  // Values within a millionth of a whole number are snapped first, otherwise a rounding error such
  // as 3.0000000001 would cost a whole column.
  const auto inward = [](double v, bool up) {
    const double snapped = std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v;
    return static_cast<int>(up ? std::ceil(snapped) : std::floor(snapped));
  };
  if (!(left <= right && top <= bottom))
    throw AlignError("The aligned views share no rectangle: the drift between them is larger than the views");
  // The edges so far are the last covered pixels, while a box ends one past them, hence the + 1: 4
  // to 99 becomes left 4, right 100, 96 columns.
  return {inward(left, true), inward(top, true), inward(right, false) + 1, inward(bottom, false) + 1};
}

imaging::Image aligned_view(const AlignJob& job, const imaging::Image& view, std::size_t i) {
  const imaging::Matrix3& matrix = job.alignments.at(i).matrix;
  // An exact identity, as the main view has, needs no resampling, so its pixels are cut out
  // unchanged.
  if (matrix == imaging::identity_matrix()) return imaging::crop(view, job.box);
  // Output pixel (x, y) is main-view pixel (x + left, y + top), which the view shows at
  // the inverse of its matrix.
  const imaging::Matrix3 shift{{{1, 0, static_cast<double>(job.box.left)},
                                {0, 1, static_cast<double>(job.box.top)},
                                {0, 0, 1}}};
  // The shift applies first, then the inverse. For a view moved right by 3.4 and a box starting at
  // 4, output column 0 is main-view column 4 and is read from the view at 0.6.
  const imaging::Projective map(imaging::multiply(imaging::inverse(matrix), shift));
  return imaging::warp_projective(view, map, job.box.width(), job.box.height(), job.order, 0.0);
}

AlignResult align_sequence(const imaging::Sequence& views, const AlignSettings& settings, const PixelAspect& PAR,
                           imaging::Progress& progress) {
  if (views.size() < 2) throw AlignError("Alignment needs at least two views");
  const int width = views.front().width(), height = views.front().height();
  for (const imaging::Image& v : views)
    if (v.width() != width || v.height() != height) throw AlignError("The views to align must all have one size");
  AlignJob job;
  job.order = settings.order;
  job.alignments = estimate_alignments(
      views.size(), [&views](std::size_t i) { return views[i].share(); }, width, height, settings, PAR, progress);
  // Must come before common_box, which uses each matrix without looking at converged: a failed
  // view would otherwise shape the box.
  check_alignments(job.alignments);
  job.box = common_box(job.alignments, width, height, job.order);
  // The callback receives no index, so i counts its calls. View and alignment stay paired as long
  // as each_view calls it once per view, in order and one at a time.
  std::size_t i = 0;
  imaging::Sequence aligned =
      each_view(views, "Aligning...", progress, [&](const imaging::Image& view) { return aligned_view(job, view, i++); });
  return {std::move(aligned), std::move(job.alignments), job.box};
}

std::string alignment_report(const std::vector<ViewAlignment>& alignments) {
  // The ordered type keeps keys in the order they are added, so each entry starts with "view". No
  // alignments give an empty list.
  nlohmann::ordered_json report = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < alignments.size(); ++i) {
    const ViewAlignment& a = alignments[i];
    nlohmann::ordered_json entry;
    entry["view"] = i + 1;
    if (a.converged) {
      entry["matrix"] = a.matrix;
      entry["parameters"] = a.parameters;
    } else {
      entry["matrix"] = nullptr;
      entry["parameters"] = nullptr;
    }
    entry["residual"] = a.residual;
    entry["converged"] = a.converged;
    if (!a.converged) entry["failure"] = a.failure;
    report.push_back(std::move(entry));
  }
  return report.dump(2) + "\n";
}

Thumbnails difference_thumbnails(const imaging::Sequence& aligned, std::size_t main, double room_width,
                                 double room_height, double PAR, imaging::Progress& progress) {
  Thumbnails thumbs = get_thumbnails_window(aligned, room_width, room_height, PAR, progress);
  if (main >= thumbs.images.size()) return thumbs;
  // The loop replaces each thumbnail with its overlay, the main one included, so later views need
  // this separate copy to be compared with the original.
  const imaging::Image reference = thumbs.images[main].copy();
  const int bands = reference.bands();
  // The main thumbnail's band count is used for all views, so they must share its mode. The
  // weights add up to 1, which keeps grey within 0 to 255.
  const auto grey = [bands](const std::uint8_t* p) {
    return bands == 1 ? p[0] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  for (imaging::Image& t : thumbs.images) {
    imaging::Image overlay(t.width(), t.height(), imaging::Mode::RGB);
    const bool is_main = &t == &thumbs.images[main];
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        const double base = grey(reference.pixel(x, y));
        const double difference = is_main ? 0 : std::abs(grey(t.pixel(x, y)) - base);
        const double dim = 0.35 * base;
        std::uint8_t* o = overlay.pixel(x, y);
        // Differences glow orange, red rising twice as fast as green: main grey 100 against 140
        // gives dim 35 and difference 40, so the pixel is (155, 95, 35). Blue needs no limit, as
        // dim is at most about 89.
        o[0] = static_cast<std::uint8_t>(std::min(255.0, dim + 3 * difference));
        o[1] = static_cast<std::uint8_t>(std::min(255.0, dim + 1.5 * difference));
        o[2] = static_cast<std::uint8_t>(dim);
      }
    t = std::move(overlay);
  }
  return thumbs;
}

}  // namespace lenticular

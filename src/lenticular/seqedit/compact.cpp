// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/compact.h"

#include <algorithm>
#include <cmath>

#include "imaging/parallel.h"
#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Shortens a sequence by making each output view a weighted mean of the input views. The form
// gives the target length, a slider position becomes a degree of blurring, and make_gm turns both
// into a matrix with one row per output view. weighted_sequence and weighted_view run the same
// checks and the same row weighting, so a single view equals its counterpart in the full result.
// The time estimate scales the measured cost of row 0 by the count of non-zero weights in the
// matrix.
FormTable compact_table(const std::string& os, bool inch) {
  FormTable table;
  table.fields = picture_size_fields(inch);
  table.fields.push_back({"nim_av", "Compacted sequence length", std::string(), "integer", 1, max_sequence_length});
  table.fields.push_back({"lpi", "Lens lpi value (1/inch)", std::string(), "float", 1, no_limit});
  table.groups = {fitting_group()};
  table.params = form_params(os, "Compact");
  return table;
}

// For n = 0 the formula gives −1, so the limit is held at 1, the field's own minimum.
int compact_max_length(int n) { return std::max(2 * n - 1, 1); }

FormTable compact_table(const std::string& os, bool inch, int n) {
  FormTable table = compact_table(os, inch);
  for (Field& field : table.fields)
    if (field.key == "nim_av") field.max = compact_max_length(n);
  return table;
}

CompactSettings compact_settings(const Settings& converted) {
  CompactSettings settings;
  settings.pictw = converted.number("pictw");
  settings.picth = converted.number("picth");
  settings.nim_av = static_cast<int>(converted.whole("nim_av"));
  settings.lpi = converted.number("lpi");
  settings.fitting = converted.text("Fitting");
  return settings;
}

std::vector<double> compact_centres(int n_av, int n_seq) {
  // A negative length gives an empty list instead of a huge unsigned size.
  std::vector<double> centres(static_cast<std::size_t>(std::max(n_av, 0)), 0.0);
  // A single output view would divide by zero below; its centre stays 0, the first input view.
  if (n_av < 2) return centres;
  // The first and last centres fall on the first and last input views. Six views cut to three give
  // 0, 2.5 and 5; r is converted first so that the division is real.
  for (int r = 0; r < n_av; ++r) centres[static_cast<std::size_t>(r)] = static_cast<double>(r) * (n_seq - 1) / (n_av - 1);
  return centres;
}

WeightMatrix make_gm(int n_av, int n_seq, double sigma) {
  if (n_av < 1 || n_seq < 1) throw SequenceError("Error", "A compacted sequence needs at least one view in and out");
  // A NaN would pass through std::max below and spread to every weight.
  if (!std::isfinite(sigma)) throw SequenceError("Error", "The degree of blurring must be a number");
  // Below 0.1 the Gaussian would underflow to nothing; 0.1 already picks the nearest view.
  const double s = std::max(sigma, 0.1);
  const std::vector<double> centres = compact_centres(n_av, n_seq);
  WeightMatrix gm{n_av, n_seq, std::vector<double>(static_cast<std::size_t>(n_av) * static_cast<std::size_t>(n_seq))};
  for (int r = 0; r < n_av; ++r) {
    double* row = gm.w.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n_seq);
    double sum = 0;
    for (int c = 0; c < n_seq; ++c) {
      const double d = c - centres[static_cast<std::size_t>(r)];
      // At the smallest width of 0.1 a view 0.5 away still gets exp(−12.5), about 4e-6, while one
      // 4 away gets exp(−800), which underflows to 0.
      row[c] = std::exp(-d * d / (2 * s * s));
      sum += row[c];
    }
    // Dividing by the sum makes the row add up to 1, so flat areas keep their brightness. A centre
    // of 2.5 at width 0.1 ends up as half of view 2 and half of view 3.
    if (sum > 0)
      for (int c = 0; c < n_seq; ++c) row[c] /= sum;
  }
  return gm;
}

double sigma_max(int n, int nim_av) { return static_cast<double>(n) / nim_av; }

double slider2sigma(int s, int n, int nim_av) {
  const double sigma_min = 0;
  // Twelve views cut to five allow at most 2.4, so slider position 50 gives 1.2.
  return round_half_even(sigma_min + sigma_max(n, nim_av) * s / compact_slider_range, 2);
}

std::string blurring_label(double sigma) { return "Degree of blurring: " + format_decimal(sigma); }

namespace {

void check_views(std::span<const imaging::Image> views, const WeightMatrix& gm) {
  if (views.empty()) throw SequenceError("Error", "There are no views to compact");
  // The weighting uses the matrix column as the view index, so a wider matrix would read past the
  // last view.
  if (gm.cols != static_cast<int>(views.size()))
    throw SequenceError("Error", "The weights are for " + std::to_string(gm.cols) + " views, not " +
                                     std::to_string(views.size()));
  // The weighting takes its row length from the first view and applies it to all of them.
  for (const imaging::Image& view : views)
    if (view.width() != views[0].width() || view.height() != views[0].height() || view.mode() != views[0].mode())
      throw SequenceError("Error", "All views must have the same size and mode to be compacted");
}

imaging::Image weighted(std::span<const imaging::Image> views, const WeightMatrix& gm, int r) {
  const imaging::Image& first = views.front();
  // The pixels can start undefined because every row is written over its full stride below.
  imaging::Image out = imaging::Image::uninitialized(first.width(), first.height(), first.mode());
  const std::size_t stride = first.stride();
  imaging::parallel_for(0, first.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    // Each range of rows has its own sums, so threads share no writable buffer.
    std::vector<double> sum(stride);
    for (auto y = y0; y < y1; ++y) {
      std::fill(sum.begin(), sum.end(), 0.0);
      // Views in order, so that every split of the rows adds in the same order; a weight
      // that underflowed to 0 adds nothing and is skipped.
      for (int c = 0; c < gm.cols; ++c) {
        const double w = gm.at(r, c);
        if (w == 0) continue;
        const std::uint8_t* in = views[static_cast<std::size_t>(c)].row(static_cast<int>(y));
        for (std::size_t i = 0; i < stride; ++i) sum[i] += w * in[i];
      }
      std::uint8_t* o = out.row(static_cast<int>(y));
      // Snapping must come before truncation: weights with tiny rounding errors can sum to
      // 99.9999999999 where 100 is meant, and truncation alone would store 99.
      for (std::size_t i = 0; i < stride; ++i)
        o[i] = static_cast<std::uint8_t>(std::clamp(std::trunc(snap_whole(sum[i])), 0.0, 255.0));
    }
  }, 8);
  return out;
}

}  // namespace

imaging::Image weighted_view(std::span<const imaging::Image> views, const WeightMatrix& gm, int r) {
  check_views(views, gm);
  // WeightMatrix::at does no range check, so the row is tested here.
  if (r < 0 || r >= gm.rows) throw SequenceError("Error", "There is no compacted view " + std::to_string(r));
  return weighted(views, gm, r);
}

imaging::Sequence weighted_sequence(std::span<const imaging::Image> views, const WeightMatrix& gm, imaging::Progress& progress) {
  // This runs first because it rejects an empty list, on which views.front() below would be
  // undefined.
  check_views(views, gm);
  check_sequence_size(gm.rows, views.front(), "Cannot compact");
  progress.stage("Compacting...");
  imaging::Sequence result;
  result.reserve(static_cast<std::size_t>(gm.rows));
  for (int r = 0; r < gm.rows; ++r) {
    progress.check();
    result.push_back(weighted(views, gm, r));
    progress.fraction(static_cast<double>(r + 1) / gm.rows);
  }
  return result;
}

namespace {

// The views weighted into output row r: those with a weight that did not underflow to 0.
long long row_work(const WeightMatrix& gm, int r) {
  long long n = 0;
  for (int c = 0; c < gm.cols; ++c) n += gm.at(r, c) != 0;
  return n;
}

}  // namespace

double compact_estimate_seconds(double t, const WeightMatrix& gm) {
  if (gm.rows < 1) return 0;
  long long all = 0;
  for (int r = 0; r < gm.rows; ++r) all += row_work(gm, r);
  // Row 0 is centred on the first view and so weights neighbours on one side only; inner rows can
  // cost about twice as much, hence a ratio of work and not of row counts. With t = 0.5, a total
  // of 19 and a first row of 3, the estimate is 3.17, rounded to 3. The lower bound of 1 avoids a
  // division by zero.
  const long long first = std::max(row_work(gm, 0), 1LL);
  return round_half_even(t * static_cast<double>(all) / static_cast<double>(first));
}

double compact_time_probe(std::span<const imaging::Image> views, const WeightMatrix& gm, const Clock& clock) {
  if (views.empty() || gm.rows < 1) return 0;
  const double start = clock();
  // The image is discarded; only the time it takes matters. Views that do not fit the matrix throw
  // here as they would in the full run.
  weighted_view(views, gm, 0);
  return clock() - start;
}

std::string compact_estimate_question(double estimate) {
  return "Computation time estimate: " + format_decimal(estimate) + " seconds. \nProceed?";
}

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "support/golden_png.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

struct Difference {
  std::size_t over = 0;  // samples above the threshold
  int largest = 0;
};

// Both images must have the same size and mode, since the length of `a` alone bounds the loop.
// Samples are counted, not pixels, and the test is strict: with threshold 2 a delta of 2 is not
// counted, but 3 is.
Difference difference(const imaging::Image& a, const imaging::Image& b, int threshold) {
  Difference d;
  for (std::size_t i = 0; i < a.byte_size(); ++i) {
    const int delta = std::abs(int{a.data()[i]} - int{b.data()[i]});
    d.largest = std::max(d.largest, delta);
    if (delta > threshold) ++d.over;
  }
  return d;
}

void dump(const imaging::Image& actual, const imaging::Image* expected, const std::string& name) {
  const fs::path folder = fs::path(KORVANE_BUILD_DIR) / "golden_failures";
  fs::create_directories(folder);
  write_png((folder / (name + "_actual.png")).string(), actual);
  // Without a reference of the same size there is nothing to subtract, so only the actual image is
  // written.
  if (!expected || expected->width() != actual.width() || expected->height() != actual.height()) return;
  write_png((folder / (name + "_expected.png")).string(), *expected);
  imaging::Image diff(actual.width(), actual.height(), actual.mode());
  // Differences are magnified four times to be visible: 10 becomes 40, and 64 or more is capped at
  // 255.
  for (std::size_t i = 0; i < actual.byte_size(); ++i)
    diff.data()[i] = static_cast<std::uint8_t>(
        std::min(255, 4 * std::abs(int{actual.data()[i]} - int{expected->data()[i]})));
  write_png((folder / (name + "_diff.png")).string(), diff);
}

}  // namespace

// The first reference within tolerance ends the search with "", discarding notes on earlier ones.
// `case_dir` must not end in a slash, or its filename, used to name the dumps, would be empty.
std::string compare_with_references(const imaging::Image& actual, const fs::path& case_dir,
                                    const Tolerance& tolerance) {
  const std::string name = case_dir.filename().string();
  std::vector<fs::path> refs;
  if (fs::is_directory(case_dir / "ref"))
    for (const auto& entry : fs::directory_iterator(case_dir / "ref"))
      if (entry.path().extension() == ".png") refs.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report and the choice between equally close
  // references the same on every run.
  std::sort(refs.begin(), refs.end());
  if (refs.empty()) {
    dump(actual, nullptr, name);
    return "no reference in " + (case_dir / "ref").string() + " (set KORVANE_REGENERATE_GOLDEN=" + name +
           " to make one)";
  }
  std::string report;
  imaging::Image closest;
  // Starting at the maximum lets the first reference of the right size become the closest.
  std::size_t closest_over = std::numeric_limits<std::size_t>::max();
  for (const fs::path& ref : refs) {
    imaging::Image expected = read_png(ref.string(), actual.mode());
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
      report += ref.filename().string() + ": size " + std::to_string(expected.width()) + "x" +
                std::to_string(expected.height()) + ", actual " + std::to_string(actual.width()) + "x" +
                std::to_string(actual.height()) + "; ";
      continue;
    }
    const Difference d = difference(actual, expected, tolerance.threshold);
    const double share = static_cast<double>(d.over) / static_cast<double>(actual.byte_size());
    // Both limits must hold. With 30 of 30000 samples over, the share is 0.001 and passes a
    // fraction of 0.001, yet one sample beyond the hard limit still fails.
    if (share <= tolerance.fraction && d.largest <= tolerance.hard_limit) return "";
    report += ref.filename().string() + ": " + std::to_string(d.over) + " samples over " +
              std::to_string(tolerance.threshold) + " (" + std::to_string(100 * share) +
              "%), largest difference " + std::to_string(d.largest) + "; ";
    if (d.over < closest_over) {
      closest_over = d.over;
      closest = std::move(expected);
    }
  }
  // `closest` stays empty when every reference had another size.
  dump(actual, closest.empty() ? nullptr : &closest, name);
  // Never empty here, as each reference that did not match added its note.
  return report;
}

bool regeneration_requested(const fs::path& case_dir) {
  const char* wanted = std::getenv("KORVANE_REGENERATE_GOLDEN");
  return wanted && (std::string(wanted) == "all" || std::string(wanted) == case_dir.filename().string());
}

fs::path write_reference(const imaging::Image& actual, const fs::path& case_dir) {
  const char* variant = std::getenv("KORVANE_GOLDEN_VARIANT");
  // An unset and an empty variant both give reference.png. Other variants in the folder are left
  // alone.
  const fs::path path =
      case_dir / "ref" / (std::string(variant && *variant ? variant : "reference") + ".png");
  fs::create_directories(path.parent_path());
  write_png(path.string(), actual);
  return path;
}

}  // namespace test_support

// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/sequence/sequence_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/staged_files.h"
#include "imaging/memory.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_names.h"
#include "lenticular/settings/text_file.h"

namespace fs = std::filesystem;

namespace lenticular {

// Finds, loads and saves numbered image sequences. On the way in, locate_sequence splits the first
// file's name, sequence_paths counts upwards from it, and read_sequence decodes the files found in
// parallel, fitting each to the first one's size and mode. On the way out, numbered_save_paths
// makes the names and write_sequence stages every image before committing the set. Codec failures
// are caught as ImageError and passed on as SequenceError, so callers handle one type.
fs::path SequenceLocation::file(long long serial) const {
  return folder / (serial_stem(alpha, serial, digits) + extension);
}

// The error_code overloads report a failed query as false instead of throwing, so this can be
// called while an error message is being built.
std::string missing_file_cause(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return {};
  if (std::filesystem::is_directory(path, error)) return "it is a folder, not a file";
  return "no such file";
}

SequenceLocation locate_sequence(const fs::path& first_file) {
  const SerialName name = extract_alpha(first_file.stem().string());
  if (!name.serial) throw SequenceError("Image names error", "No serial number in first image");
  SequenceLocation location;
  location.folder = first_file.parent_path();
  location.alpha = name.alpha;
  location.first_serial = *name.serial;
  location.digits = name.digits;
  location.extension = first_file.extension().string();
  return location;
}

std::vector<fs::path> sequence_paths(const SequenceLocation& location) {
  std::vector<fs::path> paths;
  // The first gap ends the sequence: with 7, 8 and 10 on disk, only 7 and 8 are returned. A folder
  // bearing the next name ends it too, as does a failed query, since exists then returns false.
  for (long long serial = location.first_serial;; ++serial) {
    const fs::path file = location.file(serial);
    std::error_code error;
    if (!fs::exists(file, error) || fs::is_directory(file, error)) break;
    paths.push_back(file);
  }
  return paths;
}

SequenceMarkers read_markers(const fs::path& folder) {
  SequenceMarkers markers;
  std::error_code error;
  if (fs::exists(folder / "RL.txt", error)) markers.dir = "RL";
  // Tested after RL.txt so that its assignment overwrites the other; swapping the two lines would
  // change which marker wins.
  if (fs::exists(folder / "LR.txt", error)) markers.dir = "LR";
  const fs::path par_file = folder / "PAR.txt";
  if (fs::exists(par_file, error)) {
    std::ifstream in(par_file);
    if (!in) throw SequenceError("Error", "Cannot read PAR.txt in " + folder.string());
    std::string line;
    std::getline(in, line);
    const auto par = parse_decimal(line);
    if (!par || !pixel_aspect_in_range(*par))
      throw SequenceError("Error", "PAR.txt must hold the pixel aspect ratio, " + pixel_aspect_range_text() +
                                       ", on its first line, not \"" + trimmed(line).substr(0, 40) + "\"");
    markers.par = *par;
  }
  return markers;
}

PixelAspect import_pixel_aspect(const SequenceMarkers& markers, const std::optional<imaging::Resolution>& first,
                                const PixelAspect& previous) {
  // The marker file outranks the image's densities. A first image without densities gives the
  // default aspect, while densities that are present but unusable keep the previous one.
  if (markers.par) return PixelAspect::decimal(*markers.par);
  if (!first) return PixelAspect{};
  // Densities that give no usable ratio (one of them 0, or so unequal that the rounded
  // ratio is 0 or beyond what a saved file could carry) are passed over like missing ones.
  if (first->x_dpi > 0 && first->y_dpi > 0) {
    // Vertical over horizontal density undoes what stage_sequence writes: an aspect of 2 is saved
    // as 500 x 1000 dpi and read back as 1000 / 500 = 2. Rounding takes off the noise of stored
    // densities, so 600 / 720 becomes 0.833.
    const double ratio = round_half_even(first->y_dpi / first->x_dpi, 3);
    if (pixel_aspect_in_range(ratio)) return PixelAspect::decimal(ratio);
  }
  return previous;
}

std::uint64_t import_memory_required(long long n, int width, int height, imaging::Mode mode) {
  const auto size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                    static_cast<std::uint64_t>(imaging::bands(mode));
  // A negative n is raised to 0 first, because the unsigned cast would turn it into a huge count.
  // Ten RGB views of 1000 x 1000 pixels give 4 x 10 x 3,000,000 + 500,000,000 = 620,000,000 bytes.
  return 4 * static_cast<std::uint64_t>(std::max(n, 0LL)) * size + 500'000'000ULL;
}

std::optional<std::uint64_t> available_memory_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Each pass takes a name, a number and a unit. MemAvailable stands near the top of the file,
  // before the lines that carry no unit and would break this pattern. Where the file does not
  // exist the first read fails and the result is empty.
  while (meminfo >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return std::nullopt;
}

imaging::Image read_sequence_view(const fs::path& path, const imaging::ImageInfo& first, imaging::Filter filter,
                                  std::optional<imaging::IccProfile>* profile) {
  imaging::ImageFile file;
  try {
    file = imaging::read_image(path);
  } catch (const imaging::ImageError& e) {
    throw SequenceError("Error", e.what());
  }
  // Overwrites the caller's value even when the file embeds no profile, which then leaves it
  // empty.
  if (profile) *profile = std::move(file.profile);
  imaging::Image& image = file.image;
  // The mode is converted before the size, so any resampling already works in the first view's
  // mode.
  if (image.mode() != first.mode) image = imaging::convert(image, first.mode);
  if (image.width() != first.width || image.height() != first.height)
    image = imaging::resize(image, first.width, first.height, filter);
  // image is a reference into file, so without the move the return would ask for a copy of the
  // pixels.
  return std::move(image);
}

LoadedSequence read_sequence(const std::vector<fs::path>& paths, imaging::Filter filter,
                             imaging::Progress& progress, const ViewVisitor& visit) {
  LoadedSequence loaded;
  if (paths.empty()) return loaded;
  const auto unreadable = [](const imaging::ImageError& e) { return SequenceError("Error", e.what()); };
  // The first file's header sets the size and mode of all, so every file, the first
  // included, can be read at once.
  imaging::ImageInfo first;
  try {
    first = imaging::read_image_info(paths.front());
  } catch (const imaging::ImageError& e) {
    throw unreadable(e);
  }
  std::vector<std::optional<imaging::IccProfile>> profiles(paths.size());
  loaded.first_resolution = first.resolution;
  // Both vectors get their full length before the loop, so each thread writes only its own slot k
  // and needs no lock, and the order follows paths whichever view finishes first.
  loaded.images.resize(paths.size());
  loaded.paths = paths;
  imaging::ItemProgress views_done(progress, paths.size());
  imaging::parallel_for_each(0, static_cast<std::ptrdiff_t>(paths.size()), [&](std::ptrdiff_t i) {
    progress.check();
    const auto k = static_cast<std::size_t>(i);
    imaging::Image image = read_sequence_view(paths[k], first, filter, &profiles[k]);
    // The visitor must run before the move below, which takes the pixels out of image. It is
    // called from several threads at once, so it has to guard whatever it shares between views.
    if (visit) visit(k, image);
    loaded.images[k] = std::move(image);
    views_done.item_done();
  });
  loaded.profile = sequence_profile(profiles, paths);
  // Set after sequence_profile, whose result replaces the whole struct and would wipe it.
  loaded.profile.converted_from = std::move(first.converted_from);
  return loaded;
}

void check_sequence_size(long long count, const imaging::Image& view, const std::string& what) {
  if (count > max_sequence_length)
    throw SequenceError("Error", what + ": " + std::to_string(count) + " images are more than the " +
                                     std::to_string(max_sequence_length) + " a sequence can have");
  // The product is taken in double, where a huge count times a large view cannot wrap round to a
  // small number and pass. The limit is the memory installed, not what is free at the moment.
  const double bytes = static_cast<double>(count) * static_cast<double>(view.byte_size());
  if (bytes > static_cast<double>(imaging::physical_memory_bytes()))
    throw SequenceError("Error", what + ": " + std::to_string(count) + " images of " + std::to_string(view.width()) +
                                     " x " + std::to_string(view.height()) + " pixels need " +
                                     imaging::gigabytes_text(bytes) + " of memory, more than this computer has (" +
                                     imaging::gigabytes_text(static_cast<double>(imaging::physical_memory_bytes())) +
                                     ")");
}

std::vector<fs::path> numbered_save_paths(const fs::path& chosen, std::size_t count,
                                          const std::string& default_extension) {
  std::string extension = chosen.extension().string();
  if (extension.empty()) extension = default_extension;
  const SerialName name = extract_alpha(chosen.stem().string());
  const long long start = name.serial.value_or(0);
  std::vector<fs::path> files;
  files.reserve(count);
  // Numbers are not padded: view098.tif with a count of 3 gives view98.tif, view99.tif and
  // view100.tif. sequence_paths still finds them all, since the digit count of the first name is
  // only a minimum.
  for (std::size_t i = 0; i < count; ++i)
    files.push_back(chosen.parent_path() / (name.alpha + std::to_string(start + static_cast<long long>(i)) + extension));
  return files;
}

void stage_sequence(imaging::StagedFiles& staged, const std::vector<fs::path>& files, const imaging::Sequence& images,
                    double par, int nom_dpi, imaging::Progress& progress,
                    const std::optional<imaging::IccProfile>& profile) {
  // par divides here, so it must not be 0.
  const imaging::Resolution resolution{nom_dpi / par, static_cast<double>(nom_dpi)};
  // With lists of unequal length only the common part is written, and the surplus of the longer
  // one is ignored.
  const std::size_t count = std::min(files.size(), images.size());
  imaging::ItemProgress written(progress, count);
  try {
    // One view per core; the encoder's own strips then run on the thread that holds it.
    imaging::parallel_for_each(0, static_cast<std::ptrdiff_t>(count), [&](std::ptrdiff_t i) {
      progress.check();
      const auto k = static_cast<std::size_t>(i);
      // Several threads add to the same staged set at once, so add_image has to allow concurrent
      // calls.
      staged.add_image(files[k], images[k], resolution, {.drop_alpha = true, .profile = profile});
      written.item_done();
    });
  } catch (const imaging::ImageError& e) {
    throw SequenceError("Error", e.what());
  }
}

void write_sequence(const std::vector<fs::path>& files, const imaging::Sequence& images, double par,
                    int nom_dpi, imaging::Progress& progress,
                    const std::optional<imaging::IccProfile>& profile) {
  imaging::StagedFiles staged;
  stage_sequence(staged, files, images, par, nom_dpi, progress, profile);
  try {
    // Reached only when every image has been staged; an exception before this point leaves the old
    // files in place.
    staged.commit();
  } catch (const imaging::ImageError& e) {
    throw SequenceError("Error", e.what());
  }
}

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// Numbered image sequences on disk: finding the files that follow a first view, the
// marker files of the sequence folder ("LR.txt", "RL.txt", "PAR.txt"), reading the views,
// and writing a sequence as numbered files at (1000 / PAR, 1000) dots per inch.
//
// Failures throw SequenceError carrying the title and text a window shows; image files
// that cannot be read or written surface as SequenceError too, with the codec's message
// naming the file. A sequence is written all or nothing: a failure leaves no file of it
// and every old file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/io/codec.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_profile.h"

namespace imaging {
class StagedFiles;
}

namespace lenticular {

class SequenceError : public std::runtime_error {
 public:
  SequenceError(std::string title, const std::string& text) : std::runtime_error(text), m_title(std::move(title)) {}
  const std::string& title() const { return m_title; }

 private:
  std::string m_title;
};

/// Where a sequence lives and how its files are named.
struct SequenceLocation {
  std::filesystem::path folder;
  std::string alpha;       // name part before the serial number
  long long first_serial = 0;
  int digits = 0;          // digit count of the first file's serial number
  std::string extension;   // with its dot, ".png"
  /// The file of serial number `serial`.
  std::filesystem::path file(long long serial) const;
};

/// Why `path` cannot be opened as a file, for messages: "no such file" or "it is a folder,
/// not a file"; empty when it is a regular file (or a link to one).
std::string missing_file_cause(const std::filesystem::path& path);

/// Splits the first file's name. Throws SequenceError("Image names error",
/// "No serial number in first image") when its stem has no trailing digits.
SequenceLocation locate_sequence(const std::filesystem::path& first_file);

/// The files from the first serial number on, up to the first missing number.
std::vector<std::filesystem::path> sequence_paths(const SequenceLocation& location);

/// What the marker files of a folder say.
struct SequenceMarkers {
  std::optional<std::string> dir;  // "LR" or "RL"; "LR.txt" wins when both exist
  std::optional<double> par;       // first line of "PAR.txt"
};

/// Reads the markers. A "PAR.txt" whose first line is empty, not a number, or not
/// positive throws SequenceError("Error", …) instead of giving a useless aspect.
SequenceMarkers read_markers(const std::filesystem::path& folder);

/// The pixel aspect ratio of an imported sequence: "PAR.txt" when present; otherwise the
/// first image's y / x density rounded to 3 decimals when both are positive (previous
/// value when either is not); otherwise the whole number 1.
PixelAspect import_pixel_aspect(const SequenceMarkers& markers, const std::optional<imaging::Resolution>& first,
                                const PixelAspect& previous);

/// The most views or frames a sequence may have (the forms' upper limit for a count of
/// views): far beyond any lenticular print, and small enough that a count typed by
/// mistake is refused instead of filling the memory.
inline constexpr int max_sequence_length = 100'000;

/// Refuses, before any work, a sequence of `count` images shaped like `view` that could
/// never be held: more than max_sequence_length images, or more bytes than the computer
/// has. Throws SequenceError("Error", `what` + ": " + the cause).
void check_sequence_size(long long count, const imaging::Image& view, const std::string& what);

/// Bytes the import estimates it needs: 4 × n × width × height × channels + 500,000,000,
/// n being the first missing serial number.
std::uint64_t import_memory_required(long long n, int width, int height, imaging::Mode mode);

/// Available physical memory in bytes; empty when the system does not tell.
std::optional<std::uint64_t> available_memory_bytes();

struct LoadedSequence {
  imaging::Sequence images;
  std::vector<std::filesystem::path> paths;
  std::optional<imaging::Resolution> first_resolution;
  SequenceProfile profile;  ///< the colour profile the files embed
};

/// Called once for every view as soon as it is read, with its index, on the thread that
/// read it while other views are read on other threads: for work each view needs once
/// (its thumbnail), done while the view is fresh in the cache.
using ViewVisitor = std::function<void(std::size_t index, const imaging::Image& view)>;

/// Reads the views with their colour profiles. Later files of another pixel size are resized to the first file's
/// size with `filter`; later files of another colour mode are converted to the first's.
/// Files are decoded in parallel, each handed to `visit` when it is ready; progress
/// advances once per view. Throws SequenceError("Error", "Cannot read …") for an
/// unreadable file: the first one in order when several are, whatever the thread count.
LoadedSequence read_sequence(const std::vector<std::filesystem::path>& paths, imaging::Filter filter,
                             imaging::Progress& progress = imaging::no_progress(),
                             const ViewVisitor& visit = {});

/// Reads one view of a sequence whose first file has the header `first`: a view of another
/// mode is converted to the first's, one of another size resized to it with `filter`.
/// Its colour profile goes to `profile` when given. Throws SequenceError("Error",
/// "Cannot read …") naming the file.
imaging::Image read_sequence_view(const std::filesystem::path& path, const imaging::ImageInfo& first,
                                  imaging::Filter filter, std::optional<imaging::IccProfile>* profile = nullptr);

/// The files a sequence of `count` images is saved to when the user chose `chosen`: the
/// chosen stem split into prefix and start number (0 without trailing digits), numbered
/// without leading zeros (view007.tif → view7.tif, view8.tif, …); the chosen extension,
/// or `default_extension` when the name has none.
std::vector<std::filesystem::path> numbered_save_paths(const std::filesystem::path& chosen, std::size_t count,
                                                       const std::string& default_extension);

/// Writes image i to files[i] with the resolution (nom_dpi / PAR, nom_dpi) and the
/// sequence's colour profile, when it has one. An image the format cannot hold in its mode (RGBA as JPEG) is written as RGB. Every file goes to a
/// temporary file beside it, and all are renamed into place only once all are written
/// (the window's "Save active sequence", the interpolate tool's saves and the batch
/// commands save through here). Views are encoded in parallel, the progress stepping once
/// per view. Throws SequenceError("Error", …) for the first view in order that cannot be
/// written, after removing the temporary files: no file of the sequence is replaced.
void write_sequence(const std::vector<std::filesystem::path>& files, const imaging::Sequence& images,
                    double par, int nom_dpi = 1000, imaging::Progress& progress = imaging::no_progress(),
                    const std::optional<imaging::IccProfile>& profile = std::nullopt);

/// write_sequence up to the renames: every image written into a temporary file of `staged`,
/// which the caller commits with other files of the same set (a partial interpolation's
/// resume file). Throws as write_sequence does; `staged` then removes what it holds.
void stage_sequence(imaging::StagedFiles& staged, const std::vector<std::filesystem::path>& files,
                    const imaging::Sequence& images, double par, int nom_dpi, imaging::Progress& progress,
                    const std::optional<imaging::IccProfile>& profile);

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// The resume file of a partial interpolation: everything a job needs to go on later, with
// no imported sequence. It lies beside the first saved frame under the fixed name
// "partial_interpolation_data.kvr".
//
// Format (ours, version 1), little-endian throughout:
//   "KVRESUME" (8 bytes), version (u32), then the thirteen items in order:
//   views and frames, each a count (u32) of images stored as width, height (u32), mode
//   (u8: 0 L, 1 RGB, 2 RGBA) and the interleaved samples; the algorithm (u8: 0
//   bi_directional, 1 unidirectional); n_int (u32); PAR (f64 value, u8 whole); the image
//   format and first_out as texts (u32 length + UTF-8 bytes); te_flow and te_int (f64);
//   the flows as a presence byte (bit 0 forward, bit 1 backward) and, for each present
//   field, width, height, channels (u32) and the v then the u displacements (f32,
//   [row][column][channel]): vfor, ufor, vback, uback. A 64-bit checksum of everything
//   before it ends the file.
// A job saved before any flow existed (every frame so far a view) stores no flows; the
// resumed job computes them when it needs them.
//
// Stored times that are negative, not finite or absurd are read as 0 (unknown); counts
// are bounded as a fresh job's are (check_job), before anything is planned from them.
//
// Writing goes to a temporary file renamed into place, so a failed write leaves any
// earlier resume file untouched; a partial job's frames and its resume file are saved as
// one set, all or nothing. Reading checks every length against what the file still
// holds before allocating, and the checksum at the end; any failure throws SequenceError
// ("Error", …) naming the file and the cause, and nothing is returned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/progress.h"

#include "lenticular/seqedit/interpolate_job.h"

namespace lenticular {

inline constexpr const char* resume_file_name = "partial_interpolation_data.kvr";
/// The label of the file type in the open dialog, which admits only resume_file_name.
inline constexpr const char* resume_file_type = "Partial interpolations";
inline constexpr unsigned resume_file_version = 1;

/// The resume file beside the first saved frame.
std::filesystem::path resume_file_path(const std::filesystem::path& first_out);

/// Writes the job to `path` atomically. Throws SequenceError when it cannot be written.
void write_resume_file(const std::filesystem::path& path, const InterpolationJob& job);

/// After the job's frames were saved from `first_saved` on: records that file (made
/// absolute) as first_out and its extension as the image format, and writes the resume
/// file beside it. Returns the resume file. Throws SequenceError when it cannot be
/// written; the job then keeps its former first_out and image format.
std::filesystem::path save_resume_file(InterpolationJob& job, const std::filesystem::path& first_saved);

/// Saves a partial job: its frames to `files` (numbered_save_paths) at (nom_dpi / PAR,
/// nom_dpi) dpi with `profile`, and the resume file beside the first, all or nothing. The
/// room both need is checked before anything is written; every file then goes to a
/// temporary file, and all are renamed into place only once all are complete, so a full
/// disk leaves neither frames that cannot be resumed nor a resume file without its frames.
/// Records the first frame as save_resume_file does. Returns the resume file. Throws
/// SequenceError; the job then keeps its former first_out and image format.
std::filesystem::path save_partial_interpolation(InterpolationJob& job, const std::vector<std::filesystem::path>& files,
                                                 int nom_dpi, const std::optional<imaging::IccProfile>& profile,
                                                 imaging::Progress& progress = imaging::no_progress());

/// Reads a job back exactly as written. Throws SequenceError for a missing, unreadable,
/// truncated or corrupt file, one of another format version, or one whose input views are
/// missing or inconsistent.
InterpolationJob read_resume_file(const std::filesystem::path& path);

/// The checksum that closes a resume file, of every byte before it (so that a test or a
/// fuzzer can make a file that passes it and reaches the reading of the items).
std::uint64_t resume_checksum(std::string_view bytes);

/// The name prefix a resumed job saves with: the non-numeric part of the stored first
/// saved frame's stem when that file still exists, else empty.
std::string resumed_alpha(const std::filesystem::path& first_out);

}  // namespace lenticular

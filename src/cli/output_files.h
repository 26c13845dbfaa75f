// SPDX-License-Identifier: GPL-3.0-or-later
// Where korvane-batch commands write, checked before any work so that a job never runs for
// hours to fail at its save, and never overwrites what it reads:
// - An output file that is one of the job's inputs (the same file, also through a link or
//   another spelling of its path) is refused, naming both.
// - One rule for the output folder, for every command: a missing folder is created, with
//   the folders above it, when the output is saved. Before the work the folder must exist
//   and be writable, or the nearest folder above it that exists must be writable so it
//   can be made; a part of the path that is a file is refused. Folders made for a run that
//   then fails or is stopped are removed again while empty.
// - An output is a regular file or a new name: a FIFO, a device or a socket under its name
//   is refused.
// - Checking an output's folder also removes the temporary files a killed run left there
//   (temp_file.h).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/image.h"
#include "imaging/io/codec.h"

namespace cli {

/// Checks the folder rule for `folder` (an output folder, such as register's results).
/// Throws std::runtime_error "Cannot write in <folder>: <cause>".
void check_output_folder(const std::filesystem::path& folder);

/// Checks that `file` can be written: not a folder, FIFO, device or socket, and its folder
/// passes check_output_folder. Throws std::runtime_error "Cannot write <file>: <cause>".
void check_output_file(const std::filesystem::path& file);

/// Throws UsageError "Cannot write <output>: it is the input <input> …" for the first
/// output that is one of the inputs. Paths that do not exist are no input.
void refuse_inputs_as_outputs(const std::vector<std::filesystem::path>& outputs,
                              const std::vector<std::filesystem::path>& inputs);

/// Creates the folder of `file` when it is missing (the rule above). Throws
/// std::runtime_error naming the folder and the cause.
void make_output_folder(const std::filesystem::path& file);

/// Removes, deepest first, the folders make_output_folder made in this run that are still
/// empty: after a run that failed.
void remove_empty_made_folders();

/// The same for a process ending on a signal, from its own thread: later folders are no
/// longer made.
void remove_made_folders_for_exit();

/// One image written where a command was told to: the folder made when missing, the
/// file replaced only once complete (imaging::write_image).
void write_output_image(const std::filesystem::path& file, const imaging::Image& image,
                        std::optional<imaging::Resolution> resolution,
                        const imaging::WriteOptions& options = {});

}  // namespace cli

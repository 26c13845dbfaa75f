// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "cli/command.h"
#include "imaging/io/temp_file.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// When this run started: temporary files older than it that no running process owns were
// left by a killed run.
const fs::file_time_type run_start = fs::file_time_type::clock::now();

// The folders made for this run's outputs, in the order made.
struct MadeFolders {
  std::mutex mutex;
  std::vector<fs::path> folders;
};

MadeFolders& made_folders() {
  static auto* made = new MadeFolders;  // never destroyed: the signal thread may use it at exit
  return *made;
}

void remove_empty(std::vector<fs::path>& folders) {
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    std::error_code ignored;
    if (fs::is_empty(*it, ignored)) fs::remove(*it, ignored);
  }
  folders.clear();
}

/// The identity of an existing file (through links), which every spelling of its path shares.
std::optional<FileId> file_id(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

/// Why nothing can be written in `folder`, or empty.
std::string folder_cause(const fs::path& folder) {
  fs::path existing = fs::absolute(folder);
  std::error_code error;
  // The nearest part of the path that exists decides: a folder that must be writable,
  // or a file that stands where a folder is needed.
  while (!fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
  if (!fs::is_directory(existing, error)) return existing.string() + " is a file, not a folder";
  if (::access(existing.c_str(), W_OK | X_OK) != 0)
    return "the folder " + existing.string() + " cannot be written (" + std::generic_category().message(errno) + ")";
  return {};
}

}  // namespace

void check_output_folder(const fs::path& folder) {
  if (const std::string cause = folder_cause(folder); !cause.empty())
    throw std::runtime_error("Cannot write in " + folder.string() + ": " + cause);
  imaging::remove_stale_temp_files(folder, run_start);
}

void check_output_file(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) throw std::runtime_error("Cannot write " + file.string() + ": it is a folder");
  if (const char* cause = imaging::special_file_cause(file))
    throw std::runtime_error("Cannot write " + file.string() + ": " + cause);
  if (const std::string cause = folder_cause(folder_of(file)); !cause.empty())
    throw std::runtime_error("Cannot write " + file.string() + ": " + cause);
  imaging::remove_stale_temp_files(folder_of(file), run_start);
}

void refuse_inputs_as_outputs(const std::vector<fs::path>& outputs, const std::vector<fs::path>& inputs) {
  std::map<FileId, const fs::path*> read;
  for (const fs::path& input : inputs)
    if (const auto id = file_id(input)) read.emplace(*id, &input);
  for (const fs::path& output : outputs) {
    const auto id = file_id(output);
    if (!id) continue;
    if (const auto it = read.find(*id); it != read.end())
      throw UsageError("Cannot write " + output.string() + ": it is the input " + it->second->string() +
                       ", which the job reads (choose an output that is not one of the inputs)");
  }
}

void make_output_folder(const fs::path& file) {
  const fs::path folder = folder_of(file);
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  MadeFolders& made = made_folders();
  const std::lock_guard<std::mutex> lock(made.mutex);
  std::vector<fs::path> missing;
  for (fs::path part = fs::absolute(folder, error); !part.empty() && !fs::exists(part, error); part = part.parent_path()) {
    missing.push_back(part);
    if (!part.has_relative_path()) break;
  }
  fs::create_directories(folder, error);
  if (error) throw std::runtime_error("Cannot create the folder " + folder.string() + ": " + error.message());
  made.folders.insert(made.folders.end(), missing.rbegin(), missing.rend());
}

void remove_empty_made_folders() {
  MadeFolders& made = made_folders();
  const std::lock_guard<std::mutex> lock(made.mutex);
  remove_empty(made.folders);
}

void remove_made_folders_for_exit() {
  MadeFolders& made = made_folders();
  made.mutex.lock();  // never unlocked: the process ends holding it
  remove_empty(made.folders);
}

void write_output_image(const fs::path& file, const imaging::Image& image,
                        std::optional<imaging::Resolution> resolution, const imaging::WriteOptions& options) {
  make_output_folder(file);
  imaging::write_image(file, image, resolution, options);
}

}  // namespace cli

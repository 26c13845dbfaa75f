// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/staged_files.h"

#include <algorithm>
#include <system_error>

#include "imaging/io/codec_detail.h"
#include "imaging/io/temp_file.h"

namespace imaging {

StagedFiles::StagedFiles() = default;
StagedFiles::~StagedFiles() = default;

void StagedFiles::claim_target(const std::filesystem::path& path) {
  // Refused here rather than by a rename half way through the commit.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) detail::fail_write(path, "it is a folder, not a file");
  std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  if (error) target = path;
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end())
    detail::fail_write(path, "the same file is written twice");
  m_targets.push_back(target);
}

void StagedFiles::add_image(const std::filesystem::path& path, const Image& image,
                            std::optional<Resolution> resolution, const WriteOptions& options) {
  claim_target(path);
  // Encoded outside the lock, so that several threads write their files at once.
  std::unique_ptr<detail::TempFile> file = detail::staged_image(path, image, resolution, options);
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_files.push_back(std::move(file));
}

void StagedFiles::add_file(std::unique_ptr<detail::TempFile> file) {
  claim_target(file->destination());
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_files.push_back(std::move(file));
}

void StagedFiles::commit() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // A process ending on a signal waits until the whole set is in place.
  const auto hold = detail::TempFile::hold_renames();
  for (auto& file : m_files) file->move_into_place();
  m_files.clear();
  m_targets.clear();
}

}  // namespace imaging

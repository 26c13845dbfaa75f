// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the text records an image file carries beside its pixels (written through
// WriteOptions::text, codec.h): PNG tEXt chunks, the lines of the TIFF ImageDescription,
// JPEG comments and GIF comment extensions. Only the file's structure is walked; no pixel
// is decoded, so a tool that needs a print's records (its lens grid) reads them cheaply
// from a file of any size.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/io/codec.h"

namespace imaging {

/// Every text record of the file, in file order. A TIFF description line or a JPEG or GIF
/// comment that is not "key: value" is kept whole under the key "ImageDescription" or
/// "Comment". Records past a point where the file is cut short are not found. Throws
/// ImageIoError naming the file when it cannot be opened, its extension names no format or
/// its start is not the format's signature.
std::vector<ImageText> read_image_text(const std::filesystem::path& path);

/// The value of the first record named `key`; empty when there is none.
std::optional<std::string> find_image_text(const std::vector<ImageText>& records, const std::string& key);

}  // namespace imaging

// SPDX-License-Identifier: GPL-3.0-or-later
// PNG, JPEG and GIF are walked block by block here (a chunk, marker segment or extension
// is a length and its bytes, so skipping pixel data costs a seek); TIFF goes through
// libtiff, whose directory holds the description.
#include "imaging/io/image_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "imaging/io/codec_detail.h"
#include "imaging/io/tiff_detail.h"

namespace imaging {

namespace {

using detail::FilePtr;

/// Reads exactly `size` bytes; false at the end of the file.
bool read_bytes(std::FILE* file, void* data, std::size_t size) { return std::fread(data, 1, size, file) == size; }

bool skip(std::FILE* file, long size) { return std::fseek(file, size, SEEK_CUR) == 0; }

std::uint32_t big_endian(const std::uint8_t* b, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | b[i];
  return v;
}

/// Adds every "key: value" line of `text` (a TIFF description, a comment).
void add_lines(std::vector<ImageText>& records, std::string_view text, const std::string& fallback_key) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) records.push_back(detail::text_record(text.substr(start, end - start), fallback_key));
    start = end + 1;
  }
}

std::vector<ImageText> png_text(const std::filesystem::path& path) {
  const FilePtr file = detail::open_input(path);
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::uint8_t head[8];
  if (!read_bytes(file.get(), head, 8) || std::memcmp(head, signature, 8) != 0)
    detail::fail_read(path, "not a PNG file");
  struct stat status {};
  const std::uintmax_t file_size =
      ::fstat(::fileno(file.get()), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
  std::vector<ImageText> records;
  while (read_bytes(file.get(), head, 8)) {
    const std::uint32_t length = big_endian(head, 4);
    if (length > 0x7fffffffu) break;
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "IEND") break;
    if (type != "tEXt") {
      if (!skip(file.get(), static_cast<long>(length) + 4)) break;
      continue;
    }
    // The stated length is not trusted: a chunk claiming more than the file still holds
    // ends the walk before anything is set aside for it, so a few bytes claiming gigabytes
    // cost nothing.
    const long at = std::ftell(file.get());
    if (at < 0 || static_cast<std::uintmax_t>(at) > file_size || length > file_size - static_cast<std::uintmax_t>(at))
      break;
    std::string data(length, '\0');
    if (!read_bytes(file.get(), data.data(), length) || !skip(file.get(), 4)) break;
    const auto zero = data.find('\0');
    if (zero == std::string::npos) continue;
    records.push_back({data.substr(0, zero), data.substr(zero + 1)});
  }
  return records;
}

std::vector<ImageText> jpeg_text(const std::filesystem::path& path) {
  const FilePtr file = detail::open_input(path);
  std::uint8_t b[2];
  if (!read_bytes(file.get(), b, 2) || b[0] != 0xff || b[1] != 0xd8) detail::fail_read(path, "not a JPEG file");
  std::vector<ImageText> records;
  for (;;) {
    int c = std::fgetc(file.get());
    if (c != 0xff) break;
    while (c == 0xff) c = std::fgetc(file.get());  // fill bytes
    if (c == EOF) break;
    const int marker = c;
    if (marker == 0xd9 || marker == 0xda) break;  // end of image, start of scan: no more headers
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // markers without a length
    if (!read_bytes(file.get(), b, 2)) break;
    const std::uint32_t length = big_endian(b, 2);
    if (length < 2) break;
    if (marker != 0xfe) {
      if (!skip(file.get(), static_cast<long>(length) - 2)) break;
      continue;
    }
    std::string data(length - 2, '\0');
    if (!read_bytes(file.get(), data.data(), data.size())) break;
    add_lines(records, data, "Comment");
  }
  return records;
}

/// Skips GIF data sub-blocks up to the terminator; the bytes are appended to `data` when given.
bool gif_sub_blocks(std::FILE* file, std::string* data) {
  for (;;) {
    const int size = std::fgetc(file);
    if (size == EOF) return false;
    if (size == 0) return true;
    if (!data) {
      if (!skip(file, size)) return false;
      continue;
    }
    char block[255];
    if (!read_bytes(file, block, static_cast<std::size_t>(size))) return false;
    data->append(block, static_cast<std::size_t>(size));
  }
}

std::vector<ImageText> gif_text(const std::filesystem::path& path) {
  const FilePtr file = detail::open_input(path);
  std::uint8_t head[13];
  if (!read_bytes(file.get(), head, 13) || std::memcmp(head, "GIF8", 4) != 0) detail::fail_read(path, "not a GIF file");
  const auto colour_table = [](int packed) { return packed & 0x80 ? 3L << ((packed & 7) + 1) : 0L; };
  std::vector<ImageText> records;
  if (!skip(file.get(), colour_table(head[10]))) return records;
  for (;;) {
    const int block = std::fgetc(file.get());
    if (block == 0x21) {  // extension: label, sub-blocks
      const int label = std::fgetc(file.get());
      if (label == EOF) break;
      std::string comment;
      if (!gif_sub_blocks(file.get(), label == 0xfe ? &comment : nullptr)) break;
      if (label == 0xfe) add_lines(records, comment, "Comment");
    } else if (block == 0x2c) {  // image: descriptor, local colour table, LZW code size, data
      std::uint8_t descriptor[9];
      if (!read_bytes(file.get(), descriptor, 9) || !skip(file.get(), colour_table(descriptor[8]) + 1) ||
          !gif_sub_blocks(file.get(), nullptr))
        break;
    } else {
      break;  // the trailer, or damage
    }
  }
  return records;
}

std::vector<ImageText> tiff_text(const std::filesystem::path& path) {
  const FilePtr file = detail::open_input(path);
  detail::TiffHandle handle(::dup(::fileno(file.get())), path, "r");
  if (!handle.get()) detail::fail_read(path, handle.message());
  std::vector<ImageText> records;
  const char* description = nullptr;
  if (TIFFGetField(handle.get(), TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description)
    add_lines(records, description, "ImageDescription");
  return records;
}

}  // namespace

std::vector<ImageText> read_image_text(const std::filesystem::path& path) {
  const auto format = detail::format_of(path);
  if (!format) detail::fail_read(path, "not a supported image type (use .png, .jpg, .tif or .gif)");
  switch (*format) {
    case detail::Format::png: return png_text(path);
    case detail::Format::jpeg: return jpeg_text(path);
    case detail::Format::tiff: return tiff_text(path);
    case detail::Format::gif: return gif_text(path);
  }
  return {};
}

std::optional<std::string> find_image_text(const std::vector<ImageText>& records, const std::string& key) {
  for (const ImageText& record : records)
    if (record.key == key) return record.value;
  return std::nullopt;
}

}  // namespace imaging

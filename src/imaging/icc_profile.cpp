// SPDX-License-Identifier: GPL-3.0-or-later
// Only the header's colour space and the description tag are read; a profile that is cut
// short or inconsistent is still carried as it is, its name then being "an unnamed profile".
#include "imaging/icc_profile.h"

#include <cstring>

namespace imaging {

namespace {

// Checks whether an embedded ICC profile suits an image mode and extracts its readable name,
// working straight on the raw bytes. The name lookup walks the tag table after the header, and the
// type signature at the tag's data picks one of two text parsers. Offsets and lengths come from
// the file, so they are checked against the buffer or tag end before the bytes are read.
constexpr std::size_t header_size = 128;

// Does no bounds check: the caller must have made sure that at + 4 bytes exist.
std::uint32_t big_endian32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
         b[at + 3];
}

// Only four characters are compared, so a shorter signature needs its padding space, as in "RGB ".
bool signature_at(const std::vector<std::uint8_t>& b, std::size_t at, const char (&sig)[5]) {
  return at + 4 <= b.size() && std::memcmp(b.data() + at, sig, 4) == 0;
}

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

/// v2 'desc' (textDescriptionType): 'desc', 4 reserved bytes, ASCII count, ASCII text.
std::string text_description(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t end) {
  if (at + 12 > end) return {};
  const std::size_t count = big_endian32(b, at + 8);
  // Subtracting from end cannot wrap because the check above guarantees at + 12 <= end.
  if (count > end - at - 12) return {};
  std::string text(reinterpret_cast<const char*>(b.data() + at + 12), count);
  // Text without a zero keeps its full length, since c_str() supplies one.
  text.resize(std::strlen(text.c_str()));  // the count includes the terminating zero
  return text;
}

/// v4 'mluc': the first record's UTF-16BE text, as UTF-8.
std::string multi_localised(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t end) {
  if (at + 28 > end || big_endian32(b, at + 8) == 0) return {};
  const std::size_t length = big_endian32(b, at + 20);
  const std::size_t offset = big_endian32(b, at + 24);
  // The offset counts from the start of the tag, and testing it first keeps the second subtraction
  // from wrapping.
  if (offset > end - at || length > end - at - offset) return {};
  std::string text;
  const std::size_t first = at + offset;
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    std::uint32_t c = std::uint32_t{b[first + i]} << 8 | b[first + i + 1];
    if (c >= 0xd800 && c < 0xdc00 && i + 3 < length) {
      const std::uint32_t low = std::uint32_t{b[first + i + 2]} << 8 | b[first + i + 3];
      // For example, the pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which
      // append_utf8 writes as F0 9F 98 80.
      c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
      i += 2;
    }
    if (c == 0) break;
    append_utf8(text, c);
  }
  return text;
}

}  // namespace

bool profile_fits(const IccProfile& profile, Mode mode) {
  if (profile.bytes.size() < header_size) return false;
  switch (mode) {
    case Mode::L:
      return signature_at(profile.bytes, 16, "GRAY");
    case Mode::RGB:
    case Mode::RGBA:
      return signature_at(profile.bytes, 16, "RGB ");
    case Mode::CMYK:
      return signature_at(profile.bytes, 16, "CMYK");
  }
  return false;
}

std::string profile_name(const IccProfile& profile) {
  const std::vector<std::uint8_t>& b = profile.bytes;
  const std::string unnamed = "an unnamed profile";
  if (b.size() < header_size + 4) return unnamed;
  const std::size_t tags = big_endian32(b, header_size);
  // The tag count may exceed what the bytes hold, so the walk also stops at the last whole 12-byte
  // entry.
  for (std::size_t i = 0; i < tags && header_size + 4 + (i + 1) * 12 <= b.size(); ++i) {
    const std::size_t entry = header_size + 4 + i * 12;
    if (!signature_at(b, entry, "desc")) continue;
    const std::size_t at = big_endian32(b, entry + 4);
    const std::size_t size = big_endian32(b, entry + 8);
    // The first 'desc' entry decides: if its range leaves the buffer, later entries are not tried.
    if (at > b.size() || size > b.size() - at) return unnamed;
    std::string text;
    if (signature_at(b, at, "desc")) text = text_description(b, at, at + size);
    if (signature_at(b, at, "mluc")) text = multi_localised(b, at, at + size);
    return text.empty() ? unnamed : text;
  }
  return unnamed;
}

}  // namespace imaging

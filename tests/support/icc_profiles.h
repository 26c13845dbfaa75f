// SPDX-License-Identifier: GPL-3.0-or-later
// Small well-formed ICC profiles for tests: a header that libpng and libjpeg accept (D50
// illuminant, 'acsp', a monitor class) and one description tag, in the v2 text form or the
// v4 multi-localised form. They describe no real colour space; only their bytes and names
// matter to the program, which carries profiles without converting colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/icc_profile.h"

namespace test_support {

namespace icc_detail {
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void put_text(std::vector<std::uint8_t>& b, std::size_t at, const char* text) {
  for (std::size_t i = 0; text[i]; ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
}
}  // namespace icc_detail

/// A profile named `name`, for colour space "RGB " or "GRAY".
inline imaging::IccProfile icc_profile(const std::string& name, const char* space = "RGB ", bool v4 = false) {
  using icc_detail::put32;
  using icc_detail::put_text;
  std::vector<std::uint8_t> tag;
  if (v4) {
    tag.assign(28 + name.size() * 2, 0);
    put_text(tag, 0, "mluc");
    put32(tag, 8, 1);    // records
    put32(tag, 12, 12);  // record size
    put_text(tag, 16, "enUS");
    put32(tag, 20, static_cast<std::uint32_t>(name.size() * 2));
    put32(tag, 24, 28);
    for (std::size_t i = 0; i < name.size(); ++i) tag[28 + 2 * i + 1] = static_cast<std::uint8_t>(name[i]);
  } else {
    // ASCII text, then the empty Unicode and ScriptCode parts.
    tag.assign(12 + name.size() + 1 + 8 + 3 + 67, 0);
    put_text(tag, 0, "desc");
    put32(tag, 8, static_cast<std::uint32_t>(name.size() + 1));
    put_text(tag, 12, name.c_str());
  }
  while (tag.size() % 4 != 0) tag.push_back(0);
  std::vector<std::uint8_t> b(144, 0);
  put32(b, 8, v4 ? 0x04300000u : 0x02100000u);
  put_text(b, 12, "mntr");
  put_text(b, 16, space);
  put_text(b, 20, "XYZ ");
  put_text(b, 36, "acsp");
  put32(b, 68, 0x0000f6d6);  // D50
  put32(b, 72, 0x00010000);
  put32(b, 76, 0x0000d32d);
  put32(b, 128, 1);
  put_text(b, 132, "desc");
  put32(b, 136, 144);
  put32(b, 140, static_cast<std::uint32_t>(tag.size()));
  b.insert(b.end(), tag.begin(), tag.end());
  put32(b, 0, static_cast<std::uint32_t>(b.size()));
  return imaging::IccProfile{b};
}

}  // namespace test_support

// SPDX-License-Identifier: GPL-3.0-or-later
// The product's name and web page: the settings that live in the code. The version comes
// from the build (lenticular/version.h).
#pragma once

namespace app {

inline constexpr const char* product_name = "Korvane 10";
/// Opened by Help > "Visit Korvane 10 webpage".
inline constexpr const char* product_webpage = "https://korvane10.example.org/";
/// The desktop entry's name without ".desktop" (packaging/), so that the desktop finds the
/// entry and its icon for the window.
inline constexpr const char* desktop_file_name = "org.example.korvane10";
/// Vendor folder inside the per-user data folder; the product folder sits inside it.
inline constexpr const char* vendor_folder = "Brivolt";

}  // namespace app

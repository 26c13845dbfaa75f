// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/sequence/sequence_files.h"
#include "lenticular/sequence/sequence_names.h"

using namespace lenticular;

// The serial is the run of digits at the very end; earlier digits stay in the prefix, as in "shot
// 2.v10". The digit count keeps the leading zeros that the number loses: "0001" gives 1 with 4
// digits.
TEST(SequenceNames, ExtractAlpha) {
  struct Case { const char* stem; std::optional<long long> serial; int digits; const char* alpha; };
  for (const Case& c : {Case{"view007", 7, 3, "view"}, Case{"IMG_0001", 1, 4, "IMG_"}, Case{"0001", 1, 4, ""},
                        Case{"final", std::nullopt, 0, "final"}, Case{"a9", 9, 1, "a"},
                        Case{"shot 2.v10", 10, 2, "shot 2.v"}}) {
    const SerialName n = extract_alpha(c.stem);
    EXPECT_EQ(n.serial, c.serial) << c.stem;
    EXPECT_EQ(n.digits, c.digits) << c.stem;
    EXPECT_EQ(n.alpha, c.alpha) << c.stem;
  }
}

// The digit count is a minimum width: 99 is padded to 099, while 1000 keeps its four digits rather
// than being cut to three.
TEST(SequenceNames, SerialNumbersGrowPastTheirDigitCount) {
  EXPECT_EQ(serial_stem("view", 99, 3), "view099");
  EXPECT_EQ(serial_stem("view", 100, 3), "view100");
  EXPECT_EQ(serial_stem("view", 1000, 3), "view1000");
  EXPECT_EQ(serial_stem("a", 10, 1), "a10");
}

TEST(SequenceNames, SaveProposalAndNumbering) {
  // An underscore is added only when the prefix is not empty and doesn't end in one already.
  EXPECT_EQ(save_name_proposal("IMG_"), "IMG_0");
  EXPECT_EQ(save_name_proposal("view"), "view_0");
  EXPECT_EQ(save_name_proposal(""), "0");
  EXPECT_EQ(save_name_proposal("my.scene_"), "myscene_0");

  auto names = [](const char* chosen, std::size_t n) {
    std::vector<std::string> out;
    for (const auto& p : numbered_save_paths(chosen, n, ".png")) out.push_back(p.string());
    return out;
  };
  // Numbering starts at the chosen serial, so twelve files from 0 end at 11.
  EXPECT_EQ(names("/o/shoot_0.png", 12).back(), "/o/shoot_11.png");
  // Padding is dropped: 007 starts at 7, and twelve files end at 7 + 11 = 18.
  EXPECT_EQ(names("/o/view007.tif", 12).front(), "/o/view7.tif");
  EXPECT_EQ(names("/o/view007.tif", 12).back(), "/o/view18.tif");
  EXPECT_EQ(names("/o/final.png", 12).front(), "/o/final0.png");
  EXPECT_EQ(names("/o/final", 2).back(), "/o/final1.png");  // no extension: the import's
}

TEST(SequenceNames, FirstFileWithoutSerialIsRefused) {
  try {
    locate_sequence("/data/final.png");
    FAIL();
  } catch (const SequenceError& e) {
    EXPECT_EQ(e.title(), "Image names error");
    EXPECT_STREQ(e.what(), "No serial number in first image");
  }
  const SequenceLocation loc = locate_sequence("/data/IMG_0001.JPG");
  EXPECT_EQ(loc.extension, ".JPG");
  // The location remembers the four-digit width and the case of the extension, so 13 becomes 0013.
  EXPECT_EQ(loc.file(13).string(), "/data/IMG_0013.JPG");
}

TEST(SequenceNames, MemoryEstimate) {
  // 13 as the first missing serial of IMG_0001..IMG_0012, 900 x 720 RGB.
  EXPECT_EQ(import_memory_required(13, 900, 720, imaging::Mode::RGB), 4ULL * 13 * 900 * 720 * 3 + 500000000ULL);
  EXPECT_TRUE(available_memory_bytes().has_value());
}

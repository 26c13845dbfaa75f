// SPDX-License-Identifier: GPL-3.0-or-later
// Text records beside the pixels: written by every format (and by a row sink band by
// band) and read back alike; records that a format could not keep are refused before
// anything is written; pixels and densities are untouched by them.
#include "imaging/io/image_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/row_sink.h"
#include "imaging/ops/ops.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
namespace fs = std::filesystem;

namespace {

// Order counts as well as content: the tests compare the whole vector read back with this one, so
// a swapped, merged or dropped record fails them.
const std::vector<ImageText> records{
    {"Korvane lens grid", "cell=18.0 origin=1575.0 views=12 lpi=40.0 direction=LR orientation=vertical"},
    {"Software", "Korvane 10"}};

}  // namespace

TEST(ImageText, EveryFormatKeepsTheRecordsBesideItsPixels) {
  test_support::TempDir dir;
  const Image image = test_support::busy_image(24, 10, Mode::RGB);
  for (const char* name : {"a.png", "a.tif", "a.jpg", "a.gif", "b.PNG", "b.TIFF"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    write_image(file, image, Resolution{720, 228.6}, {.text = records});
    EXPECT_EQ(read_image_text(file), records);
    EXPECT_EQ(find_image_text(read_image_text(file), "Korvane lens grid"), records[0].value);
    const ImageFile back = read_image(file);
    EXPECT_EQ(back.image.width(), 24);
    // JPEG is lossy and GIF holds at most 256 colours per frame, so for these two only the width
    // and the records are checked.
    if (fs::path(name).extension() != ".jpg" && fs::path(name).extension() != ".gif") {
      EXPECT_TRUE(back.image == image);
    }
    // Writing the path again without options must leave no record behind: the file is replaced,
    // not amended. An absent key gives nullopt, not an empty string.
    write_image(file, image);
    EXPECT_TRUE(read_image_text(file).empty());
    EXPECT_EQ(find_image_text(read_image_text(file), "Korvane lens grid"), std::nullopt);
  }
}

TEST(ImageText, ARowSinkWritesTheBytesOfTheWholeImageWithItsRecords) {
  test_support::TempDir dir;
  const Image image = test_support::busy_image(30, 17, Mode::RGBA);
  for (const char* ext : {".png", ".tif"}) {
    const fs::path whole = dir / (std::string("whole") + ext);
    const fs::path banded = dir / (std::string("banded") + ext);
    write_image(whole, image, Resolution{300, 300}, {.text = records});
    const auto sink = open_row_sink(banded, 30, 17, Mode::RGBA, Resolution{300, 300}, {.text = records});
    // Bands start at rows 0, 5, 10 and 15; the last ends at min(17, 20) = 17, so the sink also
    // gets a short band of two rows.
    for (int y = 0; y < 17; y += 5) sink->write(crop(image, {0, y, 30, std::min(17, y + 5)}));
    sink->finish();
    EXPECT_EQ(read_image_text(banded), records);
    EXPECT_TRUE(read_image(banded).image == read_image(whole).image);
    EXPECT_EQ(fs::file_size(banded), fs::file_size(whole));
  }
}

TEST(ImageText, RecordsNoFormatCouldKeepAreRefusedBeforeWriting) {
  test_support::TempDir dir;
  const Image image = test_support::busy_image(8, 8, Mode::L);
  // Each entry breaks one rule: an empty key, a colon in the key, a leading space, a key of 80
  // characters (PNG allows 79), a line break in the value, and bytes outside ASCII.
  const std::vector<std::vector<ImageText>> bad{{{"", "x"}},
                                                {{"a: b", "x"}},
                                                {{" lead", "x"}},
                                                {{std::string(80, 'k'), "x"}},
                                                {{"key", "two\nlines"}},
                                                {{"key", "caf\xc3\xa9"}}};
  for (const auto& text : bad)
    for (const char* name : {"c.png", "c.tif", "c.jpg"}) {
      EXPECT_THROW(write_image(dir / name, image, std::nullopt, {.text = text}), ImageIoError);
      // The sink opens c.tif whatever the name is, and must refuse before it gets a row. A file it
      // left would show on the pass where name is c.tif.
      EXPECT_THROW(open_row_sink(dir / "c.tif", 8, 8, Mode::L, std::nullopt, {.text = text}), ImageIoError);
      EXPECT_FALSE(fs::exists(dir / name));
    }
  EXPECT_THROW(read_image_text(dir / "missing.png"), ImageIoError);
  write_image(dir / "grey.png", image);
  // PNG bytes under a .tif name must be an error; an empty list would look like a file without
  // records.
  fs::copy_file(dir / "grey.png", dir / "grey.tif");
  EXPECT_THROW(read_image_text(dir / "grey.tif"), ImageIoError);
}

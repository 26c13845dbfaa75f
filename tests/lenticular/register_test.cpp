// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/io/codec.h"
#include "lenticular/imageedit/reference_data.h"
#include "support/temp_dir.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

// Checks the steps that bring several views of a scene into line with a reference image by four
// points, named tl, tr, bl and br. Clicks on a thumbnail or a magnified extract are converted to
// image pixels, the four points form a Measurement, and register_view uses two of these to move a
// view. Other tests cover the text file that keeps the reference points, the checks on the results
// folder and the choice between measuring a view and reusing its earlier result. Synthetic images
// and temporary folders stand in for real views.
imaging::Image patterned(int width, int height, imaging::Mode mode) {
  imaging::Image view(width, height, mode);
  // Values run from 1 to 253 and are never 0, so a black pixel in a result can only be fill from
  // outside the view. 37 and 253 share no factor, so 253 bytes in a row all differ and a shift by
  // a few pixels shows up.
  for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>(i * 37 % 253 + 1);
  return view;
}

// The points are in the order tl, tr, bl, br. They form a slightly uneven quadrilateral, with no
// three on a line, as the measurement check further down requires.
const Measurement reference{PixelPoint{102, 87}, PixelPoint{1890, 95}, PixelPoint{110, 1312}, PixelPoint{1875, 1330}};

// One byte is enough where just the file's existence matters. It is not a valid image, which the
// last test relies on.
void touch(const fs::path& file) { std::ofstream(file) << "x"; }

}  // namespace

TEST(Register, PointIdentification) {
  // Reference image: the nearest thumbnail corner; a click midway between two corners
  // takes the earlier name.
  struct Case { double cx, cy; PointName want; };
  // The last case is the centre, 250 pixels from all four corners, so the order of the names alone
  // decides for tl.
  const Case corners[] = {{10, 10, PointName::tl}, {390, 5, PointName::tr}, {3, 290, PointName::bl},
                          {395, 295, PointName::br}, {200, 0, PointName::tl}, {400, 150, PointName::tr},
                          {200, 300, PointName::bl}, {200, 150, PointName::tl}};
  for (const Case& c : corners) EXPECT_EQ(nearest_corner(c.cx, c.cy, 400, 300), c.want) << c.cx << "," << c.cy;
  // Other views: the nearest reference point, in image pixels.
  EXPECT_EQ(nearest_reference({1800, 1200}, reference), PointName::br);
  EXPECT_EQ(nearest_reference({100, 1000}, reference), PointName::bl);
  // The click lies 6 pixels from both tl and tr.
  EXPECT_EQ(nearest_reference({106, 91}, Measurement{PixelPoint{100, 91}, PixelPoint{112, 91}, PixelPoint{0, 500},
                                                     PixelPoint{500, 500}}),
            PointName::tl);  // equally far from tl and tr
}

TEST(Register, ExtractAndMagnifiedClick) {
  // A 500 × 400 overview at scale 4: the extract is 10 × 8 thumbnail pixels around the click.
  const ThumbnailScale overview = ThumbnailScale::uniform(4);
  // Half the extract to each side gives 95 to 105 and 46 to 54 in thumbnail pixels; times 4 that
  // is 380 to 420 and 184 to 216 in the image.
  const RectD extract = extract_rect(100, 50, 500, 400, overview);
  EXPECT_EQ(extract, (RectD{380, 184, 420, 216}));
  EXPECT_EQ(extract_box(extract), (imaging::Box{380, 184, 420, 216}));
  // Halves round to the even number: 10.5 becomes 10 and 3.5 becomes 4. The bottom, 3.6, also
  // rounds to 4, so it is raised to 5 to keep one row.
  EXPECT_EQ(extract_box({10.5, 3.5, 11.4, 3.6}), (imaging::Box{10, 4, 11, 5}));  // never empty
  EXPECT_EQ(overview_position(100, 50, overview), (imaging::Point{400, 200}));
  // The magnified view shows the extract at 0.08 image pixels per screen pixel.
  const imaging::Point p = magnified_position(250, 100, extract, ThumbnailScale::uniform(0.08));
  EXPECT_DOUBLE_EQ(p.x, 400);
  EXPECT_DOUBLE_EQ(p.y, 192);
  EXPECT_EQ(rounded({400.5, 191.5}), (PixelPoint{400, 192}));
}

TEST(Register, EqualPointsReproduceTheView) {
  for (const imaging::Mode mode : {imaging::Mode::L, imaging::Mode::RGB, imaging::Mode::RGBA}) {
    const imaging::Image view = patterned(41, 33, mode);
    const Measurement points{PixelPoint{3, 2}, PixelPoint{37, 4}, PixelPoint{2, 30}, PixelPoint{39, 31}};
    // Equal measurements must give back every byte unchanged, so any blur or offset from
    // resampling fails here. The modes cover one, three and four bands.
    EXPECT_EQ(register_view(view, points, points), view) << imaging::mode_name(mode);
  }
}

TEST(Register, ShiftedPointsMoveTheViewWithBlackOutside) {
  const imaging::Image view = patterned(20, 16, imaging::Mode::RGBA);
  const Measurement ref{PixelPoint{2, 2}, PixelPoint{17, 2}, PixelPoint{2, 13}, PixelPoint{17, 13}};
  Measurement measured = ref;
  for (auto& p : measured) p = {p.x + 3, p.y - 2};  // the scene sits 3 right and 2 up in this view
  // The measured points are brought to the places of the reference points, so output pixel (x, y)
  // is taken from (x + 3, y - 2) of the view; output (0, 2), for example, shows view pixel (3, 0).
  const imaging::Image out = register_view(view, ref, measured);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      for (int b = 0; b < 4; ++b) {
        const bool inside = x + 3 < 20 && y - 2 >= 0;
        // Outside the view all four bands are 0, alpha included, so the fill is transparent as
        // well as black.
        ASSERT_EQ(out.at(x, y, b), inside ? view.at(x + 3, y - 2, b) : 0) << x << "," << y << " band " << b;
      }
}

TEST(Register, CollinearPointsGiveNoTransform) {
  const imaging::Image view = patterned(20, 16, imaging::Mode::L);
  const Measurement good{PixelPoint{2, 2}, PixelPoint{17, 2}, PixelPoint{2, 13}, PixelPoint{17, 13}};
  // The first three points share y = 2. Four such pairs fix no perspective mapping, whether the
  // line is in the reference or in the measured view, so both argument positions are tried.
  const Measurement line{PixelPoint{2, 2}, PixelPoint{10, 2}, PixelPoint{17, 2}, PixelPoint{17, 13}};
  EXPECT_THROW(register_view(view, good, line), RegisterError);
  EXPECT_THROW(register_view(view, line, good), RegisterError);
}

TEST(Register, ReferenceDataFile) {
  test_support::TempDir folder;
  const fs::path file = folder.path() / reference_file_name;
  const ReferenceData data{reference, "/data/shoot 1/view007.png"};
  write_reference_data(file, data);
  EXPECT_EQ(read_reference_data(file), data);
  // The same file also serves a reader that wants the points alone.
  EXPECT_EQ(read_point_file(file), reference);
  // Replaced whole; nothing but the file itself is left in the folder.
  write_reference_data(file, {reference, "/data/other.png"});
  EXPECT_EQ(read_reference_data(file).image, fs::path("/data/other.png"));
  // A count of one shows that the second write left no temporary or backup file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

  // Windows line ends are accepted, and so is a text without an image line.
  EXPECT_EQ(parse_points("Korvane register points 1\r\ntl 1 2\r\ntr 3 4\r\nbl 5 6\r\nbr 7 8\r\n", "p").points,
            (Measurement{PixelPoint{1, 2}, PixelPoint{3, 4}, PixelPoint{5, 6}, PixelPoint{7, 8}}));
  const char* bad[] = {
      "",                                                                   // empty
      "tl 1 2\ntr 3 4\nbl 5 6\nbr 7 8\n",                                   // no header
      "Korvane register points 2\ntl 1 2\ntr 3 4\nbl 5 6\nbr 7 8\n",        // newer version
      "Korvane register points 1\ntl 1 2\ntr 3 4\nbl 5 6\n",                // a point missing
      "Korvane register points 1\ntl 1 2\nbl 5 6\ntr 3 4\nbr 7 8\n",        // out of order
      "Korvane register points 1\ntl 1.5 2\ntr 3 4\nbl 5 6\nbr 7 8\n",      // not whole
      "Korvane register points 1\ntl 1 2\ntr 3 4\nbl 5 6\nbr 7 8\nzz 1\n",  // stray line
  };
  for (const char* text : bad) EXPECT_THROW(parse_points(text, "points.txt"), RegisterError) << text;
  // Without an image path the points themselves are valid, but reference data needs both, so this
  // reader refuses the file.
  std::ofstream(folder.path() / "noimage.txt") << format_points(reference);
  EXPECT_THROW(read_reference_data(folder.path() / "noimage.txt"), RegisterError);
  EXPECT_THROW(read_reference_data(folder.path() / "missing.txt"), RegisterError);
  // The format is line based: a line break inside the path would be read back as a further line,
  // so it is refused before anything is written.
  EXPECT_THROW(format_points(reference, fs::path("a\nb.png")), RegisterError);
}

TEST(Register, ResultsFolderAndSteps) {
  test_support::TempDir folder;
  const fs::path sequence = folder.path() / "shoot";
  const fs::path results = folder.path() / "registered";
  fs::create_directories(sequence);
  fs::create_directories(results);
  // Results take the file names of their sources, so writing into the sequence folder would
  // overwrite the original views.
  EXPECT_THROW(check_results_folder(sequence, sequence), RegisterError);
  // A detour through ".." leads to the same folder, so comparing the path texts alone would miss
  // it.
  EXPECT_THROW(check_results_folder(results / ".." / "shoot", sequence), RegisterError);
  EXPECT_NO_THROW(check_results_folder(results, sequence));

  const std::vector<fs::path> sources{sequence / "v1.png", sequence / "v2.png", sequence / "v3.png"};
  for (const auto& s : sources) touch(s);
  EXPECT_EQ(registered_path(results, sources[1]), results / "v2.png");
  // The sources exist by now, but only files in the results folder count.
  EXPECT_FALSE(any_registered(sources, results));
  touch(results / "v3.png");
  EXPECT_TRUE(any_registered(sources, results));
  using S = RegisterStep;
  // v1 is the reference itself and is kept, v2 has no result yet and must be measured, v3 has one
  // and is reused. With true as the last argument v3 is measured again.
  EXPECT_EQ(register_steps(sources, results, sequence / "v1.png", false), (std::vector<S>{S::keep_reference, S::measure, S::reuse}));
  EXPECT_EQ(register_steps(sources, results, sequence / "v1.png", true), (std::vector<S>{S::keep_reference, S::measure, S::measure}));
  // A reference image from elsewhere: every view is measured.
  EXPECT_EQ(register_steps(sources, results, folder.path() / "ref.png", true), (std::vector<S>{S::measure, S::measure, S::measure}));
}

TEST(Register, MeasurementsWithThreePointsOnALine) {
  EXPECT_NO_THROW(check_measurement(reference));
  struct Case {
    Measurement points;
    const char* names;
  };
  // In the last case the line is slanted: (0, 0), (10, 5) and (20, 10). In the second, two equal
  // points lie on a line with any third, and the message names just that pair.
  const Case cases[] = {
      {{PixelPoint{0, 0}, PixelPoint{10, 0}, PixelPoint{20, 0}, PixelPoint{5, 9}}, "tl, tr and bl"},
      {{PixelPoint{0, 0}, PixelPoint{10, 0}, PixelPoint{0, 10}, PixelPoint{10, 0}},
       "tr and br"},  // two alike
      {{PixelPoint{0, 0}, PixelPoint{10, 5}, PixelPoint{0, 10}, PixelPoint{20, 10}}, "tl, tr and br"},
  };
  for (const Case& c : cases) {
    try {
      check_measurement(c.points);
      ADD_FAILURE() << c.names;
    } catch (const RegisterError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
}

TEST(Register, MagnifiedExtractAndCrossPositions) {
  // A 1000 × 800 view on a 500 × 400 overview (scale 2): a click at (100, 50) cuts the
  // 20 × 16 pixels around (200, 100) and fits them into a 300 × 300 room, 15 × wider.
  const imaging::Image view = patterned(1000, 800, imaging::Mode::RGB);
  const ThumbnailGeometry overview = thumbnail_geometry(1000, 800, 500, 400);
  const MagnifiedExtract extract = magnified_extract(view, 100, 50, overview, 1, 300, 300);
  EXPECT_EQ(extract.rect, (RectD{190, 92, 210, 108}));
  EXPECT_EQ(extract.image.width(), 300);
  // The room allows 300 / 20 = 15 times in width and 300 / 16 = 18.75 in height. The smaller
  // factor is used for both, so the height is 16 × 15 = 240.
  EXPECT_EQ(extract.image.height(), 240);
  EXPECT_DOUBLE_EQ(extract.scale.x, (20.0 / 300 + 16.0 / 240) / 2);
  // A click on the magnified view and the cross drawn there meet again.
  const imaging::Point p = magnified_position(150, 120, extract.rect, extract.scale);
  EXPECT_DOUBLE_EQ(p.x, 200);
  EXPECT_DOUBLE_EQ(p.y, 100);
  const imaging::Point back = extract_position(p, extract.rect, extract.scale);
  EXPECT_DOUBLE_EQ(back.x, 150);
  EXPECT_DOUBLE_EQ(back.y, 120);
  // Each axis has its own scale: 200 / 2 = 100 and 100 / 4 = 25.
  EXPECT_EQ(thumbnail_position({200, 100}, ThumbnailScale{2, 4}), (imaging::Point{100, 25}));
  // Near the edge the part outside the view is black.
  const MagnifiedExtract corner = magnified_extract(view, 0, 0, overview, 1, 300, 300);
  EXPECT_EQ(corner.image.at(0, 0, 0), 0);
}

TEST(Register, ResultsFolderMustBeWritable) {
  test_support::TempDir folder;
  EXPECT_NO_THROW(check_writable_folder(folder.path()));
  // Whatever the check does to find out, it must leave the folder empty.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 0);
  touch(folder.path() / "file");
  EXPECT_THROW(check_writable_folder(folder.path() / "file"), RegisterError);
  EXPECT_THROW(check_writable_folder(folder.path() / "missing"), RegisterError);
}

TEST(Register, RegisteredFileOfAnEarlierRun) {
  test_support::TempDir folder;
  const imaging::Image view = patterned(20, 16, imaging::Mode::RGBA);
  write_registered_view(folder / "v1.png", patterned(20, 16, imaging::Mode::RGB), 0.5);
  const imaging::Image read = read_registered_view(folder / "v1.png", view);
  EXPECT_EQ(read.mode(), imaging::Mode::RGBA);                                       // in the view's mode
  // PNG stores whole pixels per metre, so 2000 dpi does not come back exactly; hence the
  // tolerance.
  EXPECT_NEAR(imaging::read_image(folder / "v1.png").resolution->x_dpi, 2000, 0.1);  // 1000 / PAR
  // Half the width of the view: a result of another size cannot belong to this sequence.
  write_registered_view(folder / "v2.png", patterned(10, 16, imaging::Mode::RGB), 1);
  EXPECT_THROW(read_registered_view(folder / "v2.png", view), RegisterError);  // from other views
  // The file exists but cannot be decoded; this too must arrive as a RegisterError.
  touch(folder / "v3.png");
  EXPECT_THROW(read_registered_view(folder / "v3.png", view), RegisterError);
}

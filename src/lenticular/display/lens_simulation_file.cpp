// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/codec.h"
#include "imaging/io/image_text.h"
#include "lenticular/display/lens_simulation.h"

namespace lenticular {

SimulatedPrint simulated_print(const LensGrid& grid, int file_width, int file_height,
                               const std::optional<imaging::Resolution>& resolution) {
  SimulatedPrint print;
  print.horizontal = grid.orientation == LensOrientation::Horizontal;
  print.width = print.horizontal ? file_height : file_width;
  print.length = print.horizontal ? file_width : file_height;
  // The cell and the pitch it realises give the density across the lenses exactly, where
  // a file's stored density may be rounded (PNG keeps whole pixels per metre).
  print.density = grid.cell * grid.lpi;
  print.cell = grid.cell;
  print.origin = grid.origin;
  print.views = grid.views;
  print.direction = grid.direction;
  // Square pixels when the file does not say how dense it is along the lenses.
  const double along = !resolution ? 0 : print.horizontal ? resolution->x_dpi : resolution->y_dpi;
  print.length_density = along > 0 ? along : print.density;
  return print;
}

SimulatedPrint read_simulated_print(const std::filesystem::path& path) {
  const imaging::ImageInfo info = imaging::read_image_info(path);
  const std::string name = path.filename().string();
  const std::optional<std::string> text =
      imaging::find_image_text(imaging::read_image_text(path), lens_grid_key);
  if (!text)
    throw LensSimulationError("Cannot simulate " + name +
                              ": the file does not record its lens grid (make the print again with Interlace)");
  const std::optional<LensGrid> grid = parse_lens_grid(*text);
  if (!grid || !(grid->cell > 0) || !(grid->lpi > 0))
    throw LensSimulationError("Cannot simulate " + name + ": its lens grid record does not read (\"" + *text +
                              "\")");
  return simulated_print(*grid, info.width, info.height, info.resolution);
}

}  // namespace lenticular

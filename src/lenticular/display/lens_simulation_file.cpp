// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/codec.h"
#include "lenticular/display/lens_simulation.h"

namespace lenticular {

SimulatedPrint read_simulated_print(const std::filesystem::path& path) {
  imaging::read_image_info(path);
  throw LensSimulationError("Cannot simulate " + path.filename().string() +
                            ": the file does not record its lens grid (make the print again with Interlace)");
}

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// The print seen through a lens sheet: what one eye at a viewing distance sees of a print
// file through a lens the user describes. Every fault of the print file (a pitch a little
// off, a print made for another distance, a reversed direction) shows in the picture.
//
// The model, in print pixels across the lenses (x from the print's first pixel across
// them; for horizontal lenses the same along the columns, the picture kept upright):
// - The print's lens grid gives its cell and the cell boundary nearest its centre
//   (`origin`): the lens sheet is laid there, as a user aligns it on the centre target.
//   The lens has its own pitch q = density / L print pixels per lens (L its lpi, by
//   default the pitch the print realises), and lens k covers [o + k·q, o + (k+1)·q) with
//   o = origin + φ·q, φ a phase in lenses. Only whole lenses inside the print are seen.
// - The eye is D mm in front of the print, e mm right of its centre line. Lens k's centre
//   lies at X_k = (o + (k + ½)·q)·25.4/density − W·25.4/(2·density) mm (W the print's
//   pixels across the lenses); with tan θ_k = (e − X_k)/D and Φ the lens's full viewing
//   angle the eye sees the print at fraction t_k = ½ − tan θ_k / (2·tan(Φ/2)) across the
//   lens (an eye to the right sees the left part of the cell; t outside [0, 1) reaches
//   into the neighbouring cell), at s_k = o + (k + t_k)·q.
// - What the eye gets from lens k on a row is the mean of the print over
//   [s_k − a/2, s_k + a/2), pixels being constant unit-wide steps (partial pixels weighted
//   by their overlap), a the aperture in print pixels; beyond the print's edges the edge
//   pixel continues. The mean is rounded to the nearest level, ties to even.
// - The picture has one column per lens and the print's rows (one row per lens and the
//   print's columns for horizontal lenses).
//
// Threads: the rows (columns for horizontal lenses) are split over the cores; the result
// is the same for any thread count. Big prints are read band by band (image_rows.h), so a
// print file of any size is simulated in the memory of a band and the picture.
// Errors: a setting that cannot be simulated throws SettingError naming it as {key}
// (lens_lpi, angle, distance, eye, phase, aperture, frames, span); a print without its lens
// grid, or one on which no whole lens fits, throws LensSimulationError with a message for
// the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/direction.h"
#include "lenticular/interlace/print_layout.h"

namespace lenticular {

class LensSimulationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The print as the lens sees it: its size and density across the lenses and the grid of
/// cells it was made for.
struct SimulatedPrint {
  int width = 0;            ///< W: print pixels across the lenses
  int length = 0;           ///< print pixels along the lenses
  double density = 0;       ///< print pixels per inch across the lenses
  double cell = 0;          ///< print pixels per cell across the lenses (the realised cell)
  double origin = 0;        ///< the cell boundary nearest the print's centre, print pixels
  int views = 0;            ///< view columns per cell
  Direction direction = Direction::LR;
  bool horizontal = false;  ///< lenses running left to right
  double length_density = 0;  ///< print pixels per inch along the lenses (for the true size)
};

/// The lens and the eye.
struct LensSimulationSettings {
  std::optional<double> lens_lpi;  ///< L; empty: the pitch the print realises
  double angle = 30;               ///< Φ, the lens's full viewing angle, degrees
  double distance = 1000;          ///< D, mm from the print
  double eye = 0;                  ///< e, mm right of the print's centre line
  double phase = 0;                ///< φ, lenses
  double aperture = 1;             ///< a, print pixels
  bool operator==(const LensSimulationSettings&) const = default;
};

/// Throws SettingError for a lens lpi that is not positive, an angle outside (0, 180), a
/// distance that is not positive, an aperture that is not positive or wider than the
/// print, or any value that is not finite.
void check_lens_settings(const SimulatedPrint& print, const LensSimulationSettings& settings);

/// Where the lenses lie on the print.
struct LensLayout {
  double pitch = 0;    ///< q, print pixels per lens
  double start = 0;    ///< o + first·q: the left edge of the first lens simulated
  long long first = 0;  ///< k of the first whole lens inside the print
  int count = 0;       ///< whole lenses inside the print
};
/// The lenses of `print` under `settings`. Throws LensSimulationError when no whole lens
/// fits on the print, as check_lens_settings for the settings.
LensLayout lens_layout(const SimulatedPrint& print, const LensSimulationSettings& settings);

/// s for every lens simulated, print pixels: where the eye looks through it.
std::vector<double> lens_sample_positions(const SimulatedPrint& print, const LensLayout& layout,
                                          const LensSimulationSettings& settings);

/// The weights of the box mean of every lens: lens i takes pixels pixel[j] with weight[j]
/// for j in [begin[i], begin[i + 1]), the weights summing to 1, pixels in increasing order.
struct LensTaps {
  std::vector<int> begin;
  std::vector<int> pixel;
  std::vector<double> weight;
  int lenses() const { return static_cast<int>(begin.size()) - 1; }
};
/// The taps of the positions `s` with aperture `aperture` over `width` pixels.
LensTaps lens_taps(const std::vector<double>& s, double aperture, int width);

/// Everything one frame needs: the layout and the taps for the eye of `settings`.
struct LensFrame {
  LensLayout layout;
  LensTaps taps;
};
LensFrame lens_frame(const SimulatedPrint& print, const LensSimulationSettings& settings);

/// The simulated picture of a print held in memory (the whole print, or the print
/// averaged along the lenses, whose picture is then as short). `image` is the print as
/// stored: across the lenses are its columns, or its rows for horizontal lenses.
imaging::Image simulate_lenses(const imaging::Image& image, const SimulatedPrint& print, const LensFrame& frame);

/// The simulated picture built from the print's rows as they come, top to bottom, for a
/// print too large to hold: for vertical lenses each band gives its own rows of the
/// picture; for horizontal lenses a lens's row is summed while the bands pass under it
/// and is done when they have.
class LensSimulator {
 public:
  /// For the stored print `stored_width` × `stored_height` pixels in `mode`.
  LensSimulator(const SimulatedPrint& print, LensFrame frame, int stored_width, int stored_height,
                imaging::Mode mode);
  /// The next rows of the stored print, from first_row. Throws std::invalid_argument for
  /// rows out of order or of another width or mode.
  void add(const imaging::Image& rows, int first_row);
  /// The picture, once every row has been added.
  imaging::Image take();

 private:
  void add_across_rows(const imaging::Image& rows, int first_row);
  SimulatedPrint m_print;
  LensFrame m_frame;
  int m_stored_width, m_stored_height;
  imaging::Image m_image;
  int m_next_row = 0;
  // Horizontal lenses: the sums of the lenses whose rows are passing, one row each.
  std::vector<std::vector<double>> m_sums;
  std::vector<int> m_last_row;  // the last stored row each lens takes
};

/// The views the eye sees: the view of each simulated lens, named by the views' stored
/// order (1 = the first view of the sequence), from where it looks into the print's cell.
/// Empty when the print does not say how many views it holds.
std::optional<int> view_seen(const SimulatedPrint& print, double s);

/// What the words beside the picture say: the view seen by each eye (e ∓ 32 mm) at the
/// left edge, the centre and the right edge, and the visual pitch. Under horizontal lenses
/// the eyes lie side by side along the lenses and see one view: at the top edge, the
/// centre and the bottom edge.
struct LensReading {
  int left_eye[3] = {0, 0, 0};   ///< left (top) edge, centre, right (bottom) edge; 0 when not known
  int right_eye[3] = {0, 0, 0};
  bool horizontal = false;
  /// The lpi of a lens (of the same viewing angle) through which this print shows one
  /// view across its whole width from distance D: 25.4/p with p + p²/(2·D·tan(Φ/2)) equal
  /// to the print's cell in mm.
  double visual_pitch = 0;
  double lens_lpi = 0;  ///< the lens simulated
};
inline constexpr double half_eye_distance_mm = 32;
LensReading lens_reading(const SimulatedPrint& print, const LensSimulationSettings& settings);
/// The reading in words, one line each.
std::string lens_reading_text(const LensReading& reading);

/// The eye positions of a walk of `frames` frames across `span` mm, from −span/2 to
/// +span/2 (one frame: the centre). Throws SettingError for fewer than 1 frame or a span
/// that is negative or not finite.
std::vector<double> walk_positions(int frames, double span);

/// The print of a file_width × file_height print file laid on `grid`, with the file's
/// densities (without them, as dense along the lenses as across them).
SimulatedPrint simulated_print(const LensGrid& grid, int file_width, int file_height,
                               const std::optional<imaging::Resolution>& resolution);

/// A print file as the simulation sees it: its lens-grid record, size and densities, read
/// without decoding pixels. Throws LensSimulationError when the file has no lens grid or
/// its record does not read, imaging::ImageIoError when it cannot be read.
SimulatedPrint read_simulated_print(const std::filesystem::path& path);

/// The frames of `eyes` simulated from the print file, reading it once band by band.
/// Reports "Simulating..." and the fraction of rows read; stops with imaging::Cancelled.
std::vector<imaging::Image> simulate_print_file(const std::filesystem::path& path, const SimulatedPrint& print,
                                                const LensSimulationSettings& settings,
                                                const std::vector<double>& eyes,
                                                imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular

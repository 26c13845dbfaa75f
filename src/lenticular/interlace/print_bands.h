// SPDX-License-Identifier: GPL-3.0-or-later
// The print made band by band, for prints larger than memory (a 1.5 m print at 2400 ppi is
// 143,400 pixels wide). A band of print rows needs only the view rows under it: the
// background, the targets and the calibration are all row by row, so each band is built,
// targeted, interlaced and calibrated on its own, handed to a row sink and dropped. No
// full-size canvas or print exists on this path.
//
// The band path uses the kernels of the in-memory path (background_row, target_rows,
// column interlace, calim_centered, the lens resize) on the same rows, so its file is byte
// for byte the file of the in-memory path, for any band height.
//
// Units and errors as in interlace_print.h; a print is refused only for sizes no file can
// hold (max_canvas_side), not for its pixel count.
#pragma once

#include <functional>
#include <span>

#include "imaging/image.h"
#include "imaging/io/row_sink.h"
#include "imaging/progress.h"
#include "lenticular/interlace/interlace_print.h"

namespace lenticular {

/// Rows per band when the caller asks for none: about 24 MB of print or canvas rows, so
/// that the band buffers are reused by the allocator instead of being mapped afresh for
/// every band; at least one row.
int default_band_rows(const PrintFigures& figures, imaging::Mode mode);

/// Sees each band of finished print rows, with the index of its first row, before the
/// sink gets it (the window makes its display picture from them).
using BandObserver = std::function<void(const imaging::Image& rows, int first_row)>;

/// Makes the print of `views` band by band into `sink` (figures.width × figures.height, the
/// marks border included) and finishes the sink. The views are in stored order, all of one
/// size and mode, at full size (under vertical lenses each band's rows are reduced to lens
/// columns as lens_view reduces a whole view; under horizontal lenses the views are first
/// reduced to a row per lens) or already at lens size (used as they are, as lens_views
/// leaves them). With marks the slug names `labels`. `band_rows` 0 takes
/// default_band_rows. Reports "Interlacing..." with the fraction of print rows done; a
/// cancel request stops it between bands with imaging::Cancelled, and the sink is then
/// never finished. Returns the print's figures. Throws as interlace_print does, and
/// whatever the sink throws.
PrintFigures interlace_in_bands(std::span<const imaging::Image> views, const InterlacePrintSettings& settings,
                                imaging::RowSink& sink, imaging::Progress& progress = imaging::no_progress(),
                                int band_rows = 0, const BandObserver& observe = {}, const SlugLabels& labels = {});

/// The same print made band by band into an image: how a print with a layout is made in
/// memory (interlace_lens_views calls it).
InterlacedPrint interlace_in_memory_bands(imaging::Sequence views, const InterlacePrintSettings& settings,
                                          imaging::Progress& progress = imaging::no_progress(),
                                          const SlugLabels& labels = {});

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// Column interlacing: source column i of view j goes to view column (i × nim + j) of the
// output, cpw pixels wide, so view 0 is the leftmost column of every cell. Shared rules of
// the engine in interlace.h. Rows are written directly (no per-column crop and paste), in
// parallel; a 57,000-pixel-wide print is one pass over its rows.
#pragma once

#include <span>

#include "imaging/image.h"

namespace lenticular {

/// Interlaces `seq` into `canvas` with the first cell's top-left corner at
/// (hor_offset, ver_offset): column i of view j lands at
/// hor_offset + (i × nim + j) × cpw, widened to cpw pixels by repetition. Whatever falls
/// outside the canvas is clipped (offsets may be negative). Throws imaging::ImageError when
/// `seq` is empty, cpw < 1, or a view differs from the first in size or from the canvas in
/// mode.
void interlace(imaging::Image& canvas, const imaging::Sequence& seq, int cpw, int hor_offset,
               int ver_offset);
/// The same for views given by address (a reordered or borrowed list).
void interlace(imaging::Image& canvas, std::span<const imaging::Image* const> seq, int cpw, int hor_offset,
               int ver_offset);

/// The plain form: a canvas of (view width × cpw × nim) × view height in the first view's
/// mode, fully covered by the interlaced views. Throws as above.
imaging::Image interlace(const imaging::Sequence& seq, int cpw);

}  // namespace lenticular

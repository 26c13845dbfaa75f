// SPDX-License-Identifier: GPL-3.0-or-later
// Background views of the print: each all black or all white, so that through the lens the
// margins show a fixed black/white pattern. Shared rules of the engine in interlace.h.
#pragma once

#include "imaging/image.h"

namespace lenticular {

/// `Edge`: the first half of the views black, the rest white (a stereo pair gets black,
/// white). `Center`: the middle views black, the outer ones white.
enum class SeqpGeometry { Edge, Center };

/// The background views and how they were made.
struct Seqp {
  SeqpGeometry geo = SeqpGeometry::Center;
  imaging::Mode mode = imaging::Mode::RGB;
  int ncells = 0;     ///< width of each view: one pixel per cell
  int height = 0;     ///< pixels
  imaging::Sequence im;
};

/// True when background view i (0-based) of nim is black. With c = nim / 2:
/// `Edge` black when i ≤ c − 0.5; `Center` black when |i + 0.5 − c| < c / 2 (strictly).
bool seqp_black(SeqpGeometry geo, int i, int nim);

/// nim views of ncells × height pixels in `mode`, each uniformly Black or White as
/// seqp_black says. Throws imaging::ImageError for a negative size or nim < 1.
Seqp seqp(imaging::Mode mode, SeqpGeometry geo, int nim_in, int ncells, int height);

}  // namespace lenticular

// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesis of an in-between frame from two views and their optical flows.
#pragma once

#include "imaging/image.h"
#include "imaging/warp/map.h"

namespace imaging {

/// The frame at fraction t (0 at `a`, 1 at `b`) between two views of the same size and
/// mode. F is `a` sampled at (r + t·v, c + t·u) of the forward flow (reference b, moving
/// a); G is `b` sampled at (r + (1 − t)·v, c + (1 − t)·u) of the backward flow (reference
/// a, moving b), or of the negated forward flow when `backward` is null. Both warps are
/// cubic splines clipped to each band's range (warp_by_flow). The frame is
/// t·G + (1 − t)·F rounded to the nearest whole number, ties to even. Throws ImageError
/// for mismatched images or flows, or t outside 0..1.
Image synthesize_frame(const Image& a, const Image& b, const FlowField& forward, const FlowField* backward, double t);

/// t·g + (1 − t)·f per sample, rounded to the nearest whole number with ties to even.
/// Throws ImageError when the images differ in size or mode.
Image blend_by_distance(const Image& f, const Image& g, double t);

}  // namespace imaging

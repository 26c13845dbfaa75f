// SPDX-License-Identifier: GPL-3.0-or-later
// Showing sequences in the work area: the viewer on a list of images, the original and the
// active sequence, and the return to the active sequence after a cancelled tool.
#pragma once

#include <span>

#include "imaging/image.h"
#include "lenticular/display/thumbnails.h"

namespace app {

struct Data;
class SeqWithSlider;

/// Shows a sequence or a single image in the work area, which is not cleared first; an
/// earlier display made here that no tool waits on makes way for it, so displays do not
/// pile up.
/// - no image: nothing is shown (returns null);
/// - one image: stretched so that data.hppi and data.vppi (when both are set) look equal,
///   without a slider;
/// - n images: with the picture's PAR; the images arrive one by one (thumbnails are made
///   off the GUI thread) while the slider grows to the full width; image n is shown last.
/// Returns the viewer.
SeqWithSlider* show_graphics(Data& data, std::span<const imaging::Image> seq);

/// Thumbnails made ahead of the display (the import makes each as its view is read) for
/// the viewer room and pixel aspect they were made for.
struct PreparedThumbnails {
  lenticular::ViewerRoom room;
  double PAR = 1;
  lenticular::Thumbnails thumbnails;
};

/// The same for two or more images with their thumbnails at hand: the viewer shows image n
/// at once, the slider at n. When the work area or the picture's PAR has changed since the
/// thumbnails were made (or they do not match `seq`), they are made again as above.
SeqWithSlider* show_graphics(Data& data, std::span<const imaging::Image> seq, PreparedThumbnails prepared);

/// File > "View original sequence": the imported views, with their own pixel aspect ratio.
void show_sequence(Data& data);

/// Ends a cancelled tool or a closed pattern display: clears the work area and shows the
/// active sequence again (nothing when it is empty).
void cancel_actions(Data& data);

/// A rough time in seconds for one pass of image processing over `seq`.
long long time_estimate(std::span<const imaging::Image> seq);

}  // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
// The red border of an entry whose text is not accepted. The entry sits in a frame 2 px
// wider on every side, whose background turns red, so the layout does not move when the
// border comes and goes. The frame's "highlighted" property tells tests the state.
#pragma once

class QFrame;
class QLineEdit;

namespace forms {

/// Wraps `entry` in a new highlight frame (without a border) and returns the frame.
QFrame* highlight_frame(QLineEdit* entry);
/// Shows or hides the red border of a highlight frame.
void set_highlight(QFrame* frame, bool on);

}  // namespace forms

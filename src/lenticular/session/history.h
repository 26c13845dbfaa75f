// SPDX-License-Identifier: GPL-3.0-or-later
// The session's history: the views on show are one state of it, and every step that
// changes them (their pixels, their pixel aspect ratio, the picture they imply) adds the
// state after it. Undo and Redo move through the states; a new step after an Undo drops
// the undone ones; Reset returns to the imported views as a step of its own, so it can be
// undone too.
//
// Memory: a state holds its views as shared images (imaging::Image::share), so a step that
// changed some views costs only those, and memory is counted by unique pixel buffers. The
// budget counts what the history holds for Undo and Redo alone: pixels that neither the
// views on show nor the imported views use. Past the budget the oldest states are let go
// (then, when the budget was lowered, the farthest undone ones); the state on show and the
// imported views are never let go.
//
// Unsaved work is a fact about the views, not a flag: every state carries a content mark,
// shared by states whose views are the same pixel buffers with the same pixel aspect
// ratio (a Reset's views are the imported ones). The work is unsaved while the mark of the
// state on show differs from that of the views last saved or imported. A tool that makes
// new pixels equal to the old ones counts as a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "lenticular/picture/picture.h"

namespace lenticular {

/// The views on show after one step, with what they imply.
struct SessionState {
  /// The views, sharing pixels with the states whose views the step did not change.
  imaging::Sequence views;
  /// The picture while this state is on show; its PAR is the views' pixel aspect ratio.
  Picture picture;
  /// The folder the views come from, or were written to by the step.
  std::filesystem::path folder;
  /// The step's name as the workflow panel lists it ("Imported", "Cropped", "Reset").
  std::string step;
};

/// Where a state stands, for the panel: before the one on show, on show, or undone.
enum class StepPlace { done, current, undone };

struct HistoryEntry {
  std::string step;
  StepPlace place = StepPlace::done;
  bool operator==(const HistoryEntry&) const = default;
};

/// The name of the first state of an imported sequence.
inline constexpr const char* imported_step = "Imported";
/// The name of the step Reset records.
inline constexpr const char* reset_step = "Reset";

class History {
 public:
  static constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

  explicit History(std::uint64_t budget_bytes = unlimited) : m_budget(budget_bytes) {}

  /// Starts a new history on imported views: `imported` is its only state, the one on
  /// show, the original that Reset returns to, and the views last saved.
  void start(SessionState imported);
  /// Records a step: `state` follows the state on show and becomes it; undone states are
  /// dropped; then the budget is applied. On an empty history `state` becomes the first
  /// state, with no original and nothing saved.
  void record(SessionState state);
  /// Records Reset: the original's views and folder, with `picture` (the picture as it
  /// stands) given the original's pixel aspect ratio and fitted to its first view. Does
  /// nothing without an original or while the original's views are on show.
  void reset(const Picture& picture);

  bool empty() const { return m_states.empty(); }
  bool can_undo() const { return m_current > 0; }
  bool can_redo() const { return !m_states.empty() && m_current + 1 < m_states.size(); }
  /// Moves to the state before (after) the one on show; nothing when there is none.
  void undo();
  void redo();

  /// The state on show. Only on a history that is not empty.
  const SessionState& current() const { return m_states[m_current].state; }
  /// Keeps `picture` as the picture of the state on show: a definition made while it is
  /// on show belongs to it, and comes back with it.
  void keep_picture(const Picture& picture);
  /// The imported state: null before start() and on a history begun by record().
  const SessionState* original() const { return m_original ? &m_original->state : nullptr; }
  /// Whether the views on show are the original's (same pixels, same PAR).
  bool shows_original() const;

  /// The views on show are the ones last saved.
  void mark_saved();
  /// True while the views on show are not those last saved or imported.
  bool unsaved() const;

  /// Every state kept, oldest first, with its place.
  std::vector<HistoryEntry> entries() const;
  /// How many of the oldest states the budget has let go since the history started:
  /// Undo cannot reach past the first entry.
  std::size_t let_go() const { return m_let_go; }

  /// Sets the budget (bytes) and applies it at once.
  void set_budget(std::uint64_t bytes);
  std::uint64_t budget() const { return m_budget; }
  /// Bytes of pixels held for Undo and Redo alone: the unique buffers of the states, less
  /// those the views on show and the original use. This is what the budget limits.
  std::uint64_t undo_bytes() const;
  /// Bytes of every unique pixel buffer held: the states and the original.
  std::uint64_t held_bytes() const;

 private:
  struct Kept {
    SessionState state;
    std::uint64_t content = 0;  // equal for states with the same pixels and PAR
  };
  std::uint64_t content_of(const SessionState& state);
  void apply_budget();

  std::vector<Kept> m_states;
  std::size_t m_current = 0;
  std::optional<Kept> m_original;
  std::uint64_t m_saved_content = 0;  // 0: nothing saved
  std::uint64_t m_next_content = 1;
  std::size_t m_let_go = 0;
  std::uint64_t m_budget;
};

/// Something a tool made without changing the views: a print, a pattern, a GIF, an
/// analysis. `file` is the file it was saved to, empty when it was not written.
struct Output {
  std::string name;
  std::filesystem::path file;
  bool operator==(const Output&) const = default;
};

}  // namespace lenticular

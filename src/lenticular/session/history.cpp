// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/session/history.h"

#include <unordered_set>
#include <utility>

namespace lenticular {

namespace {

/// The same pixel buffers in the same order: what a share of the views gives.
bool same_pixels(const imaging::Sequence& a, const imaging::Sequence& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const imaging::Image& x = a[i];
    const imaging::Image& y = b[i];
    // data() is compared as an address, so no pixel is read and equal pixels in two separate
    // buffers count as different.
    if (x.width() != y.width() || x.height() != y.height() || x.mode() != y.mode() || x.data() != y.data())
      return false;
  }
  return true;
}

bool same_views(const SessionState& a, const SessionState& b) {
  return a.picture.PAR.value == b.picture.PAR.value && same_pixels(a.views, b.views);
}

/// Adds the buffers of `views` to `seen`; returns the bytes of those not seen before.
std::uint64_t add_buffers(const imaging::Sequence& views, std::unordered_set<const void*>& seen) {
  std::uint64_t bytes = 0;
  // insert() reports whether the address is new, so a buffer shared by ten states is counted once.
  for (const imaging::Image& view : views)
    if (view.byte_size() > 0 && seen.insert(view.data()).second) bytes += view.byte_size();
  return bytes;
}

}  // namespace

// Reuses the mark of a kept state with the same views, else hands out the next number. The
// original is tried separately because its state may already have left m_states. Numbers start at
// 1, which leaves 0 to mean that nothing is saved.
std::uint64_t History::content_of(const SessionState& state) {
  for (const Kept& kept : m_states)
    if (same_views(kept.state, state)) return kept.content;
  if (m_original && same_views(m_original->state, state)) return m_original->content;
  return m_next_content++;
}

void History::start(SessionState imported) {
  m_states.clear();
  m_original.reset();
  m_let_go = 0;
  m_current = 0;
  const std::uint64_t content = m_next_content++;
  // Built before `imported` is moved from below. As a separate entry that shares the views, it
  // outlives the first state when the budget lets that one go.
  Kept original{{imaging::share_sequence(imported.views), imported.picture, imported.folder, imported.step},
                content};
  m_states.push_back({std::move(imported), content});
  m_original = std::move(original);
  m_saved_content = content;
}

void History::record(SessionState state) {
  // With five states and m_current 2, states 3 and 4 go. On an empty history begin() + 1 would lie
  // past the end, hence the test.
  if (!m_states.empty()) m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(m_current) + 1, m_states.end());
  // The mark is found before the move, while `state` still holds its views.
  const std::uint64_t content = content_of(state);
  m_states.push_back({std::move(state), content});
  m_current = m_states.size() - 1;
  apply_budget();
}

void History::reset(const Picture& picture) {
  if (!m_original || shows_original()) return;
  const SessionState& original = m_original->state;
  SessionState state{imaging::share_sequence(original.views), picture, original.folder, reset_step};
  // same_views compares the PAR too, so the original's value is needed for this state to get the
  // original's mark.
  state.picture.PAR = original.picture.PAR;
  if (!original.views.empty())
    fit_picture(state.picture, original.views.front().width(), original.views.front().height());
  record(std::move(state));
}

void History::undo() {
  if (can_undo()) --m_current;
}

void History::redo() {
  if (can_redo()) ++m_current;
}

void History::keep_picture(const Picture& picture) {
  // The content mark stays as it is, so keeping a picture does not alter unsaved().
  if (!m_states.empty()) m_states[m_current].state.picture = picture;
}

bool History::shows_original() const {
  // Comparing marks makes this true after a Reset as well as after undoing back to the import.
  return m_original && !m_states.empty() && m_states[m_current].content == m_original->content;
}

void History::mark_saved() {
  if (!m_states.empty()) m_saved_content = m_states[m_current].content;
}

bool History::unsaved() const { return !m_states.empty() && m_states[m_current].content != m_saved_content; }

std::vector<HistoryEntry> History::entries() const {
  std::vector<HistoryEntry> listed;
  listed.reserve(m_states.size());
  for (std::size_t i = 0; i < m_states.size(); ++i)
    listed.push_back({m_states[i].state.step, i < m_current    ? StepPlace::done
                                              : i == m_current ? StepPlace::current
                                                               : StepPlace::undone});
  return listed;
}

void History::set_budget(std::uint64_t bytes) {
  m_budget = bytes;
  apply_budget();
}

std::uint64_t History::undo_bytes() const {
  // The views on show and the original enter `seen` first and their sums are dropped, so the loop
  // counts only other buffers. If buffers A and B are on show and an older state holds A and C,
  // only C counts.
  std::unordered_set<const void*> seen;
  if (!m_states.empty()) add_buffers(current().views, seen);
  if (m_original) add_buffers(m_original->state.views, seen);
  std::uint64_t bytes = 0;
  for (const Kept& kept : m_states) bytes += add_buffers(kept.state.views, seen);
  return bytes;
}

std::uint64_t History::held_bytes() const {
  std::unordered_set<const void*> seen;
  std::uint64_t bytes = m_original ? add_buffers(m_original->state.views, seen) : 0;
  for (const Kept& kept : m_states) bytes += add_buffers(kept.state.views, seen);
  return bytes;
}

void History::apply_budget() {
  // Counts afresh after each removal, because letting a state go frees only the buffers that no
  // other state shares.
  while (undo_bytes() > m_budget) {
    if (m_current > 0) {
      m_states.erase(m_states.begin());
      // Erasing the front shifts every state down by one, so the index must follow to stay on the
      // state on show.
      --m_current;
      ++m_let_go;
    } else if (m_current + 1 < m_states.size()) {
      m_states.pop_back();
    } else {
      break;
    }
  }
}

}  // namespace lenticular

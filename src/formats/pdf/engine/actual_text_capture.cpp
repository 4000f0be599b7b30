// The capture's side of marked content with /ActualText (capture_state.hpp): each outermost
// sequence is noted with the range of characters captured inside it, which the run processor's
// text flush at every BDC and EMC makes exact; the text replaces them once the page is captured
// (actual_text.hpp), since the capture's own checks look back over the characters as drawn.
#include <string>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// Refuses `bytes` once they would pass kMaxActualTextBytes, comparing against the room left so the
// sum is never formed; e.g. with 90 of 100 taken, 20 more is refused. The spent flag stays set and
// is reported by finish_actual_text.
bool take_actual_text_bytes(CaptureState& state, std::size_t bytes) noexcept {
  if (bytes > kMaxActualTextBytes - state.actual_text_bytes) {
    state.actual_text_bytes_spent = true;
    return false;
  }
  state.actual_text_bytes += bytes;
  return true;
}

void open_actual_text(CaptureState& state) noexcept {
  // Only the outermost /ActualText is noted: while one is open, nested ones are ignored and their
  // glyphs fall inside its range.
  if (state.actual_open || state.marked_stack.empty() || !state.marked_stack.back().actual_text)
    return;
  try {
    // Records the marked-stack level it opened at and the character count so far, which becomes
    // the run's first character.
    state.actual_open =
        CaptureState::OpenActualText{state.marked_stack.size() - 1, state.out->chars.size(),
                                     actual_text_chars(*state.marked_stack.back().actual_text)};
  } catch (...) {
    // Allocation failure marks the capture failed instead of throwing from this noexcept function.
    state.failed = true;
  }
}

void close_actual_text(CaptureState& state) noexcept {
  // Closes only at the EMC of the level it opened at, which is still on the stack (depth + 1
  // equals its size); EMCs of nested sequences pass by.
  if (!state.actual_open || state.actual_open->depth + 1 != state.marked_stack.size())
    return;
  const std::size_t first = state.actual_open->first_char;
  try {
    state.actual_runs.push_back(
        ActualTextRun{first, state.out->chars.size() - first, std::move(state.actual_open->text)});
  } catch (...) {
    state.failed = true;
  }
  // Cleared even when the push failed, so a later BDC can open a new run.
  state.actual_open.reset();
}

void end_actual_text_at(CaptureState& state, std::size_t depth) noexcept {
  // A sequence unwound without its EMC, at its own level or one around it, is counted and dropped:
  // its glyphs keep their own text.
  if (!state.actual_open || state.actual_open->depth < depth)
    return;
  ++state.actual_left_open;
  state.actual_open.reset();
}

// Runs must all be closed before this; it applies them, then turns the capture's counters and
// flags into page warnings.
void finish_actual_text(CaptureState& state, PageContent& out) noexcept {
  try {
    const ActualTextApplied applied = apply_actual_text(out.chars, state.actual_runs);
    if (applied.too_long > 0) {
      out.warnings.push_back(
          "Page content has " + std::to_string(applied.too_long) +
          " /ActualText text(s) far longer than the glyphs they stand for (the longest: " +
          std::to_string(applied.longest) + " characters for " +
          std::to_string(applied.longest_covers) +
          " character(s) drawn); those glyphs keep their own text");
    }
    if (state.actual_left_open > 0) {
      out.warnings.push_back("Page content leaves " + std::to_string(state.actual_left_open) +
                             " marked-content sequence(s) with /ActualText open at the end of "
                             "its content stream; their glyphs keep their own text");
    }
    if (state.actual_text_bytes_spent) {
      out.warnings.push_back("Page content holds more than " + std::to_string(kMaxActualTextBytes) +
                             " bytes of /ActualText; the /ActualText past them was not read");
    }
    if (state.marked_too_deep) {
      out.warnings.push_back("Page content nests marked content more than " +
                             std::to_string(kMaxMarkedDepth) +
                             " levels deep; the deeper levels were read as part of the level "
                             "around them");
    }
  } catch (...) {
    state.failed = true;
  }
}

}  // namespace kivo::formats::pdf::engine::detail

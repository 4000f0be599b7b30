#pragma once
// Internal to the engine: text painted over by an opaque fill drawn after it is not on the page a
// reader sees (a page header drawn twice, its first title under the band of the second), so it is
// not read.

#include <cstddef>
#include <span>
#include <vector>

#include "formats/pdf/engine/actual_text.hpp"
#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine::detail {

// An opaque axis-aligned rectangle filled after `chars_before` characters were captured (user
// space, clipped to the clip in force).
struct Cover {
  Box box;
  std::size_t chars_before = 0;
};

// Covers one page keeps at most: past them, later fills hide nothing more.
inline constexpr std::size_t kMaxPageCovers = 4096;

// The indices of the characters a later cover hides: drawn before it, visible (not render mode 3
// or clip-only) and their box's centre inside it. Sorted.
std::vector<std::size_t> covered_chars(std::span<const TextChar> chars,
                                       std::span<const Cover> covers);

// Removes the characters at `hidden` (sorted indices) from `chars` and moves the /ActualText runs
// over them to the characters that stay.
void drop_chars(std::vector<TextChar>& chars, std::span<const std::size_t> hidden,
                std::vector<ActualTextRun>& runs);

}  // namespace kivo::formats::pdf::engine::detail

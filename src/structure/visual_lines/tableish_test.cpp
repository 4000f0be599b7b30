/*
 * Tests looks_like_table on rows built only from the x positions where their runs start, always
 * with min_lines 3. The first test varies the span counts per row and keeps every start aligned.
 * The second keeps two spans per row and moves the second start, to test the 60 % share and the
 * inclusive tolerance.
 */
#include "structure/visual_lines/tableish.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kivo::structure::visual_lines {
namespace {

// A row whose runs start at the given x positions.
VisualLine row(const std::vector<float>& starts) {
  VisualLine line;
  for (std::size_t idx = 0; idx < starts.size(); ++idx) {
    AlignedSpan span;
    span.text = "c";
    // Columns 0, 10, 20… keep the strictly increasing order that VisualLine requires; alignment
    // looks only at bbox.x.
    span.column = idx * 10;
    span.bbox.x = starts[idx];
    span.bbox.width = 0.05f;
    line.spans.push_back(span);
  }
  return line;
}

// Rows with the given span counts, runs at 0.1, 0.3, 0.5, ... (all aligned).
std::vector<VisualLine> rows_with_counts(const std::vector<std::size_t>& counts) {
  std::vector<VisualLine> lines;
  for (std::size_t count : counts) {
    std::vector<float> starts;
    for (std::size_t idx = 0; idx < count; ++idx)
      starts.push_back(0.1f + 0.2f * static_cast<float>(idx));
    lines.push_back(row(starts));
  }
  return lines;
}

TEST(TableLikeness, SpanCountPatterns) {
  struct Case {
    const char* name;
    std::vector<std::size_t> counts;
    bool want;
  };
  // For {2,2,2,2,5} the run of four passes, but the largest count, 5, has one row and fails
  // min_lines. For {4,4,4,2,2} the three 4-span rows are all aligned.
  const Case cases[] = {
      {"two lines are too few", {3, 3}, false},
      {"alternating counts have no run", {3, 2, 3, 2, 3}, false},
      {"dominant count held by one line only", {2, 2, 2, 2, 5}, false},
      {"three aligned 4-span rows", {4, 4, 4, 2, 2}, true},
      {"single-run rows never count", {1, 1, 1, 1}, false},
      {"a run of two is shorter than three", {3, 3, 1, 3}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looks_like_table(rows_with_counts(c.counts), 3, 0.02f), c.want) << c.name;
}

TEST(TableLikeness, AlignmentAgainstTheFirstRow) {
  const std::vector<float> ref = {0.1f, 0.5f};
  const std::vector<float> off = {0.1f, 0.6f};
  struct Case {
    const char* name;
    std::vector<std::vector<float>> rows;
    bool want;
  };
  // Each list has a reference row and then five rows, or three in the last case. Three aligned of
  // five gives 0.6, which just meets the 0.6 share. Two of five gives 0.4. When the first row is
  // off, none of the other three matches it.
  const Case cases[] = {
      {"three of five aligned is enough", {ref, ref, ref, ref, off, off}, true},
      {"two of five is not", {ref, ref, ref, off, off, off}, false},
      {"rows agreeing only with each other", {off, ref, ref, ref}, false},
  };
  for (const Case& c : cases) {
    std::vector<VisualLine> lines;
    for (const std::vector<float>& starts : c.rows)
      lines.push_back(row(starts));
    EXPECT_EQ(looks_like_table(lines, 3, 0.02f), c.want) << c.name;
  }
  // Offsets of exactly the tolerance (0.25, exact in binary) are aligned; one step beyond is not.
  const std::vector<VisualLine> exact = {row({0.5f, 0.75f}), row({0.5f, 1.0f}), row({0.5f, 1.0f})};
  EXPECT_TRUE(looks_like_table(exact, 3, 0.25f)) << "tolerance inclusive";
  // The smallest float above 1.0 makes the offset from 0.75 exceed 0.25 by one step.
  const float beyond = std::nextafter(1.0f, 2.0f);
  const std::vector<VisualLine> wide = {row({0.5f, 0.75f}), row({0.5f, beyond}),
                                        row({0.5f, beyond})};
  EXPECT_FALSE(looks_like_table(wide, 3, 0.25f)) << "beyond the tolerance";
  // A NaN start makes the offset NaN, so the offset <= tolerance test fails and neither later row
  // counts as aligned.
  std::vector<VisualLine> nan_rows = {row({0.1f, 0.5f}), row({0.1f, std::nanf("")}),
                                      row({0.1f, std::nanf("")})};
  EXPECT_FALSE(looks_like_table(nan_rows, 3, 0.02f)) << "NaN offsets are not aligned";
}

}  // namespace
}  // namespace kivo::structure::visual_lines

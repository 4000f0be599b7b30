// The widths composite fonts declare by CID, kept as ranges: apart, the widest where they overlap,
// and looked up by the glyph a CID draws.
#include <gtest/gtest.h>

#include <vector>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

pdf_hmtx range(int lo, int hi, int w) {
  pdf_hmtx out{};
  out.lo = static_cast<unsigned short>(lo);
  out.hi = static_cast<unsigned short>(hi);
  out.w = w;
  return out;
}

struct Span {
  int first;
  int last;
  float width;
  friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spans(const std::vector<CidRangeWidth>& ranges) {
  std::vector<Span> out;
  for (const CidRangeWidth& entry : ranges)
    out.push_back({entry.first, entry.last, entry.width});
  return out;
}

TEST(PdfEngineCodeWidths, RangesAreKeptApartWithTheWidestWhereTheyOverlap) {
  struct Case {
    const char* name;
    std::vector<pdf_hmtx> given;  // sorted by first CID, as the library keeps them
    int from;
    std::vector<Span> expected;
  };
  const std::vector<Case> cases = {
      {"the whole CID space in one range", {range(0, 65535, 500)}, 0, {{0, 65535, 0.5F}}},
      {"a narrower range inside a wider one",
       {range(0, 100, 500), range(10, 20, 300)},
       0,
       {{0, 100, 0.5F}}},
      {"a wider range inside a narrower one",
       {range(0, 100, 300), range(10, 20, 700)},
       0,
       {{0, 9, 0.3F}, {10, 20, 0.7F}, {21, 100, 0.3F}}},
      {"neighbours of one width joined, a gap kept",
       {range(1, 5, 250), range(6, 9, 250), range(20, 20, 1000)},
       0,
       {{1, 9, 0.25F}, {20, 20, 1.0F}}},
      {"CIDs below the first one drawn by number left out",
       {range(0, 300, 600), range(400, 500, 200)},
       256,
       {{256, 300, 0.6F}, {400, 500, 0.2F}}},
      {"ranges in order, neighbours of other widths kept apart",
       {range(1, 5, 250), range(6, 9, 300), range(10, 10, 300), range(12, 12, 300)},
       0,
       {{1, 5, 0.25F}, {6, 10, 0.3F}, {12, 12, 0.3F}}},
      {"ranges out of order",
       {range(20, 29, 400), range(1, 5, 250), range(6, 9, 250)},
       0,
       {{1, 9, 0.25F}, {20, 29, 0.4F}}},
      {"a range sharing the last CID of the one before",
       {range(1, 5, 250), range(5, 9, 700)},
       0,
       {{1, 4, 0.25F}, {5, 9, 0.7F}}},
      {"a range wholly below the first one drawn by number, then ranges in order",
       {range(0, 100, 600), range(300, 310, 500), range(311, 320, 500)},
       256,
       {{300, 320, 0.5F}}},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(spans(apart_ranges(test_case.given, test_case.from)), test_case.expected)
        << test_case.name;
}

TEST(PdfEngineCodeWidths, DeclaredWidthsAreLookedUpByGlyph) {
  FontCodeWidths widths;
  widths.declared = true;
  widths.declared_default = 1.0F;
  // CIDs below 256 go through a CID-to-glyph table: glyph 7 drawn for "A" at 0.6 and for "B" at
  // 0.4; from 256 on, each CID draws the glyph of its number.
  widths.declared_by_glyph = {{(std::uint64_t{7} << 32) | 'A', 0.6F, false},
                              {(std::uint64_t{7} << 32) | 'B', 0.4F, false}};
  widths.declared_from_cid = 256;
  const std::vector<pdf_hmtx> given = {range(0, 65535, 500), range(1000, 1999, 250)};
  widths.declared_ranges = apart_ranges(given, 256);
  EXPECT_FLOAT_EQ(declared_width(widths, 7, 'B'), 0.4F);
  EXPECT_FLOAT_EQ(declared_width(widths, 7, 'Z'), 0.6F);  // its glyph's first entry
  EXPECT_FLOAT_EQ(declared_width(widths, 8, 'A'), 1.0F);  // a table glyph with no /W entry
  EXPECT_FLOAT_EQ(declared_width(widths, 300, 'x'), 0.5F);
  EXPECT_FLOAT_EQ(declared_width(widths, 1500, 'x'), 0.5F);  // the wider of two ranges
  EXPECT_FLOAT_EQ(declared_width(widths, 65535, 'x'), 0.5F);
}

TEST(PdfEngineCodeWidths, GlyphAloneTellsNothingInASubstitutedProgramOrForNotdef) {
  FontCodeWidths widths;
  widths.declared = true;
  widths.declared_default = 1.0F;
  // A half-width kana at 0.5 shares glyph 7 and its Unicode value with its full-width twin; glyph
  // 0 is drawn for "B", listed at 0.3.
  widths.declared_by_glyph = {{(std::uint64_t{0} << 32) | 'B', 0.3F, false},
                              {(std::uint64_t{7} << 32) | 'A', 0.5F, false}};
  widths.declared_from_cid = 256;
  EXPECT_FLOAT_EQ(declared_width(widths, 7, 'A', false), 0.5F);  // glyph and text both match
  EXPECT_FLOAT_EQ(declared_width(widths, 7, 'Z', false), 1.0F);
  EXPECT_FLOAT_EQ(declared_width(widths, 7, 'Z', true), 0.5F);
  EXPECT_FLOAT_EQ(declared_width(widths, 0, 'B', true), 0.3F);
  EXPECT_FLOAT_EQ(declared_width(widths, 0, 'Q', true), 1.0F);  // .notdef of another CID
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail

/*
 * Checks hidden_sides against a table of small pages, each giving the mask expected for every
 * primitive in order, then checks extract_edges end to end on two of those pages. The lines handed
 * to hidden_sides come from lines_of, which runs only the Line primitives through extract_edges
 * with a thickness limit no segment here reaches. Fills are built with a stroke of no width, as
 * unstroked_fill expects, and outlined gives one a stroke width so that it is judged as drawing
 * its own sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "structure/detectors/table/edges/extract.hpp"
#include "structure/detectors/table/edges/hidden.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::edges {
namespace {

using structure::testing::box;
using structure::testing::rectangle;
using structure::testing::segment;

// Two opaque colours, so a shared side between same-coloured fills can be told from one between
// different colours; kAll is the mask for a fill with all four sides hidden.
constexpr model::Color kGrey{200, 200, 200, 255};
constexpr model::Color kBlue{40, 80, 160, 255};
constexpr std::uint8_t kAll = kTopSide | kBottomSide | kLeftSide | kRightSide;

// A fill-only rectangle as the PDF decoder gives it: a fill and a stroke of no width.
model::Primitive fill(model::BoundingBox bbox, model::Color color) {
  model::Primitive primitive = rectangle(bbox);
  auto& shape = *primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
  shape.fill = color;
  shape.stroke = model::Color{};
  shape.stroke_width = 0.0f;
  return primitive;
}

model::Primitive outlined(model::BoundingBox bbox, model::Color color) {
  model::Primitive primitive = fill(bbox, color);
  // Any nonzero width makes the rectangle no unstroked fill, so its sides are never hidden, and
  // its stroke keeps the shared side of the fill next to it.
  primitive.kind.get_if<model::PrimitiveKind::Rectangle>()->stroke_width = 0.001f;
  return primitive;
}

// The page's drawn lines of any width, as extract_edges hands them over.
std::vector<Edge> lines_of(const std::vector<model::Primitive>& primitives) {
  std::vector<model::Primitive> lines;
  for (const model::Primitive& primitive : primitives) {
    // Rectangles are left out, so hidden_sides sees only the drawn rules and never the fills' own
    // sides as lines.
    if (primitive.kind.get_if<model::PrimitiveKind::Line>() != nullptr)
      lines.push_back(primitive);
  }
  EdgeConfig any_width;
  // A page fraction of 1.0 lets every segment of the cases pass as a line, the 0.01-wide one
  // included.
  any_width.max_line_thickness = 1.0f;
  return extract_edges(lines, any_width);
}

TEST(HiddenSides, FillsShowNoRuleWhereTheirColourGoesOnOrTheyStandInsideACell) {
  struct Case {
    const char* what;
    std::vector<model::Primitive> primitives;
    // Zero for every segment, since only unstroked fills get a mask.
    std::vector<std::uint8_t> expected;  // per primitive
  };
  // Worked cases. The middle stripe of three, from 0.315 to 0.33, has grey of its full width above
  // and below, so it loses its top and bottom; its left and right keep their rules. The narrow
  // stripe's top is covered by the wide one along its whole length, but the wide one's bottom is
  // covered along only half of it. The highlight from 0.12 to 0.18 stands 0.02 from lines at 0.1
  // and 0.2, more than clear (0.005) and less than inset (0.05), on both axes.
  const std::vector<Case> cases = {
      {"stripes of one colour stacked into a band: the sides they share",
       {fill(box(0.2f, 0.30f, 0.2f, 0.015f), kGrey), fill(box(0.2f, 0.315f, 0.2f, 0.015f), kGrey),
        fill(box(0.2f, 0.33f, 0.2f, 0.015f), kGrey)},
       {kBottomSide, kTopSide | kBottomSide, kTopSide}},
      {"a line laid along the boundary of two cells of one colour shows it, however wide",
       {fill(box(0.2f, 0.30f, 0.2f, 0.05f), kGrey), fill(box(0.2f, 0.35f, 0.2f, 0.05f), kGrey),
        segment(0.2f, 0.35f, 0.4f, 0.35f, 0.01f)},
       {0, 0, 0}},
      {"stripes of two colours meet at a boundary that shows",
       {fill(box(0.2f, 0.30f, 0.2f, 0.015f), kGrey), fill(box(0.2f, 0.315f, 0.2f, 0.015f), kBlue)},
       {0, 0}},
      {"stripes a gap apart keep every side",
       {fill(box(0.2f, 0.30f, 0.2f, 0.015f), kGrey), fill(box(0.2f, 0.32f, 0.2f, 0.015f), kGrey)},
       {0, 0}},
      {"a narrower stripe under a wide one hides none of the wide one's bottom",
       {fill(box(0.2f, 0.30f, 0.4f, 0.015f), kGrey), fill(box(0.2f, 0.315f, 0.2f, 0.015f), kGrey)},
       {0, kTopSide}},
      {"a cell's inner fill of the cell's own colour",
       {fill(box(0.1f, 0.3f, 0.5f, 0.06f), kBlue), fill(box(0.11f, 0.32f, 0.48f, 0.03f), kBlue)},
       {0, kAll}},
      {"an outlined rectangle's stroke draws the boundary it shares with a fill",
       {outlined(box(0.2f, 0.30f, 0.2f, 0.015f), kGrey), fill(box(0.2f, 0.315f, 0.2f, 0.015f), kGrey)},
       {0, 0}},
      {"a highlight standing clear inside its cell's lines",
       {segment(0.1f, 0.3f, 0.1f, 0.4f), segment(0.2f, 0.3f, 0.2f, 0.4f),
        segment(0.1f, 0.3f, 0.2f, 0.3f), segment(0.1f, 0.4f, 0.2f, 0.4f),
        fill(box(0.12f, 0.32f, 0.06f, 0.06f), kGrey)},
       {0, 0, 0, 0, kAll}},
      {"a highlight narrower than its column but as tall as its row keeps its top and bottom",
       {segment(0.1f, 0.3f, 0.1f, 0.4f), segment(0.2f, 0.3f, 0.2f, 0.4f),
        segment(0.1f, 0.3f, 0.2f, 0.3f), segment(0.1f, 0.4f, 0.2f, 0.4f),
        fill(box(0.12f, 0.3f, 0.06f, 0.1f), kGrey)},
       {0, 0, 0, 0, kLeftSide | kRightSide}},
      {"a cell's fill flush with its lines is the cell",
       {segment(0.1f, 0.3f, 0.1f, 0.4f), segment(0.2f, 0.3f, 0.2f, 0.4f),
        fill(box(0.1005f, 0.3f, 0.099f, 0.1f), kGrey)},
       {0, 0, 0}},
      {"lines far off on either side enclose no cell",
       {segment(0.01f, 0.3f, 0.01f, 0.4f), segment(0.9f, 0.3f, 0.9f, 0.4f),
        fill(box(0.3f, 0.32f, 0.2f, 0.06f), kGrey)},
       {0, 0, 0}},
      {"a line on one side only",
       {segment(0.1f, 0.3f, 0.1f, 0.4f), fill(box(0.12f, 0.32f, 0.06f, 0.06f), kGrey)},
       {0, 0}},
  };
  for (const Case& c : cases) {
    // Default HiddenReach throughout; the case's text names the one that fails.
    EXPECT_EQ(hidden_sides(c.primitives, lines_of(c.primitives), HiddenReach{}), c.expected)
        << c.what;
  }
}

TEST(HiddenSides, ExtractEdgesLeavesOutTheHiddenSides) {
  // A white gutter wider than a rule laid over the boundary of two cells keeps it a rule.
  const std::vector<model::Primitive> cells = {fill(box(0.2f, 0.3f, 0.2f, 0.05f), kGrey),
                                               fill(box(0.2f, 0.35f, 0.2f, 0.05f), kGrey),
                                               segment(0.2f, 0.35f, 0.4f, 0.35f, 0.01f)};
  // With the default config the 0.01-wide segment at 0.35 must come out as a horizontal edge,
  // although the two grey cells on either side would hide that boundary on their own.
  const std::vector<Edge> ruled = extract_edges(cells, EdgeConfig{});
  EXPECT_TRUE(std::any_of(ruled.begin(), ruled.end(), [](const Edge& edge) {
    return edge.orientation == EdgeOrientation::Horizontal && edge.position == 0.35f;
  }));
  // Two stripes of one colour make one band: its outer sides are rules, the shared one is not.
  const std::vector<model::Primitive> band = {fill(box(0.2f, 0.3f, 0.2f, 0.015f), kGrey),
                                              fill(box(0.2f, 0.315f, 0.2f, 0.015f), kGrey)};
  std::vector<float> rows;
  for (const Edge& edge : extract_edges(band, EdgeConfig{})) {
    if (edge.orientation == EdgeOrientation::Horizontal)
      rows.push_back(edge.position);
  }
  // Only the band's outer sides remain: 0.3, the first stripe's top, and 0.33, the second's
  // bottom; the shared side at 0.315 is hidden on both stripes.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FLOAT_EQ(rows[0], 0.3f);
  EXPECT_FLOAT_EQ(rows[1], 0.33f);
}

}  // namespace
}  // namespace kivo::structure::detectors::table::edges

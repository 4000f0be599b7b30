#include "structure/reading_order.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure {
namespace {

using testing::box;
using testing::text;

std::vector<std::string> contents(const std::vector<model::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : primitives) {
    if (primitive.text() != nullptr) {
      out.push_back(primitive.text()->content);
    } else {
      char label[32];
      std::snprintf(label, sizeof label, "<%.2f,%.2f>", primitive.bbox.x, primitive.bbox.y);
      out.push_back(label);
    }
  }
  return out;
}

model::Primitive hinted(model::Primitive primitive) {
  return std::move(primitive).with_hint(testing::format_hint());
}

model::Primitive rtl_text(std::string content, model::BoundingBox bbox) {
  return text(std::move(content), bbox, 0, model::TextDirection::Rtl);
}

// A two-column page: left column 0.0625..0.4375, right column 0.5625..0.9375 (equal widths, exact in
// binary), two rows each; the right column starts higher on the page than the left one.
std::vector<model::Primitive> two_columns(bool rtl) {
  const auto direction = rtl ? model::TextDirection::Rtl : model::TextDirection::Ltr;
  return {text("L1", box(0.0625f, 0.20f, 0.375f, 0.02f), 0, direction),
          text("R2", box(0.5625f, 0.15f, 0.375f, 0.02f), 0, direction),
          text("L2", box(0.0625f, 0.25f, 0.375f, 0.02f), 0, direction),
          text("R1", box(0.5625f, 0.10f, 0.375f, 0.02f), 0, direction)};
}

TEST(ReadingOrder, SelectsResolver) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::string want;
  };
  std::vector<model::Primitive> covered = two_columns(false);
  for (std::size_t idx = 0; idx < covered.size(); ++idx) {
    if (idx != 0)
      covered[idx] = hinted(std::move(covered[idx]));
  }
  covered.push_back(
      hinted(text("x", box(0.1f, 0.9f, 0.1f, 0.02f))));  // 4 of 5 hinted: coverage 0.8
  Case cases[] = {
      {"empty page", {}, "tagged"},
      {"coverage at the threshold", covered, "tagged"},
      {"two columns", two_columns(false), "column-aware"},
      {"one column",
       {text("a", box(0.1f, 0.1f, 0.8f, 0.02f)), text("b", box(0.1f, 0.2f, 0.8f, 0.02f))},
       "simple"},
      {"no text", {testing::line(box(0.1f, 0.1f, 0.2f, 0.0f))}, "simple"},
  };
  for (Case& c : cases)
    EXPECT_EQ(select_resolver(c.primitives, 0.8f, 0.03f)->name(), c.want) << c.name;
}

TEST(ReadingOrder, TaggedKeepsEmissionOrderAtThreshold) {
  std::vector<model::Primitive> page = two_columns(false);
  for (std::size_t idx = 1; idx < page.size(); ++idx)
    page[idx] = hinted(std::move(page[idx]));
  page.push_back(hinted(text("x", box(0.1f, 0.9f, 0.1f, 0.02f))));
  select_resolver(page, 0.8f, 0.03f)->reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"L1", "R2", "L2", "R1", "x"}));
}

TEST(ReadingOrder, ColumnsAndDirection) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::string> want;
  };
  std::vector<model::Primitive> mixed = two_columns(true);
  mixed.push_back(text("ltr", box(0.0625f, 0.30f, 0.375f, 0.02f)));  // 4 RTL against 1 LTR
  Case cases[] = {
      {"left column first", two_columns(false), {"L1", "L2", "R1", "R2"}},
      {"right column first when mostly RTL", two_columns(true), {"R1", "R2", "L1", "L2"}},
      {"majority decides the direction", mixed, {"R1", "R2", "L1", "L2", "ltr"}},
  };
  for (Case& c : cases) {
    select_resolver(c.primitives, 0.8f, 0.03f)->reorder(c.primitives);
    EXPECT_EQ(contents(c.primitives), c.want) << c.name;
  }
}

TEST(ReadingOrder, RuleAndGutterPlacement) {
  std::vector<model::Primitive> page = two_columns(false);
  // Overlaps both columns by 0.1875: the left column wins the tie.
  page.push_back(testing::line(box(0.25f, 0.05f, 0.5f, 0.0f)));
  // Overlaps the right column more.
  page.push_back(testing::line(box(0.38f, 0.30f, 0.5f, 0.0f)));
  // Entirely inside the gutter (0.4375..0.5625): after all column content, by position.
  page.push_back(testing::rectangle(box(0.45f, 0.01f, 0.1f, 0.5f)));
  page.push_back(testing::rectangle(box(0.44f, 0.00f, 0.02f, 0.5f)));
  ColumnAwareResolver(0.03f, false).reorder(page);
  EXPECT_EQ(contents(page),
            (std::vector<std::string>{"<0.25,0.05>", "L1", "L2", "R1", "R2", "<0.38,0.30>",
                                      "<0.44,0.00>", "<0.45,0.01>"}));
}

TEST(ReadingOrder, LeftoversAlwaysLeftToRight) {
  std::vector<model::Primitive> page = two_columns(true);
  page.push_back(rtl_text("g2", box(0.50f, 0.5f, 0.02f, 0.02f)));
  page.push_back(rtl_text("g1", box(0.45f, 0.5f, 0.01f, 0.02f)));
  // With a gap of 0.005 the two narrow gutter runs form columns of their own, which are too narrow to keep.
  ColumnAwareResolver(0.005f, true).reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"R1", "R2", "L1", "L2", "g1", "g2"}));
}

TEST(ReadingOrder, DetectColumns) {
  struct Case {
    const char* name;
    std::vector<model::BoundingBox> extents;
    std::vector<std::pair<float, float>> want;
  };
  const Case cases[] = {
      {"two wide columns",
       {box(0.05f, 0.1f, 0.40f, 0.1f), box(0.55f, 0.1f, 0.40f, 0.1f)},
       {{0.05f, 0.45f}, {0.55f, 0.95f}}},
      {"start within the gap merges",
       {box(0.1f, 0.1f, 0.3f, 0.1f), box(0.42f, 0.1f, 0.48f, 0.1f)},
       {{0.0f, 1.0f}}},
      {"narrow column dropped",
       {box(0.05f, 0.1f, 0.40f, 0.1f), box(0.60f, 0.1f, 0.04f, 0.1f)},
       {{0.0f, 1.0f}}},
      {"three columns in x order",
       {box(0.70f, 0.1f, 0.2f, 0.1f), box(0.05f, 0.1f, 0.2f, 0.1f), box(0.40f, 0.1f, 0.2f, 0.1f)},
       {{0.05f, 0.25f}, {0.40f, 0.60f}, {0.70f, 0.90f}}},
      {"no text", {}, {{0.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page;
    for (const model::BoundingBox& extent : c.extents)
      page.push_back(text("t", extent));
    const std::vector<Column> columns = ColumnAwareResolver::detect_columns(page, 0.03f);
    ASSERT_EQ(columns.size(), c.want.size()) << c.name;
    for (std::size_t idx = 0; idx < columns.size(); ++idx) {
      EXPECT_FLOAT_EQ(columns[idx].start, c.want[idx].first) << c.name;
      EXPECT_FLOAT_EQ(columns[idx].end, c.want[idx].second) << c.name;
    }
  }
}

TEST(ReadingOrder, SimpleSortIsStableAndTotal) {
  // Equal y: left to right (right to left with rtl); -0 equals +0; NaN coordinates sort last and the
  // sort stays well-defined.
  const float nan = std::nanf("");
  const std::vector<model::Primitive> page = {
      text("nan-y", box(0.1f, nan, 0.1f, 0.02f)),   text("b", box(0.5f, 0.2f, 0.1f, 0.02f)),
      text("a", box(0.1f, 0.2f, 0.1f, 0.02f)),      text("zero+", box(0.3f, 0.0f, 0.1f, 0.02f)),
      text("zero-", box(0.2f, -0.0f, 0.1f, 0.02f)), text("nan-x", box(nan, 0.2f, 0.1f, 0.02f)),
      text("a-twin", box(0.1f, 0.2f, 0.1f, 0.02f)),
  };
  std::vector<model::Primitive> ltr = page;
  SimpleResolver(false).reorder(ltr);
  EXPECT_EQ(contents(ltr),
            (std::vector<std::string>{"zero-", "zero+", "a", "a-twin", "b", "nan-x", "nan-y"}));
  std::vector<model::Primitive> rtl = page;
  SimpleResolver(true).reorder(rtl);
  EXPECT_EQ(contents(rtl),
            (std::vector<std::string>{"zero+", "zero-", "b", "a", "a-twin", "nan-x", "nan-y"}));
}

TEST(ReadingOrder, NanExtentsDoNotBreakColumnDetection) {
  const float nan = std::nanf("");
  std::vector<model::Primitive> page = two_columns(false);
  page.push_back(text("nan", box(nan, 0.5f, 0.1f, 0.02f)));
  page.push_back(text("nan-width", box(0.0625f, 0.6f, nan, 0.02f)));
  const std::vector<Column> columns = ColumnAwareResolver::detect_columns(page, 0.03f);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].end, 0.4375f);  // the NaN end yields to the numeric one
  EXPECT_EQ(columns[1].start, 0.5625f);
  // A NaN bound yields to the column's, so both overlap each column fully: the leftmost wins.
  ColumnAwareResolver(0.03f, false).reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"L1", "L2", "nan", "nan-width", "R1", "R2"}));
}

}  // namespace
}  // namespace kivo::structure

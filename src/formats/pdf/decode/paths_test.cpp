/*
 * Unit tests for vector path handling: classification of path boxes into lines and rectangles, the
 * covered/repeat rules of the merge, a seeded random cross-check of the indexed merge against a
 * brute-force reading of the rule, and conversion of items to primitives in page fractions with a
 * running emission counter.
 */
#include "formats/pdf/decode/paths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::decode::paths {
namespace {

// Every record sits at (100, 200) with no fill or stroke, so only the size and line width vary.
engine::PathRecord record(double width, double height, float line_width = 1.0f) {
  engine::PathRecord path;
  path.box = engine::Box{100.0, 200.0, width, height};
  path.line_width = line_width;
  return path;
}

TEST(PdfPathItems, ClassificationByBox) {
  struct Case {
    const char* name;
    double width, height;
    const char* kind;  // "none", "line", "rect"
    float line_width;  // of the resulting line
  };
  // Traces: 0.3 x 0.4 has long side 0.4 < 0.5, so none; 0.3 x 0.6 is a line of width max(1, 0.3,
  // 0.5) = 1; 100 x 1.5 has width 1.5; 100 x 5 has ratio 0.05, so it is a line of width 5; 100 x
  // 20 has ratio 0.2, so it is a rectangle.
  const Case cases[] = {
      {"too small", 0.3, 0.4, "none", 0.0f},
      {"a speck is a line", 0.3, 0.6, "line", 1.0f},
      {"thin bar", 100.0, 1.5, "line", 1.5f},
      {"flat ratio", 100.0, 5.0, "line", 5.0f},
      {"box", 100.0, 20.0, "rect", 0.0f},
      {"diagonal box is a rectangle", 100.0, 100.0, "rect", 0.0f},
  };
  for (const Case& c : cases) {
    const std::optional<PdfPathItem> item = classify_path_record(record(c.width, c.height));
    const std::string kind = !item                                     ? "none"
                             : std::holds_alternative<LineItem>(*item) ? "line"
                                                                       : "rect";
    EXPECT_EQ(kind, c.kind) << c.name;
    if (item && std::holds_alternative<LineItem>(*item)) {
      EXPECT_FLOAT_EQ(std::get<LineItem>(*item).width, c.line_width) << c.name;
      // The far endpoint uses the signed height added to y = 200.
      EXPECT_FLOAT_EQ(std::get<LineItem>(*item).y1, 200.0f + static_cast<float>(c.height))
          << c.name;
    }
  }
  // A filled path without stroke: a rectangle with a black stroke; the same drawing from the
  // rectangle list keeps its stroke absent.
  engine::PathRecord filled = record(100.0, 20.0);
  filled.fill = engine::Rgb{1.0f, 0.0f, 0.0f};
  const RectItem from_path = std::get<RectItem>(*classify_path_record(filled));
  EXPECT_EQ(from_path.stroke, (Rgb8{0, 0, 0}));
  EXPECT_EQ(from_path.fill, (Rgb8{255, 0, 0}));
  engine::Drawing drawing;
  drawing.kind = engine::Drawing::Kind::Rectangle;
  drawing.box = filled.box;
  drawing.fill = filled.fill;
  // The rectangle record is converted as given, so its missing stroke stays missing.
  EXPECT_FALSE(std::get<RectItem>(rectangle_item(drawing)).stroke.has_value());
}

TEST(PdfPathItems, MergeDropsCoveredAndRepeatedItems) {
  // The kept box spans 0..100 on both axes; the kept line runs along y = 300 from x 0 to 200.
  const PdfPathItem kept = RectItem{0, 0, 100, 100, 1, std::nullopt, Rgb8{0, 0, 0}};
  const PdfPathItem kept_line = LineItem{0, 300, 200, 300, 1, Rgb8{0, 0, 0}};
  struct Case {
    const char* name;
    PdfPathItem item;
    bool survives;
  };
  // At x 40 the overlap is 60 x 100, a share of 0.6, so the item is dropped; at x 50 the share is
  // exactly 0.5, not more, so it stays. A line has zero area and survives unless it repeats a kept
  // line; the reversed line has the same sorted envelope.
  const Case cases[] = {
      {"more than half inside", RectItem{40, 0, 100, 100, 1, {}, {}}, false},
      {"exactly half inside", RectItem{50, 0, 100, 100, 1, {}, {}}, true},
      {"elsewhere", RectItem{500, 500, 10, 10, 1, {}, {}}, true},
      {"a line across a kept box", LineItem{0, 50, 100, 50, 1, {}}, true},
      {"an exact repeat of a kept line", LineItem{200, 300, 0, 300, 1, {}}, false},
  };
  for (const Case& c : cases) {
    const std::vector<PdfPathItem> merged = merge_path_items({kept, kept_line}, {c.item}, {});
    EXPECT_EQ(merged.size(), c.survives ? 3U : 2U) << c.name;
  }
  // Without kept paths every rectangle and line stays, rectangles first.
  const std::vector<PdfPathItem> plain = merge_path_items({}, {kept}, {kept_line});
  ASSERT_EQ(plain.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<RectItem>(plain[0]));
}

// The indexed merge keeps exactly the items a test of every item against every kept box keeps.
TEST(PdfPathItems, IndexedMergeMatchesExhaustiveTest) {
  // A fixed seed keeps the random layout reproducible.
  std::mt19937 random_state(7);
  std::uniform_real_distribution<float> position(0.0f, 300.0f);
  std::uniform_real_distribution<float> size(0.0f, 40.0f);
  // Kind 0 gives a horizontal line whose end is up to 20 pt either side, so some lines are
  // reversed; other items are rectangles up to 40 pt on a side.
  const auto random_item = [&](int kind) -> PdfPathItem {
    const float x = position(random_state);
    const float y = position(random_state);
    if (kind == 0)
      return LineItem{x, y, x + size(random_state) - 20.0f, y, 1.0f, {}};
    return RectItem{x, y, size(random_state), size(random_state), 1.0f, std::nullopt, std::nullopt};
  };
  std::vector<PdfPathItem> kept;
  std::vector<PdfPathItem> extra;
  for (int idx = 0; idx < 400; ++idx)
    kept.push_back(random_item(idx % 2));
  // Every fifth extra item copies a kept one, so exact repeats are exercised.
  for (int idx = 0; idx < 1500; ++idx)
    extra.push_back(idx % 5 == 0 ? kept[static_cast<std::size_t>(idx) % kept.size()]
                                 : random_item(idx % 2));
  // A NaN coordinate and a negative width force the item-side fallback scan; the infinite kept box
  // exercises the unindexed kept boxes.
  extra.push_back(RectItem{std::nanf(""), 1.0f, 2.0f, 3.0f, 1.0f, std::nullopt, std::nullopt});
  extra.push_back(RectItem{50.0f, 50.0f, -30.0f, 10.0f, 1.0f, std::nullopt, std::nullopt});
  kept.push_back(RectItem{10.0f, 10.0f, std::numeric_limits<float>::infinity(), 400.0f, 1.0f,
                          std::nullopt, std::nullopt});

  // The rule as stated: a repeat of a kept box within 0.01, or more than half of the item's area
  // (floored at 0.001) inside a kept box that overlaps it vertically.
  const auto envelope = [](const PdfPathItem& item) -> std::array<float, 4> {
    if (const auto* line = std::get_if<LineItem>(&item)) {
      return {std::min(line->x0, line->x1), std::min(line->y0, line->y1),
              std::max(line->x0, line->x1), std::max(line->y0, line->y1)};
    }
    const auto& rect = std::get<RectItem>(item);
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  };
  const auto clamp0 = [](float value) { return value > 0.0f ? value : 0.0f; };
  // The brute-force result keeps all kept items first, then the surviving extras in input order,
  // matching the merge's output order.
  std::vector<PdfPathItem> want = kept;
  for (const PdfPathItem& item : extra) {
    const auto e = envelope(item);
    bool covered = false;
    for (const PdfPathItem& kept_item : kept) {
      const auto b = envelope(kept_item);
      bool repeat = true;
      for (int side = 0; side < 4; ++side)
        repeat = repeat && std::fabs(e[side] - b[side]) <= 0.01f;
      const float area = std::max((e[2] - e[0]) * (e[3] - e[1]), 0.001f);
      const float overlap = clamp0(std::min(e[2], b[2]) - std::max(e[0], b[0])) *
                            clamp0(std::min(e[3], b[3]) - std::max(e[1], b[1]));
      const bool beside = b[1] > e[3] || b[3] < e[1];
      covered = covered || repeat || (!beside && overlap / area > 0.5f);
    }
    if (!covered)
      want.push_back(item);
  }
  const std::vector<PdfPathItem> merged = merge_path_items(kept, extra, {});
  ASSERT_EQ(merged.size(), want.size());
  EXPECT_LT(merged.size(), kept.size() + extra.size());  // some items were covered
  for (std::size_t idx = 0; idx < merged.size(); ++idx) {
    const auto got = envelope(merged[idx]);
    const auto expected = envelope(want[idx]);
    for (int side = 0; side < 4; ++side) {
      // NaN never equals itself, so NaN coordinates are skipped rather than compared.
      if (!std::isnan(expected[side])) {
        EXPECT_EQ(got[side], expected[side]) << idx;
      }
    }
  }
}

TEST(PdfPathItems, PrimitivesInPageFractions) {
  // Effective US Letter page of 612 x 792 pt.
  const model::PageDimensions letter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};
  const std::vector<PdfPathItem> items = {
      LineItem{0, 396, 612, 396, 6.12f, Rgb8{0, 0, 255}},
      RectItem{0, 0, 306, 396, 1.0f, Rgb8{255, 0, 0}, std::nullopt}};
  // Starting at 7 shows that the counter continues from the caller's value and is advanced once
  // per item.
  std::uint64_t order = 7;
  std::vector<model::Primitive> primitives;
  paths_to_primitives(items, letter, 2, order, primitives);
  ASSERT_EQ(primitives.size(), 2U);
  EXPECT_EQ(primitives[0].emission_order, 7U);
  EXPECT_EQ(primitives[1].emission_order, 8U);
  EXPECT_EQ(order, 9U);
  const auto& line = *primitives[0].kind.get_if<model::PrimitiveKind::Line>();
  // 6.12 / 612 = 0.01, and the line's box takes that as its height.
  EXPECT_FLOAT_EQ(line.width, 0.01f);
  EXPECT_FLOAT_EQ(primitives[0].bbox.height, 0.01f);  // a horizontal line's box is its width high
  EXPECT_EQ(line.color, (model::Color{0, 0, 255, 255}));
  // y = 396 on a 792 pt page flips to 0.5.
  EXPECT_FLOAT_EQ(line.start.y, 0.5f);
  const auto& rect = *primitives[1].kind.get_if<model::PrimitiveKind::Rectangle>();
  EXPECT_EQ(rect.fill, (model::Color{255, 0, 0, 255}));
  EXPECT_FALSE(rect.stroke.has_value());
  // The rectangle spans user y 0..396, the lower half, so after the flip its top is at 0.5 and it
  // is half the page wide and high.
  EXPECT_EQ(primitives[1].bbox, (model::BoundingBox{0.0f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(primitives[1].page, 2U);
}

}  // namespace
}  // namespace kivo::formats::pdf::decode::paths

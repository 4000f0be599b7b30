#include "formats/pdf/decode/paths.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::decode::paths {
namespace {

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
  EXPECT_FALSE(std::get<RectItem>(rectangle_item(drawing)).stroke.has_value());
}

TEST(PdfPathItems, MergeDropsCoveredAndRepeatedItems) {
  const PdfPathItem kept = RectItem{0, 0, 100, 100, 1, std::nullopt, Rgb8{0, 0, 0}};
  const PdfPathItem kept_line = LineItem{0, 300, 200, 300, 1, Rgb8{0, 0, 0}};
  struct Case {
    const char* name;
    PdfPathItem item;
    bool survives;
  };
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

TEST(PdfPathItems, PrimitivesInPageFractions) {
  const model::PageDimensions letter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};
  const std::vector<PdfPathItem> items = {
      LineItem{0, 396, 612, 396, 6.12f, Rgb8{0, 0, 255}},
      RectItem{0, 0, 306, 396, 1.0f, Rgb8{255, 0, 0}, std::nullopt}};
  std::uint64_t order = 7;
  std::vector<model::Primitive> primitives;
  paths_to_primitives(items, letter, 2, order, primitives);
  ASSERT_EQ(primitives.size(), 2U);
  EXPECT_EQ(primitives[0].emission_order, 7U);
  EXPECT_EQ(primitives[1].emission_order, 8U);
  EXPECT_EQ(order, 9U);
  const auto& line = *primitives[0].kind.get_if<model::PrimitiveKind::Line>();
  EXPECT_FLOAT_EQ(line.width, 0.01f);
  EXPECT_FLOAT_EQ(primitives[0].bbox.height, 0.01f);  // a horizontal line's box is its width high
  EXPECT_EQ(line.color, (model::Color{0, 0, 255, 255}));
  EXPECT_FLOAT_EQ(line.start.y, 0.5f);
  const auto& rect = *primitives[1].kind.get_if<model::PrimitiveKind::Rectangle>();
  EXPECT_EQ(rect.fill, (model::Color{255, 0, 0, 255}));
  EXPECT_FALSE(rect.stroke.has_value());
  EXPECT_EQ(primitives[1].bbox, (model::BoundingBox{0.0f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(primitives[1].page, 2U);
}

}  // namespace
}  // namespace kivo::formats::pdf::decode::paths

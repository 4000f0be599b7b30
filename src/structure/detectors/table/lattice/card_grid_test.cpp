#include "structure/detectors/table/lattice/card_grid.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

using structure::testing::box;
using structure::testing::rectangle;

constexpr float kWidth = 0.3f;
constexpr float kHeight = 0.08f;
constexpr float kGutter = 0.005f;

// A stroked box at `x`, `y`, of the card size unless told.
model::Primitive card(float x, float y, float width = kWidth, float height = kHeight) {
  model::Primitive primitive = rectangle(box(x, y, width, height));
  primitive.kind.get_if<model::PrimitiveKind::Rectangle>()->stroke = model::Color{};
  return primitive;
}

// Cards in `rows` rows and `cols` columns, `gap` apart, leaving out the slot `skipped`.
std::vector<model::Primitive> cards(int rows, int cols, float gap, int skipped = -1) {
  std::vector<model::Primitive> page;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (row * cols + col != skipped)
        page.push_back(card(0.05f + col * (kWidth + gap), 0.1f + row * (kHeight + gap)));
    }
  }
  return page;
}

TEST(CardGridTest, BoxesSetApartByNarrowGuttersGiveOneCellEach) {
  std::vector<model::Primitive> page = cards(3, 3, 0.002f);
  // Smaller boxes inside each card (a number box) form a grid of their own, too far apart.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      page.push_back(card(0.05f + col * (kWidth + 0.002f), 0.1f + row * (kHeight + 0.002f),
                          0.08f, 0.02f));
  }
  const std::optional<CardGrid> grid = card_grid(page, kGutter);
  ASSERT_TRUE(grid.has_value());
  ASSERT_EQ(grid->xs.size(), 4u);
  ASSERT_EQ(grid->ys.size(), 4u);
  EXPECT_NEAR(grid->xs.front(), 0.05f, 1e-5f);
  EXPECT_NEAR(grid->xs[1], 0.352f, 1e-5f);
  EXPECT_NEAR(grid->xs.back(), 0.05f + 2 * 0.302f + kWidth, 1e-5f);
  EXPECT_NEAR(grid->ys.back(), 0.1f + 2 * 0.082f + kHeight, 1e-5f);
}

TEST(CardGridTest, NoGridUnlessLikeBoxesFillEverySlotCloseTogether) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
  };
  const std::vector<Case> cases = {
      // Boxes sharing their sides are an ordinary ruled grid.
      {"touching", cards(3, 3, 0.0f)},
      {"gutters wider than the tolerance", cards(3, 3, 0.02f)},
      {"a slot left empty", cards(3, 3, 0.002f, 4)},
      {"one row", cards(1, 4, 0.002f)},
  };
  for (const Case& tested : cases)
    EXPECT_FALSE(card_grid(tested.page, kGutter).has_value()) << tested.name;
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice

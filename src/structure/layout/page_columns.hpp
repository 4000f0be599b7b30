#pragma once
// Blocks of a page set in columns. The page is cut where a gutter runs: a vertical band of white,
// wider than about one em of the body text, that runs beside at least three lines of a column on
// each side, and that horizontal rules do not cross between many of those lines (the rules or the
// grid of cells of a table run across the white between its columns). The rows above and below a
// gutter's run form their own regions (so a full-width title or paragraph keeps the columns above it
// apart from those below it), the rows beside it are cut into the part left and the part right of
// it, and each part is searched again for gutters of its own. The parts that no gutter cuts are the blocks, listed in reading order.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::layout {

class PageColumns {
 public:
  // `max_gutter`: a white band at least this wide (page fractions) is always wide enough to be a
  // gutter; narrower ones count from about one em. `rtl`: the part right of a gutter is read first.
  static PageColumns find(std::span<const model::Primitive> primitives, float max_gutter,
                          bool rtl = false);

  // True when some gutter cut the page.
  bool has_columns() const { return has_columns_; }
  std::size_t block_count() const { return block_count_; }

  // Block of each primitive, by primitive index: a non-blank text primitive with a finite box gets
  // the block it was found in; any other primitive the first block whose box holds its centre, else
  // the first block (in reading order) starting below its centre, else the last block.
  const std::vector<std::size_t>& block_of() const { return block_of_; }

  // The text primitives found in a block (indices), top to bottom (equal tops by index).
  std::span<const std::size_t> block_text(std::size_t block) const;

  // The same columns for the list reordered so that its k-th primitive is the one formerly at
  // order[k] (`order` a permutation of the indices).
  PageColumns permuted(std::span<const std::size_t> order) const;

 private:
  std::vector<std::size_t> block_of_;
  std::vector<std::size_t> text_order_;  // block_text of every block, block after block
  std::vector<std::size_t> block_ends_;  // end of each block's part of text_order_
  std::size_t block_count_ = 0;
  bool has_columns_ = false;
};

}  // namespace kivo::structure::layout

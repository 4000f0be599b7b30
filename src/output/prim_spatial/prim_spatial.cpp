#include "output/prim_spatial/prim_spatial.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/metadata.hpp"
#include "model/primitives.hpp"
#include "output/prim_spatial/blocks.hpp"
#include "output/prim_spatial/render.hpp"
#include "output/prim_spatial/text_ops.hpp"

namespace kivo::output::prim_spatial {
namespace {

// The primitives ordered by page, then emission counter; input order breaks ties. Sorting once
// (instead of scanning every primitive for each page number up to the page count) keeps a
// document that claims billions of pages as cheap as its primitives.
std::vector<const model::Primitive*> in_rendering_order(
    std::span<const model::Primitive> primitives) {
  std::vector<const model::Primitive*> ordered;
  ordered.reserve(primitives.size());
  for (const model::Primitive& primitive : primitives)
    ordered.push_back(&primitive);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const model::Primitive* lhs, const model::Primitive* rhs) {
                     if (lhs->page != rhs->page)
                       return lhs->page < rhs->page;
                     return lhs->emission_order < rhs->emission_order;
                   });
  return ordered;
}

void write_separator(std::uint32_t page_idx, bool markdown, std::string& out) {
  render::ensure_blank_line(out);
  if (markdown) {
    out += "---\n";
  } else {
    out += "--- page " + std::to_string(std::uint64_t{page_idx} + 1) + " ---\n";
  }
  out += '\n';
}

// Calls visit(page_index, that page's primitives in rendering order) for each page in order.
void for_each_page(
    const std::vector<const model::Primitive*>& ordered,
    const std::function<void(std::uint32_t, std::span<const model::Primitive* const>)>& visit) {
  std::size_t first = 0;
  while (first < ordered.size()) {
    const std::uint32_t page_idx = ordered[first]->page;
    std::size_t end = first;
    while (end < ordered.size() && ordered[end]->page == page_idx)
      ++end;
    visit(page_idx, std::span<const model::Primitive* const>(ordered.data() + first, end - first));
    first = end;
  }
}

// Renders one page's primitives, given in rendering order, block by block: only a run of table
// cells is held, to be laid out as one table, and the latest other block, which a block after it
// may continue, so a page of millions of paragraphs never holds their blocks at once.
void render_page(std::span<const model::Primitive* const> page, std::string& out, bool markdown) {
  std::vector<blocks::Block> cells;   // consecutive cell blocks of one region
  std::optional<blocks::Block> open;  // the latest block that is no cell, not yet written
  const auto write_cells = [&] {
    if (!cells.empty())
      render::render_blocks(cells, out, markdown);
    cells.clear();
  };
  const auto write_open = [&] {
    if (open)
      render::render_blocks(std::span<const blocks::Block>(&*open, 1), out, markdown);
    open.reset();
  };
  for (const model::Primitive* primitive : page) {
    std::optional<blocks::Block> block = blocks::block_of(*primitive);
    if (!block)
      continue;
    if (open && blocks::joins(*open, *block)) {
      blocks::join(*open, std::move(*block));
      continue;
    }
    write_open();
    if (block->cell) {
      if (!cells.empty() && cells.back().region != block->region)
        write_cells();
      cells.push_back(std::move(*block));
      continue;
    }
    write_cells();
    open = std::move(block);
  }
  write_open();
  write_cells();
}

// The rendered text's trailing white space removed and one "\n" added, unless it is empty.
void finish(std::string& out) {
  text_ops::trim_end_in_place(out);
  if (!out.empty())
    out += '\n';
}

}  // namespace

std::string render_impl(std::span<const model::Primitive> primitives, std::uint32_t /*page_count*/,
                        bool markdown) {
  std::string out;
  for_each_page(in_rendering_order(primitives),
                [&](std::uint32_t page_idx, std::span<const model::Primitive* const> page) {
                  if (page_idx > 0)
                    write_separator(page_idx, markdown, out);
                  render_page(page, out, markdown);
                });
  finish(out);
  return out;
}

void render_each_page(std::span<const model::Primitive> primitives, bool markdown,
                      const std::function<void(std::uint32_t, std::string)>& visit) {
  for_each_page(in_rendering_order(primitives),
                [&](std::uint32_t page_idx, std::span<const model::Primitive* const> page) {
                  std::string out;
                  render_page(page, out, markdown);
                  finish(out);
                  visit(page_idx, std::move(out));
                });
}

void BlockCollector::add(model::Primitive primitive) {
  std::optional<blocks::Block> block = blocks::block_of(primitive);
  if (!block)
    return;
  blocks_.push_back(std::move(*block));
  pages_.push_back(primitive.page);
  orders_.push_back(primitive.emission_order);
}

void BlockCollector::expect(std::size_t count) {
  blocks_.reserve(blocks_.size() + count);
  pages_.reserve(pages_.size() + count);
  orders_.reserve(orders_.size() + count);
}

void BlockCollector::roll_back(std::size_t mark) {
  if (mark >= blocks_.size())
    return;
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(mark), blocks_.end());
  pages_.resize(mark);
  orders_.resize(mark);
}

namespace {

// Puts the blocks in rendering order (page, then emission counter, arrival order breaking ties)
// in place: the order of indices is sorted, then followed cycle by cycle, so no second list of
// blocks is made.
void sort_for_rendering(std::vector<blocks::Block>& blocks, std::vector<std::uint32_t>& pages,
                        std::vector<std::uint64_t>& orders) {
  const auto less = [&](std::size_t lhs, std::size_t rhs) {
    return pages[lhs] != pages[rhs] ? pages[lhs] < pages[rhs] : orders[lhs] < orders[rhs];
  };
  bool sorted = true;
  for (std::size_t idx = 1; idx < blocks.size() && sorted; ++idx)
    sorted = !less(idx, idx - 1);
  if (sorted)
    return;
  std::vector<std::size_t> source(blocks.size());
  std::iota(source.begin(), source.end(), std::size_t{0});
  std::stable_sort(source.begin(), source.end(), less);
  // source[k]: the block that belongs at position k.
  for (std::size_t start = 0; start < source.size(); ++start) {
    if (source[start] == start)
      continue;
    blocks::Block block = std::move(blocks[start]);
    const std::uint32_t page = pages[start];
    const std::uint64_t order = orders[start];
    std::size_t hole = start;
    while (source[hole] != start) {
      const std::size_t next = source[hole];
      blocks[hole] = std::move(blocks[next]);
      pages[hole] = pages[next];
      orders[hole] = orders[next];
      source[hole] = hole;
      hole = next;
    }
    blocks[hole] = std::move(block);
    pages[hole] = page;
    orders[hole] = order;
    source[hole] = hole;
  }
}

// Joins each block that continues the one before it into that one (see blocks::join), in place;
// gives the number of blocks left at the front of `page`.
std::size_t join_continuing(std::span<blocks::Block> page) {
  std::size_t kept = 0;
  for (std::size_t idx = 0; idx < page.size(); ++idx) {
    if (kept > 0 && blocks::joins(page[kept - 1], page[idx])) {
      blocks::join(page[kept - 1], std::move(page[idx]));
    } else {
      if (kept != idx)
        page[kept] = std::move(page[idx]);
      ++kept;
    }
  }
  return kept;
}

}  // namespace

void BlockCollector::render_each_page(
    bool markdown, const std::function<void(std::uint32_t, std::string)>& visit) && {
  sort_for_rendering(blocks_, pages_, orders_);
  orders_ = {};
  std::size_t first = 0;
  while (first < blocks_.size()) {
    const std::uint32_t page_idx = pages_[first];
    std::size_t end = first;
    while (end < blocks_.size() && pages_[end] == page_idx)
      ++end;
    std::string out;
    const std::size_t kept = join_continuing(std::span(blocks_).subspan(first, end - first));
    render::render_blocks(std::span<const blocks::Block>(blocks_).subspan(first, kept), out,
                          markdown);
    finish(out);
    visit(page_idx, std::move(out));
    first = end;
  }
}

std::string render_text(std::span<const model::Primitive> primitives,
                        const model::DocumentMetadata& metadata) {
  return render_impl(primitives, metadata.page_count, false);
}

std::string render_markdown(std::span<const model::Primitive> primitives,
                            const model::DocumentMetadata& metadata) {
  return render_impl(primitives, metadata.page_count, true);
}

}  // namespace kivo::output::prim_spatial

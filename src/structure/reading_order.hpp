#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "model/primitives.hpp"
#include "structure/layout/page_columns.hpp"

namespace kivo::structure {

// Puts one page's primitives into reading order. Chosen per page by select_resolver, then discarded.
class ReadingOrderResolver {
 public:
  virtual ~ReadingOrderResolver() = default;
  // "tagged", "simple" or "column-aware".
  virtual std::string_view name() const = 0;
  // Permutes the list in place; nothing else about a primitive changes.
  virtual void reorder(std::vector<model::Primitive>& primitives) const = 0;
};

// Keeps the reader's emission order.
class TaggedOrderResolver final : public ReadingOrderResolver {
 public:
  std::string_view name() const override { return "tagged"; }
  void reorder(std::vector<model::Primitive>& primitives) const override;
};

// Top to bottom; text items that share a line (overlapping vertically by more than half the smaller
// height) left to right, or right to left when `rtl`.
class SimpleResolver final : public ReadingOrderResolver {
 public:
  explicit SimpleResolver(bool rtl) : rtl_(rtl) {}
  // With the search for columns already run over the list that reorder will be given (and finding
  // none): its top-to-bottom order is reused.
  SimpleResolver(bool rtl, layout::PageColumns columns) : rtl_(rtl), columns_(std::move(columns)) {}
  std::string_view name() const override { return "simple"; }
  void reorder(std::vector<model::Primitive>& primitives) const override;
  bool rtl() const { return rtl_; }

 private:
  bool rtl_;
  std::optional<layout::PageColumns> columns_;
};

// Reads a page in horizontal bands from the top; a band set in columns (layout::PageColumns) is read
// column by column (right to left when `rtl`), each column in the line order of SimpleResolver.
class ColumnAwareResolver final : public ReadingOrderResolver {
 public:
  ColumnAwareResolver(float min_column_gap, bool rtl)
      : min_column_gap_(min_column_gap), rtl_(rtl) {}
  // With the columns already found over the list that reorder will be given.
  ColumnAwareResolver(float min_column_gap, bool rtl, layout::PageColumns columns)
      : min_column_gap_(min_column_gap), rtl_(rtl), columns_(std::move(columns)) {}
  std::string_view name() const override { return "column-aware"; }
  void reorder(std::vector<model::Primitive>& primitives) const override;
  // reorder, returning the page's columns for the reordered list.
  layout::PageColumns reorder_with_columns(std::vector<model::Primitive>& primitives) const;
  float min_column_gap() const { return min_column_gap_; }
  bool rtl() const { return rtl_; }

 private:
  float min_column_gap_;
  bool rtl_;
  std::optional<layout::PageColumns> columns_;
};

// Share of the page's content that carries at least one hint: of its text and images, or of all
// its primitives when it has neither. The rules and boxes a page draws carry no hints in any
// format, so they do not count: a tagged page of framed boxes and underlined links is as covered
// as its text. NaN for an empty page.
float hint_coverage(std::span<const model::Primitive> primitives);

// Tagged order when hint_coverage reaches hint_coverage_threshold, the page is empty or the reader
// laid it all on a sheet's grid; otherwise column-aware when the page has a band set in columns,
// else simple, right-to-left when more text runs are RTL than LTR.
std::unique_ptr<ReadingOrderResolver> select_resolver(std::span<const model::Primitive> primitives,
                                                      float hint_coverage_threshold,
                                                      float min_column_gap);

}  // namespace kivo::structure

#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"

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

// Stable sort top to bottom, then left to right (right to left when `rtl`).
class SimpleResolver final : public ReadingOrderResolver {
 public:
  explicit SimpleResolver(bool rtl) : rtl_(rtl) {}
  std::string_view name() const override { return "simple"; }
  void reorder(std::vector<model::Primitive>& primitives) const override;
  bool rtl() const { return rtl_; }

 private:
  bool rtl_;
};

// An interval [start, end] of x positions, page fractions.
struct Column {
  float start = 0.0f;
  float end = 0.0f;
};

// Reads a page column by column (right to left when `rtl`), each column in position order, followed by
// the primitives that overlap no column.
class ColumnAwareResolver final : public ReadingOrderResolver {
 public:
  ColumnAwareResolver(float min_column_gap, bool rtl)
      : min_column_gap_(min_column_gap), rtl_(rtl) {}
  std::string_view name() const override { return "column-aware"; }
  void reorder(std::vector<model::Primitive>& primitives) const override;
  float min_column_gap() const { return min_column_gap_; }
  bool rtl() const { return rtl_; }

  // Text columns of the page in ascending x: at least two, or the single column (0.0, 1.0).
  // min_column_gap in page fractions.
  static std::vector<Column> detect_columns(std::span<const model::Primitive> primitives,
                                            float min_column_gap);

 private:
  float min_column_gap_;
  bool rtl_;
};

// Tagged order when the share of hinted primitives reaches hint_coverage_threshold (or the page is
// empty); otherwise simple or column-aware, right-to-left when more text runs are RTL than LTR.
std::unique_ptr<ReadingOrderResolver> select_resolver(std::span<const model::Primitive> primitives,
                                                      float hint_coverage_threshold,
                                                      float min_column_gap);

}  // namespace kivo::structure

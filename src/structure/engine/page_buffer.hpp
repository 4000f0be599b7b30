#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/geometry.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"
#include "structure/engine/font_histogram.hpp"
#include "structure/engine/page_flush.hpp"
#include "structure/engine/structure_config.hpp"

namespace kivo::structure::engine {

// Name of the logger (spdlog) that receives the buffer's warning-level records. Its level is off unless a
// caller turns it on: spdlog::get(kBufferLoggerName)->set_level(spdlog::level::warn).
inline constexpr const char* kBufferLoggerName = "kivo::structure::buffer";

// Cuts a document's primitive stream (in emission order) into pages. Holds one page at a time, records
// every text size in a document-wide font histogram, and reports an over-full page and a page number that
// goes backwards as warnings (the primitive is kept in both cases).
class PageBuffer {
 public:
  explicit PageBuffer(StructureConfig config);
  // A buffer with the default settings.
  static PageBuffer with_defaults();

  // Adds one primitive; returns the previous page when the primitive belongs to a later one. A primitive
  // of an earlier page is kept on the current page with an "Out-of-order page number" warning.
  std::optional<PageFlush> ingest(model::Primitive primitive);
  // What ingest() does (page cut, warnings, font histogram) without keeping the primitive: the
  // caller keeps the primitives in arrival order and reads each page from them, since every page
  // is a run of consecutive arrivals. The pages handed out have an empty list.
  std::optional<PageFlush> ingest_kept_elsewhere(const model::Primitive& primitive);
  // Appends to the current page without looking at the primitive's page number.
  void push(model::Primitive primitive);
  // Ends the buffer: the last page when it holds at least one primitive. Warnings not taken are lost.
  std::optional<PageFlush> finish() &&;

  const FontHistogram& font_histogram() const { return font_histogram_; }
  const std::vector<model::Warning>& warnings() const { return warnings_; }
  // Moves the warnings out, leaving the list empty.
  std::vector<model::Warning> take_warnings();

  const StructureConfig& config() const { return config_; }
  std::size_t total_pushed() const { return total_pushed_; }
  std::size_t largest_page() const { return largest_page_; }
  std::uint32_t current_page() const { return current_page_; }
  std::uint32_t pages_flushed() const { return pages_flushed_; }
  bool started() const { return started_; }

 private:
  // The page buffered so far. With more pages to come the buffer keeps room for as many
  // primitives again; after the last page it keeps none.
  PageFlush flush_current(bool more_pages);
  // The page cut of ingest(): starts the first page, hands out the current page when `page` is a
  // later one, warns when it is an earlier one.
  std::optional<PageFlush> cut_before(std::uint32_t page);
  // push() without the append: the over-full warning, the histogram and the count.
  void record(const model::Primitive& primitive);

  std::vector<model::Primitive> primitives_;
  std::vector<model::Warning> warnings_;
  std::optional<model::PageDimensions> page_dimensions_;
  StructureConfig config_;
  FontHistogram font_histogram_;
  std::size_t kept_elsewhere_ = 0;  // primitives of the current page the caller keeps
  std::size_t total_pushed_ = 0;
  std::size_t largest_page_ = 0;
  std::uint32_t current_page_ = 0;
  std::uint32_t pages_flushed_ = 0;
  bool started_ = false;
};

}  // namespace kivo::structure::engine

#pragma once
// Phase timing of the layout renderers and its table on standard error.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kivo::output::spatial {

// Timing of the plain-text pipeline: microseconds per phase, and the page count the library reported (0 on failure).
struct SpatialProfile {
  std::uint64_t pdf_parse = 0;
  std::uint64_t page_count_us = 0;
  std::uint64_t extract_chars = 0;
  std::uint64_t annotations = 0;
  std::uint64_t word_grouping = 0;
  std::uint64_t link_matching = 0;
  std::uint64_t coord_normalize = 0;
  std::uint64_t placement = 0;
  std::uint64_t rules_extract = 0;
  std::uint64_t grid_render = 0;
  std::size_t page_count = 0;

  // The timing table, as print_stderr writes it.
  std::string table() const;
  // Writes the table to standard error.
  void print_stderr() const;
};

namespace profile {

struct Phase {
  std::string_view label;
  std::uint64_t micros = 0;
};

// Header "┌─ Profile (<title>)" with the page count and total, then one line per phase with its milliseconds and share.
std::string format_table(std::string_view title, std::size_t page_count,
                         std::span<const Phase> phases);

void write_stderr(const std::string& table);

// Adds the time since start, in whole microseconds, to micros.
inline void add_elapsed(std::uint64_t& micros, std::chrono::steady_clock::time_point start) {
  micros += static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
}

}  // namespace profile
}  // namespace kivo::output::spatial

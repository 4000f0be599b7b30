// Throughput of the structure engine's per-page plumbing on generated pages: page buffering, reading
// order, line grouping, visual lines and the table-likeness test.
// Usage: structure_page_bench [pages=200] [words_per_page=2000]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/primitives.hpp"
#include "structure/engine/page_buffer.hpp"
#include "structure/layout/line_grouping.hpp"
#include "structure/reading_order.hpp"
#include "structure/visual_lines/tableish.hpp"
#include "structure/visual_lines/visual_lines.hpp"

namespace {

using namespace kivo;

// A two-column page of short words, 8 words per row, plus a vertical rule in the gutter; emitted in a
// scrambled order so the sorts have work to do.
std::vector<model::Primitive> make_page(std::uint32_t page, std::size_t words) {
  std::vector<model::Primitive> primitives;
  // One extra slot is reserved for the vertical rule appended after the words.
  primitives.reserve(words + 1);
  const std::size_t per_row = 8;
  // Ceiling division: 2000 words give 250 rows, and 10 words give 2.
  const std::size_t rows = (words + per_row - 1) / per_row;
  for (std::size_t idx = 0; idx < words; ++idx) {
    // This walks the word slots out of order. Because 7919 is prime, it is a permutation of
    // 0..words-1 unless words is a multiple of 7919, in which case slots repeat.
    const std::size_t scrambled = (idx * 7919) % words;
    const std::size_t row = scrambled / per_row;
    const std::size_t col = scrambled % per_row;
    // Row slots 4..7 go to the right-hand column and slots 0..3 to the left.
    const bool right = col >= per_row / 2;
    model::primitive_kind::Text text;
    text.content = "word" + std::to_string(scrambled % 97);
    text.font_size = 10.0f;
    model::Primitive primitive;
    primitive.kind = std::move(text);
    // Logical rows are paired into bands, so each band holds two rows, as seen in row / 2 below.
    // For example, 250 rows give 0.9 / 126, about 0.0071 per band.
    const float row_height = 0.9f / static_cast<float>(rows / 2 + 1);
    // Left words start at 0.05, 0.15, 0.25 and 0.35, and right words at 0.55 to 0.85. With width
    // 0.08 this leaves a gutter from 0.43 to 0.55 around the rule at x 0.5.
    primitive.bbox.x = (right ? 0.55f : 0.05f) + 0.1f * static_cast<float>(col % (per_row / 2));
    // Odd rows sit 0.0001 lower than their even partner, so the two rows of a band are nearly but
    // not exactly on the same baseline.
    primitive.bbox.y =
        0.05f + row_height * static_cast<float>(row / 2) + (row % 2 == 0 ? 0.0f : 0.0001f);
    primitive.bbox.width = 0.08f;
    primitive.bbox.height = row_height * 0.8f;
    primitive.page = page;
    // This keeps the scrambled emission sequence, not the visual position.
    primitive.emission_order = idx;
    primitives.push_back(std::move(primitive));
  }
  // The rule is a vertical Line from y 0.05 to 0.95 at x 0.5, with zero width and its other fields
  // left at their defaults.
  model::Primitive rule;
  rule.kind = model::primitive_kind::Line{};
  rule.bbox.x = 0.5f;
  rule.bbox.y = 0.05f;
  rule.bbox.height = 0.9f;
  rule.page = page;
  primitives.push_back(std::move(rule));
  return primitives;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // strtoul yields 0 for a non-numeric argument.
  const std::size_t pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const std::size_t words = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
  std::vector<model::Primitive> stream;
  for (std::size_t page = 0; page < pages; ++page) {
    for (model::Primitive& primitive : make_page(static_cast<std::uint32_t>(page), words)) {
      stream.push_back(std::move(primitive));
    }
  }
  // The total is pages * (words + 1), since each page adds its rule.
  const std::size_t total = stream.size();

  double buffer_s = 0, order_s = 0, lines_s = 0, visual_s = 0;
  std::size_t rows_seen = 0, lines_seen = 0, tables = 0;
  structure::engine::PageBuffer buffer = structure::engine::PageBuffer::with_defaults();
  // Each flushed page goes through three timed stages, which add to the totals captured by
  // reference. The stages share flush.primitives, so later stages see the reordered sequence.
  auto process = [&](structure::engine::PageFlush flush) {
    auto start = std::chrono::steady_clock::now();
    // The resolver reorders the page's primitives in place.
    structure::select_resolver(flush.primitives, 0.8f, 0.03f)->reorder(flush.primitives);
    order_s += seconds_since(start);

    start = std::chrono::steady_clock::now();
    std::vector<structure::layout::TextSpan> spans;
    // Span indices refer to positions after reordering. Non-text primitives such as the rule are
    // skipped.
    for (std::size_t idx = 0; idx < flush.primitives.size(); ++idx) {
      const auto* text = flush.primitives[idx].text();
      if (text == nullptr)
        continue;
      spans.push_back(
          {text->content, idx, flush.primitives[idx].bbox, text->font_size, false, false});
    }
    // Only the number of lines is kept, using the default grouping settings.
    lines_seen += structure::layout::group_spans_into_lines(spans, {}).size();
    lines_s += seconds_since(start);

    start = std::chrono::steady_clock::now();
    const auto metrics = structure::visual_lines::PageMetrics::from_primitives(flush.primitives);
    const auto rows = structure::visual_lines::group_visual_lines(flush.primitives, metrics);
    if (structure::visual_lines::looks_like_table(rows, 3, 0.02f))
      ++tables;
    rows_seen += rows.size();
    visual_s += seconds_since(start);
  };
  // Only the ingest call itself is timed. Per-page processing triggered by a completed page is
  // timed separately.
  for (model::Primitive& primitive : stream) {
    const auto start = std::chrono::steady_clock::now();
    auto flush = buffer.ingest(std::move(primitive));
    buffer_s += seconds_since(start);
    if (flush)
      process(std::move(*flush));
  }
  // The buffer is consumed here, and it hands back the last page if one is still buffered.
  if (auto last = std::move(buffer).finish())
    process(std::move(*last));

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Primitives are counted in millions for the Mprim/s rate.
  const double mp = static_cast<double>(total) / 1e6;
  std::printf("pages %zu, primitives %zu (%zu per page)\n", pages, total, words + 1);
  std::printf("page buffer     %8.3f s  %8.1f Mprim/s\n", buffer_s, mp / buffer_s);
  std::printf("reading order   %8.3f s  %8.1f pages/s\n", order_s,
              static_cast<double>(pages) / order_s);
  std::printf("line grouping   %8.3f s  %8.1f pages/s  (%zu lines)\n", lines_s,
              static_cast<double>(pages) / lines_s, lines_seen);
  std::printf("visual lines    %8.3f s  %8.1f pages/s  (%zu rows, %zu table-like pages)\n",
              visual_s, static_cast<double>(pages) / visual_s, rows_seen, tables);
  std::printf("peak RSS        %8.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

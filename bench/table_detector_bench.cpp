// Throughput of the table detector on generated pages: ordinary ruled tables, a ruleless column
// table, a page-filling 100 x 100 rule grid with a word in every cell, and a page of short crosses
// at every point of a 150 x 150 grid (the worst case of the cell search, stopped by its budget).
// Usage: table_detector_bench [pages=200]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/primitives.hpp"
#include "model/str_cat.hpp"
#include "structure/detectors/table/table_detector.hpp"

namespace {

using namespace kivo;
using structure::detectors::DetectedHint;
using structure::detectors::DetectionContext;
using structure::detectors::table::TableDetector;

model::Primitive word(std::string content, float x, float y, float width, float height) {
  model::primitive_kind::Text text;
  text.content = std::move(content);
  text.font_size = 9.0f;
  model::Primitive primitive;
  primitive.kind = std::move(text);
  primitive.bbox = {x, y, width, height};
  return primitive;
}

model::Primitive rule(float x1, float y1, float x2, float y2) {
  model::primitive_kind::Line line;
  line.start = {x1, y1};
  line.end = {x2, y2};
  line.width = 0.001f;
  model::Primitive primitive;
  primitive.kind = line;
  primitive.bbox = {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
  return primitive;
}

// A rows x cols grid of rules filling [left, left + width] x [top, top + height], with a word in
// every cell when `words` is set.
std::vector<model::Primitive> grid_page(std::size_t rows, std::size_t cols, float left, float top,
                                        float width, float height, bool words, bool ruled) {
  std::vector<model::Primitive> page;
  const float row_h = height / static_cast<float>(rows);
  const float col_w = width / static_cast<float>(cols);
  if (ruled) {
    for (std::size_t row = 0; row <= rows; ++row) {
      const float y = top + row_h * static_cast<float>(row);
      page.push_back(rule(left, y, left + width, y));
    }
    for (std::size_t col = 0; col <= cols; ++col) {
      const float x = left + col_w * static_cast<float>(col);
      page.push_back(rule(x, top, x, top + height));
    }
  }
  if (words) {
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t col = 0; col < cols; ++col) {
        page.push_back(word(model::str_cat("v", std::to_string((row * 31 + col) % 1000)),
                            left + col_w * (static_cast<float>(col) + 0.1f),
                            top + row_h * (static_cast<float>(row) + 0.2f), col_w * 0.6f,
                            row_h * 0.5f));
      }
    }
  }
  return page;
}

// Short crosses at every point of an n x n grid: every crossing exists but no cell side is covered,
// the worst case of the cell search.
std::vector<model::Primitive> crosses_page(std::size_t n) {
  std::vector<model::Primitive> page;
  const float step = 0.9f / static_cast<float>(n);
  for (std::size_t row = 0; row < n; ++row) {
    for (std::size_t col = 0; col < n; ++col) {
      const float x = 0.05f + step * static_cast<float>(col);
      const float y = 0.05f + step * static_cast<float>(row);
      page.push_back(rule(x - step * 0.2f, y, x + step * 0.2f, y));
      page.push_back(rule(x, y - step * 0.2f, x, y + step * 0.2f));
    }
  }
  page.push_back(word("inside", 0.4f, 0.4f, 0.05f, 0.01f));
  return page;
}

// Full-width horizontal rules crossed by short vertical ticks only: the densest form grid the
// default settings still see as crossings without covered sides (ticks longer than the minimum
// edge length, apart by more than the join tolerance).
std::vector<model::Primitive> ticks_page(std::size_t n) {
  std::vector<model::Primitive> page;
  const float step = 0.9f / static_cast<float>(n);
  for (std::size_t row = 0; row < n; ++row) {
    const float y = 0.05f + step * static_cast<float>(row);
    page.push_back(rule(0.04f, y, 0.96f, y));
    for (std::size_t col = 0; col < n; ++col) {
      const float x = 0.05f + step * static_cast<float>(col);
      page.push_back(rule(x, y - 0.006f, x, y + 0.006f));
    }
  }
  page.push_back(word("inside", 0.4f, 0.41f, 0.05f, 0.01f));
  return page;
}

struct Run {
  double seconds = 0;
  std::size_t hints = 0;
  std::size_t warnings = 0;
};

Run run(const TableDetector& detector, const std::vector<model::Primitive>& page,
        std::size_t repeats) {
  Run result;
  std::vector<model::Warning> warnings;
  DetectionContext context;
  context.warnings = &warnings;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t idx = 0; idx < repeats; ++idx) {
    const std::vector<DetectedHint> hints = detector.detect(page, context);
    result.hints += hints.size();
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.warnings = warnings.size();
  return result;
}

void report(const char* what, const Run& result, std::size_t repeats, std::size_t primitives) {
  std::printf("%-34s %6zu pages %8.3f s %10.1f pages/s %9.2f Mprim/s  hints %zu  warnings %zu\n",
              what, repeats, result.seconds, static_cast<double>(repeats) / result.seconds,
              static_cast<double>(primitives * repeats) / result.seconds / 1e6, result.hints,
              result.warnings);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const TableDetector detector;

  const auto ruled = grid_page(30, 6, 0.1f, 0.1f, 0.8f, 0.8f, true, true);
  report("ruled 30 x 6 table", run(detector, ruled, pages), pages, ruled.size());

  const auto ruleless = grid_page(30, 5, 0.1f, 0.1f, 0.8f, 0.8f, true, false);
  report("ruleless 30 x 5 table", run(detector, ruleless, pages), pages, ruleless.size());

  const std::size_t grid_pages = pages / 20 + 1;
  const auto dense = grid_page(100, 100, 0.02f, 0.02f, 0.96f, 0.96f, true, true);
  report("100 x 100 rule grid, words", run(detector, dense, grid_pages), grid_pages, dense.size());

  const auto bare = grid_page(100, 100, 0.02f, 0.02f, 0.96f, 0.96f, false, true);
  report("100 x 100 rule grid, no words", run(detector, bare, grid_pages), grid_pages, bare.size());

  const auto ticks = ticks_page(50);
  report("50 x 50 rules with ticks", run(detector, ticks, grid_pages), grid_pages, ticks.size());

  // Fine settings make short crosses count as rules; the search stops at its budget.
  TableDetector fine;
  fine.settings.edge_config.min_edge_length = 0.002f;
  fine.settings.edge_config.snap_tolerance = 0.001f;
  fine.settings.edge_config.join_tolerance = 0.001f;
  fine.settings.intersection_tolerance = 0.001f;
  const auto crosses = crosses_page(150);
  report("150 x 150 crosses, fine settings", run(fine, crosses, grid_pages), grid_pages,
         crosses.size());

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

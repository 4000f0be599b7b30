// Throughput of the structure engine on generated documents: a markup-rich one (every primitive
// hinted, as from DOCX or HTML: sections, headings, paragraphs, lists and a table running across
// pages) and a sparse one (no hints: reading order by position, visual lines, page numbers).
// Usage: structure_engine_bench [pages=400] [repetitions=3]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/decoder.hpp"
#include "structure/engine/structure_engine.hpp"

namespace {

using kivo::model::HintKind;
using kivo::model::Primitive;
using kivo::model::SemanticHint;

constexpr int kLinesPerPage = 60;

Primitive text_at(std::string content, std::uint32_t page, float x, float y, float width) {
  Primitive primitive;
  kivo::model::PrimitiveKind::Text payload;
  payload.content = std::move(content);
  payload.font_size = 10.0f;
  primitive.kind = std::move(payload);
  primitive.bbox = {x, y, width, 0.012f};
  primitive.page = page;
  return primitive;
}

Primitive with(Primitive primitive, HintKind kind) {
  return std::move(primitive).with_hint(SemanticHint::from_format(std::move(kind)));
}

// Per page: a section with a heading, paragraph lines, a list, and table rows that continue the
// table of the previous page (continuation hints), then the section end and a footer.
std::vector<Primitive> hinted_document(std::uint32_t pages) {
  std::vector<Primitive> out;
  std::uint32_t row = 0;
  for (std::uint32_t page = 0; page < pages; ++page) {
    out.push_back(with(text_at("", page, 0.1f, 0.05f, 0.1f),
                       HintKind::SectionStart{"Part " + std::to_string(page)}));
    out.push_back(with(text_at("Part " + std::to_string(page), page, 0.1f, 0.06f, 0.3f),
                       HintKind::Heading{1}));
    for (int line = 0; line < kLinesPerPage; ++line) {
      const float y = 0.08f + 0.013f * static_cast<float>(line);
      if (line < 20) {
        out.push_back(text_at("body text of the paragraph that runs on " + std::to_string(line),
                              page, 0.1f, y, 0.8f));
      } else if (line < 30) {
        out.push_back(with(text_at("\u2022 item " + std::to_string(line), page, 0.12f, y, 0.5f),
                           HintKind::ListItem{0, false, 0}));
      } else {
        for (std::uint32_t col = 0; col < 3; ++col) {
          out.push_back(with(
              text_at("cell " + std::to_string(row) + "." + std::to_string(col), page,
                      0.1f + 0.3f * static_cast<float>(col), y, 0.25f),
              HintKind::TableCellContinuation{static_cast<std::uint32_t>(line - 30), col, 1, 1}));
        }
        ++row;
      }
    }
    out.push_back(with(text_at("", page, 0.1f, 0.9f, 0.1f), HintKind::SectionEnd{}));
    out.push_back(
        with(text_at(std::to_string(page + 1), page, 0.5f, 0.95f, 0.02f), HintKind::PageFooter{}));
  }
  return out;
}

// Per page: rows of two runs (label and value) without any hint, and a page number.
std::vector<Primitive> sparse_document(std::uint32_t pages) {
  std::vector<Primitive> out;
  for (std::uint32_t page = 0; page < pages; ++page) {
    for (int line = 0; line < kLinesPerPage; ++line) {
      const float y = 0.05f + 0.014f * static_cast<float>(line);
      out.push_back(text_at("Label " + std::to_string(line), page, 0.1f, y, 0.2f));
      out.push_back(text_at("value " + std::to_string(line * 7), page, 0.6f, y, 0.2f));
    }
    out.push_back(text_at(std::to_string(page + 1), page, 0.5f, 0.95f, 0.02f));
  }
  return out;
}

void run(const char* name, const std::vector<Primitive>& primitives, std::uint32_t pages,
         int repetitions) {
  const kivo::structure::engine::StructureEngine engine;
  double best = 1e300;
  std::size_t nodes = 0;
  for (int rep = 0; rep < repetitions; ++rep) {
    kivo::model::DecodeResult decoded;
    decoded.primitives = primitives;  // copied outside the timed region
    const auto start = std::chrono::steady_clock::now();
    const auto result = engine.structure(std::move(decoded));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    nodes = result.root.node_count();
    if (nodes < pages) {
      std::fprintf(stderr, "%s: unexpected tree of %zu nodes\n", name, nodes);
      std::exit(1);
    }
  }
  std::printf(
      "%-8s %6u pages %8zu primitives %8zu nodes  best %8.3f ms  %9.0f pages/s  %11.0f "
      "primitives/s\n",
      name, pages, primitives.size(), nodes, best * 1e3, pages / best,
      static_cast<double>(primitives.size()) / best);
}

}  // namespace

int main(int argc, char** argv) {
  const auto pages =
      static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 400);
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::vector<Primitive> hinted = hinted_document(pages);
  const std::vector<Primitive> sparse = sparse_document(pages);
  run("hinted", hinted, pages, repetitions);
  run("sparse", sparse, pages, repetitions);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %.1f MiB (inputs included)\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

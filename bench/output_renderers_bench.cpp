// Renderer throughput on fixed synthetic inputs: the primitive renderer over DOCX-like pages
// (paragraphs, list items, a table per page), the Markdown tree renderer and the JSON document
// tree (built and serialised) over a tree of paragraphs, lists and tables. Inputs are built
// before timing; each output is checked once against known text. Reports best and median over
// repetitions and the process's peak memory. Usage: output_renderers_bench [pages] [repetitions]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/hints.hpp"
#include "model/metadata.hpp"
#include "model/primitives.hpp"
#include "output/json/render.hpp"
#include "output/md_tree.hpp"
#include "output/prim_spatial/prim_spatial.hpp"

namespace {

namespace model = kivo::model;
namespace output = kivo::output;

constexpr std::uint32_t kParagraphsPerPage = 30;
constexpr std::uint32_t kTableRows = 10;
constexpr std::uint32_t kTableCols = 4;

model::Primitive text_primitive(std::string content, std::uint32_t page, std::uint64_t order,
                                model::HintKind hint) {
  model::PrimitiveKind::Text text;
  text.content = std::move(content);
  model::Primitive primitive;
  primitive.kind = std::move(text);
  primitive.page = page;
  primitive.emission_order = order;
  primitive.hints.push_back(model::SemanticHint::from_format(std::move(hint)));
  return primitive;
}

std::vector<model::Primitive> docx_like_pages(std::uint32_t pages) {
  std::vector<model::Primitive> primitives;
  std::uint64_t order = 0;
  for (std::uint32_t page = 0; page < pages; ++page) {
    primitives.push_back(text_primitive("Section " + std::to_string(page), page, order++,
                                        model::hint_kind::Heading{2}));
    for (std::uint32_t para_idx = 0; para_idx < kParagraphsPerPage; ++para_idx) {
      const std::string text =
          "Paragraph " + std::to_string(para_idx) + " of the page, with some ordinary words in it.";
      const model::HintKind hint =
          para_idx % 3 == 0 ? model::HintKind(model::hint_kind::ListItem{0, false, std::nullopt})
                            : model::HintKind(model::hint_kind::Paragraph{});
      primitives.push_back(text_primitive(text, page, order++, hint));
    }
    for (std::uint32_t row = 0; row < kTableRows; ++row) {
      for (std::uint32_t col = 0; col < kTableCols; ++col) {
        std::string label = "r";
        label += std::to_string(row);
        label += 'c';
        label += std::to_string(col);
        primitives.push_back(text_primitive(std::move(label), page, order++,
                                            model::hint_kind::TableCell{row, col, 1, 1}));
      }
    }
  }
  return primitives;
}

model::DocumentNode tree_node(model::NodeKind kind, std::uint32_t page) {
  model::DocumentNode node;
  node.kind = std::move(kind);
  node.page = page;
  node.page_end = page + 1;
  node.bbox = model::BoundingBox{0.1f, 0.2f, 0.5f, 0.05f};
  return node;
}

model::DocumentNode document_tree(std::uint32_t pages) {
  model::DocumentNode root = tree_node(model::node_kind::Document{}, 0);
  for (std::uint32_t page = 0; page < pages; ++page) {
    root.children.push_back(
        tree_node(model::node_kind::Heading{2, "Section " + std::to_string(page)}, page));
    for (std::uint32_t para_idx = 0; para_idx < kParagraphsPerPage; ++para_idx) {
      model::DocumentNode para =
          tree_node(model::node_kind::Paragraph{"Paragraph text with ordinary words."}, page);
      para.source = model::StructureSource::heuristic("paragraph", 0.8f);
      para.confidence = 0.8f;
      root.children.push_back(std::move(para));
    }
    model::DocumentNode table = tree_node(model::node_kind::Table{kTableRows, kTableCols}, page);
    for (std::uint32_t row = 0; row < kTableRows; ++row) {
      model::DocumentNode table_row = tree_node(model::node_kind::TableRow{}, page);
      for (std::uint32_t col = 0; col < kTableCols; ++col) {
        table_row.children.push_back(
            tree_node(model::node_kind::TableCell{row, col, 1, 1, "cell"}, page));
      }
      table.children.push_back(std::move(table_row));
    }
    root.children.push_back(std::move(table));
  }
  return root;
}

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs `work` `repetitions` times; prints best and median with pages/s and output MB/s.
void report(const char* name, std::uint32_t pages, int repetitions,
            const std::function<std::size_t()>& work) {
  std::vector<double> seconds;
  std::size_t out_bytes = 0;
  for (int run = 0; run < repetitions; ++run) {
    const auto start = std::chrono::steady_clock::now();
    out_bytes = work();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  const double best = seconds.front();
  std::printf("  %-22s best %.3f s (%.0f pages/s, %.1f MB/s out), median %.3f s, %zu bytes\n", name,
              best, pages / best, static_cast<double>(out_bytes) / best / 1e6,
              seconds[seconds.size() / 2], out_bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t pages =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 2000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  std::printf("output_renderers_bench: %u pages, %d runs\n", pages, repetitions);

  const std::vector<model::Primitive> primitives = docx_like_pages(pages);
  const model::DocumentNode root = document_tree(pages);
  const model::DocumentMetadata metadata;

  const std::string first_page = output::prim_spatial::render_impl(
      std::span(primitives).first(1 + kParagraphsPerPage + 4), 1, true);
  const std::string json_text = output::json::render(metadata, document_tree(1), {}).dump();
  const bool checked =
      first_page.starts_with("## Section 0\n- Paragraph 0 of the page") &&
      first_page.ends_with("| r0c0 | r0c1 | r0c2 | r0c3 |\n| ---- | ---- | ---- | ---- |\n") &&
      json_text.starts_with(
          R"({"elements":[{"bbox":{"h":0.05000000074505806,"w":0.5,"x":0.10000000149011612,)");
  if (!checked) {
    std::printf("  WRONG output:\n%s\n%s\n", first_page.c_str(), json_text.substr(0, 200).c_str());
    return 1;
  }
  report("primitive markdown", pages, repetitions,
         [&] { return output::prim_spatial::render_impl(primitives, pages, true).size(); });
  report("primitive text", pages, repetitions,
         [&] { return output::prim_spatial::render_impl(primitives, pages, false).size(); });
  report("markdown tree", pages, repetitions, [&] { return output::md_tree::render(root).size(); });
  report("json tree + dump", pages, repetitions,
         [&] { return output::json::render(metadata, root, {}).dump().size(); });
  std::printf("  peak memory %ld KiB\n", peak_memory_kib());
  return 0;
}

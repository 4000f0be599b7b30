// Per-page text and Markdown of a document, by the renderer that serves its format.

#include "api/document.hpp"

#include <functional>

#include "api/format_registry.hpp"
#include "api/layout_decode.hpp"
#include "api/readers.hpp"
#include "api/text_units.hpp"
#include "output/layout_pages/layout_pages.hpp"
#include "output/md_tree.hpp"
#include "output/prim_spatial/prim_spatial.hpp"
#include "output/text_tree.hpp"
#include "output/spatial/engine_source.hpp"
#include "output/spatial/spatial.hpp"

namespace kivo::api::document {
namespace {

// Pages laid out again from the bytes (PDF): every page the renderer returns is entered, even when
// its text is empty, with its lines joined by "\n" and nothing trimmed.
PageTextMap page_map(std::vector<output::layout_pages::PageText> pages) {
  PageTextMap map;
  for (output::layout_pages::PageText& page : pages) {
    map.insert_or_assign(uint64_t{page.page} + 1, std::move(page.text));
  }
  return map;
}

// The first text or Markdown query on a PDF renders both page maps, from one capture of each page;
// false renders only the map asked for, from captures of its own.
constexpr bool kTextAndMarkdownTogether = false;

// Decoding a PDF (to_json(), links(), ...) renders the text and Markdown page maps still missing
// from the decoder's captures of the pages, so that a later text() or markdown() captures nothing.
constexpr bool kLayoutPagesFromDecode = true;

// Pages whose text is rendered on its own before a page query renders the whole document once:
// the first pages asked for cost one page each, a loop over every page costs one document.
constexpr unsigned kPagesRenderedAlone = 4;

}  // namespace

namespace {

// The visitor that enters each rendered page into `map`, trimmed, unless nothing remains.
std::function<void(std::uint32_t, std::string)> page_entry(PageTextMap& map) {
  return [&map](std::uint32_t page_index, std::string rendered) {
    const size_t kept = trim_end(rendered).size();
    if (kept > 0) {
      rendered.resize(kept);
      map.emplace_hint(map.end(), uint64_t{page_index} + 1, std::move(rendered));
    }
  };
}

}  // namespace

PageTextMap render_primitive_pages(const model::DecodeResult& decoded, bool markdown) {
  PageTextMap map;
  output::prim_spatial::render_each_page(decoded.primitives, markdown, page_entry(map));
  return map;
}

namespace {

// A tree-rendered format (HTML) is one page: a fresh engine run rendered as a tree.
PageTextMap render_tree_page(const model::DecodeResult& decoded, bool markdown) {
  const auto structured = run_structure_engine(decoded);
  std::string rendered = markdown ? output::md_tree::render(structured.root)
                                  : output::text_tree::render(structured.root);
  std::string_view kept = trim_end(rendered);
  PageTextMap map;
  if (!kept.empty()) {
    map.emplace(1, std::string(kept));
  }
  return map;
}

}  // namespace

structure::engine::StructureEngine document_structure_engine() {
  structure::engine::StructureConfig config;
  config.max_primitives_per_page = 50000;
  config.hint_coverage_threshold = 0.8f;
  config.min_column_gap = 0.03f;
  config.keep_artifacts = true;
  return structure::engine::StructureEngine(config).with_default_detectors();
}

structure::engine::StructureResult run_structure_engine(const model::DecodeResult& decoded) {
  // The engine copies no more than a page of the primitives at a time.
  return document_structure_engine().structure_in_place(decoded);
}

std::optional<std::string> DocumentInner::page_text(uint64_t number) const {
  const PageTextMap* pages = text_cache_.get();
  const format::FormatRow* row = format::row_for(format_);
  if (pages == nullptr && number > 0 && row != nullptr &&
      row->renderer == format::PageRenderer::SpatialFromBytes &&
      pages_rendered_alone_.fetch_add(1, std::memory_order_relaxed) < kPagesRenderedAlone) {
    const auto index = static_cast<size_t>(number - 1);
    std::optional<output::spatial::SpatialPage> page;
    if (pdf_ != nullptr) {
      output::spatial::EngineSource source(pdf_.get());
      page = output::spatial::render_one_page(source, index, output::spatial::SpatialOptions{});
    } else {
      page =
          output::spatial::render_page_from_bytes(bytes_, index, output::spatial::SpatialOptions{});
    }
    return page ? std::optional<std::string>(output::layout_pages::joined_lines(*page))
                : std::nullopt;
  }
  if (pages == nullptr) {
    pages = &text_by_page();
  }
  auto found = pages->find(number);
  return found == pages->end() ? std::nullopt : std::optional<std::string>(found->second);
}

PageTextMap DocumentInner::render_by_page(bool markdown) const {
  const format::FormatRow* row = format::row_for(format_);
  const format::PageRenderer renderer =
      row != nullptr ? row->renderer : format::PageRenderer::TreePage;
  if (renderer == format::PageRenderer::SpatialFromBytes) {
    // The other page map comes from the same captures while its cache is empty.
    output::layout_pages::Wanted wanted{!markdown, markdown};
    if (kTextAndMarkdownTogether) {
      wanted.text = wanted.text || text_cache_.get() == nullptr;
      wanted.markdown = wanted.markdown || markdown_cache_.get() == nullptr;
    }
    // The document opened for the page queries reads the pages: opening the bytes again would
    // cost a second check of the file, session and page tree walk.
    output::layout_pages::LayoutPages rendered = [&] {
      if (pdf_ == nullptr)
        return output::layout_pages::render_from_bytes(bytes_, wanted,
                                                       output::spatial::SpatialOptions{});
      output::spatial::EngineSource source(pdf_.get());
      return output::layout_pages::render_from_source(source, wanted,
                                                      output::spatial::SpatialOptions{});
    }();
    render_warnings_.set_if_empty(std::move(rendered.warnings));
    if (markdown) {
      if (rendered.text) {
        text_cache_.set_if_empty(page_map(std::move(*rendered.text)));
      }
      return page_map(std::move(*rendered.markdown));
    }
    if (rendered.markdown) {
      markdown_cache_.set_if_empty(page_map(std::move(*rendered.markdown)));
    }
    return page_map(std::move(*rendered.text));
  }
  if (renderer == format::PageRenderer::PrimitivePages && decoded_if_ready() == nullptr) {
    // A reader that hands primitives on as it emits them is rendered from blocks made as they
    // come, without keeping the decode: a large workbook costs a block per cell, not a primitive.
    auto decoder = decoder_for(format_);
    if (decoder && decoder.value()->passes_on_as_emitted()) {
      output::prim_spatial::BlockCollector collector;
      if (!decoder.value()->decode_passing_on(bytes_, collector)) {
        return {};
      }
      PageTextMap map;
      std::move(collector).render_each_page(markdown, page_entry(map));
      return map;
    }
  }
  auto decoded = decode();
  if (!decoded) {
    return {};
  }
  if (renderer == format::PageRenderer::PrimitivePages) {
    return render_primitive_pages(*decoded.value(), markdown);
  }
  return render_tree_page(*decoded.value(), markdown);
}

bool DocumentInner::decodes_layout_pages() const {
  const format::FormatRow* row = format::row_for(format_);
  return kLayoutPagesFromDecode && row != nullptr &&
         row->renderer == format::PageRenderer::SpatialFromBytes &&
         (text_cache_.get() == nullptr || markdown_cache_.get() == nullptr);
}

Result<model::DecodeResult> DocumentInner::decode_with_layout_pages(
    const model::FinishedPrimitives* finished) const {
  const output::layout_pages::Wanted wanted{text_cache_.get() == nullptr,
                                            markdown_cache_.get() == nullptr};
  LayoutDecode layout;
  Result<model::DecodeResult> decoded =
      document::decode_with_layout_pages(bytes_, wanted, layout, finished);
  if (decoded) {
    render_warnings_.set_if_empty(std::move(layout.pages.warnings));
    if (layout.pages.text) {
      text_cache_.set_if_empty(page_map(std::move(*layout.pages.text)));
    }
    if (layout.pages.markdown) {
      markdown_cache_.set_if_empty(page_map(std::move(*layout.pages.markdown)));
    }
  }
  return decoded;
}

}  // namespace kivo::api::document

#include "api/layout_decode.hpp"

#include <memory>
#include <optional>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/pdf_decoder.hpp"
#include "output/spatial/engine_source.hpp"

namespace kivo::api::document {

Result<model::DecodeResult> decode_with_layout_pages(std::span<const std::byte> bytes,
                                                     output::layout_pages::Wanted wanted,
                                                     LayoutDecode& layout,
                                                     const model::FinishedPrimitives* finished) {
  namespace engine = formats::pdf::engine;
  const output::spatial::SpatialOptions options{};
  output::layout_pages::Builder builder(wanted, options);
  // Reads the decoder's document while the decode runs; its warnings are taken before it ends.
  std::optional<output::spatial::EngineSource> source;
  std::size_t pages_seen = 0;
  const formats::pdf::PageCaptureObserver observer =
      [&](std::size_t page_index, const engine::Outcome<engine::PageContent>& content,
          const engine::Document& document) {
        if (!source)
          source.emplace(&document);
        source->offer_capture(page_index, content);
        builder.add_page(*source, page_index);
        pages_seen = page_index + 1;
      };
  Result<model::DecodeResult> decoded =
      formats::pdf::PdfDecoder{}.decode_observed(bytes, observer, finished);
  if (!decoded)
    return decoded;
  std::vector<model::Warning> warnings;
  if (source) {
    warnings = source->take_warnings();
    layout.own_captures = source->own_captures();
  }
  // The decoder's document is gone: a second reading of the pages (a dominant Markdown style)
  // opens the bytes again.
  std::unique_ptr<output::spatial::EngineSource> again;
  if (builder.needs_second_reading())
    again = output::spatial::open_engine_source(bytes);
  layout.pages = builder.finish(std::move(warnings), pages_seen, again.get());
  return decoded;
}

}  // namespace kivo::api::document

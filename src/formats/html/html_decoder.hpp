#pragma once
// The HTML reader: one synthetic page laid out as a vertical flow of blocks taken from the DOM,
// with structure from the markup and a small subset of inline CSS. Nothing is fetched: style
// sheets, scripts, frames and image sources are never read.

#include "model/decoder.hpp"

namespace kivo::formats::html {

class HtmlDecoder final : public model::FormatDecoder {
 public:
  std::string_view name() const noexcept override { return "HTML"; }
  // "html", "htm", "xhtml".
  std::span<const std::string_view> supported_extensions() const noexcept override;
  // Title, one page, the input size. Errors: UnsupportedFormat "Invalid UTF-8 in HTML: ..." for
  // input that is not UTF-8.
  Result<model::DocumentMetadata> metadata(std::span<const std::byte> bytes) const override;
  // The title is found by parsing the page: opening leaves it for when it is asked for.
  bool reads_everything_for_title() const noexcept override { return true; }
  // metadata() without the title: the UTF-8 check only, no parse.
  Result<model::DocumentMetadata> metadata_without_title(
      std::span<const std::byte> bytes) const override;
  // Errors: as metadata.
  Result<model::DecodeResult> decode(std::vector<std::byte> bytes) const override;
};

}  // namespace kivo::formats::html

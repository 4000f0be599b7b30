#pragma once
// The PDF reader: document facts at open, and the decode of every page into primitives, images
// and warnings.

#include "model/decoder.hpp"

namespace kivo::formats::pdf {

class PdfDecoder final : public model::FormatDecoder {
 public:
  std::string_view name() const noexcept override { return "PDF"; }
  std::span<const std::string_view> supported_extensions() const noexcept override;
  // Page count (leaf pages that exist), page dimensions and the encryption flag; reads no content.
  // Errors: UnsupportedFormat "Failed to open PDF: ..." for bytes the engine cannot open.
  Result<model::DocumentMetadata> metadata(std::span<const std::byte> bytes) const override;
  Result<model::DecodeResult> decode(std::vector<std::byte> bytes) const override;
  Result<model::DecodeResult> decode_borrowed(std::span<const std::byte> bytes) const override;
  // Every image is still decoded (one that cannot be is left out with its warning as in decode())
  // but neither encoded as PNG nor copied.
  Result<model::DecodeResult> decode_borrowed_without_image_bytes(
      std::span<const std::byte> bytes) const override;
  // Hands on each page's primitives once the page is read (a text primitive that may still take
  // a section end, and what follows it, wait for the next text or the end).
  Result<model::DecodeResult> decode_handing_on(
      std::span<const std::byte> bytes, const model::FinishedPrimitives& finished) const override;
  bool defers_image_bytes() const noexcept override { return true; }

 private:
  Result<model::DecodeResult> decode_pages(std::span<const std::byte> bytes, bool image_bytes,
                                           const model::FinishedPrimitives* finished) const;
};

}  // namespace kivo::formats::pdf

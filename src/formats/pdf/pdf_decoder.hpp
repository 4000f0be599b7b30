#pragma once
// The PDF reader: document facts at open, and the decode of every page into primitives, images
// and warnings.

#include "model/decoder.hpp"

#include <cstddef>
#include <functional>

namespace kivo::formats::pdf {

namespace engine {
class Document;
struct PageContent;
template <typename T>
class Outcome;
}  // namespace engine

// Shown each page's capture as the decode makes it (text, paths and images), in page order, once
// per page of the document, before the decode reads it; with the document it was captured from,
// which lives until the decode returns.
using PageCaptureObserver =
    std::function<void(std::size_t page_index, const engine::Outcome<engine::PageContent>& content,
                       const engine::Document& document)>;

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
  Result<model::DecodeResult> decode_borrowed_handing_on(
      std::span<const std::byte> bytes, const model::FinishedPrimitives& finished) const override;
  bool hands_on_by_page() const noexcept override { return true; }
  bool defers_image_bytes() const noexcept override { return true; }
  // decode_borrowed_without_image_bytes (decode_handing_on with `finished`), showing every
  // page's capture to observer.
  Result<model::DecodeResult> decode_observed(
      std::span<const std::byte> bytes, const PageCaptureObserver& observer,
      const model::FinishedPrimitives* finished = nullptr) const;

 private:
  Result<model::DecodeResult> decode_pages(std::span<const std::byte> bytes, bool image_bytes,
                                           const model::FinishedPrimitives* finished,
                                           const PageCaptureObserver* observer) const;
};

}  // namespace kivo::formats::pdf

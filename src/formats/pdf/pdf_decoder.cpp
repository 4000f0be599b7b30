/*
 * Provides the PDF decoder's extension list, its metadata read and its decode of owned bytes.
 * Metadata opens the document over the caller's bytes, collects dimensions for every page and
 * includes the input size. The owned-bytes decode hands its vector to the borrowed decode.
 */
#include "formats/pdf/pdf_decoder.hpp"

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/metadata.hpp"

#include <array>

namespace kivo::formats::pdf {
namespace {

constexpr std::array<std::string_view, 1> kExtensions = {"pdf"};

}  // namespace

std::span<const std::string_view> PdfDecoder::supported_extensions() const noexcept {
  return kExtensions;
}

Result<model::DocumentMetadata> PdfDecoder::metadata(std::span<const std::byte> bytes) const {
  auto document = engine::Document::open_borrowed(bytes);
  if (!document) {
    // An open failure becomes the metadata error rather than a partial result.
    return metadata::open_failure(document.error());
  }
  const size_t page_count = document->page_count();
  return metadata::document_metadata(*document, bytes.size(),
                                     metadata::collect_page_dims(*document, page_count));
}

Result<model::DecodeResult> PdfDecoder::decode(std::vector<std::byte> bytes) const {
  // The vector is a parameter, so it stays alive for the whole borrowed decode.
  return decode_borrowed(bytes);
}

}  // namespace kivo::formats::pdf

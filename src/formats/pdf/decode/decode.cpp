// The PDF decode driver: document-level facts, then every page through the same stages in a fixed
// order with one emission-order counter, then the document-level stages after the last page.

#include "formats/pdf/pdf_decoder.hpp"

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/metadata.hpp"

namespace kivo::formats::pdf {

Result<model::DecodeResult> PdfDecoder::decode(std::vector<std::byte> bytes) const {
  const size_t file_size = bytes.size();
  auto opened = engine::Document::open(std::move(bytes));
  if (!opened) {
    return metadata::open_failure(opened.error());
  }
  const engine::Document& document = opened.value();
  const size_t page_count = document.page_count();

  model::DecodeResult result;
  result.warnings.reserve(page_count);
  std::vector<model::PageDimensions> dimensions;
  dimensions.reserve(page_count);
  for (size_t page_index = 0; page_index < page_count; ++page_index) {
    dimensions.push_back(metadata::extract_page_dims(document, page_index, result.warnings));
  }
  result.metadata = metadata::document_metadata(document, file_size, std::move(dimensions));
  return result;
}

}  // namespace kivo::formats::pdf

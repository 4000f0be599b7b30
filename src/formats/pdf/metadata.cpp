#include "formats/pdf/metadata.hpp"

#include "formats/pdf/engine/document.hpp"
#include "model/number_text.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace kivo::formats::pdf::metadata {
namespace {

// Minimum that ignores a NaN operand.
float min_ignoring_nan(float a, float b) {
  if (std::isnan(a))
    return b;
  if (std::isnan(b))
    return a;
  return a < b ? a : b;
}

model::PageDimensions from_box(float x, float y, float width, float height) {
  model::RawBox box{x, y, width, height};
  return model::PageDimensions{box, box, 0, width, height};
}

}  // namespace

model::PageDimensions us_letter() {
  return from_box(0.0f, 0.0f, 612.0f, 792.0f);
}

model::PageDimensions extract_page_dims(const engine::Document& document, size_t page_index,
                                        std::vector<model::Warning>& warnings) {
  auto media_box = document.media_box(page_index);
  if (!media_box) {
    warnings.push_back(model::Warning{
        "Page " + std::to_string(page_index) +
            ": failed to read page dimensions, falling back to US Letter (612x792 pt)",
        static_cast<uint32_t>(page_index), model::WarningKind::MalformedContent});
    return us_letter();
  }
  const auto& corners = media_box.value();
  const float x0 = static_cast<float>(corners[0]);
  const float y0 = static_cast<float>(corners[1]);
  const float x1 = static_cast<float>(corners[2]);
  const float y1 = static_cast<float>(corners[3]);
  return from_box(min_ignoring_nan(x0, x1), min_ignoring_nan(y0, y1), std::fabs(x1 - x0),
                  std::fabs(y1 - y0));
}

std::vector<model::PageDimensions> collect_page_dims(const engine::Document& document,
                                                     size_t page_count) {
  std::vector<model::PageDimensions> dimensions;
  dimensions.reserve(page_count);
  std::vector<model::Warning> discarded;
  for (size_t page_index = 0; page_index < page_count; ++page_index) {
    dimensions.push_back(extract_page_dims(document, page_index, discarded));
    discarded.clear();
  }
  return dimensions;
}

model::DocumentMetadata document_metadata(const engine::Document& document, size_t file_size,
                                          std::vector<model::PageDimensions> dimensions) {
  model::DocumentMetadata metadata;
  metadata.page_dimensions = std::move(dimensions);
  metadata.format = model::DocumentFormat::Pdf;
  metadata.file_size = file_size;
  metadata.page_count = model::saturating_narrow<uint32_t>(document.page_count());
  metadata.pagination = {model::ValueOrigin::Observed, model::PaginationBasis::PhysicalPages};
  metadata.encrypted = document.is_encrypted();
  metadata.text_extraction_allowed = !metadata.encrypted;
  return metadata;
}

DazError open_failure(const engine::EngineError& error) {
  return DazError::unsupported_format("Failed to open PDF: " + error.message);
}

}  // namespace kivo::formats::pdf::metadata

#pragma once
// The WordprocessingML reader (DOCX and DOCM): document facts at open, and the decode of the main
// story and the secondary stories into primitives on a synthetic vertical flow, with images,
// warnings and an estimated page count. Only an unreadable archive or a missing main part fails a
// document; every other problem becomes a Warning (a main part that cannot be read too: the
// document then has no body).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/decoder.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx {

class DocxDecoder final : public model::FormatDecoder {
 public:
  std::string_view name() const noexcept override { return "DOCX"; }
  // "docx", "docm".
  std::span<const std::string_view> supported_extensions() const noexcept override;
  // Page count from docProps/app.xml and the main part's page-break evidence, without walking any
  // story. Errors: Zip for bytes that are not an archive; UnsupportedFormat "ZIP archive does not
  // contain word/document.xml" without a main part.
  Result<model::DocumentMetadata> metadata(std::span<const std::byte> bytes) const override;
  // Errors: Zip for bytes that are not an archive; MissingPart "word/document.xml" without a main
  // part. The pictures are inflated after every story (decode/pictures.hpp).
  Result<model::DecodeResult> decode(std::vector<std::byte> bytes) const override;
  Result<model::DecodeResult> decode_borrowed(std::span<const std::byte> bytes) const override;
  // The same decode with no picture inflated: the images are listed without their bytes.
  Result<model::DecodeResult> decode_borrowed_without_image_bytes(
      std::span<const std::byte> bytes) const override;
  bool defers_image_bytes() const noexcept override { return true; }

 private:
  Result<model::DecodeResult> decode_package(std::span<const std::byte> bytes,
                                             bool image_bytes) const;
};

// "word/document.xml" when the archive can open it, else "word/document2.xml", else none.
std::optional<std::string> resolve_document_path(zip::ZipArchive& archive);

// One summary warning for each package counter of 2 or more, in counter order.
void append_docx_package_infrastructure_summaries(std::vector<model::Warning>& warnings,
                                                  const types::DocxPackageIssueCounts& counts);

}  // namespace kivo::formats::docx

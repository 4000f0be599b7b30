// One reader's metadata and decode over arbitrary bytes given as that format, then the structure
// engine over what it decoded. KIVO_FUZZ_FORMAT names the format (Pdf, Docx, Xlsx or Html).

#include <cstddef>
#include <cstdint>

#include "api/document.hpp"
#include "fuzz/fuzz_input.hpp"
#include "model/metadata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = kivo::api::document::Document::open_bytes(
      kivo::fuzz::copy_bytes(data, size), kivo::model::DocumentFormat::KIVO_FUZZ_FORMAT);
  if (opened.ok()) {
    static_cast<void>(opened->inner().decode());
    static_cast<void>(opened->inner().structure());
  }
  return 0;
}

// Format detection and opening of arbitrary bytes, then every query of the opened document.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "api/document.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

// Discards every result: only the calls matter, so a crash, hang or sanitizer report anywhere
// along a query's path belongs to this input.
void query_everything(const kivo::api::document::Document& doc) {
  static_cast<void>(doc.text());
  static_cast<void>(doc.markdown());
  static_cast<void>(doc.search("the"));
  static_cast<void>(doc.chunks_by_page());
  static_cast<void>(doc.links());
  static_cast<void>(doc.images());
  static_cast<void>(doc.tables());
  static_cast<void>(doc.outline());
  static_cast<void>(doc.to_json());
  static_cast<void>(doc.processability());
  static_cast<void>(doc.warnings());
}

}  // namespace

// Input that fails detection or opening ends here with 0; only a document that opened is queried.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened =
      kivo::api::document::Document::open_bytes(kivo::fuzz::copy_bytes(data, size), std::nullopt);
  if (opened.ok())
    query_everything(*opened);
  return 0;
}

#pragma once
// The reader interface: one stateless FormatDecoder per format (PDF, DOCX, XLSX, HTML).

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "model/result.hpp"
#include "model/image.hpp"
#include "model/metadata.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::model {

// What a reader's decode returns.
struct DecodeResult {
  DocumentMetadata metadata{};
  std::vector<Primitive> primitives{};  // in emission order
  std::vector<Warning> warnings{};      // in the order added
  std::vector<ExtractedImage> images{};

  bool operator==(const DecodeResult&) const = default;
};

// A format reader. Implementations hold no per-document state, so one instance may serve
// any number of documents and threads.
class FormatDecoder {
 public:
  virtual ~FormatDecoder() = default;

  // The reader's display name, e.g. "PDF".
  [[nodiscard]] virtual std::string_view name() const noexcept = 0;
  // Accepted file extensions, lower case, without dots, e.g. {"docx", "docm"}; static storage.
  [[nodiscard]] virtual std::span<const std::string_view> supported_extensions() const noexcept = 0;
  // Document facts from borrowed bytes without decoding content; called once when a document opens.
  [[nodiscard]] virtual Result<DocumentMetadata> metadata(
      std::span<const std::byte> bytes) const = 0;
  // Decodes the whole document from owned bytes.
  [[nodiscard]] virtual Result<DecodeResult> decode(std::vector<std::byte> bytes) const = 0;
  // Decodes the whole document from borrowed bytes that outlive the call. Readers that only read
  // their input override this to work on the caller's bytes instead of a copy.
  [[nodiscard]] virtual Result<DecodeResult> decode_borrowed(
      std::span<const std::byte> bytes) const {
    return decode(std::vector<std::byte>(bytes.begin(), bytes.end()));
  }
  // Like decode_borrowed() (the same primitives, warnings and images in the same order) except
  // that the images' bytes may be left empty where producing them is costly.
  [[nodiscard]] virtual Result<DecodeResult> decode_borrowed_without_image_bytes(
      std::span<const std::byte> bytes) const {
    return decode_borrowed(bytes);
  }
  // True when decode_borrowed_without_image_bytes() leaves image bytes out.
  [[nodiscard]] virtual bool defers_image_bytes() const noexcept { return false; }

 protected:
  FormatDecoder() = default;
  FormatDecoder(const FormatDecoder&) = default;
  FormatDecoder& operator=(const FormatDecoder&) = default;
};

}  // namespace kivo::model

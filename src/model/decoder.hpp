#pragma once
// The reader interface: one stateless FormatDecoder per format (PDF, DOCX, XLSX, HTML).

#include <cstddef>
#include <functional>
#include <utility>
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
  // The reader met data it cannot decode (a PDF stream filter it lacks, a page tree it cannot
  // parse): a document that then shows no text failed to decode rather than being empty.
  bool undecodable_data = false;

  bool operator==(const DecodeResult&) const = default;
};

// Receives primitives a reader has finished with while it decodes, in emission order: each call
// hands on the primitives that follow those of the call before. The receiver may move the
// per-character boxes out of the text primitives (the reader reads them no more) and must change
// nothing else. Document-level steps after the last page may still change what was handed on in
// the decode result (the PDF reader's inferred language); a receiver must not need those changes.
using FinishedPrimitives = std::function<void(std::span<Primitive>)>;

// Takes a reader's primitives one at a time as the reader emits them, for a caller that keeps
// less than the primitives themselves (a renderer keeps a block per text). Primitives may arrive
// out of emission order (their counters give the order), and a reader may hand one on before its
// box is final, so a receiver must not read boxes. A reader that takes back what it handed on
// (a part it then reads another way) rolls the receiver back to a mark taken before.
class PrimitiveReceiver {
 public:
  virtual ~PrimitiveReceiver() = default;

  virtual void add(Primitive primitive) = 0;
  // The reader expects about `count` more primitives (an upper bound): room may be made for them
  // at once rather than grown step by step.
  virtual void expect(std::size_t /*count*/) {}
  // A mark of everything received so far.
  [[nodiscard]] virtual std::size_t mark() const = 0;
  // Forgets every primitive received after `mark` was taken.
  virtual void roll_back(std::size_t mark) = 0;

 protected:
  PrimitiveReceiver() = default;
  PrimitiveReceiver(const PrimitiveReceiver&) = default;
  PrimitiveReceiver& operator=(const PrimitiveReceiver&) = default;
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
  // True when metadata() must read the whole document to find the title (HTML): the document
  // then opens with metadata_without_title() and its title is read when first asked for.
  [[nodiscard]] virtual bool reads_everything_for_title() const noexcept { return false; }
  // metadata() without the title, and without the reading it takes; the same errors.
  [[nodiscard]] virtual Result<DocumentMetadata> metadata_without_title(
      std::span<const std::byte> bytes) const {
    return metadata(bytes);
  }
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
  // decode_borrowed_without_image_bytes(), handing every primitive of the result to `finished`
  // exactly once before returning: page by page where the reader can, all at the end otherwise.
  [[nodiscard]] virtual Result<DecodeResult> decode_handing_on(
      std::span<const std::byte> bytes, const FinishedPrimitives& finished) const {
    auto decoded = decode_borrowed_without_image_bytes(bytes);
    if (decoded)
      finished(decoded.value().primitives);
    return decoded;
  }
  // decode_borrowed() (image bytes kept), handing on as decode_handing_on() does.
  [[nodiscard]] virtual Result<DecodeResult> decode_borrowed_handing_on(
      std::span<const std::byte> bytes, const FinishedPrimitives& finished) const {
    auto decoded = decode_borrowed(bytes);
    if (decoded)
      finished(decoded.value().primitives);
    return decoded;
  }
  // decode_borrowed_without_image_bytes() with every primitive given to `receiver` instead of
  // kept: the result's primitive list is empty. Readers that emit primitives one at a time hand
  // each on as they emit it (passes_on_as_emitted()); the others once the decode is done.
  [[nodiscard]] virtual Result<DecodeResult> decode_passing_on(std::span<const std::byte> bytes,
                                                               PrimitiveReceiver& receiver) const {
    auto decoded = decode_borrowed_without_image_bytes(bytes);
    if (decoded) {
      for (Primitive& primitive : decoded.value().primitives)
        receiver.add(std::move(primitive));
      decoded.value().primitives.clear();
    }
    return decoded;
  }
  // True when decode_passing_on() hands each primitive on as it is emitted, so that the receiver
  // is all that holds them.
  [[nodiscard]] virtual bool passes_on_as_emitted() const noexcept { return false; }
  // True when decode_handing_on() hands primitives on page by page as it reads them, so that a
  // receiver can keep one page's worth at a time.
  [[nodiscard]] virtual bool hands_on_by_page() const noexcept { return false; }
  // True when decode_borrowed_without_image_bytes() leaves image bytes out.
  [[nodiscard]] virtual bool defers_image_bytes() const noexcept { return false; }

 protected:
  FormatDecoder() = default;
  FormatDecoder(const FormatDecoder&) = default;
  FormatDecoder& operator=(const FormatDecoder&) = default;
};

}  // namespace kivo::model

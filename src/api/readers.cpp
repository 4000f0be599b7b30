#include "api/readers.hpp"

#include "formats/pdf/pdf_decoder.hpp"

#include <string>

namespace kivo::api {

Result<const model::FormatDecoder*> decoder_for(model::DocumentFormat format) {
  static const formats::pdf::PdfDecoder pdf_decoder;
  switch (format.kind) {
    case model::FormatKind::Pdf: return static_cast<const model::FormatDecoder*>(&pdf_decoder);
    case model::FormatKind::Docx:
    case model::FormatKind::Xlsx:
    case model::FormatKind::Html:
      return DazError::unsupported_format(model::to_string(format) +
                                          " documents are not supported yet");
    case model::FormatKind::Other: break;
  }
  return DazError::unsupported_format("unknown format id " + std::to_string(format.other_id));
}

}  // namespace kivo::api

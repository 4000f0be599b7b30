/*
 * Looks up a format's reader in the format registry; an unknown format and a registry row without
 * a decoder both become UnsupportedFormat errors.
 */
#include "api/readers.hpp"

#include "api/format_registry.hpp"

#include <string>

namespace kivo::api {

Result<const model::FormatDecoder*> decoder_for(model::DocumentFormat format) {
  const format::FormatRow* row = format::row_for(format);
  if (row == nullptr) {
    return DazError::unsupported_format("unknown format id " + std::to_string(format.other_id));
  }
  // A known format whose row carries no decoder gets the same error kind, with a message naming
  // the format.
  if (row->decoder == nullptr) {
    return DazError::unsupported_format(model::to_string(format) +
                                        " documents are not supported yet");
  }
  return row->decoder;
}

}  // namespace kivo::api

#pragma once
// The reader of a DocumentFormat, as its row in the format registry names it.

#include "model/result.hpp"
#include "model/decoder.hpp"
#include "model/metadata.hpp"

namespace kivo::api {

// The reader for `format`. Errors: UnsupportedFormat "unknown format id N" for Other, and for a
// format whose reader this build does not have.
Result<const model::FormatDecoder*> decoder_for(model::DocumentFormat format);

}  // namespace kivo::api

/*
 * Returns the linked MuPDF version string, taken from its FZ_VERSION macro.
 */
#include "formats/pdf/engine/engine_version.hpp"

extern "C" {
#include <mupdf/fitz/version.h>
}

namespace kivo::formats::pdf::engine {

std::string_view engine_version() {
  return FZ_VERSION;
}

}  // namespace kivo::formats::pdf::engine

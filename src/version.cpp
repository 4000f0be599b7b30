/*
 * Reports the linked MuPDF build's version string, taken from its header macro.
 */
#include "version.hpp"

#include <mupdf/fitz/version.h>

namespace kivo {

std::string_view pdf_engine_version() {
  return FZ_VERSION;
}

}  // namespace kivo

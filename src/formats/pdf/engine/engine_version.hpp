#pragma once
// The version of the PDF engine linked in.

#include <string_view>

namespace kivo::formats::pdf::engine {

// MuPDF's version, e.g. "1.21.1"; for diagnostics and benchmarks.
std::string_view engine_version();

}  // namespace kivo::formats::pdf::engine

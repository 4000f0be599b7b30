#pragma once
// The library's version, as reported by the Python module and the JSON document tree.

#include <string_view>

namespace kivo {

inline constexpr std::string_view kVersion = "0.1.0";

// The version of the PDF engine linked in, e.g. "1.21.1"; for diagnostics and benchmarks.
std::string_view pdf_engine_version();

}  // namespace kivo

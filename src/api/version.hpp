#pragma once
// The library's version, as the Python module reports it. Its one source is pyproject.toml; the
// build passes it in as KIVO_VERSION.

#include <string_view>

namespace kivo::api {

inline constexpr std::string_view kVersion = KIVO_VERSION;

}  // namespace kivo::api

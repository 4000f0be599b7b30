#pragma once
// Shared by the fuzz targets: the raw input as the byte types the library takes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kivo::fuzz {

inline std::span<const std::byte> as_bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const std::byte*>(data), size};
}

inline std::vector<std::byte> copy_bytes(const std::uint8_t* data, std::size_t size) {
  const auto bytes = as_bytes(data, size);
  return {bytes.begin(), bytes.end()};
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kivo::fuzz

#pragma once
// Image encodings and the record of an image taken from a document.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/geometry.hpp"

namespace kivo::model {

// The encoding of an image.
enum class ImageFormat : std::uint8_t { Png, Jpeg, Gif, Bmp, Tiff, Svg, WebP, Unknown };

// An image taken from a document for the caller.
struct ExtractedImage {
  std::vector<std::byte>
      data{};  // the encoded image as stored (PDF images held as decoded pixels: raw pixels, format Unknown)
  std::optional<std::string> alt_text{};
  BoundingBox bbox{};      // page fractions; always present
  std::uint32_t page = 0;  // 0-based page index
  ImageFormat format = ImageFormat::Unknown;

  bool operator==(const ExtractedImage&) const = default;
};

// "PNG", "JPEG", "GIF", "BMP", "TIFF", "SVG", "WebP", "Unknown".
[[nodiscard]] std::string_view to_string(ImageFormat format) noexcept;

std::ostream& operator<<(std::ostream& os, ImageFormat format);

}  // namespace kivo::model

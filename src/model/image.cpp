/*
 * Gives each ImageFormat a display name and streams that name.
 */
#include "model/image.hpp"

#include <ostream>

namespace kivo::model {

std::string_view to_string(ImageFormat format) noexcept {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Svg: return "SVG";
    case ImageFormat::WebP: return "WebP";
    case ImageFormat::Unknown: return "Unknown";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from a raw byte; it
  // prints "Unknown".
  return "Unknown";
}

std::ostream& operator<<(std::ostream& os, ImageFormat format) {
  return os << to_string(format);
}

}  // namespace kivo::model

#include "api/debug_quote.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace kivo::api {
namespace {

// Grapheme-extend characters such as U+0301 are escaped whatever their general category.
bool needs_hex_escape(UChar32 code_point) {
  if (u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND)) {
    return true;
  }
  switch (u_charType(code_point)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return code_point != 0x20;
    default: return false;
  }
}

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string quoted = "\"";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 code_point = 0;
    // U8_NEXT moves offset past the sequence and gives a negative code point for a malformed one.
    U8_NEXT(bytes, offset, length, code_point);
    if (code_point < 0) {
      quoted += "\xEF\xBF\xBD";  // U+FFFD for a malformed sequence
      continue;
    }
    switch (code_point) {
      case '\\': quoted += "\\\\"; continue;
      case '"': quoted += "\\\""; continue;
      case '\t': quoted += "\\t"; continue;
      case '\r': quoted += "\\r"; continue;
      case '\n': quoted += "\\n"; continue;
      case 0: quoted += "\\0"; continue;
      default: break;
    }
    if (needs_hex_escape(code_point)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(code_point));
      quoted += escape;
    } else {
      quoted.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace kivo::api

#include "model/utf8.hpp"

namespace kivo::model {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool is_continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Length a lead byte announces; 1 for ASCII, stray continuation bytes and invalid leads.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0u && lead <= 0xF7u) return 4;
  if (lead >= 0xE0u) return lead <= 0xEFu ? 3 : 1;
  if (lead >= 0xC0u) return 2;
  return 1;
}

// Byte offset just after the character that starts at `pos`: the announced length, cut short
// at the first byte that is not a continuation byte.
std::size_t next_char(std::string_view text, std::size_t pos) {
  const std::size_t length = sequence_length(static_cast<unsigned char>(text[pos]));
  std::size_t end = pos + 1;
  while (end < text.size() && end < pos + length && is_continuation(static_cast<unsigned char>(text[end]))) ++end;
  return end;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  if (!is_continuation(static_cast<unsigned char>(text[cut]))) return text.substr(0, cut);
  // text[cut] continues a character; find the lead byte (at most three bytes back) and cut
  // before it when that character reaches past the cut.
  std::size_t start = cut;
  while (start > 0 && cut - start < 3 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  if (!is_continuation(static_cast<unsigned char>(text[start])) && next_char(text, start) > cut) cut = start;
  return text.substr(0, cut);
}

std::size_t utf8_char_count(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = next_char(text, pos)) ++count;
  return count;
}

std::string truncate_chars(std::string_view text, std::size_t max) {
  std::size_t pos = 0;
  for (std::size_t count = 0; pos < text.size() && count < max; ++count) pos = next_char(text, pos);
  if (pos >= text.size()) return std::string(text);
  std::string out(text.substr(0, pos));
  out += kEllipsis;
  return out;
}

std::string truncate_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::string out(utf8_prefix(text, max_bytes));
  out += kEllipsis;
  return out;
}

}  // namespace kivo::model

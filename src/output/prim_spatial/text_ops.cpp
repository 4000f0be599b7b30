/*
 * Implements the shared UTF-8 helpers on top of the model's decoder: trimming trailing white
 * space, padding by character count, repairing ill-formed bytes, and the blank-line rule for
 * appended output.
 */
#include "output/prim_spatial/text_ops.hpp"

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::output::prim_spatial::text_ops {

void trim_end_in_place(std::string& text) {
  text.resize(model::trim_end(text).size());
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // Width counts characters, not bytes: "é" is two bytes but one character, so with width 3 it
  // gets two spaces.
  const std::size_t chars = model::utf8_char_count(text);
  if (chars < width)
    out.append(width - chars, ' ');
}

std::string to_valid_utf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // An ill-formed byte decodes as U+FFFD of length 1; its encoding is the replacement wanted.
    const model::DecodedChar decoded = model::decode_char(text, pos);
    // A well-formed one-byte character is always below 0x80, so length 1 with a higher code point
    // is the U+FFFD of an ill-formed byte; its three-byte encoding replaces that byte.
    if (decoded.length == 1 && decoded.code_point >= 0x80) {
      model::append_utf8(valid, decoded.code_point);
    } else {
      valid.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
  return valid;
}

void ensure_blank_line(std::string& out) {
  if (out.empty() || out.ends_with("\n\n"))
    return;
  // For example "ab\n" gets one "\n" and "ab" gets "\n\n", so both end in exactly one blank line.
  out += out.ends_with('\n') ? "\n" : "\n\n";
}

}  // namespace kivo::output::prim_spatial::text_ops

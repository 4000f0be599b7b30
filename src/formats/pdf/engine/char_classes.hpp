#pragma once
// The character classes of PDF syntax: white space, delimiters and the regular characters that
// make up names, numbers and operators; and the end of a literal string.

#include <cstddef>
#include <string_view>

namespace kivo::formats::pdf::engine {

constexpr bool is_pdf_white(unsigned char ch) {
  return ch == 0 || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}
constexpr bool is_pdf_delimiter(unsigned char ch) {
  return ch == '(' || ch == ')' || ch == '<' || ch == '>' || ch == '[' || ch == ']' || ch == '{' ||
         ch == '}' || ch == '/' || ch == '%';
}
constexpr bool is_pdf_regular(unsigned char ch) {
  return !is_pdf_white(ch) && !is_pdf_delimiter(ch);
}

// The offset after the literal string that opens at `pos` (escapes skipped, nested parentheses
// balanced), or npos when the data ends first.
constexpr std::size_t literal_string_end(std::string_view text, std::size_t pos) {
  int depth = 0;
  while (pos < text.size()) {
    const char ch = text[pos++];
    if (ch == '\\') {
      ++pos;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')' && --depth == 0) {
      return pos;
    }
  }
  return std::string_view::npos;
}

}  // namespace kivo::formats::pdf::engine

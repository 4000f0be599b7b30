#pragma once
// The character classes of PDF syntax: white space, delimiters and the regular characters that
// make up names, numbers and operators.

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

}  // namespace kivo::formats::pdf::engine

#include "formats/pdf/engine/content_repair.hpp"
#include "formats/pdf/engine/char_classes.hpp"

#include <algorithm>
#include <string_view>

namespace kivo::formats::pdf::engine {
namespace {

// A word that is an operand: a number, true, false or null.
bool is_operand(std::string_view word) {
  if (word == "true" || word == "false" || word == "null")
    return true;
  bool digit = false;
  for (const char ch : word) {
    if (ch >= '0' && ch <= '9') {
      digit = true;
    } else if (ch != '+' && ch != '-' && ch != '.') {
      return false;
    }
  }
  return digit;
}

// The offset after the data of an inline image whose ID operator ends at `pos`: past the EI that
// stands between white space and white space, a delimiter or the end.
std::size_t skip_inline_image(std::string_view text, std::size_t pos) {
  for (std::size_t found = text.find("EI", pos); found != std::string_view::npos;
       found = text.find("EI", found + 1)) {
    const bool before = found > pos && is_pdf_white(text[found - 1]);
    const bool after = found + 2 >= text.size() || !is_pdf_regular(text[found + 2]);
    if (before && after)
      return found + 2;
  }
  return text.size();
}

}  // namespace

std::vector<std::size_t> stray_array_openers(std::span<const std::byte> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  std::vector<std::size_t> open;  // the arrays open at this point, innermost last
  std::vector<std::size_t> stray;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char ch = text[pos];
    if (is_pdf_white(ch) || ch == ')' || ch == '>' || ch == '{' || ch == '}') {
      ++pos;
    } else if (ch == '%') {
      while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n')
        ++pos;
    } else if (ch == '(') {
      pos = std::min(literal_string_end(text, pos), text.size());
    } else if (ch == '<') {
      if (pos + 1 < text.size() && text[pos + 1] == '<') {
        pos += 2;
      } else {
        const std::size_t end = text.find('>', pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
      }
    } else if (ch == '[') {
      open.push_back(pos++);
    } else if (ch == ']') {
      if (!open.empty())
        open.pop_back();
      ++pos;
    } else if (ch == '/') {
      ++pos;
      while (pos < text.size() && is_pdf_regular(text[pos]))
        ++pos;
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && is_pdf_regular(text[pos]))
        ++pos;
      const std::string_view word = text.substr(start, pos - start);
      if (is_operand(word))
        continue;
      stray.insert(stray.end(), open.begin(), open.end());
      open.clear();
      if (word == "ID")
        pos = skip_inline_image(text, pos);
    }
  }
  stray.insert(stray.end(), open.begin(), open.end());
  std::sort(stray.begin(), stray.end());
  return stray;
}

}  // namespace kivo::formats::pdf::engine

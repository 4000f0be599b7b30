#include "formats/pdf/engine/content_repair.hpp"
#include "formats/pdf/engine/char_classes.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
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

// The value of a number word, 0 when it is not a non-negative integer (a fraction is cut).
std::size_t number_value(std::string_view word) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  (void)end;
  return error == std::errc{} ? value : 0;
}

// Reads the inline image whose BI operator stands at `from` and ends at `pos`: its dictionary up
// to ID, then its data up to EI. Notes it in `found` when the library would refuse its size;
// returns the offset after its EI.
std::size_t read_inline_image(std::string_view text, std::size_t from, std::size_t pos,
                              std::vector<UnreadableElement>& found) {
  std::size_t width = 0;
  std::size_t height = 0;
  std::string_view key;
  while (pos < text.size()) {
    const char ch = text[pos];
    if (ch == '/') {
      const std::size_t start = ++pos;
      while (pos < text.size() && is_pdf_regular(text[pos]))
        ++pos;
      key = text.substr(start, pos - start);
    } else if (ch == '(') {
      pos = std::min(literal_string_end(text, pos), text.size());
      key = {};
    } else if (!is_pdf_regular(ch)) {
      ++pos;
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && is_pdf_regular(text[pos]))
        ++pos;
      const std::string_view word = text.substr(start, pos - start);
      if (word == "ID") {
        const std::size_t end = skip_inline_image(text, pos);
        if (width > kMaxInlineImageSide || height > kMaxInlineImageSide)
          found.push_back({UnreadableElement::Kind::InlineImage, from, end});
        return end;
      }
      if (key == "W" || key == "Width")
        width = number_value(word);
      else if (key == "H" || key == "Height")
        height = number_value(word);
      key = {};
    }
  }
  return text.size();
}

// The offset after the run of white space that starts at `pos`; `line_end` is set when the run
// holds a line break. Blank content may be megabytes of one byte repeated: such a stretch is
// passed eight bytes at a time.
std::size_t white_run_end(std::string_view text, std::size_t pos, bool& line_end) {
  while (pos < text.size() && is_pdf_white(static_cast<unsigned char>(text[pos]))) {
    const auto ch = static_cast<unsigned char>(text[pos++]);
    line_end = line_end || ch == '\n' || ch == '\r';
    const std::uint64_t repeated = std::uint64_t{0x0101010101010101} * ch;
    for (std::uint64_t word = 0; pos + sizeof word <= text.size(); pos += sizeof word) {
      std::memcpy(&word, text.data() + pos, sizeof word);
      if (word != repeated)
        break;
    }
  }
  return pos;
}

// One token of a content stream as the scans below read it. White space, comments, strings, names
// and the delimiters other than "<<", ">>", "[" and "]" are read over as Skipped.
struct Token {
  enum class Kind { Skipped, DictOpen, DictClose, ArrayOpen, ArrayClose, Word };
  Kind kind = Kind::Skipped;
  std::size_t start = 0;
  std::size_t end = 0;  // one past its last byte
};

// The token that starts at `pos`, which is inside `text`.
Token next_token(std::string_view text, std::size_t pos) {
  const auto token = [pos](Token::Kind kind, std::size_t end) { return Token{kind, pos, end}; };
  const auto regular_end = [text](std::size_t from) {
    while (from < text.size() && is_pdf_regular(text[from]))
      ++from;
    return from;
  };
  const char ch = text[pos];
  const bool doubled = pos + 1 < text.size() && text[pos + 1] == ch;
  if (is_pdf_white(ch)) {  // a run of white space at once: blank content may be megabytes of it
    bool line_end = false;
    return token(Token::Kind::Skipped, white_run_end(text, pos, line_end));
  }
  if (ch == '%') {
    const std::size_t end = text.find_first_of("\r\n", pos);
    return token(Token::Kind::Skipped, end == std::string_view::npos ? text.size() : end);
  }
  if (ch == '(')
    return token(Token::Kind::Skipped, std::min(literal_string_end(text, pos), text.size()));
  if (ch == '<' && doubled)
    return token(Token::Kind::DictOpen, pos + 2);
  if (ch == '<') {
    const std::size_t end = text.find('>', pos);
    return token(Token::Kind::Skipped, end == std::string_view::npos ? text.size() : end + 1);
  }
  if (ch == '>' && doubled)
    return token(Token::Kind::DictClose, pos + 2);
  if (ch == '[')
    return token(Token::Kind::ArrayOpen, pos + 1);
  if (ch == ']')
    return token(Token::Kind::ArrayClose, pos + 1);
  if (ch == '/')
    return token(Token::Kind::Skipped, regular_end(pos + 1));
  if (is_pdf_regular(ch))
    return token(Token::Kind::Word, regular_end(pos));
  return token(Token::Kind::Skipped, pos + 1);  // ')', a lone '>', '{' or '}'
}

}  // namespace

std::vector<UnreadableElement> unreadable_elements(std::span<const std::byte> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  std::vector<UnreadableElement> found;
  std::size_t depth = 0;    // dictionaries and arrays open
  std::size_t deepest = 0;  // the most open at once in the outermost one
  std::size_t outermost = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Token token = next_token(text, pos);
    pos = token.end;
    switch (token.kind) {
      case Token::Kind::DictOpen:
      case Token::Kind::ArrayOpen:
        if (depth++ == 0) {
          outermost = token.start;
          deepest = 0;
        }
        deepest = std::max(deepest, depth);
        break;
      case Token::Kind::DictClose:
      case Token::Kind::ArrayClose:
        if (depth > 0 && --depth == 0 && deepest > kMaxOperandDepth)
          found.push_back({UnreadableElement::Kind::DeepOperand, outermost, token.end});
        break;
      case Token::Kind::Word: {
        const std::string_view word = text.substr(token.start, token.end - token.start);
        if (is_operand(word))
          break;
        depth = 0;  // an operator ends what is left open, as in the library
        if (word == "BI")
          pos = read_inline_image(text, token.start, token.end, found);
        else if (word == "ID")
          pos = skip_inline_image(text, token.end);
        break;
      }
      case Token::Kind::Skipped: break;
    }
  }
  return found;
}

void take_out(std::span<std::byte> content, std::span<const UnreadableElement> elements) {
  for (const UnreadableElement& element : elements) {
    std::size_t kept = 0;  // bytes of the delimiters kept at each end
    if (element.kind == UnreadableElement::Kind::DeepOperand)
      kept = content[element.from] == std::byte{'<'} ? 2 : 1;
    for (std::size_t at = element.from + kept; at + kept < element.to; ++at)
      content[at] = std::byte{' '};
  }
}

std::vector<std::size_t> stray_array_openers(std::span<const std::byte> content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  std::vector<std::size_t> open;  // the arrays open at this point, innermost last
  std::vector<std::size_t> stray;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Token token = next_token(text, pos);
    pos = token.end;
    if (token.kind == Token::Kind::ArrayOpen) {
      open.push_back(token.start);
    } else if (token.kind == Token::Kind::ArrayClose) {
      if (!open.empty())
        open.pop_back();
    } else if (token.kind == Token::Kind::Word) {
      const std::string_view word = text.substr(token.start, token.end - token.start);
      if (is_operand(word))
        continue;
      stray.insert(stray.end(), open.begin(), open.end());
      open.clear();
      if (word == "ID")
        pos = skip_inline_image(text, token.end);
    }
  }
  stray.insert(stray.end(), open.begin(), open.end());
  std::sort(stray.begin(), stray.end());
  return stray;
}

SqueezedPart squeeze_white_space_part(std::span<std::byte> content, bool last) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  // Bytes are written behind the point read, which only ever reads ahead.
  std::size_t written = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (is_pdf_white(static_cast<unsigned char>(text[pos]))) {
      bool line_end = false;
      pos = white_run_end(text, pos, line_end);
      content[written] = std::byte{static_cast<unsigned char>(line_end ? '\n' : ' ')};
      if (!last && pos == text.size())
        return {written, 1};  // the run may go on in the next part
      ++written;
      continue;
    }
    const Token token = next_token(text, pos);
    std::size_t end = token.end;
    if (token.kind == Token::Kind::Word && text.substr(token.start, end - token.start) == "ID")
      end = skip_inline_image(text, end);  // image data is kept byte for byte
    if (!last && end >= text.size()) {
      // The token may go on in the next part: it is held as it stands.
      std::memmove(content.data() + written, content.data() + pos, text.size() - pos);
      return {written, text.size() - pos};
    }
    if (written != pos)
      std::memmove(content.data() + written, content.data() + pos, end - pos);
    written += end - pos;
    pos = end;
  }
  return {written, 0};
}

std::size_t squeeze_white_space(std::span<std::byte> content) {
  return squeeze_white_space_part(content, true).written;
}

}  // namespace kivo::formats::pdf::engine

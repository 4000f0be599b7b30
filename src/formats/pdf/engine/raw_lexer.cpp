/*
 * Splits PDF bytes into tokens and checks that a dictionary's tokens nest and form values. A
 * compile-time table classes each byte as space, delimiter or regular. next() skips spaces and
 * comments and picks a reader by the first byte; each reader moves `at_` past what it consumed and
 * returns byte offsets into `text_`, plus a 32-bit value for integers. parse_dictionary() pulls
 * tokens from next() and tracks open containers in `open_`, recording the outermost dictionary's
 * keys.
 */
#include "formats/pdf/engine/raw_lexer.hpp"

#include <array>

namespace kivo::formats::pdf::engine {

namespace {

// The class of every byte: white space, a delimiter, or neither (a regular character).
constexpr std::uint8_t kSpace = 1;
constexpr std::uint8_t kDelimiter = 2;

constexpr std::array<std::uint8_t, 256> byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  // The explicit length 6 is needed: without it the view would stop at the embedded "\0", and NUL
  // would not count as space.
  for (const char ch : std::string_view(" \n\r\t\f\0", 6))
    classes[static_cast<unsigned char>(ch)] = kSpace;
  for (const char ch : std::string_view("()<>[]{}/%"))
    classes[static_cast<unsigned char>(ch)] = kDelimiter;
  return classes;
}

// Every byte not listed stays 0, a regular character.
constexpr std::array<std::uint8_t, 256> kByteClasses = byte_classes();

std::uint8_t class_of(char ch) {
  return kByteClasses[static_cast<unsigned char>(ch)];
}

}  // namespace

bool is_raw_space(char ch) {
  return class_of(ch) == kSpace;
}

bool is_raw_delimiter(char ch) {
  return class_of(ch) == kDelimiter;
}

namespace {

// Any space or delimiter ends a name, number or word, so "/A/B" reads as two names.
bool ends_token(char ch) {
  return class_of(ch) != 0;
}

RawKind keyword_kind(std::string_view word) {
  if (word == "obj")
    return RawKind::Obj;
  if (word == "endobj")
    return RawKind::EndObj;
  if (word == "stream")
    return RawKind::Stream;
  if (word == "endstream")
    return RawKind::EndStream;
  return RawKind::Keyword;
}

}  // namespace

void RawLexer::skip_comment() {
  while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r')
    ++at_;
}

RawToken RawLexer::next(bool strings) {
  for (;;) {
    while (at_ < text_.size() && is_raw_space(text_[at_]))
      ++at_;
    if (at_ >= text_.size())
      break;
    const std::size_t start = at_;
    const char ch = text_[at_++];
    switch (ch) {
      case ' ':
      case '\n':
      case '\r':
      case '\t':
      case '\f':
      case '\0': continue;
      // A comment runs to the end of its line; the loop then skips the line break as space.
      case '%': skip_comment(); continue;
      case '/': {
        while (at_ < text_.size() && !ends_token(text_[at_]))
          ++at_;
        // The token keeps its "/"; a lone "/" is a Name one byte long.
        return {RawKind::Name, start, at_, 0};
      }
      // The Error covers only "(", so the next call reads the string's contents as tokens.
      case '(': return strings ? literal_string(start) : RawToken{RawKind::Error, start, at_, 0};
      case ')': return {RawKind::Error, start, at_, 0};
      // "<<" opens a dictionary whether or not strings are read.
      case '<':
        if (at_ < text_.size() && text_[at_] == '<') {
          ++at_;
          return {RawKind::OpenDict, start, at_, 0};
        }
        return strings ? hex_string(start) : RawToken{RawKind::Error, start, at_, 0};
      case '>':
        if (at_ < text_.size() && text_[at_] == '>') {
          ++at_;
          return {RawKind::CloseDict, start, at_, 0};
        }
        return {RawKind::Error, start, at_, 0};
      case '[': return {RawKind::OpenArray, start, at_, 0};
      case ']': return {RawKind::CloseArray, start, at_, 0};
      case '{':
      case '}': return {RawKind::Brace, start, at_, 0};
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': return digits(start);
      case '+':
      case '-':
      case '.': return number(start);
      default: return word(start);
    }
  }
  return {RawKind::End, at_, at_, 0};
}

// The common number, digits alone up to the token's end, read in one loop; anything else is read
// by number().
RawToken RawLexer::digits(std::size_t start) {
  // next() has already consumed the first digit, so `at_` is one past `start`. For "123 " the
  // value goes 1, 12, 123, and the space ends the token.
  std::uint32_t value = static_cast<std::uint32_t>(text_[start] - '0');
  std::size_t at = at_;
  for (; at < text_.size(); ++at) {
    const char ch = text_[at];
    if (ch < '0' || ch > '9')
      break;
    value = value * 10U + static_cast<std::uint32_t>(ch - '0');
  }
  // `at_` is still just past the first digit, so number() rescans from there; "12a" ends as an
  // Error.
  if (at < text_.size() && !ends_token(text_[at]))
    return number(start);
  at_ = at;
  return {RawKind::Int, start, at_, static_cast<std::int32_t>(value)};
}

RawToken RawLexer::number(std::size_t start) {
  // A run of minus signs counts as one: "--5" reads as -5. A leading "+" adds nothing, and "-"
  // alone is Int 0.
  const bool negative = text_[start] == '-';
  bool real = text_[start] == '.';
  bool bad = false;
  if (negative) {
    while (at_ < text_.size() && text_[at_] == '-')
      ++at_;
  }
  // The library adds digits in a 32-bit int and lets it wrap.
  std::uint32_t value = text_[start] >= '0' && text_[start] <= '9'
                            ? static_cast<std::uint32_t>(text_[start] - '0')
                            : 0U;
  // Digits after a "." are not added up, since a Real carries no value; a second "." or any other
  // byte, as in "12e3", makes the token an Error.
  for (; at_ < text_.size() && !ends_token(text_[at_]); ++at_) {
    const char ch = text_[at_];
    if (ch == '.') {
      bad = bad || real;
      real = true;
    } else if (ch >= '0' && ch <= '9') {
      if (!real)
        value = value * 10U + static_cast<std::uint32_t>(ch - '0');
    } else {
      bad = true;
    }
  }
  if (bad)
    return {RawKind::Error, start, at_, 0};
  if (real)
    return {RawKind::Real, start, at_, 0};
  // Negation is done unsigned and then cast, so "-1" becomes 0xFFFFFFFF and reads as -1.
  if (negative)
    value = 0U - value;
  return {RawKind::Int, start, at_, static_cast<std::int32_t>(value)};
}

RawToken RawLexer::word(std::size_t start) {
  while (at_ < text_.size() && !ends_token(text_[at_]))
    ++at_;
  // Only the four object and stream words get kinds of their own; "R", "true" and other words stay
  // Keyword.
  return {keyword_kind(text_.substr(start, at_ - start)), start, at_, 0};
}

RawToken RawLexer::literal_string(std::size_t start) {
  // Unescaped parentheses nest, so "(a(b)c)" ends at the last ")". A backslash skips the next
  // byte, so "\)" does not close the string. Text that runs out before the balance reaches zero
  // gives an Error running to the end.
  int balance = 1;
  while (at_ < text_.size()) {
    const char ch = text_[at_++];
    if (ch == '\\') {
      if (at_ >= text_.size())
        break;
      ++at_;  // an escaped character, or the first digit of an octal escape
    } else if (ch == '(') {
      ++balance;
    } else if (ch == ')' && --balance == 0) {
      return {RawKind::String, start, at_, 0};
    }
  }
  return {RawKind::Error, start, at_, 0};
}

RawToken RawLexer::hex_string(std::size_t start) {
  // The string ends at the first ">"; the bytes before it are not checked as hex digits.
  while (at_ < text_.size()) {
    if (text_[at_++] == '>')
      return {RawKind::String, start, at_, 0};
  }
  return {RawKind::Error, start, at_, 0};
}

// With duplicate keys, the first entry wins.
const RawEntry* find_entry(const std::vector<RawEntry>& entries, std::string_view key) {
  for (const RawEntry& entry : entries) {
    if (entry.key == key)
      return &entry;
  }
  return nullptr;
}

bool RawLexer::is_word(const RawToken& token, std::string_view word) const {
  return token.kind == RawKind::Keyword &&
         text_.substr(token.start, token.end - token.start) == word;
}

// A value of one token: a name, a real, a string, true, false or null.
bool RawLexer::is_plain_value(const RawToken& token) const {
  switch (token.kind) {
    case RawKind::Name:
    case RawKind::Real:
    case RawKind::String: return true;
    case RawKind::Keyword:
      return is_word(token, "true") || is_word(token, "false") || is_word(token, "null");
    default: return false;
  }
}

bool RawLexer::parse_dictionary(std::vector<RawEntry>* entries) {
  // Open containers, innermost last: a dictionary, or an array with the integers it holds in a
  // row so far (up to 2, the start of a reference).
  constexpr std::uint8_t kDict = 3;
  // Deeper nesting fails rather than growing `open_` without bound.
  constexpr std::size_t kMaxDepth = std::size_t{1} << 16;
  std::vector<std::uint8_t>& open = open_;
  open.assign(1, kDict);
  RawToken token;
  bool have_token = false;
  while (!open.empty()) {
    if (open.size() > kMaxDepth)
      return false;
    // A token read ahead while checking an integer value is handled here instead of reading a new
    // one.
    if (!have_token)
      token = next(true);
    have_token = false;
    if (open.back() != kDict) {
      if (token.kind == RawKind::Int) {
        // The count stops at 2. In "[1 0 R]" it goes 1, then 2, and "R" accepts the pair and
        // resets the count to 0.
        open.back() = open.back() < 2 ? static_cast<std::uint8_t>(open.back() + 1) : 2;
        continue;
      }
      if (is_word(token, "R")) {
        // "R" needs two integers just before it, so "[1 R]" fails.
        if (open.back() != 2)
          return false;
        open.back() = 0;
        continue;
      }
      open.back() = 0;
      if (token.kind == RawKind::CloseArray)
        open.pop_back();
      else if (token.kind == RawKind::OpenArray)
        open.push_back(0);
      else if (token.kind == RawKind::OpenDict)
        open.push_back(kDict);
      else if (!is_plain_value(token))
        return false;
      continue;
    }
    // "ID" ends a dictionary as ">>" does.
    if (token.kind == RawKind::CloseDict || is_word(token, "ID")) {
      open.pop_back();
      continue;
    }
    // End of text, which returns End, fails here or in an array as a value that is not plain.
    if (token.kind != RawKind::Name)
      return false;
    // Only keys of the dictionary whose "<<" was read before the call are recorded; nested keys
    // are not.
    const bool own_key = open.size() == 1 && entries != nullptr;
    const std::string_view key = text_.substr(token.start, token.end - token.start);
    const RawToken value = next(true);
    if (own_key)
      entries->push_back({key, value.start, false, 0});
    if (value.kind == RawKind::OpenArray) {
      open.push_back(0);
    } else if (value.kind == RawKind::OpenDict) {
      open.push_back(kDict);
    } else if (value.kind == RawKind::Int) {
      const RawToken after = next(true);
      // A key, ">>" or "ID" after the integer shows it was a direct value. That token is handed to
      // the next pass.
      if (after.kind == RawKind::CloseDict || after.kind == RawKind::Name || is_word(after, "ID")) {
        if (own_key) {
          entries->back().is_int = true;
          entries->back().int_value = value.value;
        }
        token = after;
        have_token = true;
        continue;
      }
      // Otherwise the only accepted form is "num gen R", whose entry keeps is_int false.
      if (after.kind != RawKind::Int || !is_word(next(true), "R"))
        return false;
    } else if (!is_plain_value(value)) {
      return false;
    }
  }
  // Reached once the outermost dictionary closes, with `at_` just past its ">>" or "ID".
  return true;
}

}  // namespace kivo::formats::pdf::engine

#pragma once
// Tokens of a PDF file's bytes as the library's own lexer splits them, read straight from memory,
// for the checks made before the library is given a file (object_numbers.cpp). Numbers keep the
// library's 32-bit wrap: "4294967297" reads as 1.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kivo::formats::pdf::engine {

enum class RawKind {
  End,
  Error,
  Int,
  Real,
  Name,
  String,
  OpenDict,
  CloseDict,
  OpenArray,
  CloseArray,
  Brace,
  Keyword,
  Obj,
  EndObj,
  Stream,
  EndStream,
};

struct RawToken {
  RawKind kind = RawKind::End;
  std::size_t start = 0;   // first byte of the token
  std::size_t end = 0;     // one past its last byte
  std::int32_t value = 0;  // an Int's value
};

// A key of a dictionary and where its value starts.
struct RawEntry {
  std::string_view key;         // with its "/"
  std::size_t value_start = 0;  // where the value's first token starts
  bool is_int = false;          // a direct integer (not the first number of a reference)
  std::int32_t int_value = 0;
};

// The value of `key` in `entries`, nothing when absent.
const RawEntry* find_entry(const std::vector<RawEntry>& entries, std::string_view key);

class RawLexer {
 public:
  explicit RawLexer(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

  // The next token; with `strings` false, "(" and "<" are errors and what they hold is read as
  // tokens, as the library's repair reads the file between objects.
  RawToken next(bool strings);
  // Parses a dictionary whose "<<" was just read, through its ">>", as the library's parser does;
  // false where that parser fails, the lexer left after the token it fails on. `entries`, when
  // given, gets the dictionary's own keys and where each value's text stands.
  bool parse_dictionary(std::vector<RawEntry>* entries = nullptr);

  std::size_t position() const { return at_; }
  void seek(std::size_t at) { at_ = at < text_.size() ? at : text_.size(); }
  std::string_view text() const { return text_; }

 private:
  void skip_comment();
  RawToken digits(std::size_t start);
  RawToken number(std::size_t start);
  RawToken word(std::size_t start);
  RawToken literal_string(std::size_t start);
  RawToken hex_string(std::size_t start);

  bool is_word(const RawToken& token, std::string_view word) const;
  bool is_plain_value(const RawToken& token) const;

  std::string_view text_;
  std::size_t at_;
  // The containers open in parse_dictionary, kept for the next call.
  std::vector<std::uint8_t> open_;
};

bool is_raw_space(char ch);
bool is_raw_delimiter(char ch);

}  // namespace kivo::formats::pdf::engine

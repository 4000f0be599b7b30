#pragma once
// Compact JSON text appended piece by piece to a string, every value formatted as nlohmann's
// dump() formats it, so that a document written in parts equals the dump of the whole tree.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace kivo::output::json {

class TextWriter {
 public:
  // Appends to `out`, which must outlive the writer.
  explicit TextWriter(std::string& out);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // One punctuation character: '{', '}', '[', ']' or ','.
  void put(char punctuation) { out_.push_back(punctuation); }
  // `"name":`; the name is one of the tree's own keys (ASCII, nothing to escape).
  void key(std::string_view name);
  // The value as dump() writes it. Throws nlohmann::json::type_error where dump() would (a text
  // that is not UTF-8).
  void value(const nlohmann::json& value);
  // A string value as dump() writes it; throws as value() does.
  void string(std::string_view text);

 private:
  // A float as dump() writes it, by its text kept from an earlier equal float.
  void number(const nlohmann::json& value);

  // Float texts kept: no more than this many.
  static constexpr std::size_t kMostFloatTexts = 4096;

  struct Serializer;
  std::string& out_;
  std::unique_ptr<Serializer> serializer_;
  std::unordered_map<std::uint64_t, std::string> float_texts_;  // by the double's bits
};

}  // namespace kivo::output::json

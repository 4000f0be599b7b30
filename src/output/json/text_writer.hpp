#pragma once
// Compact JSON text appended piece by piece to a string, every value formatted as nlohmann's
// dump() formats it, so that a document written in parts equals the dump of the whole tree.

#include <memory>
#include <string>
#include <string_view>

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
  struct Serializer;
  std::string& out_;
  std::unique_ptr<Serializer> serializer_;
};

}  // namespace kivo::output::json

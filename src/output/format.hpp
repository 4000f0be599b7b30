#pragma once
// The three output forms of the renderers and their text names ("json", "text", "markdown"),
// so that a caller can pick an output by a name such as "md".

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kivo::output {

enum class OutputFormat : std::uint8_t { Json, Text, Markdown };

// Display name: "json", "text" or "markdown".
std::string_view to_string(OutputFormat format);

// Why a name is not an output format; `message` names the lower-cased input.
struct FormatParseError {
  std::string message;
  bool operator==(const FormatParseError&) const = default;
};

// Parses a format name after Unicode lower-casing, without trimming: "json"; "text" or "txt";
// "markdown" or "md". Anything else gives "unknown format '<input>' (expected: json, text, markdown/md)".
std::variant<OutputFormat, FormatParseError> parse_output_format(std::string_view name);

}  // namespace kivo::output

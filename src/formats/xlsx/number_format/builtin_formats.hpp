#pragma once
// The format codes of the number-format ids that SpreadsheetML reserves.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kivo::formats::xlsx::number_format {

// The code of built-in format `id` (0 "General" .. 49 "@"); nothing for ids without one
// (5-8, 23-36, 41-44, 50 and above). The text is static.
std::optional<std::string_view> builtin_num_fmt_code(std::uint32_t id);

}  // namespace kivo::formats::xlsx::number_format

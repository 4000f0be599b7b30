#include "formats/xlsx/number_format/builtin_formats.hpp"

#include <array>
#include <utility>

namespace kivo::formats::xlsx::number_format {

namespace {

constexpr std::array<std::pair<std::uint32_t, std::string_view>, 28> kBuiltinCodes = {{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},  // "# ??/??" (escaped: "??/" is a trigraph)
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
}};

}  // namespace

std::optional<std::string_view> builtin_num_fmt_code(std::uint32_t id) {
  for (const auto& [code_id, code] : kBuiltinCodes) {
    if (code_id == id)
      return code;
  }
  return std::nullopt;
}

}  // namespace kivo::formats::xlsx::number_format

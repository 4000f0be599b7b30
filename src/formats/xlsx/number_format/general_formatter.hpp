#pragma once
// The General number format: how a spreadsheet shows a number that has no format of its own.

#include <string>
#include <string_view>

namespace kivo::formats::xlsx::number_format::general_formatter {

// General text of a value: "#NUM!" when not finite, "0" for zero, else the value rounded to at
// most 15 significant digits without trailing zeros ("0.30000000000000004" shows as "0.3"):
// whole numbers of up to 15 digits in full, scientific ("2.92842138745913E+23", "1E-05") outside
// 1e-4 .. 1e15.
std::string format_general(double value);

// Removes trailing '0's after a '.', then the '.' if it ends the text; text without '.' is unchanged.
std::string trim_trailing_fractional_zeros(std::string_view text);

}  // namespace kivo::formats::xlsx::number_format::general_formatter

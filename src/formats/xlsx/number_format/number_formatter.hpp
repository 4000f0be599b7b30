#pragma once
// Renders a magnitude with a numeric section body: digit placeholders (0 # ?), grouping and
// scaling commas, percent, scientific notation, fractions and literal text.

#include <string_view>

#include "formats/xlsx/number_format/contract.hpp"

namespace kivo::formats::xlsx::number_format::number_formatter {

//! Formats magnitude (the absolute cell value) with body; writes a leading '-' when negative is set.
//! Problems: a trailing '\' or an unusable layout (more than 65535 fraction or exponent
//! placeholders, a '.' after the exponent) give malformed_format_code; a fraction without a
//! numerator placeholder or a usable denominator gives feature_fraction.
contract::BodyResult format_number_body(bool negative, std::string_view body, double magnitude);

}  // namespace kivo::formats::xlsx::number_format::number_formatter

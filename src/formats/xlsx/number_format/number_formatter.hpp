#pragma once
// Renders a magnitude with a numeric section body: digit placeholders (0 # ?), grouping and
// scaling commas, percent, scientific notation, fractions and literal text. A body can be planned
// once (lexed and described) and rendered for many values.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/number_format/contract.hpp"

namespace kivo::formats::xlsx::number_format::number_formatter {

// A numeric body lexed and described once. A plain value: copy or move it freely.
struct NumberBodyPlan {
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // One lexical unit of the body.
  struct Token {
    enum class Kind : std::uint8_t {
      Digit,
      DecimalPoint,
      Comma,
      Percent,
      Exponent,
      Literal,
      Underscore,
      Fill,
      Slash,
      Denominator
    };
    enum class DigitKind : std::uint8_t { Zero, Hash, Question };  // '0', '#', '?'
    Kind kind = Kind::Literal;
    DigitKind digit = DigitKind::Zero;  // Digit only
    bool minus_only = false;            // Exponent only: "E-" rather than "E+"
    std::uint32_t denominator = 0;      // Denominator only
    std::size_t text_begin = 0;         // Literal only: its text in `literals`
    std::size_t text_size = 0;
  };

  // Layout of a body without '/'.
  struct Desc {
    std::size_t dot = kNone;       // first DecimalPoint
    std::size_t exp = kNone;       // first Exponent
    std::size_t integer_end = 0;   // the integer range ends at dot, else exp, else the end
    std::size_t fraction_end = 0;  // the fraction range ends at exp or the end
    std::string integer_digits;    // integer placeholder kinds in order, as '0', '#', '?'
    std::string fraction_digits;   // fraction placeholder kinds in order
    std::size_t exponent_digits = 0;
    bool grouping = false;
    std::size_t scaling_commas = 0;
    std::size_t percents = 0;
  };

  // Layout of a body with '/'.
  struct FractionLayout {
    std::size_t numerator_start =
        0;  // first numerator placeholder; tokens before it are the prefix
    std::size_t suffix_start = 0;
    std::uint32_t fixed_denominator = 0;  // 0: the denominator is searched
    std::size_t denominator_digits = 0;
  };

  // Why the body cannot be rendered; the warning is built when a value is rendered.
  enum class Problem : std::uint8_t {
    None,
    TrailingBackslash,
    TooManyPlaceholders,
    PointAfterExponent,
    BadFraction
  };

  std::string body;      // the body as written, for warnings
  std::string literals;  // the text of every Literal token
  std::vector<Token> tokens;
  std::size_t slash = kNone;  // first Slash: a fraction body
  Desc desc;                  // bodies without '/'
  FractionLayout fraction;    // bodies with '/'
  Problem problem = Problem::None;
};

// Lexes and describes a body; never fails (problems are kept in the plan).
NumberBodyPlan plan_number_body(std::string_view body);

// Formats magnitude (the absolute cell value) with a planned body; writes a leading '-' when
// negative is set. Problems: a trailing '\' or an unusable layout (more than 65535 fraction or
// exponent placeholders, more than 308 integer placeholders before an exponent, a '.' after the
// exponent) give malformed_format_code; a fraction without a numerator placeholder or a usable
// denominator, or a magnitude of 2^63 or more (or not finite) under a fraction, gives
// feature_fraction with the magnitude as value.
contract::BodyResult render_number_body(const NumberBodyPlan& plan, bool negative,
                                        double magnitude);

// plan_number_body and render_number_body in one call.
contract::BodyResult format_number_body(bool negative, std::string_view body, double magnitude);

}  // namespace kivo::formats::xlsx::number_format::number_formatter

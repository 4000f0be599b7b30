#pragma once
// A format code split into sections: per section its condition, body, sign flag and body kind,
// and the rule that picks the section for a value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/xlsx/number_format/contract.hpp"

namespace kivo::formats::xlsx::number_format::section {

// A bracketed comparison such as "[>=1000]".
struct Condition {
  enum class Op : std::uint8_t {
    LessThan,
    LessOrEqual,
    Equal,
    NotEqual,
    GreaterOrEqual,
    GreaterThan
  };
  Op op = Op::Equal;
  double operand = 0.0;

  // Whether value satisfies the comparison; a NaN on either side never does.
  bool holds(double value) const;
};

// What a section body renders as.
enum class SectionKind : std::uint8_t { General, Number, Date, Elapsed, Text };

// One section of a format code.
struct FormatSection {
  std::optional<Condition> condition;
  std::string_view body;  // after the bracket prefixes; a view into the caller's format code
  // The body prints its own sign or parentheses, so a negative value gets no minus from the
  // section; never set on the lone section of a code, which writes the minus before any body.
  bool has_sign_literal = false;
  SectionKind kind = SectionKind::General;
  // Left empty before a later ';' ("0;-0;;@" for zero): the value shows as nothing.
  bool shows_nothing = false;
};

// The sections of one format code, at least one. Views into the code: the code must outlive it.
struct ParsedFormat {
  std::vector<FormatSection> sections;
};

// Longest format code formatted, in characters; a longer code gives its cells the General text.
inline constexpr std::size_t kMaxFormatCodeChars = 255;
// Characters of an over-long code quoted in its warning.
inline constexpr std::size_t kQuotedCodeChars = 32;

// True when the code has more than kMaxFormatCodeChars characters; looks at no more than that.
bool exceeds_format_code_limit(std::string_view code);

// Splits and parses a format code; a bracket left open or a code over kMaxFormatCodeChars gives a
// malformed_format_code warning.
std::variant<ParsedFormat, contract::FormatWarning> parse_format(std::string_view code);

// The sections as split at top-level ';' (quotes, brackets and escapes respected); never empty.
std::vector<std::string_view> split_format_sections(std::string_view code);

// Parses "<5", ">= 1E3", "<>0" and the like; nothing when the text is not exactly a condition.
std::optional<Condition> try_parse_condition(std::string_view text);

// Position of the General placeholder ("general" in any case, outside quotes, brackets and
// escapes) in a body, if it has one.
std::optional<std::size_t> find_general_keyword(std::string_view body);

// The kind of a section body (General, Number, Date, Elapsed or Text); a body holding the General
// placeholder is General, whatever literal text stands around it.
SectionKind classify_body(std::string_view body);

// True when the body writes '(', ')' or '-' itself, outside quotes and brackets or escaped.
bool body_has_sign_literal(std::string_view body);

// Index of the section that renders value.
std::size_t choose_section(const ParsedFormat& format, double value);

}  // namespace kivo::formats::xlsx::number_format::section

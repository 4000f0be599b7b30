#pragma once
// What number formatting returns: the formatted cell text and at most one formatting problem.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/warning.hpp"

namespace kivo::formats::xlsx::number_format::contract {

// Kind of formatting problem. The order is fixed: the name and warning-kind tables follow it.
enum class FormatWarningCode : std::uint8_t {
  UnhandledNumberFormat,  // "unhandled_number_format"
  MalformedFormatCode,    // "malformed_format_code": the only code that means malformed content
  FeatureFraction,        // "feature_fraction"
  FeatureConditional,     // "feature_conditional"
  FeatureFill,            // "feature_fill"
  FeatureLocale,          // "feature_locale"
  FeatureColor,           // "feature_color"
};

// The name printed in the document warning, e.g. "malformed_format_code".
std::string_view format_warning_code_name(FormatWarningCode code);

// The kind of the document warning: MalformedContent for malformed_format_code, else PartialExtraction.
model::WarningKind format_warning_code_kind(FormatWarningCode code);

// One formatting problem.
struct FormatWarning {
  std::string format_code;  // the code, section or body the problem was found in
  std::string value;        // the cell value as text where the raising site has it, else empty
  std::string message;      // fixed English sentence naming the problem
  FormatWarningCode code = FormatWarningCode::UnhandledNumberFormat;
};

// Builds a warning: copies format_code and message, takes value over.
FormatWarning make_format_warning(FormatWarningCode code, std::string_view format_code,
                                  std::string value, std::string_view message);

// A formatted cell: its text and an empty or one-element warning list.
struct FormattedValue {
  std::string text;
  std::vector<FormatWarning> warnings;

  // The text with exactly that one warning.
  static FormattedValue with_warning(std::string text, FormatWarning warning);
};

// What a section-body formatter returns: the finished text, or the one problem that stopped it.
using BodyResult = std::variant<std::string, FormatWarning>;

}  // namespace kivo::formats::xlsx::number_format::contract

namespace kivo::formats::xlsx::number_format {
using contract::BodyResult;
using contract::FormattedValue;
using contract::FormatWarning;
using contract::FormatWarningCode;
}  // namespace kivo::formats::xlsx::number_format

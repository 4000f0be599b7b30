/*
 * Maps each warning code to its printed name and its document warning kind, and builds warnings
 * and one-warning results. Names are found by the code's numeric value in a table that must list
 * them in enum order.
 */
#include "formats/xlsx/number_format/contract.hpp"

#include <array>
#include <utility>

namespace kivo::formats::xlsx::number_format::contract {

namespace {

constexpr std::array<std::string_view, 7> kCodeNames = {
    "unhandled_number_format", "malformed_format_code", "feature_fraction",
    "feature_conditional",     "feature_fill",          "feature_locale",
    "feature_color",
};

}  // namespace

std::string_view format_warning_code_name(FormatWarningCode code) {
  const auto index = static_cast<std::size_t>(code);
  // A value past the table, possible only through a cast, falls back to the first name,
  // "unhandled_number_format".
  return index < kCodeNames.size() ? kCodeNames[index] : kCodeNames[0];
}

model::WarningKind format_warning_code_kind(FormatWarningCode code) {
  // Every code but MalformedFormatCode, all feature_* codes included, counts as partial
  // extraction.
  return code == FormatWarningCode::MalformedFormatCode ? model::WarningKind::MalformedContent
                                                        : model::WarningKind::PartialExtraction;
}

FormatWarning make_format_warning(FormatWarningCode code, std::string_view format_code,
                                  std::string value, std::string_view message) {
  return FormatWarning{std::string(format_code), std::move(value), std::string(message), code};
}

FormattedValue FormattedValue::with_warning(std::string text, FormatWarning warning) {
  FormattedValue result{std::move(text), {}};
  result.warnings.push_back(std::move(warning));
  return result;
}

}  // namespace kivo::formats::xlsx::number_format::contract

#pragma once
// Quick classification of a cell's number-format code: does the cell show its stored value as is
// (General, Text) or through the number formatter (dates, percentages, currency, numbers)?

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo::formats::xlsx::number_format::legacy {

// The class of a format code and what it says about the number's layout.
struct CellNumberFormat {
  enum class Kind : std::uint8_t { General, Text, DateTime, Percent, Currency, Number };
  Kind kind = Kind::General;
  std::string prefix;           // Currency: text before the number body, trimmed
  std::string suffix;           // Currency: text after the number body, trimmed
  bool thousands = false;       // Currency, Number: the body holds a ','
  bool negative_paren = false;  // Currency: a later section is wrapped in parentheses
  std::uint8_t decimals =
      0;  // Percent, Currency, Number: placeholders after the first '.', max 255

  bool operator==(const CellNumberFormat&) const = default;
};

// True unless the class is General or Text, whose cells show the stored value unchanged.
bool needs_number_formatter(const CellNumberFormat& format);

// Classifies a format code; never fails (anything unrecognised is General).
CellNumberFormat parse_excel_number_format(std::string_view code);

// The classifier's steps, exposed for tests.

// Sections split at ';' outside quotes and brackets ('\' skips a byte); at least one, empties kept.
std::vector<std::string_view> split_sections(std::string_view code);
// The text without quotes, escapes and bracketed parts (quoted characters are kept).
std::string strip_brackets(std::string_view text);
// Currency or unit text before and after the number body of a section, trimmed.
std::pair<std::string, std::string> extract_currency_affixes(std::string_view section);
// The section's number body: brackets stripped, then prefix and suffix removed, trimmed.
std::string strip_affixes(std::string_view section, std::string_view prefix,
                          std::string_view suffix);
// Placeholders (0 # ?) right after the body's first '.', saturating at 255.
std::uint8_t count_fraction_digits(std::string_view body);
// True when a section after the first, brackets stripped and trimmed, is "(...)".
bool has_negative_paren_section(std::string_view code);

}  // namespace kivo::formats::xlsx::number_format::legacy

namespace kivo::formats::xlsx::number_format {
using legacy::CellNumberFormat;
using legacy::parse_excel_number_format;
}  // namespace kivo::formats::xlsx::number_format

/*
 * Implements the ASCII case-insensitive comparisons and the currency-tag scan. Only the text side
 * is lowercased, so the word passed in must already be lowercase: "GENERAL" matches "general", but
 * nothing matches "General".
 */
#include "formats/xlsx/number_format/text_scan.hpp"

namespace kivo::formats::xlsx::number_format::text_scan {

bool equals_ascii_ci(std::string_view text, std::string_view lower_word) {
  // The length check comes first, so a longer text that only starts with the word is not equal.
  return text.size() == lower_word.size() && starts_with_ascii_ci(text, lower_word);
}

bool starts_with_ascii_ci(std::string_view text, std::string_view lower_word) {
  if (text.size() < lower_word.size())
    return false;
  for (std::size_t idx = 0; idx < lower_word.size(); ++idx) {
    if (ascii_lower(text[idx]) != lower_word[idx])
      return false;
  }
  return true;
}

std::optional<CurrencyTag> currency_tag_at(std::string_view text, std::size_t pos) {
  // The tag needs '[' and '$' at pos and pos + 1, so a '[' in the last byte gives none rather than
  // a read past the end.
  if (pos + 1 >= text.size() || text[pos] != '[' || text[pos + 1] != '$')
    return std::nullopt;
  const std::size_t close = text.find(']', pos + 2);
  if (close == std::string_view::npos)
    return std::nullopt;
  std::string_view symbol = text.substr(pos + 2, close - pos - 2);
  // The symbol stops at the first '-', so "[$€-407]" gives "€" with end just past the ']', and
  // "[$-409]" gives an empty symbol.
  symbol = symbol.substr(0, symbol.find('-'));
  return CurrencyTag{symbol, close + 1};
}

}  // namespace kivo::formats::xlsx::number_format::text_scan

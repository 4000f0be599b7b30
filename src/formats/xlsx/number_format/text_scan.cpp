#include "formats/xlsx/number_format/text_scan.hpp"

namespace kivo::formats::xlsx::number_format::text_scan {

bool equals_ascii_ci(std::string_view text, std::string_view lower_word) {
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

}  // namespace kivo::formats::xlsx::number_format::text_scan

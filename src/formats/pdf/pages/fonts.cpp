/*
 * Reads style hints from a PDF font name by lower-casing it and looking for substrings, and strips
 * a subset tag. All three predicates share lower, which lower-cases a pure-ASCII name byte by byte
 * and any other name through ICU.
 */
#include "formats/pdf/pages/fonts.hpp"

#include <algorithm>
#include <initializer_list>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/ascii_case.hpp"

namespace kivo::formats::pdf::pages::fonts {
namespace {

// Byte 6 must be the '+', so the name that is kept starts at byte 7.
constexpr std::size_t kSubsetTagBytes = 7;  // six capitals and the plus sign

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Full Unicode lower-casing (root locale, so "İ" becomes "i̇"); plain ASCII takes the short road.
std::string lower(std::string_view name) {
  if (is_ascii(name)) {
    return model::ascii_lower(name);
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [text](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

}  // namespace

std::string clean_font_name(std::string_view name) {
  // The name must be longer than 7 bytes, so a bare "ABCDEF+" is returned whole rather than
  // emptied.
  if (name.size() > kSubsetTagBytes && name[kSubsetTagBytes - 1] == '+' &&
      std::all_of(name.begin(), name.begin() + (kSubsetTagBytes - 1),
                  [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return std::string(name.substr(kSubsetTagBytes));
  }
  return std::string(name);
}

bool is_bold_font(std::string_view name) {
  const std::string low = lower(name);
  // The suffix is tested after lower-casing, so "FOO-B" counts as bold.
  return contains_any(low, {"bold", "heavy", "black"}) || std::string_view(low).ends_with("-b");
}

bool is_italic_font(std::string_view name) {
  const std::string low = lower(name);
  return contains_any(low, {"italic", "oblique"}) || std::string_view(low).ends_with("-i");
}

bool is_non_bold_font(std::string_view name) {
  // This test is independent of is_bold_font: "Book Antiqua Bold" is both bold and non-bold.
  return contains_any(lower(name), {"roman", "regular", "light", "book", "thin", "medium"});
}

}  // namespace kivo::formats::pdf::pages::fonts

#include "structure/detectors/heading/helpers.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <cmath>

#include "model/ascii_case.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::detectors::heading {
namespace {

constexpr float kSameSize = 0.5f;  // sizes closer than this share a level
constexpr std::uint8_t kDeepestLevel = 6;
// A part of a subsection number has at most this many digits ("12.5" kg is a fraction, and
// "2019.1" no section).
constexpr std::size_t kMaxNumberDigits = 3;

}  // namespace

std::vector<LevelEntry> build_level_map(std::span<const model::Primitive> primitives,
                                        float body_size, float min_size_ratio) {
  const float threshold = body_size * min_size_ratio;
  std::vector<float> sizes;
  for (const model::Primitive& primitive : primitives) {
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text != nullptr && text->font_size >= threshold)
      sizes.push_back(text->font_size);
  }
  return level_map_of(std::move(sizes));
}

std::vector<LevelEntry> level_map_of(std::vector<float> sizes) {
  std::sort(sizes.begin(), sizes.end(),
            [](float a, float b) { return model::float_total_less(b, a); });
  std::vector<LevelEntry> map;
  for (float size : sizes) {
    if (!map.empty() && std::fabs(map.back().size - size) < kSameSize)
      continue;
    const auto level =
        static_cast<std::uint8_t>(std::min<std::size_t>(map.size() + 1, kDeepestLevel));
    map.push_back(LevelEntry{size, level});
  }
  return map;
}

std::uint8_t level_for(std::span<const LevelEntry> map, float size) {
  // Entries before the first one less than 0.5 above the size are too large; those after it are
  // smaller still, so if any entry lies within 0.5 the first such is this one.
  const auto first = std::partition_point(map.begin(), map.end(), [&](const LevelEntry& entry) {
    return !(entry.size - size < kSameSize);
  });
  if (first != map.end() && std::fabs(first->size - size) < kSameSize)
    return first->level;
  return 1;
}

TextCensus census_of(std::string_view text) {
  TextCensus census;
  census.words = model::word_count(text);
  for (std::size_t pos = 0; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    pos += decoded.length;
    const char32_t ch = decoded.code_point;
    if (census.chars == 0)
      census.first = ch;
    census.last = ch;
    ++census.chars;
    if (ch < 0x80) {  // ASCII: the letters are A-Z and a-z, the capitals A-Z
      const bool capital = ch >= U'A' && ch <= U'Z';
      if (capital || (ch >= U'a' && ch <= U'z')) {
        ++census.letters;
        census.capitals += capital ? 1 : 0;
      }
    } else if (const auto code = static_cast<UChar32>(ch);
               u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) {
      ++census.letters;
      if (u_hasBinaryProperty(code, UCHAR_UPPERCASE))
        ++census.capitals;
    }
    census.has_colon = census.has_colon || ch == U':';
    census.has_comma = census.has_comma || ch == U',';
  }
  return census;
}

bool has_inner_sentence(std::string_view text) {
  for (std::size_t pos = 1; pos + 1 < text.size(); ++pos) {
    if (text[pos] == '.' && text[pos + 1] == ' ' && text[pos - 1] >= 'a' && text[pos - 1] <= 'z')
      return true;
  }
  return false;
}

bool is_upper_start(char32_t ch) {
  if (ch < 0x80)
    return ch >= U'A' && ch <= U'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_UPPERCASE);
}

std::size_t subsection_number_length(std::string_view text) {
  std::size_t pos = 0;
  std::size_t parts = 0;
  while (true) {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      ++pos;
    const std::size_t digits = pos - start;
    if (digits == 0 || digits > kMaxNumberDigits)
      return 0;
    ++parts;
    if (pos < text.size() && text[pos] == '.' && pos + 1 < text.size() && text[pos + 1] >= '0' &&
        text[pos + 1] <= '9') {
      ++pos;
      continue;
    }
    break;
  }
  if (pos < text.size() && text[pos] == '.')
    ++pos;
  if (parts < 2 || (pos < text.size() && text[pos] != ' '))
    return 0;
  return pos;
}

std::size_t section_label_length(std::string_view text) {
  std::size_t pos = 0;
  std::size_t digits = 0;  // of the number's current part
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) {
    digits = text[pos] == '.' ? 0 : digits + 1;
    if (digits > kMaxNumberDigits)
      return 0;  // a year or an amount, no section number ("2007 Tax Table")
    ++pos;
  }
  if (pos > 0 && text[0] == '.')
    return 0;
  if (pos == 0) {
    while (pos < text.size() && std::string_view("IVXLC").find(text[pos]) != std::string_view::npos)
      ++pos;
    const bool one_capital = pos == 0 && !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
    if (one_capital)
      pos = 1;
    if (pos == 0 || pos >= text.size() || text[pos] != '.')
      return 0;
    ++pos;
  }
  const std::size_t label = pos;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  return pos > label && pos < text.size() ? pos : 0;
}

// True for a date line under a title ("March 3, 2016", "12 Jan 2020"): at most five words, one
// of them a year from 1900 to 2099 and one an English month name or its abbreviation.
bool is_date_line(std::string_view line) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::size_t words = 0;
  bool year = false;
  bool month = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == ','))
      ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != ',')
      ++end;
    if (end == pos)
      break;
    std::string_view word = line.substr(pos, end - pos);
    ++words;
    while (!word.empty() && (word.back() == '.' || word.back() == ')'))
      word.remove_suffix(1);
    if (word.size() == 4 && (word.starts_with("19") || word.starts_with("20")) &&
        std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      year = true;
    }
    if (word.size() >= 3) {
      const std::string lower = model::ascii_lower(word.substr(0, 3));
      month = month || std::find(kMonths.begin(), kMonths.end(), lower) != kMonths.end();
    }
    pos = end;
  }
  return words <= 5 && year && month;
}

// True for a copyright notice ("© The Document Society 07/2012", "(c) 2020 Lee",
// "Copyright 2016 Ann Lee"): a line starting with the copyright sign, "(c)", or "Copyright" followed
// by the sign, "(c)" or a year.
bool is_notice_line(std::string_view line) {
  line = model::trim(line);
  auto starts_sign = [](std::string_view text) {
    return text.starts_with("\u00a9") || model::ascii_lower(text.substr(0, 3)) == "(c)";
  };
  if (starts_sign(line))
    return true;
  constexpr std::string_view kWord = "copyright";
  if (line.size() <= kWord.size() || model::ascii_lower(line.substr(0, kWord.size())) != kWord)
    return false;
  const std::string_view rest = model::trim_start(line.substr(kWord.size()));
  const bool year =
      rest.size() >= 4 && (rest.starts_with("19") || rest.starts_with("20")) &&
      std::all_of(rest.begin(), rest.begin() + 4, [](char ch) { return ch >= '0' && ch <= '9'; });
  return starts_sign(rest) || year;
}

}  // namespace kivo::structure::detectors::heading

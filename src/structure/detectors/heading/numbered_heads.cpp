#include "structure/detectors/heading/numbered_heads.hpp"

#include <algorithm>
#include <string_view>

#include "model/unicode_text.hpp"
#include "structure/detectors/heading/helpers.hpp"

namespace kivo::structure::detectors::heading {
namespace {

// The title after the number has at most this many words and characters.
constexpr std::size_t kMaxTitleWords = 12;
constexpr std::size_t kMaxTitleChars = 100;
// White above the line of its own, and under it, at least this share of its height.
constexpr float kMinGapAbove = 0.5f;
constexpr float kMinGapBelow = 0.3f;

// True when `upper` stands over `lower` in one column: above it, their extents across overlapping.
bool over_in_column(const model::BoundingBox& upper, const model::BoundingBox& lower) {
  return upper.y + upper.height <= lower.y + 0.5f * lower.height &&
         upper.x < lower.x + lower.width && lower.x < upper.x + upper.width;
}

// True when at least `share` of the line's height of white stands between `upper` and `lower`,
// or `upper` is no line over `lower` in its column (the top of a column).
bool white_between(const model::BoundingBox& upper, const model::BoundingBox& lower, float share,
                   float height) {
  return !over_in_column(upper, lower) || lower.y - (upper.y + upper.height) >= share * height;
}

bool ends_in_number(std::string_view words) {
  std::size_t start = words.size();
  while (start > 0 && words[start - 1] != ' ')
    --start;
  const std::string_view last = words.substr(start);
  return !last.empty() && std::all_of(last.begin(), last.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || ch == '-';
  });
}

// True when the words after a line's number read as a short title: a capital first, no dot
// leaders or page number at the end, no closing punctuation, mostly letters, one sentence.
bool is_short_title(std::string_view words) {
  const TextCensus census = census_of(words);
  if (census.words == 0 || census.words > kMaxTitleWords || census.chars > kMaxTitleChars ||
      !is_upper_start(census.first))
    return false;
  if (std::u32string_view(U".,;:!?").find(census.last) != std::u32string_view::npos)
    return false;
  if (words.find("..") != std::string_view::npos || words.find(". .") != std::string_view::npos ||
      words.find("\u2026") != std::string_view::npos || ends_in_number(words))
    return false;
  const std::size_t marks = census.chars - (census.words - 1);  // spaces between words aside
  return 5 * census.letters >= 3 * marks && !has_inner_sentence(words);
}

// What the pass knows of one line.
struct Numbered {
  SectionNumber number;    // empty for a line led by none
  bool candidate = false;  // a body-set line shaped like a numbered head
};

}  // namespace

std::vector<std::size_t> numbered_body_heads(std::span<const JudgedLine> lines,
                                             SectionNumbering* numbering, std::uint32_t page) {
  std::vector<Numbered> numbered(lines.size());
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    const std::string_view text = model::trim(lines[idx].text);
    numbered[idx].number = section_number_of(text);
    const std::size_t length = subsection_number_length(text);
    numbered[idx].candidate = !lines[idx].heading && !lines[idx].run_in_head &&
                              lines[idx].body_set && length > 0 &&
                              is_short_title(model::trim(text.substr(length)));
  }
  // A line of a run of numbered lines with no body between is a contents line or a list item.
  auto numbered_neighbour = [&](std::size_t idx) {
    return !lines[idx].heading && !lines[idx].run_in_head && !numbered[idx].number.empty();
  };
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    Numbered& line = numbered[idx];
    if (!line.candidate)
      continue;
    const float height = lines[idx].span.height;
    line.candidate =
        (idx == 0 || (!numbered_neighbour(idx - 1) &&
                      white_between(lines[idx - 1].span, lines[idx].span, kMinGapAbove, height))) &&
        (idx + 1 == lines.size() ||
         (!numbered_neighbour(idx + 1) &&
          white_between(lines[idx].span, lines[idx + 1].span, kMinGapBelow, height)));
  }
  // The page's numbers by line, for the sequence before and after each line.
  SectionNumbering on_page;
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    if (numbered[idx].candidate || lines[idx].heading || lines[idx].run_in_head) {
      on_page.add(numbered[idx].number, static_cast<std::uint32_t>(idx));
      if (numbering != nullptr)
        numbering->add(numbered[idx].number, page);
    }
  }
  std::vector<std::size_t> heads;
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    const SectionNumber& number = numbered[idx].number;
    const auto place = static_cast<std::uint32_t>(idx);
    if (numbered[idx].candidate &&
        ((numbering != nullptr && numbering->continued_before(number, page)) ||
         on_page.continued_before(number, place) || on_page.continued_after(number, place)))
      heads.push_back(idx);
  }
  return heads;
}

}  // namespace kivo::structure::detectors::heading

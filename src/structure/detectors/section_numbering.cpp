#include "structure/detectors/section_numbering.hpp"

#include <algorithm>
#include <cstddef>

namespace kivo::structure::detectors {
namespace {

// A part of a section number has at most this many digits ("2019 Tax Table" opens with a year).
constexpr std::size_t kMaxPartDigits = 3;
// A section number has at most this many parts ("1.2.3.4.5.6.7.8"); a longer run of numbers and
// full stops is no section number.
constexpr std::size_t kMaxParts = 8;
// Numbers under the one before looked at, at most: a hostile page may list thousands of them.
constexpr std::size_t kMaxLookedAt = 64;

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// True when `number` opens with the parts of `prefix`.
bool starts_with(const SectionNumber& number, const SectionNumber& prefix) {
  return number.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), number.begin());
}

}  // namespace

SectionNumber section_number_of(std::string_view text) {
  SectionNumber number;
  std::size_t pos = 0;
  while (true) {
    std::uint16_t part = 0;
    const std::size_t start = pos;
    while (pos < text.size() && is_digit(text[pos])) {
      part = static_cast<std::uint16_t>(part * 10 + (text[pos] - '0'));
      ++pos;
    }
    if (pos == start || pos - start > kMaxPartDigits || number.size() == kMaxParts)
      return {};
    number.push_back(part);
    if (pos + 1 < text.size() && text[pos] == '.' && is_digit(text[pos + 1])) {
      ++pos;
      continue;
    }
    break;
  }
  if (pos < text.size() && text[pos] == '.')
    ++pos;
  if (pos >= text.size() || text[pos] != ' ')
    return {};
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  return pos < text.size() ? number : SectionNumber{};
}

bool continues(const SectionNumber& prev, const SectionNumber& next) {
  if (prev.empty() || next.empty())
    return false;
  const std::size_t depth = next.size();
  if (depth == prev.size() + 1)
    return starts_with(next, prev) && next.back() == 1;
  if (depth > prev.size())
    return false;
  return std::equal(next.begin(), next.end() - 1, prev.begin()) &&
         next[depth - 1] == prev[depth - 1] + 1;
}

void SectionNumbering::add(const SectionNumber& number, std::uint32_t place) {
  if (number.empty())
    return;
  const auto [entry, added] = places_.try_emplace(number, Places{place, place});
  if (!added) {
    entry->second.first = std::min(entry->second.first, place);
    entry->second.last = std::max(entry->second.last, place);
  }
}

bool SectionNumbering::continued_before(const SectionNumber& number, std::uint32_t place) const {
  if (number.empty())
    return false;
  // The first number under a section continues the section's own.
  if (number.back() == 1 && number.size() >= 2) {
    const auto parent = places_.find(SectionNumber(number.begin(), number.end() - 1));
    if (parent != places_.end() && parent->second.first < place)
      return true;
  }
  if (number.back() == 0)
    return false;
  // Otherwise the number one less at its depth, or any number under that one.
  SectionNumber before = number;
  --before.back();
  std::size_t looked_at = 0;
  for (auto entry = places_.lower_bound(before); entry != places_.end() &&
                                                 starts_with(entry->first, before) &&
                                                 looked_at < kMaxLookedAt;
       ++entry, ++looked_at) {
    if (entry->second.first < place)
      return true;
  }
  return false;
}

bool SectionNumbering::continued_after(const SectionNumber& number, std::uint32_t place) const {
  auto met_after = [&](const SectionNumber& next) {
    const auto entry = places_.find(next);
    return entry != places_.end() && entry->second.last > place;
  };
  if (number.empty())
    return false;
  SectionNumber next = number;
  next.push_back(1);
  if (met_after(next))
    return true;
  // The next number at its depth or at the depth of one of its sections.
  for (std::size_t depth = number.size(); depth > 0; --depth) {
    next.assign(number.begin(), number.begin() + static_cast<std::ptrdiff_t>(depth));
    ++next.back();
    if (next.back() != 0 && met_after(next))
      return true;
  }
  return false;
}

}  // namespace kivo::structure::detectors

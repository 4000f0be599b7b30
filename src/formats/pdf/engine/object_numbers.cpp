#include "formats/pdf/engine/object_numbers.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace kivo::formats::pdf::engine {
namespace {

// Numbers past this are taken as this: far past every allowance, and no overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t{1} << 40;

bool is_space(char ch) {
  return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f' || ch == '\0';
}

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// PDF white space and delimiters end a keyword.
bool ends_word(char ch) {
  constexpr std::string_view kDelimiters = "()<>[]{}/%";
  return is_space(ch) || kDelimiters.find(ch) != std::string_view::npos;
}

// The keyword of `length` bytes at `at` stands on its own (not part of "endobj", "endstream", ...).
bool is_keyword(std::string_view text, std::size_t at, std::size_t length) {
  const bool starts = at == 0 || ends_word(text[at - 1]);
  const bool ends = at + length == text.size() || ends_word(text[at + length]);
  return starts && ends;
}

// The digits ending just before `end` (after skipping white space back from it): their value and
// where they start; nothing when there are none or they follow a regular character.
bool number_before(std::string_view text, std::size_t end, std::uint64_t& value,
                   std::size_t& start) {
  std::size_t at = end;
  while (at > 0 && is_space(text[at - 1]))
    --at;
  if (at == end)
    return false;  // the keyword must follow white space
  const std::size_t digits_end = at;
  while (at > 0 && is_digit(text[at - 1]))
    --at;
  if (at == digits_end || (at > 0 && !ends_word(text[at - 1])))
    return false;
  value = 0;
  for (std::size_t idx = at; idx < digits_end; ++idx)
    value = std::min(kNumberCap, value * 10 + static_cast<std::uint64_t>(text[idx] - '0'));
  start = at;
  return true;
}

// The object number of "N G obj" whose keyword starts at `at`, or nothing.
bool object_number_at(std::string_view text, std::size_t at, std::uint64_t& number) {
  std::uint64_t generation = 0;
  std::size_t gen_start = 0;
  std::size_t num_start = 0;
  return number_before(text, at, generation, gen_start) &&
         number_before(text, gen_start, number, num_start);
}

// The integer after "/Size" at `at` (white space between), or nothing (an array, a reference's
// first number is taken as it stands).
bool size_at(std::string_view text, std::size_t at, std::uint64_t& size) {
  std::size_t idx = at + std::string_view("/Size").size();
  if (idx < text.size() && !ends_word(text[idx]))
    return false;  // a longer name
  while (idx < text.size() && is_space(text[idx]))
    ++idx;
  if (idx >= text.size() || !is_digit(text[idx]))
    return false;
  size = 0;
  for (; idx < text.size() && is_digit(text[idx]); ++idx)
    size = std::min(kNumberCap, size * 10 + static_cast<std::uint64_t>(text[idx] - '0'));
  return true;
}

}  // namespace

std::uint64_t allowed_object_number(std::size_t size_bytes) {
  return std::max(kFreeObjectNumbers,
                  static_cast<std::uint64_t>(size_bytes) / kBytesPerObjectNumber);
}

std::uint64_t highest_object_number(std::span<const std::byte> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  constexpr std::string_view kObj = "obj";
  constexpr std::string_view kSize = "/Size";
  constexpr std::string_view kStream = "stream";
  constexpr std::string_view kEndStream = "endstream";
  constexpr std::array<std::string_view, 3> kWords = {kObj, kSize, kStream};
  std::array<std::size_t, 3> next = {text.find(kObj), text.find(kSize), text.find(kStream)};
  std::uint64_t highest = 0;
  for (;;) {
    const auto first = std::min_element(next.begin(), next.end());
    const std::size_t at = *first;
    if (at == std::string_view::npos)
      break;
    const auto which = static_cast<std::size_t>(first - next.begin());
    std::size_t resume = at + kWords[which].size();
    std::uint64_t found = 0;
    if (which == 0 && is_keyword(text, at, kObj.size()) && object_number_at(text, at, found)) {
      highest = std::max(highest, found);
    } else if (which == 1 && size_at(text, at, found) && found > 0) {
      highest = std::max(highest, found - 1);
    } else if (which == 2 && is_keyword(text, at, kStream.size()) &&
               (at == 0 || text[at - 1] != '/')) {
      // Stream data is not read for objects, as the library's repair skips it.
      const std::size_t end = text.find(kEndStream, resume);
      resume = end == std::string_view::npos ? text.size() : end + kEndStream.size();
    }
    for (std::size_t idx = 0; idx < next.size(); ++idx) {
      if (next[idx] != std::string_view::npos && next[idx] < resume)
        next[idx] = text.find(kWords[idx], resume);
    }
  }
  return highest;
}

}  // namespace kivo::formats::pdf::engine

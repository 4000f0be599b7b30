#include "formats/pdf/engine/object_numbers.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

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

void skip_space(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_space(text[at]))
    ++at;
}

// The unsigned integer at `at`, which moves past it; nothing when no digit is there.
bool read_number(std::string_view text, std::size_t& at, std::uint64_t& value) {
  if (at >= text.size() || !is_digit(text[at]))
    return false;
  value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at)
    value = std::min(kNumberCap, value * 10 + static_cast<std::uint64_t>(text[at] - '0'));
  return true;
}

// Where the whole name `name` ("/W", not the start of "/Width") first stands in `dict`.
std::size_t find_name(std::string_view dict, std::string_view name) {
  for (std::size_t at = dict.find(name); at != std::string_view::npos;
       at = dict.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (end == dict.size() || ends_word(dict[end]))
      return at;
  }
  return std::string_view::npos;
}

// The text after the key `name` of `dict` and the white space after it; empty when it is absent.
std::string_view value_of(std::string_view dict, std::string_view name) {
  std::size_t at = find_name(dict, name);
  if (at == std::string_view::npos)
    return {};
  at += name.size();
  skip_space(dict, at);
  return dict.substr(at);
}

// The integers of the array `value` opens; nothing when it is not an array of integers.
std::optional<std::vector<std::uint64_t>> numbers_of_array(std::string_view value) {
  if (value.empty() || value.front() != '[')
    return std::nullopt;
  std::vector<std::uint64_t> numbers;
  std::size_t at = 1;
  for (;;) {
    skip_space(value, at);
    if (at < value.size() && value[at] == ']')
      return numbers;
    std::uint64_t number = 0;
    if (!read_number(value, at, number))
      return std::nullopt;
    numbers.push_back(number);
  }
}

// The integer `value` starts with, unless it is the first of a reference ("12 0 R").
std::optional<std::uint64_t> direct_number(std::string_view value) {
  std::size_t at = 0;
  std::uint64_t number = 0;
  if (!read_number(value, at, number))
    return std::nullopt;
  skip_space(value, at);
  if (at < value.size() && is_digit(value[at]))
    return std::nullopt;
  return number;
}

// Products of capped numbers (below 2^40) saturate rather than wrap.
std::uint64_t saturating_multiply(std::uint64_t lhs, std::uint64_t rhs) {
  return rhs != 0 && lhs > std::numeric_limits<std::uint64_t>::max() / rhs
             ? std::numeric_limits<std::uint64_t>::max()
             : lhs * rhs;
}

// How a cross-reference stream's data is stored, as far as its entries are counted.
enum class StreamCoding { Plain, Flate, Unknown };

StreamCoding coding_of(std::string_view dict) {
  const std::string_view filter = value_of(dict, "/Filter");
  if (filter.empty())
    return StreamCoding::Plain;
  const bool in_array = filter.front() == '[';
  std::size_t at = in_array ? 1 : 0;
  skip_space(filter, at);
  constexpr std::string_view kFlate = "/FlateDecode";
  if (filter.substr(at, kFlate.size()) != kFlate)
    return StreamCoding::Unknown;
  at += kFlate.size();
  if (!in_array)
    return at == filter.size() || ends_word(filter[at]) ? StreamCoding::Flate
                                                        : StreamCoding::Unknown;
  skip_space(filter, at);
  return at < filter.size() && filter[at] == ']' ? StreamCoding::Flate : StreamCoding::Unknown;
}

// The bytes a cross-reference stream's data holds, learnt only as far as asked: Flate data is
// inflated that far, counted and not kept. A predictor is not undone: it only adds bytes.
class StreamBytes {
 public:
  StreamBytes(std::string_view data, StreamCoding coding) : data_(data), coding_(coding) {
    if (coding_ == StreamCoding::Flate)
      started_ = inflateInit(&stream_) == Z_OK;
  }
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;
  ~StreamBytes() {
    if (started_)
      inflateEnd(&stream_);
  }

  // Whether the data holds at least `wanted` bytes.
  bool holds(std::uint64_t wanted) {
    switch (coding_) {
      case StreamCoding::Plain:
        return data_.size() >= wanted;
      case StreamCoding::Unknown:
        return true;  // not counted: every range is taken as filled
      case StreamCoding::Flate:
        break;
    }
    std::array<Bytef, std::size_t{1} << 16> scratch{};
    while (started_ && !ended_ && produced_ < wanted) {
      if (stream_.avail_in == 0 && fed_ < data_.size()) {
        const std::size_t chunk = std::min(data_.size() - fed_, kMaxChunk);
        // zlib reads its input only.
        stream_.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data_.data() + fed_));
        stream_.avail_in = static_cast<uInt>(chunk);
        fed_ += chunk;
      }
      stream_.next_out = scratch.data();
      stream_.avail_out = static_cast<uInt>(scratch.size());
      const int status = inflate(&stream_, Z_NO_FLUSH);
      produced_ += scratch.size() - stream_.avail_out;
      // The end of the data, damaged data, or input used up without a byte more to give.
      ended_ = status != Z_OK;
    }
    return produced_ >= wanted;
  }

 private:
  static constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  std::string_view data_;
  StreamCoding coding_;
  z_stream stream_{};
  bool started_ = false;
  bool ended_ = false;
  std::size_t fed_ = 0;
  std::uint64_t produced_ = 0;
};

// The data of the stream whose keyword starts at `at`: /Length bytes when that direct number fits
// the file, else up to "endstream".
std::string_view stream_data(std::string_view text, std::size_t at, std::string_view dict) {
  std::size_t start = at + std::string_view("stream").size();
  if (start < text.size() && text[start] == '\r')
    ++start;
  if (start < text.size() && text[start] == '\n')
    ++start;
  const std::optional<std::uint64_t> length = direct_number(value_of(dict, "/Length"));
  if (length && *length <= text.size() - start)
    return text.substr(start, static_cast<std::size_t>(*length));
  const std::size_t end = text.find("endstream", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Where reading stops: the highest number so far, and the allowance past which it may stop.
struct Reach {
  std::uint64_t highest = 0;
  std::uint64_t allowed = 0;

  // Takes the range of `count` numbers from `first` (not empty); false once past the allowance.
  bool take(std::uint64_t first, std::uint64_t count) {
    highest = std::max(highest, std::min(kNumberCap, first + count - 1));
    return highest <= allowed;
  }
};

// A cross-reference stream: the library makes room for each range before it reads the range's
// entries, and stops at the first range the data runs out in.
void read_xref_stream(std::string_view text, std::size_t at, std::string_view dict,
                      Reach& reach) {
  const std::optional<std::vector<std::uint64_t>> widths = numbers_of_array(value_of(dict, "/W"));
  std::uint64_t entry_bytes = 0;
  if (widths) {
    for (const std::uint64_t width : *widths)
      entry_bytes = std::min(kNumberCap, entry_bytes + width);
  }
  std::optional<std::vector<std::uint64_t>> ranges = numbers_of_array(value_of(dict, "/Index"));
  if (!ranges) {
    const std::optional<std::uint64_t> size = direct_number(value_of(dict, "/Size"));
    if (!size)
      return;  // the library reads no entries
    ranges = std::vector<std::uint64_t>{0, *size};
  }
  StreamBytes data(stream_data(text, at, dict),
                   entry_bytes == 0 ? StreamCoding::Unknown : coding_of(dict));
  std::uint64_t entries = 0;
  for (std::size_t idx = 0; idx + 1 < ranges->size(); idx += 2) {
    const std::uint64_t count = (*ranges)[idx + 1];
    if (count == 0)
      continue;
    if (!reach.take((*ranges)[idx], count))
      return;
    entries = std::min(kNumberCap, entries + count);
    if (!data.holds(saturating_multiply(entries, entry_bytes)))
      return;
  }
}

// A cross-reference table after its keyword at `at`: the library reads each subsection's entries
// only when all of them are there (a 20-byte line each, or 19 bytes when so written).
void read_xref_table(std::string_view text, std::size_t at, Reach& reach) {
  for (;;) {
    skip_space(text, at);
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    if (!read_number(text, at, first))
      return;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
      ++at;
    if (!read_number(text, at, count))
      return;
    while (at < text.size() && text[at] != '\n' && text[at] != '\r')
      ++at;
    if (at < text.size() && text[at] == '\r')
      ++at;
    if (at < text.size() && text[at] == '\n')
      ++at;
    if (count == 0)
      continue;
    const std::size_t entry_bytes = at + 19 < text.size() && text[at + 19] > ' ' ? 19 : 20;
    if (count > (text.size() - at) / entry_bytes)
      return;
    if (!reach.take(first, count))
      return;
    at += static_cast<std::size_t>(count) * entry_bytes;
  }
}

}  // namespace

std::uint64_t allowed_object_number(std::size_t size_bytes) {
  return std::max(kFreeObjectNumbers,
                  static_cast<std::uint64_t>(size_bytes) / kBytesPerObjectNumber);
}

std::uint64_t highest_object_number(std::span<const std::byte> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  constexpr std::string_view kObj = "obj";
  constexpr std::string_view kStream = "stream";
  constexpr std::string_view kXref = "xref";
  constexpr std::string_view kEndStream = "endstream";
  constexpr std::array<std::string_view, 3> kWords = {kObj, kStream, kXref};
  std::array<std::size_t, 3> next = {text.find(kObj), text.find(kStream), text.find(kXref)};
  Reach reach{0, allowed_object_number(bytes.size())};
  // Where the dictionary of the next stream may start: after the last object header or stream.
  std::size_t dict_start = std::string_view::npos;
  for (;;) {
    const auto first = std::min_element(next.begin(), next.end());
    const std::size_t at = *first;
    if (at == std::string_view::npos || reach.highest > reach.allowed)
      break;
    const auto which = static_cast<std::size_t>(first - next.begin());
    std::size_t resume = at + kWords[which].size();
    std::uint64_t found = 0;
    if (which == 0 && is_keyword(text, at, kObj.size()) && object_number_at(text, at, found)) {
      reach.highest = std::max(reach.highest, found);
      dict_start = resume;
    } else if (which == 1 && is_keyword(text, at, kStream.size()) &&
               (at == 0 || text[at - 1] != '/')) {
      if (dict_start != std::string_view::npos) {
        const std::string_view dict = text.substr(dict_start, at - dict_start);
        if (find_name(dict, "/XRef") != std::string_view::npos)
          read_xref_stream(text, at, dict, reach);
      }
      // Stream data is not read for objects, as the library's repair skips it.
      const std::size_t end = text.find(kEndStream, resume);
      resume = end == std::string_view::npos ? text.size() : end + kEndStream.size();
      dict_start = std::string_view::npos;
    } else if (which == 2 && is_keyword(text, at, kXref.size())) {
      read_xref_table(text, resume, reach);
    }
    for (std::size_t idx = 0; idx < next.size(); ++idx) {
      if (next[idx] != std::string_view::npos && next[idx] < resume)
        next[idx] = text.find(kWords[idx], resume);
    }
  }
  return reach.highest;
}

}  // namespace kivo::formats::pdf::engine

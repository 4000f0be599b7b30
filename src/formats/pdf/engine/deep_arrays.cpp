#include "formats/pdf/engine/deep_arrays.hpp"
#include "formats/pdf/engine/char_classes.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace kivo::formats::pdf::engine {
namespace {

// True when a name ends right before `pos` (white space between allowed): the run is an entry's
// value, not bytes of stream data.
bool follows_name(std::string_view text, std::size_t pos) {
  while (pos > 0 && is_pdf_white(text[pos - 1]))
    --pos;
  std::size_t start = pos;
  while (start > 0 && !is_pdf_white(text[start - 1]) && !is_pdf_delimiter(text[start - 1]))
    --start;
  return start > 0 && start < pos && text[start - 1] == '/';
}

// The offsets of the brackets below kKeptArrayDepth of the array opening at `pos`, or nothing
// when it does not close before the end of the data (or before an object ends).
std::optional<std::vector<std::size_t>> inner_brackets(std::string_view text, std::size_t pos) {
  std::vector<std::size_t> inner;
  std::size_t depth = 0;
  while (pos < text.size()) {
    const char ch = text[pos];
    if (ch == '[') {
      if (++depth > kKeptArrayDepth)
        inner.push_back(pos);
    } else if (ch == ']') {
      if (depth > kKeptArrayDepth)
        inner.push_back(pos);
      if (--depth == 0)
        return inner;
    } else if (ch == '(') {
      pos = literal_string_end(text, pos);
      if (pos == std::string_view::npos)
        return std::nullopt;
      continue;
    } else if (ch == 'e' && text.substr(pos, 6) == "endobj") {
      return std::nullopt;
    }
    ++pos;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FlattenedArrays> flatten_deep_arrays(std::span<const std::byte> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string run(kDeepArrayRun, '[');
  const std::boyer_moore_horspool_searcher searcher(run.begin(), run.end());
  const auto find_run = [&](std::size_t from) {
    const auto hit =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), searcher);
    return hit == text.end() ? std::string_view::npos
                             : static_cast<std::size_t>(hit - text.begin());
  };
  std::optional<FlattenedArrays> out;
  std::size_t from = 0;
  for (std::size_t found = find_run(from); found != std::string_view::npos;
       found = find_run(from)) {
    from = found + 1;
    if (!follows_name(text, found))
      continue;
    const std::optional<std::vector<std::size_t>> inner = inner_brackets(text, found);
    if (!inner)
      continue;
    if (!out)
      out = FlattenedArrays{std::vector<std::byte>(bytes.begin(), bytes.end()), 0};
    for (const std::size_t at : *inner)
      out->bytes[at] = std::byte{' '};
    ++out->places;
    from = inner->empty() ? from : inner->back() + 1;
  }
  return out;
}

}  // namespace kivo::formats::pdf::engine

#include "api/search.hpp"

#include "model/ascii_case.hpp"
#include "model/number_text.hpp"
#include "model/utf8.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace kivo::api::search {
namespace {

// Calls `visit(line)` for each line: a line ends after "\n", loses it and one "\r" before it; a
// trailing "\n" opens no further line and an unterminated last line keeps a final "\r".
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    std::string_view line = text.substr(start, newline - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    visit(line);
    start = newline + 1;
  }
}

// The query as literal pieces and blank runs: a run of blanks (U+0020) in the query matches one or
// more blanks in the line, since the layout rendering pads words apart by their distance on the
// page (justified lines put two or three blanks between words).
struct QueryPattern {
  std::vector<std::string_view> pieces;  // literal texts; an empty piece stands for a blank run
  bool has_blank = false;
};

QueryPattern pattern_of(std::string_view query) {
  QueryPattern pattern;
  size_t pos = 0;
  while (pos < query.size()) {
    if (query[pos] == ' ') {
      while (pos < query.size() && query[pos] == ' ') {
        ++pos;
      }
      pattern.pieces.emplace_back();
      pattern.has_blank = true;
      continue;
    }
    const size_t end = std::min(query.find(' ', pos), query.size());
    pattern.pieces.push_back(query.substr(pos, end - pos));
    pos = end;
  }
  return pattern;
}

// The byte length of the match of pattern at start of line, or npos.
size_t match_at(std::string_view line, size_t start, const QueryPattern& pattern) {
  size_t pos = start;
  for (std::string_view piece : pattern.pieces) {
    if (piece.empty()) {
      if (pos >= line.size() || line[pos] != ' ') {
        return std::string_view::npos;
      }
      while (pos < line.size() && line[pos] == ' ') {
        ++pos;
      }
    } else {
      if (line.compare(pos, piece.size(), piece) != 0) {
        return std::string_view::npos;
      }
      pos += piece.size();
    }
  }
  return pos - start;
}

// The first occurrence at or after position: its offset and byte length, or npos.
std::pair<size_t, size_t> find_match(std::string_view line, std::string_view lowered_query,
                                     const QueryPattern& pattern, size_t position) {
  if (!pattern.has_blank) {
    return {line.find(lowered_query, position), lowered_query.size()};
  }
  const std::string_view first = pattern.pieces.front();
  while (position <= line.size()) {
    const size_t candidate = first.empty() ? line.find(' ', position) : line.find(first, position);
    if (candidate == std::string_view::npos) {
      break;
    }
    const size_t length = match_at(line, candidate, pattern);
    if (length != std::string_view::npos) {
      return {candidate, length};
    }
    position = candidate + 1;
  }
  return {std::string_view::npos, 0};
}

}  // namespace

void search_page(uint32_t page, std::string_view text, std::string_view lowered_query,
                 std::vector<SearchHit>& hits) {
  const QueryPattern pattern = pattern_of(lowered_query);
  size_t shortest = 0;  // the fewest bytes a match can take: its pieces and one blank per run
  for (std::string_view piece : pattern.pieces) {
    shortest += piece.empty() ? 1 : piece.size();
  }
  uint32_t line_number = 0;
  for_each_line(text, [&](std::string_view line) {
    if (line_number < std::numeric_limits<uint32_t>::max()) {
      ++line_number;
    }
    if (line.size() < shortest) {
      return;
    }
    const std::string lowered = model::ascii_lower(line);
    size_t position = 0;
    size_t counted_bytes = 0;  // characters before the match are counted on from the previous match
    uint64_t counted_chars = 0;
    std::shared_ptr<const std::string> snippet;  // made at the line's first hit, shared by the rest
    while (position <= lowered.size()) {
      const auto [found, length] = find_match(lowered, lowered_query, pattern, position);
      if (found == std::string::npos) {
        break;
      }
      counted_chars += model::utf8_char_count(line.substr(counted_bytes, found - counted_bytes));
      counted_bytes = found;
      if (!snippet) {
        snippet = std::make_shared<const std::string>(line);
      }
      hits.push_back(SearchHit{page, line_number, model::saturating_narrow<uint32_t>(counted_chars),
                               std::string(line.substr(found, length)), snippet});
      position = found + model::decode_char(line, found).length;
    }
  });
}

std::vector<SearchHit> search_one_page(uint32_t page, std::string_view text,
                                       std::string_view query) {
  std::vector<SearchHit> hits;
  if (!query.empty()) {
    search_page(page, text, model::ascii_lower(query), hits);
  }
  return hits;
}

std::vector<SearchHit> search_all(const std::map<uint64_t, std::string>& text_by_page,
                                  std::string_view query) {
  std::vector<SearchHit> hits;
  if (query.empty()) {
    return hits;
  }
  const std::string lowered_query = model::ascii_lower(query);
  for (const auto& [page, text] : text_by_page) {
    search_page(model::saturating_narrow<uint32_t>(page), text, lowered_query, hits);
  }
  return hits;
}

}  // namespace kivo::api::search

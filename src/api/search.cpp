#include "api/search.hpp"

#include "model/ascii_case.hpp"
#include "model/number_text.hpp"
#include "model/utf8.hpp"

#include <limits>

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

}  // namespace

void search_page(uint32_t page, std::string_view text, std::string_view lowered_query,
                 std::vector<SearchHit>& hits) {
  uint32_t line_number = 0;
  for_each_line(text, [&](std::string_view line) {
    if (line_number < std::numeric_limits<uint32_t>::max()) {
      ++line_number;
    }
    if (line.size() < lowered_query.size()) {
      return;
    }
    const std::string lowered = model::ascii_lower(line);
    size_t position = 0;
    size_t counted_bytes = 0;  // characters before the match are counted on from the previous match
    uint64_t counted_chars = 0;
    std::shared_ptr<const std::string> snippet;  // made at the line's first hit, shared by the rest
    while (position <= lowered.size()) {
      size_t found = lowered.find(lowered_query, position);
      if (found == std::string::npos) {
        break;
      }
      counted_chars += model::utf8_char_count(line.substr(counted_bytes, found - counted_bytes));
      counted_bytes = found;
      if (!snippet) {
        snippet = std::make_shared<const std::string>(line);
      }
      hits.push_back(SearchHit{page, line_number, model::saturating_narrow<uint32_t>(counted_chars),
                               std::string(line.substr(found, lowered_query.size())), snippet});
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

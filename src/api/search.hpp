#pragma once
// Literal substring search over page texts, folding ASCII letter case only; a run of blanks in the
// query matches one or more blanks in the text.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::api::search {

// One occurrence of the query in a page's text.
struct SearchHit {
  uint32_t page = 0;       // 1-based page number
  uint32_t line = 0;       // 1-based line within the page text
  uint32_t col_start = 0;  // characters (Unicode scalar values) before the match on its line
  std::string match;       // the occurrence as written on the page
  // The whole line holding the occurrence, without its line break. Every hit on one line shares the
  // same string, so many hits on a very long line cost one copy of it, not one per hit.
  std::shared_ptr<const std::string> snippet;
};

// Every hit of `query` over the pages of `text_by_page`, in ascending page order; none for "".
std::vector<SearchHit> search_all(const std::map<uint64_t, std::string>& text_by_page,
                                  std::string_view query);

// The hits of one page's text; none for an empty query.
std::vector<SearchHit> search_one_page(uint32_t page, std::string_view text,
                                       std::string_view query);

// Appends the hits of one page; `lowered_query` is non-empty and already ASCII-lowered.
void search_page(uint32_t page, std::string_view text, std::string_view lowered_query,
                 std::vector<SearchHit>& hits);

}  // namespace kivo::api::search

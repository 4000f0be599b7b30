#pragma once
// What a damaged PDF lost, told in warnings: a cross-reference table the library had to rebuild,
// stream filters it cannot decode, page content streams it cannot load, and the problems the
// library itself reported while opening the document or reading a page.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
struct PageContent;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::decode::damage {

// Pages whose library messages become a warning of their own; the pages past this many are
// counted in one warning at the end, so a document damaged throughout stays readable.
inline constexpr std::size_t kMaxPagesWithMessages = 100;

// Runs over one decode, page by page.
struct DamageTally {
  bool unknown_filter = false;     // some stream uses a filter the library cannot decode
  bool unreadable_tree = false;    // no page can be found: the page tree cannot be read
  std::size_t pages_reported = 0;  // pages given a warning of library messages
  std::size_t pages_left_out = 0;  // pages with library messages past kMaxPagesWithMessages
  std::size_t messages_left_out = 0;
};

// Document warnings (no page): the rebuilt cross-reference table (MalformedContent), each
// unknown stream filter (PartialExtraction), and the other library messages while opening
// (MalformedContent), each message once.
void append_opening_warnings(const engine::Document& document, DamageTally& tally,
                             std::vector<model::Warning>& warnings);

// Warnings of page `page` (0-based), each naming it: content streams that cannot be loaded and
// unknown stream filters (PartialExtraction), then the library's other messages while reading it,
// each once, in one warning (MalformedContent).
void append_page_warnings(const engine::PageContent& content, std::uint32_t page,
                          DamageTally& tally, std::vector<model::Warning>& warnings);

// After the last page: how many pages' library messages were left out, when any were.
void append_left_out_warning(const DamageTally& tally, std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::pdf::decode::damage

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
struct LibraryMessageReport;
struct PageContent;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::decode::damage {

// Pages whose library messages, and pages whose lost content streams, become a warning of their
// own; the pages past this many are counted in one warning at the end, so a document damaged
// throughout stays readable.
inline constexpr std::size_t kMaxPagesWithMessages = 100;

// Runs over one decode, page by page.
struct DamageTally {
  bool unknown_filter = false;     // some stream uses a filter the library cannot decode
  bool unreadable_tree = false;    // no page can be found: the page tree cannot be read
  std::size_t pages_reported = 0;  // pages given a warning of library messages
  std::size_t pages_left_out = 0;  // pages with library messages past kMaxPagesWithMessages
  std::size_t messages_left_out = 0;
  std::size_t pages_with_lost_streams = 0;  // pages given a warning of lost content streams
  std::size_t lost_pages_left_out = 0;      // pages with lost streams past kMaxPagesWithMessages
  std::size_t lost_streams_left_out = 0;
  std::size_t pages_with_lost_links = 0;  // pages given warnings of unreadable link annotations
  std::size_t link_pages_left_out = 0;    // such pages past kMaxPagesWithMessages
};

// Document warnings (no page): the rebuilt cross-reference table (MalformedContent), each
// unknown stream filter (PartialExtraction), and the other library messages while opening
// (MalformedContent), each message once.
void append_opening_warnings(const engine::Document& document, DamageTally& tally,
                             std::vector<model::Warning>& warnings);

// Warnings of page `page` (0-based), each naming it: content streams that cannot be loaded and
// unknown stream filters (PartialExtraction), then the library's other messages while reading it,
// each once, in one warning (MalformedContent). `content` is null when the page could not be
// captured; `noted` holds what the library said for the page outside a capture that succeeded
// (its annotations and links, the scans that read its content again, a capture that failed).
void append_page_warnings(const engine::PageContent* content,
                          const engine::LibraryMessageReport& noted, std::uint32_t page,
                          DamageTally& tally, std::vector<model::Warning>& warnings);

// The warnings of one page's link annotations that cannot be read, appended for the first
// kMaxPagesWithMessages pages that have any; the pages past them are counted.
void append_link_warnings(std::vector<model::Warning> page_warnings, DamageTally& tally,
                          std::vector<model::Warning>& warnings);

// `first` with the messages of `second` it lacks, within the bound of one page's messages.
engine::LibraryMessageReport merged(engine::LibraryMessageReport first,
                                    const engine::LibraryMessageReport& second);

// After the last page: what the library said while reading the document outside its pages (its
// structure tree, its metadata: `noted` and what the document still holds) and did not say while
// opening it, then how many pages' lost content streams, unreadable link annotations and library
// messages were left out,
// when any were.
void append_closing_warnings(const engine::Document& document,
                             const engine::LibraryMessageReport& noted, DamageTally& tally,
                             std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::pdf::decode::damage

/*
 * Turns what the PDF library reported about a damaged document into model warnings, through calls
 * a decode makes in order: append_opening_warnings after opening, append_page_warnings and
 * append_link_warnings for each page, then append_closing_warnings after the last page. A
 * DamageTally passed to every call keeps its flags set once raised and counts the pages named for
 * lost streams, unreadable links and library messages. Past kMaxPagesWithMessages such pages, a
 * page is only counted, and the closing call states the counts. Messages naming an unknown stream
 * filter are split off in every call and get a PartialExtraction warning of their own. Messages
 * that repeat something a warning already says are dropped.
 */
#include "formats/pdf/decode/damage.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::decode::damage {
namespace {

using model::Warning;
using model::WarningKind;

// The library's report of a stream filter it has no decoder for: "unknown filter name (Name)".
constexpr std::string_view kUnknownFilter = "unknown filter name (";

// Returns the filter name between the prefix and the last character, e.g. "unknown filter name
// (BrotliDecode)" gives "BrotliDecode"; any other message gives nullopt. The view points into the
// caller's string.
std::optional<std::string_view> unknown_filter(std::string_view message) {
  if (!message.starts_with(kUnknownFilter) || !message.ends_with(')'))
    return std::nullopt;
  message.remove_prefix(kUnknownFilter.size());
  message.remove_suffix(1);
  return message;
}

// Joins with "; " and then adds the count of messages not kept, e.g. {"a", "b"} with 2 left out
// gives "a; b; and 2 more".
std::string joined(const std::vector<std::string_view>& messages, std::size_t left_out) {
  std::string text;
  for (const std::string_view message : messages) {
    if (!text.empty())
      text += "; ";
    text += message;
  }
  if (left_out > 0)
    text += "; and " + std::to_string(left_out) + " more";
  return text;
}

// The number is written as given, e.g. 4 gives "Page 4: ".
std::string page_prefix(std::uint32_t page) {
  return "Page " + std::to_string(page) + ": ";
}

// Splits the library's messages into unknown filters (warned about on their own) and the rest.
std::vector<std::string_view> other_messages(const std::vector<std::string>& messages,
                                             std::vector<std::string_view>& filters) {
  // The views point into the strings of `messages`, so that vector must outlive both lists.
  // Filters are appended after whatever `filters` already holds.
  std::vector<std::string_view> others;
  for (const std::string& message : messages) {
    if (const std::optional<std::string_view> filter = unknown_filter(message))
      filters.push_back(*filter);
    else
      others.push_back(message);
  }
  return others;
}

// The reference a library message names in parentheses ("object out of range (28 0 R); ..."),
// as "28 0 R".
std::optional<std::string_view> named_reference(std::string_view message) {
  // Only the first '(' and the first ')' after it are looked at. When there is no '(', the search
  // for ')' starts at npos and fails too. The inside must end in " R" and hold only digits, spaces
  // and R, so "object out of range (28 0 R); xref size 49" gives "28 0 R", while "ignoring CMap
  // range (32-32) ..." gives nullopt.
  const std::size_t open = message.find('(');
  const std::size_t close = message.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos)
    return std::nullopt;
  const std::string_view inside = message.substr(open + 1, close - open - 1);
  if (!inside.ends_with(" R") || inside.find_first_not_of("0123456789 R") != std::string_view::npos)
    return std::nullopt;
  return inside;
}

// A message about a page-tree node repeats the walk's own warning about that node.
bool names_reported_node(std::string_view message, const std::vector<std::string>& tree_warnings) {
  // Matching is by substring: the message is dropped when any of the document's own warnings
  // contains the reference text.
  const std::optional<std::string_view> ref = named_reference(message);
  return ref && std::any_of(tree_warnings.begin(), tree_warnings.end(),
                            [&ref](const std::string& warning) {
                              return warning.find(*ref) != std::string::npos;
                            });
}

// A message about a lost content stream repeats the page's own warning about it.
bool names_lost_stream(std::string_view message, const engine::PageContent& content) {
  // Looks for the reference wrapped in parentheses, e.g. "(49 0 R)", which is how library messages
  // name an object. Only the refs listed in lost_streams are checked, not those counted beyond the
  // list.
  return std::any_of(content.lost_streams.begin(), content.lost_streams.end(),
                     [message](const engine::Ref& ref) {
                       std::string named(1, '(');
                       named += engine::to_string(ref);
                       named += ')';
                       return message.find(named) != std::string_view::npos;
                     });
}

void append_filter_warning(std::string_view filter, std::optional<std::uint32_t> page,
                           std::vector<Warning>& warnings) {
  // With no page, the warning belongs to the document and has no prefix.
  std::string message = page ? page_prefix(*page) : std::string();
  message += "stream filter /" + std::string(filter) +
             " is not supported; the data it encodes cannot be read";
  warnings.push_back(Warning{std::move(message), page, WarningKind::PartialExtraction});
}

}  // namespace

void append_opening_warnings(const engine::Document& document, DamageTally& tally,
                             std::vector<Warning>& warnings) {
  std::vector<std::string_view> filters;
  // The opening messages, minus unknown filters and minus those naming a page-tree node that the
  // document's own warnings already name.
  std::vector<std::string_view> others = other_messages(document.library_messages(), filters);
  std::erase_if(others, [&document](std::string_view message) {
    return names_reported_node(message, document.warnings());
  });
  // The count is shown only inside whichever of the two warnings below quotes the other messages.
  const std::size_t left_out = document.library_messages_left_out();
  // The OR keeps a flag raised by an earlier call.
  tally.unknown_filter = tally.unknown_filter || !filters.empty();
  // Pages that cannot be found (no page tree could be read) are not an empty document.
  const engine::Outcome<std::size_t> counted = document.count_pages();
  // Both tests are needed: zero pages with a count that succeeded is an empty document, not a lost
  // page tree. counted.error() below is read only when this flag is set, so only after a failed
  // count.
  tally.unreadable_tree = document.page_count() == 0 && !counted.ok();
  // A repair always gets one warning. The library's other opening messages go in its parentheses
  // rather than in a second warning.
  if (document.was_repaired()) {
    std::string message =
        "PDF file is damaged and was repaired: its cross-reference table was rebuilt from the "
        "objects found";
    if (!others.empty())
      message += " (" + joined(others, left_out) + ")";
    warnings.push_back(Warning{std::move(message), std::nullopt, WarningKind::MalformedContent});
  } else if (!others.empty()) {
    warnings.push_back(
        Warning{"PDF library reported problems opening the document: " + joined(others, left_out),
                std::nullopt, WarningKind::MalformedContent});
  }
  for (const std::string_view filter : filters)
    append_filter_warning(filter, std::nullopt, warnings);
  if (tally.unreadable_tree) {
    warnings.push_back(Warning{"No page can be found: the document's page tree cannot be read (" +
                                   counted.error().message + "); its content is lost",
                               std::nullopt, WarningKind::PartialExtraction});
  }
}

void append_page_warnings(const engine::PageContent* captured,
                          const engine::LibraryMessageReport& noted, std::uint32_t page,
                          DamageTally& tally, std::vector<Warning>& warnings) {
  // A page that could not be captured is taken as one with no lost streams and no messages, so
  // only `noted` can give it a warning.
  engine::PageContent none;
  const engine::PageContent& content = captured != nullptr ? *captured : none;
  // The capture's messages come first. `noted` adds only the ones the capture lacks, within the
  // per-page bound, and adds its left-out count.
  const engine::LibraryMessageReport all = merged(
      engine::LibraryMessageReport{content.library_messages, content.library_messages_left_out},
      noted);
  const std::vector<std::string>& messages = all.messages;
  const std::size_t left_out = all.left_out;
  // Once kMaxPagesWithMessages pages have been named, a page's lost streams are only counted, for
  // the closing summary.
  if (content.lost_stream_count > 0 && tally.pages_with_lost_streams >= kMaxPagesWithMessages) {
    ++tally.lost_pages_left_out;
    tally.lost_streams_left_out += content.lost_stream_count;
  } else if (content.lost_stream_count > 0) {
    ++tally.pages_with_lost_streams;
    std::string message = page_prefix(page) + "content stream";
    // Lists the refs that were kept, then counts the rest: refs 49 0 R and 50 0 R with a count of
    // 3 give "content stream 49 0 R, 50 0 R and 1 more".
    for (std::size_t idx = 0; idx < content.lost_streams.size(); ++idx)
      message += (idx == 0 ? " " : ", ") + engine::to_string(content.lost_streams[idx]);
    if (content.lost_stream_count > content.lost_streams.size())
      message += " and " + std::to_string(content.lost_stream_count - content.lost_streams.size()) +
                 " more";
    message += " cannot be loaded; what it draws is missing";
    warnings.push_back(Warning{std::move(message), page, WarningKind::PartialExtraction});
  }
  std::vector<std::string_view> filters;
  std::vector<std::string_view> others = other_messages(messages, filters);
  // A message naming a lost stream repeats the warning above. It is dropped even when that warning
  // was itself left out past the bound.
  std::erase_if(
      others, [&content](std::string_view message) { return names_lost_stream(message, content); });
  tally.unknown_filter = tally.unknown_filter || !filters.empty();
  // Filter warnings are made for every page, with no bound on pages.
  for (const std::string_view filter : filters)
    append_filter_warning(filter, page, warnings);
  // A page whose only messages were left out, with none quoted, gets no warning and uses no slot.
  if (others.empty())
    return;
  std::size_t more = left_out;
  // Past the bound, a page keeps only the notices that content was left unread. For example, with
  // 5 messages of which 1 is such a notice, and 2 left out, the warning quotes the notice and ends
  // "and 6 more" (2 + 4).
  if (tally.pages_reported >= kMaxPagesWithMessages) {
    // Past the bound a page is still named when the library left part of its content unread.
    std::vector<std::string_view> unread;
    std::copy_if(others.begin(), others.end(), std::back_inserter(unread),
                 engine::says_content_left_unread);
    if (unread.empty()) {
      ++tally.pages_left_out;
      // The count covers the page's quoted and left-out messages, but not its filter messages or
      // the ones naming lost streams, which were removed above.
      tally.messages_left_out += others.size() + left_out;
      return;
    }
    more += others.size() - unread.size();
    others = std::move(unread);
  }
  // Pages reported past the bound still count here, so pages_reported can exceed
  // kMaxPagesWithMessages.
  ++tally.pages_reported;
  warnings.push_back(
      Warning{page_prefix(page) + "errors in the page's content: " + joined(others, more), page,
              WarningKind::MalformedContent});
}

void append_link_warnings(std::vector<Warning> page_warnings, DamageTally& tally,
                          std::vector<Warning>& warnings) {
  // An empty list uses no slot and is not counted as left out.
  if (page_warnings.empty())
    return;
  if (tally.pages_with_lost_links >= kMaxPagesWithMessages) {
    ++tally.link_pages_left_out;
    return;
  }
  ++tally.pages_with_lost_links;
  // The page's warnings are moved in as they are, after the warnings already present.
  warnings.insert(warnings.end(), std::make_move_iterator(page_warnings.begin()),
                  std::make_move_iterator(page_warnings.end()));
}

engine::LibraryMessageReport merged(engine::LibraryMessageReport first,
                                    const engine::LibraryMessageReport& second) {
  // The left-out counts are summed even when both reports hold the same messages.
  first.left_out += second.left_out;
  for (const std::string& message : second.messages) {
    // A message already in `first` is skipped without being counted, so merging a report with
    // itself raises only left_out.
    if (std::find(first.messages.begin(), first.messages.end(), message) != first.messages.end())
      continue;
    // Once the bound is reached, further messages only raise left_out. A notice that content was
    // left unread is still appended, so the list can exceed kMaxLibraryMessagesPerPage. For
    // example, a full list merged with {notice, "other"} gains the notice, and left_out rises by
    // 1.
    if (first.messages.size() >= engine::kMaxLibraryMessagesPerPage &&
        !engine::says_content_left_unread(message))
      ++first.left_out;
    else
      first.messages.push_back(message);
  }
  return first;
}

void append_closing_warnings(const engine::Document& document,
                             const engine::LibraryMessageReport& noted, DamageTally& tally,
                             std::vector<Warning>& warnings) {
  // Taking the document's unclaimed messages removes them from it. `noted` comes first, so the
  // bound keeps its messages before these.
  const engine::LibraryMessageReport later =
      merged(noted, document.take_library_messages(std::nullopt));
  // A message said while opening, or that a warning already quotes (a structure tree that cannot
  // be read), is not said again.
  std::vector<std::string> fresh;
  const std::vector<std::string>& opening = document.library_messages();
  for (const std::string& message : later.messages) {
    // A warning without a page that ends with the message already quotes it. Page warnings are not
    // checked.
    const bool quoted =
        std::any_of(warnings.begin(), warnings.end(), [&message](const Warning& warning) {
          return !warning.page && warning.message.ends_with(message);
        });
    if (!quoted && std::find(opening.begin(), opening.end(), message) == opening.end())
      fresh.push_back(message);
  }
  std::vector<std::string_view> filters;
  const std::vector<std::string_view> others = other_messages(fresh, filters);
  tally.unknown_filter = tally.unknown_filter || !filters.empty();
  // Left-out messages alone still give a warning, which then only counts them, e.g. "3
  // message(s)".
  if (!others.empty() || later.left_out > 0) {
    warnings.push_back(Warning{"PDF library reported problems reading the document: " +
                                   (others.empty() ? std::to_string(later.left_out) + " message(s)"
                                                   : joined(others, later.left_out)),
                               std::nullopt, WarningKind::MalformedContent});
  }
  for (const std::string_view filter : filters)
    append_filter_warning(filter, std::nullopt, warnings);
  // The summaries come in a fixed order: lost streams, then link annotations, then content errors.
  // Each is made only when its count is nonzero.
  if (tally.lost_pages_left_out > 0) {
    warnings.push_back(Warning{
        "Content streams of " + std::to_string(tally.lost_pages_left_out) +
            " more page(s) cannot be loaded (" + std::to_string(tally.lost_streams_left_out) +
            " stream(s)); what they draw is missing; only the first " +
            std::to_string(kMaxPagesWithMessages) + " such pages are named",
        std::nullopt, WarningKind::PartialExtraction});
  }
  if (tally.link_pages_left_out > 0) {
    warnings.push_back(Warning{"Link annotations of " + std::to_string(tally.link_pages_left_out) +
                                   " more page(s) cannot be read; only the first " +
                                   std::to_string(kMaxPagesWithMessages) +
                                   " such pages are named",
                               std::nullopt, WarningKind::PartialExtraction});
  }
  if (tally.pages_left_out == 0)
    return;
  warnings.push_back(
      Warning{"Errors in the content of " + std::to_string(tally.pages_left_out) +
                  " more page(s) were left out (" + std::to_string(tally.messages_left_out) +
                  " message(s)); only the first " + std::to_string(kMaxPagesWithMessages) +
                  " pages with errors are reported",
              std::nullopt, WarningKind::MalformedContent});
}

}  // namespace kivo::formats::pdf::decode::damage

#pragma once
// Per-page steps shared by the plain-text and Markdown pipelines: page orientation, link rectangles and matching,
// and the page frame.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/rules/pdf_segments.hpp"
#include "output/rules/rule.hpp"
#include "output/spatial/page_chars.hpp"
#include "output/spatial/page_source.hpp"

namespace kivo::output::spatial::page_steps {

// Quarter turns that bring most of the page's characters upright (spaces and control characters do not vote; ties
// go to fewer turns, so a page of upright text or without votes is left as it is).
std::uint8_t upright_turns(std::span<const PdfChar> chars);

// Turn the page's geometry clockwise by turns quarter turns, about the origin: writing that ran at that angle then
// runs left to right with y still upward. Boxes stay boxes (x, y the lower-left corner).
void turn_chars(std::vector<PdfChar>& chars, std::uint8_t turns);
void turn_annotations(std::vector<PageAnnotation>& annotations, std::uint8_t turns);
void turn_drawings(std::vector<rules::pdf_segments::Drawing>& drawings, std::uint8_t turns,
                   bool are_lines);

// The page's ruling segments in page units, turned with the page; a source that fails gives no segments.
std::vector<rules::RuleSegment> page_segments(PageSource& source, std::size_t page,
                                              std::uint8_t turns);

// A URI link's rectangle: corners as given (a reversed rectangle matches nothing).
struct LinkRect {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  std::string uri;
};

// The annotations that are URI links with a rectangle, in order.
std::vector<LinkRect> link_rects(std::vector<PageAnnotation> annotations);

// Per character, the index of the first link rectangle holding the character's centre (edges
// included), or -1, settled word by word as whole_word_links does. Word building cuts runs where
// this changes, so a link over part of a line marks exactly the words it covers.
std::vector<std::int32_t> char_links(std::span<const PdfChar> chars,
                                     std::span<const LinkRect> links);

// Gives every character of a word (characters that follow one another on a line without white
// space) the link that covers at least half of the word's width, else none, so that a rectangle a
// little short or long of its text links whole words, as the links of the document tree do.
void whole_word_links(std::span<const PdfChar> chars, std::span<std::int32_t> links);

// Each word whose centre lies in a link rectangle (edges included) takes the first such rectangle's URI.
template <class Word>
void match_links(std::vector<Word>& words, std::span<const LinkRect> links) {
  if (links.empty())
    return;
  for (Word& w : words) {
    const float cx = w.x + w.width * 0.5f;
    const float cy = w.y + w.height * 0.5f;
    for (const LinkRect& r : links) {
      if (r.x0 <= cx && cx <= r.x1 && r.y0 <= cy && cy <= r.y1) {
        w.link = r.uri;
        break;
      }
    }
  }
}

// The extent of a page's words and ruling ends in page units; each span at least 1.0.
struct PageFrame {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float x_span = 1.0f;
  float y_span = 1.0f;
};

struct Extent {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

PageFrame page_frame(std::span<const Extent> words, std::span<const rules::RuleSegment> segments);

template <class Word>
PageFrame frame_of(const std::vector<Word>& words, std::span<const rules::RuleSegment> segments) {
  std::vector<Extent> extents;
  extents.reserve(words.size());
  for (const Word& w : words)
    extents.push_back({w.x, w.y, w.width, w.height});
  return page_frame(extents, segments);
}

}  // namespace kivo::output::spatial::page_steps

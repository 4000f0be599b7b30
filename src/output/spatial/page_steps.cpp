#include "output/spatial/page_steps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "formats/pdf/pages/text/word_gaps.hpp"
#include "model/unicode_text.hpp"

namespace kivo::output::spatial::page_steps {
namespace {

constexpr float kMinSpan =
    1.0f;  // page units; keeps the frame from collapsing on a page whose words sit at a point

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Turning clockwise by a quarter turn maps (x, y) to (y, -x).
Point turn(Point p, std::uint8_t turns) {
  switch (turns & 3u) {
    case 1: return {p.y, -p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {-p.y, p.x};
    default: return p;
  }
}

struct Box {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

Box turn_box(float x, float y, float width, float height, std::uint8_t turns) {
  const Point a = turn({x, y}, turns);
  const Point b = turn({x + width, y + height}, turns);
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace

std::uint8_t upright_turns(std::span<const PdfChar> chars) {
  std::array<std::size_t, 4> votes{};
  for (const PdfChar& c : chars) {
    if (c.ch <= 0x20 || (c.ch >= 0x7F && c.ch <= 0x9F))
      continue;
    ++votes[c.quarter_turns & 3u];
  }
  std::uint8_t best = 0;
  for (std::uint8_t k = 1; k < 4; ++k) {
    if (votes[k] > votes[best])
      best = k;
  }
  return best;
}

void turn_chars(std::vector<PdfChar>& chars, std::uint8_t turns) {
  if ((turns & 3u) == 0)
    return;
  for (PdfChar& c : chars) {
    const Box b = turn_box(c.x, c.y, c.width, c.height, turns);
    c.x = b.x;
    c.y = b.y;
    c.width = b.width;
    c.height = b.height;
    c.quarter_turns = static_cast<std::uint8_t>((c.quarter_turns - turns) & 3u);
  }
}

void turn_annotations(std::vector<PageAnnotation>& annotations, std::uint8_t turns) {
  if ((turns & 3u) == 0)
    return;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  for (PageAnnotation& a : annotations) {
    if (!a.rect)
      continue;
    auto& r = *a.rect;
    if (!(r[0] <= r[2] &&
          r[1] <= r[3])) {  // reversed or NaN: it matched nothing and still matches nothing
      r = {kNan, kNan, kNan, kNan};
      continue;
    }
    const Box b = turn_box(r[0], r[1], r[2] - r[0], r[3] - r[1], turns);
    r = {b.x, b.y, b.x + b.width, b.y + b.height};
  }
}

void turn_drawings(std::vector<rules::pdf_segments::Drawing>& drawings, std::uint8_t turns,
                   bool are_lines) {
  if ((turns & 3u) == 0)
    return;
  for (rules::pdf_segments::Drawing& d : drawings) {
    if (are_lines) {  // keep the line's direction: start point and offset
      const Point start = turn({d.x, d.y}, turns);
      const Point offset = turn({d.width, d.height}, turns);
      d.x = start.x;
      d.y = start.y;
      d.width = offset.x;
      d.height = offset.y;
    } else {
      const Box b = turn_box(d.x, d.y, d.width, d.height, turns);
      d.x = b.x;
      d.y = b.y;
      d.width = b.width;
      d.height = b.height;
    }
  }
}

std::vector<rules::RuleSegment> page_segments(PageSource& source, std::size_t page,
                                              std::uint8_t turns) {
  auto lines = source.lines(page).value_or(std::vector<rules::pdf_segments::Drawing>{});
  auto rects = source.rects(page).value_or(std::vector<rules::pdf_segments::Drawing>{});
  turn_drawings(lines, turns, /*are_lines=*/true);
  turn_drawings(rects, turns, /*are_lines=*/false);
  return rules::pdf_segments::extract_pdf_segments(lines, rects);
}

std::vector<LinkRect> link_rects(std::vector<PageAnnotation> annotations) {
  std::vector<LinkRect> out;
  for (PageAnnotation& a : annotations) {
    if (!a.rect || !a.uri)
      continue;
    out.push_back({(*a.rect)[0], (*a.rect)[1], (*a.rect)[2], (*a.rect)[3], std::move(*a.uri)});
  }
  return out;
}

namespace {

namespace word_gaps = formats::pdf::pages::text::word_gaps;

// White space, and what stands between words as it does: control characters, the zero-width space.
bool is_space(char32_t ch) {
  return ch < U' ' || ch == 0x200B || model::is_white_space(ch);
}

// Characters that make words with their neighbours: not white space, and not of the scripts
// written without spaces between words (from the CJK radicals on), whose characters stand alone.
bool joins_word(char32_t ch) {
  return !is_space(ch) && ch < 0x2E80;
}

// Longest run of characters settled as one word; a longer one (a line of glyphs set without
// spaces) keeps each character's own link.
constexpr std::size_t kMaxWordChars = 64;

// The link a word takes: the one whose characters make at least half of the word's width, else
// none. A rectangle drawn a little short or long of its text then marks whole words.
void settle_word(std::span<const PdfChar> chars, std::span<std::int32_t> links, std::size_t first,
                 std::size_t end) {
  if (end - first < 2 || end - first > kMaxWordChars)
    return;
  float total = 0.0f;
  std::int32_t best = -1;
  float best_width = 0.0f;
  for (std::size_t idx = first; idx < end; ++idx) {
    total += std::max(chars[idx].width, 0.0f);
    if (links[idx] < 0 || links[idx] == best)
      continue;
    float width = 0.0f;
    for (std::size_t other = first; other < end; ++other) {
      if (links[other] == links[idx])
        width += std::max(chars[other].width, 0.0f);
    }
    if (best < 0 || width > best_width || (width == best_width && links[idx] < best)) {
      best = links[idx];
      best_width = width;
    }
  }
  const std::int32_t settled = best >= 0 && best_width >= 0.5f * total ? best : -1;
  std::fill(links.begin() + static_cast<std::ptrdiff_t>(first),
            links.begin() + static_cast<std::ptrdiff_t>(end), settled);
}

// Settles the words of a stretch of characters that follow one another on a line, split where a
// gap along the baseline marks a word break the page drew no space for (word_gaps).
void settle_stretch(std::span<const PdfChar> chars, std::span<std::int32_t> links,
                    std::size_t first, std::size_t end) {
  std::vector<float> gaps_em(end - first, std::numeric_limits<float>::quiet_NaN());
  for (std::size_t idx = first + 1; idx < end; ++idx) {
    const PdfChar& before = chars[idx - 1];
    const PdfChar& ch = chars[idx];
    const float em = em_of(before);
    if (word_gaps::may_break_between(before.ch, ch.ch) && em > 0.0f)
      gaps_em[idx - first] = (ch.x - (before.x + before.width)) / em;
  }
  const std::vector<bool> breaks = word_gaps::word_breaks(gaps_em);
  std::size_t word = first;
  for (std::size_t idx = first + 1; idx <= end; ++idx) {
    if (idx == end || breaks[idx - first]) {
      settle_word(chars, links, word, idx);
      word = idx;
    }
  }
}

}  // namespace

void whole_word_links(std::span<const PdfChar> chars, std::span<std::int32_t> links) {
  // A stretch: characters that join words, one after the other in content order on one line, each
  // starting near where the one before it ends.
  std::size_t first = 0;
  bool any_link = false;
  for (std::size_t idx = 0; idx <= chars.size(); ++idx) {
    bool continues = false;
    if (idx < chars.size() && idx > first && joins_word(chars[idx].ch)) {
      const PdfChar& before = chars[idx - 1];
      const PdfChar& ch = chars[idx];
      const float size = std::max(before.height, ch.height);
      continues = std::fabs(ch.y - before.y) < 0.5f * size &&
                  std::fabs(ch.x - (before.x + before.width)) <= 0.3f * size &&
                  ch.quarter_turns == before.quarter_turns && ch.turned_run == before.turned_run;
    }
    if (continues) {
      any_link = any_link || links[idx] >= 0;
      continue;
    }
    if (any_link)
      settle_stretch(chars, links, first, idx);
    first = idx;
    any_link = idx < chars.size() && joins_word(chars[idx].ch) && links[idx] >= 0;
    if (idx < chars.size() && !joins_word(chars[idx].ch))
      first = idx + 1;
  }
  // White space takes a link only between two characters of that link: a rectangle reaching over
  // the space before or after its words does not pull the space into the link.
  for (std::size_t idx = 0; idx < chars.size();) {
    if (!is_space(chars[idx].ch)) {
      ++idx;
      continue;
    }
    std::size_t end = idx;
    while (end < chars.size() && is_space(chars[end].ch))
      ++end;
    const std::int32_t before = idx > 0 ? links[idx - 1] : -1;
    const std::int32_t after = end < chars.size() ? links[end] : -1;
    for (; idx < end; ++idx) {
      if (links[idx] >= 0 && (links[idx] != before || links[idx] != after))
        links[idx] = -1;
    }
  }
}

std::vector<std::int32_t> char_links(std::span<const PdfChar> chars,
                                     std::span<const LinkRect> links) {
  namespace bg = boost::geometry;
  namespace bgi = boost::geometry::index;
  using RPoint = bg::model::point<float, 2, bg::cs::cartesian>;
  using RBox = bg::model::box<RPoint>;
  std::vector<std::int32_t> out;
  if (links.empty())
    return out;
  out.assign(chars.size(), -1);
  // An index over the rectangles keeps pages with many links linear in their characters. A
  // reversed or NaN rectangle holds nothing and is left out.
  std::vector<std::pair<RBox, std::int32_t>> boxes;
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(links.size(), INT32_MAX));
  for (std::int32_t link = 0; link < count; ++link) {
    const LinkRect& r = links[static_cast<std::size_t>(link)];
    if (r.x0 <= r.x1 && r.y0 <= r.y1)
      boxes.emplace_back(RBox(RPoint(r.x0, r.y0), RPoint(r.x1, r.y1)), link);
  }
  const bgi::rtree<std::pair<RBox, std::int32_t>, bgi::quadratic<16>> index(boxes);
  std::vector<std::pair<RBox, std::int32_t>> hits;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const float cx = chars[idx].x + chars[idx].width * 0.5f;
    const float cy = chars[idx].y + chars[idx].height * 0.5f;
    if (!std::isfinite(cx) || !std::isfinite(cy))
      continue;
    hits.clear();
    index.query(bgi::intersects(RBox(RPoint(cx, cy), RPoint(cx, cy))), std::back_inserter(hits));
    for (const auto& hit : hits) {  // the first rectangle in annotation order wins
      if (out[idx] < 0 || hit.second < out[idx])
        out[idx] = hit.second;
    }
  }
  whole_word_links(chars, out);
  return out;
}

PageFrame page_frame(std::span<const Extent> words, std::span<const rules::RuleSegment> segments) {
  float min_x = std::numeric_limits<float>::max();
  float min_y = std::numeric_limits<float>::max();
  float max_x = -std::numeric_limits<float>::max();
  float max_y = -std::numeric_limits<float>::max();
  for (const Extent& w : words) {
    min_x = std::fmin(min_x, w.x);
    max_x = std::fmax(max_x, w.x + w.width);
    min_y = std::fmin(min_y, w.y);
    max_y = std::fmax(max_y, w.y + w.height);
  }
  const auto add_point = [&](float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y))
      return;
    min_x = std::fmin(min_x, x);
    max_x = std::fmax(max_x, x);
    min_y = std::fmin(min_y, y);
    max_y = std::fmax(max_y, y);
  };
  for (const rules::RuleSegment& s : segments) {
    add_point(s.x1, s.y1);
    add_point(s.x2, s.y2);
  }
  return {min_x, min_y, std::fmax(max_x - min_x, kMinSpan), std::fmax(max_y - min_y, kMinSpan)};
}

}  // namespace kivo::output::spatial::page_steps

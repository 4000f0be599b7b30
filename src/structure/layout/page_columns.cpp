#include "structure/layout/page_columns.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/layout/sentence_line.hpp"
#include "structure/layout/vertical_tiers.hpp"

namespace kivo::structure::layout {
namespace {

// One em is about twice the mean width of a character; a gutter is at least this many character
// widths wide ...
constexpr float kGutterCharWidths = 1.6f;
// ... and never narrower than this (page fractions), so that tiny print does not cut columns at its
// word spaces.
constexpr float kMinGutter = 0.006f;
// Items overlapping a row's first item by more than this share of the smaller height sit on that
// row ...
constexpr float kRowOverlap = 0.5f;
// ... unless one is more than this many times as tall as the row's first item (a drop cap, text
// set sideways in the margin), which then makes a row of its own.
constexpr float kMaxRowHeightRatio = 2.5f;
// A gutter is at most this wide (page fractions) where it is narrowest: the white between a label
// and its value far to the right is no gutter. Between columns of short lines of running text
// (rows of sentences on both sides) the white may be wider.
constexpr float kMaxGutter = 0.08f;
// A gutter runs beside at least this many rows of text on each side ...
constexpr std::size_t kMinGutterRows = 3;
// ... each holding, next to the gutter, a run of text at least this wide (page fractions): lines of a
// column, not the cells of a table.
constexpr float kMinColumnLine = 0.1f;

struct Interval {
  float start = 0.0f;
  float end = 0.0f;
  float width() const { return end - start; }
};

struct Item {
  std::size_t primitive_idx = 0;
  model::BoundingBox box;
  std::string_view content;  // the primitive's text
  bool vertical = false;     // set in vertical writing (a column lying as a level line)
};

// A line of vertical writing holds running text when it has at least this many characters.
constexpr std::size_t kMinVerticalLineChars = 4;

// True when the item reads as a line of running text: a sentence's words, or a line of vertical
// writing of a few characters without figures (its script sets no spaces and few marks; a page of
// it read turned has its columns' lines lying side by side in tiers).
bool running_text(const Item& item) {
  if (is_sentence_line(item.content))
    return true;
  if (!item.vertical)
    return false;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < item.content.size();) {
    const model::DecodedChar decoded = model::decode_char(item.content, pos);
    if (u_isdigit(static_cast<UChar32>(decoded.code_point)))
      return false;
    chars += model::is_white_space(decoded.code_point) ? 0 : 1;
    pos += decoded.length;
  }
  return chars >= kMinVerticalLineChars;
}

// Text items sitting side by side at one height, and the x intervals their text covers: ranges of
// RowSet::order and RowSet::covers.
struct Row {
  float top = 0.0f;
  float bottom = 0.0f;
  float first_top = 0.0f;  // of its first item: later items are measured against it, so that lines
  float height = 0.0f;     // of two columns set half a line apart do not chain into one row
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t cover_begin = 0;
  std::size_t cover_end = 0;
};

struct RowSet {
  std::span<const Item> all_items;  // the item list `order` points into
  std::vector<std::size_t> order;  // positions into the item list, row by row
  std::vector<Row> rows;
  std::vector<Interval> covers;  // merged where closer than the gutter width, ascending per row
  std::span<const std::size_t> items(const Row& row) const {
    return std::span<const std::size_t>(order).subspan(row.begin, row.end - row.begin);
  }
  std::span<const Interval> cover(const Row& row) const {
    return std::span<const Interval>(covers).subspan(row.cover_begin,
                                                     row.cover_end - row.cover_begin);
  }
};

// A white band crossed by horizontal rules in at least this many row gaps ...
constexpr std::size_t kMinTableRules = 3;
// ... and in at least one row gap in this many rows is the white between a table's columns.
constexpr std::size_t kTableRuleShare = 4;

// A white band followed down the rows while it stays wide enough.
struct Gutter {
  Interval white;
  std::size_t first_row = 0;
  std::size_t last_row = 0;
  std::size_t left_rows = 0;   // rows with a line of a column just left of it
  std::size_t right_rows = 0;  // ... just right of it
  std::size_t crossings = 0;   // row gaps with a horizontal rule drawn across it
  std::size_t prose_rows = 0;  // rows of running text on both sides (wider white is still a gutter)
  bool valid() const {
    return left_rows >= kMinGutterRows && right_rows >= kMinGutterRows &&
           (white.width() <= kMaxGutter || prose_rows >= kMinGutterRows) && !ruled_across();
  }
  // The rules of a table (or the edges of a grid of cells) run across the white between its
  // columns between many of its rows; a rule or two above and below a figure set across the
  // columns of a page do not make a table.
  bool ruled_across() const {
    const std::size_t rows = last_row - first_row + 1;
    return crossings >= kMinTableRules && crossings * kTableRuleShare >= rows;
  }
};

// model::is_blank with a quick answer for text holding a visible ASCII character.
bool blank(std::string_view text) {
  const bool visible_ascii = std::any_of(text.begin(), text.end(), [](char byte) {
    return byte > ' ' && static_cast<unsigned char>(byte) < 0x7F;
  });
  return !visible_ascii && model::is_blank(text);
}

bool finite_box(const model::BoundingBox& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height);
}

float gutter_width(std::span<const model::Primitive> primitives, float max_gutter) {
  std::vector<float> samples;
  for (const model::Primitive& primitive : primitives) {
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !(primitive.bbox.width > 0.0f) || !std::isfinite(primitive.bbox.width))
      continue;
    // A character set on the ideographic em box (an ideograph, kana, a full-width form) fills a
    // whole em: it counts as two characters.
    std::size_t chars = 0;
    const std::string_view content = text->content;
    for (std::size_t pos = 0; pos < content.size();) {
      const model::DecodedChar decoded = model::decode_char(content, pos);
      chars += model::is_cjk(decoded.code_point) ? 2 : 1;
      pos += decoded.length;
    }
    if (chars != 0)
      samples.push_back(primitive.bbox.width / static_cast<float>(chars));
  }
  if (samples.empty())
    return max_gutter;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  const float width = std::max(kMinGutter, kGutterCharWidths * *middle);
  return max_gutter > 0.0f ? std::min(width, max_gutter) : width;
}

// `region`: ascending positions into `items`, which are sorted by top.
RowSet build_rows(const std::vector<Item>& items, std::vector<std::size_t> region, float min_gap) {
  RowSet set;
  set.all_items = items;
  set.order = std::move(region);
  for (std::size_t rank = 0; rank < set.order.size(); ++rank) {
    const model::BoundingBox& box = items[set.order[rank]].box;
    const float bottom = box.y + box.height;
    if (!set.rows.empty()) {
      Row& row = set.rows.back();
      const float smaller = std::min(box.height, row.height);
      const float overlap =
          std::min(bottom, row.first_top + row.height) - std::max(box.y, row.first_top);
      if (overlap > kRowOverlap * smaller && box.height <= kMaxRowHeightRatio * row.height &&
          row.height <= kMaxRowHeightRatio * box.height) {
        row.top = std::min(row.top, box.y);
        row.bottom = std::max(row.bottom, bottom);
        row.end = rank + 1;
        continue;
      }
    }
    set.rows.push_back(Row{box.y, bottom, box.y, box.height, rank, rank + 1, 0, 0});
  }
  std::vector<Interval> extents;
  for (Row& row : set.rows) {
    extents.clear();
    for (std::size_t item_idx : set.items(row))
      extents.push_back({items[item_idx].box.x, items[item_idx].box.x + items[item_idx].box.width});
    std::sort(extents.begin(), extents.end(),
              [](const Interval& a, const Interval& b) { return a.start < b.start; });
    row.cover_begin = set.covers.size();
    for (const Interval& extent : extents) {
      if (set.covers.size() > row.cover_begin && extent.start - set.covers.back().end < min_gap) {
        set.covers.back().end = std::max(set.covers.back().end, extent.end);
      } else {
        set.covers.push_back(extent);
      }
    }
    row.cover_end = set.covers.size();
  }
  return set;
}

// The white bands of a row inside [left, right] at least min_gap wide, with the width of the text
// run on either side (0 at the page's text edge).
struct White {
  Interval white;
  float left_line = 0.0f;
  float right_line = 0.0f;
};

void row_whites(std::span<const Interval> cover, float left, float right, float min_gap,
                std::vector<White>& whites) {
  whites.clear();
  float start = left;
  float before = 0.0f;
  for (const Interval& run : cover) {
    if (run.start - start >= min_gap)
      whites.push_back(White{{start, run.start}, before, run.width()});
    start = std::max(start, run.end);
    before = run.width();
  }
  if (right - start >= min_gap)
    whites.push_back(White{{start, right}, before, 0.0f});
}

// A horizontal ruling line of the page: a drawn line, or the top or bottom edge of a rectangle.
struct Rule {
  float y = 0.0f;
  Interval span;
};

// A drawn line at most this tall (page fractions) is a horizontal rule.
constexpr float kMaxRuleHeight = 0.004f;

// The horizontal rules of the page, by y.
std::vector<Rule> horizontal_rules(std::span<const model::Primitive> primitives) {
  std::vector<Rule> rules;
  for (const model::Primitive& primitive : primitives) {
    const model::BoundingBox& box = primitive.bbox;
    if (!finite_box(box) || !(box.width > 0.0f))
      continue;
    const Interval span{box.x, box.x + box.width};
    if (primitive.kind.get_if<model::PrimitiveKind::Line>() != nullptr) {
      if (box.height <= kMaxRuleHeight)
        rules.push_back(Rule{box.y + box.height / 2.0f, span});
    } else if (primitive.kind.get_if<model::PrimitiveKind::Rectangle>() != nullptr) {
      rules.push_back(Rule{box.y, span});
      rules.push_back(Rule{box.y + box.height, span});
    }
  }
  std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.y < b.y; });
  return rules;
}

// The x intervals covered by the rules drawn between the middles of two consecutive rows, merged
// and ascending.
void rules_between(std::span<const Rule> rules, const Row& above, const Row& row,
                   std::vector<Interval>& crossing) {
  crossing.clear();
  const float from = std::min(above.top + above.bottom, row.top + row.bottom) / 2.0f;
  const float to = std::max(above.top + above.bottom, row.top + row.bottom) / 2.0f;
  auto it = std::upper_bound(rules.begin(), rules.end(), from,
                             [](float value, const Rule& rule) { return value < rule.y; });
  for (; it != rules.end() && it->y <= to; ++it)
    crossing.push_back(it->span);
  std::sort(crossing.begin(), crossing.end(),
            [](const Interval& a, const Interval& b) { return a.start < b.start; });
  std::size_t merged = 0;
  for (const Interval& span : crossing) {
    if (merged != 0 && span.start <= crossing[merged - 1].end) {
      crossing[merged - 1].end = std::max(crossing[merged - 1].end, span.end);
    } else {
      crossing[merged++] = span;
    }
  }
  crossing.resize(merged);
}

bool crossed(std::span<const Interval> crossing, const Interval& white) {
  const float middle = white.start + white.width() / 2.0f;
  auto it = std::upper_bound(crossing.begin(), crossing.end(), middle,
                             [](float value, const Interval& span) { return value < span.start; });
  return it != crossing.begin() && std::prev(it)->end >= middle;
}

// Follows every white band down the rows; returns the runs that qualify as gutters.
std::vector<Gutter> find_gutters(const RowSet& set, std::span<const Rule> rules, float left,
                                 float right, float min_gap) {
  std::vector<Gutter> open;
  std::vector<Gutter> found;
  std::vector<Gutter> next;
  std::vector<White> whites;
  std::vector<Interval> crossing;
  std::vector<bool> used;
  // Whether a row holds two or more items, every one a line of running text; found when first
  // asked.
  std::vector<signed char> prose(set.rows.size(), -1);
  const auto prose_row = [&](std::size_t row_idx) {
    if (prose[row_idx] < 0) {
      const std::span<const std::size_t> row_items = set.items(set.rows[row_idx]);
      prose[row_idx] = row_items.size() >= 2 &&
                       std::all_of(row_items.begin(), row_items.end(), [&](std::size_t item) {
                         return running_text(set.all_items[item]);
                       });
    }
    return prose[row_idx] == 1;
  };
  for (std::size_t row_idx = 0; row_idx < set.rows.size(); ++row_idx) {
    row_whites(set.cover(set.rows[row_idx]), left, right, min_gap, whites);
    used.assign(whites.size(), false);
    next.clear();
    if (row_idx != 0 && !open.empty())
      rules_between(rules, set.rows[row_idx - 1], set.rows[row_idx], crossing);
    for (Gutter& gutter : open) {
      const bool ruled = !crossing.empty() && crossed(crossing, gutter.white);
      // Whites are ascending and disjoint: the first whose end passes the gutter's start.
      auto it = std::lower_bound(whites.begin(), whites.end(), gutter.white.start,
                                 [](const White& w, float value) { return w.white.end <= value; });
      std::optional<std::size_t> best;
      float best_width = 0.0f;
      for (; it != whites.end() && it->white.start < gutter.white.end; ++it) {
        const float width = std::min(it->white.end, gutter.white.end) -
                            std::max(it->white.start, gutter.white.start);
        if (width >= min_gap && width > best_width) {
          best_width = width;
          best = static_cast<std::size_t>(it - whites.begin());
        }
      }
      if (!best) {
        if (gutter.valid())
          found.push_back(gutter);
        continue;
      }
      const White& white = whites[*best];
      used[*best] = true;
      gutter.white = {std::max(white.white.start, gutter.white.start),
                      std::min(white.white.end, gutter.white.end)};
      gutter.last_row = row_idx;
      gutter.crossings += ruled ? 1 : 0;
      gutter.left_rows += white.left_line >= kMinColumnLine ? 1 : 0;
      gutter.right_rows += white.right_line >= kMinColumnLine ? 1 : 0;
      // Only a white wider than kMaxGutter needs its rows of running text counted; a gutter's white
      // only narrows down the rows, so one that ends that wide was that wide in every row.
      gutter.prose_rows += gutter.white.width() > kMaxGutter && prose_row(row_idx) ? 1 : 0;
      // Gutters that narrowed onto one another are one gutter: the older one stays.
      if (!next.empty() && next.back().white.end > gutter.white.start) {
        if (gutter.valid() && !next.back().valid())
          next.back() = gutter;
        continue;
      }
      next.push_back(gutter);
    }
    const std::size_t carried = next.size();
    for (std::size_t white_idx = 0; white_idx < whites.size(); ++white_idx) {
      if (used[white_idx])
        continue;
      const White& white = whites[white_idx];
      next.push_back(Gutter{white.white, row_idx, row_idx,
                            white.left_line >= kMinColumnLine ? 1u : 0u,
                            white.right_line >= kMinColumnLine ? 1u : 0u, 0u,
                            white.white.width() > kMaxGutter && prose_row(row_idx) ? 1u : 0u});
    }
    // The gutters carried on and the ones opened here are each in x order already.
    std::inplace_merge(
        next.begin(), next.begin() + static_cast<std::ptrdiff_t>(carried), next.end(),
        [](const Gutter& a, const Gutter& b) { return a.white.start < b.white.start; });
    open.swap(next);
  }
  for (const Gutter& gutter : open) {
    if (gutter.valid())
      found.push_back(gutter);
  }
  return found;
}

// A recursion deeper than this stops cutting: the region is one block.
constexpr std::size_t kMaxDepth = 8;

// The region's search: the gutter beside the most rows, if any.
std::optional<Gutter> main_gutter(const RowSet& set, std::span<const Rule> rules, float min_gap) {
  if (set.covers.empty())
    return std::nullopt;
  float left = set.covers.front().start;
  float right = set.covers.front().end;
  for (const Interval& run : set.covers) {
    left = std::min(left, run.start);
    right = std::max(right, run.end);
  }
  std::optional<Gutter> best;
  for (const Gutter& gutter : find_gutters(set, rules, left, right, min_gap)) {
    if (!best || gutter.left_rows + gutter.right_rows > best->left_rows + best->right_rows)
      best = gutter;
  }
  return best;
}

// The boxes of the page's drawings (pictures and filled or stroked areas taller than a rule).
std::vector<model::BoundingBox> drawings(std::span<const model::Primitive> primitives) {
  std::vector<model::BoundingBox> boxes;
  for (const model::Primitive& primitive : primitives) {
    const model::BoundingBox& box = primitive.bbox;
    if (!finite_box(box) || !(box.height > kMaxRuleHeight))
      continue;
    if (primitive.kind.get_if<model::PrimitiveKind::Image>() != nullptr ||
        primitive.kind.get_if<model::PrimitiveKind::Rectangle>() != nullptr)
      boxes.push_back(box);
  }
  return boxes;
}

// A column's lines start (or end) this close to the edge of the gutter beside them (page fractions)
// ...
constexpr float kColumnEdgeSlack = 0.002f;
// ... or, when wide (a paragraph's indented first line, a ragged line's end), this close.
constexpr float kColumnIndent = 0.03f;

// How a row stands to a gutter's band: text or a drawing in it, clear of it, or clear of it beside a
// line of a column.
enum class BandRow { Blocked, Clear, ColumnLine };

// A row leaves `band` clear when its white holding the band is wider than a gutter (the white beside
// a figure's labels), whatever stands near one of the band's edges is a line of a column (set at the
// edge, or wide), and nothing is drawn across the band's middle between the row and its neighbour
// `next` (above or below it).
BandRow band_row(const RowSet& set, const Row& row, const Row& next, const Interval& band,
                 std::span<const Rule> rules, std::span<const model::BoundingBox> figures,
                 std::vector<Interval>& crossing) {
  float white_start = 0.0f;
  float white_end = 1.0f;
  bool column_line = false;
  for (const Interval& run : set.cover(row)) {
    if (run.start < band.end && run.end > band.start)
      return BandRow::Blocked;
    const float off = std::min(std::abs(band.start - run.end), std::abs(run.start - band.end));
    const bool wide = run.width() >= kMinColumnLine;
    if (off <= kColumnIndent && off > kColumnEdgeSlack && !wide)
      return BandRow::Blocked;
    column_line = column_line || (off <= kColumnIndent && wide);
    if (run.end <= band.start)
      white_start = std::max(white_start, run.end);
    else
      white_end = std::min(white_end, run.start);
  }
  if (white_end - white_start <= kMaxGutter)
    return BandRow::Blocked;
  rules_between(rules, row, next, crossing);
  if (!crossing.empty() && crossed(crossing, band))
    return BandRow::Blocked;
  const float middle = band.start + band.width() / 2.0f;
  const float top = std::min(row.top, next.top);
  const float bottom = std::max(row.bottom, next.bottom);
  const bool drawn = std::any_of(figures.begin(), figures.end(), [&](const model::BoundingBox& box) {
    return box.x < middle && box.x + box.width > middle && box.y < bottom &&
           box.y + box.height > top;
  });
  if (drawn)
    return BandRow::Blocked;
  return column_line ? BandRow::ColumnLine : BandRow::Clear;
}

// Carries a gutter up and down over the rows that leave its band clear (band_row) when a column's
// wide lines run on beside it in at least kMinGutterRows of them: the rows beside a figure set in
// one column (its labels short, the white beside them wider than a gutter) belong to the columns,
// not to a region above them read row by row. A short line set near the band (a title, a heading),
// or a line or a drawing across it, stops it.
void extend_gutter(const RowSet& set, std::span<const Rule> rules,
                   std::span<const model::BoundingBox> figures, Gutter& gutter) {
  std::vector<Interval> crossing;
  // The farthest row reached from `from` over clear rows, up or down the page; `from` itself when
  // too few of them hold a column's lines.
  const auto reach = [&](std::size_t from, bool up) {
    std::size_t row = from;
    std::size_t lines = 0;
    while (up ? row > 0 : row + 1 < set.rows.size()) {
      const std::size_t next = up ? row - 1 : row + 1;
      const BandRow kind =
          band_row(set, set.rows[next], set.rows[row], gutter.white, rules, figures, crossing);
      if (kind == BandRow::Blocked)
        break;
      lines += kind == BandRow::ColumnLine ? 1 : 0;
      row = next;
    }
    return lines >= kMinGutterRows ? row : from;
  };
  gutter.first_row = reach(gutter.first_row, true);
  gutter.last_row = reach(gutter.last_row, false);
}

struct Block {
  std::vector<std::size_t> items;  // positions into the item list
  model::BoundingBox bounds;
};

class BlockFinder {
 public:
  BlockFinder(const std::vector<Item>& items, std::vector<Rule> rules,
              std::vector<model::BoundingBox> figures, float min_gap, bool rtl)
      : items_(items),
        rules_(std::move(rules)),
        figures_(std::move(figures)),
        min_gap_(min_gap),
        rtl_(rtl) {}

  void split(std::vector<std::size_t> region, std::size_t depth) {
    if (region.empty())
      return;
    RowSet set = build_rows(items_, std::move(region), min_gap_);
    std::optional<Gutter> gutter =
        depth < kMaxDepth ? main_gutter(set, rules_, min_gap_) : std::nullopt;
    if (!gutter) {
      emit(std::move(set.order));
      return;
    }
    extend_gutter(set, rules_, figures_, *gutter);
    cut_ = true;
    std::vector<std::size_t> above;
    std::vector<std::size_t> left;
    std::vector<std::size_t> right;
    std::vector<std::size_t> below;
    const float middle = gutter->white.start + gutter->white.width() / 2.0f;
    for (std::size_t row_idx = 0; row_idx < set.rows.size(); ++row_idx) {
      for (std::size_t item_idx : set.items(set.rows[row_idx])) {
        if (row_idx < gutter->first_row) {
          above.push_back(item_idx);
        } else if (row_idx > gutter->last_row) {
          below.push_back(item_idx);
        } else {
          const model::BoundingBox& box = items_[item_idx].box;
          (box.x + box.width / 2.0f < middle ? left : right).push_back(item_idx);
        }
      }
    }
    split(std::move(above), depth + 1);
    split(std::move(rtl_ ? right : left), depth + 1);
    split(std::move(rtl_ ? left : right), depth + 1);
    split(std::move(below), depth + 1);
  }

  std::vector<Block> take_blocks() && { return std::move(blocks_); }
  bool cut() const { return cut_; }

 private:
  void emit(std::vector<std::size_t> region) {
    Block block;
    block.bounds = items_[region.front()].box;
    float right = block.bounds.x + block.bounds.width;
    float bottom = block.bounds.y + block.bounds.height;
    for (std::size_t item_idx : region) {
      const model::BoundingBox& box = items_[item_idx].box;
      block.bounds.x = std::min(block.bounds.x, box.x);
      block.bounds.y = std::min(block.bounds.y, box.y);
      right = std::max(right, box.x + box.width);
      bottom = std::max(bottom, box.y + box.height);
    }
    block.bounds.width = right - block.bounds.x;
    block.bounds.height = bottom - block.bounds.y;
    block.items = std::move(region);
    blocks_.push_back(std::move(block));
  }

  const std::vector<Item>& items_;
  std::vector<Rule> rules_;
  std::vector<model::BoundingBox> figures_;
  float min_gap_;
  bool rtl_;
  bool cut_ = false;
  std::vector<Block> blocks_;
};

// The bits of a finite float as an unsigned number in the float's order (-0 as +0).
std::uint32_t ordered_bits(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Items by top, ties by primitive index: one sort of plain 64-bit keys (top's bits, then the
// item's place) instead of comparing boxes.
void sort_top_down(std::vector<Item>& items) {
  const bool indexable = items.size() <= std::numeric_limits<std::uint32_t>::max();
  if (!indexable) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return a.box.y < b.box.y || (a.box.y == b.box.y && a.primitive_idx < b.primitive_idx);
    });
    return;
  }
  // Items are listed by ascending primitive index, so an item's place breaks ties the same way.
  std::vector<std::uint64_t> keys(items.size());
  for (std::size_t idx = 0; idx < items.size(); ++idx)
    keys[idx] = std::uint64_t{ordered_bits(items[idx].box.y)} << 32 | idx;
  std::sort(keys.begin(), keys.end());
  std::vector<Item> sorted;
  sorted.reserve(items.size());
  for (std::uint64_t key : keys)
    sorted.push_back(items[static_cast<std::size_t>(key & 0xFFFFFFFFu)]);
  items = std::move(sorted);
}

bool holds(const model::BoundingBox& box, float x, float y) {
  return box.x <= x && x <= box.x + box.width && box.y <= y && y <= box.y + box.height;
}

}  // namespace

PageColumns PageColumns::find(std::span<const model::Primitive> primitives, float max_gutter,
                              bool rtl) {
  PageColumns out;
  out.block_of_.assign(primitives.size(), 0);
  std::vector<Item> items;
  items.reserve(primitives.size());
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& primitive = primitives[idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !finite_box(primitive.bbox) || !(primitive.bbox.height > 0.0f) ||
        primitive.bbox.width < 0.0f || blank(text->content)) {
      continue;
    }
    items.push_back(
        Item{idx, primitive.bbox, text->content, text->direction == model::TextDirection::Ttb});
  }
  if (items.empty()) {
    out.block_count_ = 1;
    out.block_ends_.push_back(0);
    return out;
  }
  // Top to bottom; every region the search cuts keeps its positions ascending, so its items stay
  // in that order.
  sort_top_down(items);
  BlockFinder finder(items, horizontal_rules(primitives), drawings(primitives),
                     gutter_width(primitives, max_gutter), rtl);
  // The tiers of a page of vertical writing are read one after the other, each searched for
  // columns of its own: a line of vertical writing goes to the tier holding its middle, any other
  // text (a header laid across the columns) to the tier where it starts.
  const std::vector<float> cuts = vertical_tier_cuts(primitives);
  std::vector<std::vector<std::size_t>> tiers(cuts.size() + 1);
  for (std::size_t idx = 0; idx < items.size(); ++idx) {
    const model::BoundingBox& box = items[idx].box;
    const float at = items[idx].vertical ? box.x + box.width / 2.0f : box.x;
    tiers[static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), at) - cuts.begin())]
        .push_back(idx);
  }
  for (std::vector<std::size_t>& tier : tiers)
    finder.split(std::move(tier), cuts.empty() ? 0 : 1);
  out.has_columns_ = !cuts.empty() || finder.cut();
  const std::vector<Block> blocks = std::move(finder).take_blocks();
  out.block_count_ = blocks.size();
  constexpr std::size_t kUnplaced = std::numeric_limits<std::size_t>::max();
  std::fill(out.block_of_.begin(), out.block_of_.end(), kUnplaced);
  out.text_order_.reserve(items.size());
  out.block_ends_.reserve(blocks.size());
  for (std::size_t block_idx = 0; block_idx < blocks.size(); ++block_idx) {
    for (std::size_t item_idx : blocks[block_idx].items) {
      out.block_of_[items[item_idx].primitive_idx] = block_idx;
      out.text_order_.push_back(items[item_idx].primitive_idx);
    }
    out.block_ends_.push_back(out.text_order_.size());
  }
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    if (out.block_of_[idx] != kUnplaced)
      continue;
    const model::BoundingBox& box = primitives[idx].bbox;
    const float centre_x = box.x + box.width / 2.0f;
    const float centre_y = box.y + box.height / 2.0f;
    std::size_t block_idx = blocks.size() - 1;
    std::size_t below = blocks.size();
    for (std::size_t candidate = 0; candidate < blocks.size(); ++candidate) {
      if (holds(blocks[candidate].bounds, centre_x, centre_y)) {
        below = candidate;
        break;
      }
      if (below == blocks.size() && blocks[candidate].bounds.y > centre_y)
        below = candidate;
    }
    if (below != blocks.size())
      block_idx = below;
    out.block_of_[idx] = block_idx;
  }
  return out;
}

std::span<const std::size_t> PageColumns::block_text(std::size_t block) const {
  if (block >= block_ends_.size())
    return {};
  const std::size_t begin = block == 0 ? 0 : block_ends_[block - 1];
  return std::span<const std::size_t>(text_order_).subspan(begin, block_ends_[block] - begin);
}

PageColumns PageColumns::permuted(std::span<const std::size_t> order) const {
  PageColumns out;
  out.block_count_ = block_count_;
  out.has_columns_ = has_columns_;
  out.block_ends_ = block_ends_;
  if (order.size() != block_of_.size())
    return out;
  std::vector<std::size_t> new_index(order.size());
  out.block_of_.resize(order.size());
  for (std::size_t position = 0; position < order.size(); ++position) {
    new_index[order[position]] = position;
    out.block_of_[position] = block_of_[order[position]];
  }
  out.text_order_.reserve(text_order_.size());
  for (std::size_t idx : text_order_)
    out.text_order_.push_back(new_index[idx]);
  return out;
}

}  // namespace kivo::structure::layout

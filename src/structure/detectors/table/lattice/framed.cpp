#include "structure/detectors/table/lattice/framed.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/table/lattice/caption_bands.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/lattice/framed_rows.hpp"
#include "structure/detectors/table/lattice/page_text.hpp"
#include "structure/detectors/table/prose.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

// Rules at least this long (page fractions) may frame a table; shorter ones stand under group
// labels only. Rules whose ends lie within kSameExtent of each other frame one table.
constexpr float kMinFrameRule = 0.15f;
constexpr float kSameExtent = 0.03f;
// Frames looked back at for a rule of the same extent.
constexpr std::size_t kFrameLookBack = 8;
// Texts whose centres lie within this many text heights stand on one line.
constexpr float kSameLine = 0.5f;
// A white gap at least this many text heights wide between body texts parts two columns; texts
// wider than kSpanningText of the frame (a note across the table) do not close a gap, nor do a
// few texts per ten body lines (a group label reaching into the next column).
constexpr float kMinColumnGap = 0.8f;
constexpr float kSpanningText = 0.4f;
constexpr std::size_t kCrossingsPerTenLines = 1;
constexpr std::size_t kMaxCrossings = 2;
// Header lines above a lone rule under the header: at most this many, each within kHeaderReach
// body line pitches of the line below it, none wider than kTitleWidth of the frame nor set in a
// font more than kTitleSize times the body's (a title or running text ends the header).
constexpr std::size_t kMaxHeaderLines = 4;
constexpr float kHeaderReach = 2.2f;
constexpr float kTitleWidth = 0.35f;
constexpr float kTitleSize = 1.15f;
// The header's own lines are set close, one under another: a white gap wider than this many text
// heights (a blank line) with no rule in it above a header line parts it from the lines over it,
// which are no part of the table however they line up with its columns.
constexpr float kHeaderLineGap = 0.5f;
// How far below its text a group label's rule may lie, in text heights.
constexpr float kCoverReach = 1.2f;
// Share of the rows that must hold texts in two columns or more.
constexpr float kSpreadRowShare = 0.4f;
// Frame segments searched per page: each costs a pass over the page's texts, and a page holds a
// handful of framed tables at most; a page of many rule pairs stops here.
constexpr std::size_t kMaxSegments = 64;
// A frame of rules across most of the page (at least kPageRule of its width) whose first two rules
// lie within kRunningMargin of the page's top, with no text above them and at most kRunningLines
// lines between them, and whose last rule lies within kRunningMargin of the page's foot, is the
// page's own: its top band holds the running head, which is no row of the table the frame holds.
constexpr float kPageRule = 0.6f;
constexpr float kRunningMargin = 0.1f;
constexpr std::size_t kRunningLines = 2;

using framed::centred_labels_joined;
using framed::columns_of;
using framed::join_line;
using framed::kMargin;
using framed::Placed;
using framed::rows_of;
using framed::TextLine;

struct Frame {
  float start = 0.0f;
  float end = 0.0f;
  std::vector<float> rules;  // positions, ascending
};

float median(std::vector<float> values) {
  if (values.empty())
    return 0.0f;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end(), model::FloatTotalLess{});
  return *middle;
}

// The page's eligible texts, ordered by vertical centre.
std::vector<Placed> page_texts(std::span<const model::Primitive> primitives) {
  std::vector<Placed> out;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& primitive = primitives[idx];
    const auto* text = primitive.text();
    if (text == nullptr || primitive.has_format_hints() || model::is_blank(text->content))
      continue;
    const model::BoundingBox& box = primitive.bbox;
    out.push_back({idx, box.x, box.x + box.width, box.y, box.y + box.height, text->font_size});
  }
  std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) {
    return model::float_total_less(a.cy(), b.cy());
  });
  return out;
}

// A column of the page's running text runs on past a frame at most this many text heights above
// its first rule or under its last.
constexpr float kColumnReach = 2.0f;

// True when a text starting past the frame's end starts a column of the page's running text set
// beside the frame: a text starting at its left edge stands right above the frame's first rule or
// right under its last.
bool column_beside(std::span<const Placed> texts, const Frame& frame, const Placed& text,
                   float height) {
  if (!(text.x0 > frame.end) || frame.rules.empty())
    return false;
  const float top = frame.rules.front();
  const float bottom = frame.rules.back();
  return std::any_of(texts.begin(), texts.end(), [&](const Placed& other) {
    return std::fabs(other.x0 - text.x0) <= height &&
           ((other.y1 <= top && top - other.y1 <= kColumnReach * height) ||
            (other.y0 >= bottom && other.y0 - bottom <= kColumnReach * height));
  });
}

// The lines of the texts whose centres lie strictly between `top` and `bottom` and horizontally
// inside the frame, top to bottom, each line's texts left to right; a column of running text
// beside the frame (column_beside) is left out.
std::vector<TextLine> lines_between(std::span<const Placed> texts, const Frame& frame, float top,
                                    float bottom, float height) {
  const auto first = std::upper_bound(texts.begin(), texts.end(), top,
                                      [](float y, const Placed& text) { return y < text.cy(); });
  std::vector<TextLine> lines;
  for (auto it = first; it != texts.end() && it->cy() < bottom; ++it) {
    if (!(frame.start - kSameExtent <= it->cx() && it->cx() <= frame.end + kSameExtent) ||
        column_beside(texts, frame, *it, height))
      continue;
    if (lines.empty() || it->cy() - lines.back().cy > kSameLine * height) {
      lines.push_back({{}, it->y0, it->y1, it->cy(), it->cy()});
    }
    TextLine& line = lines.back();
    line.texts.push_back(*it);
    line.y0 = std::fmin(line.y0, it->y0);
    line.y1 = std::fmax(line.y1, it->y1);
  }
  for (TextLine& line : lines) {
    std::stable_sort(line.texts.begin(), line.texts.end(), [](const Placed& a, const Placed& b) {
      return model::float_total_less(a.x0, b.x0);
    });
  }
  return lines;
}

// Frames of rules that share an extent, top to bottom; rules closer than `tolerance` to the
// frame's last one (a doubled rule) add nothing.
std::vector<Frame> frames_of(std::span<const edges::Edge> horizontal, float tolerance) {
  std::vector<edges::Edge> rules;
  for (const edges::Edge& edge : horizontal) {
    if (edge.end - edge.start >= kMinFrameRule)
      rules.push_back(edge);
  }
  std::stable_sort(rules.begin(), rules.end(), [](const edges::Edge& a, const edges::Edge& b) {
    return model::float_total_less(a.position, b.position);
  });
  std::vector<Frame> frames;
  for (const edges::Edge& rule : rules) {
    Frame* match = nullptr;
    const std::size_t looked = std::min(frames.size(), kFrameLookBack);
    for (std::size_t back = 1; back <= looked && match == nullptr; ++back) {
      Frame& frame = frames[frames.size() - back];
      if (std::fabs(frame.start - rule.start) <= kSameExtent &&
          std::fabs(frame.end - rule.end) <= kSameExtent) {
        match = &frame;
      }
    }
    if (match == nullptr) {
      frames.push_back({rule.start, rule.end, {rule.position}});
    } else if (rule.position - match->rules.back() >= tolerance) {
      match->rules.push_back(rule.position);
    }
  }
  return frames;
}

// True when the frame is the page's own, its first two rules round the running head and its last
// over the page's foot (see kPageRule).
bool page_frame(const Frame& frame, std::span<const Placed> texts, float height) {
  const Frame page{0.0f, 1.0f, {}};
  if (frame.end - frame.start < kPageRule || frame.rules.size() < 3 ||
      !(frame.rules[1] < kRunningMargin) || !(frame.rules.back() > 1.0f - kRunningMargin) ||
      !lines_between(texts, page, 0.0f, frame.rules[0], height).empty()) {
    return false;
  }
  const std::size_t head_lines =
      lines_between(texts, page, frame.rules[0], frame.rules[1], height).size();
  return head_lines > 0 && head_lines <= kRunningLines;
}

// Takes the leading `rows` rows out of a table's hints: their texts leave the table and the rows
// under them move up.
void drop_leading_rows(std::vector<DetectedHint>& hints, std::uint32_t rows) {
  std::vector<std::size_t> dropped;
  for (const DetectedHint& detected : hints) {
    const auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell != nullptr && cell->row < rows)
      dropped.push_back(detected.primitive_index);
  }
  std::sort(dropped.begin(), dropped.end());
  std::erase_if(hints, [&](const DetectedHint& detected) {
    return std::binary_search(dropped.begin(), dropped.end(), detected.primitive_index);
  });
  for (DetectedHint& detected : hints) {
    if (auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>())
      cell->row -= rows;
  }
}

// The number of the table's rows from `first` on that are lines of a caption, not rows: texts
// in neighbouring columns set a word space apart (a title read on across the column gaps, when
// `run_on`), each such row one line, or a line opening with a caption's label and the lines set
// close under it (at most kCaptionPitch text heights from top to top). At least `keep` rows stay.
std::uint32_t caption_rows(std::span<const DetectedHint> hints,
                           std::span<const model::Primitive> primitives, std::uint32_t first,
                           std::size_t keep, float height, bool run_on) {
  constexpr float kCaptionPitch = 1.6f;
  struct Text {
    float x0 = 0.0f;
    float x1 = 0.0f;
    std::uint32_t col = 0;
    std::size_t primitive_index = 0;
  };
  std::map<std::uint32_t, std::vector<Text>> rows;
  std::map<std::uint32_t, float> tops;
  for (const DetectedHint& detected : hints) {
    const auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell == nullptr || cell->row < first)
      continue;
    const model::BoundingBox& box = primitives[detected.primitive_index].bbox;
    rows[cell->row].push_back({box.x, box.x + box.width, cell->col, detected.primitive_index});
    const auto [top, fresh] = tops.emplace(cell->row, box.y);
    if (!fresh)
      top->second = std::fmin(top->second, box.y);
  }
  std::uint32_t captions = 0;
  bool labelled = false;
  for (auto& [row, texts] : rows) {
    if (row != first + captions || rows.size() - captions <= keep)
      break;
    std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.x0 < b.x0; });
    bool runs_on = false;
    for (std::size_t idx = 1; run_on && idx < texts.size(); ++idx) {
      runs_on = runs_on || (texts[idx].col != texts[idx - 1].col &&
                            texts[idx].x0 - texts[idx - 1].x1 < kMinColumnGap * height);
    }
    if (captions == 0) {
      std::string line;
      for (std::size_t idx = 0; idx < texts.size() && idx < 2; ++idx) {
        if (const auto* text = primitives[texts[idx].primitive_index].text())
          line.append(text->content).push_back(' ');
      }
      labelled = caption_bands::opens_with_label(line);
    }
    const bool close_under = labelled && captions > 0 &&
                             tops[row] - tops[row - 1] <= kCaptionPitch * height;
    if (!runs_on && !(labelled && captions == 0) && !close_under)
      break;
    ++captions;
  }
  return captions;
}

// True when a band between two rules of a frame holds no table text: nothing at all, or only
// lines of one text each, most of them wide (a title or running text between two tables that
// share an extent, or under a running head's rule above a table), or several lines that read on
// without a column gap, one of them wide (a table's notes and the next table's title).
bool band_breaks_frame(std::span<const TextLine> lines, float frame_width, float height) {
  // The last line of a paragraph or a title may be short: most lines wide is enough.
  std::size_t wide = 0;
  bool single = true;
  for (const TextLine& line : lines) {
    for (std::size_t idx = 1; idx < line.texts.size(); ++idx) {
      if (line.texts[idx].x0 - line.texts[idx - 1].x1 >= kMinColumnGap * height)
        return false;
    }
    single = single && line.texts.size() == 1;
    wide += line.texts.back().x1 - line.texts.front().x0 > kTitleWidth * frame_width ? 1 : 0;
  }
  return lines.empty() || (single && 2 * wide > lines.size()) || (lines.size() >= 2 && wide > 0);
}

// Column separators: the middles of the white gaps the body lines leave between their texts.
std::vector<float> column_separators(std::span<const TextLine> body, float frame_width,
                                     float height) {
  std::vector<std::pair<float, int>> events;
  for (const TextLine& line : body) {
    for (const Placed& text : line.texts) {
      if (text.x1 - text.x0 > kSpanningText * frame_width)
        continue;
      events.emplace_back(text.x0, 1);
      events.emplace_back(text.x1, -1);
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first)
      return model::float_total_less(a.first, b.first);
    return a.second > b.second;  // a text starting where another ends closes no gap
  });
  const auto crossings =
      static_cast<long>(std::min(kMaxCrossings, body.size() / 10 * kCrossingsPerTenLines));
  std::vector<float> out;
  long coverage = 0;
  float gap_start = 0.0f;
  bool in_gap = false;
  bool seen_text = false;
  for (const auto& [x, step] : events) {
    const long before = coverage;
    coverage += step;
    if (before > crossings && coverage <= crossings) {
      gap_start = x;
      in_gap = true;
    } else if (before <= crossings && coverage > crossings) {
      if (in_gap && seen_text && x - gap_start >= kMinColumnGap * height)
        out.push_back((gap_start + x) / 2.0f);
      in_gap = false;
      seen_text = true;
    }
  }
  return out;
}

// Header lines just above a frame's first rule, top to bottom.
std::vector<TextLine> header_above(std::span<const Placed> texts,
                                   std::span<const edges::Edge> horizontal, const Frame& frame,
                                   float body_pitch, float body_size, float height) {
  const float rule = frame.rules.front();
  const float reach = kHeaderReach * body_pitch;
  const std::vector<TextLine> near = lines_between(
      texts, frame, rule - reach * static_cast<float>(kMaxHeaderLines + 1), rule, height);
  const float width = frame.end - frame.start;
  std::vector<TextLine> out;
  float below = rule;
  for (auto it = near.rbegin(); it != near.rend() && out.size() < kMaxHeaderLines; ++it) {
    if (below - it->cy > reach)
      break;
    // A rule under a group label, across the heads below it, joins them over a wider gap.
    const float top = it->y1;
    const float bottom = out.empty() ? top : out.back().y0;
    const bool ruled_gap = std::any_of(horizontal.begin(), horizontal.end(), [&](const auto& edge) {
      return top <= edge.position && edge.position <= bottom;
    });
    if (!out.empty() && bottom - top > kHeaderLineGap * height && !ruled_gap)
      break;
    const bool plain = std::all_of(it->texts.begin(), it->texts.end(), [&](const Placed& text) {
      return text.x1 - text.x0 <= kTitleWidth * width && !(text.size > kTitleSize * body_size);
    });
    if (!plain)
      break;
    out.push_back(*it);
    below = it->cy;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// True when the frame's only two rules are the top and bottom sides of one filled rectangle: a
// panel or a background behind a block (a figure, a page of text), not rules that frame a table.
// A frame drawn round a table is stroked, not filled.
bool one_panel(const Frame& frame, std::span<const model::Primitive> primitives,
               float tolerance) {
  if (frame.rules.size() != 2)
    return false;
  return std::any_of(primitives.begin(), primitives.end(), [&](const model::Primitive& primitive) {
    const model::BoundingBox& box = primitive.bbox;
    const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
    return rectangle != nullptr && rectangle->fill.has_value() &&
           std::fabs(box.y - frame.rules.front()) <= tolerance &&
           std::fabs(box.y + box.height - frame.rules.back()) <= tolerance &&
           std::fabs(box.x - frame.start) <= tolerance &&
           std::fabs(box.x + box.width - frame.end) <= tolerance;
  });
}

// A header's lines gathered into rows. In a header whose group labels stand over rules drawn
// under them, a rule between two lines under a label of the line above parts them, and lines with
// no such rule between them are one row (heads set on several lines). A header without such
// rules keeps a row per line: a group label set over its columns without a rule reads as a row of
// its own. `splits` holds, for each pair of neighbouring rows, the extents of the rules between
// them; `lines` the number of lines in each row.
struct HeaderTiers {
  std::vector<TextLine> rows;
  std::vector<std::vector<std::pair<float, float>>> splits;
  std::vector<std::size_t> lines;
  bool ruled = false;
};

HeaderTiers header_tiers(std::span<const TextLine> header, std::span<const edges::Edge> horizontal,
                         float height) {
  HeaderTiers out;
  const TextLine* above = nullptr;
  for (const TextLine& line : header) {
    std::vector<std::pair<float, float>> between;
    for (const edges::Edge& rule : horizontal) {
      if (above == nullptr || !(above->cy < rule.position && rule.position < line.cy))
        continue;
      const bool labelled =
          std::any_of(above->texts.begin(), above->texts.end(), [&](const auto& text) {
            return text.y1 <= rule.position + kMargin &&
                   rule.position - text.y1 <= kCoverReach * height && rule.start <= text.cx() &&
                   text.cx() <= rule.end;
          });
      if (labelled)
        between.emplace_back(rule.start, rule.end);
    }
    above = &line;
    if (out.rows.empty() || !between.empty()) {
      if (!out.rows.empty())
        out.splits.push_back(std::move(between));
      out.rows.push_back(line);
      out.lines.push_back(1);
      continue;
    }
    join_line(out.rows.back(), line);
    ++out.lines.back();
  }
  out.ruled = !out.splits.empty();
  if (out.ruled)
    return out;
  // Without rules, a line is a row of its own unless it goes on the heads of the line above.
  out = HeaderTiers{};
  std::vector<wrapped::Extent> upper;
  for (const TextLine& line : header) {
    std::vector<wrapped::Extent> lower = wrapped::extents(line);
    if (!out.rows.empty() &&
        wrapped::continues_heads(upper, lower, line.y0 - out.rows.back().y1, height)) {
      join_line(out.rows.back(), line);
      ++out.lines.back();
    } else {
      if (!out.rows.empty())
        out.splits.emplace_back();
      out.rows.push_back(line);
      out.lines.push_back(1);
    }
    upper = std::move(lower);
  }
  return out;
}

// A segment's lines: the header between its first two rules (when it has three or more) and the
// body below. Rules under group labels may part a taller header of heads into rows of a few lines
// each; a title or running text over the table is none, and its lines join the body.
struct SegmentLines {
  std::vector<TextLine> header;
  std::vector<TextLine> body;
};

SegmentLines segment_lines(std::span<const Placed> texts, std::span<const edges::Edge> horizontal,
                           const Frame& frame, float height) {
  const std::vector<float>& rules = frame.rules;
  SegmentLines out;
  if (rules.size() < 3) {
    out.body = lines_between(texts, frame, rules[0], rules.back(), height);
    return out;
  }
  out.header = lines_between(texts, frame, rules[0], rules[1], height);
  out.body = lines_between(texts, frame, rules[1], rules.back(), height);
  const HeaderTiers parted = header_tiers(out.header, horizontal, height);
  const bool heads = std::all_of(out.header.begin(), out.header.end(), [&](const TextLine& line) {
    return std::all_of(line.texts.begin(), line.texts.end(), [&](const Placed& text) {
      return text.x1 - text.x0 <= kTitleWidth * (frame.end - frame.start);
    });
  });
  // Without rules, heads wrapped over many lines make one row, or two under a group label's line.
  const bool tiered = parted.ruled || parted.rows.size() <= 2;
  const std::size_t most = parted.ruled ? kMaxHeaderLines : 2 * kMaxHeaderLines;
  if (out.header.size() > kMaxHeaderLines &&
      (!tiered || !heads ||
       std::any_of(parted.lines.begin(), parted.lines.end(),
                   [most](std::size_t count) { return count > most; }))) {
    out.body = lines_between(texts, frame, rules[0], rules.back(), height);
    out.header.clear();
  }
  return out;
}

// The header over a frame of two rules only: the lines above its top rule that belong to it, set
// at the body's pitch and size.
std::vector<TextLine> header_over_two_rules(std::span<const Placed> texts,
                                            std::span<const edges::Edge> horizontal,
                                            const Frame& frame, std::span<const TextLine> body,
                                            float height) {
  std::vector<float> pitches;
  std::vector<float> sizes;
  for (std::size_t idx = 0; idx < body.size(); ++idx) {
    // Lines closer than a text height are parts of one row (figures set midway beside a label
    // on two lines), not the pitch of the rows.
    if (idx > 0 && body[idx].cy - body[idx - 1].cy >= height)
      pitches.push_back(body[idx].cy - body[idx - 1].cy);
    for (const Placed& text : body[idx].texts)
      sizes.push_back(text.size);
  }
  const float pitch = pitches.empty() ? 1.5f * height : median(pitches);
  return header_above(texts, horizontal, frame, pitch, median(sizes), height);
}

// The column bounds: the separators inside the span of the table's texts, with its outer edges.
std::vector<float> column_bounds(const SegmentLines& lines, std::span<const float> separators) {
  float left = lines.body.front().texts.front().x0;
  float right = lines.body.front().texts.front().x1;
  for (const std::vector<TextLine>* part : {&lines.header, &lines.body}) {
    for (const TextLine& line : *part) {
      for (const Placed& text : line.texts) {
        left = std::fmin(left, text.x0);
        right = std::fmax(right, text.x1);
      }
    }
  }
  std::vector<float> xs{left - kMargin};
  for (const float separator : separators) {
    if (left < separator && separator < right)
      xs.push_back(separator);
  }
  xs.push_back(right + kMargin);
  return xs;
}

// The row bounds: midway between neighbouring rows, the outer ones at the frame's rules or just
// past the texts. `header_inside`: the header stands inside the frame (or there is none).
std::vector<float> row_bounds(std::span<const TextLine> lines, std::span<const float> rules,
                              bool header_inside) {
  std::vector<float> ys;
  ys.push_back(header_inside ? std::fmin(rules[0], lines.front().y0 - kMargin)
                             : lines.front().y0 - kMargin);
  for (std::size_t idx = 0; idx + 1 < lines.size(); ++idx) {
    const TextLine& above = lines[idx];
    const TextLine& below = lines[idx + 1];
    ys.push_back(above.y1 <= below.y0 ? (above.y1 + below.y0) / 2.0f
                                      : (above.last_cy + below.cy) / 2.0f);
  }
  ys.push_back(std::fmax(rules.back(), lines.back().y1 + kMargin));
  return ys;
}

// The column a text's centre falls in, or none when it lies outside the bounds.
std::optional<std::size_t> column_of(std::span<const float> xs, float x) {
  const auto after = std::upper_bound(xs.begin(), xs.end(), x, model::FloatTotalLess{});
  if (after == xs.begin() || after == xs.end())
    return std::nullopt;
  return static_cast<std::size_t>(after - xs.begin()) - 1;
}

// The middle of each column's body texts (of its grid band when it holds none).
std::vector<float> column_middles(std::span<const TextLine> body, std::span<const float> xs) {
  std::vector<float> lows(xs.begin() + 1, xs.end());
  std::vector<float> highs(xs.begin(), xs.end() - 1);
  for (const TextLine& line : body) {
    for (const Placed& text : line.texts) {
      const std::optional<std::size_t> col = column_of(xs, text.cx());
      if (!col)
        continue;
      lows[*col] = std::fmin(lows[*col], text.x0);
      highs[*col] = std::fmax(highs[*col], text.x1);
    }
  }
  std::vector<float> middles;
  for (std::size_t col = 0; col + 1 < xs.size(); ++col) {
    middles.push_back(lows[col] <= highs[col] ? (lows[col] + highs[col]) / 2.0f
                                              : (xs[col] + xs[col + 1]) / 2.0f);
  }
  return middles;
}

// A header text standing over a shorter rule spans the columns whose middles the rule covers.
void add_rule_covers(std::span<const edges::Edge> horizontal, const Frame& frame,
                     std::span<const TextLine> header, std::span<const float> middles,
                     float height, GridHeader& known) {
  if (header.empty())
    return;
  const std::vector<float>& rules = frame.rules;
  const float header_bottom = rules.size() >= 3 ? rules[1] : rules[0];
  for (const edges::Edge& rule : horizontal) {
    const bool frame_rule = std::fabs(rule.start - frame.start) <= kSameExtent &&
                            std::fabs(rule.end - frame.end) <= kSameExtent;
    if (frame_rule || !(header.front().y0 < rule.position && rule.position < header_bottom))
      continue;
    std::size_t first_col = middles.size() + 1;
    std::size_t last_col = 0;
    for (std::size_t col = 0; col < middles.size(); ++col) {
      const float middle = middles[col];
      if (rule.start - kSameLine * height <= middle && middle <= rule.end + kSameLine * height) {
        first_col = std::min(first_col, col);
        last_col = col;
      }
    }
    if (first_col > last_col)
      continue;
    for (const TextLine& line : header) {
      for (const Placed& text : line.texts) {
        if (text.y1 <= rule.position + kMargin && rule.position - text.y1 <= kCoverReach * height &&
            rule.start <= text.cx() && text.cx() <= rule.end) {
          known.covers.push_back({text.primitive_index, first_col, last_col - first_col + 1});
        }
      }
    }
  }
}

// A head set on lines of several header rows, in columns no rule between those rows reaches, is
// one cell over them all (a head beside group labels, its lines stacked down to the heads under
// the labels).
void add_stacked_heads(const HeaderTiers& tiers, std::span<const float> xs,
                       std::span<const float> middles, float height, GridHeader& known) {
  if (!tiers.ruled)
    return;
  const auto parted = [&](std::size_t split, std::size_t first_col, std::size_t last_col) {
    for (const auto& [start, end] : tiers.splits[split]) {
      for (std::size_t col = first_col; col <= last_col && col < middles.size(); ++col) {
        if (start - kSameLine * height <= middles[col] && middles[col] <= end + kSameLine * height)
          return true;
      }
    }
    return false;
  };
  for (std::size_t tier = 0; tier < tiers.rows.size(); ++tier) {
    for (const Placed& text : tiers.rows[tier].texts) {
      auto cover = std::find_if(known.covers.begin(), known.covers.end(), [&](const auto& other) {
        return other.primitive_index == text.primitive_index;
      });
      std::size_t first_col = 0;
      std::size_t last_col = 0;
      if (cover != known.covers.end()) {
        first_col = cover->first_col;
        last_col = cover->first_col + cover->colspan - 1;
      } else {
        const std::optional<std::size_t> col = column_of(xs, text.cx());
        if (!col)
          continue;
        first_col = *col;
        last_col = first_col;
      }
      std::size_t top = tier;
      while (top > 0 && !parted(top - 1, first_col, last_col))
        --top;
      std::size_t bottom = tier;
      while (bottom + 1 < tiers.rows.size() && !parted(bottom, first_col, last_col))
        ++bottom;
      if (top == bottom)
        continue;
      if (cover == known.covers.end())
        cover = known.covers.insert(known.covers.end(), {text.primitive_index, 0, 0});
      cover->first_row = top;
      cover->rowspan = bottom - top + 1;
    }
  }
}

// Rows of a table hold texts in several columns; a block of lines that mostly fills one column at
// a time (a running title, notes beside a figure, questions over their answers) is none. Judged
// line by line, before wrapped lines join their rows.
bool lines_spread(const TableSettings& settings, const SegmentLines& lines,
                  std::span<const float> xs) {
  std::size_t spread_lines = 0;
  for (const std::vector<TextLine>* part : {&lines.header, &lines.body}) {
    for (const TextLine& line : *part) {
      std::optional<std::size_t> first_col;
      bool spread = false;
      for (const Placed& text : line.texts) {
        const auto col = static_cast<std::size_t>(
            std::upper_bound(xs.begin(), xs.end(), text.cx(), model::FloatTotalLess{}) -
            xs.begin());
        spread = spread || (first_col && *first_col != col);
        first_col = first_col.value_or(col);
      }
      spread_lines += spread ? 1 : 0;
    }
  }
  return spread_lines >= settings.min_rows &&
         static_cast<float>(spread_lines) >=
             kSpreadRowShare * static_cast<float>(lines.header.size() + lines.body.size());
}

// True when every rule of `segment` lies strictly inside a segment of a wider extent that covers
// it, and no one such segment holds them all: rules under the group labels of tables framed by
// longer rules pair up with the like rules of the next table but frame no table of their own. A
// narrower table wholly inside a wider frame keeps its own frame.
bool inside_wider(const Frame& segment, std::span<const Frame> segments) {
  std::vector<std::pair<float, float>> spans;  // (first rule, farthest last rule so far)
  for (const Frame& other : segments) {
    if (other.rules.size() >= 2 && other.end - other.start > segment.end - segment.start &&
        other.start - kSameExtent <= segment.start && segment.end <= other.end + kSameExtent) {
      if (other.rules.front() < segment.rules.front() && segment.rules.back() < other.rules.back())
        return false;
      spans.emplace_back(other.rules.front(), other.rules.back());
    }
  }
  const auto above = [](const auto& span, float y) {
    return model::float_total_less(span.first, y);
  };
  std::sort(spans.begin(), spans.end(),
            [&](const auto& a, const auto& b) { return above(a, b.first); });
  for (std::size_t idx = 1; idx < spans.size(); ++idx)
    spans[idx].second = std::fmax(spans[idx].second, spans[idx - 1].second);
  return !spans.empty() && std::all_of(segment.rules.begin(), segment.rules.end(), [&](float rule) {
    const auto after = std::lower_bound(spans.begin(), spans.end(), rule, above);
    return after != spans.begin() && rule < std::prev(after)->second;
  });
}

// The table of one frame segment (rules ascending, at least two), as hints.
std::vector<DetectedHint> segment_hints(const TableSettings& settings,
                                        std::span<const Placed> texts,
                                        std::span<const edges::Edge> horizontal, const Frame& frame,
                                        std::span<const model::Primitive> primitives,
                                        float height) {
  const std::vector<float>& rules = frame.rules;
  SegmentLines lines = segment_lines(texts, horizontal, frame, height);
  if (lines.body.size() < settings.min_rows)
    return {};
  const std::vector<float> separators =
      column_separators(lines.body, frame.end - frame.start, height);
  if (separators.size() + 1 < settings.min_columns)
    return {};
  if (lines.header.empty() && rules.size() == 2)
    lines.header = header_over_two_rules(texts, horizontal, frame, lines.body, height);
  const std::vector<float> xs = column_bounds(lines, separators);

  const HeaderTiers tiers = header_tiers(lines.header, horizontal, height);
  std::vector<TextLine> rows = tiers.rows;
  const std::vector<TextLine> body_rows =
      rows_of(centred_labels_joined(lines.body, xs, primitives, height), xs, primitives, height);
  rows.insert(rows.end(), body_rows.begin(), body_rows.end());
  const std::vector<float> ys =
      row_bounds(rows, rules, lines.header.empty() || rules.size() >= 3);

  const std::vector<float> middles = column_middles(lines.body, xs);
  GridHeader known;
  known.rows = tiers.rows.size();
  add_rule_covers(horizontal, frame, lines.header, middles, height, known);
  add_stacked_heads(tiers, xs, middles, height, known);
  if (!lines_spread(settings, lines, xs))
    return {};
  std::vector<DetectedHint> hints =
      grid_to_hints(settings, xs, ys, primitives, settings.lattice_confidence, known);
  if (prose::mostly_wide_lines(hints, primitives) || prose::mostly_word_runs(hints, primitives) ||
      prose::reads_as_sentences(hints, primitives)) {
    return {};
  }
  // The page's running head, set between the page frame's first rules, is no row of the table,
  // and neither is a caption over the table.
  const bool paged = !lines.header.empty() && rules.size() >= 3 && page_frame(frame, texts, height);
  const auto head_rows = paged ? model::saturating_narrow<std::uint32_t>(tiers.rows.size()) : 0u;
  const std::uint32_t leading =
      head_rows + caption_rows(hints, primitives, head_rows, settings.min_rows, height, paged);
  if (leading > 0)
    drop_leading_rows(hints, leading);
  return hints;
}

}  // namespace

std::vector<DetectedHint> detect_framed_tables(const TableSettings& settings,
                                               std::span<const edges::Edge> horizontal,
                                               std::span<const model::Primitive> primitives) {
  std::vector<Frame> frames = frames_of(horizontal, settings.intersection_tolerance);
  if (std::none_of(frames.begin(), frames.end(),
                   [](const Frame& frame) { return frame.rules.size() >= 2; })) {
    return {};
  }
  const std::vector<Placed> texts = page_texts(primitives);
  std::vector<float> heights;
  for (const Placed& text : texts)
    heights.push_back(text.y1 - text.y0);
  const float height = median(heights);
  if (!(height > 0.0f))
    return {};
  // Segments of each frame between bands that hold no table text.
  std::vector<Frame> segments;
  for (const Frame& frame : frames) {
    Frame segment{frame.start, frame.end, {}};
    for (const float rule : frame.rules) {
      if (!segment.rules.empty()) {
        const std::vector<TextLine> band =
            lines_between(texts, frame, segment.rules.back(), rule, height);
        if (band_breaks_frame(band, frame.end - frame.start, height) ||
            (segment.rules.size() == 1 && segment.rules.front() < kRunningMargin &&
             page_text::running_text(wrapped::extents(std::span<const TextLine>(band)),
                                     kMaxHeaderLines, frame.end - frame.start))) {
          segments.push_back(segment);
          segment.rules.clear();
        }
      }
      segment.rules.push_back(rule);
    }
    segments.push_back(segment);
  }
  std::vector<DetectedHint> out;
  std::uint32_t number = 0;  // of the next table found
  std::size_t searched = 0;
  for (const Frame& segment : segments) {
    if (segment.rules.size() < 2 ||
        one_panel(segment, primitives, settings.intersection_tolerance) ||
        searched++ >= kMaxSegments || inside_wider(segment, segments)) {
      continue;
    }
    std::vector<DetectedHint> hints =
        segment_hints(settings, texts, horizontal, segment, primitives, height);
    for (DetectedHint& hint : hints)
      hint.table = number;
    number += hints.empty() ? 0 : 1;
    out.insert(out.end(), hints.begin(), hints.end());
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::lattice

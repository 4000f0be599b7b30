#include "structure/detectors/table/stream.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <unordered_set>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/edges/extract.hpp"
#include "structure/detectors/table/edges/merge.hpp"
#include "structure/detectors/table/head_lines.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/prose.hpp"
#include "structure/detectors/table/repeated_layout.hpp"
#include "structure/detectors/table/side_by_side.hpp"
#include "structure/detectors/table/underlined.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::stream {
namespace {

constexpr float kMinColumnSpread = 0.05f;
constexpr float kMinFill = 0.3f;
// Share of (row, column) pairs filled, rows and confidence of a strong stream table.
constexpr float kStrongFill = 0.9f;
constexpr std::size_t kStrongRows = 3;
constexpr float kStrongConfidence = 0.75f;
// Row tolerance as shares of the median text height and of the median line pitch.
constexpr float kRowHeightShare = 0.5f;
constexpr float kRowPitchShare = 0.5f;
// Two alignment positions are one text column when at least this many texts reach over both.
constexpr long kMinSharedAnchors = 2;
constexpr float kSharedColumnShare = 0.5f;
// A line holding a text wider than this share of the page's text is running text.
constexpr float kProseLineShare = 0.6f;
// A lone row of texts standing over a group's columns, at most this many of the group's row
// pitches above its first row (a head row set off by a blank line), heads the group.
constexpr float kHeadRowPitches = 3.0f;

// Middle of the sorted values, or the mean of the two middle ones; the list must not be empty.
float median(std::vector<float> values) {
  std::sort(values.begin(), values.end(), model::FloatTotalLess{});
  const std::size_t mid = values.size() / 2;
  if (values.size() % 2 == 1)
    return values[mid];
  return (values[mid - 1] + values[mid]) / 2.0f;
}

float x_tolerance_for(const TableSettings& settings, const DetectionContext& context) {
  if (!context.text_boxes || context.text_boxes->empty())
    return settings.x_tolerance;
  std::vector<float> widths;
  widths.reserve(context.text_boxes->size());
  for (const layout::TextBox& box : *context.text_boxes)
    widths.push_back(box.bbox.width);
  return std::clamp(median(std::move(widths)) * 0.15f, 0.005f, 0.05f);
}

// Row tolerance from the text lines: half the median text height, and at most half the median
// pitch between the lines, so neighbouring lines of a tightly set table stay apart. Texts without
// height fall back to twice the column tolerance.
float row_tolerance(std::span<const TextAnchor> anchors, std::span<const float> sorted_tops,
                    float xt) {
  std::vector<float> heights;
  heights.reserve(anchors.size());
  for (const TextAnchor& anchor : anchors)
    heights.push_back(anchor.height);
  const float height = heights.empty() ? 0.0f : median(std::move(heights));
  if (!(height > 0.0f))
    return 2.0f * xt;
  float tolerance = kRowHeightShare * height;
  const std::vector<float> lines = cluster_sorted_positions_counted(sorted_tops, 1, tolerance);
  if (lines.size() >= 2) {
    std::vector<float> pitches;
    for (std::size_t idx = 0; idx + 1 < lines.size(); ++idx)
      pitches.push_back(lines[idx + 1] - lines[idx]);
    tolerance = std::fmin(tolerance, kRowPitchShare * median(std::move(pitches)));
  }
  return tolerance;
}

// Consecutive rows split where the gap above a row exceeds y_gap_factor times the median gap.
std::vector<std::vector<float>> split_rows(const std::vector<float>& rows, float y_gap_factor) {
  if (rows.size() < 2)
    return {rows};
  std::vector<float> gaps;
  for (std::size_t idx = 0; idx + 1 < rows.size(); ++idx)
    gaps.push_back(std::fabs(rows[idx + 1] - rows[idx]));
  const float gap_median = median(gaps);
  if (gap_median < 0.000001f)
    return {rows};
  const float threshold = y_gap_factor * gap_median;
  std::vector<std::vector<float>> groups{{rows.front()}};
  for (std::size_t idx = 1; idx < rows.size(); ++idx) {
    if (gaps[idx - 1] <= threshold) {
      groups.back().push_back(rows[idx]);
    } else {
      groups.push_back({rows[idx]});
    }
  }
  return groups;
}

// Index of the value nearest to `target` in ascending `values` (the first of equally near ones).
std::size_t nearest_index(std::span<const float> values, float target) {
  const auto after =
      std::lower_bound(values.begin(), values.end(), target, model::FloatTotalLess{});
  if (after == values.begin())
    return 0;
  const auto idx = static_cast<std::size_t>(after - values.begin());
  if (idx == values.size())
    return idx - 1;
  return std::fabs(values[idx] - target) < std::fabs(values[idx - 1] - target) ? idx : idx - 1;
}

// A row group's rows, and whether lines of running text were cut out of the group it came from.
struct RowGroup {
  std::vector<float> rows;
  bool cut = false;
};

// Texts wider than this are lines of running text: kProseLineShare of the page's text width.
float prose_width(std::span<const TextAnchor> anchors) {
  float left = std::numeric_limits<float>::infinity();
  float right = -std::numeric_limits<float>::infinity();
  for (const TextAnchor& anchor : anchors) {
    left = std::fmin(left, anchor.x);
    right = std::fmax(right, anchor.x + anchor.width);
  }
  return kProseLineShare * (right - left);
}

// A row group's rows that are lines of running text (a text wider than kProseLineShare of the
// page's text width, alone or after a run-in head) part it: the rows above and below are groups of
// their own, without them. A table set between paragraphs at the paragraphs' line pitch is then a
// group by itself.
std::vector<RowGroup> without_prose_lines(std::vector<std::vector<float>> groups,
                                          std::span<const TextAnchor> anchors, float rt) {
  const float wide = prose_width(anchors);
  std::vector<RowGroup> out;
  for (const std::vector<float>& group : groups) {
    // The widest text of each row.
    std::vector<float> widest(group.size(), 0.0f);
    const float low = group.front() - rt;
    const float high = group.back() + rt;
    for (const TextAnchor& anchor : anchors) {
      if (!(low <= anchor.y && anchor.y <= high))
        continue;
      const std::size_t row = nearest_index(group, anchor.y);
      widest[row] = std::fmax(widest[row], anchor.width);
    }
    const std::size_t first = out.size();
    out.emplace_back();
    bool cut = false;
    for (std::size_t row = 0; row < group.size(); ++row) {
      if (widest[row] > wide) {
        cut = true;
        if (!out.back().rows.empty())
          out.emplace_back();
        continue;
      }
      out.back().rows.push_back(group[row]);
    }
    if (out.back().rows.empty())
      out.pop_back();
    for (std::size_t idx = first; idx < out.size(); ++idx)
      out[idx].cut = cut;
  }
  return out;
}

// Removes the rules drawn in characters (a line of dashes under a head row) from `anchors` and
// returns their tops: they are no text of a cell, no row of their own and no running text; they
// stand between the rows they part.
std::vector<float> take_text_rules(std::vector<TextAnchor>& anchors,
                                   std::span<const model::Primitive> primitives) {
  std::vector<float> tops;
  std::erase_if(anchors, [&](const TextAnchor& anchor) {
    if (!model::is_text_rule(primitives[anchor.primitive_index].text()->content))
      return false;
    tops.push_back(anchor.y);
    return true;
  });
  return tops;
}

// The row groups of the page's text rows (ascending `tops`, clustered within `rt`) when rules
// drawn in characters stand between some of them: a text rule's line takes part in the gaps
// between rows, but no group keeps it as a row.
std::vector<std::vector<float>> split_rows_across_text_rules(std::span<const float> tops,
                                                             std::span<const float> text_rule_tops,
                                                             float rt, float y_gap_factor) {
  std::vector<float> ruled_tops(tops.begin(), tops.end());
  ruled_tops.insert(ruled_tops.end(), text_rule_tops.begin(), text_rule_tops.end());
  std::stable_sort(ruled_tops.begin(), ruled_tops.end(), model::FloatTotalLess{});
  std::vector<std::vector<float>> groups;
  for (std::vector<float> group :
       split_rows(cluster_sorted_positions_counted(ruled_tops, 1, rt), y_gap_factor)) {
    std::erase_if(group, [&](float row) {
      return std::none_of(tops.begin(), tops.end(),
                          [&](float top) { return std::fabs(top - row) <= rt; });
    });
    if (!group.empty())
      groups.push_back(std::move(group));
  }
  return groups;
}

// True when a group's first row holds a lone text that closes a sentence or leads into what
// follows (a paragraph's last line, a title ending in a colon) and no text of the second row
// stands under it: it is no row of the table below it.
bool lone_lead_line(std::span<const float> group, std::span<const TextAnchor> anchors,
                    std::span<const model::Primitive> primitives, float rt) {
  if (group.size() < 2)
    return false;
  const TextAnchor* lone = nullptr;
  std::size_t first_row_texts = 0;
  std::vector<const TextAnchor*> second;
  const std::span<const float> two = group.first(2);
  for (const TextAnchor& anchor : anchors) {
    if (!(two.front() - rt <= anchor.y && anchor.y <= two.back() + rt))
      continue;
    if (nearest_index(two, anchor.y) == 0) {
      lone = &anchor;
      ++first_row_texts;
    } else {
      second.push_back(&anchor);
    }
  }
  if (first_row_texts != 1 || lone->primitive_index >= primitives.size())
    return false;
  const model::Primitive& primitive = primitives[lone->primitive_index];
  const auto* text = primitive.text();
  if (text == nullptr || !wrapped::holds_letter(primitive))
    return false;
  const std::string_view content = model::trim(text->content);
  if (content.empty() || (content.back() != ':' && content.back() != '.'))
    return false;
  return std::none_of(second.begin(), second.end(), [&](const TextAnchor* below) {
    return below->x < lone->x + lone->width && lone->x < below->x + below->width;
  });
}

// The anchors whose top lies within `rt` of the rows from `first` to `last`.
std::vector<TextAnchor> anchors_between(std::span<const TextAnchor> anchors, float first,
                                        float last, float rt) {
  std::vector<TextAnchor> out;
  for (const TextAnchor& anchor : anchors) {
    if (first - rt <= anchor.y && anchor.y <= last + rt)
      out.push_back(anchor);
  }
  return out;
}

// The page row just above a table's `group` when it heads the table: two texts at least, every
// one of them words (no figure: a data row's last line is no head) aligned (left, centre or right,
// within `xt`) with a column of the group, none of them a line of running text nor a cell of a
// table found already, at most kHeadRowPitches of the group's row pitches above its first row (a
// head row set off by a blank line).
std::optional<float> head_row(std::span<const float> page_rows, std::span<const float> group,
                              std::span<const TextAnchor> anchors,
                              std::span<const model::Primitive> primitives,
                              std::span<const DetectedHint> found, float xt, float rt, float wide) {
  if (group.size() < 2)
    return std::nullopt;
  const auto above =
      std::lower_bound(page_rows.begin(), page_rows.end(), group.front(), model::FloatTotalLess{});
  if (above == page_rows.begin())
    return std::nullopt;
  const float head = *(above - 1);
  std::vector<float> pitches;
  for (std::size_t row = 0; row + 1 < group.size(); ++row)
    pitches.push_back(group[row + 1] - group[row]);
  if (!(group.front() - head <= kHeadRowPitches * median(std::move(pitches))))
    return std::nullopt;
  const std::vector<TextAnchor> heads = anchors_between(anchors, head, head, rt);
  const std::vector<float> columns =
      cluster_x_positions(anchors_between(anchors, group.front(), group.back(), rt), xt);
  const auto heads_column = [&](const TextAnchor& text) {
    if (text.width > wide || text.primitive_index >= primitives.size() ||
        !wrapped::holds_letter(primitives[text.primitive_index]) ||
        wrapped::holds_digit(primitives[text.primitive_index])) {
      return false;
    }
    if (std::any_of(found.begin(), found.end(), [&](const DetectedHint& hint) {
          return hint.primitive_index == text.primitive_index;
        })) {
      return false;
    }
    return std::any_of(columns.begin(), columns.end(), [&](float column) {
      return std::fabs(text.x - column) <= xt ||
             std::fabs(text.x + text.width / 2.0f - column) <= xt ||
             std::fabs(text.x + text.width - column) <= xt;
    });
  };
  if (heads.size() < 2 || !std::all_of(heads.begin(), heads.end(), heads_column))
    return std::nullopt;
  return head;
}

// True when every cell of the candidate holds a single text, as in a grid of values; words of
// running text that happen to line up fill their cells several at a time.
bool one_text_per_cell(std::span<const DetectedHint> hints) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
  for (const DetectedHint& hint : hints) {
    std::pair<std::uint32_t, std::uint32_t> at;
    if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>()) {
      at = {cell->row, cell->col};
    } else if (const auto* header = hint.hint.kind.get_if<model::HintKind::TableHeader>()) {
      at = {0, header->col};
    } else {
      return false;
    }
    if (!cells.insert(at).second)
      return false;
  }
  return true;
}

// True when the cell hints fill at least kStrongFill of a grid of `rows` x `columns` cells, one
// text a cell (header hints ride beside cell hints).
bool fills_grid(std::span<const DetectedHint> hints, std::size_t rows, std::size_t columns) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
  for (const DetectedHint& hint : hints) {
    const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell != nullptr && !cells.insert({cell->row, cell->col}).second)
      return false;
  }
  return static_cast<float>(cells.size()) >= kStrongFill * static_cast<float>(rows * columns);
}

// True for a figure: digits and signs, no letters.
bool is_figure(std::string_view content) {
  const bool digits =
      std::any_of(content.begin(), content.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits && std::none_of(content.begin(), content.end(), [](char c) {
           return std::isalpha(static_cast<unsigned char>(c)) != 0 ||
                  static_cast<unsigned char>(c) >= 0x80;
         });
}

// True when more than half of the cell texts are figures.
bool mostly_figures(std::span<const DetectedHint> hints,
                    std::span<const model::Primitive> primitives) {
  std::set<std::size_t> texts;
  std::size_t figures = 0;
  for (const DetectedHint& hint : hints) {
    const auto* text = hint.primitive_index < primitives.size()
                           ? primitives[hint.primitive_index].text()
                           : nullptr;
    if (text == nullptr || !texts.insert(hint.primitive_index).second)
      continue;
    figures += is_figure(text->content) ? 1 : 0;
  }
  return 2 * figures > texts.size();
}

// True when one of `columns` (ascending left edges) holds none of the anchors: each anchor stands
// in the last column whose edge lies at most half of `tolerance` left of its own.
bool leaves_a_column_empty(std::span<const float> columns, std::span<const TextAnchor> anchors,
                           float tolerance) {
  std::vector<bool> filled(columns.size(), false);
  for (const TextAnchor& anchor : anchors) {
    const auto after = std::upper_bound(columns.begin(), columns.end(), anchor.x + tolerance / 2.0f,
                                        model::FloatTotalLess{});
    if (after != columns.begin())
      filled[static_cast<std::size_t>(after - columns.begin()) - 1] = true;
  }
  return std::find(filled.begin(), filled.end(), false) != filled.end();
}

// Merges neighbouring `columns` (ascending left edges) whose texts are all figures ending at one
// right edge (within `tolerance`), dashes for figures not given aside: one column of
// right-aligned figures, whose left edges step with the figures' widths.
void merge_right_aligned_figures(std::vector<float>& columns, std::span<const TextAnchor> anchors,
                                 std::span<const model::Primitive> primitives, float tolerance) {
  if (columns.size() < 2)
    return;
  // Per column, whether all its texts are figures, and the span of their right edges.
  struct Column {
    bool figures = true;
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
  };
  std::vector<Column> found(columns.size());
  for (const TextAnchor& anchor : anchors) {
    const auto after = std::upper_bound(columns.begin(), columns.end(), anchor.x + tolerance / 2.0f,
                                        model::FloatTotalLess{});
    if (after == columns.begin())
      continue;
    Column& column = found[static_cast<std::size_t>(after - columns.begin()) - 1];
    const std::string_view content = model::trim(primitives[anchor.primitive_index].text()->content);
    // A dash stands for a figure not given, set wherever the column has room.
    if (content == "-" || content == "\u2013" || content == "\u2014")
      continue;
    const float right = anchor.x + anchor.width;
    column.figures = column.figures && is_figure(content);
    column.low = column.any ? std::fmin(column.low, right) : right;
    column.high = column.any ? std::fmax(column.high, right) : right;
    column.any = true;
  }
  std::vector<float> merged{columns.front()};
  Column open = found.front();
  for (std::size_t idx = 1; idx < columns.size(); ++idx) {
    const Column& next = found[idx];
    if (open.any && next.any && open.figures && next.figures &&
        std::fmax(open.high, next.high) - std::fmin(open.low, next.low) <= tolerance) {
      open.low = std::fmin(open.low, next.low);
      open.high = std::fmax(open.high, next.high);
      continue;
    }
    merged.push_back(columns[idx]);
    open = next;
  }
  columns = std::move(merged);
}

// True when the first of the group's rows (ascending tops) holds only figures (years, periods)
// and stands between two rules, one above it and one above the second row, each across
// kHeadRuleSpan of the width from `left` to `right` or more: a head row framed off from the body,
// as statistics tables set their years. A running head framed by the page's rules holds words.
bool head_framed(std::span<const float> group, std::span<const TextAnchor> anchors,
                 std::span<const model::Primitive> primitives, float rt,
                 std::span<const edges::Edge> rules, float left, float right) {
  constexpr float kHeadRuleSpan = 0.9f;
  if (group.size() < 2 || !(right > left))
    return false;
  bool headed = false;
  for (const TextAnchor& anchor : anchors) {
    if (std::fabs(anchor.y - group[0]) > rt)
      continue;
    if (!is_figure(model::trim(primitives[anchor.primitive_index].text()->content)))
      return false;
    headed = true;
  }
  if (!headed)
    return false;
  const float pitch = group[1] - group[0];
  const auto across = [&](float from, float to) {
    return std::any_of(rules.begin(), rules.end(), [&](const edges::Edge& rule) {
      const float covered = std::fmin(rule.end, right) - std::fmax(rule.start, left);
      return from < rule.position && rule.position < to &&
             covered >= kHeadRuleSpan * (right - left);
    });
  };
  return across(group[0] - pitch, group[0]) && across(group[0], group[1]);
}

// True when `columns` (ascending) are at least `min_columns` and, with two or more, some two
// neighbours stand kMinColumnSpread apart.
bool has_columns(std::span<const float> columns, std::size_t min_columns) {
  if (columns.size() < min_columns)
    return false;
  if (columns.size() < 2)
    return true;
  float widest = 0.0f;
  for (std::size_t idx = 0; idx + 1 < columns.size(); ++idx)
    widest = std::max(widest, columns[idx + 1] - columns[idx]);
  return widest >= kMinColumnSpread;
}

}  // namespace

float row_group_fill(std::span<const TextAnchor> anchors, std::span<const float> group, float xt,
                     float rt) {
  if (group.empty())
    return 0.0f;
  std::vector<float> lefts;
  for (const TextAnchor& anchor : anchors)
    lefts.push_back(anchor.x);
  std::stable_sort(lefts.begin(), lefts.end(), model::FloatTotalLess{});
  std::vector<float> column_anchors;
  for (const float left : lefts) {
    if (column_anchors.empty() || left - column_anchors.back() > xt)
      column_anchors.push_back(left);
  }
  std::unordered_set<std::uint64_t> pairs;
  const float low = group.front() - rt;
  const float high = group.back() + rt;
  for (const TextAnchor& anchor : anchors) {
    if (!(low <= anchor.y && anchor.y <= high))
      continue;
    const std::size_t row = nearest_index(group, anchor.y);
    const std::size_t col = column_anchors.empty() ? 0 : nearest_index(column_anchors, anchor.x);
    pairs.insert((static_cast<std::uint64_t>(row) << 32) ^ col);
  }
  const auto columns = static_cast<float>(std::max<std::size_t>(1, column_anchors.size()));
  return static_cast<float>(pairs.size()) / (columns * static_cast<float>(group.size()));
}

std::vector<TextAnchor> text_anchors(std::span<const model::Primitive> primitives) {
  std::vector<TextAnchor> anchors;
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.text();
    if (text == nullptr || primitive.has_format_hints() || model::is_blank(text->content))
      continue;
    anchors.push_back({primitive.bbox.x, primitive.bbox.y, primitive.bbox.width,
                       primitive.bbox.height,
                       static_cast<std::size_t>(&primitive - primitives.data())});
  }
  return anchors;
}

std::vector<float> cluster_sorted_positions_counted(std::span<const float> values,
                                                    std::size_t minimum_count, float tolerance) {
  std::vector<float> out;
  if (values.empty())
    return out;
  float sum = values.front();
  std::size_t count = 1;
  const auto close = [&] {
    if (count >= minimum_count)
      out.push_back(sum / static_cast<float>(count));
  };
  for (std::size_t idx = 1; idx < values.size(); ++idx) {
    if (std::fabs(values[idx] - sum / static_cast<float>(count)) <= tolerance) {
      sum += values[idx];
      ++count;
      continue;
    }
    close();
    sum = values[idx];
    count = 1;
  }
  close();
  return out;
}

std::vector<float> cluster_x_positions(std::span<const TextAnchor> anchors, float tolerance,
                                       OverreachingEnds ends) {
  std::vector<float> lefts;
  std::vector<float> centres;
  std::vector<float> rights;
  for (const TextAnchor& anchor : anchors) {
    lefts.push_back(anchor.x);
    centres.push_back(anchor.x + anchor.width * 0.5f);
    rights.push_back(anchor.x + anchor.width);
  }
  std::vector<float> all;
  for (std::vector<float>* list : {&lefts, &centres, &rights}) {
    std::stable_sort(list->begin(), list->end(), model::FloatTotalLess{});
    const std::vector<float> clusters = cluster_sorted_positions_counted(*list, 2, tolerance);
    all.insert(all.end(), clusters.begin(), clusters.end());
  }
  std::stable_sort(all.begin(), all.end(), model::FloatTotalLess{});
  std::vector<float> positions;
  for (const float value : all) {
    if (positions.empty() || std::fabs(value - positions.back()) > tolerance)
      positions.push_back(value);
  }
  return merge_column_alignments(positions, anchors, tolerance, ends);
}

std::vector<float> merge_column_alignments(std::span<const float> positions,
                                           std::span<const TextAnchor> anchors, float tolerance,
                                           OverreachingEnds ends) {
  if (positions.size() < 2)
    return {positions.begin(), positions.end()};
  // shared[k]: anchors whose extent (widened by half the tolerance) holds positions k and k + 1;
  // holding[k]: anchors whose extent holds position k. Each anchor holds a run of consecutive
  // positions, so difference arrays count both in one pass over the anchors.
  std::vector<long> shared(positions.size() + 1, 0);
  std::vector<long> holding(positions.size() + 1, 0);
  const float slack = tolerance / 2.0f;
  for (const TextAnchor& anchor : anchors) {
    const auto first = std::lower_bound(positions.begin(), positions.end(), anchor.x - slack,
                                        model::FloatTotalLess{});
    const auto last = std::upper_bound(positions.begin(), positions.end(),
                                       anchor.x + anchor.width + slack, model::FloatTotalLess{});
    if (last - first < 1)
      continue;
    const auto first_idx = static_cast<std::size_t>(first - positions.begin());
    const auto last_idx = static_cast<std::size_t>(last - positions.begin());
    ++holding[first_idx];
    --holding[last_idx];
    if (last_idx - first_idx < 2)
      continue;
    ++shared[first_idx];
    --shared[last_idx - 1];
  }
  // Two positions are one column when the texts reaching over both are at least two and at least
  // half of the texts at either: lines of running text that cross every column of a table beside
  // them do not merge its columns.
  std::vector<float> out{positions.front()};
  long running_shared = 0;
  long held_here = holding[0];
  for (std::size_t idx = 0; idx + 1 < positions.size(); ++idx) {
    running_shared += shared[idx];
    const long held_next = held_here + holding[idx + 1];
    const long touching = held_here + held_next - running_shared;
    // A position held only by texts that reach over the one before (and at most one more, a head
    // set over the column), and by few of the texts there (the right ends of a column's longest
    // labels), aligns no text of its own: it is no column either.
    const bool sticks_out =
        ends == OverreachingEnds::Merged && running_shared + 1 >= held_next &&
        static_cast<float>(running_shared) <= kSharedColumnShare * static_cast<float>(held_here);
    const bool one_column =
        running_shared >= kMinSharedAnchors &&
        (static_cast<float>(running_shared) >= kSharedColumnShare * static_cast<float>(touching) ||
         sticks_out);
    if (!one_column)
      out.push_back(positions[idx + 1]);
    held_here = held_next;
  }
  return out;
}

std::vector<float> record_rows(std::span<const float> group, std::span<const TextAnchor> anchors,
                               std::span<const float> xs, float tolerance,
                               std::span<const model::Primitive> primitives) {
  if (group.size() < 2 || xs.empty())
    return {group.begin(), group.end()};
  struct RowLine {
    std::vector<std::size_t> columns;
    bool words_only = true;
    float top = 0.0f;
    float bottom = 0.0f;
    bool seen = false;
  };
  std::vector<RowLine> lines(group.size());
  std::vector<float> heights;
  const float low = group.front() - tolerance;
  const float high = group.back() + tolerance;
  for (const TextAnchor& anchor : anchors) {
    if (!(low <= anchor.y && anchor.y <= high))
      continue;
    RowLine& line = lines[nearest_index(group, anchor.y)];
    const float centre = anchor.x + anchor.width / 2.0f;
    const auto after = std::upper_bound(xs.begin(), xs.end(), centre, model::FloatTotalLess{});
    line.columns.push_back(after == xs.begin() ? 0
                                               : static_cast<std::size_t>(after - xs.begin()) - 1);
    line.words_only = line.words_only && anchor.primitive_index < primitives.size() &&
                      wrapped::holds_letter(primitives[anchor.primitive_index]);
    line.top = line.seen ? std::fmin(line.top, anchor.y) : anchor.y;
    line.bottom =
        line.seen ? std::fmax(line.bottom, anchor.y + anchor.height) : anchor.y + anchor.height;
    line.seen = true;
    heights.push_back(anchor.height);
  }
  if (heights.empty())
    return {group.begin(), group.end()};
  const float height = median(std::move(heights));
  std::vector<float> out;
  std::vector<std::size_t> lead;  // the columns of the current record's first line
  float bottom = 0.0f;            // of the current record's last line
  for (std::size_t idx = 0; idx < group.size(); ++idx) {
    RowLine& line = lines[idx];
    std::sort(line.columns.begin(), line.columns.end());
    line.columns.erase(std::unique(line.columns.begin(), line.columns.end()), line.columns.end());
    const bool continues =
        !out.empty() && line.seen &&
        wrapped::continues_row(lead, {line.columns, line.words_only, line.top - bottom}, height);
    if (!continues) {
      out.push_back(group[idx]);
      lead = line.columns;
    }
    if (line.seen)
      bottom = line.bottom;
  }
  return out;
}

std::vector<DetectedHint> detect_stream_tables(const TableSettings& settings,
                                               std::span<const model::Primitive> primitives,
                                               const DetectionContext& context) {
  std::vector<TextAnchor> anchors = text_anchors(primitives);
  const std::vector<float> text_rule_tops = take_text_rules(anchors, primitives);
  if (anchors.size() < settings.min_rows * settings.min_columns)
    return {};
  const float xt = x_tolerance_for(settings, context);
  // The page's columns. Lines of running text that reach over the columns of a table set between
  // them merge those columns page-wide: then only a group cut from the running text, by the
  // columns of its own alignments, can be a table.
  const std::vector<float> columns = cluster_x_positions(anchors, xt, OverreachingEnds::Merged);
  const bool page_columns = has_columns(columns, settings.min_columns);
  std::vector<float> tops;
  for (const TextAnchor& anchor : anchors)
    tops.push_back(anchor.y);
  std::stable_sort(tops.begin(), tops.end(), model::FloatTotalLess{});
  const float rt = row_tolerance(anchors, tops, xt);
  const std::vector<float> rows = cluster_sorted_positions_counted(tops, 1, rt);
  const std::span<const float> page_rows(rows);
  if (rows.size() < settings.min_rows)
    return {};
  std::vector<std::vector<float>> row_groups =
      text_rule_tops.empty() ? split_rows(rows, settings.y_gap_factor)
                             : split_rows_across_text_rules(tops, text_rule_tops, rt,
                                                            settings.y_gap_factor);

  float max_right = 0.0f;
  for (const TextAnchor& anchor : anchors)
    max_right = std::max(max_right, anchor.x + anchor.width);

  // The page's horizontal rules, worked out when a candidate first needs them.
  std::optional<std::vector<edges::Edge>> horizontal;
  const auto horizontal_rules = [&]() -> const std::vector<edges::Edge>& {
    if (!horizontal) {
      horizontal.emplace();
      for (const edges::Edge& edge : edges::snap_and_merge(
               edges::extract_edges(primitives, settings.edge_config), settings.edge_config)) {
        if (edge.orientation == edges::EdgeOrientation::Horizontal)
          horizontal->push_back(edge);
      }
    }
    return *horizontal;
  };
  std::vector<DetectedHint> out;
  std::uint32_t table = 0;  // the number of the next table found
  for (const RowGroup& cut_group :
       without_prose_lines(std::move(row_groups), anchors, rt)) {
    std::span<const float> group_rows(cut_group.rows);
    if (lone_lead_line(group_rows, anchors, primitives, rt))
      group_rows = group_rows.subspan(1);
    const std::vector<float> group(group_rows.begin(), group_rows.end());
    if (group.size() < settings.min_rows)
      continue;
    // The last row closes below its tallest text, so its text lies inside the grid even when the
    // row tolerance is smaller than a line of text.
    float last_bottom = group.back() + rt / 2.0f;
    for (const TextAnchor& anchor : anchors) {
      if (std::fabs(anchor.y - group.back()) <= rt)
        last_bottom = std::max(last_bottom, anchor.y + anchor.height);
    }
    // A group holding the head row of a table found on an earlier page is the next part of that
    // table: it takes the table's columns, however thinly its rows fill them.
    if (std::vector<DetectedHint> laid_out = repeated_layout::continued_layout(
            settings, context.table_layouts, group, page_rows, out, anchors, primitives, xt, rt,
            last_bottom);
        !laid_out.empty() && !prose::reads_as_sentences(laid_out, primitives)) {
      // The layout the document repeats is as sure as the table first found in it.
      for (DetectedHint& hint : laid_out) {
        hint.table = table;
        hint.hint.confidence = std::fmax(hint.hint.confidence, kStrongConfidence);
      }
      ++table;
      out.insert(out.end(), laid_out.begin(), laid_out.end());
      continue;
    }
    // A complete grid of rules: a vertical one left of each column and one right of the widest
    // text, across the group; a horizontal one above each row and one under the last row's text.
    // A group cut from running text takes the columns of its own alignments when they are enough:
    // the alignments of the running text around it cut no column of a table. So does any group
    // when the page's text has no columns; its cells are then counted against its own columns.
    // So does a group whose head row rules frame off and that leaves one of the page's columns
    // empty: those columns are the alignments of text elsewhere on the page (a footnote set word
    // by word), and its cells are then counted against its own columns too.
    std::vector<TextAnchor> own_anchors;
    for (const TextAnchor& anchor : anchors) {
      if (group.front() - rt <= anchor.y && anchor.y <= group.back() + rt)
        own_anchors.push_back(anchor);
    }
    const bool apart = page_columns && !cut_group.cut &&
                       head_framed(group, anchors, primitives, rt, horizontal_rules(),
                                   columns.front() - xt / 2.0f, max_right + xt / 2.0f) &&
                       leaves_a_column_empty(columns, own_anchors, xt);
    std::vector<float> own_columns;
    if (cut_group.cut || !page_columns || apart)
      own_columns = cluster_x_positions(own_anchors, xt, OverreachingEnds::Merged);
    if (apart)
      merge_right_aligned_figures(own_columns, own_anchors, primitives, xt);
    const bool own = has_columns(own_columns, settings.min_columns);
    if (!own && !page_columns)
      continue;
    std::vector<float> xs;
    for (const float column : own ? own_columns : columns)
      xs.push_back(column - xt / 2.0f);
    xs.push_back(max_right + xt / 2.0f);
    const auto grid_rows = [&](std::span<const float> rows) {
      std::vector<float> ys;
      for (const float row : rows)
        ys.push_back(row - rt / 2.0f);
      ys.push_back(last_bottom);
      return ys;
    };
    std::vector<DetectedHint> hints = lattice::grid_to_hints(
        settings, xs, grid_rows(group), primitives, settings.stream_confidence);
    if (hints.empty())
      continue;
    // Tables set side by side, each with its own header, are tables of their own.
    const std::vector<side_by_side::Part> parts = side_by_side::split(hints, primitives, xs);
    for (std::size_t idx = 0; idx < parts.size(); ++idx) {
      const side_by_side::Part& part = parts[idx];
      // The part's grid stands as found, its empty columns left out: the tables beside it are no
      // columns it reaches, and each header text heads the column it stands over.
      std::vector<float> part_xs;
      for (const std::size_t col : part.columns)
        part_xs.push_back(xs[col]);
      part_xs.push_back(idx + 1 < parts.size() ? xs[parts[idx + 1].columns.front()] : xs.back());
      lattice::GridHeader header{1, {}};
      for (const side_by_side::Part::Head& head : part.heads)
        header.covers.push_back({head.primitive_index, head.col, 1});
      std::vector<DetectedHint> own = lattice::grid_to_hints(
          settings, part_xs, grid_rows(group), primitives, settings.stream_confidence, header);
      const bool strong =
          group.size() >= kStrongRows && fills_grid(own, group.size(), part.columns.size());
      for (DetectedHint& hint : own) {
        hint.table = table;
        if (strong)
          hint.hint.confidence = std::fmax(hint.hint.confidence, kStrongConfidence);
      }
      out.insert(out.end(), own.begin(), own.end());
      ++table;
    }
    if (!parts.empty())
      continue;
    const std::span<const TextAnchor> counted = page_columns && !(apart && own)
                                                    ? std::span<const TextAnchor>(anchors)
                                                    : std::span<const TextAnchor>(own_anchors);
    const float fill = row_group_fill(counted, group, xt, rt);
    if (fill < kMinFill || prose::mostly_wide_lines(hints, primitives) ||
        prose::reads_as_sentences(hints, primitives))
      continue;
    // The further lines of wrapped cells join their records' rows.
    const std::vector<float> records = record_rows(group, anchors, xs, rt, primitives);
    const bool joins = records.size() < group.size() && records.size() >= settings.min_rows;
    // A grid filled almost everywhere over several rows is strong evidence: it outranks the
    // paragraph detector's proposal on a header word set apart from the text above. One text a
    // cell is judged by line; fullness by record (a wrapped cell's further lines fill no cells of
    // their own) when the cells mostly hold figures, codes and labels: lines of columns of running
    // text that happen to leave a column empty are no wrapped cells.
    const bool by_record = joins && !prose::mostly_word_runs(hints, primitives);
    const std::span<const float> rows = by_record ? std::span<const float>(records) : group;
    const float full = by_record ? row_group_fill(counted, rows, xt, rt) : fill;
    // A grid of figures its own columns fill almost everywhere, one text a cell, is as sure: the
    // page's left edges count a column of right-aligned figures once for each width of its figures.
    // So is a grid whose head row rules across the whole grid frame off from the body.
    bool strong =
        rows.size() >= kStrongRows &&
        ((one_text_per_cell(hints) &&
          (full >= kStrongFill || (fills_grid(hints, group.size(), xs.size() - 1) &&
                                   mostly_figures(hints, primitives)))) ||
         head_framed(group, anchors, primitives, rt, horizontal_rules(), xs.front(), xs.back()));
    // Lines of words over a body of records the grid's columns fill one text a cell: the head
    // stands over the body, and the body is judged by its own texts (the head's left edges are
    // no columns of the body).
    const std::size_t head_lines = strong || joins ? 0
                                                   : head_lines::leading_word_rows(
                                                         group, anchors, primitives, rt, kStrongRows);
    bool one_head_row = false;
    if (head_lines > 0 &&
        head_lines::heads_columns(std::span<const float>(group).first(head_lines), anchors, xs,
                                  rt) >= 2) {
      const std::span<const float> body = std::span<const float>(group).subspan(head_lines);
      const std::vector<DetectedHint> body_hints = lattice::grid_to_hints(
          settings, xs, grid_rows(body), primitives, settings.stream_confidence);
      strong = one_text_per_cell(body_hints) &&
               fills_grid(body_hints, body.size(), xs.size() - 1) &&
               row_group_fill(anchors_between(anchors, body.front(), body.back(), rt), body, xt,
                              rt) >= kStrongFill;
      one_head_row = strong && head_lines::set_as_one(std::span<const float>(group).first(head_lines), anchors, rt);
    }
    if (joins) {
      std::vector<DetectedHint> joined = lattice::grid_to_hints(
          settings, xs, grid_rows(records), primitives, settings.stream_confidence);
      if (!joined.empty())
        hints = std::move(joined);
    }
    if (one_head_row) {
      std::vector<float> headed{group.front()};
      headed.insert(headed.end(), group.begin() + static_cast<std::ptrdiff_t>(head_lines),
                    group.end());
      std::vector<DetectedHint> with_head = lattice::grid_to_hints(
          settings, xs, grid_rows(headed), primitives, settings.stream_confidence);
      if (!with_head.empty())
        hints = std::move(with_head);
    }
    // A head row set off above a table the grid makes sure of by a blank line heads it.
    if (const std::optional<float> head = strong && head_lines == 0 ? head_row(page_rows, group, anchors, primitives,
                                                            out, xt, rt, prose_width(anchors))
                                                 : std::nullopt) {
      std::vector<float> headed{*head};
      headed.insert(headed.end(), rows.begin(), rows.end());
      std::vector<DetectedHint> with_head = lattice::grid_to_hints(
          settings, xs, grid_rows(headed), primitives, settings.stream_confidence);
      if (!with_head.empty())
        hints = std::move(with_head);
    }
    if (strong) {
      for (DetectedHint& hint : hints)
        hint.hint.confidence = std::fmax(hint.hint.confidence, kStrongConfidence);
    }
    // Group labels underlined over their columns head them and mark the candidate a table.
    underlined::apply(hints, primitives, horizontal_rules(), settings.lattice_confidence);
    for (DetectedHint& hint : hints)
      hint.table = table;
    ++table;
    out.insert(out.end(), hints.begin(), hints.end());
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::stream

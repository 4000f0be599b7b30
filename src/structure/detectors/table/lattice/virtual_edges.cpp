#include "structure/detectors/table/lattice/virtual_edges.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/stream.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

// Rules this wide or wider are page decoration (header and footer bars), not row separators.
constexpr float kMaxRowRuleLength = 0.6f;
// Rules part a table's rows, or groups of a few rows: more text lines than this per band between
// them on average, and the rules are others (a group label's underline, a link's, one over the
// page number) with running text or a whole table between them.
constexpr std::size_t kMaxLinesPerBand = 12;
// Long rules whose ends lie within this of each other share an extent.
constexpr float kSameExtent = 0.03f;
// Texts whose centres lie within this share of the median text height stand on one line.
constexpr float kSameLine = 0.5f;
// Texts of one line closer than this share of the median text height read on (a word space): the
// words of one cell ("Privacy model") set apart by it align as one text.
constexpr float kWordSpace = 0.5f;

// A displayed formula's fraction bar crosses the middle of the line it is set in: texts whose boxes
// it crosses between these shares of their height stand within kBesideGap text heights of both its
// ends (the formula's sides, "y =" and "< 1", or the brackets round the fraction). A row rule of a
// table reaches across its row, with nothing level with it on at least one side.
constexpr float kLevelLow = 0.25f;
constexpr float kLevelHigh = 0.75f;
constexpr float kBesideGap = 2.0f;

// The texts' boxes, by top, and the tallest of their heights.
struct TextBoxes {
  std::vector<model::BoundingBox> by_top;
  float tallest = 0.0f;
};

TextBoxes text_boxes(std::span<const model::Primitive> primitives) {
  TextBoxes boxes;
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.text();
    if (text == nullptr || model::is_blank(text->content))
      continue;
    boxes.by_top.push_back(primitive.bbox);
    boxes.tallest = std::fmax(boxes.tallest, primitive.bbox.height);
  }
  std::sort(boxes.by_top.begin(), boxes.by_top.end(),
            [](const model::BoundingBox& a, const model::BoundingBox& b) {
              return model::FloatTotalLess{}(a.y, b.y);
            });
  return boxes;
}

// True when `rule` is a fraction bar of a formula (see kBesideGap).
bool fraction_bar(const edges::Edge& rule, const TextBoxes& boxes) {
  bool left = false;
  bool right = false;
  const auto first = std::lower_bound(
      boxes.by_top.begin(), boxes.by_top.end(), rule.position - boxes.tallest,
      [](const model::BoundingBox& box, float top) { return model::FloatTotalLess{}(box.y, top); });
  for (auto it = first; it != boxes.by_top.end() && it->y <= rule.position; ++it) {
    const model::BoundingBox& box = *it;
    if (!(box.y + kLevelLow * box.height <= rule.position &&
          rule.position <= box.y + kLevelHigh * box.height)) {
      continue;
    }
    const float reach = kBesideGap * box.height;
    const float box_right = box.x + box.width;
    right = right || (box.x >= rule.end && box.x - rule.end <= reach);
    left = left || (box_right <= rule.start && rule.start - box_right <= reach);
  }
  return left && right;
}

// The number of text lines among `centres` (ascending vertical centres).
std::size_t line_count(std::span<const float> centres, float height) {
  std::size_t lines = 0;
  float last = 0.0f;
  for (const float centre : centres) {
    if (lines == 0 || centre - last > kSameLine * height)
      ++lines;
    last = centre;
  }
  return lines;
}

// True when two long rules of one extent stand between `top` and `bottom`: they are no page bars
// but frame a table there, and the short rules between them stand under its group labels.
bool frames_inside(std::span<const edges::Edge> horizontal, float top, float bottom) {
  std::vector<edges::Edge> inside;
  for (const edges::Edge& edge : horizontal) {
    if (std::fabs(edge.end - edge.start) >= kMaxRowRuleLength && top < edge.position &&
        edge.position < bottom) {
      inside.push_back(edge);
    }
  }
  // By start, so that only rules starting together are compared.
  std::sort(inside.begin(), inside.end(), [](const edges::Edge& a, const edges::Edge& b) {
    return model::float_total_less(a.start, b.start);
  });
  for (std::size_t first = 0; first < inside.size(); ++first) {
    for (std::size_t second = first + 1;
         second < inside.size() && inside[second].start - inside[first].start <= kSameExtent;
         ++second) {
      if (std::fabs(inside[first].end - inside[second].end) <= kSameExtent)
        return true;
    }
  }
  return false;
}

// True when one of the texts stands within the other's height (a symbol of the line; a raised or
// lowered script reaches out of it).
bool set_alike(const stream::TextAnchor& a, const stream::TextAnchor& b) {
  const auto within = [](const stream::TextAnchor& inner, const stream::TextAnchor& outer) {
    return outer.y <= inner.y && inner.y + inner.height <= outer.y + outer.height;
  };
  return within(a, b) || within(b, a);
}

// The anchors with the texts of each line that read on joined into one: anchors on one line (their
// centres within kSameLine of the line's first) taken left to right, each joining the one before
// it when the gap between them is under kWordSpace heights and both are set alike.
std::vector<stream::TextAnchor> phrases(std::vector<stream::TextAnchor> anchors, float height) {
  const auto centre = [](const stream::TextAnchor& anchor) {
    return anchor.y + anchor.height * 0.5f;
  };
  std::stable_sort(anchors.begin(), anchors.end(),
                   [&](const stream::TextAnchor& a, const stream::TextAnchor& b) {
                     return model::FloatTotalLess{}(centre(a), centre(b));
                   });
  std::vector<stream::TextAnchor> out;
  for (std::size_t first = 0; first < anchors.size();) {
    std::size_t last = first + 1;
    while (last < anchors.size() &&
           centre(anchors[last]) - centre(anchors[first]) <= kSameLine * height)
      ++last;
    const auto begin = anchors.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = anchors.begin() + static_cast<std::ptrdiff_t>(last);
    std::stable_sort(begin, end, [](const stream::TextAnchor& a, const stream::TextAnchor& b) {
      return model::FloatTotalLess{}(a.x, b.x);
    });
    for (auto it = begin; it != end; ++it) {
      if (it != begin) {
        stream::TextAnchor& open = out.back();
        const float right = open.x + open.width;
        if (it->x - right < kWordSpace * height && set_alike(open, *it)) {
          open.width = std::fmax(right, it->x + it->width) - open.x;
          continue;
        }
      }
      out.push_back(*it);
    }
    first = last;
  }
  return out;
}

}  // namespace

std::vector<edges::Edge> without_fraction_bars(std::span<const edges::Edge> horizontal,
                                               std::span<const model::Primitive> primitives) {
  const TextBoxes boxes = text_boxes(primitives);
  std::vector<edges::Edge> kept;
  for (const edges::Edge& edge : horizontal) {
    if (!fraction_bar(edge, boxes))
      kept.push_back(edge);
  }
  return kept;
}

std::vector<DetectedHint> detect_with_virtual_edges(const TableSettings& settings,
                                                    std::span<const edges::Edge> horizontal,
                                                    std::span<const model::Primitive> primitives,
                                                    WorkBudget* budget) {
  std::vector<edges::Edge> rules;
  for (const edges::Edge& edge : without_fraction_bars(horizontal, primitives)) {
    if (!(std::fabs(edge.end - edge.start) >= kMaxRowRuleLength))
      rules.push_back(edge);
  }
  if (rules.empty() || rules.size() <= settings.min_rows)
    return {};

  std::vector<float> positions;
  for (const edges::Edge& rule : rules)
    positions.push_back(rule.position);
  std::sort(positions.begin(), positions.end(), model::FloatTotalLess{});
  std::vector<float> kept;
  for (const float position : positions) {
    if (kept.empty() || std::fabs(position - kept.back()) >= settings.intersection_tolerance)
      kept.push_back(position);
  }
  const float top = kept.front();
  const float bottom = kept.back();
  if (frames_inside(horizontal, top + settings.intersection_tolerance,
                    bottom - settings.intersection_tolerance)) {
    return {};
  }

  std::vector<stream::TextAnchor> band;
  std::vector<float> centres;
  std::vector<float> heights;
  float right = 0.0f;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& primitive = primitives[idx];
    const auto* text = primitive.text();
    if (text == nullptr || primitive.has_format_hints() || model::is_blank(text->content))
      continue;
    const float centre = primitive.bbox.y + primitive.bbox.height * 0.5f;
    if (!(top <= centre && centre <= bottom))
      continue;
    band.push_back(
        {primitive.bbox.x, primitive.bbox.y, primitive.bbox.width, primitive.bbox.height, idx});
    centres.push_back(centre);
    heights.push_back(primitive.bbox.height);
    right = std::max(right, primitive.bbox.x + primitive.bbox.width);
  }
  if (band.size() < settings.min_rows * settings.min_columns)
    return {};
  std::sort(centres.begin(), centres.end(), model::FloatTotalLess{});
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end(), model::FloatTotalLess{});
  if (line_count(centres, *middle) > kMaxLinesPerBand * (kept.size() - 1))
    return {};
  const std::vector<float> columns =
      stream::cluster_x_positions(phrases(std::move(band), *middle), settings.x_tolerance);
  if (columns.size() < settings.min_columns)
    return {};

  const float half = settings.x_tolerance / 2.0f;
  for (const float column : columns)
    rules.push_back({column - half, top, bottom, edges::EdgeOrientation::Vertical});
  rules.push_back({right + half, top, bottom, edges::EdgeOrientation::Vertical});
  return edges_to_hints(settings, rules, primitives, settings.lattice_confidence, true, budget);
}

}  // namespace kivo::structure::detectors::table::lattice

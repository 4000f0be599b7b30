#include "structure/layout/textbox/grouping.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "model/number_text.hpp"

namespace kivo::structure::layout::textbox {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Lines link when their horizontal overlap exceeds this share of the narrower width.
constexpr float kMinOverlapRatio = 0.3f;

float right_edge(const model::BoundingBox& box) {
  return box.x + box.width;
}
float bottom_edge(const model::BoundingBox& box) {
  return box.y + box.height;
}

// Overlap of [left, right] with the line, over the smaller width; nothing when that width is not
// above 0 (zero, negative or NaN).
bool overlaps_enough(const model::BoundingBox& line, float left, float right) {
  const float narrower = std::min(line.width, right - left);
  if (!(narrower > 0.0f))
    return false;
  const float overlap = std::max(std::min(right_edge(line), right) - std::max(line.x, left), 0.0f);
  return overlap / narrower > kMinOverlapRatio;
}

// Splits lines (sorted by y) wherever a line's top lies more than g below the previous line's bottom.
void split_into_boxes(std::vector<TextLine> lines, float gap, std::vector<TextBox>& out) {
  std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
    return model::float_total_less(a.bbox.y, b.bbox.y);
  });
  std::vector<TextLine> current;
  for (TextLine& line : lines) {
    if (!current.empty() && !(line.bbox.y - bottom_edge(current.back().bbox) <= gap)) {
      out.push_back(TextBox::from_lines(std::move(current)));
      current.clear();
    }
    current.push_back(std::move(line));
  }
  if (!current.empty())
    out.push_back(TextBox::from_lines(std::move(current)));
}

using RPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using RBox = bg::model::box<RPoint>;
using Envelope = std::pair<RBox, std::size_t>;  // a line's widened box and its position

bool is_finite_box(const model::BoundingBox& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height);
}

// The line's box widened by g above and below.
RBox envelope_of(const model::BoundingBox& box, float gap) {
  return RBox(RPoint(box.x, box.y - gap), RPoint(right_edge(box), bottom_edge(box) + gap));
}

// True when the exact test links line i to line j (a candidate from the index).
bool lines_link(const model::BoundingBox& i, const model::BoundingBox& j, float gap) {
  const float vertical_gap = j.y < i.y ? i.y - bottom_edge(j) : j.y - bottom_edge(i);
  if (vertical_gap > gap)
    return false;
  return overlaps_enough(i, j.x, right_edge(j));
}

}  // namespace

float box_gap_threshold(std::span<const TextLine> lines, const LayoutSettings& settings) {
  if (lines.empty())
    return 0.0f;
  std::vector<float> heights;
  heights.reserve(lines.size());
  for (const TextLine& line : lines)
    heights.push_back(line.bbox.height);
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end(), model::FloatTotalLess{});
  return *middle * settings.box_gap_factor + 0.00001f;
}

UnionFind::UnionFind(std::size_t size) : parent_(size), rank_(size, 0) {
  std::iota(parent_.begin(), parent_.end(), std::size_t{0});
}

std::size_t UnionFind::find(std::size_t element) {
  std::size_t root = element;
  while (parent_[root] != root)
    root = parent_[root];
  while (parent_[element] != root) {
    const std::size_t next = parent_[element];
    parent_[element] = root;
    element = next;
  }
  return root;
}

void UnionFind::unite(std::size_t a, std::size_t b) {
  const std::size_t root_a = find(a);
  const std::size_t root_b = find(b);
  if (root_a == root_b)
    return;
  if (rank_[root_a] < rank_[root_b]) {
    parent_[root_a] = root_b;
  } else if (rank_[root_b] < rank_[root_a]) {
    parent_[root_b] = root_a;
  } else {
    parent_[root_b] = root_a;
    ++rank_[root_a];
  }
}

std::vector<TextBox> group_lines_greedy(std::span<const TextLine> lines,
                                        const LayoutSettings& settings) {
  const float gap = box_gap_threshold(lines, settings);
  struct Group {
    float left = 0.0f;
    float right = 0.0f;
    std::vector<TextLine> lines;
  };
  std::vector<Group> groups;
  for (const TextLine& line : lines) {
    auto accepting = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
      return overlaps_enough(line.bbox, group.left, group.right);
    });
    if (accepting == groups.end()) {
      groups.push_back(Group{line.bbox.x, right_edge(line.bbox), {line}});
      continue;
    }
    accepting->left = std::min(accepting->left, line.bbox.x);
    accepting->right = std::max(accepting->right, right_edge(line.bbox));
    accepting->lines.push_back(line);
  }
  std::vector<TextBox> boxes;
  for (Group& group : groups)
    split_into_boxes(std::move(group.lines), gap, boxes);
  return boxes;
}

std::vector<TextBox> group_lines_into_boxes_rtree(std::span<const TextLine> lines,
                                                  const LayoutSettings& settings) {
  const float gap = box_gap_threshold(lines, settings);
  // Lines with a non-finite coordinate stay out of the index and form boxes of their own.
  std::vector<Envelope> envelopes;
  envelopes.reserve(lines.size());
  for (std::size_t line_idx = 0; line_idx < lines.size(); ++line_idx) {
    if (is_finite_box(lines[line_idx].bbox))
      envelopes.emplace_back(envelope_of(lines[line_idx].bbox, gap), line_idx);
  }
  const bgi::rtree<Envelope, bgi::quadratic<16>> tree(envelopes);  // packing (STR) bulk load

  UnionFind sets(lines.size());
  std::vector<Envelope> hits;
  for (const Envelope& query : envelopes) {
    hits.clear();
    tree.query(bgi::intersects(query.first), std::back_inserter(hits));  // edges count
    const model::BoundingBox& own = lines[query.second].bbox;
    for (const Envelope& hit : hits) {
      if (hit.second != query.second && lines_link(own, lines[hit.second].bbox, gap))
        sets.unite(query.second, hit.second);
    }
  }

  // Groups in the order of their first line, each keeping its lines in line order.
  std::vector<std::size_t> group_of_root(lines.size(), lines.size());
  std::vector<std::vector<TextLine>> groups;
  for (std::size_t line_idx = 0; line_idx < lines.size(); ++line_idx) {
    const std::size_t root = sets.find(line_idx);
    if (group_of_root[root] == lines.size()) {
      group_of_root[root] = groups.size();
      groups.emplace_back();
    }
    groups[group_of_root[root]].push_back(lines[line_idx]);
  }
  std::vector<TextBox> boxes;
  boxes.reserve(groups.size());
  for (std::vector<TextLine>& group : groups)
    boxes.push_back(TextBox::from_lines(std::move(group)));
  return boxes;
}

}  // namespace kivo::structure::layout::textbox

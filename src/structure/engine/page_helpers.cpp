#include "structure/engine/page_helpers.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "model/hints.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::structure::engine {
namespace {

bool is_short_number(std::string_view text) {
  if (text.empty() || text.size() > 3)
    return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9')
      return false;
  }
  return true;
}

struct EdgeCluster {
  float position = 0.0f;
  std::size_t count = 0;
};

// Left edges bucketed to 0.01 and merged walking the buckets left to right: a bucket closer than 0.05 to
// the last cluster's (running, count-weighted) position joins it.
std::vector<EdgeCluster> left_edge_clusters(std::span<const visual_lines::VisualLine> lines) {
  std::map<std::int32_t, std::size_t> lines_per_key;
  for (const visual_lines::VisualLine& line : lines) {
    ++lines_per_key[model::saturating_round<std::int32_t>(line.bbox.x / 0.01f)];
  }
  std::vector<EdgeCluster> clusters;
  for (const auto& [key, count] : lines_per_key) {
    const float position = static_cast<float>(key) * 0.01f;
    if (!clusters.empty() && std::fabs(position - clusters.back().position) < 0.05f) {
      EdgeCluster& last = clusters.back();
      const float merged_count = static_cast<float>(last.count + count);
      last.position =
          (last.position * static_cast<float>(last.count) + position * static_cast<float>(count)) /
          merged_count;
      last.count += count;
    } else {
      clusters.push_back(EdgeCluster{position, count});
    }
  }
  return clusters;
}

// Spans closer than this (page fractions) belong to one block of a row: words and style runs of
// one line of text.
constexpr float kBlockGap = 0.02f;
// A block at least this wide is a line of running text.
constexpr float kProseLineWidth = 0.25f;
// A page sets prose in columns when at least this many rows, and this share of its rows, hold
// two or more lines of running text side by side.
constexpr std::size_t kMinProseRows = 4;
constexpr float kProseRowShare = 0.25f;

// Number of blocks of running text in the row: its spans (sorted by x) grouped wherever the gap to
// the next span is at most kBlockGap, and the groups at least kProseLineWidth wide counted.
std::size_t prose_blocks(const visual_lines::VisualLine& line) {
  std::size_t blocks = 0;
  float start = 0.0f;
  float end = 0.0f;
  bool open = false;
  for (const visual_lines::AlignedSpan& span : line.spans) {
    if (open && span.bbox.x - end <= kBlockGap) {
      end = std::fmax(end, span.bbox.x + span.bbox.width);
      continue;
    }
    if (open && end - start >= kProseLineWidth)
      ++blocks;
    start = span.bbox.x;
    end = span.bbox.x + span.bbox.width;
    open = true;
  }
  if (open && end - start >= kProseLineWidth)
    ++blocks;
  return blocks;
}

}  // namespace

bool looks_like_prose_columns(std::span<const visual_lines::VisualLine> lines) {
  std::size_t side_by_side = 0;
  for (const visual_lines::VisualLine& line : lines) {
    if (line.spans.size() >= 2 && prose_blocks(line) >= 2)
      ++side_by_side;
  }
  return side_by_side >= kMinProseRows &&
         static_cast<float>(side_by_side) >= kProseRowShare * static_cast<float>(lines.size());
}

void tag_page_numbers(std::span<model::Primitive> primitives) {
  for (model::Primitive& primitive : primitives) {
    const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
    if (text == nullptr || !is_short_number(model::trim(text->content)))
      continue;
    if (!primitive.hints.empty())
      continue;
    const float bottom = primitive.bbox.y + primitive.bbox.height;
    if (bottom < 0.88f)
      continue;
    primitive.hints.push_back(
        model::SemanticHint::from_heuristic(model::hint_kind::PageFooter{}, 0.8f, "page_number"));
  }
}

bool looks_like_multicolumn(std::span<const visual_lines::VisualLine> lines) {
  if (lines.size() < 4)
    return false;
  const auto threshold =
      model::saturating_cast<std::size_t>(std::ceil(static_cast<float>(lines.size()) * 0.15f));
  std::vector<float> kept;
  for (const EdgeCluster& cluster : left_edge_clusters(lines)) {
    if (cluster.count >= threshold)
      kept.push_back(cluster.position);
  }
  for (std::size_t idx = 1; idx < kept.size(); ++idx) {
    if (kept[idx] - kept[idx - 1] > 0.15f)
      return true;
  }
  return false;
}

}  // namespace kivo::structure::engine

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

namespace {

// Running lines stand above this (top band) or below 1 - this (bottom band), page fractions.
constexpr float kRunningBand = 0.1f;
// Their heights on two pages agree to this grid (page fractions).
constexpr float kRunningHeightGrid = 0.005f;
// A line is running once it stood at its place on this many earlier pages.
constexpr std::uint32_t kMinRunningPages = 2;
// Texts with fewer letters than this are left to the page-number rule.
constexpr std::size_t kMinRunningLetters = 4;
// A page remembers at most this many band lines, so a page of thousands of lines costs nothing.
constexpr std::size_t kMaxRunningLinesPerPage = 64;

// The band, height and text of a running-line candidate, digits left out and letters in lower
// case; empty when the text is no candidate.
std::string running_key(std::string_view content, const model::BoundingBox& box) {
  const bool top = box.y + box.height <= kRunningBand;
  const bool bottom = box.y >= 1.0f - kRunningBand;
  if (!top && !bottom)
    return {};
  std::string key(top ? "t" : "b");
  key += std::to_string(model::saturating_round<std::int32_t>(box.y / kRunningHeightGrid));
  key += ':';
  std::size_t letters = 0;
  for (const char ch : model::trim(content)) {
    if (ch >= '0' && ch <= '9')
      continue;
    if (ch >= 'A' && ch <= 'Z') {
      key += static_cast<char>(ch - 'A' + 'a');
      ++letters;
    } else {
      key += ch;
      letters += (ch >= 'a' && ch <= 'z') || static_cast<unsigned char>(ch) >= 0x80 ? 1 : 0;
    }
  }
  return letters >= kMinRunningLetters ? key : std::string();
}

std::string running_key(const model::Primitive& primitive) {
  const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
  if (text == nullptr || !primitive.hints.empty())
    return {};
  return running_key(text->content, primitive.bbox);
}

}  // namespace

bool RunningLines::runs(std::string_view text, const model::BoundingBox& box) const {
  const std::string key = running_key(text, box);
  if (key.empty())
    return false;
  const auto found = seen_.find(key);
  return found != seen_.end() && found->second.pages > kMinRunningPages;
}

void RunningLines::tag(std::span<model::Primitive> primitives, std::uint32_t page) {
  std::size_t remembered = 0;
  for (model::Primitive& primitive : primitives) {
    std::string key = running_key(primitive);
    if (key.empty())
      continue;
    const auto found = seen_.find(key);
    if (found != seen_.end() && found->second.last_page != page &&
        found->second.pages >= kMinRunningPages) {
      const bool top = key.front() == 't';
      primitive.hints.push_back(top ? model::SemanticHint::from_heuristic(
                                          model::hint_kind::PageHeader{}, 0.8f, "running_line")
                                    : model::SemanticHint::from_heuristic(
                                          model::hint_kind::PageFooter{}, 0.8f, "running_line"));
    }
    if (found != seen_.end()) {
      if (found->second.last_page != page) {
        found->second.last_page = page;
        ++found->second.pages;
      }
    } else if (remembered < kMaxRunningLinesPerPage) {
      seen_.emplace(std::move(key), Seen{page, 1});
      ++remembered;
    }
  }
}

}  // namespace kivo::structure::engine

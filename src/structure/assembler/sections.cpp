// Sections, the placement of finished nodes, and the end of a run.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "model/unicode_text.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/assembler/markers.hpp"
#include "structure/assembler/visual.hpp"
#include "structure/detectors/heading/helpers.hpp"
#include "structure/detectors/section_numbering.hpp"

namespace kivo::structure::assembler {
namespace {

constexpr model::BoundingBox kWholePage{0.0f, 0.0f, 1.0f, 1.0f};
// Deepest section nesting the tree holds (section levels are 8-bit).
constexpr unsigned kMaxSectionDepth = 255;
// Guessed heading sizes less than this many points apart share a level; levels stop at 6.
constexpr float kSameLevelPt = 0.5f;
constexpr std::size_t kMaxHeadingLevel = 6;

// Union of the nodes' boxes, or nothing for no nodes.
std::optional<model::BoundingBox> union_of(std::span<const model::DocumentNode> nodes) {
  std::optional<model::BoundingBox> box;
  for (const model::DocumentNode& node : nodes)
    box = box ? box_union(*box, node.bbox) : node.bbox;
  return box;
}

// Largest page_end among the nodes, or nothing for no nodes.
std::optional<std::uint32_t> last_page_end(std::span<const model::DocumentNode> nodes) {
  std::optional<std::uint32_t> end;
  for (const model::DocumentNode& node : nodes)
    end = std::max(end.value_or(0), node.page_end);
  return end;
}

}  // namespace

void Assembler::emit_node(model::DocumentNode node) {
  if (join_stacked_heading(node))
    return;
  if (sections_.empty()) {
    nodes_.push_back(std::move(node));
    return;
  }
  OpenSection& innermost = sections_.back();
  innermost.bbox = innermost.bbox ? box_union(*innermost.bbox, node.bbox) : node.bbox;
  innermost.children.push_back(std::move(node));
}

bool Assembler::join_stacked_heading(model::DocumentNode& node) {
  // A heading line right under the heading just placed, at its level and size with no more white
  // than line spacing between, goes on with it when the two read as one head: a title set over several lines, some of them read
  // as rows of runs or parted from the line above by a drawing (a word's underline).
  const auto* heading = node.kind.get_if<model::NodeKind::Heading>();
  std::vector<model::DocumentNode>& placed =
      sections_.empty() ? nodes_ : sections_.back().children;
  if (heading == nullptr || placed.empty() || heading_sizes_.size() < 2)
    return false;
  model::DocumentNode& last = placed.back();
  auto* above = last.kind.get_if<model::NodeKind::Heading>();
  if (above == nullptr || above->level != heading->level || last.page != node.page ||
      last.page_end != node.page_end)
    return false;
  const float size = heading_sizes_.back();
  const float above_size = heading_sizes_[heading_sizes_.size() - 2];
  // Only headings guessed from their size join; a declared heading is an element of its own.
  const bool same_size = !std::isnan(size) && !std::isnan(above_size) &&
                         std::fabs(size - above_size) < kSameLevelPt;
  const model::BoundingBox& top = last.bbox;
  const model::BoundingBox& box = node.bbox;
  const float top_end = top.y + top.height;
  const bool stacked = top.height > 0.0f && box.height > 0.0f &&
                       box.y - top_end < 0.5f * box.height && box.y + 0.5f * box.height > top_end &&
                       box.x < top.x + top.width && top.x < box.x + box.width;
  // A numbered line under a head is the next head ("3.2 Health" over "3.2.1 Wellbeing").
  const std::string_view own = model::trim(heading->text);
  if (!same_size || !stacked || has_item_marker(own) ||
      detectors::heading::subsection_number_length(own) > 0)
    return false;
  std::string joined = above->text + ' ' + heading->text;
  if (!heading_text_looks_valid(joined))
    return false;  // not a head as a whole (a paragraph set large under its head)
  above->text = std::move(joined);
  last.bbox = box_union(top, box);
  last.page_end = std::max(last.page_end, node.page_end);
  last.confidence = std::fmin(last.confidence, node.confidence);
  if (!sections_.empty() && sections_.back().bbox)
    sections_.back().bbox = box_union(*sections_.back().bbox, node.bbox);
  heading_sizes_.pop_back();
  return true;
}

void Assembler::open_section(const roles::SectionStart& start) {
  // Levels stop at 255, so a section start at that depth closes the innermost section and
  // takes its place: the tree never nests deeper than kMaxSectionDepth sections.
  if (sections_.size() >= kMaxSectionDepth && !section_depth_warned_) {
    section_depth_warned_ = true;
    warn(model::WarningKind::UnexpectedStructure,
         "sections nested deeper than 255 levels; deeper sections kept as siblings", page());
  }
  const unsigned depth = static_cast<unsigned>(sections_.size() & 0xFFu);
  const auto level = static_cast<std::uint8_t>(std::min(depth + 1u, kMaxSectionDepth));
  while (!sections_.empty() && sections_.back().level >= level)
    close_top_section();
  OpenSection section;
  if (start.title)
    section.title = std::string(*start.title);
  section.start_page = page();
  section.level = level;
  sections_.push_back(std::move(section));
}

void Assembler::end_section() {
  if (sections_.empty()) {
    warn(model::WarningKind::UnexpectedStructure, "SectionEnd without matching SectionStart",
         page());
    return;
  }
  close_top_section();
}

void Assembler::close_top_section() {
  if (sections_.empty())
    return;
  OpenSection section = std::move(sections_.back());
  sections_.pop_back();
  model::DocumentNode node;
  node.kind = model::NodeKind::Section{section.level};
  node.bbox = section.bbox.value_or(union_of(section.children).value_or(kWholePage));
  node.page = section.start_page;
  node.page_end = last_page_end(section.children).value_or(section.start_page + 1);
  node.confidence = 1.0f;
  node.source = model::StructureSource::hint_assembled();
  if (section.title && !section.title->empty())
    node.attributes.emplace("title", *section.title);
  node.children = std::move(section.children);
  emit_node(std::move(node));
}

void Assembler::number_heading_levels(model::DocumentNode& root) const {
  // The guessed headings with their sizes. Heading nodes in pre-order are the headings in the
  // order they were emitted; the walk keeps its own stack, as trees may nest deep.
  std::vector<std::pair<model::NodeKind::Heading*, float>> guessed;
  std::size_t heading_idx = 0;
  std::vector<model::DocumentNode*> pending{&root};
  while (!pending.empty()) {
    model::DocumentNode& node = *pending.back();
    pending.pop_back();
    if (auto* heading = node.kind.get_if<model::NodeKind::Heading>()) {
      if (heading_idx < heading_sizes_.size() && !std::isnan(heading_sizes_[heading_idx]))
        guessed.emplace_back(heading, heading_sizes_[heading_idx]);
      ++heading_idx;
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
      pending.push_back(&*child);
  }
  if (guessed.empty())
    return;
  // Sizes largest first; a size within kSameLevelPt of a larger one kept shares its level.
  std::vector<float> sizes;
  for (const auto& entry : guessed)
    sizes.push_back(entry.second);
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  std::vector<float> kept;
  for (const float size : sizes) {
    if (kept.empty() || kept.back() - size >= kSameLevelPt)
      kept.push_back(size);
  }
  const auto rank_of = [&](float size) {
    std::size_t idx = 0;
    while (idx + 1 < kept.size() && kept[idx] - size >= kSameLevelPt)
      ++idx;
    return idx;
  };
  // Numbered heads of one size differ in level by their numbers' depth ("3.5" over "3.4.2"): each
  // size spans as many levels as its numbered heads have depths, its shallowest at its first.
  std::vector<std::size_t> depth_of(guessed.size(), 0);
  std::vector<std::size_t> least_depth(kept.size(), kMaxHeadingLevel);
  std::vector<std::size_t> most_depth(kept.size(), 0);
  for (std::size_t idx = 0; idx < guessed.size(); ++idx) {
    depth_of[idx] = detectors::section_number_of(model::trim(guessed[idx].first->text)).size();
    if (depth_of[idx] == 0)
      continue;
    const std::size_t rank = rank_of(guessed[idx].second);
    least_depth[rank] = std::min(least_depth[rank], depth_of[idx]);
    most_depth[rank] = std::max(most_depth[rank], depth_of[idx]);
  }
  std::vector<std::size_t> first_level(kept.size(), 0);  // levels below the top, by size rank
  for (std::size_t rank = 1; rank < kept.size(); ++rank) {
    const std::size_t spanned =
        most_depth[rank - 1] > least_depth[rank - 1] ? most_depth[rank - 1] - least_depth[rank - 1]
                                                     : 0;
    first_level[rank] = first_level[rank - 1] + 1 + spanned;
  }
  auto below_top = [&](std::size_t idx) {
    const std::size_t rank = rank_of(guessed[idx].second);
    const std::size_t deeper = depth_of[idx] > least_depth[rank] ? depth_of[idx] - least_depth[rank] : 0;
    return first_level[rank] + deeper;
  };
  // The largest size keeps the highest level the page's look gave it; each smaller size ranks
  // below the levels of the next larger.
  std::size_t top = kMaxHeadingLevel;
  for (std::size_t idx = 0; idx < guessed.size(); ++idx) {
    if (below_top(idx) == 0)
      top = std::min<std::size_t>(top, std::max<std::size_t>(guessed[idx].first->level, 1));
  }
  for (std::size_t idx = 0; idx < guessed.size(); ++idx) {
    guessed[idx].first->level =
        static_cast<std::uint8_t>(std::min(top + below_top(idx), kMaxHeadingLevel));
  }
}

AssemblyResult Assembler::finish() && {
  close_open(true, true, true);
  if (!sections_.empty()) {
    warn(model::WarningKind::PartialExtraction,
         std::to_string(sections_.size()) +
             " section(s) still open at end of document (auto-closed)",
         std::nullopt);
  }
  while (!sections_.empty())
    close_top_section();

  AssemblyResult result;
  model::DocumentNode& root = result.root;
  root.kind = model::NodeKind::Document{};
  root.bbox = union_of(nodes_).value_or(kWholePage);
  root.page = 0;
  root.page_end = last_page_end(nodes_).value_or(1);
  root.confidence = 1.0f;
  root.source = model::StructureSource::hint_assembled();
  root.children = std::move(nodes_);
  join_marker_texts(root);
  number_heading_levels(root);
  result.artifacts = std::move(artifacts_);
  result.warnings = std::move(warnings_);
  return result;
}

}  // namespace kivo::structure::assembler

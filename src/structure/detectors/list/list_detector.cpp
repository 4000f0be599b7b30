#include "structure/detectors/list/list_detector.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/list/helpers.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/detectors/settings_check.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "ListDetector";
constexpr int kDeepest = 5;
constexpr std::size_t kMinRun = 3;
// A line of a box starting further left than this (page fractions) of an item's marker line does
// not continue the item.
constexpr float kContinuationSlack = 0.005f;

// One proposed item before group numbers are assigned.
struct Proposal {
  std::size_t prim_idx = 0;
  std::uint8_t depth = 0;
  bool ordered = false;
  float confidence = 0.0f;
};

// An item candidate: a text box, or a single primitive when the page has no boxes.
struct Candidate {
  std::size_t position = 0;  // box index, or primitive index
  float left = 0.0f;
  std::string_view lead;  // trimmed text of the first line, or of the primitive
  std::vector<std::size_t> members;
  bool taken = false;
};

std::uint8_t depth_for(float left, float margin, const ListDetector::Settings& settings) {
  const float indent = left - margin;
  if (!(indent >= settings.min_indent))
    return 0;
  const int steps = model::saturating_cast<int>(indent / settings.indent_step);
  return static_cast<std::uint8_t>(std::clamp(steps, 0, kDeepest));
}

class ItemFinder {
 public:
  ItemFinder(std::span<const model::Primitive> primitives, const ListDetector::Settings& settings)
      : primitives_(primitives), settings_(settings) {}

  // Marks every candidate (a primitive) that starts with a list marker.
  void marker_pass(std::vector<Candidate>& candidates, float margin) {
    for (Candidate& candidate : candidates) {
      const list::ListMarker marker = list::detect_list_prefix(candidate.lead);
      if (marker == list::ListMarker::None)
        continue;
      propose(candidate.members, depth_for(candidate.left, margin, settings_),
              marker == list::ListMarker::Ordered, settings_.prefix_confidence);
      candidate.taken = true;
    }
  }

  // Items inside text boxes: the first line of a box, when its text starts with a marker, opens an
  // item; the box's following lines continue the item while they carry no marker and do not start
  // left of it, and a line with a marker right after an item opens the next item (items set
  // without space between them share a box). The box's other lines are no part of any item.
  void box_marker_pass(std::vector<Candidate>& candidates, std::span<const layout::TextBox> boxes,
                       float margin) {
    for (Candidate& candidate : candidates) {
      std::vector<std::size_t> members;
      float left = 0.0f;
      bool ordered = false;
      auto close_item = [&] {
        if (!members.empty())
          propose(members, depth_for(left, margin, settings_), ordered,
                  settings_.prefix_confidence);
        members.clear();
      };
      bool first_line = true;
      for (const layout::TextLine& line : boxes[candidate.position].lines) {
        const bool may_open = first_line || !members.empty();
        first_line = false;
        const list::ListMarker marker =
            may_open ? list::detect_list_prefix(model::trim(line.text())) : list::ListMarker::None;
        if (marker != list::ListMarker::None) {
          close_item();
          left = line.bbox.x;
          ordered = marker == list::ListMarker::Ordered;
          members = line.primitive_indices();
          candidate.taken = true;
          continue;
        }
        if (!members.empty() && !(line.bbox.x < left - kContinuationSlack)) {
          const std::vector<std::size_t> more = line.primitive_indices();
          members.insert(members.end(), more.begin(), more.end());
          continue;
        }
        close_item();
      }
      close_item();
    }
  }

  // Runs of at least three candidates at consecutive positions sharing one indented left edge.
  void indent_pass(const std::vector<Candidate>& candidates, float margin) {
    std::map<long, std::vector<const Candidate*>> by_edge;
    for (const Candidate& candidate : candidates) {
      if (!candidate.taken)
        by_edge[list::left_edge_key(candidate.left)].push_back(&candidate);
    }
    for (const auto& [key, group] : by_edge) {
      const float left = static_cast<float>(key) / 100.0f;
      if (group.size() < kMinRun || !(left - margin >= settings_.min_indent))
        continue;
      const std::uint8_t depth = depth_for(left, margin, settings_);
      for (std::size_t start = 0; start < group.size();) {
        std::size_t end = start + 1;
        while (end < group.size() && group[end]->position == group[end - 1]->position + 1)
          ++end;
        if (end - start >= kMinRun) {
          for (std::size_t idx = start; idx < end; ++idx)
            propose(group[idx]->members, depth, false, settings_.indent_confidence);
        }
        start = end;
      }
    }
  }

  // Runs of at least three consecutive primitives, each after the first with a definition term.
  void definition_pass(const std::vector<Candidate>& candidates) {
    std::vector<const Candidate*> open;
    for (const Candidate& candidate : candidates) {
      if (!candidate.taken)
        open.push_back(&candidate);
    }
    for (std::size_t start = 0; start < open.size();) {
      std::size_t end = start + 1;
      bool gap = false;
      while (end < open.size()) {
        if (open[end]->position != open[end - 1]->position + 1) {
          gap = true;
          break;
        }
        if (!list::detect_definition_prefix(open[end]->lead))
          break;
        ++end;
      }
      if (end - start >= kMinRun) {
        for (std::size_t idx = start; idx < end; ++idx)
          propose(open[idx]->members, 0, false, settings_.indent_confidence);
      }
      start = gap ? end + 1 : end;
    }
  }

  std::vector<DetectedHint> finish() && {
    std::stable_sort(proposals_.begin(), proposals_.end(),
                     [](const Proposal& a, const Proposal& b) { return a.prim_idx < b.prim_idx; });
    // Non-blank text primitives before each position, so "text in between" is one subtraction.
    std::vector<std::size_t> text_before(primitives_.size() + 1, 0);
    for (std::size_t prim_idx = 0; prim_idx < primitives_.size(); ++prim_idx) {
      const model::PrimitiveKind::Text* text = primitives_[prim_idx].text();
      text_before[prim_idx + 1] =
          text_before[prim_idx] + (text != nullptr && !model::is_blank(text->content) ? 1 : 0);
    }
    std::vector<DetectedHint> hints;
    hints.reserve(proposals_.size());
    std::uint32_t group = 0;
    for (std::size_t idx = 0; idx < proposals_.size(); ++idx) {
      const Proposal& item = proposals_[idx];
      if (idx > 0) {
        const Proposal& previous = proposals_[idx - 1];
        const bool text_between = item.prim_idx > previous.prim_idx + 1 &&
                                  text_before[item.prim_idx] != text_before[previous.prim_idx + 1];
        if (item.depth != previous.depth || item.ordered != previous.ordered || text_between)
          ++group;
      }
      hints.push_back(DetectedHint{model::SemanticHint::from_heuristic(
                                       model::HintKind::ListItem{item.depth, item.ordered, group},
                                       item.confidence, kHintDetector),
                                   item.prim_idx});
    }
    return hints;
  }

 private:
  void propose(const std::vector<std::size_t>& members, std::uint8_t depth, bool ordered,
               float confidence) {
    for (std::size_t prim_idx : members) {
      if (prim_idx < primitives_.size() && primitives_[prim_idx].hints.empty())
        proposals_.push_back(Proposal{prim_idx, depth, ordered, confidence});
    }
  }

  std::span<const model::Primitive> primitives_;
  const ListDetector::Settings& settings_;
  std::vector<Proposal> proposals_;
};

}  // namespace

std::string_view ListDetector::name() const {
  return "list";
}

std::vector<DetectedHint> ListDetector::detect(std::span<const model::Primitive> primitives,
                                               const DetectionContext& context) const {
  ItemFinder finder(primitives, settings_);
  std::vector<Candidate> candidates;
  std::vector<std::string> first_lines;  // owns the box leads
  if (context.text_boxes) {
    const std::vector<layout::TextBox>& boxes = *context.text_boxes;
    if (boxes.empty())
      return {};
    const float margin = list::dominant_box_left_margin(boxes);
    first_lines.reserve(boxes.size());
    for (std::size_t box_idx = 0; box_idx < boxes.size(); ++box_idx) {
      first_lines.push_back(boxes[box_idx].lines.empty() ? std::string()
                                                         : boxes[box_idx].lines.front().text());
      const std::string_view lead = model::trim(first_lines.back());
      if (lead.empty())
        continue;
      candidates.push_back(
          Candidate{box_idx, boxes[box_idx].bbox.x, lead, boxes[box_idx].primitive_indices()});
    }
    finder.box_marker_pass(candidates, boxes, margin);
    if (settings_.detect_indent_runs)
      finder.indent_pass(candidates, margin);
    return std::move(finder).finish();
  }

  std::vector<model::BoundingBox> edges;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !primitive.hints.empty())
      continue;
    edges.push_back(primitive.bbox);
    const std::string_view lead = model::trim(text->content);
    if (!lead.empty())
      candidates.push_back(Candidate{prim_idx, primitive.bbox.x, lead, {prim_idx}});
  }
  if (edges.empty())
    return {};
  const float margin = list::dominant_left_margin(edges);
  finder.marker_pass(candidates, margin);
  if (settings_.detect_indent_runs)
    finder.indent_pass(candidates, margin);
  if (settings_.detect_definition_runs)
    finder.definition_pass(candidates);
  return std::move(finder).finish();
}

std::vector<std::string> ListDetector::validate() {
  std::vector<std::string> messages;
  if (!in_unit_range(settings_.prefix_confidence)) {
    messages.push_back(
        clamped_message("ListDetector", "prefix_confidence", settings_.prefix_confidence, "0.75"));
    settings_.prefix_confidence = 0.75f;
  }
  if (!in_unit_range(settings_.indent_confidence)) {
    messages.push_back(
        clamped_message("ListDetector", "indent_confidence", settings_.indent_confidence, "0.55"));
    settings_.indent_confidence = 0.55f;
  }
  if (!(settings_.min_indent > 0.0f)) {
    messages.push_back(clamped_message("ListDetector", "min_indent", settings_.min_indent, "0.02"));
    settings_.min_indent = 0.02f;
  }
  return messages;
}

}  // namespace kivo::structure::detectors

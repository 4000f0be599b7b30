#include "structure/detectors/list/list_detector.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/list/helpers.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/detectors/settings_check.hpp"
#include "structure/detectors/word_room.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "ListDetector";
constexpr int kDeepest = 5;
constexpr std::size_t kMinRun = 3;
// A line of a box starting further left than this (page fractions) of an item's marker line does
// not continue the item.
constexpr float kContinuationSlack = 0.005f;
// Lines whose text sizes lie further apart than this ratio are set differently.
constexpr float kMaxSizeRatio = 1.1f;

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

// The size of the line's text: that of its widest span (a raised marker or a footnote sign among
// the words does not count).
float text_size(const layout::TextLine& line) {
  const layout::TextSpan* widest = &line.spans.front();
  for (const layout::TextSpan& span : line.spans) {
    if (span.bbox.width > widest->bbox.width)
      widest = &span;
  }
  return widest->font_size;
}

// The spans of a marker line that hold its item's text: all but a far larger piece standing apart
// further along the row, more than a line of the smaller text's height after the piece before it
// (a poster's head set beside a list of names). Larger words running on in the item's sentence,
// a word space after the text before them, are the item's.
std::vector<const layout::TextSpan*> item_spans(const layout::TextLine& line) {
  // The size of the line's own text: that of its first span holding a letter or digit (the
  // label, or the words after a bullet glyph).
  float size = 0.0f;
  for (const layout::TextSpan& span : line.spans) {
    for (std::size_t pos = 0; pos < span.text.size() && !(size > 0.0f);) {
      const model::DecodedChar decoded = model::decode_char(span.text, pos);
      if (u_isalnum(static_cast<UChar32>(decoded.code_point)))
        size = span.font_size;
      pos += decoded.length;
    }
  }
  std::vector<const layout::TextSpan*> spans;
  const layout::TextSpan* before = nullptr;
  for (const layout::TextSpan& span : line.spans) {
    const bool apart = before != nullptr && size > 0.0f && span.font_size > size * kMaxSizeRatio &&
                       span.bbox.x - (before->bbox.x + before->bbox.width) >
                           std::min(before->bbox.height, span.bbox.height);
    if (!apart)
      spans.push_back(&span);
    before = &span;
  }
  return spans;
}

// The size of a marker line's own text: that of the widest of its item's spans.
float lead_size(const layout::TextLine& line) {
  const std::vector<const layout::TextSpan*> spans = item_spans(line);
  if (spans.empty())
    return text_size(line);
  const layout::TextSpan* widest = spans.front();
  for (const layout::TextSpan* span : spans) {
    if (span->bbox.width > widest->bbox.width)
      widest = span;
  }
  return widest->font_size;
}

// The primitives of a marker line's item (item_spans).
std::vector<std::size_t> item_pieces(const layout::TextLine& line) {
  std::vector<std::size_t> pieces;
  for (const layout::TextSpan* span : item_spans(line))
    pieces.push_back(span->primitive_index);
  return pieces;
}

// True when the primitive's hints, if any, only mark its words inline (a link, an emphasis).
bool only_inline_hints(const model::Primitive& primitive) {
  return std::all_of(
      primitive.hints.begin(), primitive.hints.end(),
      [](const model::SemanticHint& hint) { return model::is_inline_mark(hint.kind); });
}

// True when the words after a line's label are in capitals: at least three letters, all of them
// upper case ("IV. TEXT DATA", small capitals read as capitals).
bool capitals_after_label(std::string_view text) {
  text = model::trim(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos)
    return false;
  std::size_t letters = 0;
  for (std::size_t pos = space; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    const auto code_point = static_cast<UChar32>(decoded.code_point);
    if (u_isalpha(code_point)) {
      if (!u_isUUppercase(code_point))
        return false;
      ++letters;
    }
    pos += decoded.length;
  }
  return letters >= 3;
}

// True when the box at `position` opens with a marker line.
bool opens_with_marker(std::span<const layout::TextBox> boxes, std::size_t position) {
  return position < boxes.size() && !boxes[position].lines.empty() &&
         list::detect_list_prefix(model::trim(boxes[position].lines.front().text())) !=
             list::ListMarker::None;
}

bool all_bold(const layout::TextLine& line) {
  return std::all_of(line.spans.begin(), line.spans.end(),
                     [](const layout::TextSpan& span) { return span.bold; });
}

bool any_bold(const layout::TextLine& line) {
  return std::any_of(line.spans.begin(), line.spans.end(),
                     [](const layout::TextSpan& span) { return span.bold; });
}

// True when every span of the line is set in small capitals.
bool all_small_capitals(const layout::TextLine& line) {
  return std::all_of(line.spans.begin(), line.spans.end(),
                     [](const layout::TextSpan& span) { return span.small_capitals; });
}

bool all_italic(const layout::TextLine& line) {
  return std::all_of(line.spans.begin(), line.spans.end(),
                     [](const layout::TextSpan& span) { return span.italic; });
}

// The letters of a text.
std::size_t letter_count(std::string_view text) {
  std::size_t letters = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    if (u_isalpha(static_cast<UChar32>(decoded.code_point)))
      ++letters;
    pos += decoded.length;
  }
  return letters;
}

// True when most of the line's letters are upright: a line of prose, whatever symbols of a
// formula in it are set in italics ("The Laplace(µ, b) distribution").
bool mostly_upright(const layout::TextLine& line) {
  std::size_t italic = 0;
  std::size_t letters = 0;
  for (const layout::TextSpan& span : line.spans) {
    const std::size_t count = letter_count(span.text);
    letters += count;
    if (span.italic)
      italic += count;
  }
  return 2 * italic < letters;
}

// True when `head`, a line starting with a marker, is set apart from the line under it as a head
// over its text: larger, or all in bold over a line without any ("2. Methods" over its paragraph),
// or all in small capitals over a line in another style ("III. Related Work"), or all in italics
// over a line mostly upright ("A. Noise calibration" over prose with a formula's symbols in it).
bool heads_text(const layout::TextLine& head, const layout::TextLine& next) {
  const float head_size = lead_size(head);
  const float next_size = text_size(next);
  if (next_size > 0.0f && head_size / next_size > kMaxSizeRatio)
    return true;
  if (all_small_capitals(head) && !all_small_capitals(next))
    return true;
  if (all_italic(head) && mostly_upright(next))
    return true;
  return all_bold(head) && !any_bold(next);
}

// True when `line` is set like the item's first line `lead`: the same size of text.
bool set_like(const layout::TextLine& line, const layout::TextLine& lead) {
  const float larger = std::max(text_size(line), lead_size(lead));
  const float smaller = std::min(text_size(line), lead_size(lead));
  return smaller > 0.0f ? larger / smaller <= kMaxSizeRatio : larger == smaller;
}

// True when the line's text ends with '.', '!' or '?', or with a note's number after one (in the
// same piece, or a piece of its own set smaller than the line's text).
bool ends_sentence(const layout::TextLine& line) {
  std::string text(model::trim_end(line.spans.back().text));
  if (line.spans.size() > 1 && line.spans.back().font_size < text_size(line))
    text = std::string(model::trim_end(line.spans[line.spans.size() - 2].text)) + " " +
           std::string(model::trim(text));
  return (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?')) ||
         list::note_number_after_sentence(text);
}

// True when `line` starts a row below `above` (it is no piece of the same row, raised or set
// apart).
bool below(const layout::TextLine& above, const layout::TextLine& line) {
  return line.bbox.y >= above.bbox.y + above.bbox.height / 2.0f;
}

// True when `line`, below `above`, does not run on from it: `above` ends a sentence short of the
// box's right edge (the first word of `line` would have fit after it). A piece of the same row,
// raised or set apart, runs on.
bool ends_short(const layout::TextLine& above, const layout::TextLine& line, float box_right) {
  return below(above, line) && ends_sentence(above) &&
         box_right - (above.bbox.x + above.bbox.width) >
             word_room(line.spans.front().text, line.spans.front().bbox.width).first_word;
}

// True when the line above `lines[idx]` ends within the room of that line's first word of the box's
// right edge (the word would not have fit after it).
bool fills_measure(std::span<const layout::TextLine> lines, std::size_t idx, float box_right) {
  const layout::TextLine& above = lines[idx - 1];
  const layout::TextSpan& first = lines[idx].spans.front();
  return box_right - (above.bbox.x + above.bbox.width) <=
         word_room(first.text, first.bbox.width).first_word;
}

// True when `lines[idx]`, opening with a number, ends the sentence of the bullet's item above it
// rather than opening an item: the line above breaks off inside its sentence at the box's measure,
// which another line of the box fills too (a box of short lines gives no measure), and the next
// line does not go on with the number after it ("1." then "2.": a list under the item).
bool ends_bullet_sentence(std::span<const layout::TextLine> lines, std::size_t idx,
                          float box_right) {
  if (!list::number_ends_sentence(lines[idx - 1].text(), lines[idx].text()) ||
      !fills_measure(lines, idx, box_right))
    return false;
  const std::optional<unsigned> number = list::leading_item_number(lines[idx].text());
  if (idx + 1 < lines.size() && number &&
      list::leading_item_number(lines[idx + 1].text()) == *number + 1)
    return false;
  const float slack = box_right - (lines[idx - 1].bbox.x + lines[idx - 1].bbox.width);
  for (std::size_t other = 0; other < lines.size(); ++other) {
    const model::BoundingBox& bbox = lines[other].bbox;
    if (other + 1 != idx && box_right - (bbox.x + bbox.width) <= std::max(slack, 0.0f) + 1e-4f)
      return true;
  }
  return false;
}

// True when the line ends with a colon or a question mark: it introduces what follows (the items
// of a list, the answer choices of a question).
bool introduces(const layout::TextLine& line) {
  const std::string_view text = model::trim_end(line.spans.back().text);
  return !text.empty() && (text.back() == ':' || text.back() == '?');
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
  // item; the box's following lines continue the item while they carry no marker, do not start
  // left of it, are set in its size and run on from the line above (which does not end a sentence
  // short of the box's right edge), and a line with a marker right after an item opens the
  // next item (items set without space between them share a box), as does a line with a marker
  // under a line ending in a colon or a question mark, and a row led by a bullet glyph wherever it
  // stands unless the box sets its paragraphs with a marker in their indent (below). The box's
  // other lines are no part of any item. A marker line set as a head over the line under it (a
  // numbered heading over its paragraph) is no item: the line after it may open one. Nor is a
  // marker line whose one row of text runs on in lines back left of it (a paragraph whose indented
  // first line starts with a marker), nor a numbered line in capitals alone in its box between
  // boxes opening with no marker (a section's head). A line set as a head over a marker line (a
  // list's title, larger or in bold, in the box of the text before it) opens the box for it.
  void box_marker_pass(std::vector<Candidate>& candidates, std::span<const layout::TextBox> boxes,
                       float margin) {
    for (Candidate& candidate : candidates) {
      std::vector<std::size_t> members;
      const layout::TextLine* lead = nullptr;
      bool ordered = false;
      std::size_t item_lines = 0;  // rows of the item's text
      std::optional<unsigned> item_number;  // the open item's number, when it has one
      auto close_item = [&] {
        if (!members.empty()) {
          propose(members, depth_for(lead->bbox.x, margin, settings_), ordered,
                  settings_.prefix_confidence);
          candidate.taken = true;
        }
        members.clear();
      };
      const layout::TextBox& box = boxes[candidate.position];
      const std::vector<layout::TextLine>& lines = box.lines;
      const float box_right = box.bbox.x + box.bbox.width;
      bool may_open = true;
      bool after_colon = false;
      bool marked_paragraphs = false;  // the box sets paragraphs with a marker in their indent
      bool items_in_rows = false;      // two items of the box opened on one row
      for (std::size_t line_idx = 0; line_idx < lines.size(); ++line_idx) {
        const layout::TextLine& line = lines[line_idx];
        const bool bullet_row = line_idx > 0 && !marked_paragraphs &&
                                below(lines[line_idx - 1], line) &&
                                list::starts_with_bullet_glyph(line.spans.front().text);
        list::ListMarker marker = may_open || after_colon || bullet_row || !members.empty()
                                      ? list::detect_list_prefix(model::trim(line.text()))
                                      : list::ListMarker::None;
        // A wrapped line of the item's sentence may start with a number out of the items' order;
        // not in a box setting its items several to a row, whose rows the page's columns may
        // part ("4. …  5. …" here, "6. …" in the next box).
        // So may a number ending the sentence of a bullet's item that broke off at a full line's
        // end ("... for the median to become" / "1. Since ...").
        if (marker == list::ListMarker::Ordered && !members.empty() && !items_in_rows &&
            below(lines[line_idx - 1], line) &&
            (list::number_runs_on(lines[line_idx - 1].text(), item_number, line.text()) ||
             (!ordered && ends_bullet_sentence(lines, line_idx, box_right))))
          marker = list::ListMarker::None;
        // A head over a marker line ("References" over "[1] ...") leaves the box open for it.
        may_open = marker == list::ListMarker::None && line_idx + 1 < lines.size() &&
                   heads_text(line, lines[line_idx + 1]);
        after_colon = introduces(line);
        if (marker != list::ListMarker::None) {
          close_item();
          // Larger points over smaller items of their own (a slide's sub-items) are items too,
          // and so is a question over its answer's instructions.
          if (line_idx + 1 < lines.size() && heads_text(line, lines[line_idx + 1]) &&
              !introduces(line) &&
              list::detect_list_prefix(model::trim(lines[line_idx + 1].text())) ==
                  list::ListMarker::None) {
            may_open = true;
            continue;
          }
          // A numbered line in capitals standing alone between boxes without markers is a
          // section's head ("IV. TEXT DATA"), not a list of one item.
          if (lines.size() == 1 && marker == list::ListMarker::Ordered &&
              capitals_after_label(line.text()) &&
              !(candidate.position > 0 && opens_with_marker(boxes, candidate.position - 1)) &&
              !opens_with_marker(boxes, candidate.position + 1))
            continue;
          items_in_rows = items_in_rows || (lead != nullptr && !below(*lead, line));
          lead = &line;
          ordered = marker == list::ListMarker::Ordered;
          item_number = list::leading_item_number(line.text());
          members = item_pieces(line);
          item_lines = 1;
          continue;
        }
        if (members.empty())
          continue;
        const bool back_left = line.bbox.x < lead->bbox.x - kContinuationSlack;
        if (!back_left && set_like(line, *lead) &&
            !ends_short(lines[line_idx - 1], line, box_right)) {
          const std::vector<std::size_t> more = line.primitive_indices();
          members.insert(members.end(), more.begin(), more.end());
          if (below(lines[line_idx - 1], line))
            ++item_lines;
          continue;
        }
        // A marker line whose sentence runs on in lines back left of it (a first line indented
        // with a marker in its indent) is a paragraph set with a marker, as its neighbours are:
        // none of them is an item, and its wrapped lines stay with it.
        if (item_lines == 1 && back_left) {
          members.clear();
          after_colon = false;
          marked_paragraphs = true;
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
  // Members without hints of their own are proposed, and so are those whose hints only mark their
  // words inline (a link, an emphasis): linked words inside an item's sentence are the item's.
  void propose(const std::vector<std::size_t>& members, std::uint8_t depth, bool ordered,
               float confidence) {
    for (std::size_t prim_idx : members) {
      if (prim_idx < primitives_.size() && only_inline_hints(primitives_[prim_idx]))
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

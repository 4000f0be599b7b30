// Lists: consecutive list-item primitives become one flat List node; wrapped lines of one item
// are merged into it. A list stays open across a page that begins with a list item.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "model/list_bullets.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/assembler/markers.hpp"
#include "structure/assembler/text_utils.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/detectors/word_room.hpp"

namespace kivo::structure::assembler {
namespace {

constexpr model::BoundingBox kWholePage{0.0f, 0.0f, 1.0f, 1.0f};
// A line continues an item when it starts this close (page fractions) to the item text's left
// edge ...
constexpr float kTextEdgeTolerance = 0.005f;
// ... at most this many line heights below the item's last line.
constexpr float kMaxLineStep = 2.0f;

// True when the text is an item's marker and nothing else ("•", "1.", "[1]").
bool is_marker_only(std::string_view text) {
  const std::string_view t = model::trim(text);
  return has_item_marker(t) && t.find_first_of(" \t") == std::string_view::npos;
}

float text_size_of(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  return text != nullptr ? text->font_size : 0.0f;
}

// True when a piece of `size` is set in the item's size, within this ratio either way.
constexpr float kMaxItemSizeRatio = 1.1f;

bool set_in_size(float size, float item_size) {
  const float larger = std::max(size, item_size);
  const float smaller = std::min(size, item_size);
  return !(smaller > 0.0f) || larger / smaller <= kMaxItemSizeRatio;
}

ListItemAcc new_item(const model::Primitive& primitive, const roles::ListItem& item,
                     std::uint32_t page) {
  ListItemAcc acc;
  acc.text = primitive_text(primitive);
  acc.source = primitive_source(primitive);
  acc.bbox = primitive.bbox;
  acc.last_bbox = primitive.bbox;
  acc.last_piece = LastPiece{piece_edges(primitive), text_size_of(primitive), false};
  acc.page = page;
  acc.confidence = item.confidence;
  acc.depth = item.depth;
  acc.text_size = text_size_of(primitive);
  return acc;
}

// Appends a piece found from the page's look to the item, on the page of its last piece.
void add_to_item(ListItemAcc& item, const model::Primitive& primitive, bool new_line) {
  join_piece(item.text, primitive_text(primitive), item.last_piece, piece_edges(primitive),
             text_size_of(primitive), new_line);
}

// True when the box sits on the line of `last`, right after it (no further than about one em): a
// raised or lowered piece of that line ("[HCO3" then a raised "–"), never the start of a line nor a
// label across a gutter.
bool later_on_line(const model::BoundingBox& last, const model::BoundingBox& box) {
  const float gap = box.x - (last.x + last.width);
  return model::share_a_line(last, box) &&
         box.x >= last.x + last.width / 2.0f && gap <= std::max(last.height, box.height);
}

// True when the text is a hyphen or an asterisk alone: drawn apart from the words it leads (a
// slide's sub-item set a tab before its text), the marker of an item.
bool is_dash_alone(std::string_view text) {
  const std::string_view t = model::trim(text);
  return t == "-" || t == "*";
}

// True when the box is a piece of a formula displayed inside the item's sentence: the item holds
// a display line already, its text so far ends no sentence (it leads into the display: "...,
// where"), and the box stands on the item's last line further right, or close under it and
// indented past the item's text.
bool in_display(const ListItemAcc& last, const model::BoundingBox& box) {
  if (!last.display || !last.text_left || ends_sentence(last.text) || !(box.height > 0.0f))
    return false;
  const model::BoundingBox& line = last.last_bbox;
  if (model::share_a_line(line, box))
    return box.x >= line.x + line.width / 2.0f;
  const float step = box.y - line.y;
  return step > 0.0f && step < kMaxLineStep * std::max(line.height, box.height) &&
         box.x > *last.text_left + kTextEdgeTolerance;
}

// True when the text breaks off inside a sentence: it ends in a letter or a digit (no sentence's
// nor clause's punctuation).
bool breaks_off(std::string_view text) {
  const std::string_view t = model::trim_end(text);
  return !t.empty() && std::isalnum(static_cast<unsigned char>(t.back())) != 0;
}

// True when a text opening with a letter label runs on in an item labelled otherwise (a number,
// a reference number, a bullet) rather than opening the next: its letter does not follow the
// item's own label ("b." after "a."), nor is it the first letter of a sequence ("a.", "A)") that
// the next piece of text goes on with ("B." after "A. four"), or that opens a line of its own
// after a sentence's end or an introduction. A wrapped name ("E. Schulte" under "[1] A. Hundepool,
// ...", "A. Dogac" after "R. Chirkova,") or a piece of a row set wide ("[2] J. Smith,  D. Jones,
// and") is the item's. Items led by letters (names under a legend's marks, "C. Moss") part as
// before.
bool letter_runs_on(const ListItemAcc& last, const model::Primitive& primitive,
                    std::string_view text, std::string_view next_text) {
  if (!detectors::list::opens_with_letter_label(text) ||
      detectors::list::opens_with_letter_label(last.text) ||
      detectors::list::label_follows(last.text, text))
    return false;
  const std::string_view label = model::trim_start(text);
  const char letter = label.front() == '(' ? label[1] : label.front();
  if (letter != 'a' && letter != 'A')
    return true;
  if (detectors::list::label_follows(text, next_text))
    return false;
  const std::string_view before = model::trim_end(last.text);
  const bool closed = ends_sentence(before) || before.ends_with(':') || before.ends_with('?');
  return !closed || model::share_a_line(last.last_bbox, primitive.bbox);
}

// True when the primitive is a number alone ("6.") that belongs to the item's text rather than
// opening an item, with no text after it on its row (`next` is the page's next text): it ends the
// row of the item's last line after its dot leaders (a form's line number), or it opens the line
// right under an item without a number of its own whose text breaks off inside its sentence (in
// a lower-case word or after a comma: "... filing status box 1, 2, or" / "6.").
bool label_in_item(const ListItemAcc& last, const model::Primitive& primitive,
                   const model::Primitive* next) {
  const std::string text = primitive_text(primitive);
  const model::BoundingBox& line = last.last_bbox;
  const model::BoundingBox& box = primitive.bbox;
  if (!is_marker_only(text) || !detectors::list::leading_item_number(text) ||
      !(box.height > 0.0f) || (next != nullptr && model::share_a_line(box, next->bbox)))
    return false;
  const std::string_view before = model::trim_end(last.text);
  if (model::share_a_line(line, box))
    return box.x >= line.x + line.width && (before.ends_with(". .") || before.ends_with(".."));
  const float step = box.y - line.y;
  const bool breaks_off_inside =
      !before.empty() && ((before.back() >= 'a' && before.back() <= 'z') || before.back() == ',');
  return step > 0.0f && step < kMaxLineStep * std::max(line.height, box.height) &&
         !detectors::list::leading_item_number(last.text) && breaks_off_inside;
}

// True when the grouped primitive continues the last item: same depth, and no marker of its own
// (a bullet's hyphen drawn alone is one) unless it sits further along the item's last line (a
// dash there is a sign, not a marker). On a page read by position, a number that the detector
// left in a bullet's item (it ends the item's broken-off sentence) is no marker either.
bool continues_item(const OpenList& list, const model::Primitive& primitive,
                    const roles::ListItem& item, std::string_view next_text, bool by_position) {
  if (list.items.empty())
    return false;
  const ListItemAcc& last = list.items.back();
  const std::string text = primitive_text(primitive);
  const std::optional<unsigned> number = detectors::list::leading_item_number(last.text);
  const bool runs_on =
      detectors::list::number_runs_on(last.text, number, text) ||
      letter_runs_on(last, primitive, text, next_text) ||
      (by_position && !list.ordered && !item.ordered && !number &&
       detectors::list::number_ends_sentence(last.text, text));
  if (((has_item_marker(text) && !runs_on) || is_dash_alone(text)) &&
      !later_on_line(last.last_bbox, primitive.bbox))
    return false;
  return item.depth == last.depth;
}

// A marker's text stands at most this many line heights right of it on its line.
constexpr float kMaxMarkerGap = 3.0f;

// True when the primitive is the text of the last item, which holds its marker alone: no marker of
// its own, on the marker's line right after it (a bullet and its text declared as items each).
bool text_of_lone_marker(const OpenList& list, const model::Primitive& primitive,
                         std::uint32_t page) {
  if (list.items.empty() || list.last_page != page)
    return false;
  const ListItemAcc& last = list.items.back();
  const std::string text = primitive_text(primitive);
  if (!is_marker_only(last.text) || model::trim(text).empty() || has_item_marker(text) ||
      is_dash_alone(text))
    return false;
  const model::BoundingBox& marker = last.last_bbox;
  const model::BoundingBox& box = primitive.bbox;
  const float gap = box.x - (marker.x + marker.width);
  return model::share_a_line(marker, box) && box.x >= marker.x + 0.5f * marker.width &&
         gap <= kMaxMarkerGap * std::max(marker.height, box.height);
}

// True when the primitive continues its element on a line of its own (ContinuesPrevious with a
// new line): a block of a list item after the item's first.
bool starts_own_line(const model::Primitive& primitive) {
  return std::any_of(primitive.hints.begin(), primitive.hints.end(), [](const auto& hint) {
    const auto* continues = hint.kind.template get_if<model::HintKind::ContinuesPrevious>();
    return continues != nullptr && continues->new_line;
  });
}

model::DocumentNode item_node(ListItemAcc& item) {
  model::DocumentNode node;
  drop_soft_hyphens(item.text);
  node.kind = model::NodeKind::ListItem{std::move(item.text)};
  node.source = std::move(item.source);
  node.bbox = item.bbox;
  node.confidence = item.confidence;
  node.page = item.page;
  node.page_end = item.page + 1;
  if (item.depth != 0)
    node.attributes.emplace("depth", std::to_string(item.depth));
  return node;
}

}  // namespace

void Assembler::list_item_step(const model::Primitive& primitive, const roles::ListItem& item) {
  // A piece of a formula displayed inside the open item's sentence stays in it, whatever group
  // the detector gave it (a sign read apart between its pieces parts the groups).
  // So does a number alone ending the row of the item's last line after its dot leaders, or
  // opening the line under an item that breaks off inside its sentence (label_in_item), on a page
  // read by position (a reader's own items keep their marks).
  // The page's next text, looked up only for a text opening with a label.
  const model::Primitive* next =
      has_item_marker(primitive_text(primitive)) ? next_text_piece() : nullptr;
  const bool same_page = open_list_ && open_list_->last_page == page();
  if (open_list_ && !open_list_->items.empty() && open_list_->last_page == page() &&
      ((!has_item_marker(primitive_text(primitive)) && !is_dash_alone(primitive_text(primitive)) &&
        in_display(open_list_->items.back(), primitive.bbox)) ||
       (by_position_ && label_in_item(open_list_->items.back(), primitive, next)))) {
    ListItemAcc& last = open_list_->items.back();
    const bool same_line = model::share_a_line(last.last_bbox, primitive.bbox);
    last.ends_in_line_number = same_line && has_item_marker(primitive_text(primitive));
    add_to_item(last, primitive, !same_line);
    last.bbox = box_union(last.bbox, primitive.bbox);
    last.last_bbox = primitive.bbox;
    open_list_->bbox =
        open_list_->bbox ? box_union(*open_list_->bbox, primitive.bbox) : primitive.bbox;
    return;
  }
  // The text of an item holding its marker alone goes into it, whatever its group or order.
  const bool marker_text = open_list_ && text_of_lone_marker(*open_list_, primitive, page());
  if (open_list_ && !marker_text &&
      (open_list_->ordered != item.ordered ||
       (open_list_->group && item.group && *open_list_->group != *item.group))) {
    close_list();
  }
  if (!open_list_) {
    OpenList list;
    list.group = item.group;
    list.first_page = list.last_page = page();
    list.ordered = item.ordered;
    list.confidence = item.confidence;
    list.bbox = primitive.bbox;
    open_list_ = std::move(list);
  } else {
    open_list_->last_page = page();
    open_list_->confidence = std::fmin(open_list_->confidence, item.confidence);
    open_list_->bbox =
        open_list_->bbox ? box_union(*open_list_->bbox, primitive.bbox) : primitive.bbox;
  }
  OpenList& list = *open_list_;
  if (item.group && !marker_text)
    list.group = item.group;
  const std::string next_text = next != nullptr ? primitive_text(*next) : std::string();
  if ((!item.group || !continues_item(list, primitive, item, next_text, by_position_)) &&
      !marker_text) {
    list.items.push_back(new_item(primitive, item, page()));
    return;
  }
  const std::string text = primitive_text(primitive);
  // A hyphen or asterisk drawn alone before words that run on in the item above (a comment's
  // wrapped sentence, each line led by "*") opened no item: it goes back into that item. Items
  // closed by a comma or a semicolon ("- to the first,", "- to the second") stay apart.
  if (list.items.size() >= 2 && is_dash_alone(list.items.back().text) &&
      starts_with_continuation(model::trim_start(text)) &&
      breaks_off(list.items[list.items.size() - 2].text)) {
    ListItemAcc dash = std::move(list.items.back());
    list.items.pop_back();
    ListItemAcc& above = list.items.back();
    join_line(above.text, dash.text, true);
    above.bbox = box_union(above.bbox, dash.bbox);
    above.last_bbox = dash.last_bbox;
  }
  ListItemAcc& last = list.items.back();
  if (is_marker_only(last.text) && !model::trim(text).empty())
    last.text_left = primitive.bbox.x;
  const bool new_line = last.last_bbox.height > 0.0f && primitive.bbox.height > 0.0f &&
                        !model::share_a_line(last.last_bbox, primitive.bbox);
  last.display = last.display || (new_line && last.text_left &&
                                  primitive.bbox.x > *last.text_left + kTextEdgeTolerance);
  if (same_page)
    add_to_item(last, primitive, new_line);
  else
    join_line(last.text, text, new_line);
  last.text_size = std::max(last.text_size, text_size_of(primitive));
  last.bbox = box_union(last.bbox, primitive.bbox);
  last.last_bbox = primitive.bbox;
  if (!same_page)
    last.last_piece = LastPiece{piece_edges(primitive), text_size_of(primitive), false};
  last.confidence = std::fmin(last.confidence, item.confidence);
}

void Assembler::continue_list_item(const model::Primitive& primitive, const roles::ListItem& item) {
  ListItemAcc& last = open_list_->items.back();
  PieceEdges edges = piece_edges(primitive);
  const std::string text = primitive_text(primitive);
  if (starts_own_line(primitive) && !model::trim(last.text).empty() && !model::trim(text).empty()) {
    last.text.resize(model::trim_end(last.text).size());
    last.text += '\n';
    last.text += model::trim(text);
  } else if (open_list_->last_page == page()) {
    append_element_piece(last.text, text, last.last_piece.edges, edges, false);
  } else {
    append_element_text(last.text, text);
  }
  last.text_size = std::max(last.text_size, text_size_of(primitive));
  last.bbox = box_union(last.bbox, primitive.bbox);
  last.last_bbox = primitive.bbox;
  last.last_piece = LastPiece{edges, text_size_of(primitive), false};
  last.confidence = std::fmin(last.confidence, item.confidence);
  open_list_->last_page = page();
  open_list_->bbox =
      open_list_->bbox ? box_union(*open_list_->bbox, primitive.bbox) : primitive.bbox;
}

bool Assembler::take_into_open_item(const model::Primitive& primitive) {
  if (!open_list_ || open_list_->items.empty() || text_acc_ || open_list_->last_page != page())
    return false;
  ListItemAcc& last = open_list_->items.back();
  const std::string text = primitive_text(primitive);
  const model::BoundingBox& box = primitive.bbox;
  const model::BoundingBox& line = last.last_bbox;
  if (model::trim(text).empty() || !(box.height > 0.0f) || last.ends_in_line_number)
    return false;
  const bool on_word =
      script_join(last.last_piece, piece_edges(primitive), text_size_of(primitive)).on_word;
  if (has_item_marker(text) && !on_word)
    return false;
  const float step = box.y - line.y;
  const bool close_under = !model::share_a_line(line, box) && step > 0.0f &&
                           step < kMaxLineStep * std::max(line.height, box.height) &&
                           box.x > last.bbox.x + kTextEdgeTolerance;
  if (on_word) {
    // A script set on the item's last word, or a piece going on with it.
  } else if (is_marker_only(last.text) || last.under_marker) {
    // Beside the marker on its line, or (for a marker alone) in the lines close under it, right
    // of it: a display set as the item's content.
    const bool beside = model::share_a_line(line, box) && box.x >= line.x + line.width;
    if (!beside && !close_under)
      return false;
    if (is_marker_only(last.text)) {
      last.under_marker = !beside;
      last.text_left = box.x;
    }
  } else if (in_display(last, box)) {
    // A piece of a formula displayed inside the item's sentence.
  } else {
    // The next line of the item's text, right below its last line, starting where its text
    // starts after the marker and set in its size.
    if (!last.text_left || std::fabs(box.x - *last.text_left) > kTextEdgeTolerance ||
        !set_in_size(text_size_of(primitive), last.text_size) ||
        !(step > 0.5f * line.height && step < kMaxLineStep * std::max(line.height, box.height))) {
      return false;
    }
    // An item whose sentence ended short of the measure (the line's first word would have fit
    // after it) does not run on: the line starts a paragraph set at the item text's edge.
    const float list_right =
        open_list_->bbox ? open_list_->bbox->x + open_list_->bbox->width : 0.0f;
    const float slack = std::max(list_right, box.x + box.width) - (line.x + line.width);
    if (ends_sentence(last.text) && slack > detectors::word_room(text, box.width).first_word)
      return false;
  }
  add_to_item(last, primitive, !model::share_a_line(line, box));
  last.text_size = std::max(last.text_size, text_size_of(primitive));
  last.bbox = box_union(last.bbox, box);
  last.last_bbox = box;
  open_list_->bbox = open_list_->bbox ? box_union(*open_list_->bbox, box) : box;
  return true;
}

void Assembler::list_page_boundary(const std::optional<AssemblerRole>& first_role) {
  const auto* item = first_role ? std::get_if<roles::ListItem>(&*first_role) : nullptr;
  if (item == nullptr) {
    close_list();
    return;
  }
  unsigned deepest = 0;
  for (const ListItemAcc& existing : open_list_->items)
    deepest = std::max<unsigned>(deepest, existing.depth);
  if (deepest + 1 < item->depth) {
    warn(model::WarningKind::HeuristicInference,
         "List depth jumped from " + std::to_string(deepest) + " to " +
             std::to_string(item->depth) + " at page boundary (page " + std::to_string(page()) +
             ")",
         page());
  }
}

void Assembler::close_list() {
  if (!open_list_)
    return;
  OpenList list = std::move(*open_list_);
  open_list_.reset();
  if (list.items.empty())
    return;
  model::DocumentNode node;
  node.kind = model::NodeKind::List{list.ordered};
  node.source = list.items.front().source;
  node.bbox = list.bbox.value_or(kWholePage);
  node.page = list.first_page;
  node.page_end = list.last_page + 1;
  node.confidence = list.confidence;
  node.children.reserve(list.items.size());
  for (ListItemAcc& item : list.items)
    node.children.push_back(item_node(item));
  emit_node(std::move(node));
}

namespace {

// The paragraphs of a container by page and top, for finding the one on a marker's line.
struct PlacedParagraph {
  std::uint32_t page = 0;
  float top = 0.0f;
  std::size_t child_idx = 0;
  bool operator<(const PlacedParagraph& other) const {
    return page != other.page ? page < other.page : top < other.top;
  }
};

// Where an item's first line may start above or under a piece of its line, at most (page
// fractions): the paragraphs looked at for a marker read apart from its text lie this near.
constexpr float kMaxLineShift = 0.03f;
// Paragraphs looked at for one item, at most: a hostile page may stack thousands on one line.
constexpr std::size_t kMaxLookedAt = 32;

// True when the paragraph holds one bullet and nothing else.
bool is_bullet_alone(const model::DocumentNode& node) {
  const auto* paragraph = node.kind.get_if<model::NodeKind::Paragraph>();
  if (paragraph == nullptr)
    return false;
  const std::string_view text = model::trim(paragraph->text);
  return model::opens_with_list_bullet(text) && model::decode_utf8(text).size() == 1;
}

// The paragraph among `children` (by `paragraphs`, sorted) that stands on the line of `item`
// against its side: right after its marker when `after`, else right before its text, not joined
// yet and passing `fits`; nothing when none does.
template <typename Fits>
std::optional<std::size_t> paragraph_beside(const std::vector<PlacedParagraph>& paragraphs,
                                            const std::vector<model::DocumentNode>& children,
                                            const std::vector<bool>& joined,
                                            const model::DocumentNode& item, bool after,
                                            Fits fits) {
  const model::BoundingBox& box = item.bbox;
  auto at = std::lower_bound(paragraphs.begin(), paragraphs.end(),
                             PlacedParagraph{item.page, box.y - kMaxLineShift, 0});
  const auto last = paragraphs.end() - at > static_cast<std::ptrdiff_t>(kMaxLookedAt)
                        ? at + static_cast<std::ptrdiff_t>(kMaxLookedAt)
                        : paragraphs.end();
  for (; at != last && at->page == item.page && at->top <= box.y + kMaxLineShift; ++at) {
    const model::DocumentNode& paragraph = children[at->child_idx];
    const model::BoundingBox& other = paragraph.bbox;
    const model::BoundingBox& left = after ? box : other;
    const model::BoundingBox& right = after ? other : box;
    const float height = after ? box.height : other.height;
    const float gap = right.x - (left.x + left.width);
    if (!joined[at->child_idx] && std::fabs(other.y - box.y) <= 0.5f * height &&
        gap >= -0.5f * left.width && gap <= kMaxMarkerGap * height && fits(paragraph))
      return at->child_idx;
  }
  return std::nullopt;
}

// True for a list each of whose items holds its marker alone.
bool labels_alone(const model::DocumentNode& list) {
  return list.kind.get_if<model::NodeKind::List>() != nullptr && !list.children.empty() &&
         std::all_of(list.children.begin(), list.children.end(), [](const model::DocumentNode& item) {
           const auto* listed = item.kind.get_if<model::NodeKind::ListItem>();
           return listed != nullptr && is_marker_only(listed->text);
         });
}

// Moves to an item with no marker the bullet that a paragraph among `children` ends with, read
// after the paragraph's last line though it stands at the column's edge right before the item's
// text ("... your modified AGI. \u2022" over "You are not claimed"): the paragraph's bottom on the
// item's first line, its left edge at most a line shift left of the item. `by_bottom` holds the
// paragraphs by page and bottom. True when a bullet moved.
bool take_trailing_bullet(const std::vector<PlacedParagraph>& by_bottom,
                          std::vector<model::DocumentNode>& children, model::DocumentNode& item) {
  const model::BoundingBox& box = item.bbox;
  auto at = std::lower_bound(by_bottom.begin(), by_bottom.end(),
                             PlacedParagraph{item.page, box.y, 0});
  const auto last = by_bottom.end() - at > static_cast<std::ptrdiff_t>(kMaxLookedAt)
                        ? at + static_cast<std::ptrdiff_t>(kMaxLookedAt)
                        : by_bottom.end();
  for (; at != last && at->page == item.page && at->top <= box.y + kMaxLineShift; ++at) {
    model::DocumentNode& paragraph = children[at->child_idx];
    auto* text = paragraph.kind.get_if<model::NodeKind::Paragraph>();
    const float shift = box.x - paragraph.bbox.x;
    if (text == nullptr || shift < 0.0f || shift > kMaxLineShift)
      continue;
    const std::string_view words = model::trim_end(text->text);
    const std::string_view bullet = last_word(words);
    if (bullet.size() == words.size() || !model::opens_with_list_bullet(bullet) ||
        model::decode_utf8(bullet).size() != 1)
      continue;
    auto* listed = item.kind.get_if<model::NodeKind::ListItem>();
    listed->text = std::string(bullet) + ' ' + listed->text;
    text->text.resize(model::trim_end(words.substr(0, words.size() - bullet.size())).size());
    return true;
  }
  return false;
}

// Joins the items of the lists among `children` with the paragraphs among them that stand on their
// first line, read apart from them: an item holding its marker alone takes the paragraph that
// starts right after the marker, and an item with no marker the bullet alone right before it. The
// joined paragraphs are removed, and a list left with markers alone becomes their paragraphs.
void join_marker_texts_in(std::vector<model::DocumentNode>& children) {
  std::vector<PlacedParagraph> paragraphs;
  std::vector<PlacedParagraph> by_bottom;
  for (std::size_t idx = 0; idx < children.size(); ++idx) {
    const model::DocumentNode& child = children[idx];
    if (child.kind.get_if<model::NodeKind::Paragraph>() != nullptr) {
      paragraphs.push_back({child.page, child.bbox.y, idx});
      by_bottom.push_back({child.page, child.bbox.y + child.bbox.height, idx});
    }
  }
  std::sort(paragraphs.begin(), paragraphs.end());
  std::sort(by_bottom.begin(), by_bottom.end());
  std::vector<bool> joined(children.size(), false);
  for (model::DocumentNode& list : children) {
    if (list.kind.get_if<model::NodeKind::List>() == nullptr)
      continue;
    for (model::DocumentNode& item : list.children) {
      auto* listed = item.kind.get_if<model::NodeKind::ListItem>();
      if (listed == nullptr)
        continue;
      const bool marker_alone = is_marker_only(listed->text);
      if (!marker_alone && has_item_marker(listed->text))
        continue;
      const std::optional<std::size_t> found =
          marker_alone
              ? paragraph_beside(paragraphs, children, joined, item, true,
                                 [](const model::DocumentNode&) { return true; })
              : paragraph_beside(paragraphs, children, joined, item, false, is_bullet_alone);
      if (!found) {
        if (!marker_alone)
          take_trailing_bullet(by_bottom, children, item);
        continue;
      }
      const model::DocumentNode& paragraph = children[*found];
      const std::string& words = paragraph.kind.get_if<model::NodeKind::Paragraph>()->text;
      listed->text = marker_alone
                         ? std::string(model::trim(listed->text)) + ' ' + words
                         : std::string(model::trim(words)) + ' ' + listed->text;
      item.bbox = box_union(item.bbox, paragraph.bbox);
      item.page_end = std::max(item.page_end, paragraph.page_end);
      list.bbox = box_union(list.bbox, paragraph.bbox);
      list.page_end = std::max(list.page_end, paragraph.page_end);
      joined[*found] = true;
    }
  }
  std::vector<model::DocumentNode> placed;
  placed.reserve(children.size());
  for (std::size_t idx = 0; idx < children.size(); ++idx) {
    if (joined[idx])
      continue;
    if (!labels_alone(children[idx])) {
      placed.push_back(std::move(children[idx]));
      continue;
    }
    // Labels with nothing to list (the "(a)", "(b)" under a figure's panes) read as text.
    for (model::DocumentNode& label : children[idx].children) {
      model::DocumentNode paragraph;
      paragraph.kind = model::NodeKind::Paragraph{
          std::move(label.kind.get_if<model::NodeKind::ListItem>()->text)};
      paragraph.source = std::move(label.source);
      paragraph.bbox = label.bbox;
      paragraph.page = label.page;
      paragraph.page_end = label.page_end;
      paragraph.confidence = label.confidence;
      placed.push_back(std::move(paragraph));
    }
  }
  children = std::move(placed);
}

}  // namespace

void Assembler::join_marker_texts(model::DocumentNode& root) {
  std::vector<model::DocumentNode*> pending{&root};
  while (!pending.empty()) {
    model::DocumentNode& node = *pending.back();
    pending.pop_back();
    if (node.kind.get_if<model::NodeKind::List>() != nullptr)
      continue;
    join_marker_texts_in(node.children);
    for (model::DocumentNode& child : node.children)
      pending.push_back(&child);
  }
}

}  // namespace kivo::structure::assembler

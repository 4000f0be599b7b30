/*
 * Turns a DOCX paragraph's runs and queued media into primitives carrying the structural hints
 * later stages read. emit_paragraph joins the run text into one text primitive, placed by
 * paragraph_x at the walk's y. It then adds story, text-box, heading or list, note, comment and
 * link hints. emit_pending_paragraph_media gives the paragraph's queued media the same container
 * hints. Both get those hints from resolve_docx_paragraph_container_hints, where a style's outline
 * level or name makes a heading and otherwise a resolvable numbering makes a list item.
 * apply_style_numbering copies numbering from the paragraph's style when the paragraph sets none,
 * and those hints then see it.
 */
#include "formats/docx/body/paragraphs.hpp"

#include <algorithm>

#include "formats/docx/numbering.hpp"
#include "formats/xml_utils.hpp"
#include "model/ascii_case.hpp"
#include "model/seen_links.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::docx::body {

namespace {

using HK = model::HintKind;
using model::str_cat;
using model::WarningKind;

// Positions are fractions of the logical page. The estimated text width is 0.006 per character,
// capped at 0.95, and each indentation level shifts left-aligned text 0.05.
constexpr float kLeftMargin = 0.025f;
constexpr float kRightMargin = 0.05f;
constexpr float kIndentStep = 0.05f;
constexpr float kWidthPerChar = 0.006f;
constexpr float kMaxTextWidth = 0.95f;
constexpr float kParagraphHeight = 0.015f;
constexpr std::string_view kDefaultFontName = "Calibri";  // the walk's default for runs
constexpr float kDefaultFontSizePt = 11.0f;

// Heading level from the style name alone: "heading 2" -> 2, "Title 1" -> 1; none without digits.
std::optional<uint8_t> heading_level_from_name(std::string_view name) {
  const std::string lowered = model::ascii_lower(name);
  const bool heading_like = (lowered.size() >= 7 && lowered.starts_with("heading")) ||
                            (lowered.size() >= 5 && lowered.starts_with("title"));
  if (!heading_like)
    return std::nullopt;
  std::string digits;
  for (char c : lowered) {
    if (c >= '0' && c <= '9')
      digits += c;
  }
  return xml_utils::parse_decimal_u8(digits);
}

bool is_note_story(StoryKind story) {
  return story == StoryKind::Footnotes || story == StoryKind::Endnotes;
}

std::optional<uint8_t> heading_level(const ParagraphContext& paragraph, WalkContext& walk,
                                     const WarningScope& scope, bool report) {
  // Without a style there is no heading, and no warning either.
  if (!paragraph.style_id)
    return std::nullopt;
  const std::string& style_id = *paragraph.style_id;
  const auto found = walk.styles.find(style_id);
  if (found == walk.styles.end()) {
    // `report` lets a caller resolve the level silently, so the same paragraph is not warned about
    // twice.
    if (report) {
      walk.diagnostics.push_unique(
          str_cat("unknown_style:", scope.key, ":", style_id),
          str_cat("DOCX ", scope.location, " paragraph references unknown style '", style_id, "'"),
          walk.page, WarningKind::UnresolvedStyle);
      walk.diagnostics.record(scope, walk.page, ScopedIssueKind::UnresolvedStyle);
    }
    return std::nullopt;
  }
  // Notes and comments are no part of the document's outline: a heading style there is no heading.
  if (is_note_story(walk.story) || walk.story == StoryKind::Comments)
    return std::nullopt;
  const types::ResolvedStyle& style = found->second;
  // outlineLvl counts from zero, so 0 becomes Heading 1. The clamp keeps a level of 255 from
  // wrapping to 0 in uint8_t.
  if (style.outline_lvl)
    return static_cast<uint8_t>(std::min<unsigned>(*style.outline_lvl + 1u, 255u));
  // The name heuristic is used only without an outline level, and each use is reported as a
  // heuristic inference.
  const std::optional<uint8_t> level = heading_level_from_name(style.name);
  if (level && report) {
    const std::string number = std::to_string(*level);
    walk.diagnostics.push_unique(
        str_cat("heading_style_heuristic:", scope.key, ":", style.style_id, ":", style.name, ":",
                number),
        str_cat("DOCX ", scope.location, " paragraph style '", style.style_id, "' ('", style.name,
                "') was promoted to Heading ", number,
                " via style-name heuristic because outlineLvl is absent"),
        walk.page, WarningKind::HeuristicInference);
    walk.diagnostics.record(scope, walk.page, ScopedIssueKind::HeadingStyleHeuristic);
  }
  return level;
}

void add_story_hint(model::Primitive& primitive, StoryKind story,
                    const std::optional<std::string>& story_id) {
  // Footnote and endnote content gets a Footnote hint only when it has an id; callers warn when it
  // has none.
  switch (story) {
    case StoryKind::Header: push_hint_once(primitive, HK::PageHeader{}); break;
    case StoryKind::Footer: push_hint_once(primitive, HK::PageFooter{}); break;
    case StoryKind::Comments: push_hint_once(primitive, HK::Sidebar{}); break;
    case StoryKind::Footnotes:
    case StoryKind::Endnotes:
      if (story_id)
        push_hint_once(primitive, HK::Footnote{*story_id});
      break;
    case StoryKind::Body: break;
  }
}

}  // namespace

// Hints are compared by value across the whole list, so adding an equal hint again leaves the list
// unchanged.
void push_hint_once(model::Primitive& primitive, model::HintKind kind) {
  model::SemanticHint hint = model::SemanticHint::from_format(std::move(kind));
  if (!model::contains_equal_hint(primitive.hints, hint))
    primitive.hints.push_back(std::move(hint));
}

float paragraph_x(ParagraphAlignment alignment, uint8_t indentation_level, size_t char_count) {
  const float width = std::min(static_cast<float>(char_count) * kWidthPerChar, kMaxTextWidth);
  switch (alignment) {
    // Centred text is placed by its estimated width. For 50 characters the width is 0.3, so x =
    // 0.35. For 200 characters the width is capped at 0.95, giving 0.025, which is also the floor.
    case ParagraphAlignment::Center: return std::max((1.0f - width) * 0.5f, kLeftMargin);
    // Right-aligned text with 50 characters gets x = 1 - 0.3 - 0.025 = 0.675, and it never goes
    // below the left margin.
    case ParagraphAlignment::Right: return std::max(1.0f - width - kLeftMargin, kLeftMargin);
    case ParagraphAlignment::Left:
    case ParagraphAlignment::Justified: break;
  }
  // Left and justified text ignores width; indentation level 2 gives 0.025 + 0.1 = 0.125.
  return kLeftMargin + kIndentStep * static_cast<float>(indentation_level);
}

std::vector<model::HintKind> resolve_docx_paragraph_container_hints(
    const ParagraphContext& paragraph, WalkContext& walk, const WarningScope& scope, bool report) {
  const std::optional<uint8_t> level = heading_level(paragraph, walk, scope, report);
  std::optional<HK::ListItem> list_item;
  // A paragraph its style makes a heading is a heading whether or not it is numbered: a list item
  // hint beside it would make it an item of a list in the document's tree and leave it out of the
  // outline.
  if (paragraph.numbering_id && !level) {
    const uint8_t list_level = paragraph.list_level.value_or(0);
    // A definition or level that cannot be resolved gives no list hint, and the paragraph falls
    // back to the Paragraph hint.
    if (std::optional<bool> ordered =
            numbering::is_ordered(walk.numbering, *paragraph.numbering_id, list_level)) {
      list_item = HK::ListItem{list_level, *ordered, std::nullopt};
    }
  }
  std::vector<model::HintKind> hints;
  hints.reserve(2);
  if (level)
    hints.emplace_back(HK::Heading{*level});
  if (list_item)
    hints.emplace_back(*list_item);
  // Paragraph appears only when the paragraph is neither heading nor list item, so hints holds one
  // or two entries.
  if (hints.empty())
    hints.emplace_back(HK::Paragraph{});
  return hints;
}

void apply_style_numbering(ParagraphContext& paragraph, const WalkContext& walk) {
  // The paragraph's own numbering or an explicit numbering-off wins over its style.
  if (paragraph.numbering_id || paragraph.numbering_off || !paragraph.style_id)
    return;
  const auto found = walk.styles.find(*paragraph.style_id);
  if (found == walk.styles.end())
    return;
  const types::ResolvedStyle& style = found->second;
  // A style numId of "0" gives no numbering.
  if (!style.num_id || *style.num_id == "0")
    return;
  paragraph.numbering_id = style.num_id;
  // The paragraph's own list level is kept; the style's level only fills an absent one.
  if (!paragraph.list_level)
    paragraph.list_level = style.num_level;
}

void warn_unresolved_docx_numbering(const ParagraphContext& paragraph, WalkContext& walk) {
  if (!paragraph.numbering_id)
    return;
  const uint8_t level = paragraph.list_level.value_or(0);
  // The check is the same is_ordered lookup used for list hints, so a warning is raised exactly
  // when the list hint would be dropped.
  if (numbering::is_ordered(walk.numbering, *paragraph.numbering_id, level))
    return;
  const WarningScope scope = walk.scope(paragraph.story_id);
  const std::string level_text = std::to_string(level);
  walk.diagnostics.push_unique(
      str_cat("unresolved_numbering:", scope.key, ":", *paragraph.numbering_id, ":", level_text),
      str_cat("DOCX ", scope.location, " paragraph references unresolved numbering definition '",
              *paragraph.numbering_id, "'/level ", level_text),
      walk.page, WarningKind::PartialExtraction);
  walk.diagnostics.record(scope, walk.page, ScopedIssueKind::UnresolvedNumbering);
}

void emit_pending_paragraph_media(ParagraphContext& paragraph, WalkContext& walk) {
  const bool no_runs = paragraph.runs.empty();
  // Numbering and heading warnings are raised here only for a paragraph without runs;
  // emit_paragraph raises them for a paragraph whose runs give text.
  if (no_runs)
    warn_unresolved_docx_numbering(paragraph, walk);
  const WarningScope scope = walk.scope(paragraph.story_id);
  const std::vector<model::HintKind> container =
      resolve_docx_paragraph_container_hints(paragraph, walk, scope, no_runs);
  std::vector<model::Primitive>& media = paragraph.pending_media;
  for (model::Primitive& primitive : media) {
    for (const model::HintKind& hint : container)
      push_hint_once(primitive, hint);
  }
  const bool annotated =
      !paragraph.note_reference_ids.empty() || !paragraph.comment_reference_ids.empty();
  if (annotated && !media.empty()) {
    // References can be tied to media only when the paragraph has no runs and exactly one media
    // item. Otherwise, as with a picture beside "words", the reference stays with the text and an
    // ambiguity warning is raised.
    if (media.size() > 1 || !no_runs) {
      walk.diagnostics.push_unique(
          str_cat("media_annotation_ambiguity:", scope.key),
          str_cat("DOCX ", scope.location,
                  " paragraph mixes note/comment references with text or multiple media; "
                  "media-level reference attachment is ambiguous"),
          walk.page, WarningKind::PartialExtraction);
      walk.diagnostics.record_media_ambiguity(scope, walk.page);
    } else {
      for (const std::string& id : paragraph.note_reference_ids)
        push_hint_once(media.front(), HK::Footnote{id});
      if (!paragraph.comment_reference_ids.empty())
        push_hint_once(media.front(), HK::Sidebar{});
    }
  }
  for (model::Primitive& primitive : media)
    walk.deliver(std::move(primitive));
  // The loop left moved-from primitives behind, so the queue is emptied for the paragraph's reuse.
  media.clear();
}

namespace {

// True when a run carries `flag` or shows nothing but white space.
template <bool RunContext::*Flag>
bool carries_or_blank(const RunContext& run) {
  // `Flag` is a member pointer, so one template serves both bold and italic.
  return run.*Flag || model::is_blank(run.text);
}

// The paragraph's emphasis: bold or italic when every visible character is, so that a bold lead-in
// ("Note:") or a few bold words do not make the whole paragraph bold.
void set_emphasis(const std::vector<RunContext>& runs, model::PrimitiveKind::Text& text) {
  // Blank runs do not count. Bold "Title" followed by a plain space stays bold, but bold "Note:"
  // followed by plain "text" is not bold.
  text.bold = std::all_of(runs.begin(), runs.end(), carries_or_blank<&RunContext::bold>);
  text.italic = std::all_of(runs.begin(), runs.end(), carries_or_blank<&RunContext::italic>);
}

// The text primitive of a paragraph whose runs join to `content`, at the current flow position.
model::Primitive text_primitive(const ParagraphContext& paragraph, std::string content,
                                WalkContext& walk) {
  // Font, size and colour come from the first run alone; the language comes from the first run
  // that has one.
  const RunContext& first = paragraph.runs.front();
  model::PrimitiveKind::Text text;
  text.font_name = first.font_name;
  for (const RunContext& run : paragraph.runs) {
    if (run.language) {
      text.language = run.language;
      text.language_origin = model::ValueOrigin::Observed;
      break;
    }
  }
  text.font_size = first.font_size_pt;
  set_emphasis(paragraph.runs, text);
  text.color = first.color;
  // Paragraph-level right-to-left is marked as observed. Otherwise the first run's direction is
  // used and marked as reconstructed.
  if (paragraph.right_to_left) {
    text.direction = model::TextDirection::Rtl;
    text.direction_origin = model::ValueOrigin::Observed;
  } else {
    text.direction = first.right_to_left ? model::TextDirection::Rtl : model::TextDirection::Ltr;
    text.direction_origin = model::ValueOrigin::Reconstructed;
  }
  // x uses the count of UTF-8 characters, not bytes, so multi-byte text is not placed as if it
  // were wider.
  const float x = paragraph_x(paragraph.alignment, paragraph.indentation_level,
                              model::utf8_char_count(content));
  text.content = std::move(content);

  model::Primitive primitive;
  primitive.kind = std::move(text);
  // The box runs from x to the right margin, so x = 0.35 gives a width of 0.6.
  primitive.bbox = model::BoundingBox{x, walk.y, 1.0f - x - kRightMargin, kParagraphHeight};
  primitive.page = walk.page;
  primitive.emission_order = walk.take_emission_order();
  primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalPage};
  return primitive;
}

// One Link hint per hyperlink element, in run order, naming the words of its own runs; equal links
// are added once. The primitive holds no link before.
void push_hyperlink_hints(const std::vector<RunContext>& runs, model::Primitive& primitive) {
  // Paragraphs without links return before anything is allocated.
  if (std::none_of(runs.begin(), runs.end(),
                   [](const RunContext& run) { return run.hyperlink_target.has_value(); }))
    return;
  // The links stay in place in `links` (room for one per run is made first) while `seen` views them.
  std::vector<HK::Link> links;
  links.reserve(runs.size());
  model::SeenLinks seen;
  for (std::size_t first = 0; first < runs.size();) {
    const RunContext& run = runs[first];
    std::size_t end = first + 1;
    if (!run.hyperlink_target) {
      first = end;
      continue;
    }
    std::string anchor = run.text;
    // Consecutive runs with the same hyperlink number and target form one anchor; "Click" and "
    // here" from one link give "Click here".
    while (end < runs.size() && runs[end].hyperlink_number == run.hyperlink_number &&
           runs[end].hyperlink_target == run.hyperlink_target) {
      anchor += runs[end].text;
      ++end;
    }
    links.emplace_back(*run.hyperlink_target, anchor);
    // A link whose target and anchor were already seen is dropped, so two identical links in one
    // paragraph produce one hint.
    if (!seen.insert(links.back()))
      links.pop_back();
    first = end;
  }
  primitive.hints.reserve(primitive.hints.size() + links.size());
  for (HK::Link& link : links)
    primitive.hints.push_back(model::SemanticHint::from_format(std::move(link)));
}

}  // namespace

void emit_paragraph(ParagraphContext& paragraph, WalkContext& walk) {
  // No runs, or runs whose text is all empty, produce no primitive and no warnings.
  if (paragraph.runs.empty())
    return;
  size_t total_bytes = 0;
  for (const RunContext& run : paragraph.runs)
    total_bytes += run.text.size();
  std::string content;
  content.reserve(total_bytes);
  for (const RunContext& run : paragraph.runs)
    content += run.text;
  if (content.empty())
    return;
  model::Primitive primitive = text_primitive(paragraph, std::move(content), walk);

  warn_unresolved_docx_numbering(paragraph, walk);
  add_story_hint(primitive, walk.story, paragraph.story_id);
  // Footnote and endnote paragraphs without an id still emit their text, but without a Footnote
  // hint, and are counted in a warning.
  if (is_note_story(walk.story) && !paragraph.story_id) {
    walk.warn_counted(paragraph.story_id, "emitted a note paragraph without a footnote/endnote id",
                      WarningKind::PartialExtraction, ScopedIssueKind::NoteParagraphMissingStoryId);
  }
  if (paragraph.in_text_box)
    push_hint_once(primitive, HK::Sidebar{});
  const WarningScope scope = walk.scope(paragraph.story_id);
  // Passing true here raises the heading and style warnings for paragraphs that have text.
  for (model::HintKind& hint : resolve_docx_paragraph_container_hints(paragraph, walk, scope, true))
    push_hint_once(primitive, std::move(hint));
  // A paragraph's note and comment references mark it as a note or a sidebar; in a table cell the
  // cell is what the paragraph is, and such a mark would set the cell apart from its row.
  if (walk.tables.empty()) {
    for (const std::string& id : paragraph.note_reference_ids)
      push_hint_once(primitive, HK::Footnote{id});
    if (!paragraph.comment_reference_ids.empty())
      push_hint_once(primitive, HK::Sidebar{});
  }
  // Link hints come last; each carries the words of its own runs.
  push_hyperlink_hints(paragraph.runs, primitive);
  walk.deliver(std::move(primitive));
}

// A text primitive with no content, using the default font and size, spanning from the left margin
// to the right margin at the current y.
model::Primitive empty_cell_primitive(WalkContext& walk) {
  model::PrimitiveKind::Text text;
  text.font_name = kDefaultFontName;
  text.font_size = kDefaultFontSizePt;
  text.direction = model::TextDirection::Ltr;
  text.direction_origin = model::ValueOrigin::Reconstructed;
  model::Primitive primitive;
  primitive.kind = std::move(text);
  primitive.bbox =
      model::BoundingBox{kLeftMargin, walk.y, 1.0f - kLeftMargin - kRightMargin, kParagraphHeight};
  primitive.page = walk.page;
  primitive.emission_order = walk.take_emission_order();
  primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalPage};
  return primitive;
}

void attach_docx_media_structural_hints(model::Primitive& media, WalkContext& walk,
                                        const std::optional<std::string>& story_id,
                                        bool in_text_box) {
  add_story_hint(media, walk.story, story_id);
  // Media in a footnote or endnote without an id gets no Footnote hint, and one PartialExtraction
  // warning is raised for the scope.
  if (is_note_story(walk.story) && !story_id) {
    const WarningScope scope = walk.scope(std::nullopt);
    walk.diagnostics.push_unique(
        str_cat("note_media_missing_story_id:", scope.key),
        str_cat("DOCX ", scope.location,
                " emitted media inside a footnote/endnote without a story id"),
        walk.page, WarningKind::PartialExtraction);
    walk.diagnostics.record(scope, walk.page, ScopedIssueKind::NoteMediaMissingStoryId);
  }
  if (in_text_box)
    push_hint_once(media, HK::Sidebar{});
}

}  // namespace kivo::formats::docx::body

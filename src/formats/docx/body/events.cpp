/*
 * Turns the XML of one DOCX story part into paragraph, table, image and link primitives, reading
 * it as a flat stream of tokenizer events. parse_body_xml wraps the caller's styles, maps, output,
 * counter, page and y in a WalkContext and hands it to a BodyWalker, whose run sends each event to
 * on_start, on_end, on_empty, on_text or on_reference. The walker's flags and depths record what
 * is open (paragraph, run, text, property block, drawing, text box, skipped subtree), and they
 * decide whether text goes into the current run, into a field instruction, or nowhere. A paragraph
 * gathers its runs until its end tag and is then emitted, except a drop cap, which is held to open
 * the next paragraph's text. Table, media and drawing events go to helpers that share the
 * WalkContext.
 */
#include "formats/docx/body/events.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "formats/docx/body/field_links.hpp"
#include "formats/docx/body/media.hpp"
#include "formats/docx/body/paragraphs.hpp"
#include "formats/docx/body/tables.hpp"
#include "formats/docx/body/walk_context.hpp"
#include "formats/docx/body/word_prefixes.hpp"
#include "formats/docx/symbol_fonts.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx::body {

namespace {

using model::str_cat;
using model::WarningKind;
using xml::Event;
using xml::EventKind;
using xml_utils::local_name;

// Added to walk_.y after each emitted paragraph; a page break sets y back to 0.
constexpr float kParagraphStep = 0.02f;
// Size of a new run before its style or w:sz applies, and the size a w:sz of 0 gives.
constexpr float kDefaultFontSizePt = 11.0f;
constexpr std::string_view kDefaultFont = "Calibri";

// A subtree read past as a whole: an mc:Choice branch, a tracked deletion or move source, or the
// former properties of a revision mark.
enum class SkipKind : uint8_t { Choice, Deletion, PropertyChange };

// The paragraph and run that hold a text box, set aside while the box's own paragraphs are read.
struct TextBoxHost {
  std::optional<ParagraphContext> paragraph;
  std::optional<RunContext> run;
};

// The first well-formed attribute whose local name is id, whatever its prefix; nullopt when the
// element has none.
std::optional<std::string> story_id_from_element(const Event& tag) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (!attribute.malformed() && local_name(attribute.qname) == "id")
      return xml_utils::attr_value(attribute);
  }
  return std::nullopt;
}

std::optional<std::string> val(const Event& tag) {
  return xml_utils::attr_by_local_name(tag, "val");
}

// Word's "end" counts as right and "distribute" as justified; any other value, including "left",
// "start" and an empty one, gives Left.
ParagraphAlignment alignment_from(std::string_view value) {
  if (value == "center")
    return ParagraphAlignment::Center;
  if (value == "right" || value == "end")
    return ParagraphAlignment::Right;
  if (value == "both" || value == "distribute")
    return ParagraphAlignment::Justified;
  return ParagraphAlignment::Left;
}

// Pure ASCII text is appended as it is; a chunk with any byte at or above 0x80 goes as a whole
// through utf8_lossy and then to_nfc before it is appended.
void append_text(std::string_view raw, std::string& out) {
  bool ascii = true;
  for (char c : raw) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    out.append(raw);
    return;
  }
  out += xml_utils::to_nfc(xml_utils::utf8_lossy(raw));
}

// Office Math markup (m:oMath and its children), by the prefix Word writes for it.
bool is_math_element(std::string_view qname) {
  // Matched by the literal prefix, unlike w elements, which are checked against the prefixes read
  // from the part's root.
  return qname.starts_with("m:");
}

// One walker reads one part: its state builds up across events and run never clears it, and
// parse_body_xml makes a fresh walker for each call.
class BodyWalker {
 public:
  explicit BodyWalker(WalkContext& walk) : walk_(walk) {}

  // Reads the whole part; true when it stopped on a parse error or ended with elements open or
  // with no element at all, false on a clean end.
  bool run(std::span<const std::byte> xml);

 private:
  void on_start(const Event& event);
  // w-prefixed starts of paragraphs, runs, text and revisions; of tables, rows and cells; false
  // when the element is none of these.
  bool w_text_start(std::string_view local, const Event& event);
  bool w_table_start(std::string_view local, const Event& event);
  bool math_text_start(std::string_view local);
  void end_run();
  void on_end(const Event& event);
  bool w_end(std::string_view local);
  void on_empty(const Event& event);
  void on_text(std::string_view raw);
  void on_reference(std::string_view name);
  void on_error(const std::string& error);
  // The part ended with elements still open, or held no element at all.
  void on_cut(size_t open_elements);
  // One space before the next text when a tab or break came after earlier text of the paragraph.
  void separate_words();
  bool start_skip_if_needed(const Event& event, std::string_view local, bool w);

  void paragraph_property(std::string_view local, const Event& event);
  void picture_reference(std::string_view local, const Event& event);
  void run_property(std::string_view local, const Event& event);
  void reference(std::string_view local, const Event& event);
  void hyperlink_start(const Event& event);
  void field_char(const Event& event);
  void simple_field_start(const Event& event);
  void field_link_start(std::string target);
  void field_link_end();
  void tracked_change(std::string_view action, ScopedIssueKind issue);
  void end_paragraph();
  // Emits a held drop cap as a paragraph of its own: no paragraph of the same flow follows it.
  void flush_drop_cap();
  void start_run();
  void enter_text_box();
  void leave_text_box();
  MediaPosition media_position() const { return MediaPosition{story_id_, text_box_depth_ > 0}; }

  WalkContext& walk_;
  WordPrefixes word_prefixes_;  // read from the part's root element
  std::optional<ParagraphContext> paragraph_;
  // A drop cap paragraph, held until the paragraph it begins ends: its letters open that text.
  std::optional<ParagraphContext> drop_cap_;
  std::optional<RunContext> run_;
  // One entry per open txbxContent, popped as each one closes.
  std::vector<TextBoxHost> text_box_hosts_;
  // Copied into each run at start_run; set by an external w:hyperlink or a HYPERLINK field,
  // cleared when a w:hyperlink ends.
  std::optional<std::string> hyperlink_target_;
  uint32_t hyperlink_number_ = 0;  // counts the hyperlink elements of the walk
  // Complex fields open in the walk, and the link targets their HYPERLINK results replaced.
  field_links::FieldStack fields_;
  // One entry per open field link or simple field, holding the target to restore when it closes.
  std::vector<std::optional<std::string>> outer_targets_;
  bool in_instruction_ = false;  // inside a w:instrText
  // Id of the note or comment being read, set only in annotation stories; stamped on paragraphs
  // and passed to warnings.
  std::optional<std::string> story_id_;
  std::optional<DrawingContext> drawing_;
  uint32_t text_box_depth_ = 0;
  uint32_t drawing_depth_ = 0;
  uint32_t skip_depth_ = 0;  // > 0 while a skipped subtree is open
  SkipKind skip_kind_ = SkipKind::Choice;
  bool in_paragraph_properties_ = false;
  bool in_run_properties_ = false;
  bool in_row_properties_ = false;
  bool in_cell_properties_ = false;
  bool in_text_ = false;
  // The first start or empty element is the root, read for prefixes; at the end of input this flag
  // also tells an empty part from a complete one.
  bool saw_element_ = false;
};

bool BodyWalker::run(std::span<const std::byte> xml) {
  xml::XmlTokenizer tokenizer(xml);
  for (;;) {
    const Event& event = tokenizer.next();
    switch (event.kind) {
      case EventKind::Start:
        // Prefixes are read before on_start so the root element itself is tested against them.
        if (!saw_element_)
          word_prefixes_.read_root(event);
        saw_element_ = true;
        on_start(event);
        break;
      case EventKind::End: on_end(event); break;
      case EventKind::Empty:
        if (!saw_element_)
          word_prefixes_.read_root(event);
        saw_element_ = true;
        on_empty(event);
        break;
      case EventKind::Text: on_text(event.text); break;
      case EventKind::Ref: on_reference(event.name); break;
      case EventKind::Eof:
        // A drop cap still held at the end of input is emitted rather than lost.
        flush_drop_cap();
        // Only a part that had an element and closed every one ends cleanly.
        if (tokenizer.depth() == 0 && saw_element_)
          return false;
        on_cut(tokenizer.depth());
        return true;
      case EventKind::Error:
        // Emitted before the error is reported, so a held drop cap survives a parse error.
        flush_drop_cap();
        on_error(tokenizer.error());
        return true;
    }
  }
}

bool BodyWalker::start_skip_if_needed(const Event& event, std::string_view local, bool w) {
  // mc:Choice is matched by its full name, so the other branch of the alternate content is the one
  // read; a deletion counts only in a w element, while any element whose name ends in PrChange
  // starts a skip.
  if (event.name == "mc:Choice") {
    skip_kind_ = SkipKind::Choice;
  } else if (w && (local == "del" || local == "moveFrom")) {
    tracked_change("skipped a deletion (tracked change)", ScopedIssueKind::TrackedDeletionSkipped);
    skip_kind_ = SkipKind::Deletion;
  } else if (local.ends_with("PrChange")) {
    // pPrChange, rPrChange, tcPrChange, ...: the formatting before the revision, not the current.
    skip_kind_ = SkipKind::PropertyChange;
  } else {
    return false;
  }
  // The depth counts the skipped element itself: on_start adds one for each nested start and
  // on_end takes one for each end, so the element's own end tag brings it back to 0. Empty
  // elements inside leave it unchanged.
  skip_depth_ = 1;
  return true;
}

void BodyWalker::on_start(const Event& event) {
  if (skip_depth_ > 0) {
    ++skip_depth_;
    return;
  }
  const std::string_view local = local_name(event.name);
  const bool w = word_prefixes_.is_word_element(event.name);
  if (start_skip_if_needed(event, local, w))
    return;
  if (w && (w_text_start(local, event) || w_table_start(local, event)))
    return;
  if (is_math_element(event.name) && math_text_start(local))
    return;
  if (local == "pPr") {
    // A pPr or rPr outside an open paragraph or run is not read; the empty children of one that is
    // read go to paragraph_property or run_property from on_empty.
    if (paragraph_)
      in_paragraph_properties_ = true;
  } else if (local == "rPr") {
    if (run_)
      in_run_properties_ = true;
  } else if (local == "docPr") {
    if (drawing_depth_ > 0)
      handle_docx_drawing_alt_text(drawing_, event);
  } else if (local == "hlinkClick") {
    if (drawing_depth_ > 0)
      handle_docx_drawing_hyperlink(drawing_, event, walk_, media_position());
  } else if (local == "blip" || local == "imagedata") {
    picture_reference(local, event);
  } else if (local == "txbxContent") {
    enter_text_box();
  } else if (local == "footnote" || local == "endnote" || local == "comment") {
    if (is_annotation_story(walk_.story))
      story_id_ = story_id_from_element(event);
  }
}

bool BodyWalker::w_text_start(std::string_view local, const Event& event) {
  if (local == "p") {
    // A new paragraph takes the current story id, and whether it lies in a text box, at its start.
    paragraph_ = ParagraphContext{};
    paragraph_->story_id = story_id_;
    paragraph_->in_text_box = text_box_depth_ > 0;
  } else if (local == "r") {
    if (paragraph_)
      start_run();
  } else if (local == "t") {
    if (run_)
      in_text_ = true;
  } else if (local == "ins") {
    tracked_change("accepted an insertion (tracked change)",
                   ScopedIssueKind::TrackedInsertionAccepted);
  } else if (local == "hyperlink") {
    hyperlink_start(event);
  } else if (local == "fldChar") {
    field_char(event);
  } else if (local == "instrText") {
    in_instruction_ = run_.has_value();
  } else if (local == "fldSimple") {
    simple_field_start(event);
  } else if (local == "drawing") {
    // Only the outermost drawing gets a context, which takes the target of the open hyperlink;
    // inner drawings only raise the depth.
    if (drawing_depth_ == 0)
      drawing_ = DrawingContext{std::nullopt, hyperlink_target_};
    drawing_depth_ = model::saturating_add<uint32_t>(drawing_depth_, 1);
  } else {
    return false;
  }
  return true;
}

bool BodyWalker::w_table_start(std::string_view local, const Event& event) {
  if (local == "tbl") {
    // A held drop cap is emitted before the table, so it does not open the text of the first cell.
    flush_drop_cap();
    handle_docx_table_start(walk_);
  } else if (local == "tr") {
    handle_docx_row_start(walk_);
  } else if (local == "tc") {
    handle_docx_cell_start(walk_);
  } else if (local == "trPr") {
    in_row_properties_ = true;
  } else if (local == "tcPr") {
    in_cell_properties_ = true;
  } else if (local == "tblHeader") {
    // The header flag is set only inside the trPr of a table that is not suppressed; with no val,
    // bool_attr gives true.
    if (in_row_properties_ && walk_.suppressed_table_depth == 0 && !walk_.tables.empty())
      walk_.tables.back().set_row_is_header(xml_utils::bool_attr(event, true));
  } else if (local == "gridSpan" || local == "vMerge") {
    if (in_cell_properties_)
      apply_docx_table_property(walk_, local, event);
  } else if (local == "gridBefore") {
    if (in_row_properties_)
      apply_docx_table_property(walk_, local, event);
  } else {
    return false;
  }
  return true;
}

void BodyWalker::on_end(const Event& event) {
  if (skip_depth_ > 0) {
    --skip_depth_;
    return;
  }
  const std::string_view local = local_name(event.name);
  if (word_prefixes_.is_word_element(event.name) && w_end(local))
    return;
  // The end of an equation's run stores the run as a w:r end does; the end of its text stops text
  // capture.
  if (is_math_element(event.name) && (local == "r" || local == "t")) {
    if (local == "r")
      end_run();
    in_text_ = false;
    return;
  }
  if (local == "pPr") {
    in_paragraph_properties_ = false;
  } else if (local == "rPr") {
    in_run_properties_ = false;
  } else if (local == "txbxContent") {
    leave_text_box();
  } else if (local == "footnote" || local == "endnote" || local == "comment") {
    if (is_annotation_story(walk_.story))
      story_id_.reset();
  }
}

bool BodyWalker::w_end(std::string_view local) {
  if (local == "p") {
    if (paragraph_)
      end_paragraph();
  } else if (local == "r") {
    end_run();
  } else if (local == "t") {
    in_text_ = false;
  } else if (local == "trPr") {
    in_row_properties_ = false;
  } else if (local == "tcPr") {
    // Cell properties are finalized as tcPr closes, before the content of the cell is read.
    finalize_active_table_cell_properties(walk_);
    in_cell_properties_ = false;
  } else if (local == "tc") {
    // A drop cap held at the end of a cell is emitted there, inside the cell, rather than opening
    // text that comes after it.
    flush_drop_cap();
    handle_docx_cell_end(walk_);
  } else if (local == "tr") {
    handle_docx_row_end(walk_);
  } else if (local == "tbl") {
    handle_docx_table_end(walk_);
  } else if (local == "hyperlink") {
    hyperlink_target_.reset();
  } else if (local == "instrText") {
    in_instruction_ = false;
  } else if (local == "fldSimple") {
    field_link_end();
  } else if (local == "drawing") {
    // The context is dropped as the outermost drawing closes; a stray end at depth 0 does not wrap
    // the depth below zero.
    if (drawing_depth_ <= 1)
      drawing_.reset();
    if (drawing_depth_ > 0)
      --drawing_depth_;
  } else {
    return false;
  }
  return true;
}

// An empty element can match several of the checks below; each is tested on its own.
void BodyWalker::on_empty(const Event& event) {
  if (skip_depth_ > 0)
    return;
  const std::string_view local = local_name(event.name);
  const bool w = word_prefixes_.is_word_element(event.name);
  if (in_paragraph_properties_ && paragraph_)
    paragraph_property(local, event);
  if (w && local == "tblHeader" && in_row_properties_ && walk_.suppressed_table_depth == 0 &&
      !walk_.tables.empty() && xml_utils::bool_attr(event, true)) {
    walk_.tables.back().set_row_is_header(true);
  }
  // Inside tcPr every w element is passed on; inside trPr only gridBefore is.
  if (w && (in_cell_properties_ || (in_row_properties_ && local == "gridBefore")))
    apply_docx_table_property(walk_, local, event);
  if (drawing_depth_ > 0) {
    if (local == "docPr")
      handle_docx_drawing_alt_text(drawing_, event);
    else if (local == "hlinkClick")
      handle_docx_drawing_hyperlink(drawing_, event, walk_, media_position());
  }
  if (in_run_properties_ && run_)
    run_property(local, event);
  if (w && local == "fldChar")
    field_char(event);
  if (w && (local == "tab" || local == "ptab" || local == "br" || local == "cr") && paragraph_) {
    // A tab or line break separates words: without it "0:08<w:tab/>Correct" reads as one word.
    paragraph_->separator_pending = true;
  }
  if (w && local == "noBreakHyphen" && paragraph_ && run_) {
    // A non-breaking hyphen is shown like any hyphen: "555<w:noBreakHyphen/>1234" is 555-1234.
    separate_words();
    run_->text += '-';
  }
  if (w && local == "sym" && paragraph_ && run_) {
    // A character set by font and code: "<w:sym w:font="Symbol" w:char="F0DA"/>" shows "∨".
    separate_words();
    run_->text += symbol_text(xml_utils::attr_by_local_name(event, "font").value_or(""),
                              xml_utils::attr_by_local_name(event, "char").value_or(""));
  }
  // A page break moves to the top of the next page: page 3 becomes 4 and y becomes 0.
  if (w && local == "br" && xml_utils::attr_by_local_name(event, "type") == "page") {
    walk_.page = model::saturating_add<uint32_t>(walk_.page, 1);
    walk_.y = 0.0f;
  }
  if (w && paragraph_)
    reference(local, event);
  // Any element other than an OLE object is offered as a picture; picture_reference returns at
  // once unless it is a blip or an imagedata.
  if (local == "oleObj" || local == "OLEObject") {
    emit_docx_ole_object(drawing_, paragraph_ ? &*paragraph_ : nullptr, walk_, media_position());
  } else {
    picture_reference(local, event);
  }
}

// A picture: an a:blip's r:embed, or the r:id of a VML v:imagedata (legacy pictures, and the
// fallback branch of mc:AlternateContent). Both are read in their empty and their start form: Word
// writes most blips with child elements (a:extLst).
void BodyWalker::picture_reference(std::string_view local, const Event& event) {
  std::string_view attribute_name;
  if (local == "blip")
    attribute_name = "embed";
  else if (local == "imagedata")
    attribute_name = "id";
  else
    return;
  for (const xml::Attribute& attribute : event.attributes()) {
    if (!attribute.malformed() && local_name(attribute.qname) == attribute_name) {
      emit_docx_image_for_relationship(xml_utils::attr_value(attribute), drawing_,
                                       paragraph_ ? &*paragraph_ : nullptr, walk_,
                                       media_position());
      return;
    }
  }
}

void BodyWalker::paragraph_property(std::string_view local, const Event& event) {
  ParagraphContext& paragraph = *paragraph_;
  if (local == "jc") {
    paragraph.alignment = alignment_from(val(event).value_or(std::string()));
  } else if (local == "bidi") {
    paragraph.right_to_left = true;
  } else if (local == "ilvl") {
    std::optional<std::string> value = val(event);
    // A missing or unparsable level leaves the paragraph with no level.
    paragraph.list_level = value ? xml_utils::parse_decimal_u8(*value) : std::nullopt;
  } else if (local == "numId") {
    std::optional<std::string> value = val(event);
    // val "0" turns numbering off and keeps any earlier id; val "3" clears the flag and sets the
    // id to "3"; no val clears the flag only.
    paragraph.numbering_off = value == "0";
    if (value && *value != "0")
      paragraph.numbering_id = std::move(value);
  } else if (local == "pStyle") {
    if (std::optional<std::string> value = val(event))
      paragraph.style_id = std::move(value);
  } else if (local == "framePr") {
    const std::optional<std::string> drop_cap = xml_utils::attr_by_local_name(event, "dropCap");
    // Any dropCap value but "none" marks a drop cap; no dropCap attribute clears the mark.
    paragraph.drop_cap = drop_cap && *drop_cap != "none";
  }
}

void BodyWalker::run_property(std::string_view local, const Event& event) {
  RunContext& run = *run_;
  if (local == "b") {
    // A w:b with no val means bold, from bool_attr's default of true.
    run.bold = xml_utils::bool_attr(event, true);
  } else if (local == "i") {
    run.italic = xml_utils::bool_attr(event, true);
  } else if (local == "sz") {
    const std::optional<std::string> value = val(event);
    // w:sz is in half points: 24 gives 12 pt, 0 gives the default 11 pt, and a missing or
    // unparsable val keeps the current size.
    const std::optional<uint32_t> half_points =
        value ? xml_utils::parse_decimal_u32(*value) : std::nullopt;
    if (half_points)
      run.font_size_pt =
          *half_points == 0 ? kDefaultFontSizePt : static_cast<float>(*half_points) / 2.0f;
  } else if (local == "rtl") {
    run.right_to_left = true;
  } else if (local == "color") {
    run.color = xml_utils::parse_hex_color(val(event).value_or(std::string()));
  } else if (local == "rFonts") {
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view name = local_name(attribute.qname);
      // The first of ascii, hAnsi or cs, in attribute order, names the font.
      if (name == "ascii" || name == "hAnsi" || name == "cs") {
        run.font_name = xml_utils::attr_value(attribute);
        break;
      }
    }
  } else if (local == "lang") {
    // A val wins; without one, the first bidi or eastAsia attribute is taken.
    if (std::optional<std::string> value = val(event)) {
      run.language = std::move(value);
      return;
    }
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view name = local_name(attribute.qname);
      if (name == "bidi" || name == "eastAsia") {
        run.language = xml_utils::attr_value(attribute);
        break;
      }
    }
  }
}

void BodyWalker::reference(std::string_view local, const Event& event) {
  const bool note = local == "footnoteReference" || local == "endnoteReference";
  if (!note && local != "commentReference")
    return;
  std::optional<std::string> id = story_id_from_element(event);
  // A reference without w:id is counted as a warning and records nothing.
  if (!id) {
    walk_.warn_counted(story_id_,
                       note ? "contains a footnote/endnote reference missing w:id"
                            : "contains a comment reference missing w:id",
                       WarningKind::MalformedContent, ScopedIssueKind::MissingReferenceId);
    return;
  }
  (note ? paragraph_->note_reference_ids : paragraph_->comment_reference_ids)
      .push_back(std::move(*id));
}

void BodyWalker::hyperlink_start(const Event& event) {
  // Every w:hyperlink raises the number, even one with no id or an unresolved one, so the numbers
  // count elements rather than working links.
  hyperlink_number_ = model::saturating_add<uint32_t>(hyperlink_number_, 1);
  std::optional<std::string> id;
  std::optional<std::string> anchor;
  for (const xml::Attribute& attribute : event.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view name = local_name(attribute.qname);
    if (name == "id" && !id)
      id = xml_utils::attr_value(attribute);
    else if (name == "anchor" && !anchor)
      anchor = xml_utils::attr_value(attribute);
  }
  // With no id, as in an anchor-only link, the open target stays as it was.
  if (!id)
    return;
  // An external relationship with target T and anchor "sec2" links to "T#sec2", and with an empty
  // anchor to T alone; an internal one warns and leaves the target unchanged.
  const auto found = walk_.relationships.find(*id);
  if (found == walk_.relationships.end()) {
    walk_.warn_counted(story_id_,
                       str_cat("references hyperlink relationship '", *id,
                               "' which was not found in document relationships"),
                       WarningKind::UnresolvedRelationship,
                       ScopedIssueKind::UnresolvedRelationship);
  } else if (found->second.external) {
    // A bookmark in the target document is opened as the target's fragment.
    hyperlink_target_ = anchor && !anchor->empty() ? str_cat(found->second.target, "#", *anchor)
                                                   : found->second.target;
  } else {
    walk_.warn_counted(story_id_,
                       str_cat("references internal hyperlink relationship '", *id,
                               "' which is not surfaced as a link hint"),
                       WarningKind::PartialExtraction,
                       ScopedIssueKind::InternalRelationshipNotSurfaced);
  }
}

// A complex field: its instruction comes before its separate mark, its result after it. The
// result of a HYPERLINK field is the link's text.
void BodyWalker::field_char(const Event& event) {
  const std::optional<std::string> type = xml_utils::attr_by_local_name(event, "fldCharType");
  if (type == "begin") {
    fields_.begin();
  } else if (type == "separate") {
    // When separate gives a target, the field's result becomes a link.
    if (std::optional<std::string> target = fields_.separate())
      field_link_start(std::move(*target));
  } else if (type == "end") {
    // field_link_end runs only when fields_.end reports true.
    if (fields_.end())
      field_link_end();
  }
}

// A simple field carries its instruction in w:instr and its result as content; every one is
// closed by field_link_end, which restores the target of the links around it.
void BodyWalker::simple_field_start(const Event& event) {
  std::optional<std::string> target;
  if (const std::optional<std::string> instruction = xml_utils::attr_by_local_name(event, "instr"))
    target = field_links::hyperlink_target(*instruction);
  // A simple field that is not a link still pushes the open target, so the pop at its end stays
  // balanced.
  if (target)
    field_link_start(std::move(*target));
  else
    outer_targets_.push_back(hyperlink_target_);
}

void BodyWalker::field_link_start(std::string target) {
  // The target open before the field is saved for field_link_end to restore, and the field gets a
  // link number of its own.
  outer_targets_.push_back(hyperlink_target_);
  hyperlink_target_ = std::move(target);
  hyperlink_number_ = model::saturating_add<uint32_t>(hyperlink_number_, 1);
  // A run that already has text keeps its earlier target; only runs started after this take the
  // field's.
  if (run_ && run_->text.empty()) {  // the result starts in the run of the separate mark
    run_->hyperlink_target = hyperlink_target_;
    run_->hyperlink_number = hyperlink_number_;
  }
}

void BodyWalker::field_link_end() {
  if (outer_targets_.empty())
    return;
  hyperlink_target_ = std::move(outer_targets_.back());
  outer_targets_.pop_back();
}

void BodyWalker::tracked_change(std::string_view action, ScopedIssueKind issue) {
  walk_.warn_counted(story_id_, std::string(action), WarningKind::TrackedChangeResolved, issue);
}

void BodyWalker::start_run() {
  // Needs an open paragraph. The run starts from the defaults and then its paragraph style: a
  // style sz of 28 half points gives 14 pt, and bold and italic come from the style or are off.
  // Its own rPr, read later, overrides these.
  RunContext run;
  run.font_size_pt = kDefaultFontSizePt;
  run.font_name = kDefaultFont;
  if (paragraph_->style_id) {
    const auto found = walk_.styles.find(*paragraph_->style_id);
    if (found != walk_.styles.end()) {
      const types::ResolvedStyle& style = found->second;
      if (style.sz)
        run.font_size_pt = static_cast<float>(*style.sz) / 2.0f;
      if (style.font)
        run.font_name = *style.font;
      run.bold = style.bold.value_or(false);
      run.italic = style.italic.value_or(false);
      if (style.color)
        run.color = xml_utils::parse_hex_color(*style.color);
    }
  }
  run.right_to_left = paragraph_->right_to_left;
  // The run is linked to whatever target is open when it starts.
  run.hyperlink_target = hyperlink_target_;
  run.hyperlink_number = hyperlink_number_;
  run_ = std::move(run);
}

// An equation's runs (m:r) and their text (m:t) are read like the paragraph's own runs, so a
// formula keeps its place in the paragraph's text.
bool BodyWalker::math_text_start(std::string_view local) {
  if (local == "r") {
    // An m:r opens a run only when none is open; otherwise its text joins the open run.
    if (paragraph_ && !run_)
      start_run();
  } else if (local == "t") {
    if (run_)
      in_text_ = true;
  } else {
    return false;
  }
  return true;
}

void BodyWalker::end_run() {
  // A run with no text is dropped; the flags are cleared even when no run was open.
  if (paragraph_ && run_ && !run_->text.empty())
    paragraph_->runs.push_back(std::move(*run_));
  run_.reset();
  in_run_properties_ = false;
  in_text_ = false;
}

// Needs an open run. A pending separator becomes a space only after earlier text in this run or
// paragraph: "A", a line break, "B" gives "A B", while a tab before any text adds nothing.
void BodyWalker::separate_words() {
  if (!paragraph_ || !paragraph_->separator_pending)
    return;
  paragraph_->separator_pending = false;
  if (!run_->text.empty() || !paragraph_->runs.empty())
    run_->text += ' ';
}

void BodyWalker::on_text(std::string_view raw) {
  // Text counts only inside the w:t or m:t of an open run; inside a w:instrText it feeds the open
  // field's instruction instead.
  if (in_text_ && run_ && skip_depth_ == 0) {
    separate_words();
    append_text(raw, run_->text);
  } else if (in_instruction_ && skip_depth_ == 0) {
    fields_.add_instruction(raw);
  }
}

void BodyWalker::on_reference(std::string_view name) {
  if (in_text_ && run_ && skip_depth_ == 0) {
    separate_words();
    // A character or entity reference is added like text, so it keeps its place between the text
    // chunks around it.
    xml_utils::append_reference(name, run_->text);
  } else if (in_instruction_ && skip_depth_ == 0) {
    std::string decoded;
    xml_utils::append_reference(name, decoded);
    fields_.add_instruction(decoded);
  }
}

void BodyWalker::end_paragraph() {
  // Moved out first, so from here on the walker holds no open paragraph.
  ParagraphContext paragraph = std::move(*paragraph_);
  paragraph_.reset();
  // A field link ends with its paragraph at the latest: a field whose end mark is lost does not
  // make the rest of the document its text.
  if (!outer_targets_.empty()) {
    // The front entry is the target open before the outermost field still unclosed.
    hyperlink_target_ = std::move(outer_targets_.front());
    outer_targets_.clear();
  }
  // Cell properties are finalized, numbering applied and the paragraph's pending media emitted
  // before the paragraph itself is emitted.
  finalize_active_table_cell_properties(walk_);
  apply_style_numbering(paragraph, walk_);
  emit_pending_paragraph_media(paragraph, walk_);
  if (drop_cap_ && !paragraph.runs.empty()) {
    // A drop cap's letters begin the paragraph's first word: "D" and "rop cap." read "Drop cap.".
    std::string letters;
    for (const RunContext& run : drop_cap_->runs)
      letters += run.text;
    paragraph.runs.front().text.insert(0, letters);
    drop_cap_.reset();
  }
  // A held drop cap that was not merged above, because this paragraph has no runs, is emitted on
  // its own before this paragraph.
  flush_drop_cap();
  // A drop cap paragraph with text is held rather than emitted; one without runs is emitted like
  // any other paragraph.
  if (paragraph.drop_cap && !paragraph.runs.empty()) {
    drop_cap_ = std::move(paragraph);
    return;
  }
  emit_paragraph(paragraph, walk_);
  walk_.y += kParagraphStep;
}

void BodyWalker::flush_drop_cap() {
  if (!drop_cap_)
    return;
  ParagraphContext held = std::move(*drop_cap_);
  drop_cap_.reset();
  emit_paragraph(held, walk_);
  walk_.y += kParagraphStep;
}

// A text box inside an open paragraph holds paragraphs of its own. The host paragraph and run are
// set aside while the box is read and restored after it, so the host's text before and after the
// box is kept and the box's paragraphs are emitted as well.
void BodyWalker::enter_text_box() {
  text_box_depth_ = model::saturating_add<uint32_t>(text_box_depth_, 1);
  // The host is pushed even when no paragraph or run is open, so every txbxContent end has an
  // entry to pop.
  text_box_hosts_.push_back(TextBoxHost{std::move(paragraph_), std::move(run_)});
  paragraph_.reset();
  run_.reset();
  in_text_ = false;
  // The property flags belong to the host and are cleared, so the first elements of the box are
  // not read as the host's properties.
  in_run_properties_ = false;
  in_paragraph_properties_ = false;
}

void BodyWalker::leave_text_box() {
  if (text_box_depth_ > 0)
    --text_box_depth_;
  if (text_box_hosts_.empty())
    return;
  TextBoxHost host = std::move(text_box_hosts_.back());
  text_box_hosts_.pop_back();
  paragraph_ = std::move(host.paragraph);
  run_ = std::move(host.run);
  // in_text_ is cleared on restore; the host run takes text again at its next w:t.
  in_text_ = false;
}

void BodyWalker::on_cut(size_t open_elements) {
  const WarningScope scope = walk_.scope(story_id_);
  // With 3 elements still open the message reads "... part ends early, inside 3 open elements;
  // ..."; with none open, the part held no element.
  walk_.diagnostics.add(
      open_elements == 0
          ? str_cat("DOCX ", scope.location, " part holds no XML element")
          : str_cat("DOCX ", scope.location, " part ends early, inside ",
                    std::to_string(open_elements), " open elements; what followed is missing"),
      walk_.page, WarningKind::TruncatedContent);
}

void BodyWalker::on_error(const std::string& error) {
  const WarningScope scope = walk_.scope(story_id_);
  walk_.diagnostics.add(str_cat("DOCX ", scope.location, " XML parse error: ", error), walk_.page,
                        WarningKind::UnexpectedStructure);
}

}  // namespace

bool parse_body_xml(std::span<const std::byte> xml, const types::StyleMap& styles,
                    const types::NumberingMap& numbering,
                    const types::RelationshipMap& relationships, const types::MediaMap& media,
                    model::Chunked<model::Primitive>& output, uint64_t& emission_counter,
                    uint32_t& page, float& y, std::vector<model::Warning>& warnings,
                    StoryKind story, std::vector<types::PictureSource>* pictures) {
  WalkContext walk(styles, numbering, relationships, media, output, emission_counter, page, y,
                   story, warnings);
  walk.pictures = pictures;
  // True when the walk stopped on a parse error or found the part cut short or without an element;
  // false on a clean end.
  const bool stopped_on_error = BodyWalker(walk).run(xml);
  // Summaries are appended whatever the outcome, after every event has been read.
  append_flattening_summaries(walk);
  walk.diagnostics.append_summaries();
  return stopped_on_error;
}

}  // namespace kivo::formats::docx::body

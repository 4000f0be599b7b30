#pragma once
// Internal to the engine: the state shared by the capture device and the wrapped run processor
// during one page capture.
//
// Callback rules (MuPDF unwinds with longjmp): a callback's own frame holds only plain locals,
// every C++ step that may throw runs inside try/catch and sets `failed`, and a failure is then
// raised as a MuPDF error after the C++ part is over. The capture reports `failed` at the end.

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/pdf/engine/actual_text.hpp"
#include "formats/pdf/engine/covered_text.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/engine/session.hpp"
#include "formats/pdf/engine/set_fonts.hpp"

namespace kivo::formats::pdf::engine::detail {

struct MarkedFrame {
  std::string tag;
  std::optional<std::uint32_t> mcid;
  bool artifact = false;
  std::string artifact_type;
  std::string artifact_subtype;
  std::optional<std::string> actual_text;
};

using BdcOp = void (*)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*);
using BmcOp = void (*)(fz_context*, pdf_processor*, const char*);
using PlainOp = void (*)(fz_context*, pdf_processor*);
using TfOp = void (*)(fz_context*, pdf_processor*, const char*, pdf_font_desc*, float);
using TrOp = void (*)(fz_context*, pdf_processor*, int);
using DoFormOp = void (*)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*);
using ShowOp = void (*)(fz_context*, pdf_processor*, char*, size_t);
using ShowArrayOp = void (*)(fz_context*, pdf_processor*, pdf_obj*);
using ShowSpacedOp = void (*)(fz_context*, pdf_processor*, float, float, char*, size_t);

// Glyphs painted over themselves (fake bold: the same text painted again a fraction of a point
// aside; a block painted twice) are kept once. A repeat is looked for where a run of glyphs starts
// (a glyph away from where the previous one left the pen), among the earlier run starts; once found,
// the following glyphs are compared with the glyphs that followed the repeated one, in order.
class RepeatedGlyphs {
 public:
  // True when ch, about to be appended to chars, repeats an earlier glyph there; (pen_x, pen_y) is
  // where ch leaves the pen. May throw (allocation) when it remembers a run start.
  bool is_repeat(std::span<const TextChar> chars, const TextChar& ch, double pen_x, double pen_y) {
    const double reach = kRunJumpEm * ch.font_size;
    const bool follows_pen = has_pen_ && std::fabs(ch.origin_x - pen_x_) <= reach &&
                             std::fabs(ch.origin_y - pen_y_) <= reach;
    pen_x_ = pen_x;
    pen_y_ = pen_y;
    has_pen_ = true;
    if (next_ == kNone && follows_pen)
      return false;  // the common case: the glyph continues its run
    return check(chars, ch);
  }
  // Forgets the glyphs seen so far: an opaque fill painted over them, a glyph drawn again after it
  // shows where the earlier one no longer does.
  void forget() noexcept {
    run_starts_.clear();
    next_ = kNone;
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFU;
  // Of the font size: how far a glyph may stand from where the previous one left the pen and
  // still continue its run (kerning, letter and word spacing) rather than start a new one.
  static constexpr double kRunJumpEm = 0.3;

  // The glyph continues a repeat, or starts a run: a repeat of an earlier run start, or one to
  // remember.
  bool check(std::span<const TextChar> chars, const TextChar& ch);

  std::unordered_map<std::uint64_t, std::uint32_t> run_starts_;  // (char, cell) -> char index
  std::uint32_t next_ = kNone;  // while repeating: the earlier glyph the next one should repeat
  bool has_pen_ = false;
  double pen_x_ = 0.0;  // where the previous glyph left the pen
  double pen_y_ = 0.0;
};

// The parts of the graphics state the capture follows itself: q saves them, Q restores them.
struct FollowedState {
  int render_mode = 0;  // text render mode (Tr)
  // The font set by Tf when it has advances by code (nullptr otherwise), and those advances.
  const fz_font* coded_font = nullptr;
  const FontCodeWidths* coded_widths = nullptr;
  // The font Tf set last (text_boxes.hpp).
  fz_font* shown_font = nullptr;
};

// One code shown in a font with advances by code, noted when its string is shown: the library
// keeps no code with the glyphs it hands on, so the device takes them from here, in order.
struct ShownCode {
  const fz_font* font = nullptr;
  const CodeAdvance* advance = nullptr;
};

// Form fields one page draws afresh at most (the library takes some 30 us a field); a page listing
// more shows the rest as they stand, with a warning.
inline constexpr std::size_t kMaxRedrawnFields = 4096;
// Bytes of a field's value drawn afresh at most: a field's box shows far less than this (a
// page-sized box holds about 50,000 characters of 6 pt text). The rest is not drawn.
inline constexpr std::size_t kMaxDrawnValueBytes = std::size_t{64} << 10;
// The same for all the fields of one page together, so that a page of thousands of long values
// costs no more than a few of them.
inline constexpr std::size_t kMaxDrawnPageValueBytes = std::size_t{1} << 20;
// The library's work laying out the lines of one multi-line value (lines times bytes; see
// field_values.hpp), and of all the fields of a page, at most: some 30 ms and 0.3 s.
inline constexpr std::size_t kMaxFieldLayoutWork = std::size_t{1} << 22;
inline constexpr std::size_t kMaxPageLayoutWork = std::size_t{1} << 25;

// What drawing a page's form fields afresh did (redraw_page_fields).
struct FieldRedraw {
  std::vector<int> appearances;       // the new normal appearances' object numbers, sorted
  std::size_t left_out = 0;           // fields to draw afresh past kMaxRedrawnFields
  std::size_t values_cut = 0;         // fields drawn with only a part of their values
  std::size_t longest_cut_value = 0;  // the longest of those values, in bytes
  // Fields whose default appearance sets a font size no text can be drawn at, drawn at the
  // automatic size instead, and the first such size.
  std::size_t sizes_replaced = 0;
  float first_size_replaced = 0.0F;
  // Characters of the values no font draws (RedrawnField::undrawn_chars), and their fields.
  std::size_t undrawn_chars = 0;
  std::size_t fields_with_undrawn_chars = 0;
};

struct CaptureState {
  CaptureOptions options;
  PageContent* out = nullptr;

  // The run processor's own handlers, called by our wrappers.
  BdcOp orig_bdc = nullptr;
  BmcOp orig_bmc = nullptr;
  PlainOp orig_emc = nullptr;
  PlainOp orig_et = nullptr;
  TfOp orig_tf = nullptr;
  TrOp orig_tr = nullptr;
  PlainOp orig_q = nullptr;
  PlainOp orig_big_q = nullptr;
  DoFormOp orig_do_form = nullptr;
  ShowOp orig_tj = nullptr;
  ShowArrayOp orig_tj_array = nullptr;
  ShowOp orig_squote = nullptr;
  ShowSpacedOp orig_dquote = nullptr;
  void (*orig_sc_pattern)(fz_context*, pdf_processor*, const char*, pdf_pattern*, int,
                          float*) = nullptr;
  void (*orig_big_sc_pattern)(fz_context*, pdf_processor*, const char*, pdf_pattern*, int,
                              float*) = nullptr;
  void (*orig_sc_shade)(fz_context*, pdf_processor*, const char*, fz_shade*) = nullptr;
  void (*orig_big_sc_shade)(fz_context*, pdf_processor*, const char*, fz_shade*) = nullptr;
  void (*orig_gs_bm)(fz_context*, pdf_processor*, const char*) = nullptr;
  void (*orig_gs_smask)(fz_context*, pdf_processor*, pdf_obj*, pdf_obj*, float*, int) = nullptr;
  // Whether a text object's box has been able to matter on the page so far (text_boxes.hpp).
  bool exact_text_boxes = false;
  // Every handler as it was before operator counting was put in front of it.
  pdf_processor counted{};

  // Marked content: the open BMC/BDC sequences and the context index text is tagged with.
  std::vector<MarkedFrame> marked_stack;
  std::uint32_t marked_current = kNoMarkedContent;
  bool marked_dirty = false;
  // Sequences opened past kMaxMarkedDepth: not on marked_stack, counted so that their EMCs close
  // them; and whether the page had any.
  std::size_t marked_past_depth = 0;
  bool marked_too_deep = false;

  // Marked content with /ActualText (actual_text_capture.cpp): the outermost sequence open, the
  // sequences closed so far in order, the bytes of /ActualText strings read, and the sequences
  // whose content stream ended inside them.
  struct OpenActualText {
    std::size_t depth = 0;       // of its frame in marked_stack
    std::size_t first_char = 0;  // the first character captured inside it
    std::u32string text;
  };
  std::optional<OpenActualText> actual_open;
  std::vector<ActualTextRun> actual_runs;
  std::size_t actual_text_bytes = 0;
  bool actual_text_bytes_spent = false;
  std::size_t actual_left_open = 0;

  // Resources in scope for font lookups: the page's, then each Form XObject's.
  pdf_document* doc = nullptr;
  pdf_obj* page_resources = nullptr;
  std::vector<pdf_obj*> resource_stack;
  std::unordered_map<const fz_font*, std::uint32_t> font_index;
  // The fonts Tf set so far, with what it read of each (wrap_tf).
  SetFonts set_fonts;
  // Advances by character code of the fonts set so far (see Session::code_widths), by font.
  std::unordered_map<const fz_font*, const FontCodeWidths*> code_widths;
  // The document's cache they come from (the session's), filled on first sight of a font.
  std::unordered_map<int, FontCodeWidths>* document_code_widths = nullptr;
  std::deque<FontCodeWidths> page_code_widths;  // those of fonts without an object number
  // The session's Unicode cmaps of font programs (see Session::program_unicode).
  ProgramCmaps* program_unicode = nullptr;
  // The session's count of declared widths listed one CID at a time (see Session).
  std::size_t* declared_cids_listed = nullptr;
  // What the fonts set so far tell of their characters where the file gives no Unicode
  // (recover_unicode), by font.
  struct FontReading {
    bool guessed_order = false;   // read by the standard order of TrueType glyphs
    bool map_unreadable = false;  // its /ToUnicode map is there but cannot be read
  };
  std::unordered_map<const fz_font*, FontReading> font_readings;
  // Fonts of vertical writing set so far: how far the library moves each glyph back across its
  // column from the pen (half its width, text space units), by glyph and first Unicode value
  // (CodeWidth::width), and for glyphs not listed; and how far up the column (the rise, 0.88 of
  // an em unless the font says otherwise), likewise.
  struct VerticalShifts {
    std::vector<CodeWidth> by_glyph;
    float other = 0.5F;
    std::vector<CodeWidth> rise_by_glyph;
    float other_rise = 0.88F;
  };
  std::unordered_map<const fz_font*, VerticalShifts> vertical_shifts;
  std::size_t vertical_cids_looked = 0;  // CIDs looked at for them, all fonts of the page together
  // The codes shown in fonts with advances by code since the device last received text; the text
  // it receives next holds their glyphs last (earlier ones belong to text never painted).
  std::vector<ShownCode> shown_codes;
  FollowedState followed;
  std::vector<FollowedState> saved_followed;
  std::size_t saved_followed_floor = 0;  // a form's Q cannot restore what was saved before it
  // Soft masks open: what is drawn into a mask shapes what follows but is never seen itself.
  int mask_depth = 0;
  // Transparency groups open, each true when it blends or fades what it draws (a fill inside one
  // lets what is under it show through), and how many of them do.
  std::vector<bool> open_groups;
  int see_through_groups = 0;
  // Opaque rectangles filled so far over the page content (covered_text.hpp); the appearances of
  // annotations add none.
  std::vector<Cover> covers;
  bool take_covers = true;
  // The capture device of the run (owned by the run).
  fz_device* device = nullptr;

  // The last text object captured, so fill+stroke (Tr 2) does not capture twice. A reference is held
  // (released by forget_text / the device's drop) so that no later text object can take its address:
  // the library frees each text object after painting it and would otherwise often put the next one
  // at the same address, and an equal text painted under another matrix was dropped. The first glyph
  // is compared too, for a text object the library extends between two paintings.
  const fz_text* last_text = nullptr;
  const fz_text_span* last_text_head = nullptr;
  int last_text_len = 0;
  const fz_font* last_text_font = nullptr;
  int last_text_gid = 0;
  float last_text_x = 0.0F;
  float last_text_y = 0.0F;

  // The last filled path, so fill+stroke (B, b) becomes one record; held by a reference like
  // last_text, and its bounds must match too.
  const fz_path* last_fill_path = nullptr;
  fz_rect last_fill_bounds = fz_empty_rect;
  std::size_t last_lines_begin = 0;
  std::size_t last_rects_begin = 0;

  // Scratch for walking one path into lines and rectangles.
  fz_matrix walk_ctm = fz_identity;
  std::vector<fz_point> subpath;
  bool subpath_curved = false;
  bool subpath_closed = false;
  Drawing walk_template;

  RepeatedGlyphs repeated;

  bool failed = false;  // a C++ failure (out of memory) inside a callback

  // Content streams of the page that cannot be loaded (an object lost to damage, or not a
  // stream): the first few, and how many in all.
  static constexpr std::size_t kLostStreamsKept = 4;
  std::array<Ref, kLostStreamsKept> lost_streams{};
  std::size_t lost_stream_count = 0;

  // Work budget of one page: Form XObjects run, operators run, bytes of strings shown and items
  // captured. Once spent, the capture stops (the run is aborted) and the page keeps what was
  // captured, with a warning.
  std::size_t forms_run = 0;
  std::size_t operators = 0;
  std::size_t shown = 0;
  bool over_budget = false;
  // Entries of the page's /Contents array past kMaxPageContentStreams, which were not read.
  std::size_t content_streams_left_out = 0;
  // Form XObjects met past the deepest nesting run (content_capture.cpp), which were not run.
  std::size_t forms_too_deep = 0;
  // Set when the page is captured again after an element the library cannot read ended it: forms
  // then run from copies without such elements (repaired_form), kept in the session's map. The
  // elements taken out of the forms run, each form counted once.
  bool repair_forms = false;
  std::unordered_map<int, RepairedForm>* repaired_forms = nullptr;
  std::unordered_set<int> forms_repaired;
  std::size_t inline_images_taken_out = 0;
  std::size_t operands_taken_out = 0;
  // Operators of that capture skipped for an image the library cannot read (inside a pattern, a
  // soft mask or a form too large to copy; content_capture.cpp), and whether an operator that may
  // be skipped is running.
  std::size_t images_skipped = 0;
  bool skipping = false;

  // The page's visible box: characters whose box centre lies outside it are not captured.
  std::optional<Box> visible;

  // The normal appearances (by object number) of the page's form fields drawn afresh, and whether
  // one of them is being run. The library sets the first line of a multi-line field against the
  // top of the field's box and cuts it with that box, so a field whose box is lower than a line
  // shows its letters cut: there, a letter counts as shown while the middle of its baseline is.
  std::vector<int> redrawn;  // sorted
  bool in_redrawn = false;
};

// Items (characters, path records, lines, rectangles, images) one page may capture.
inline constexpr std::size_t kMaxPageItems = kPageWorkItems;
// Form XObjects one page may run, all nesting levels together.
inline constexpr std::size_t kMaxPageForms = kPageWorkForms;
// Operators one page may run.
inline constexpr std::size_t kMaxPageOperators = kPageWorkOperators;
// Entries of a /Contents array one page reads: the library opens every one of them before the
// first operator runs (several KB each), so a list of one stream repeated 100,000 times would cost
// a gigabyte per capture whatever the operator budget.
inline constexpr int kMaxPageContentStreams = 4096;

// Items of the page's budget used so far: characters (as shown, or as captured when more) and
// path records, lines, rectangles and images.
std::size_t items_used(const CaptureState& state) noexcept;
// Whether the page's item budget is spent; sets `over_budget` when it is.
bool budget_spent(CaptureState& state) noexcept;

// Whether a box's centre lies outside the visible box.
bool centre_outside(const Box& box, const Box& visible) noexcept;
// Bounds of the rectangle (x0, y0)-(x1, y1) transformed by `m`, degenerate rectangles included
// (capture_device.cpp).
Box transform_box(float x0, float y0, float x1, float y1, fz_matrix m);

// The capture device writing into `state` (dropped by the caller).
fz_device* new_capture_device(fz_context* ctx, CaptureState* state);

// A run processor drawing to `dev` in user space (identity matrix) with the capture's handlers
// installed (caller closes and drops it). May throw (MuPDF).
pdf_processor* new_capture_processor(fz_context* ctx, pdf_document* doc, fz_device* dev,
                                     fz_default_colorspaces* colorspaces, CaptureState* state);

// Runs the page through the wrapped run processor into `state` (content_capture.cpp), over
// `content` (`size` bytes) in place of the page's own content streams when it is not nullptr, with
// the library's messages going to the session's; false with the library's error in `error` when
// the run failed. Whatever was captured before a failure stays in state.out.
bool run_page_capture(Session& session, Ref page, int owner_num, CaptureState& state,
                      ErrorText& error, const unsigned char* content, std::size_t size);

// Adds the warnings of what one run over the page read past (Form XObjects nested too deep).
void note_run_losses(const CaptureState& state, PageContent& out);
// After a run over the page: lays /ActualText over its characters, composes letters drawn inside
// an enclosing circle and tells the characters no Unicode reads; a failure sets state.failed.
void finish_page_chars(CaptureState& state, PageContent& out) noexcept;

// Runs the normal appearance of each of the page's annotations that a viewer shows (not hidden,
// not no-view, not a pop-up, not in hidden optional content) through a processor of its own, after
// the page content: their text is page text, where it shows. Paths and images of appearances are
// not captured. A broken appearance is skipped; a spent budget stops the run (MuPDF error).
void run_annotation_appearances(fz_context* ctx, pdf_document* doc, pdf_obj* page,
                                pdf_obj* resources, fz_device* dev,
                                fz_default_colorspaces* colorspaces, CaptureState* state);

// Whether a viewer draws the annotation: not flagged hidden or no-view, not a pop-up note (shown
// only when opened, and then over the page), and not in optional content that is off. May throw.
bool annotation_drawn(fz_context* ctx, pdf_document* doc, pdf_obj* annot);

// The normal appearance: /AP /N itself when it is a stream, else its entry for the annotation's
// appearance state /AS (a check box's "On" or "Off"); nullptr when there is none. May throw.
pdf_obj* normal_appearance(fz_context* ctx, pdf_obj* annot);

// Draws afresh, as a viewer does, at most kMaxRedrawnFields text and choice fields of the page
// whose appearance is not to be shown as it stands: every one where the form asks viewers to
// (/AcroForm /NeedAppearances true), else those holding a value whose normal appearance is missing
// or shows no text. The library's own appearance synthesis writes the new appearances into the
// session's document (its objects in memory; the file's bytes are never written), and the session
// remembers them: a field drawn afresh by an earlier capture in the session is taken as it was
// drawn then. A value longer than kMaxDrawnValueBytes is drawn up to there, a multi-line one
// only to the last line its box shows (field_values.hpp); a comb field whose cells are too narrow
// for its letters is drawn as plain text; a field whose font size no text can be drawn at is drawn
// at the automatic size. Check boxes, radio buttons, push
// buttons, signatures, password fields, fields a viewer does not show and widgets written directly
// into /Annots keep what they have. Anything the library cannot do leaves the fields as they were.
// May throw std::bad_alloc (outside any library frame).
FieldRedraw redraw_page_fields(Session& session, int page_num);

// The copy of `form` to run in its place while the page is captured again without the elements the
// library cannot read (form_repair.cpp), or nullptr to run the form itself. The caller drops it.
pdf_obj* repaired_form(fz_context* ctx, CaptureState& state, pdf_obj* form) noexcept;

// Index of the current marked-content context (kNoMarkedContent outside any), creating it.
std::uint32_t current_marked_content(CaptureState& state);

// Marked-content sequences one page nests at most; deeper ones are read as part of the one
// around them (thousands of nested sequences would otherwise cost time by the square of their
// number, every context being read through the whole nest).
inline constexpr std::size_t kMaxMarkedDepth = 256;
// Bytes of /ActualText strings one page reads at most, all sequences together: one named
// property list holding a long text may be used by every sequence of the page.
inline constexpr std::size_t kMaxActualTextBytes = std::size_t{1} << 20;

// Whether an /ActualText string of `bytes` may still be read on the page; counts it when so.
bool take_actual_text_bytes(CaptureState& state, std::size_t bytes) noexcept;
// After a frame was pushed: opens a sequence when the frame carries /ActualText and none is open
// (the outermost one stands for everything drawn inside it).
void open_actual_text(CaptureState& state) noexcept;
// Before the top frame is popped by its EMC (text shown so far flushed): closes the sequence it
// opened.
void close_actual_text(CaptureState& state) noexcept;
// The marked content from `depth` on ends with its content stream (a form's or the page's): a
// sequence opened there is left open, and its glyphs keep their own text.
void end_actual_text_at(CaptureState& state, std::size_t depth) noexcept;
// After the capture: lays the text of the closed sequences over their characters and adds the
// warnings of the page's marked content; a failure sets state.failed.
void finish_actual_text(CaptureState& state, PageContent& out) noexcept;

// Mends the CID-to-Unicode map of a composite font whose encoding is an embedded CMap with codes
// longer than one byte: the library re-keys the /ToUnicode map from codes to CIDs through that
// CMap but keeps only the CIDs inside its first code space range, so every other character comes
// out as U+FFFD. Rebuilt from the two CMaps; anything unreadable leaves the font as it was.
void repair_cid_unicode(fz_context* ctx, pdf_document* doc, pdf_font_desc* font,
                        pdf_obj* font_dict) noexcept;

// Characters one glyph name may stand for at most, as the library's maps hold them.
inline constexpr std::size_t kMaxGlyphNameChars = 8;

// The characters a glyph name stands for: the part before its first period, split at underscores
// into components, each "uni" and groups of four hexadecimal digits, "u" and four to six, or a
// name of the standard glyph list ("Adieresis", "afii10017"). Count 0 when a component is none
// of these (".notdef", "g31").
struct GlyphNameChars {
  std::array<int, kMaxGlyphNameChars> chars{};
  std::size_t count = 0;
};
GlyphNameChars glyph_name_chars(std::string_view name) noexcept;

// Codes of a simple font.
inline constexpr std::size_t kSimpleFontCodes = 256;
// The glyph name an encoding's /Differences array gives each code of a simple font, nullptr where
// it gives none (codes out of range are passed over). May throw (MuPDF).
std::array<const char*, kSimpleFontCodes> difference_names(fz_context* ctx, pdf_obj* differences);

// Marks a font's /ToUnicode map once recover_unicode has looked at the font (the map is then its
// own, wrapping the one the font had).
inline constexpr char kRecoveredUnicodeName[] = "kivo-unicode-recovered";

// Gives the codes of a font that the library reads as U+FFFD (no /ToUnicode entry, or one mapping
// to nothing, and no standard glyph name) the characters the file itself holds for them, in this
// order of trust: the glyph name its encoding's /Differences gives the code; the embedded font
// program's Unicode cmap, then its own name of the glyph; for a non-symbolic simple font, the
// meaning of a code its /Differences leave alone in the standard encoding it names (else the
// standard one); a blank glyph of an embedded program at code 32, or one of its own glyphs that
// draws nothing at a code of some width, a space. A composite font is looked at only when it has
// no map to Unicode at all, one that maps nothing (unreadable), or one that gives some of its
// CIDs control characters (those CIDs are read from the program); one that is TrueType, not
// embedded and shown by glyph index (/CIDToGIDMap Identity, no /ToUnicode) reads its first 258 glyphs by the
// standard Macintosh order of TrueType glyphs. Nothing is guessed from a code alone for a
// symbolic simple font. Done once per font: afterwards its map is marked kRecoveredUnicodeName.
// A program's cmap is read once for all the fonts that share it (state.program_unicode), up to a
// bound of characters. Notes in state.font_readings what the warnings must tell of the font.
// Failures leave the font as it was, or set state.failed.
void recover_unicode(fz_context* ctx, CaptureState& state, pdf_font_desc* font,
                     pdf_obj* font_dict) noexcept;

// The codes of a simple font that is not embedded and not symbolic that neither its encoding nor
// its /ToUnicode map gives anything, and that draw the .notdef glyph: a viewer shows nothing for
// them. Nothing is marked for other fonts, or when the library fails.
std::array<bool, kSimpleFontCodes> codes_drawing_nothing(fz_context* ctx, pdf_font_desc* font,
                                                         pdf_obj* font_dict) noexcept;

// Adds a warning for every font of the page some of whose characters read as U+FFFD, with their
// count and why, and for every font whose characters are guessed from the order of its glyphs;
// failures set state.failed.
void tell_unread_chars(CaptureState& state, PageContent& out) noexcept;

// Gives a simple font without a /ToUnicode map the characters of the glyph names in its encoding
// that stand for several ("f_i", "f_f_l", "uni00660069"), of which the library keeps only the
// first component's, and of names of the "uXXXX[XX]" form, of which it keeps only 16 bits; and a
// ZapfDingbats font the symbols of its own encoding and glyph names (a1 … a206), which the
// library reads as other characters. Once done, the font holds a map (empty when no such name is
// used), so the encoding is read once per font. A simple font whose /ToUnicode map gives some
// codes a control character other than a tab or a line break reads those codes as its encoding's
// glyph names give them, else as U+FFFD (a control character is no character the page shows).
void add_glyph_name_unicode(fz_context* ctx, pdf_font_desc* font, pdf_obj* font_dict) noexcept;

// Fills state.code_widths for a font set by Tf, whose dictionary is font_dict (empty when its
// glyph widths are unambiguous), and returns that entry (nullptr on failure, which sets
// state.failed).
const FontCodeWidths* record_code_widths(fz_context* ctx, CaptureState& state, pdf_font_desc* font,
                                         pdf_obj* font_dict) noexcept;

// Notes the codes of a string just shown in the font of state.followed (nothing when it has no
// advances by code); failures set state.failed.
void note_shown_codes(CaptureState& state, const char* str, std::size_t len) noexcept;

// The first Unicode value the library gives a shown code (a CID of a composite font), as its text
// interpreter decides it: the /ToUnicode map, else the encoding's glyph name, else U+FFFD.
int first_unicode(pdf_font_desc* font, int cid);

// Fills state.vertical_shifts for a font of vertical writing set by Tf (nothing for other fonts);
// failures set state.failed.
void record_vertical_shifts(fz_context* ctx, CaptureState& state, pdf_font_desc* font) noexcept;

// A composite font's /W ranges of CIDs from `from` on, apart and sorted; where the ranges overlap,
// the widest. As many as the file gives, whatever CIDs they span. May throw (allocation).
std::vector<CidRangeWidth> apart_ranges(std::span<const pdf_hmtx> ranges, int from);

// The entry of code_widths for a glyph and its first Unicode value, or nullptr.
const CodeWidth* find_code_width(const std::vector<CodeWidth>& widths, int gid, int ucs) noexcept;

// The decoded bytes of a stream, or nullptr when the library cannot read them (the caller drops
// the buffer). Never throws; only plain locals live across its fz_try (code_widths.cpp).
fz_buffer* load_stream_bytes(fz_context* ctx, pdf_obj* stream) noexcept;

// The bytes of an open stream read to its end in parts, the blank runs of each squeezed as it comes
// (squeeze_white_space_part in content_repair.hpp): what is held is the squeezed content and one
// part. Nothing when what is kept passes `max_bytes`, or when the library fails to read them and
// not `failure_ends` (which keeps what was read before the failure, as the library's own whole read
// of a stream object does). May throw std::bad_alloc (squeezed_read.cpp).
std::optional<std::vector<std::byte>> read_squeezed(fz_context* ctx, fz_stream* stream,
                                                    std::size_t max_bytes, bool failure_ends);

// An opaque fill of one axis-aligned rectangle, at least 2 pt each way, drawn over text captured
// before it and outside any group that blends or fades: kept among the page's covers, cut to
// `scissor` (the clip in force), so that the text under it is not read (cover_capture.cpp).
// Failures set state.failed. May throw (MuPDF).
void note_cover(fz_context* ctx, CaptureState& state, const fz_path* path, fz_matrix ctm,
                fz_rect scissor);
// A transparency group opens (`see_through`: it blends or fades what it draws) or closes.
void open_group(CaptureState& state, bool see_through) noexcept;
void close_group(CaptureState& state) noexcept;

// Records the facts of a font set by Tf; returns nothing, failures set state.failed.
void register_font(CaptureState& state, const fz_font* font, const char* name, std::uint16_t weight,
                   bool bold, bool italic, bool monospaced, float space_width = 0.0F) noexcept;

}  // namespace kivo::formats::pdf::engine::detail

#include "structure/detectors/paragraph_detector.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/leaders.hpp"
#include "structure/detectors/list/prefix.hpp"
#include "structure/detectors/settings_check.hpp"
#include "structure/detectors/word_room.hpp"
#include "structure/layout/backdrop.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "ParagraphDetector";
// Font sizes further apart than this ratio belong to different paragraphs.
constexpr float kMaxSizeRatio = 1.1f;
// A pitch more than this many times the run's first pitch, or the page's usual one, is a wider
// gap: a new paragraph.
constexpr float kPitchTolerance = 1.2f;
// A pitch wider than gap_factor ems is still a line pitch when it is the page's usual one (double
// spacing), up to this many ems.
constexpr float kMaxLinePitchEms = 3.0f;
// A line starting this many ems right of the paragraph's left edge is an indented first line.
constexpr float kIndentEms = 0.8f;
// An em is about this many average characters of running text.
constexpr float kCharsPerEm = 2.0f;
// A hanging first line stands out of the lines under it by at most this many ems.
constexpr float kMaxHangingEms = 8.0f;
// Lines starting within this many ems of each other start at one set indent.
constexpr float kSetIndentEms = 0.1f;
// Edges of two lines within this many ems of each other are aligned.
constexpr float kAlignedEms = 0.5f;
// A run of lines is set flush right or centred when at least this share of its neighbouring lines
// share that edge (or the centre).
constexpr float kOtherEdgeShare = 0.7f;
// Lines at least this many times the body size are left to the heading rules: no paragraph start
// is proposed for them, so a plain larger title is not outweighed by one.
constexpr float kHeadingSizeRatio = 1.15f;

// A picture the text may be set around is at least this tall and this wide (page fractions): a
// rule, a cell's frame or a highlight behind one line is not one.
constexpr float kMinPictureHeight = 0.04f;
constexpr float kMinPictureWidth = 0.04f;
// A picture lies beside a line, not behind it, when it starts at least this share of the line's
// width right of the line's start (or ends that far left of the line's end).
constexpr float kBesideShare = 0.25f;

// A note's label is a number of at most this many digits set at most this share of the size of
// the note's text.
constexpr std::size_t kMaxNoteLabelDigits = 3;
constexpr float kNoteLabelRatio = 0.85f;

// A line stands right over another within this many of the lower line's heights.
constexpr float kOverLinePitches = 2.0f;
// A line of running text in a column of a page set in two or three is at least this wide (page
// fractions).
constexpr float kMinColumnLineWidth = 0.25f;

// A head or label standing alone on its line fills less than this share of the measure.
constexpr float kMaxHeadShare = 0.67f;

// A gap of up to this many usual line pitches between two lines of one column and size is a
// blank line set between paragraphs.
constexpr float kMaxBlankLinePitches = 2.6f;
// A page sets its paragraphs apart by blank lines when it has no more than this many sentence ends
// inside its runs of lines for each blank line.
constexpr std::size_t kMaxSentenceEndsPerGap = 2;

// One line of unhinted text: consecutive members sitting side by side.
struct Line {
  std::size_t first = 0;  // primitive index of its first piece
  std::size_t last = 0;   // ... and of its last
  model::BoundingBox first_box;
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float size = 0.0f;  // largest font size, points
  bool all_bold = false;
  bool any_bold = false;
  // The row's first piece, hinted text (a link) included: what the row starts with.
  std::size_t lead = 0;
};

enum class Alignment { Left, Right, Centre };

// The family of a font name: the name without a subset tag ("ABCDEF+") and without a style after
// '-' or ','.
std::string_view font_family(std::string_view name) {
  const std::size_t plus = name.find('+');
  if (plus != std::string_view::npos)
    name.remove_prefix(plus + 1);
  return name.substr(0, name.find_first_of("-,"));
}

// True when a character can stand as a bullet: a symbol or a mark of punctuation other than a
// bracket or quote opening or closing a phrase; a letter only when set in another size than the
// text after it (a dingbat font's glyph read as the letter of its code, "h").
bool bullet_like(char32_t code_point, float glyph_size, float text_size) {
  const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(code_point)));
  switch (category) {
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_OTHER_PUNCTUATION:
    case U_DASH_PUNCTUATION: return true;
    case U_LOWERCASE_LETTER:
    case U_UPPERCASE_LETTER:
    case U_OTHER_LETTER: {
      const float larger = std::max(glyph_size, text_size);
      const float smaller = std::min(glyph_size, text_size);
      return smaller > 0.0f && larger / smaller > kMaxSizeRatio;
    }
    default: return false;
  }
}

// True when the line starts with a piece of one character that may stand as a bullet, in a font
// of another family than the text after it and set apart from that text: a bullet drawn from a
// symbol font ("¢" or "h" of a dingbat font).
bool opens_with_glyph(std::span<const model::Primitive> primitives, const Line& line) {
  if (line.last <= line.first)
    return false;
  const model::PrimitiveKind::Text* glyph = primitives[line.first].text();
  const model::PrimitiveKind::Text* next = primitives[line.first + 1].text();
  if (glyph == nullptr || next == nullptr ||
      font_family(glyph->font_name) == font_family(next->font_name))
    return false;
  const std::string_view mark = model::trim(glyph->content);
  if (mark.empty() || model::utf8_char_count(mark) != 1 || model::is_blank(next->content) ||
      !bullet_like(model::decode_char(mark, 0).code_point, glyph->font_size, next->font_size))
    return false;
  const model::BoundingBox& mark_box = primitives[line.first].bbox;
  return primitives[line.first + 1].bbox.x > mark_box.x + mark_box.width;
}

bool is_ascii_digit(char32_t ch) {
  return ch >= U'0' && ch <= U'9';
}

// True when the text opens with a note's label drawn into it: one to kMaxNoteLabelDigits digits
// whose boxes are less than kNoteLabelRatio as tall as the character after them.
bool opens_with_small_digits(const model::PrimitiveKind::Text& text) {
  if (!text.char_positions)
    return false;
  const std::vector<model::CharPosition>& chars = *text.char_positions;
  std::size_t digits = 0;
  float tallest = 0.0f;
  while (digits < chars.size() && is_ascii_digit(chars[digits].ch)) {
    tallest = std::max(tallest, chars[digits].bbox.height);
    ++digits;
  }
  if (digits == 0 || digits > kMaxNoteLabelDigits)
    return false;
  std::size_t next = digits;
  while (next < chars.size() && model::is_white_space(chars[next].ch))
    ++next;
  return next < chars.size() && !is_ascii_digit(chars[next].ch) && tallest > 0.0f &&
         tallest < kNoteLabelRatio * chars[next].bbox.height;
}

// True when the line opens with a note's label: a number of one to kMaxNoteLabelDigits digits set
// smaller than the text after it, as a piece of its own or drawn into the text ("8 Title IV
// institutions are ..." at the foot of a page, the "8" raised and small).
bool opens_with_note_label(std::span<const model::Primitive> primitives, const Line& line) {
  if (line.lead != line.first)
    return false;
  const model::PrimitiveKind::Text* label = primitives[line.first].text();
  if (label == nullptr)
    return false;
  if (opens_with_small_digits(*label))
    return true;
  if (line.last <= line.first)
    return false;
  const model::PrimitiveKind::Text* next = primitives[line.first + 1].text();
  if (next == nullptr || model::is_blank(next->content))
    return false;
  const std::string_view digits = model::trim(label->content);
  if (digits.empty() || digits.size() > kMaxNoteLabelDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  return label->font_size > 0.0f && label->font_size < kNoteLabelRatio * next->font_size;
}

using layout::crosses_row_glyphs;
using layout::is_backdrop;

std::string_view content_of(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  return text != nullptr ? std::string_view(text->content) : std::string_view();
}

WordRoom word_room(const model::Primitive& primitive) {
  return detectors::word_room(content_of(primitive), primitive.bbox.width);
}

// True when the line goes on in lower case: its first letter is lower case, or a word in brackets
// opens it and more of the line follows the brackets ("(losses) ..... 12"). A line wholly in
// brackets is a note of its own ("(scribbled in corner)"), one opened by a list label ("(a)") an
// item.
bool goes_on_lower(std::span<const model::Primitive> primitives, std::size_t lead,
                   std::size_t last) {
  const std::string_view text = model::trim_start(content_of(primitives[lead]));
  if (!text.starts_with('(') || list::detect_list_prefix(text) != list::ListMarker::None)
    return model::starts_lower_case(text);
  if (!model::starts_lower_case(text.substr(1)))
    return false;
  std::string line;
  for (std::size_t idx = lead; idx <= last; ++idx) {
    line += content_of(primitives[idx]);
    line += ' ';
  }
  const std::size_t close = line.find(')');
  return close != std::string::npos &&
         line.find_first_not_of(' ', close + 1) != std::string::npos;
}

// A line's leaders and page reference are looked for in at most this many of its last pieces.
constexpr std::size_t kLeaderPieces = 4;

// True when the line ends in dot leaders and a page reference: a contents or an index entry,
// which ends there.
bool ends_entry(std::span<const model::Primitive> primitives, const Line& line) {
  const std::size_t from = line.last + 1 - std::min(line.last + 1 - line.first, kLeaderPieces);
  std::string tail;
  for (std::size_t idx = from; idx <= line.last; ++idx) {
    tail += content_of(primitives[idx]);
    tail += ' ';
  }
  return ends_after_leaders(tail);
}

// True for a stroke drawn under words of the row of text drawn just before it (a link's
// underline): a line or a rectangle no taller than a quarter of the text's height, its top in the
// text box's lower half or just under it, within the row's left and right ends, under part of the
// row only. It parts no paragraph.
bool underlines(const model::Primitive& stroke, const model::BoundingBox& text) {
  constexpr float kMaxStrokeShare = 0.25f;  // of the text's height
  constexpr float kMaxDrop = 0.3f;          // under the text's box, in its heights
  // A row underlined whole (a link alone on its line, a row of a list of links) keeps its break.
  constexpr float kMaxRowShare = 0.9f;
  if (!stroke.kind.is<model::PrimitiveKind::Line>() &&
      !stroke.kind.is<model::PrimitiveKind::Rectangle>())
    return false;
  const model::BoundingBox& box = stroke.bbox;
  const float slack = 0.1f * text.height;
  return text.height > 0.0f && box.height <= kMaxStrokeShare * text.height &&
         box.y >= text.y + 0.5f * text.height &&
         box.y <= text.y + (1.0f + kMaxDrop) * text.height && box.x >= text.x - slack &&
         box.x + box.width <= text.x + text.width + slack && box.width < kMaxRowShare * text.width;
}

// The page's unhinted text as lines in page order, and per position the number of non-text
// primitives before it, so "anything but text in between" is one subtraction.
struct PageLines {
  std::vector<Line> lines;
  std::vector<std::size_t> non_text_before;

  bool broken(const Line& above, const Line& line) const {
    return non_text_before[line.first] != non_text_before[above.last + 1];
  }
};

PageLines lines_of(std::span<const model::Primitive> primitives) {
  PageLines page;
  page.non_text_before.assign(primitives.size() + 1, 0);
  std::vector<Line>& lines = page.lines;
  // Hinted text (a link's words) is no paragraph's, but its place on the row still sets where the
  // row starts and ends: the piece after a link opening the row does not start the row.
  // First hinted text since the last unhinted piece; past the end when none is.
  std::size_t hinted_lead = primitives.size();
  auto same_row = [&](const Line& line, std::size_t prim_idx) {
    return page.non_text_before[prim_idx] == page.non_text_before[line.last + 1] &&
           model::share_a_line(line.first_box, primitives[prim_idx].bbox);
  };
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    const model::BoundingBox row =
        lines.empty() ? model::BoundingBox{}
                      : model::BoundingBox{lines.back().left, lines.back().first_box.y,
                                           lines.back().right - lines.back().left,
                                           lines.back().first_box.height};
    const bool underline = text == nullptr && !lines.empty() &&
                           (underlines(primitive, row) || crosses_row_glyphs(primitive, row));
    page.non_text_before[prim_idx + 1] =
        page.non_text_before[prim_idx] +
        (text != nullptr || is_backdrop(primitive) || underline ? 0 : 1);
    if (text == nullptr)
      continue;
    const model::BoundingBox& box = primitive.bbox;
    if (!primitive.hints.empty()) {
      if (!lines.empty() && same_row(lines.back(), prim_idx)) {
        Line& line = lines.back();
        if (box.x < line.left) {
          line.left = box.x;
          line.lead = prim_idx;
        }
        line.right = std::max(line.right, box.x + box.width);
      } else if (hinted_lead == primitives.size()) {
        hinted_lead = prim_idx;
      }
      continue;
    }
    if (!lines.empty() && same_row(lines.back(), prim_idx)) {
      Line& line = lines.back();
      line.last = prim_idx;
      line.left = std::min(line.left, box.x);
      line.right = std::max(line.right, box.x + box.width);
      line.top = std::min(line.top, box.y);
      line.size = std::max(line.size, text->font_size);
      line.all_bold = line.all_bold && text->bold;
      line.any_bold = line.any_bold || text->bold;
      hinted_lead = primitives.size();
      continue;
    }
    Line line{prim_idx, prim_idx,        box,        box.x,     box.x + box.width,
              box.y,    text->font_size, text->bold, text->bold};
    line.lead = prim_idx;
    if (hinted_lead < primitives.size() &&
        page.non_text_before[prim_idx] == page.non_text_before[hinted_lead + 1]) {
      const model::BoundingBox& lead_box = primitives[hinted_lead].bbox;
      if (model::share_a_line(box, lead_box) && lead_box.x < box.x) {
        line.left = lead_box.x;
        line.lead = hinted_lead;
      }
    }
    hinted_lead = primitives.size();
    lines.push_back(line);
  }
  return page;
}

// The pictures of a page (images and large drawn shapes), sorted by top, that text may be set
// around: a line beside one ends (or starts) where the picture's outline lets it, not where its
// paragraph ends (or starts).
class Pictures {
 public:
  explicit Pictures(std::span<const model::Primitive> primitives) {
    for (const model::Primitive& primitive : primitives) {
      const model::BoundingBox& box = primitive.bbox;
      const bool shape = primitive.kind.is<model::PrimitiveKind::Image>() ||
                         primitive.kind.is<model::PrimitiveKind::Rectangle>();
      if (shape && box.height >= kMinPictureHeight && box.width >= kMinPictureWidth)
        boxes_.push_back(box);
    }
    std::sort(boxes_.begin(), boxes_.end(),
              [](const model::BoundingBox& a, const model::BoundingBox& b) { return a.y < b.y; });
  }

  // The left edge of the nearest picture right of the line and beside it; `right` when none is.
  float right_edge(const Line& line, float right) const {
    visit(line, [&](const model::BoundingBox& box) {
      if (box.x > line.left + kBesideShare * (line.right - line.left))
        right = std::min(right, box.x);
    });
    return right;
  }

  // True when a picture stands left of the line, beside it: the line starts where its outline
  // lets it.
  bool left_of(const Line& line) const {
    bool found = false;
    visit(line, [&](const model::BoundingBox& box) {
      found = found || (box.x < line.left &&
                        box.x + box.width < line.right - kBesideShare * (line.right - line.left));
    });
    return found;
  }

 private:
  // Calls `fn` with every picture overlapping the line's height.
  template <class Fn>
  void visit(const Line& line, Fn fn) const {
    const float bottom = line.first_box.y + line.first_box.height;
    for (const model::BoundingBox& box : boxes_) {
      if (box.y >= bottom)
        break;
      if (box.y + box.height > line.top)
        fn(box);
    }
  }

  std::vector<model::BoundingBox> boxes_;
};

bool beside(const Line& above, const Line& line) {
  return !(std::min(above.right, line.right) > std::max(above.left, line.left));
}

bool new_size(const Line& above, const Line& line) {
  const float larger = std::max(above.size, line.size);
  const float smaller = std::min(above.size, line.size);
  return smaller > 0.0f ? larger / smaller > kMaxSizeRatio : larger != smaller;
}

// The page's usual line pitch: the lower quartile of the pitches between neighbouring lines of one
// column and one size (most of them lie inside paragraphs); absent without any.
std::optional<float> usual_pitch(const PageLines& page) {
  std::vector<float> pitches;
  for (std::size_t line_idx = 1; line_idx < page.lines.size(); ++line_idx) {
    const Line& above = page.lines[line_idx - 1];
    const Line& line = page.lines[line_idx];
    const float pitch = line.top - above.top;
    if (pitch > 0.0f && !page.broken(above, line) && !beside(above, line) && !new_size(above, line))
      pitches.push_back(pitch);
  }
  if (pitches.empty())
    return std::nullopt;
  const auto quartile = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 4);
  std::nth_element(pitches.begin(), quartile, pitches.end());
  return *quartile;
}

// True when the run's lines start at a few set indents: more than a third of them start exactly
// (within kSetIndentEms) where another of its lines starts, and they start at no more distinct
// places than half their count. (Ragged left edges meet now and then by chance, most lines still
// starting at a place of their own.)
bool shares_set_indents(std::span<const Line> run, float em) {
  std::vector<float> lefts;
  lefts.reserve(run.size());
  for (const Line& line : run)
    lefts.push_back(line.left);
  std::sort(lefts.begin(), lefts.end());
  std::size_t matched = 0;
  std::size_t places = 0;
  for (std::size_t idx = 0; idx < lefts.size(); ++idx) {
    const bool below = idx > 0 && lefts[idx] - lefts[idx - 1] <= kSetIndentEms * em;
    const bool above = idx + 1 < lefts.size() && lefts[idx + 1] - lefts[idx] <= kSetIndentEms * em;
    matched += below || above ? 1 : 0;
    places += below ? 0 : 1;
  }
  return 3 * matched > run.size() && 2 * places <= run.size();
}

// The edge a run of lines is set to: left unless its right edges (or centres) agree for most
// neighbouring lines and more often than its left edges. (Text set flush left with indented first
// lines has about as many ragged right ends as indents.)
Alignment alignment_of(std::span<const Line> run, float em) {
  const std::size_t pairs = run.size() - 1;
  if (pairs < 2)
    return Alignment::Left;
  std::size_t lefts = 0;
  std::size_t rights = 0;
  std::size_t centres = 0;
  const float tolerance = kAlignedEms * em;
  for (std::size_t line_idx = 1; line_idx < run.size(); ++line_idx) {
    const Line& above = run[line_idx - 1];
    const Line& line = run[line_idx];
    lefts += std::abs(above.left - line.left) <= tolerance ? 1 : 0;
    rights += std::abs(above.right - line.right) <= tolerance ? 1 : 0;
    centres +=
        std::abs(above.left + above.right - line.left - line.right) <= 2.0f * tolerance ? 1 : 0;
  }
  const auto share = [&](std::size_t count) {
    return static_cast<float>(count) / static_cast<float>(pairs);
  };
  // Lines set flush right or centred have left edges of their own; lines starting at a few set
  // indents (entries of a contents page with their page numbers flush right) are set flush left.
  if (shares_set_indents(run, em))
    return Alignment::Left;
  if (share(rights) >= kOtherEdgeShare && rights > lefts)
    return Alignment::Right;
  if (share(centres) >= kOtherEdgeShare && centres > lefts && centres > rights)
    return Alignment::Centre;
  return Alignment::Left;
}

// True when the page sets its paragraphs apart by blank lines and ends its lines ragged (flush
// left or right, or centred): there a line ending short of the measure, even after a sentence,
// ends no paragraph. The page sets paragraphs apart when it has blank-line gaps inside a column and
// no more than kMaxSentenceEndsPerGap sentence ends before a new line inside its runs for each gap
// (text whose paragraphs mostly run on with no gap is no such page); its lines end ragged when
// no more than half of the lines inside its runs reach both edges of their run (in a ragged run
// only its longest lines do).
template <class EmOf>
bool sets_paragraphs_apart(std::span<const model::Primitive> primitives,
                           std::span<const Line> lines, std::span<const std::size_t> run_ends,
                           std::size_t blank_gaps, EmOf em_of) {
  if (blank_gaps == 0)
    return false;
  std::size_t inner = 0;
  std::size_t full_left = 0;
  std::size_t full = 0;  // lines reaching both edges of their run
  std::size_t sentence_ends = 0;
  std::size_t indented_starts = 0;  // lines after a sentence end, starting in from the left edge
  std::size_t fronts = 0;           // first lines of runs of two lines or more
  std::size_t indented_fronts = 0;  // ... starting in from the run's left edge
  std::size_t begin = 0;
  for (const std::size_t end : run_ends) {
    const std::span<const Line> run = lines.subspan(begin, end - begin);
    begin = end;
    float left = run.front().left;
    float right = run.front().right;
    for (const Line& line : run) {
      left = std::min(left, line.left);
      right = std::max(right, line.right);
    }
    if (run.size() >= 2) {
      ++fronts;
      indented_fronts += run.front().left - left > kAlignedEms * em_of(run.front()) ? 1 : 0;
    }
    for (std::size_t line_idx = 0; line_idx + 1 < run.size(); ++line_idx) {
      const Line& line = run[line_idx];
      const float tolerance = kAlignedEms * em_of(line);
      ++inner;
      const bool reaches_left = line.left - left <= tolerance;
      full_left += reaches_left ? 1 : 0;
      full += reaches_left && right - line.right <= tolerance ? 1 : 0;
      const std::string_view next = content_of(primitives[run[line_idx + 1].lead]);
      const bool new_sentence = model::ends_sentence(content_of(primitives[line.last])) &&
                                !model::starts_lower_case(next);
      sentence_ends += new_sentence ? 1 : 0;
      indented_starts += new_sentence && run[line_idx + 1].left - left > tolerance ? 1 : 0;
    }
  }
  // Text set flush left (three in four lines at the left edge) whose runs and new sentences
  // mostly start indented marks its paragraphs by indents.
  const std::size_t indented = indented_starts + indented_fronts;
  const bool indents =
      4 * full_left >= 3 * inner && indented > 0 && 2 * indented >= sentence_ends + fronts;
  return sentence_ends <= kMaxSentenceEndsPerGap * blank_gaps && !indents && 2 * full <= inner;
}

// What the paragraph rules read of one page (its lines, pictures, ems and body size) and the
// hints they propose.
class PageParagraphs {
 public:
  PageParagraphs(std::span<const model::Primitive> primitives, const PageLines& page,
                 const DetectionContext& context, const ParagraphDetector::Settings& settings)
      : primitives_(primitives),
        page_(page),
        settings_(settings),
        page_height_(context.page_dimensions ? context.page_dimensions->effective_height : 0.0f),
        body_size_(context.font_histogram.body_font_size()),
        pictures_(primitives) {
    page_alignment_ = alignment_of(page.lines, edge_em(page.lines));
  }

  std::span<const model::Primitive> primitives() const { return primitives_; }
  const Pictures& pictures() const { return pictures_; }
  // The edge the page's text is set to, over all its neighbouring lines: a run of two lines has
  // too few to tell by itself.
  Alignment page_alignment() const { return page_alignment_; }
  // True when blank lines set the page's paragraphs apart and its line ends are ragged.
  bool loose() const { return loose_; }

  std::string_view text_at(std::size_t prim_idx) const { return content_of(primitives_[prim_idx]); }

  // One em in page fractions: the font size over the page height, or the line's height when the
  // page's size or the font's is unknown.
  float em_of(const Line& line) const {
    return page_height_ > 0.0f && line.size > 0.0f ? line.size / page_height_
                                                   : line.first_box.height;
  }

  // Edges are compared in ems across the page: two average characters of the run's first line,
  // at most the em up the page (the page's width is not known here).
  float edge_em(std::span<const Line> run) const {
    const float char_width = word_room(primitives_[run.front().first]).char_width;
    return char_width > 0.0f ? std::min(kCharsPerEm * char_width, em_of(run.front()))
                             : em_of(run.front());
  }

  // Proposes a paragraph start at the line, unless the line is set large enough for the heading
  // rules to judge.
  void start_at(const Line& line) {
    if (!(body_size_ && line.size >= *body_size_ * kHeadingSizeRatio)) {
      hints_.push_back(
          DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Paragraph{},
                                                           settings_.confidence, kHintDetector),
                       line.first});
    }
  }

  // True when a line of the page stands right over `line`, overlapping it across: within
  // kOverLinePitches of its height above its top.
  bool has_line_over(const Line& line) const {
    if (by_top_.empty()) {
      by_top_.resize(page_.lines.size());
      for (std::size_t idx = 0; idx < by_top_.size(); ++idx)
        by_top_[idx] = idx;
      std::sort(by_top_.begin(), by_top_.end(), [&](std::size_t a, std::size_t b) {
        return page_.lines[a].top < page_.lines[b].top;
      });
    }
    const float from = line.top - kOverLinePitches * line.first_box.height;
    auto at = std::lower_bound(by_top_.begin(), by_top_.end(), from,
                               [&](std::size_t idx, float y) { return page_.lines[idx].top < y; });
    for (; at != by_top_.end() && page_.lines[*at].top < line.top; ++at) {
      const Line& over = page_.lines[*at];
      if (std::min(over.right, line.right) > std::max(over.left, line.left))
        return true;
    }
    return false;
  }

  // The ends of the page's runs of lines (one column, one size, one steady pitch), as indices
  // one past each run's last line; decides whether the page sets its paragraphs apart.
  std::vector<std::size_t> cut_runs();

  std::vector<DetectedHint> take_hints() { return std::move(hints_); }

 private:
  std::span<const model::Primitive> primitives_;
  const PageLines& page_;
  const ParagraphDetector::Settings& settings_;
  float page_height_ = 0.0f;
  std::optional<float> body_size_;
  Pictures pictures_;
  Alignment page_alignment_ = Alignment::Left;
  bool loose_ = false;
  std::vector<DetectedHint> hints_;
  mutable std::vector<std::size_t> by_top_;  // line indices by top, sorted when first needed
};

std::vector<std::size_t> PageParagraphs::cut_runs() {
  // Runs end where the lines stop being one column, one size and one steady pitch: a pitch wider
  // than gap_factor ems is steady when it is the page's usual one (double spacing).
  const std::vector<Line>& lines = page_.lines;
  const std::optional<float> usual = usual_pitch(page_);
  std::vector<std::size_t> run_ends;
  std::size_t blank_gaps = 0;
  float run_pitch = 0.0f;  // the run's first pitch; 0 before it has one
  for (std::size_t line_idx = 1; line_idx <= lines.size(); ++line_idx) {
    bool cut = line_idx == lines.size();
    if (!cut) {
      const Line& above = lines[line_idx - 1];
      const Line& line = lines[line_idx];
      const float pitch = line.top - above.top;
      const float em = std::max(em_of(above), em_of(line));
      const bool steady =
          pitch > 0.0f && (run_pitch > 0.0f ? pitch <= run_pitch * kPitchTolerance
                                            : pitch <= settings_.gap_factor * em ||
                                                  (usual && pitch <= *usual * kPitchTolerance &&
                                                   pitch <= kMaxLinePitchEms * em));
      const bool apart = page_.broken(above, line) || beside(above, line) || new_size(above, line);
      cut = apart || !steady;
      if (!apart && !steady && usual && pitch > 0.0f && pitch <= *usual * kMaxBlankLinePitches)
        ++blank_gaps;
      if (!cut && run_pitch == 0.0f)
        run_pitch = pitch;
    }
    if (cut) {
      run_ends.push_back(line_idx);
      run_pitch = 0.0f;
    }
  }
  loose_ = sets_paragraphs_apart(primitives_, lines, run_ends, blank_gaps,
                                 [this](const Line& line) { return em_of(line); });
  return run_ends;
}

// Splits one run of lines (one column, one size, a steady pitch) into paragraphs: at a line
// ending short of the measure before a new sentence, and, in text set flush left, at an indent
// (or, under a hanging first line, where the lines come back out).
class RunSplitter {
 public:
  RunSplitter(PageParagraphs& page, std::span<const Line> run)
      : page_(page), run_(run), em_(page.edge_em(run)), alignment_(alignment_of(run, em_)) {
    // Two lines ending at one right edge on a page set flush right are set flush right too (the
    // second, short, line is no indented first line).
    if (run.size() == 2 && page.page_alignment() == Alignment::Right &&
        std::abs(run[0].right - run[1].right) <= kAlignedEms * em_)
      alignment_ = Alignment::Right;
    measure_left_ = run.front().left;
    measure_right_ = run.front().right;
    // The run's line pitch: its narrowest (a run whose first pitch is a blank line takes wider
    // pitches as steady).
    for (std::size_t line_idx = 0; line_idx < run.size(); ++line_idx) {
      const Line& line = run[line_idx];
      measure_left_ = std::min(measure_left_, line.left);
      measure_right_ = std::max(measure_right_, line.right);
      if (line_idx > 0) {
        const float pitch = line.top - run[line_idx - 1].top;
        line_pitch_ = line_idx == 1 ? pitch : std::min(line_pitch_, pitch);
      }
    }
  }

  // Splits the run; its first line starts no paragraph when `runs_on` (its sentence runs on from
  // the run before it).
  void split(bool runs_on) {
    if (!runs_on)
      page_.start_at(run_.front());
    para_left_ = run_.front().left;
    para_head_ = &run_.front();
    for (std::size_t line_idx = 1; line_idx < run_.size(); ++line_idx) {
      const Line& line = run_[line_idx];
      const bool sentence_end = model::ends_sentence(page_.text_at(run_[line_idx - 1].last));
      if (splits_before(line_idx, sentence_end)) {
        page_.start_at(line);
        para_head_ = &line;
        para_left_ = line.left;
        para_lines_ = 1;
        hanging_ = false;
        clean_start_ = sentence_end;
        continue;
      }
      ++para_lines_;
      para_left_ = std::min(para_left_, line.left);
    }
  }

 private:
  // True when the line at `idx` ends short of the measure: the next line's first word would have
  // fit after it (beside a picture, the measure ends at the picture).
  bool ends_short(std::size_t idx) const {
    const Line& above = run_[idx];
    float slack = (measure_right_ - measure_left_) - (above.right - above.left);
    if (alignment_ == Alignment::Left)
      slack = page_.pictures().right_edge(above, measure_right_) - above.right;
    else if (alignment_ == Alignment::Right)
      slack = above.left - measure_left_;
    return slack > word_room(page_.primitives()[run_[idx + 1].lead]).first_word;
  }

  // True when the line fills at most two thirds of the measure.
  bool fills_little(const Line& piece) const {
    return piece.right - piece.left < kMaxHeadShare * (measure_right_ - measure_left_);
  }

  // True when the head line opens with an item's label ("[12]", "3.") and the line starts under
  // the text after the label: the entry's wrapped lines hang under its text.
  bool hangs_under_label(const Line& head, const Line& line) const {
    if (head.last <= head.first ||
        list::detect_list_prefix(page_.text_at(head.first)) == list::ListMarker::None)
      return false;
    return std::abs(page_.primitives()[head.first + 1].bbox.x - line.left) <= kAlignedEms * em_;
  }

  // True when the line at `line_idx` starts a paragraph of its own.
  bool splits_before(std::size_t line_idx, bool sentence_end) {
    const Line& above = run_[line_idx - 1];
    const Line& line = run_[line_idx];
    const bool short_end = ends_short(line_idx - 1);
    const bool lower = goes_on_lower(page_.primitives(), line.lead, line.last);
    // A short line ending no sentence, alone in its paragraph and filling at most two thirds of
    // the measure, is a head or a label standing apart: the line under it starts a paragraph
    // unless it runs on in lower case, and the head starts one after a sentence's end, whatever
    // its case ("xpcshell (X)").
    const bool head = line_idx + 1 < run_.size() && ends_short(line_idx) && fills_little(line) &&
                      !model::ends_sentence(page_.text_at(line.last));
    // A short line all in bold, ending no sentence, over one without any bold is a head over
    // its text.
    // Where blank lines set the paragraphs apart and line ends are ragged, a sentence ending on
    // a line that falls short of the measure by no more than the ragged edge does ends no
    // paragraph, unless the line is a bold head over plain text, or a blank line, an item or a
    // labelled entry ("Note: ...") follows it.
    auto apart = [&] {
      return fills_little(above) || (above.all_bold && !line.any_bold) ||
             line.top - above.top > line_pitch_ * kPitchTolerance ||
             list::detect_list_prefix(page_.text_at(line.lead)) != list::ListMarker::None ||
             list::detect_definition_prefix(page_.text_at(line.lead)).has_value();
    };
    const bool split =
        (above.all_bold && !line.any_bold && short_end && !sentence_end) ||
        (short_end && sentence_end && (head || (!lower && (!page_.loose() || apart())))) ||
        (short_end && !sentence_end && !lower && para_lines_ == 1 && fills_little(above));
    // A line led by a glyph of its own in another font (a symbol font's bullet) starts an entry
    // of its own; its wrapped lines may hang under its text. A note's label opening a line after
    // a sentence's end starts the next note. A line after a contents or an index entry's page
    // reference starts the next entry.
    if (split || opens_with_glyph(page_.primitives(), line) || ends_entry(page_.primitives(), above) ||
        (sentence_end && opens_with_note_label(page_.primitives(), line)))
      return true;
    return alignment_ == Alignment::Left && splits_at_indent(line_idx, sentence_end, lower);
  }

  // In text set flush left: true when the line's indent starts a paragraph; a line under a
  // hanging first line starts one where the lines come back out.
  bool splits_at_indent(std::size_t line_idx, bool sentence_end, bool lower) {
    const Line& line = run_[line_idx];
    const float indent = kIndentEms * em_;
    if (hanging_)
      return std::abs(line.left - hanging_left_) > indent;
    if (para_lines_ == 1 && clean_start_ && sentence_end && para_left_ - measure_left_ > indent &&
        std::abs(line.left - para_left_) <= kAlignedEms * em_ && line_idx + 1 < run_.size() &&
        run_[line_idx + 1].left < para_left_ - indent) {
      // A one-line paragraph indented from the margin, after a sentence's end: a line at the
      // same indent under it, whose next line goes back to the margin, starts a paragraph.
      return true;
    }
    if (line.left - para_left_ > indent && !page_.pictures().left_of(line)) {
      // A first line whose sentence runs on into lines indented a little hangs over them.
      if (para_lines_ == 1 && (lower || hangs_under_label(*para_head_, line)) &&
          line.left - para_left_ <= kMaxHangingEms * em_) {
        hanging_ = true;
        hanging_left_ = line.left;
        return false;
      }
      return true;
    }
    return false;
  }

  PageParagraphs& page_;
  std::span<const Line> run_;
  float em_ = 0.0f;
  Alignment alignment_ = Alignment::Left;
  float measure_left_ = 0.0f;
  float measure_right_ = 0.0f;
  float line_pitch_ = 0.0f;
  float para_left_ = 0.0f;
  std::size_t para_lines_ = 1;
  // Left edge of the lines under a hanging first line, when the paragraph has one.
  bool hanging_ = false;
  float hanging_left_ = 0.0f;
  // True when the paragraph started the run or after a line ending a sentence.
  bool clean_start_ = true;
  const Line* para_head_ = nullptr;  // the paragraph's first line
};

// True when the run starting with `first` takes up the sentence the run `before` breaks off at the
// foot of its column: `before`, of two lines or more, ends in a line of a column's width
// (kMinColumnLineWidth, not a fragment beside a formula) reaching its right edge that ends no
// sentence, and `first` opens its column (no line stands right over it), and `first`, set in its size, stands higher up the page (the top of the next
// column) and starts in lower case.
bool runs_on_into_column(const PageParagraphs& page, std::span<const Line> before,
                         const Line& first) {
  if (before.size() < 2)
    return false;
  const Line& last = before.back();
  float right = last.right;
  for (const Line& line : before)
    right = std::max(right, line.right);
  return first.top < last.top && !new_size(last, first) &&
         last.right - last.left >= kMinColumnLineWidth && !page.has_line_over(first) &&
         right - last.right <= kAlignedEms * page.edge_em(before) &&
         !model::ends_sentence(page.text_at(last.last)) &&
         model::starts_lower_case(page.text_at(first.lead));
}

}  // namespace

std::string_view ParagraphDetector::name() const {
  return "paragraph";
}

std::vector<DetectedHint> ParagraphDetector::detect(std::span<const model::Primitive> primitives,
                                                    const DetectionContext& context) const {
  const PageLines page = lines_of(primitives);
  if (page.lines.empty())
    return {};
  PageParagraphs paragraphs(primitives, page, context, settings_);
  const std::span<const Line> lines(page.lines);
  std::size_t run_begin = 0;
  std::size_t before_begin = 0;
  for (const std::size_t run_end : paragraphs.cut_runs()) {
    const std::span<const Line> run = lines.subspan(run_begin, run_end - run_begin);
    const bool runs_on =
        run_begin > 0 &&
        runs_on_into_column(paragraphs, lines.subspan(before_begin, run_begin - before_begin),
                            run.front());
    RunSplitter(paragraphs, run).split(runs_on);
    before_begin = run_begin;
    run_begin = run_end;
  }
  return paragraphs.take_hints();
}

std::vector<std::string> ParagraphDetector::validate() {
  std::vector<std::string> messages;
  const Settings defaults;
  if (!(settings_.gap_factor > 0.0f)) {
    messages.push_back(clamped_message("ParagraphDetector", "gap_factor", settings_.gap_factor,
                                       "1.5", "must be > 0.0"));
    settings_.gap_factor = defaults.gap_factor;
  }
  if (!in_unit_range(settings_.confidence)) {
    messages.push_back(clamped_message("ParagraphDetector", "confidence", settings_.confidence,
                                       "0.7", "must be in [0.0, 1.0]"));
    settings_.confidence = defaults.confidence;
  }
  return messages;
}

}  // namespace kivo::structure::detectors

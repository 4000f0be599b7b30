#include "structure/detectors/heading/heading_detector.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/heading/helpers.hpp"
#include "structure/detectors/heading/numbered_heads.hpp"
#include "structure/detectors/settings_check.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "HeadingDetector";
constexpr std::uint8_t kBoldRuleLevel = 2;
constexpr float kCapitalsConfidence = 0.72f;
constexpr float kTitleConfidence = 0.71f;
// A block the rules take for body text after all starts a paragraph with this confidence.
constexpr float kParagraphConfidence = 0.7f;
// The bold rules take no text smaller than this share of the body size (labels of a figure).
constexpr float kMinBoldRuleSize = 0.95f;
// A line goes on with the heading above it only when that heading is set at least this much larger
// than the body, and this share of its letters is set like the heading.
constexpr float kMinHeadingSizeRatio = 1.15f;
constexpr double kMinAlikeShare = 2.0 / 3.0;
// A row of ornaments repeats a unit of at most this many characters.
constexpr std::size_t kMaxOrnamentUnit = 3;

// Share of the histogram at or above a size, answered from suffix sums over the sorted keys.
class SizeShares {
 public:
  explicit SizeShares(const engine::FontHistogram& histogram) : total_(histogram.total) {
    keys_.assign(histogram.counts.begin(), histogram.counts.end());
    std::sort(keys_.begin(), keys_.end());
    at_or_above_.assign(keys_.size() + 1, 0);
    for (std::size_t idx = keys_.size(); idx-- > 0;)
      at_or_above_[idx] = at_or_above_[idx + 1] + keys_[idx].second;
  }

  // The share of recorded sizes whose key is at least this size's key is at most `percentile`,
  // or one text alone is set that large where that share of the histogram rounds to one text (the
  // title of a first page with a few lines under it, before the histogram holds enough text for
  // one to be a tenth of it); never for an empty histogram.
  bool is_rare(float size, float percentile) const {
    if (total_ == 0)
      return false;
    const std::uint32_t key = engine::FontHistogram::size_key(size);
    const auto first = std::lower_bound(
        keys_.begin(), keys_.end(), key,
        [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
    const std::uint64_t count = at_or_above_[static_cast<std::size_t>(first - keys_.begin())];
    if (count == 1 && 2.0 * static_cast<double>(percentile) * static_cast<double>(total_) >= 1.0)
      return true;
    return static_cast<double>(percentile) >=
           static_cast<double>(count) / static_cast<double>(total_);
  }

 private:
  std::uint64_t total_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> keys_;
  std::vector<std::uint64_t> at_or_above_;
};

bool is_capitals_line(const heading::TextCensus& census) {
  return census.chars >= 3 && census.chars <= 60 && !census.has_colon && census.letters > 0 &&
         census.capitals == census.letters;
}

bool is_title_like(const heading::TextCensus& census) {
  return census.chars >= 3 && census.chars <= 50 && census.words <= 6 && !census.has_colon &&
         !census.has_comma && census.last != U'.' && heading::is_upper_start(census.first);
}

// The style that sets a head at the body's size apart from its text, bold aside.
enum class HeadStyle : std::uint8_t { Plain, SmallCapitals, Italic };

HeadStyle head_style(const model::PrimitiveKind::Text& text) {
  if (model::is_small_capitals_font(text.font_name))
    return HeadStyle::SmallCapitals;
  return text.italic ? HeadStyle::Italic : HeadStyle::Plain;
}

// A text primitive of one line as a heading candidate.
struct Piece {
  std::size_t prim_idx = 0;
  std::uint8_t level = kBoldRuleLevel;
  float confidence = 0.0f;  // 0: no candidate
  bool minor = false;       // no letter: does not decide the line
  bool short_word = false;  // letters, but too few characters to be a candidate ("to", "of")
  std::size_t letters = 0;
  float size = 0.0f;
  bool bold = false;
  // A candidate only as a numbered head in small capitals: its line must open with a section label.
  bool styled_head = false;
  HeadStyle style = HeadStyle::Plain;
};

// True when the piece is set like the heading piece `lead` (a short word of a title such as "in"
// is no candidate by itself).
bool set_like(const Piece& piece, const Piece& lead) {
  return piece.bold == lead.bold && std::fabs(piece.size - lead.size) < 0.5f &&
         (!lead.styled_head || piece.style == lead.style);
}

// True when `box` stands apart from `last`, the piece before it on its line: more than a line's
// height of white between them, far wider than a space between words.
bool stands_apart(const model::BoundingBox& last, const model::BoundingBox& box) {
  return box.x - (last.x + last.width) > std::max(last.height, box.height);
}

// True when the line `below` stands right under the line `above`: less than half its height of
// white between them (the lines of one block).
bool stacked_under(const model::BoundingBox& above, const model::BoundingBox& below) {
  return below.y - (above.y + above.height) < 0.5f * below.height &&
         below.y + 0.5f * below.height > above.y + above.height;
}

// The text after a leading section number ("2", "3.1", "4.") and the space after it; the whole
// text when it starts otherwise.
std::string_view after_section_number(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.'))
    ++pos;
  if (pos == start || pos >= text.size() || text[pos] != ' ' || text[start] == '.')
    return text;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  return text.substr(pos);
}

// True for text without a letter: a raised marker, a comma between names, a section number.
bool is_minor(const heading::TextCensus& census) {
  return census.letters == 0;
}

// True for a row of ornaments: its characters, spaces aside, repeat a unit of at most
// kMaxOrnamentUnit characters at least three times ("kikikikik" as a dingbat font's glyphs read,
// "* * * *", "xyxyxyxy").
bool is_ornament_row(std::string_view text) {
  std::vector<char32_t> chars;
  for (const char32_t ch : model::decode_utf8(text)) {
    if (!model::is_white_space(ch))
      chars.push_back(ch);
  }
  for (std::size_t unit = 1; unit <= kMaxOrnamentUnit; ++unit) {
    if (chars.size() < 3 * unit)
      break;
    bool repeats = true;
    for (std::size_t idx = unit; idx < chars.size() && repeats; ++idx)
      repeats = chars[idx] == chars[idx % unit];
    if (repeats)
      return true;
  }
  return false;
}

bool is_letter(char32_t ch) {
  return u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_ALPHABETIC) != 0;
}

// True for a word of a name: letters, perhaps joined by a hyphen or an apostrophe, or one capital
// with a full stop (an initial); a raised marker's digits or signs after it aside ("Lee1",
// "Roe\u2217").
bool is_name_word(std::string_view word) {
  const std::vector<char32_t> chars = model::decode_utf8(word);
  std::size_t end = chars.size();
  while (end > 0 && !is_letter(chars[end - 1]) && chars[end - 1] != U'.')
    --end;
  std::size_t letters = 0;
  for (std::size_t idx = 0; idx < end; ++idx) {
    const char32_t ch = chars[idx];
    if (is_letter(ch)) {
      ++letters;
    } else if (ch == U'.') {
      if (idx + 1 != end)
        return false;
    } else if (ch != U'-' && ch != U'\'' && ch != U'\u2019') {
      return false;
    }
  }
  if (letters == 0 || !heading::is_upper_start(chars.front()))
    return false;
  return letters > 1 || (end == 2 && chars[1] == U'.');
}

// True for a line of several names ("Ann Lee*, Bob Roe*", "Ann B. Lee    Bob Roe"): two or more
// parts, each of two to four name words. Parts are split by commas, "and" and "&", or else by a
// run of spaces, a middle dot, bullet, bar or semicolon (`line` holds a semicolon wherever its
// pieces stand apart); names split only that way are not in capitals, as a row of heads can be.
bool is_name_list(std::string_view listed) {
  std::string line(listed);
  std::size_t joined = 0;
  auto split_at = [&](std::string_view joiner) {
    for (std::size_t at = line.find(joiner); at != std::string::npos; at = line.find(joiner, at)) {
      line.replace(at, joiner.size(), " ; ");
      ++joined;
    }
  };
  split_at(" and ");
  split_at(" & ");
  const bool in_words = joined > 0 || line.find(',') != std::string::npos;
  for (const std::string_view joiner : {std::string_view("  "), std::string_view("\u00b7"),
                                        std::string_view("\u2022"), std::string_view("|")})
    split_at(joiner);
  std::replace(line.begin(), line.end(), ';', ',');
  std::size_t parts = 0;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    std::size_t words = 0;
    bool names = true;
    std::size_t pos = start;
    while (pos < comma) {
      while (pos < comma && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
      if (pos >= comma)
        break;
      std::size_t end = pos;
      while (end < comma && line[end] != ' ' && line[end] != '\t')
        ++end;
      const std::string_view word = std::string_view(line).substr(pos, end - pos);
      const heading::TextCensus census = heading::census_of(word);
      if (census.letters > 0) {
        ++words;
        names = names && is_name_word(word) &&
                (in_words || census.letters == 1 || census.capitals < census.letters);
      }
      pos = end;
    }
    if (words > 0) {
      if (words < 2 || words > 4 || !names)
        return false;
      ++parts;
    }
    start = comma + 1;
  }
  return parts >= 2;
}

// The heading font sizes of the document so far and of this page, mapped to levels: the same size
// keeps its level from page to page.
std::vector<heading::LevelEntry> page_levels(std::span<const model::Primitive> primitives,
                                             const engine::FontHistogram& histogram,
                                             const SizeShares& shares, float threshold,
                                             float percentile) {
  std::vector<float> heading_sizes;
  auto add_size = [&](float size) {
    if (size >= threshold && shares.is_rare(size, percentile))
      heading_sizes.push_back(size);
  };
  for (const auto& [key, count] : histogram.counts) {
    if (count > 0)
      add_size(static_cast<float>(key) / 10.0f);
  }
  for (const model::Primitive& primitive : primitives) {
    if (const model::PrimitiveKind::Text* text = primitive.text())
      add_size(text->font_size);
  }
  return heading::level_map_of(std::move(heading_sizes));
}

// What the per-piece rules read: the settings, the body size and the page's levels.
struct PieceRules {
  const HeadingDetector::Settings& settings;
  const SizeShares& shares;
  float body_size = 0.0f;
  float threshold = 0.0f;
  std::span<const heading::LevelEntry> levels;

  // A piece in body size set in small capitals or in italics, its words shaped like a title after a
  // section label when it has one ("III. Related Work", "A. Noise calibration" in a paper's section
  // style); the line judge takes it only on a line of that style that opens with a section label.
  bool styled_head_rules(const model::PrimitiveKind::Text& text,
                         const heading::TextCensus& census) const {
    if (text.bold || text.font_size < body_size * kMinBoldRuleSize ||
        head_style(text) == HeadStyle::Plain)
      return false;
    const std::string_view trimmed = model::trim(text.content);
    const std::size_t label = heading::section_label_length(trimmed);
    return label == 0 ? is_title_like(census)
                      : is_title_like(heading::census_of(trimmed.substr(label)));
  }

  // One primitive as a heading candidate.
  Piece decide(std::size_t prim_idx, const model::PrimitiveKind::Text& text) const {
    Piece piece;
    piece.prim_idx = prim_idx;
    piece.size = text.font_size;
    piece.bold = text.bold;
    piece.style = head_style(text);
    const heading::TextCensus census = heading::census_of(text.content);
    piece.minor = is_minor(census);
    piece.short_word = !piece.minor && census.chars < settings.min_chars;
    piece.letters = census.letters;
    if (census.chars < settings.min_chars || census.chars > settings.max_chars)
      return piece;
    if (census.chars > 0 && 5 * census.letters < 2 * census.chars)  // under 40 % letters
      return piece;
    const bool size_heading =
        text.font_size >= threshold && shares.is_rare(text.font_size, settings.percentile);
    const bool bold_rules = text.bold && text.font_size >= body_size * kMinBoldRuleSize;
    // The bold rules judge a numbered head ("2 Methods") by its words.
    const std::string_view words = after_section_number(text.content);
    const heading::TextCensus titled =
        words.size() == text.content.size() ? census : heading::census_of(words);
    if (size_heading) {
      piece.level = heading::level_for(levels, text.font_size);
      piece.confidence = text.bold ? settings.bold_confidence : settings.plain_confidence;
    } else if (bold_rules && is_capitals_line(titled)) {
      piece.confidence = kCapitalsConfidence;
    } else if (bold_rules && is_title_like(titled)) {
      piece.confidence = kTitleConfidence;
    } else if (styled_head_rules(text, census)) {
      piece.confidence = kTitleConfidence;
      piece.styled_head = true;
    }
    return piece;
  }
};

bool all_set_like(const std::vector<Piece>& pieces, const Piece& like) {
  return !pieces.empty() && std::all_of(pieces.begin(), pieces.end(),
                                        [&](const Piece& piece) { return set_like(piece, like); });
}

// Decides the page line by line: a heading is a line whose every piece with letters is a candidate
// (a bold label starting a caption is no heading), and not a line of names, a date, a notice or a
// row of ornaments.
class LineJudge {
 public:
  LineJudge(std::span<const model::Primitive> primitives, const PieceRules& rules)
      : primitives_(primitives), rules_(rules) {}

  // Adds the unhinted text primitive at `prim_idx` to the current line, closing the line first
  // when the primitive starts a new one.
  void add(std::size_t prim_idx, const model::PrimitiveKind::Text& text) {
    const model::Primitive& primitive = primitives_[prim_idx];
    if (line_box_ != nullptr && !model::share_a_line(*line_box_, primitive.bbox))
      close_line();
    if (line_box_ == nullptr)
      line_box_ = &primitive.bbox;
    if (!line_text_.empty()) {
      line_text_ += ' ';
      names_text_ += stands_apart(*last_box_, primitive.bbox) ? " ; " : " ";
    }
    line_text_ += text.content;
    names_text_ += text.content;
    last_box_ = &primitive.bbox;
    line_span_ = line_span_ ? model::box_union(*line_span_, primitive.bbox) : primitive.bbox;
    line_.push_back(rules_.decide(prim_idx, text));
  }

  // Decides the current line and starts an empty one.
  void close_line() {
    if (line_.empty())
      return;
    const auto lead = std::find_if(line_.begin(), line_.end(),
                                   [](const Piece& piece) { return piece.confidence > 0.0f; });
    const std::size_t hints_before = hints_.size();
    bool heading = is_heading_line(lead);
    if (heading) {
      take_heading_line(*lead);
    } else if (continues_heading()) {
      heading = true;
      const Piece above = *above_lead_;
      take_heading_line(above);
    } else {
      push_run_in_head();
      hold_or_drop_short_line();
    }
    keep_line(lead == line_.end(), heading, !heading && hints_.size() > hints_before);
    line_.clear();
    line_text_.clear();
    names_text_.clear();
    line_box_ = nullptr;
    last_box_ = nullptr;
    line_span_.reset();
  }

  std::vector<DetectedHint> take_hints() { return std::move(hints_); }
  // The lines closed so far, in reading order.
  std::vector<heading::JudgedLine> take_lines() { return std::move(lines_); }

 private:
  // Keeps the closed line for the numbered-head pass: `no_candidate` when no piece is a candidate.
  void keep_line(bool no_candidate, bool heading, bool run_in_head) {
    heading::JudgedLine line;
    // The pieces of a line are primitives in a row: any other primitive closes the line.
    line.first_prim = line_.front().prim_idx;
    line.end_prim = line_.back().prim_idx + 1;
    // The text is read on a heading line, on the line after one and on a line led by a digit.
    const bool after_heading = !lines_.empty() && lines_.back().heading;
    const std::string_view opening = model::trim_start(line_text_);
    if (heading || run_in_head || after_heading ||
        (!opening.empty() && opening.front() >= '0' && opening.front() <= '9'))
      line.text = line_text_;
    line.span = *line_span_;
    line.heading = heading;
    line.run_in_head = run_in_head;
    line.size = line_.front().size;
    line.bold = line_.front().bold;
    line.one_style = std::all_of(line_.begin(), line_.end(), [&](const Piece& piece) {
      return piece.minor || set_like(piece, line_.front());
    });
    line.body_set = no_candidate && std::all_of(line_.begin(), line_.end(), [&](const Piece& piece) {
                      return piece.size >= rules_.body_size * kMinBoldRuleSize;
                    });
    lines_.push_back(std::move(line));
  }

  bool is_heading_line(std::vector<Piece>::const_iterator lead) const {
    if (lead != line_.end() && lead->styled_head &&
        heading::section_label_length(model::trim(line_text_)) == 0)
      return false;
    const bool all_heading =
        lead != line_.end() && std::all_of(line_.begin(), line_.end(), [&](const Piece& piece) {
          // A piece taken for its style alone counts only on a line led in that style.
          const bool candidate =
              piece.confidence > 0.0f && (!piece.styled_head || piece.style == lead->style);
          return piece.minor || candidate || set_like(piece, *lead);
        });
    return all_heading && !is_name_list(names_text_) && !heading::is_date_line(line_text_) &&
           !heading::is_notice_line(line_text_) && !is_ornament_row(line_text_);
  }

  // True when the line goes on with the bold heading line right above it: stacked under it with
  // no more white than line spacing, in the heading's weight, most of its letters set like the
  // heading (a word set smaller for effect aside), the heading set larger than the body and not
  // ending in a colon. Such a line is part of the heading whatever its words ("awesomeness
  // that ..." under "This page is made of").
  bool continues_heading() const {
    if (!above_lead_ || !above_lead_->bold || !line_span_ ||
        !stacked_under(above_box_, *line_span_) ||
        above_lead_->size < rules_.body_size * kMinHeadingSizeRatio)
      return false;
    // A line ending in a colon introduces what follows ("... by Origin:" over "2005 and 2010").
    const std::string_view above =
        lines_.empty() ? std::string_view() : model::trim(lines_.back().text);
    if (above.empty() || above.back() == ':')
      return false;
    // A line of short words only is held until a heading line follows it (hold_or_drop_short_line).
    if (std::all_of(line_.begin(), line_.end(), [](const Piece& piece) { return piece.short_word; }))
      return false;
    std::size_t letters = 0;
    std::size_t alike = 0;
    for (const Piece& piece : line_) {
      if (piece.bold != above_lead_->bold)
        return false;
      letters += piece.letters;
      alike += set_like(piece, *above_lead_) ? piece.letters : 0;
    }
    return letters > 0 && kMinAlikeShare * static_cast<double>(letters) <=
                              static_cast<double>(alike);
  }

  // A heading line: the short line held above it joins when set alike right over it, and a
  // section number, a marker or a short word on the heading's line belongs to the heading.
  void take_heading_line(const Piece& lead) {
    if (!held_.empty() && all_set_like(held_, lead) && stacked_under(held_box_, *line_span_))
      push_hints(held_, lead);
    held_.clear();
    push_hints(line_, lead);
    above_lead_ = lead;
    above_box_ = *line_span_;
  }

  // A heading set on several lines of one style may hold a line of short words only ("to" in
  // "From Harbour / to / Harvest"): held while the heading line above stands, it belongs to the
  // heading when a heading line set alike follows right under it.
  void hold_or_drop_short_line() {
    if (above_lead_ && held_.empty() && line_span_ && all_set_like(line_, *above_lead_) &&
        std::all_of(line_.begin(), line_.end(),
                    [](const Piece& piece) { return piece.short_word; }) &&
        stacked_under(above_box_, *line_span_)) {
      held_ = line_;
      held_box_ = *line_span_;
    } else {
      above_lead_.reset();
      held_.clear();
    }
  }

  void push_hints(const std::vector<Piece>& pieces, const Piece& lead) {
    for (const Piece& piece : pieces) {
      const Piece& hint = piece.confidence > 0.0f ? piece : lead;
      hints_.push_back(
          DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Heading{hint.level},
                                                           hint.confidence, kHintDetector),
                       piece.prim_idx});
    }
  }

  // A run-in head: bold pieces in one size opening the line, led by a subsection number and
  // shaped like a title ("4.1 Nesting Algorithm." then the paragraph's text in the regular
  // weight), is a heading of the level under its section; the text after it is not.
  void push_run_in_head() {
    const model::PrimitiveKind::Text* first = primitives_[line_.front().prim_idx].text();
    if (line_.size() < 2 || !first->bold ||
        first->font_size < rules_.body_size * kMinBoldRuleSize ||
        heading::subsection_number_length(model::trim(first->content)) == 0)
      return;
    std::size_t end = 0;
    std::string head;
    while (end < line_.size() && line_[end].bold &&
           std::fabs(line_[end].size - first->font_size) < 0.5f) {
      if (!head.empty())
        head += ' ';
      head += primitives_[line_[end].prim_idx].text()->content;
      ++end;
    }
    if (end == line_.size())
      return;
    std::string_view words = model::trim(head);
    words = model::trim(words.substr(heading::subsection_number_length(words)));
    if (!words.empty() && (words.back() == '.' || words.back() == ':'))
      words.remove_suffix(1);
    const heading::TextCensus census = heading::census_of(words);
    if (!is_title_like(census) && !is_capitals_line(census))
      return;
    for (std::size_t idx = 0; idx < end; ++idx) {
      hints_.push_back(
          DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Heading{kBoldRuleLevel},
                                                           kTitleConfidence, kHintDetector),
                       line_[idx].prim_idx});
    }
  }

  std::span<const model::Primitive> primitives_;
  const PieceRules& rules_;
  std::vector<DetectedHint> hints_;
  std::vector<Piece> line_;
  std::string line_text_;
  std::string names_text_;  // the line's text with a semicolon between pieces standing apart
  const model::BoundingBox* line_box_ = nullptr;
  const model::BoundingBox* last_box_ = nullptr;
  std::optional<model::BoundingBox> line_span_;  // the whole line's box
  std::optional<Piece> above_lead_;              // the lead of the heading line just closed
  model::BoundingBox above_box_;
  std::vector<Piece> held_;
  model::BoundingBox held_box_;
  std::vector<heading::JudgedLine> lines_;
};

// A block of heading lines of at least this many words that ends a sentence, or holds the end of
// one, is a paragraph set large.
constexpr std::size_t kMinProseWords = 16;

// True for a line of one person's name ("Mohamed El Morabity"): two to four name words, not all
// in capitals.
bool is_one_name(std::string_view line) {
  const heading::TextCensus census = heading::census_of(line);
  if (census.words < 2 || census.words > 4 || census.capitals == census.letters)
    return false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    if (end > pos && !is_name_word(line.substr(pos, end - pos)))
      return false;
    pos = end + 1;
  }
  return true;
}

// True when `lower` stands under `upper` with less than this many of its heights of white
// between: the lines of an author's block (a name, an address set apart from the judge by a
// link, a date).
constexpr float kMaxAuthorBlockGap = 2.5f;

bool close_under(const model::BoundingBox& upper, const model::BoundingBox& lower) {
  const float gap = lower.y - (upper.y + upper.height);
  return gap > -0.5f * lower.height && gap < kMaxAuthorBlockGap * lower.height;
}

// The end of the block of heading lines stacked in one size that starts at `first`.
std::size_t heading_block_end(std::span<const heading::JudgedLine> lines, std::size_t first) {
  std::size_t end = first + 1;
  while (end < lines.size() && lines[end].heading &&
         stacked_under(lines[end - 1].span, lines[end].span) &&
         std::fabs(lines[end].size - lines[first].size) < 0.5f)
    ++end;
  return end;
}

// True when a line of the block [first, end) leaves its statement open: it ends in a semicolon, or
// in a colon with the next line of the block giving the value it introduces, one word in small
// letters ("For more information:" over "ibm.com/redbooks"). A head names what follows; it does
// not run on into it (a title going on after a colon in words is still a title).
bool leaves_statement_open(std::span<const heading::JudgedLine> lines, std::size_t first,
                           std::size_t end) {
  for (std::size_t idx = first; idx < end; ++idx) {
    const std::string_view text = model::trim(lines[idx].text);
    if (text.empty())
      continue;
    if (text.back() == ';')
      return true;
    if (text.back() == ':' && idx + 1 < end) {
      const std::string_view value = model::trim(lines[idx + 1].text);
      if (model::starts_lower_case(value) && model::word_count(value) == 1)
        return true;
    }
  }
  return false;
}

// True when the lines start at one left edge: less than half a line's height apart.
bool same_left_edge(const heading::JudgedLine& one, const heading::JudgedLine& other) {
  return std::fabs(one.span.x - other.span.x) < 0.5f * std::max(one.span.height, other.span.height);
}

// True when `line` opens in the style of the heading line `head`.
bool led_like(const heading::JudgedLine& line, const heading::JudgedLine& head) {
  return line.bold == head.bold && std::fabs(line.size - head.size) < 0.5f;
}

// True when `line` is a label with its clause after it: no heading, opened in the style of the
// heading line `head`, then going on in another style.
bool labels_a_clause(const heading::JudgedLine& line, const heading::JudgedLine& head) {
  return !line.heading && !line.one_style && led_like(line, head);
}

// True when `line` stands wholly above `head`'s middle, or wholly under it when `under`.
bool apart_from(const heading::JudgedLine& line, const heading::JudgedLine& head, bool under) {
  const float middle = head.span.y + 0.5f * head.span.height;
  return under ? line.span.y >= middle : line.span.y + line.span.height <= middle;
}

// The bold heading lines (indices into `lines`) that are labels of a column of labels: the
// nearest lines above and under one that start at its left edge open in its style, and one of
// them labels a clause (the statement lines of a syntax figure, each in bold, most with a clause
// after it in another style). The lines are grouped by left edge, each group read from the top.
std::vector<std::size_t> labels_among_labels(std::span<const heading::JudgedLine> lines) {
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return lines[a].span.x < lines[b].span.x;
  });
  std::vector<std::size_t> labels;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first + 1;
    while (end < order.size() && same_left_edge(lines[order[end - 1]], lines[order[end]]))
      ++end;
    const auto group_begin = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto group_end = order.begin() + static_cast<std::ptrdiff_t>(end);
    std::sort(group_begin, group_end, [&](std::size_t a, std::size_t b) {
      return lines[a].span.y < lines[b].span.y;
    });
    for (std::size_t pos = first; pos < end; ++pos) {
      const heading::JudgedLine& head = lines[order[pos]];
      if (!head.heading || !head.bold)
        continue;
      std::size_t up = pos;
      while (up > first && !apart_from(lines[order[up - 1]], head, false))
        --up;
      std::size_t down = pos + 1;
      while (down < end && !apart_from(lines[order[down]], head, true))
        ++down;
      if (up == first || down == end)
        continue;
      const heading::JudgedLine& above = lines[order[up - 1]];
      const heading::JudgedLine& under = lines[order[down]];
      if (led_like(above, head) && led_like(under, head) &&
          (labels_a_clause(above, head) || labels_a_clause(under, head)))
        labels.push_back(order[pos]);
    }
    first = end;
  }
  return labels;
}

// The heading blocks read as a run of separate points: two or more blocks of at least two lines
// each, set alike at one left edge, each right after the one before with a blank line's white
// between them and nothing else (bold blurbs down a cover's margin, each wrapped over its lines).
// Returns the end of the run that starts with the block [first, end), `first` when it is none.
std::size_t point_run_end(std::span<const heading::JudgedLine> lines, std::size_t first,
                          std::size_t end) {
  std::size_t blocks = 1;
  std::size_t run_end = end;
  std::size_t last_first = first;
  while (run_end < lines.size() && lines[run_end].heading && run_end - last_first >= 2) {
    const heading::JudgedLine& above = lines[run_end - 1];
    const heading::JudgedLine& next = lines[run_end];
    const float gap = next.span.y - (above.span.y + above.span.height);
    if (next.bold != lines[first].bold || std::fabs(next.size - lines[first].size) >= 0.5f ||
        !same_left_edge(next, lines[first]) || gap > 2.0f * next.span.height ||
        stacked_under(above.span, next.span))
      break;
    const std::size_t next_end = heading_block_end(lines, run_end);
    if (next_end - run_end < 2)
      break;
    last_first = run_end;
    run_end = next_end;
    ++blocks;
  }
  return blocks >= 2 ? run_end : first;
}

// Drops the hints of heading lines that are body text after all, and marks them no heading: the
// heading lines of a block of lines stacked in one size whose heading text reads as prose (a
// paragraph set large: many words, a sentence ended), a block that leaves its statement open, a
// run of blocks that are separate points, a label among labels, and a name right over an e-mail
// address or a date (the author line under a title). The paragraph rules leave lines set large to
// these rules, so a dropped block, point or label starts a paragraph of its own: its first
// primitive is added to `paragraph_starts`.
void drop_body_lines(std::vector<heading::JudgedLine>& lines, std::vector<DetectedHint>& hints,
                     std::vector<std::size_t>& paragraph_starts) {
  std::vector<std::size_t> dropped;  // primitive indices
  auto drop = [&](heading::JudgedLine& line) {
    line.heading = false;
    for (std::size_t prim_idx = line.first_prim; prim_idx < line.end_prim; ++prim_idx)
      dropped.push_back(prim_idx);
  };
  for (std::size_t first = 0; first < lines.size();) {
    if (!lines[first].heading) {
      ++first;
      continue;
    }
    const std::size_t end = heading_block_end(lines, first);
    const std::size_t run_end = point_run_end(lines, first, end);
    const bool body = leaves_statement_open(lines, first, end) || run_end != first;
    const std::size_t next = std::max(end, run_end);
    for (std::size_t block = first; body && block < next; block = heading_block_end(lines, block))
      paragraph_starts.push_back(lines[block].first_prim);
    for (std::size_t idx = first; body && idx < next; ++idx)
      drop(lines[idx]);
    first = next;
  }
  for (const std::size_t idx : labels_among_labels(lines)) {
    paragraph_starts.push_back(lines[idx].first_prim);
    drop(lines[idx]);
  }
  for (std::size_t first = 0; first < lines.size();) {
    std::size_t end = first + 1;
    while (end < lines.size() && stacked_under(lines[end - 1].span, lines[end].span) &&
           std::fabs(lines[end].size - lines[first].size) < 0.5f)
      ++end;
    std::string heading_text;
    for (std::size_t idx = first; idx < end; ++idx) {
      if (lines[idx].heading)
        heading_text.append(heading_text.empty() ? "" : " ").append(lines[idx].text);
    }
    const std::string_view text = model::trim(heading_text);
    if (model::word_count(text) >= kMinProseWords &&
        (text.back() == '.' || heading::has_inner_sentence(text))) {
      for (std::size_t idx = first; idx < end; ++idx) {
        if (lines[idx].heading)
          drop(lines[idx]);
      }
    }
    first = end;
  }
  for (std::size_t idx = 0; idx + 1 < lines.size(); ++idx) {
    const std::string_view below = lines[idx + 1].text;
    if (lines[idx].heading && is_one_name(model::trim(lines[idx].text)) &&
        close_under(lines[idx].span, lines[idx + 1].span) &&
        (below.find('@') != std::string_view::npos || heading::is_date_line(below)))
      drop(lines[idx]);
  }
  if (dropped.empty())
    return;
  std::sort(dropped.begin(), dropped.end());
  std::erase_if(hints, [&](const DetectedHint& hint) {
    return std::binary_search(dropped.begin(), dropped.end(), hint.primitive_index);
  });
}

}  // namespace

std::string_view HeadingDetector::name() const {
  return "heading";
}

std::vector<DetectedHint> HeadingDetector::detect(std::span<const model::Primitive> primitives,
                                                  const DetectionContext& context) const {
  const std::optional<float> body_size = context.font_histogram.body_font_size();
  if (!body_size)
    return {};
  const SizeShares shares(context.font_histogram);
  const float threshold = *body_size * settings_.min_size_ratio;
  const std::vector<heading::LevelEntry> levels =
      page_levels(primitives, context.font_histogram, shares, threshold, settings_.percentile);
  const PieceRules rules{settings_, shares, *body_size, threshold, levels};
  LineJudge judge(primitives, rules);
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !primitive.hints.empty())
      judge.close_line();
    else
      judge.add(prim_idx, *text);
  }
  judge.close_line();
  std::vector<DetectedHint> hints = judge.take_hints();
  std::vector<heading::JudgedLine> lines = judge.take_lines();
  std::vector<std::size_t> paragraph_starts;
  drop_body_lines(lines, hints, paragraph_starts);
  for (const std::size_t prim_idx : paragraph_starts) {
    hints.push_back(
        DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Paragraph{},
                                                         kParagraphConfidence, kHintDetector),
                     prim_idx});
  }
  // Numbered heads set like the body, which their numbers' sequence confirms.
  for (const std::size_t line_idx :
       heading::numbered_body_heads(lines, context.numbering, context.page)) {
    for (std::size_t prim_idx = lines[line_idx].first_prim; prim_idx < lines[line_idx].end_prim;
         ++prim_idx) {
      hints.push_back(
          DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Heading{kBoldRuleLevel},
                                                           kTitleConfidence, kHintDetector),
                       prim_idx});
    }
  }
  std::stable_sort(hints.begin(), hints.end(), [](const DetectedHint& a, const DetectedHint& b) {
    return a.primitive_index < b.primitive_index;
  });
  return hints;
}

std::vector<std::string> HeadingDetector::validate() {
  std::vector<std::string> messages;
  if (!(settings_.percentile > 0.0f && settings_.percentile <= 1.0f)) {
    messages.push_back(clamped_message("HeadingDetector", "percentile", settings_.percentile,
                                       "0.10", "must be in (0.0, 1.0]"));
    settings_.percentile = 0.1f;
  }
  if (!(settings_.min_size_ratio >= 1.0f)) {
    messages.push_back(clamped_message("HeadingDetector", "min_size_ratio",
                                       settings_.min_size_ratio, "1.0", "must be >= 1.0"));
    settings_.min_size_ratio = 1.0f;
  }
  if (!in_unit_range(settings_.bold_confidence)) {
    messages.push_back(clamped_message("HeadingDetector", "bold_confidence",
                                       settings_.bold_confidence, "0.8", "must be in [0.0, 1.0]"));
    settings_.bold_confidence = 0.8f;
  }
  if (!in_unit_range(settings_.plain_confidence)) {
    messages.push_back(clamped_message("HeadingDetector", "plain_confidence",
                                       settings_.plain_confidence, "0.5", "must be in [0.0, 1.0]"));
    settings_.plain_confidence = 0.5f;
  }
  return messages;
}

}  // namespace kivo::structure::detectors

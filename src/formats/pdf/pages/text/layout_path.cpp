#include "formats/pdf/pages/text/layout_path.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/pages/fonts.hpp"
#include "formats/pdf/pages/text/clustering.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "formats/pdf/pages/text/turned_runs.hpp"
#include "formats/pdf/pages/text/word_gaps.hpp"
#include "model/bidi_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::pages::text::layout_path {
namespace {

bool span_is_bold(const engine::FontInfo& font) {
  if (fonts::is_non_bold_font(font.name))
    return false;
  const auto weight = font.weight;
  return fonts::is_bold_font(font.name) || weight == 600 || weight == 700 || weight == 800 ||
         weight == 900;
}

model::BoundingBox union_box(const std::vector<model::CharPosition>& positions) {
  float x0 = positions.front().bbox.x;
  float y0 = positions.front().bbox.y;
  float x1 = x0 + positions.front().bbox.width;
  float y1 = y0 + positions.front().bbox.height;
  for (const model::CharPosition& pos : positions) {
    x0 = std::min(x0, pos.bbox.x);
    y0 = std::min(y0, pos.bbox.y);
    x1 = std::max(x1, pos.bbox.x + pos.bbox.width);
    y1 = std::max(y1, pos.bbox.y + pos.bbox.height);
  }
  return model::BoundingBox{x0, y0, x1 - x0, y1 - y0};
}

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The gap from one character's advance to the next one's origin along the baseline, in ems of
// the earlier character; NaN where no word break can be (word_gaps::may_break_between).
float along_gap_em(const engine::TextChar& prev, const engine::TextChar& next) {
  if (!word_gaps::may_break_between(prev.unicode, next.unicode))
    return std::numeric_limits<float>::quiet_NaN();
  const double angle = static_cast<double>(prev.rotation) * kDegToRad;
  const double along = (next.origin_x - prev.origin_x) * std::cos(angle) +
                       (next.origin_y - prev.origin_y) * std::sin(angle) - prev.advance;
  const double em = std::max(static_cast<double>(prev.font_size), 1.0);
  return static_cast<float>(along / em);
}

// The span's text with a space wherever a gap between its characters marks a word break (none up
// to `letter_spacing_em`, the widest gap its spans were joined at), and a position per character
// (the inserted spaces included, boxed over their gap).
std::string spaced_text(std::span<const engine::TextChar> chars, const model::PageDimensions& dims,
                        std::vector<model::CharPosition>& positions,
                        float letter_spacing_em = 0.0f) {
  std::vector<float> gaps_em(chars.size(), std::numeric_limits<float>::quiet_NaN());
  for (std::size_t idx = 1; idx < chars.size(); ++idx)
    gaps_em[idx] = along_gap_em(chars[idx - 1], chars[idx]);
  std::vector<bool> breaks = word_gaps::word_breaks(gaps_em);
  for (std::size_t idx = 1; idx < chars.size(); ++idx)
    breaks[idx] = breaks[idx] && !(gaps_em[idx] <= letter_spacing_em);
  std::string text;
  const auto box_of = [&dims](const engine::Box& box) {
    return dims.normalize_bbox(true, static_cast<float>(box.x), static_cast<float>(box.y),
                               static_cast<float>(box.width), static_cast<float>(box.height));
  };
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    if (breaks[idx]) {
      const engine::Box& prev = chars[idx - 1].box;
      const engine::Box& next = chars[idx].box;
      const double left = prev.x + prev.width;
      const double right = std::max(next.x, left);
      positions.push_back(
          model::CharPosition{U' ', box_of(engine::Box{left, prev.y, right - left, prev.height})});
      append_utf8(text, U' ');
    }
    const char32_t ch = model::drawn_reading(
        chars[idx].unicode,
        idx + 1 < chars.size() && !breaks[idx + 1] ? chars[idx + 1].unicode : U'\0');
    positions.push_back(model::CharPosition{ch, box_of(chars[idx].box)});
    append_utf8(text, ch);
  }
  return text;
}

// True when two characters sit on one baseline of unturned text, in one style.
bool same_line_and_style(const engine::TextChar& prev, const engine::TextChar& next) {
  const double em = std::max(static_cast<double>(prev.font_size), 1.0);
  return std::fabs(prev.rotation) < 1.0f && std::fabs(next.rotation) < 1.0f &&
         prev.font == next.font && prev.font_size == next.font_size &&
         prev.marked_content == next.marked_content && prev.fill == next.fill &&
         prev.invisible == next.invisible && std::fabs(next.origin_y - prev.origin_y) <= 0.2 * em;
}

// True when the gap before chars[idx], between two letters or digits of one line and style, the
// later up to an em further along, is letter spacing by the rule the layout text reads words with
// (word_gaps::breaks_before over the gaps of the line around it).
bool letter_spaced(std::span<const engine::TextChar> chars, std::size_t idx) {
  const auto alnum = [](char32_t ch) { return u_isalnum(static_cast<UChar32>(ch)) != 0; };
  const engine::TextChar& prev = chars[idx - 1];
  const engine::TextChar& next = chars[idx];
  const float gap = along_gap_em(prev, next);
  if (!alnum(prev.unicode) || !alnum(next.unicode) ||
      !word_gaps::may_break_between(prev.unicode, next.unicode) ||
      !same_line_and_style(prev, next) || !(gap >= 0.0f && gap <= 1.0f)) {
    return false;
  }
  constexpr std::size_t kWindow = word_gaps::kSpacingWindow;
  const std::size_t first = idx > kWindow + 1 ? idx - kWindow - 1 : 0;
  const std::size_t last = std::min(chars.size() - 1, idx + kWindow);
  std::array<float, 2 * kWindow + 2> gaps{};
  gaps.fill(std::numeric_limits<float>::quiet_NaN());
  const auto gap_at = [&](std::size_t at) {
    if (!same_line_and_style(chars[at - 1], chars[at]))
      return false;
    gaps[at - first] = along_gap_em(chars[at - 1], chars[at]);
    return true;
  };
  for (std::size_t at = idx; at > first && gap_at(at); --at) {
  }
  for (std::size_t at = idx + 1; at <= last && gap_at(at); ++at) {
  }
  return !word_gaps::breaks_before(std::span<const float>(gaps.data(), last - first + 1),
                                   idx - first);
}

// The page's spans with neighbours that letter spacing alone set apart joined again: the
// reading library ends a span at a gap wider than a fifth of an em, which tracked letters whose
// gaps vary with their shapes or kerning may leave.
struct JoinedSpan {
  engine::TextSpan span;
  float letter_spacing_em = 0.0f;  // the widest gap it was joined at
};

std::vector<JoinedSpan> joined_letter_spacing(const engine::PageContent& page) {
  std::vector<JoinedSpan> out;
  out.reserve(page.spans.size());
  for (const engine::TextSpan& span : page.spans) {
    if (!out.empty()) {
      engine::TextSpan& last = out.back().span;
      const std::size_t end = std::size_t{last.first_char} + last.char_count;
      if (end == span.first_char && end < page.chars.size() && last.char_count > 0 &&
          letter_spaced(page.chars, end)) {
        out.back().letter_spacing_em = std::max(out.back().letter_spacing_em,
                                                along_gap_em(page.chars[end - 1], page.chars[end]));
        last.char_count += span.char_count;
        last.text += span.text;
        last.box =
            engine::Box{std::min(last.box.x, span.box.x), std::min(last.box.y, span.box.y),
                        std::max(last.box.x + last.box.width, span.box.x + span.box.width) -
                            std::min(last.box.x, span.box.x),
                        std::max(last.box.y + last.box.height, span.box.y + span.box.height) -
                            std::min(last.box.y, span.box.y)};
        continue;
      }
    }
    out.push_back(JoinedSpan{span, 0.0f});
  }
  return out;
}

// The characters of a span of turned text where its run, laid flat, puts them.
std::vector<engine::TextChar> laid_flat(std::span<const engine::TextChar> chars,
                                        std::span<const turned_runs::FlatChar> flat) {
  std::vector<engine::TextChar> out(chars.begin(), chars.end());
  for (std::size_t idx = 0; idx < out.size(); ++idx) {
    if (flat[idx].run == 0)
      continue;
    out[idx].origin_x = flat[idx].origin_x;
    out[idx].origin_y = flat[idx].origin_y;
    out[idx].box = flat[idx].box;
    out[idx].rotation = 0.0f;
  }
  return out;
}

bool has_rtl_letter(std::span<const engine::TextChar> chars) {
  return std::any_of(chars.begin(), chars.end(),
                     [](const engine::TextChar& ch) { return is_rtl_letter(ch.unicode); });
}

// The characters of a horizontal span left to right as the page shows them (content order need not
// be); a turned span keeps its content order.
std::vector<engine::TextChar> visual_order(std::span<const engine::TextChar> chars) {
  std::vector<engine::TextChar> out(chars.begin(), chars.end());
  if (std::fabs(chars.front().rotation) < 1.0f) {
    std::stable_sort(
        out.begin(), out.end(),
        [](const engine::TextChar& a, const engine::TextChar& b) { return a.box.x < b.box.x; });
  }
  return out;
}

// The spaced text of a span holding right-to-left letters, in logical order; positions follow
// their characters.
std::string logical_text(const std::vector<engine::TextChar>& visual,
                         const model::PageDimensions& dims,
                         std::vector<model::CharPosition>& positions) {
  std::vector<model::CharPosition> visual_positions;
  visual_positions.reserve(positions.capacity());
  std::string text = spaced_text(visual, dims, visual_positions);
  std::u32string scalars;
  scalars.reserve(visual_positions.size());
  for (const model::CharPosition& position : visual_positions)
    scalars.push_back(position.ch);
  std::optional<model::LogicalText> logical = model::visual_to_logical(scalars);
  if (!logical) {
    positions = std::move(visual_positions);
    return text;
  }
  text.clear();
  for (std::size_t idx = 0; idx < logical->text.size(); ++idx) {
    positions.push_back(visual_positions[logical->source[idx]]);
    positions.back().ch = logical->text[idx];
    append_utf8(text, logical->text[idx]);
  }
  return text;
}

// A span of white space alone drawn right after the span read before it, where it ends (from a
// fifth of an em, at most half the letter's advance, back inside its last letter to half an em
// past it) on its baseline (within a twentieth of an em): a space the page draws in a font of its
// own between two words (a form whose words and spaces are placed one by one) ends the word before
// it, however little room its neighbours leave it. It is kept as the last position of that span,
// past its text. A space drawn further inside the letter or off its baseline belongs to other
// text laid over the word.
void keep_drawn_space(const engine::PageContent& page, const model::PageDimensions& dims,
                      const engine::TextSpan& span, std::span<const engine::TextChar> chars,
                      std::size_t emitted_end, std::vector<types::TextSpan>& out) {
  if (out.empty() || span.first_char != emitted_end || emitted_end == 0 ||
      out.back().char_positions.empty())
    return;
  const engine::TextChar& before = page.chars[emitted_end - 1];
  const engine::TextChar& space = chars.front();
  const double em = std::max(static_cast<double>(before.font_size), 1.0);
  const double from_end = space.origin_x - (before.origin_x + before.advance);
  if (std::fabs(before.rotation) >= 1.0f || std::fabs(space.rotation) >= 1.0f ||
      std::fabs(space.origin_y - before.origin_y) > 0.05 * em ||
      from_end < -std::min(0.2 * em, 0.5 * static_cast<double>(before.advance)) ||
      from_end > 0.5 * em)
    return;
  const engine::Box& box = space.box;
  out.back().char_positions.push_back(model::CharPosition{
      U' ', dims.normalize_bbox(true, static_cast<float>(box.x), static_cast<float>(box.y),
                                static_cast<float>(box.width), static_cast<float>(box.height))});
}

}  // namespace

std::vector<types::TextSpan> layout_spans_to_text_spans(const engine::PageContent& page,
                                                        const model::PageDimensions& dims) {
  static const engine::FontInfo kUnknownFont{};
  std::vector<types::TextSpan> out;
  out.reserve(page.spans.size());
  const std::vector<turned_runs::FlatChar> flat = turned_runs::lay_flat(page.chars);
  std::vector<engine::TextChar> flat_chars;
  std::size_t emitted_end = 0;  // the end of the characters of the last span read
  for (const JoinedSpan& joined : joined_letter_spacing(page)) {
    const engine::TextSpan& span = joined.span;
    std::span<const engine::TextChar> chars =
        span.first_char <= page.chars.size() &&
                span.char_count <= page.chars.size() - span.first_char
            ? page.chars_of(span)
            : std::span<const engine::TextChar>();
    if (chars.empty())
      continue;
    if (trim_white_space(span.text).empty()) {
      keep_drawn_space(page, dims, span, chars, emitted_end, out);
      continue;
    }
    if (!flat.empty() && flat[span.first_char].run != 0) {
      flat_chars = laid_flat(chars, std::span(flat).subspan(span.first_char, chars.size()));
      chars = flat_chars;
    }
    std::vector<model::CharPosition> positions;
    positions.reserve(chars.size() + chars.size() / 4);
    const std::string spaced = has_rtl_letter(chars)
                                   ? logical_text(visual_order(chars), dims, positions)
                                   : spaced_text(chars, dims, positions, joined.letter_spacing_em);
    const std::string_view trimmed = trim_white_space(spaced);
    const engine::FontInfo& font =
        span.font < page.fonts.size() ? page.fonts[span.font] : kUnknownFont;

    types::TextSpan out_span;
    out_span.font_name = fonts::clean_font_name(font.name);
    out_span.bold = span_is_bold(font);
    out_span.italic = fonts::is_italic_font(font.name) || font.italic;
    out_span.char_positions = std::move(positions);
    out_span.bbox = union_box(out_span.char_positions);
    if (span.fill && !(span.fill->r == 0.0f && span.fill->g == 0.0f && span.fill->b == 0.0f)) {
      out_span.color = model::Color{channel_byte(span.fill->r), channel_byte(span.fill->g),
                                    channel_byte(span.fill->b), 255};
    }
    const auto written_down = static_cast<std::size_t>(
        std::count_if(chars.begin(), chars.end(),
                      [](const engine::TextChar& ch) { return ch.vertical_writing; }));
    if (clustering::is_vertical_rotation(span.rotation) || 2 * written_down >= chars.size()) {
      // Written down a column (vertical writing, or text turned upright), as the glyphs show; on
      // a page read turned, vertical writing lies along a level line yet stays written down.
      out_span.direction = model::TextDirection::Ttb;
      out_span.direction_origin = model::ValueOrigin::Observed;
    } else {
      const std::vector<char32_t> letters = decode_utf8(trimmed);
      const DirectionFacts direction = direction_from_letters(letters);
      out_span.direction = direction.direction;
      out_span.direction_origin = direction.origin;
    }
    out_span.text = std::string(trimmed);
    // The size of the span's text: a raised or lowered script it holds (a footnote number
    // starting the note) is smaller.
    out_span.font_size = span.font_size;
    for (const engine::TextChar& ch : chars)
      out_span.font_size = std::max(out_span.font_size, ch.font_size);
    if (const engine::MarkedContent* marked = page.marked_content_of(span.marked_content)) {
      out_span.mcid = marked->mcid;
      out_span.artifact = marked->artifact;
    }
    out.push_back(std::move(out_span));
    emitted_end = span.first_char + span.char_count;
  }
  return out;
}

}  // namespace kivo::formats::pdf::pages::text::layout_path

#include "formats/pdf/pages/text/grouping.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/pages/fonts.hpp"
#include "formats/pdf/pages/text/clustering.hpp"
#include "formats/pdf/pages/text/turned_runs.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "formats/pdf/pages/text/word_gaps.hpp"
#include "model/bidi_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::pages::text::grouping {
namespace {

using types::RawChar;

struct FontFacts {
  std::string clean_name;
  bool bold = false;
  bool italic = false;
};

FontFacts font_facts(const engine::FontInfo& font) {
  FontFacts facts;
  facts.clean_name = fonts::clean_font_name(font.name);
  const auto weight = font.weight;
  facts.bold = !fonts::is_non_bold_font(font.name) &&
               (fonts::is_bold_font(font.name) || weight == 700 || weight == 800 || weight == 900);
  facts.italic = fonts::is_italic_font(font.name) || font.italic;
  return facts;
}

bool is_dropped(char32_t ch) {
  return (ch < 0x20 && ch != 0x09 && ch != 0x0A) || (ch >= 0x7F && ch <= 0x9F);
}

RawChar make_raw_char(const engine::PageContent& page, const engine::TextChar& ch,
                      const FontFacts& facts) {
  RawChar raw;
  raw.font_name = facts.clean_name;
  raw.bold = facts.bold;
  raw.italic = facts.italic;
  if (const engine::MarkedContent* marked = page.marked_content_of(ch.marked_content)) {
    raw.mcid = marked->mcid;
    raw.artifact = marked->artifact;
  }
  raw.ch = ch.unicode;
  raw.bbox = model::RawBox{static_cast<float>(ch.box.x), static_cast<float>(ch.box.y),
                           static_cast<float>(ch.box.width), static_cast<float>(ch.box.height)};
  raw.font_size = ch.font_size;
  if (ch.fill) {
    raw.color[0] = ch.fill->r;
    raw.color[1] = ch.fill->g;
    raw.color[2] = ch.fill->b;
  }
  raw.origin_x = static_cast<float>(ch.origin_x);
  raw.origin_y = static_cast<float>(ch.origin_y);
  raw.advance = ch.advance;
  raw.rotation = ch.rotation;
  raw.vertical_writing = ch.vertical_writing;
  return raw;
}

// Places a character of a turned run where its run, laid flat, puts it; its rotation stays, for the
// direction of its span.
void lay_flat(const turned_runs::FlatChar& flat, RawChar& raw) {
  raw.origin_x = static_cast<float>(flat.origin_x);
  raw.origin_y = static_cast<float>(flat.origin_y);
  raw.bbox = model::RawBox{static_cast<float>(flat.box.x), static_cast<float>(flat.box.y),
                           static_cast<float>(flat.box.width), static_cast<float>(flat.box.height)};
  raw.turned_run = flat.run;
}

const engine::FontInfo& font_of(const engine::PageContent& page, const engine::TextChar& ch) {
  static const engine::FontInfo kUnknownFont{};
  return ch.font < page.fonts.size() ? page.fonts[ch.font] : kUnknownFont;
}

float em_of(float font_size) {
  return font_size >= 1.0f ? font_size : 1.0f;
}

// Horizontal gap from p to c along the baseline: by origin and advance when the advance is known.
float forward_gap(const RawChar& p, const RawChar& c) {
  if (p.advance > 0.0f)
    return c.origin_x - (p.origin_x + p.advance);
  return c.bbox.x - (p.bbox.x + p.bbox.width);
}

// A vertical character read down its column (one of a turned run laid flat reads along its line).
bool reads_down(const RawChar& ch) {
  return ch.turned_run == 0 && clustering::is_vertical_rotation(ch.rotation);
}

constexpr float kNoGap = std::numeric_limits<float>::quiet_NaN();

// The gap from p to c in ems of p's size when c may continue p's group but for the gap (same
// font, size, style and marked content, on p's line or column), else NaN. A combining mark, and
// a vertical character close enough below the one before, have gap 0.
float group_gap_em(const RawChar& p, const RawChar& c) {
  // A sub- or superscript continues its base's span at its own size and height.
  const bool script = clustering::is_script_pair(p, c);
  if (p.font_name != c.font_name || (!script && std::fabs(p.font_size - c.font_size) > 0.5f))
    return kNoGap;
  if (p.bold != c.bold || p.italic != c.italic || p.mcid != c.mcid || p.turned_run != c.turned_run)
    return kNoGap;
  const bool p_vertical = reads_down(p);
  if (p_vertical != reads_down(c))
    return kNoGap;
  const float h = em_of(p.font_size);
  if (model::is_combining_mark(c.ch))
    return 0.0f;  // a mark stays with the character it combines with, whatever the gap
  if (!p_vertical) {
    if (!((script || std::fabs(c.bbox.y - p.bbox.y) <= 0.2f * h) &&
          c.bbox.x >= p.bbox.x - 0.5f * h))
      return kNoGap;
    return forward_gap(p, c) / h;
  }
  float gap = std::fabs(c.bbox.y - p.bbox.y) - std::max(c.bbox.height, p.bbox.height);
  if (gap < 0.0f)
    gap = 0.0f;
  return gap <= 0.3f * h && std::fabs(c.bbox.x - p.bbox.x) <= 0.2f * h ? 0.0f : kNoGap;
}

// True when `space`, read between `before` and `after`, stands off the baseline the two share
// (within a fifth of an em, as a group's characters do).
bool off_shared_baseline(const RawChar& before, const RawChar& space, const RawChar& after) {
  if (reads_down(before) || reads_down(after) || reads_down(space))
    return false;
  const float h = em_of(before.font_size);
  return std::fabs(after.origin_y - before.origin_y) <= 0.2f * h &&
         std::fabs(space.origin_y - before.origin_y) > 0.2f * h;
}

// True when `space`, read after `before`, has no room between it and the next glyph of `rest` on
// its line: that glyph starts less than a tenth of the space's advance past the end of `before`
// (the space was drawn over the glyph before it and its advance taken back, in the font of the
// glyph before it). A narrow room still holds a space the page drew ("1. Mise" set with a wide
// space of another font), and so does any space drawn in a font of its own (a form whose words and
// spaces are placed one by one, each space a little back inside the letter before it).
bool no_room_for(const RawChar& before, const RawChar& space,
                 std::span<const RawChar* const> rest) {
  constexpr std::size_t kLookAhead = 4;  // white space in a row looked past
  constexpr float kKeptShare = 0.1f;
  if (before.advance <= 0.0f || space.advance <= 0.0f || reads_down(before) || reads_down(space))
    return false;
  const float h = em_of(before.font_size);
  for (std::size_t idx = 0; idx < rest.size() && idx < kLookAhead; ++idx) {
    const RawChar& next = *rest[idx];
    if (is_white_space(next.ch))
      continue;
    if (reads_down(next) || std::fabs(next.origin_y - before.origin_y) > 0.2f * h)
      return false;
    return space.font_name == before.font_name &&
           next.origin_x - (before.origin_x + before.advance) < kKeptShare * space.advance;
  }
  return false;
}

// True when `space` is drawn where `before` ends, on its baseline: within a twentieth of an em of
// it, from a fifth of an em (at most half its advance) back inside `before` to half an em past it.
// A space drawn further inside the letter or off its baseline belongs to other text laid over it.
bool follows_on_line(const RawChar& before, const RawChar& space) {
  if (reads_down(before) || reads_down(space))
    return false;
  const float h = em_of(before.font_size);
  const float from_end = space.origin_x - (before.origin_x + before.advance);
  return std::fabs(space.origin_y - before.origin_y) <= 0.05f * h &&
         from_end >= -std::min(0.2f * h, 0.5f * before.advance) && from_end <= 0.5f * h;
}

// IEEE order with NaN after every number: a strict weak order for the stable sorts below.
bool less_nan_last(float a, float b) {
  if (std::isnan(a))
    return false;
  if (std::isnan(b))
    return true;
  return a < b;
}

model::BoundingBox convert(const model::PageDimensions& dims, float x, float y, float width,
                           float height) {
  return dims.normalize_bbox(true, x, y, width, height);
}

}  // namespace

std::optional<RawChar> to_raw_char(const engine::PageContent& page, const engine::TextChar& ch) {
  if (is_dropped(ch.unicode))
    return std::nullopt;
  return make_raw_char(page, ch, font_facts(font_of(page, ch)));
}

std::vector<RawChar> to_raw_chars(const engine::PageContent& page) {
  std::vector<std::optional<FontFacts>> facts(page.fonts.size() + 1);
  const std::vector<turned_runs::FlatChar> flat = turned_runs::lay_flat(page.chars);
  std::vector<RawChar> out;
  out.reserve(page.chars.size());
  for (std::size_t idx = 0; idx < page.chars.size(); ++idx) {
    const engine::TextChar& ch = page.chars[idx];
    if (is_dropped(ch.unicode))
      continue;
    const std::size_t slot = ch.font < page.fonts.size() ? ch.font : page.fonts.size();
    if (!facts[slot])
      facts[slot] = font_facts(font_of(page, ch));
    out.push_back(make_raw_char(page, ch, *facts[slot]));
    if (!flat.empty() && flat[idx].run != 0)
      lay_flat(flat[idx], out.back());
  }
  return out;
}

std::optional<types::TextSpan> flush_span(std::span<const RawChar* const> group,
                                          const model::PageDimensions& dims,
                                          float letter_spacing_em) {
  if (group.empty())
    return std::nullopt;
  const std::size_t n = group.size();
  std::size_t vertical = 0;
  std::size_t written_down = 0;
  for (const RawChar* ch : group) {
    vertical += clustering::is_vertical_rotation(ch->rotation) ? 1 : 0;
    written_down += ch->vertical_writing ? 1 : 0;
  }

  // Vertical writing on a page read turned lies along a level line, yet is written down.
  types::TextSpan span;
  if (2 * vertical >= n || 2 * written_down >= n) {
    span.direction = model::TextDirection::Ttb;
    span.direction_origin = model::ValueOrigin::Observed;
  } else {
    std::vector<char32_t> letters;
    letters.reserve(n);
    for (const RawChar* ch : group)
      letters.push_back(ch->ch);
    const DirectionFacts facts = direction_from_letters(letters);
    span.direction = facts.direction;
    span.direction_origin = facts.origin;
  }

  // Horizontal text is taken left to right as the page shows it (visual order); right-to-left
  // text is turned into logical order once its spaces are in place.
  // A turned run laid flat reads along its line whatever its direction.
  const bool down = 2 * vertical >= n && group.front()->turned_run == 0;
  std::vector<const RawChar*> order(group.begin(), group.end());
  if (span.direction == model::TextDirection::Rtl || span.direction == model::TextDirection::BiDi) {
    std::stable_sort(order.begin(), order.end(), [](const RawChar* a, const RawChar* b) {
      return less_nan_last(a->bbox.x, b->bbox.x);
    });
  } else if (down) {
    std::stable_sort(order.begin(), order.end(), [](const RawChar* a, const RawChar* b) {
      if (less_nan_last(b->bbox.y, a->bbox.y))
        return true;
      if (less_nan_last(a->bbox.y, b->bbox.y))
        return false;
      return less_nan_last(a->bbox.x, b->bbox.x);
    });
  }

  // Gaps along the writing direction, in ems of the earlier character; none where no word break
  // can be (word_gaps::may_break_between).
  std::vector<float> gaps_em(order.size(), std::numeric_limits<float>::quiet_NaN());
  for (std::size_t idx = 1; idx < order.size(); ++idx) {
    const RawChar* prev = order[idx - 1];
    const RawChar* cur = order[idx];
    if (!word_gaps::may_break_between(prev->ch, cur->ch))
      continue;
    float gap = 0.0f;
    if (down) {
      gap = prev->bbox.y - (cur->bbox.y + cur->bbox.height);
    } else {
      gap = forward_gap(*prev, *cur);
    }
    gaps_em[idx] = gap / em_of(prev->font_size);
  }
  std::vector<bool> breaks = word_gaps::word_breaks(gaps_em);
  for (std::size_t idx = 1; idx < order.size(); ++idx)
    breaks[idx] = breaks[idx] && !(gaps_em[idx] <= letter_spacing_em);

  std::vector<char32_t> scalars;
  scalars.reserve(n + n / 4);
  std::vector<model::CharPosition> positions;
  positions.reserve(n + n / 4);
  const RawChar* prev = nullptr;
  for (std::size_t idx = 0; idx < order.size(); ++idx) {
    const RawChar* cur = order[idx];
    if (prev != nullptr && breaks[idx]) {
      const float extent = std::max(gaps_em[idx] * em_of(prev->font_size), 0.0f);
      model::BoundingBox box;
      if (down) {
        box = convert(dims, std::min(cur->bbox.x, prev->bbox.x), cur->bbox.y + cur->bbox.height,
                      std::max(cur->bbox.width, prev->bbox.width), extent);
      } else {
        box =
            convert(dims, prev->bbox.x + prev->bbox.width, prev->bbox.y, extent, prev->bbox.height);
      }
      scalars.push_back(U' ');
      positions.push_back(model::CharPosition{U' ', box});
    }
    scalars.push_back(cur->ch);
    positions.push_back(model::CharPosition{
        cur->ch, convert(dims, cur->bbox.x, cur->bbox.y, cur->bbox.width, cur->bbox.height)});
    prev = cur;
  }

  if (!down) {
    if (std::optional<model::LogicalText> logical =
            model::visual_to_logical(std::u32string_view(scalars.data(), scalars.size()))) {
      std::vector<model::CharPosition> visual_positions = std::move(positions);
      positions.clear();
      for (std::size_t idx = 0; idx < logical->text.size(); ++idx) {
        scalars[idx] = logical->text[idx];
        positions.push_back(visual_positions[logical->source[idx]]);
        positions.back().ch = logical->text[idx];
      }
    }
  }

  std::size_t front = 0;
  while (front < scalars.size() && is_white_space(scalars[front]))
    ++front;
  if (front == scalars.size())
    return std::nullopt;
  std::size_t back = scalars.size();
  while (back > front && is_white_space(scalars[back - 1]))
    --back;
  for (std::size_t idx = front; idx < back; ++idx) {
    scalars[idx] = model::drawn_reading(scalars[idx], idx + 1 < back ? scalars[idx + 1] : U'\0');
    positions[idx].ch = scalars[idx];
    append_utf8(span.text, scalars[idx]);
  }
  span.char_positions.assign(positions.begin() + static_cast<std::ptrdiff_t>(front),
                             positions.begin() + static_cast<std::ptrdiff_t>(back));

  float x0 = group.front()->bbox.x;
  float y0 = group.front()->bbox.y;
  float x1 = x0 + group.front()->bbox.width;
  float y1 = y0 + group.front()->bbox.height;
  for (const RawChar* ch : group) {
    x0 = std::min(x0, ch->bbox.x);
    y0 = std::min(y0, ch->bbox.y);
    x1 = std::max(x1, ch->bbox.x + ch->bbox.width);
    y1 = std::max(y1, ch->bbox.y + ch->bbox.height);
  }
  span.bbox = convert(dims, x0, y0, x1 - x0, y1 - y0);

  const RawChar& first = *order.front();
  span.font_name = first.font_name;
  span.mcid = first.mcid;
  span.artifact = first.artifact;
  // The size of the group's text: a raised or lowered script it holds (a footnote number starting
  // the note) is smaller.
  span.font_size = first.font_size;
  for (const RawChar* ch : group)
    span.font_size = std::max(span.font_size, ch->font_size);
  span.bold = first.bold;
  span.italic = first.italic;
  const RawChar& collected_first = *group.front();
  const model::Color color{channel_byte(collected_first.color[0]),
                           channel_byte(collected_first.color[1]),
                           channel_byte(collected_first.color[2]), 255};
  if (color.r != 0 || color.g != 0 || color.b != 0)
    span.color = color;
  return span;
}

// True when the gap before kept[idx], between two letters or digits, is letter spacing by the rule
// the layout text reads words with (word_gaps::breaks_before over the gaps around it): tracked
// letters whose gaps vary with their shapes or their kerning stay one word.
bool letter_spaced(std::span<const RawChar* const> kept, std::size_t idx) {
  const auto alnum = [](char32_t ch) { return u_isalnum(static_cast<UChar32>(ch)) != 0; };
  if (!alnum(kept[idx - 1]->ch) || !alnum(kept[idx]->ch) ||
      !word_gaps::may_break_between(kept[idx - 1]->ch, kept[idx]->ch)) {
    return false;
  }
  constexpr std::size_t kWindow = word_gaps::kSpacingWindow;
  const std::size_t first = idx > kWindow + 1 ? idx - kWindow - 1 : 0;
  const std::size_t last = std::min(kept.size() - 1, idx + kWindow);
  std::array<float, 2 * kWindow + 2> gaps{};
  gaps.fill(kNoGap);
  // The gaps of the characters' own line: the window ends where the line (or the style) does.
  const auto gap_at = [&](std::size_t at) {
    const float gap = group_gap_em(*kept[at - 1], *kept[at]);
    gaps[at - first] = word_gaps::may_break_between(kept[at - 1]->ch, kept[at]->ch) ? gap : kNoGap;
    return !std::isnan(gap);
  };
  for (std::size_t at = idx; at > first && gap_at(at); --at) {
  }
  for (std::size_t at = idx + 1; at <= last && gap_at(at); ++at) {
  }
  return !word_gaps::breaks_before(std::span<const float>(gaps.data(), last - first + 1),
                                   idx - first);
}

std::vector<types::TextSpan> group_chars_into_spans(std::span<const RawChar> chars,
                                                    const model::PageDimensions& dims) {
  std::vector<types::TextSpan> spans;
  if (chars.empty())
    return spans;
  const std::vector<const RawChar*> order = clustering::cluster_chars_into_lines(chars);
  // White space takes no part when it has no width, when it belongs to another line that the line
  // tolerance let in between two characters of one baseline (the layout text reads each baseline
  // apart, so such a space never splits their word there), or when the characters around it leave
  // it no room (drawn over the glyph before it and taken back by the one after it).
  std::vector<const RawChar*> kept;
  kept.reserve(order.size());
  const RawChar* last_glyph = nullptr;  // the last character kept that is not white space
  for (std::size_t idx = 0; idx < order.size(); ++idx) {
    const RawChar* ch = order[idx];
    if (!is_white_space(ch->ch)) {
      kept.push_back(ch);
      last_glyph = ch;
      continue;
    }
    if (ch->bbox.width <= 0.0f)
      continue;
    if (!kept.empty() && idx + 1 < order.size() && !is_white_space(order[idx + 1]->ch) &&
        off_shared_baseline(*kept.back(), *ch, *order[idx + 1])) {
      continue;
    }
    if (last_glyph != nullptr &&
        no_room_for(*last_glyph, *ch, std::span<const RawChar* const>(order).subspan(idx + 1)))
      continue;
    kept.push_back(ch);
  }
  std::vector<const RawChar*> group;
  float spacing = 0.0f;  // the widest gap the group took as letter spacing by letter_spaced
  const RawChar* last_read = nullptr;  // the last character of the last span read
  const auto flush = [&] {
    if (auto span = flush_span(group, dims, spacing)) {
      spans.push_back(std::move(*span));
      last_read = group.back();
    } else if (last_read != nullptr && !spans.empty() && !group.empty() &&
               is_white_space(group[0]->ch) && follows_on_line(*last_read, *group[0])) {
      // White space alone in a font of its own, right after the span before it on its line (words
      // and spaces placed one by one): it ends that span's word, as its last position.
      const RawChar& space = *group[0];
      spans.back().char_positions.push_back(model::CharPosition{
          U' ', convert(dims, space.bbox.x, space.bbox.y, space.bbox.width, space.bbox.height)});
      last_read = nullptr;
    }
    group.clear();
    spacing = 0.0f;
  };
  // A gap up to 0.3 em continues the group, and so does wider letter spacing.
  constexpr float kMaxGapEm = 0.3f;
  float before = kNoGap;  // the gap before the group's last character, inside the group
  for (std::size_t idx = 0; idx < kept.size(); ++idx) {
    const RawChar* ch = kept[idx];
    if (!group.empty()) {
      const float gap = group_gap_em(*group.back(), *ch);
      bool continues = gap <= kMaxGapEm;
      if (!continues && gap <= 1.0f) {
        const RawChar* next = idx + 1 < kept.size() ? kept[idx + 1] : nullptr;
        const engine::GapNeighbours around{group.size() >= 2 ? group[group.size() - 2]->ch : U'\0',
                                           group.back()->ch, ch->ch, next ? next->ch : U'\0'};
        continues = engine::is_letter_spacing(around, gap, before,
                                              next ? group_gap_em(*ch, *next) : kNoGap);
        if (!continues && letter_spaced(kept, idx)) {
          continues = true;
          spacing = std::max(spacing, gap);
        }
      }
      if (!continues) {
        flush();
        before = kNoGap;
      } else {
        before = gap;
      }
    }
    group.push_back(ch);
  }
  if (!group.empty())
    flush();
  return spans;
}

}  // namespace kivo::formats::pdf::pages::text::grouping

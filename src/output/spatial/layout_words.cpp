#include "output/spatial/layout_words.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "output/spatial/layout_math.hpp"
#include "output/spatial/word_runs.hpp"

namespace kivo::output::spatial::layout_words {
namespace {

namespace lm = layout_math;

struct StyleFlags {
  bool bold = false;
  bool italic = false;
};

template <class Record>
StyleFlags style_of(const Record& record) {
  if constexpr (requires { record.bold; })
    return {record.bold, record.italic};
  else
    return {};
}

// A word of the variant from its fields; a plain word drops the style.
template <class Style, class Units>
Word<Style, Units> make_word(std::string&& text, std::optional<std::string>&& link, float x,
                             float y, float width, float height, StyleFlags style,
                             bool leading_space, bool trailing_space, bool turned) {
  if constexpr (kStyled<Style>)
    return Word<Style, Units>{std::move(text), std::move(link), x,          y,
                              width,           height,          style.bold, style.italic,
                              leading_space,   trailing_space,  turned,     {}};
  else
    return Word<Style, Units>{std::move(text), std::move(link), x,     y, width, height,
                              leading_space,   trailing_space,  turned};
}

// The page's vertical rulings, by x: each with the y range it covers (unit frame).
struct VerticalRule {
  float x = 0.0f;
  float y_low = 0.0f;
  float y_high = 0.0f;
};

std::vector<VerticalRule> vertical_rules(std::span<const rules::RuleSegment> rulings) {
  std::vector<VerticalRule> out;
  for (const rules::RuleSegment& rule : rulings) {
    if (std::fabs(rule.x1 - rule.x2) <= 0.1f * std::fabs(rule.y1 - rule.y2))
      out.push_back(
          {0.5f * (rule.x1 + rule.x2), std::fmin(rule.y1, rule.y2), std::fmax(rule.y1, rule.y2)});
  }
  std::sort(out.begin(), out.end(),
            [](const VerticalRule& a, const VerticalRule& b) { return a.x < b.x; });
  return out;
}

// True when a vertical ruling stands between the middles of `left` and `right` on their line: the
// pieces are the texts of two cells.
template <class Record>
bool ruled_apart(const Record& left, const Record& right, std::span<const VerticalRule> rules) {
  const float from = left.x + 0.5f * left.width;
  const float to = right.x + 0.5f * right.width;
  const float y = std::fmax(left.y, right.y);
  auto rule = std::upper_bound(rules.begin(), rules.end(), from,
                               [](float x, const VerticalRule& r) { return x < r.x; });
  for (; rule != rules.end() && rule->x < to; ++rule) {
    if (rule->y_low <= y && y <= rule->y_high)
      return true;
  }
  return false;
}

}  // namespace

template <class Style>
std::vector<RawWord<Style>> group_chars_into_words(std::span<const PdfChar> chars,
                                                   std::span<const FontInfo> fonts,
                                                   std::span<const page_steps::LinkRect> links) {
  std::vector<word_runs::Run> runs =
      word_runs::build_runs(chars, fonts, kStyled<Style>, page_steps::char_links(chars, links));
  std::vector<RawWord<Style>> out;
  out.reserve(runs.size());
  for (word_runs::Run& r : runs) {
    std::optional<std::string> link;
    if (r.link >= 0 && static_cast<std::size_t>(r.link) < links.size())
      link = links[static_cast<std::size_t>(r.link)].uri;
    out.push_back(make_word<Style, PageUnits>(std::move(r.text), std::move(link), r.x, r.y, r.width,
                                              r.height, style_of(r), r.leading_space,
                                              r.trailing_space, r.turned));
  }
  return out;
}

template <class Style>
std::vector<PlacedWord<Style>> place_words(std::vector<RawWord<Style>> words, float min_x,
                                           float x_span, float min_y, float y_span) {
  std::vector<PlacedWord<Style>> out;
  out.reserve(words.size());
  for (RawWord<Style>& w : words) {
    if (w.text.empty())
      continue;
    out.push_back(make_word<Style, UnitFrame>(std::move(w.text), std::move(w.link),
                                              (w.x - min_x) / x_span, 1.0f - (w.y - min_y) / y_span,
                                              w.width / x_span, w.height / x_span, style_of(w),
                                              w.leading_space, w.trailing_space, w.turned));
  }
  return out;
}

// A record of the merge with the counts it keeps of what it joined.
template <class Style>
struct MergeEntry {
  PlacedWord<Style> record;
  std::size_t chars = 0;
  std::size_t bold_chars = 0;
  std::size_t italic_chars = 0;
};

template <class Style>
MergeEntry<Style> entry_of(PlacedWord<Style>&& record) {
  const std::size_t chars = lm::count_scalars(record.text);
  MergeEntry<Style> entry{std::move(record), chars, 0, 0};
  if constexpr (kStyled<Style>) {
    entry.bold_chars = entry.record.bold ? chars : 0;
    entry.italic_chars = entry.record.italic ? chars : 0;
  }
  return entry;
}

// Of the larger height: the widest gap between two pieces of one word (a font, size or style
// change inside a word), about 0.04 em; word breaks drawn as gaps start near 0.17 em.
constexpr float kTouching = 0.03f;
// Of the larger height: how far apart two pieces of one word may stand (their boxes' bottoms
// differ with the fonts' descenders); the lines of a band may stand closer than half a height.
constexpr float kPieceShift = 0.2f;
// Entries of a band that the next one is tried against, the most recent first.
constexpr std::size_t kOpenPieces = 8;

// Whether two records `gap` apart (of the larger height `size`) touch: pieces of one word set in
// two fonts. Turned labels laid flat side by side never do.
template <class Style>
bool touches(const PlacedWord<Style>& a, const PlacedWord<Style>& b, float gap, float size) {
  return gap <= kTouching * size && !a.turned && !b.turned;
}

// Whether `right` may follow `left` on one line as far as the gap between them goes: the gap from
// left's end to right's start within 0.3 of the larger height `size` either way, and neither a
// turned label laid flat (labels side by side on a chart's axis are words of their own).
template <class Style>
bool within_join_gap(const PlacedWord<Style>& left, const PlacedWord<Style>& right, float size) {
  const float gap = right.x - (left.x + left.width);
  return -0.3f * size <= gap && gap <= 0.3f * size && !left.turned && !right.turned;
}

// Whether two records may join as far as their links go: in Markdown only records of the same link
// (a link keeps to the words it covers), in plain text any two.
template <class Style>
bool links_join(const PlacedWord<Style>& a, const PlacedWord<Style>& b) {
  if constexpr (kStyled<Style>)
    return a.link == b.link;
  else
    return true;
}

// Takes the links of `from`, joined into `into`: the first link the record has, the others after
// it (plain text).
template <class Style>
void take_links(PlacedWord<Style>& into, PlacedWord<Style>& from) {
  if (!into.link) {
    into.link = std::move(from.link);
  } else if constexpr (!kStyled<Style>) {
    const auto add = [&into](std::string& url) {
      if (url != *into.link &&
          std::find(into.more_links.begin(), into.more_links.end(), url) == into.more_links.end())
        into.more_links.push_back(std::move(url));
    };
    if (from.link)
      add(*from.link);
    for (std::string& url : from.more_links)
      add(url);
  }
}

// What an entry takes of an entry joined into it, wherever the joined text went: its counts, height
// and links.
template <class Style>
void absorb(MergeEntry<Style>& into, MergeEntry<Style>& from) {
  into.chars += from.chars;
  into.bold_chars += from.bold_chars;
  into.italic_chars += from.italic_chars;
  into.record.height = std::fmax(into.record.height, from.record.height);
  take_links(into.record, from.record);
}

// Spaces between two joined neighbours of one line: none between touching pieces of one word
// unless a space flag asks for one, else one.
std::size_t word_spaces(bool flagged, bool touching) {
  return flagged || !touching ? 1 : 0;
}

// The styled parts of a word: its own, or one part of its style over its `chars` characters.
std::vector<StyledPart> parts_of(PlacedWord<Styled>& word, std::size_t chars) {
  if (!word.parts.empty())
    return std::move(word.parts);
  return {StyledPart{0, chars, word.bold, word.italic}};
}

// Joins q, `gap_spaces` blanks after p, into p's styled parts: the blanks take the style both
// share, and p's own flags become what all its parts share.
void join_styled_parts(MergeEntry<Styled>& p, MergeEntry<Styled>& q, std::size_t gap_spaces) {
  const std::size_t p_chars = lm::count_scalars(p.record.text);
  std::vector<StyledPart> parts = parts_of(p.record, p_chars);
  const bool bold = p.record.bold && q.record.bold;
  const bool italic = p.record.italic && q.record.italic;
  if (gap_spaces > 0)
    parts.push_back(StyledPart{p_chars, p_chars + gap_spaces, bold, italic});
  const std::size_t offset = p_chars + gap_spaces;
  for (StyledPart part : parts_of(q.record, lm::count_scalars(q.record.text))) {
    part.begin += offset;
    part.end += offset;
    parts.push_back(part);
  }
  p.record.parts = std::move(parts);
  p.record.bold = bold;
  p.record.italic = italic;
}

// Neighbours on one line that the merge in y order could not join, because a piece sorts after a
// neighbour it does not follow (its box a little lower or higher, as a larger or another font sets
// it: a bold or italic word in running text), or, in Markdown, because their emphasis differs:
// entries of one line that touch or stand a word gap apart are joined left to right, with the
// spaces of word_spaces. In Markdown a piece of other emphasis keeps it as a styled part of the
// joined word ("un" + "bold" + "ed"), which takes the emphasis all its parts share; the renderer
// sets the markers. An entry joined into another is left with an empty text. Heights are fractions
// of the frame's width and y positions of its height (`aspect`: the frame's height over its width).
// On a frame wider than tall a distance in y counts in the heights' measure, so that a line alone
// on its frame, whose few points of height make up the whole frame, compares as any other; on a
// frame taller than wide (the pages the tolerances were set on) it counts as a fraction of the
// frame's height, as the first pass counts it.
template <class Style>
void join_line_pieces(std::vector<MergeEntry<Style>>& entries,
                      std::span<const VerticalRule> verticals, float aspect) {
  std::vector<std::size_t> band;
  std::size_t first = 0;
  const float y_scale = std::fmin(aspect, 1.0f);
  const auto rise = [y_scale](const PlacedWord<Style>& a, const PlacedWord<Style>& b) {
    return std::fabs(a.y - b.y) * y_scale;
  };
  while (first < entries.size()) {
    // A band: entries in y order, each within half a height of the one before.
    std::size_t end = first + 1;
    while (end < entries.size()) {
      const PlacedWord<Style>& above = entries[end - 1].record;
      const PlacedWord<Style>& next = entries[end].record;
      if (!(rise(next, above) < 0.5f * std::fmax(above.height, next.height)))
        break;
      ++end;
    }
    if (end - first >= 2) {
      band.resize(end - first);
      std::iota(band.begin(), band.end(), first);
      std::stable_sort(band.begin(), band.end(), [&entries](std::size_t a, std::size_t b) {
        return lm::total_order_key(entries[a].record.x) < lm::total_order_key(entries[b].record.x);
      });
      // Entries of the band that a later one may continue, most recent last: a band can hold
      // the pieces of two lines set close together, which interleave in x.
      std::vector<std::size_t> open;
      for (const std::size_t idx : band) {
        MergeEntry<Style>& q = entries[idx];
        MergeEntry<Style>* left = nullptr;
        // The entry before it on its own baseline, and only that one, may take it.
        for (std::size_t back = open.size(); back > 0 && open.size() - back < kOpenPieces; --back) {
          MergeEntry<Style>& p = entries[open[back - 1]];
          const float size = std::fmax(p.record.height, q.record.height);
          if (!(rise(p.record, q.record) < kPieceShift * size))
            continue;
          if (within_join_gap(p.record, q.record, size) && links_join(p.record, q.record) &&
              !ruled_apart(p.record, q.record, verticals))
            left = &p;
          break;
        }
        if (left == nullptr) {
          open.push_back(idx);
          continue;
        }
        MergeEntry<Style>& p = *left;
        const bool flagged = p.record.trailing_space || q.record.leading_space;
        const float gap = q.record.x - (p.record.x + p.record.width);
        const float size = std::fmax(p.record.height, q.record.height);
        const std::size_t gap_spaces = word_spaces(flagged, touches(p.record, q.record, gap, size));
        if constexpr (kStyled<Style>) {
          if (p.record.bold != q.record.bold || p.record.italic != q.record.italic ||
              !p.record.parts.empty() || !q.record.parts.empty())
            join_styled_parts(p, q, gap_spaces);
        }
        p.record.text.append(gap_spaces, ' ');
        p.record.text += q.record.text;
        p.record.width =
            std::fmax(p.record.x + p.record.width, q.record.x + q.record.width) - p.record.x;
        p.record.trailing_space = q.record.trailing_space;
        absorb(p, q);
        q.record.text.clear();
      }
    }
    first = end;
  }
}

// Records are sorted by y then x (stable, total order) and each is joined to the record before it
// when their gap is within 0.3 of the larger height, their y within half of it and their links the
// same; joined texts are separated by one space, or by none when the two touch (pieces of one word
// in two fonts) and no space flag asks for one: a gap this narrow is a word space, however many
// columns of the grid it spans. A record that ends where the record before it starts (sorted after
// it, being a little lower) joins in front of it the same way, unless a vertical ruling parts them.
template <class Style>
std::vector<PlacedWord<Style>> merge_cross_font_adjacent_placed(
    std::vector<PlacedWord<Style>> records, std::span<const rules::RuleSegment> rulings,
    float aspect) {
  using Record = PlacedWord<Style>;
  if (records.size() < 2)
    return records;
  const std::vector<VerticalRule> verticals = vertical_rules(rulings);
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    const std::int32_t ya = lm::total_order_key(a.y);
    const std::int32_t yb = lm::total_order_key(b.y);
    if (ya != yb)
      return ya < yb;
    return lm::total_order_key(a.x) < lm::total_order_key(b.x);
  });

  using Entry = MergeEntry<Style>;
  std::vector<Entry> entries;
  entries.reserve(records.size());
  for (Record& record : records) {
    Entry joining = entry_of(std::move(record));
    Record& w = joining.record;
    if (!entries.empty()) {
      Entry& p = entries.back();
      const float size = std::fmax(p.record.height, w.height);
      const float gap = w.x - (p.record.x + p.record.width);
      // In Markdown records of different links stay apart, so a link keeps to the words it covers.
      bool adjacent = within_join_gap(p.record, w, size) &&
                      std::fabs(p.record.y - w.y) < 0.5f * size && links_join(p.record, w);
      if constexpr (kStyled<Style>) {
        // Pieces of one word in other emphasis keep it: join_line_pieces marks them.
        adjacent = adjacent && !(touches(p.record, w, gap, size) &&
                                 (p.record.bold != w.bold || p.record.italic != w.italic));
      }
      if (adjacent) {
        const std::size_t spaces = word_spaces(p.record.trailing_space || w.leading_space,
                                               touches(p.record, w, gap, size));
        p.record.text.append(spaces, ' ');
        p.record.text += w.text;
        p.record.width = w.x + w.width - p.record.x;
        p.record.trailing_space = w.trailing_space;
        absorb(p, joining);
        if constexpr (kStyled<Style>) {
          p.record.bold = p.chars <= 2 * p.bold_chars;
          p.record.italic = p.chars <= 2 * p.italic_chars;
        }
        continue;
      }
      {
        // The piece on the left of a line sorts after the piece on its right when it stands a
        // little lower (set in a larger size): it ends where that piece starts, and joins in front.
        // In Markdown only a piece of the same emphasis joins, so that no emphasis is outvoted.
        const float before = p.record.x - (w.x + w.width);
        bool precedes = gap < 0.0f && within_join_gap(w, p.record, size) &&
                        std::fabs(p.record.y - w.y) < 0.5f * size && links_join(p.record, w) &&
                        !ruled_apart(w, p.record, std::span<const VerticalRule>(verticals));
        if constexpr (kStyled<Style>) {
          precedes = precedes && w.bold == p.record.bold && w.italic == p.record.italic;
        }
        if (precedes) {
          const std::size_t spaces = word_spaces(w.trailing_space || p.record.leading_space,
                                                 touches(p.record, w, before, size));
          const float right = p.record.x + p.record.width;
          w.text.append(spaces, ' ');
          p.record.text.insert(0, w.text);
          p.record.x = w.x;
          p.record.width = right - w.x;
          p.record.leading_space = w.leading_space;
          absorb(p, joining);
          continue;
        }
      }
    }
    entries.push_back(std::move(joining));
  }
  join_line_pieces(entries, std::span<const VerticalRule>(verticals),
                   std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f);
  std::vector<Record> out;
  out.reserve(entries.size());
  for (Entry& e : entries) {
    if (!e.record.text.empty())
      out.push_back(std::move(e.record));
  }
  return out;
}

template std::vector<RawWord<Plain>> group_chars_into_words<Plain>(
    std::span<const PdfChar>, std::span<const FontInfo>, std::span<const page_steps::LinkRect>);
template std::vector<PlacedWord<Plain>> place_words<Plain>(std::vector<RawWord<Plain>>, float,
                                                           float, float, float);
template std::vector<PlacedWord<Plain>> merge_cross_font_adjacent_placed<Plain>(
    std::vector<PlacedWord<Plain>>, std::span<const rules::RuleSegment>, float);
template std::vector<RawWord<Styled>> group_chars_into_words<Styled>(
    std::span<const PdfChar>, std::span<const FontInfo>, std::span<const page_steps::LinkRect>);
template std::vector<PlacedWord<Styled>> place_words<Styled>(std::vector<RawWord<Styled>>, float,
                                                             float, float, float);
template std::vector<PlacedWord<Styled>> merge_cross_font_adjacent_placed<Styled>(
    std::vector<PlacedWord<Styled>>, std::span<const rules::RuleSegment>, float);

}  // namespace kivo::output::spatial::layout_words

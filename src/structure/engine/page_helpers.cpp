#include "structure/engine/page_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "model/hints.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::structure::engine {
namespace {

// The longest page number in Roman numerals ("mmmdccclxxxviii").
constexpr std::size_t kMaxRomanChars = 15;

bool is_short_number(std::string_view text) {
  if (text.empty() || text.size() > 3)
    return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9')
      return false;
  }
  return true;
}

// True for a page number of a book's front matter in lower-case Roman numerals, "i" to
// "mmmcmxcix", written in the usual form ("xiv", not "xiiii").
bool is_roman_number(std::string_view text) {
  if (text.empty() || text.size() > kMaxRomanChars)
    return false;
  // Per decimal place, from the thousands down: its one, five and ten letters.
  static constexpr std::string_view kPlaces[] = {"m??", "cdm", "xlc", "ivx"};
  std::size_t pos = 0;
  for (const std::string_view letters : kPlaces) {
    const char one = letters[0];
    const char five = letters[1];
    const char ten = letters[2];
    auto at = [&](char ch) { return pos < text.size() && text[pos] == ch; };
    if (at(one) && pos + 1 < text.size() && five != '?' &&
        (text[pos + 1] == five || text[pos + 1] == ten)) {
      pos += 2;  // four or nine
      continue;
    }
    if (five != '?' && at(five))
      ++pos;
    for (int count = 0; count < 3 && at(one); ++count)
      ++pos;
  }
  return pos == text.size();
}

// The text inside a pair of dashes set around it ("-2-", "– 12 –"), trimmed; the text
// itself when it has none.
std::string_view inside_dashes(std::string_view text) {
  static constexpr std::string_view kDashes[] = {"-", "\u2013", "\u2014"};
  for (const std::string_view dash : kDashes) {
    if (text.size() > 2 * dash.size() && text.starts_with(dash) && text.ends_with(dash))
      return model::trim(text.substr(dash.size(), text.size() - 2 * dash.size()));
  }
  return text;
}

bool is_page_number(std::string_view text) {
  const std::string_view number = inside_dashes(text);
  return is_short_number(number) || is_roman_number(number);
}

// A page number stands at or below this height (its box's bottom edge).
constexpr float kFootTop = 0.88f;

bool is_furniture(const model::Primitive& primitive) {
  return std::any_of(primitive.hints.begin(), primitive.hints.end(),
                     [](const model::SemanticHint& hint) {
                       return hint.kind.is<model::hint_kind::PageHeader>() ||
                              hint.kind.is<model::hint_kind::PageFooter>();
                     });
}

// The page's texts low enough to share a line with a page number, but those already set apart as
// page furniture (a running footer beside its page's number): sorted by top, so the texts that
// may share a candidate's line are found by a search.
class FootLines {
 public:
  FootLines(std::span<const model::Primitive> primitives, float top) {
    for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
      const model::Primitive& primitive = primitives[prim_idx];
      const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
      if (text == nullptr || model::is_blank(text->content) || is_furniture(primitive) ||
          primitive.bbox.y + primitive.bbox.height <= top)
        continue;
      texts_.push_back(prim_idx);
      tallest_ = std::max(tallest_, primitive.bbox.height);
    }
    std::sort(texts_.begin(), texts_.end(), [&](std::size_t a, std::size_t b) {
      return primitives[a].bbox.y < primitives[b].bbox.y;
    });
  }

  // True when another text of the page stands on the line of the one at `prim_idx`: a value in
  // the last row of a table or a line of running text, not a lone page number.
  bool shares_line(std::span<const model::Primitive> primitives, std::size_t prim_idx) const {
    const model::BoundingBox& box = primitives[prim_idx].bbox;
    auto top_of = [&](std::size_t idx) { return primitives[idx].bbox.y; };
    auto first = std::lower_bound(texts_.begin(), texts_.end(), box.y - tallest_,
                                  [&](std::size_t idx, float y) { return top_of(idx) < y; });
    for (; first != texts_.end() && top_of(*first) < box.y + box.height; ++first) {
      if (*first != prim_idx && model::share_a_line(primitives[*first].bbox, box))
        return true;
    }
    return false;
  }

 private:
  std::vector<std::size_t> texts_;
  float tallest_ = 0.0f;
};

struct EdgeCluster {
  float position = 0.0f;
  std::size_t count = 0;
};

// Left edges bucketed to 0.01 and merged walking the buckets left to right: a bucket closer than 0.05 to
// the last cluster's (running, count-weighted) position joins it.
std::vector<EdgeCluster> left_edge_clusters(std::span<const visual_lines::VisualLine> lines) {
  std::map<std::int32_t, std::size_t> lines_per_key;
  for (const visual_lines::VisualLine& line : lines) {
    ++lines_per_key[model::saturating_round<std::int32_t>(line.bbox.x / 0.01f)];
  }
  std::vector<EdgeCluster> clusters;
  for (const auto& [key, count] : lines_per_key) {
    const float position = static_cast<float>(key) * 0.01f;
    if (!clusters.empty() && std::fabs(position - clusters.back().position) < 0.05f) {
      EdgeCluster& last = clusters.back();
      const float merged_count = static_cast<float>(last.count + count);
      last.position =
          (last.position * static_cast<float>(last.count) + position * static_cast<float>(count)) /
          merged_count;
      last.count += count;
    } else {
      clusters.push_back(EdgeCluster{position, count});
    }
  }
  return clusters;
}

// Spans closer than this (page fractions) belong to one block of a row: words and style runs of
// one line of text.
constexpr float kBlockGap = 0.02f;
// A block at least this wide is a line of running text.
constexpr float kProseLineWidth = 0.25f;
// A page sets prose in columns when at least this many rows, and this share of its rows, hold
// two or more lines of running text side by side.
constexpr std::size_t kMinProseRows = 4;
constexpr float kProseRowShare = 0.25f;

// Number of blocks of running text in the row: its spans (sorted by x) grouped wherever the gap to
// the next span is at most kBlockGap, and the groups at least kProseLineWidth wide counted.
std::size_t prose_blocks(const visual_lines::VisualLine& line) {
  std::size_t blocks = 0;
  float start = 0.0f;
  float end = 0.0f;
  bool open = false;
  for (const visual_lines::AlignedSpan& span : line.spans) {
    if (open && span.bbox.x - end <= kBlockGap) {
      end = std::fmax(end, span.bbox.x + span.bbox.width);
      continue;
    }
    if (open && end - start >= kProseLineWidth)
      ++blocks;
    start = span.bbox.x;
    end = span.bbox.x + span.bbox.width;
    open = true;
  }
  if (open && end - start >= kProseLineWidth)
    ++blocks;
  return blocks;
}

}  // namespace

bool looks_like_prose_columns(std::span<const visual_lines::VisualLine> lines) {
  std::size_t side_by_side = 0;
  for (const visual_lines::VisualLine& line : lines) {
    if (line.spans.size() >= 2 && prose_blocks(line) >= 2)
      ++side_by_side;
  }
  return side_by_side >= kMinProseRows &&
         static_cast<float>(side_by_side) >= kProseRowShare * static_cast<float>(lines.size());
}

void tag_page_numbers(std::span<model::Primitive> primitives) {
  std::vector<std::size_t> numbers;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
    if (text == nullptr || !is_page_number(model::trim(text->content)))
      continue;
    if (!primitive.hints.empty())
      continue;
    if (primitive.bbox.y + primitive.bbox.height >= kFootTop)
      numbers.push_back(prim_idx);
  }
  if (numbers.empty())
    return;
  float top = 1.0f;
  for (const std::size_t prim_idx : numbers)
    top = std::min(top, primitives[prim_idx].bbox.y);
  const FootLines foot(primitives, top);
  for (const std::size_t prim_idx : numbers) {
    // A number set between dashes is the page's whatever stands beside it.
    const std::string_view content = model::trim(primitives[prim_idx].text()->content);
    if (inside_dashes(content) == content && foot.shares_line(primitives, prim_idx))
      continue;
    primitives[prim_idx].hints.push_back(
        model::SemanticHint::from_heuristic(model::hint_kind::PageFooter{}, 0.8f, "page_number"));
  }
}

bool looks_like_multicolumn(std::span<const visual_lines::VisualLine> lines) {
  if (lines.size() < 4)
    return false;
  const auto threshold =
      model::saturating_cast<std::size_t>(std::ceil(static_cast<float>(lines.size()) * 0.15f));
  std::vector<float> kept;
  for (const EdgeCluster& cluster : left_edge_clusters(lines)) {
    if (cluster.count >= threshold)
      kept.push_back(cluster.position);
  }
  for (std::size_t idx = 1; idx < kept.size(); ++idx) {
    if (kept[idx] - kept[idx - 1] > 0.15f)
      return true;
  }
  return false;
}

namespace {

// Running lines stand above this (top band) or below 1 - this (bottom band), page fractions.
constexpr float kRunningBand = 0.1f;
// Their heights on two pages agree to this grid (page fractions).
constexpr float kRunningHeightGrid = 0.005f;
// A line is running once it stood at its place on this many earlier pages.
constexpr std::uint32_t kMinRunningPages = 2;
// Texts with fewer letters than this are left to the page-number rule.
constexpr std::size_t kMinRunningLetters = 4;
// A page remembers at most this many band lines, so a page of thousands of lines costs nothing.
constexpr std::size_t kMaxRunningLinesPerPage = 64;
// A running line stands again at most this many pages after it last stood.
constexpr std::uint32_t kMaxRunningPageStep = 2;

// The band of a box: 't' (top), 'b' (bottom) or 0 (neither).
char band_of(const model::BoundingBox& box) {
  if (box.y + box.height <= kRunningBand)
    return 't';
  if (box.y >= 1.0f - kRunningBand)
    return 'b';
  return 0;
}

// Appends a line's text to a running-line key: digits and white space left out, letters in lower
// case; returns the number of letters appended.
std::size_t append_key_text(std::string& key, std::string_view content) {
  std::size_t letters = 0;
  for (const char ch : content) {
    if ((ch >= '0' && ch <= '9') || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')
      continue;
    if (ch >= 'A' && ch <= 'Z') {
      key += static_cast<char>(ch - 'A' + 'a');
      ++letters;
    } else {
      key += ch;
      letters += (ch >= 'a' && ch <= 'z') || static_cast<unsigned char>(ch) >= 0x80 ? 1 : 0;
    }
  }
  return letters;
}

// The band and height part of a running-line key.
std::string key_place(char band, const model::BoundingBox& box) {
  std::string key(1, band);
  key += std::to_string(model::saturating_round<std::int32_t>(box.y / kRunningHeightGrid));
  key += ':';
  return key;
}

// The band, height and text of a running-line candidate; empty when the text is no candidate.
std::string running_key(std::string_view content, const model::BoundingBox& box) {
  const char band = band_of(box);
  if (band == 0)
    return {};
  std::string key = key_place(band, box);
  return append_key_text(key, content) >= kMinRunningLetters ? key : std::string();
}

const model::PrimitiveKind::Text* band_text(const model::Primitive& primitive) {
  const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
  if (text == nullptr || !primitive.hints.empty() || band_of(primitive.bbox) == 0)
    return nullptr;
  return text;
}

// The text primitives without hints that hold more than white space: the text the page's content
// is read from.
std::size_t content_texts(std::span<const model::Primitive> primitives) {
  std::size_t count = 0;
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
    if (text != nullptr && primitive.hints.empty() &&
        text->content.find_first_not_of(" \t\r\n") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

// A band piece is looked for on this many of the page's latest band lines.
constexpr std::size_t kLinesLookedBack = 4;

// The page's band lines: the indices of the text primitives of each, left to right.
std::vector<std::vector<std::size_t>> band_lines(std::span<const model::Primitive> primitives) {
  std::vector<std::vector<std::size_t>> lines;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    if (band_text(primitives[prim_idx]) == nullptr)
      continue;
    // The pieces of a line come close together in page order: only the last few lines are
    // looked at.
    const model::BoundingBox& box = primitives[prim_idx].bbox;
    const std::size_t from = lines.size() > kLinesLookedBack ? lines.size() - kLinesLookedBack : 0;
    auto line = std::find_if(
        lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), [&](const auto& members) {
          const model::BoundingBox& first = primitives[members.front()].bbox;
          return band_of(first) == band_of(box) && model::share_a_line(first, box);
        });
    if (line == lines.end())
      lines.push_back({prim_idx});
    else
      line->push_back(prim_idx);
  }
  for (auto& members : lines) {
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
      return primitives[a].bbox.x < primitives[b].bbox.x;
    });
  }
  return lines;
}

}  // namespace

bool RunningLines::Seen::ran() const {
  return pages > kMinRunningPages || (numbered && pages >= kMinRunningPages);
}

bool in_running_band(const model::BoundingBox& box) {
  return band_of(box) != 0;
}

bool RunningLines::lines_run(std::uint32_t page, const model::BoundingBox& box) const {
  if (std::binary_search(sole_text_pages_.begin(), sole_text_pages_.end(), page))
    return false;
  const auto first = std::lower_bound(
      band_lines_.begin(), band_lines_.end(), page,
      [](const BandLine& line, std::uint32_t wanted) { return line.page < wanted; });
  std::size_t inside = 0;
  for (auto line = first; line != band_lines_.end() && line->page == page; ++line) {
    const float centre_x = line->box.x + line->box.width / 2.0f;
    const float centre_y = line->box.y + line->box.height / 2.0f;
    if (centre_x < box.x || centre_x > box.x + box.width || centre_y < box.y ||
        centre_y > box.y + box.height)
      continue;
    const auto found = seen_.find(line->key);
    if (found == seen_.end() || !found->second.ran())
      return false;
    ++inside;
  }
  return inside > 0;
}

bool RunningLines::runs(std::string_view text, const model::BoundingBox& box,
                        std::uint32_t page) const {
  if (std::binary_search(sole_text_pages_.begin(), sole_text_pages_.end(), page))
    return false;
  const std::string key = running_key(text, box);
  if (key.empty())
    return false;
  const auto found = seen_.find(key);
  return found != seen_.end() && found->second.ran();
}

void RunningLines::tag(std::span<model::Primitive> primitives, std::uint32_t page) {
  std::vector<std::vector<std::size_t>> lines = band_lines(primitives);
  if (lines.size() > kMaxRunningLinesPerPage)
    lines.resize(kMaxRunningLinesPerPage);
  // The only text of a page is its content, never its furniture: a page whose text is one band
  // line (a line drawn alone on each page) keeps it. A page of a figure under its running head and
  // foot still sets those apart.
  const bool sole_text = lines.size() == 1 && lines.front().size() == content_texts(primitives);
  if (sole_text && (sole_text_pages_.empty() || sole_text_pages_.back() < page))
    sole_text_pages_.push_back(page);
  // The page's own numbers in the bands: a line beside one, back at its place from an earlier
  // page, is furniture from its second page on.
  std::vector<model::BoundingBox> numbers;
  for (const model::Primitive& primitive : primitives) {
    const auto* text = band_text(primitive);
    if (text != nullptr && is_page_number(model::trim(text->content)))
      numbers.push_back(primitive.bbox);
  }
  for (const std::vector<std::size_t>& members : lines) {
    // The whole line is one candidate, keyed at its first piece's height.
    const model::BoundingBox& first = primitives[members.front()].bbox;
    std::size_t letters = 0;
    std::string key = key_place(band_of(first), first);
    for (const std::size_t prim_idx : members)
      letters += append_key_text(key, band_text(primitives[prim_idx])->content);
    if (letters < kMinRunningLetters)
      continue;
    model::BoundingBox box = first;
    for (const std::size_t prim_idx : members)
      box = model::box_union(box, primitives[prim_idx].bbox);
    if (band_lines_.empty() || band_lines_.back().page <= page)
      band_lines_.push_back({page, box, key});
    auto found = seen_.find(key);
    if (found == seen_.end()) {
      seen_.emplace(std::move(key), Seen{page, 1});
      continue;
    }
    Seen& seen = found->second;
    if (seen.last_page == page)
      continue;
    // A running line stands on every page, or every other one (odd and even pages); a line back
    // at its place after a longer absence (a section head opening some pages) starts anew.
    if (page > seen.last_page + kMaxRunningPageStep) {
      seen.pages = 0;
      seen.numbered = false;
    }
    const bool beside_number =
        seen.pages > 0 && std::any_of(numbers.begin(), numbers.end(), [&](const auto& number) {
          return model::share_a_line(number, box);
        });
    seen.numbered = seen.numbered || beside_number;
    if ((seen.pages >= kMinRunningPages || beside_number) && !sole_text) {
      const bool top = key.front() == 't';
      for (const std::size_t prim_idx : members) {
        primitives[prim_idx].hints.push_back(
            top ? model::SemanticHint::from_heuristic(model::hint_kind::PageHeader{}, 0.8f,
                                                      "running_line")
                : model::SemanticHint::from_heuristic(model::hint_kind::PageFooter{}, 0.8f,
                                                      "running_line"));
      }
    }
    seen.last_page = page;
    ++seen.pages;
  }
}

}  // namespace kivo::structure::engine

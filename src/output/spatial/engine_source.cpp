#include "output/spatial/engine_source.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/pages/text/turned_runs.hpp"
#include "model/number_text.hpp"

namespace kivo::output::spatial {
namespace {

namespace engine = formats::pdf::engine;
namespace turned_runs = formats::pdf::pages::text::turned_runs;
using rules::pdf_segments::Drawing;

// The start of the capture's warning for content cut short by the work budget.
constexpr std::string_view kTruncatedPrefix = "Page content truncated";

// Quarter turns (0..3) nearest to a baseline direction in degrees, counter-clockwise.
std::uint8_t quarter_turns_of(float degrees) {
  if (!std::isfinite(degrees) || (degrees > -45.0f && degrees < 45.0f))
    return 0;  // upright, the common case, without the reduction below
  const float turns = std::round(degrees / 90.0f);
  const auto k = model::saturating_cast<std::int64_t>(std::fmod(turns, 4.0f));
  return static_cast<std::uint8_t>(((k % 4) + 4) % 4);
}

// A glyph's box spans its font's descender to its ascender. Some fonts declare a far deeper
// descender than the text around them (a maths font's symbols, whose box is built for the largest
// of them, reaches nearly an em below the baseline): an upright glyph's box reaches at most
// kDeepDescent times the page's usual depth below its baseline (and never less than
// kMaxDescent of its size), so that it stays on its line's row instead of being read on the line
// below. A page whose every font is that deep (some OCR layers) keeps its boxes.
constexpr double kMaxDescent = 0.35;
constexpr double kDeepDescent = 1.3;

bool upright_sized(const engine::TextChar& c) {
  return c.font_size > 0.0F && std::isfinite(c.origin_y) && c.rotation > -1.0F && c.rotation < 1.0F;
}

// The deepest descent (a share of the font size) an upright glyph's box keeps on this page: each
// font counts with its deepest glyph, weighted by its glyphs; infinite when no glyph reaches past it.
double descent_limit(std::span<const engine::TextChar> chars, std::size_t font_count) {
  struct FontDepth {
    double depth = 0.0;
    std::size_t glyphs = 0;
  };
  // Most pages hold no glyph reaching kMaxDescent below its baseline: one quick look settles them.
  const bool deep = std::any_of(chars.begin(), chars.end(), [](const engine::TextChar& c) {
    return c.origin_y - c.box.y > kMaxDescent * c.font_size;
  });
  if (!deep)
    return std::numeric_limits<double>::infinity();
  std::vector<FontDepth> fonts(font_count + 1);  // the last one for glyphs of no known font
  std::size_t glyphs = 0;
  for (const engine::TextChar& c : chars) {
    if (!upright_sized(c))
      continue;
    const double depth = (c.origin_y - c.box.y) / c.font_size;
    if (!std::isfinite(depth))
      continue;
    FontDepth& font = fonts[std::min<std::size_t>(c.font, font_count)];
    font.depth = std::fmax(font.depth, depth);
    ++font.glyphs;
    ++glyphs;
  }
  std::erase_if(fonts, [](const FontDepth& font) { return font.glyphs == 0; });
  if (fonts.empty())
    return std::numeric_limits<double>::infinity();
  std::sort(fonts.begin(), fonts.end(),
            [](const FontDepth& a, const FontDepth& b) { return a.depth < b.depth; });
  std::size_t seen = 0;
  double usual = fonts.back().depth;
  for (const FontDepth& font : fonts) {
    seen += font.glyphs;
    if (2 * seen > glyphs) {
      usual = font.depth;
      break;
    }
  }
  const double limit = std::fmax(kMaxDescent, kDeepDescent * usual);
  return fonts.back().depth > limit ? limit : std::numeric_limits<double>::infinity();
}

engine::Box held_to_baseline(const engine::TextChar& c, double max_depth) {
  engine::Box box = c.box;
  if (max_depth == std::numeric_limits<double>::infinity() || !upright_sized(c))
    return box;
  const double low = std::fmax(box.y, c.origin_y - max_depth * c.font_size);
  const double high = box.y + box.height;
  if (high > low) {
    box.y = low;
    box.height = high - low;
  }
  return box;
}

// Runs of text turned off the direction most of the page reads in (a stamp, a chart axis, an
// upright footer on a page set sideways) are read as one line each in that direction, where they
// start.
void lay_turned_runs_flat(std::span<const engine::TextChar> captured, std::vector<PdfChar>& chars) {
  const std::uint8_t quarter = turned_runs::reading_quarter(captured);
  const std::vector<turned_runs::FlatChar> flat = turned_runs::lay_flat_along(captured, quarter);
  for (std::size_t idx = 0; idx < flat.size() && idx < chars.size(); ++idx) {
    if (flat[idx].run == 0)
      continue;
    const engine::Box& box = flat[idx].box;
    PdfChar& c = chars[idx];
    c.x = static_cast<float>(box.x);
    c.y = static_cast<float>(box.y);
    c.width = static_cast<float>(box.width);
    c.height = static_cast<float>(box.height);
    c.quarter_turns = quarter;
    c.turned_run = flat[idx].run;
  }
}

Drawing drawing_of(const engine::Drawing& d) {
  return {static_cast<float>(d.box.x),
          static_cast<float>(d.box.y),
          static_cast<float>(d.box.width),
          static_cast<float>(d.box.height),
          d.line_width,
          d.stroked};
}

std::vector<Drawing> drawings_of(const std::vector<engine::Drawing>& drawings) {
  std::vector<Drawing> out;
  out.reserve(drawings.size());
  for (const engine::Drawing& d : drawings)
    out.push_back(drawing_of(d));
  return out;
}

}  // namespace

EngineSource::EngineSource(engine::Document document)
    : owned_(std::move(document)), document_(&*owned_) {}

EngineSource::EngineSource(const engine::Document* borrowed) : document_(borrowed) {}

std::optional<std::size_t> EngineSource::page_count() {
  return document_->page_count();
}

bool EngineSource::has_page(std::size_t page) {
  return document_->has_page(page);
}

void EngineSource::take_capture(std::size_t page,
                                const engine::Outcome<engine::PageContent>& content) {
  const auto page_number = static_cast<std::uint32_t>(page);
  current_ = Current{};
  Current& current = *current_;
  current.page = page;
  if (!content) {
    warnings_.push_back(model::Warning{
        "Failed to extract text from page " + std::to_string(page) + ": " + content.error().message,
        page_number, model::WarningKind::MalformedContent});
    return;
  }
  current.read = true;
  for (const std::string& message : content->warnings) {
    const model::WarningKind kind = message.starts_with(kTruncatedPrefix)
                                        ? model::WarningKind::TruncatedContent
                                        : model::WarningKind::PartialExtraction;
    warnings_.push_back(model::Warning{message, page_number, kind});
  }
  current.font_names.reserve(content->fonts.size());
  current.space_widths.reserve(content->fonts.size());
  for (const engine::FontInfo& f : content->fonts) {
    current.font_names.push_back(f.name);
    current.space_widths.push_back(f.space_width);
  }
  const auto unknown = static_cast<std::uint32_t>(content->fonts.size());
  current.chars.reserve(content->chars.size());
  const double max_depth = descent_limit(content->chars, content->fonts.size());
  for (const engine::TextChar& c : content->chars) {
    const engine::Box box = held_to_baseline(c, max_depth);
    PdfChar pc{c.unicode, static_cast<float>(box.x), static_cast<float>(box.y),
               static_cast<float>(box.width), static_cast<float>(box.height)};
    if (c.font < content->fonts.size()) {
      const engine::FontInfo& font = content->fonts[c.font];
      pc.font = c.font;
      pc.weight = font.weight;
      pc.italic = font.italic;
    } else {
      pc.font = unknown;
      current.unknown_font = true;
    }
    pc.quarter_turns = quarter_turns_of(c.rotation);
    pc.size = c.font_size;
    current.chars.push_back(pc);
  }
  lay_turned_runs_flat(content->chars, current.chars);
  if (!current.chars.empty()) {
    current.lines = drawings_of(content->lines);
    current.rects = drawings_of(content->rectangles);
  }
}

const EngineSource::Current& EngineSource::page_read(std::size_t page) {
  if (!current_ || current_->page != page) {
    engine::CaptureOptions options;
    options.text = true;
    options.paths = true;
    options.images = false;
    options.spans = false;  // the layout renderers group characters themselves
    ++own_captures_;
    take_capture(page, document_->capture_page(page, options));
  }
  return *current_;
}

bool EngineSource::offer_capture(std::size_t page,
                                 const engine::Outcome<engine::PageContent>& content) {
  if (!content)
    return false;
  // Images count towards the work budget: a capture cut short may have stopped earlier than the
  // source's own would. Uncut, it ran the whole content, as the source's own capture would.
  for (const std::string& message : content->warnings) {
    if (message.starts_with(kTruncatedPrefix))
      return false;
  }
  // The other warnings of a capture are about images, which the source's own capture skips.
  const std::size_t kept = warnings_.size();
  take_capture(page, content);
  warnings_.resize(kept);
  return true;
}

std::optional<std::vector<PdfChar>> EngineSource::chars(std::size_t page, FontTable& fonts) {
  const Current& current = page_read(page);
  if (!current.read)
    return std::nullopt;
  std::vector<std::uint32_t> ids;
  ids.reserve(current.font_names.size() + 1);
  for (std::size_t font = 0; font < current.font_names.size(); ++font) {
    ids.push_back(fonts.intern(current.font_names[font]));
    fonts.note_space_width(ids.back(), current.space_widths[font]);
  }
  if (current.unknown_font)
    ids.push_back(fonts.intern(""));
  std::vector<PdfChar> out = current.chars;
  for (PdfChar& c : out)
    c.font = ids[c.font];
  return out;
}

std::optional<std::vector<PageAnnotation>> EngineSource::annotations(std::size_t page) {
  if (current_ && current_->page == page && current_->annotations)
    return *current_->annotations;
  engine::Outcome<std::vector<engine::Annotation>> annotations = document_->page_annotations(page);
  std::optional<std::vector<PageAnnotation>> out;
  if (annotations) {
    out.emplace();
    out->reserve(annotations->size());
    for (engine::Annotation& a : *annotations) {
      PageAnnotation pa;
      if (a.rect) {
        const auto& r = *a.rect;
        pa.rect = std::array<float, 4>{static_cast<float>(r[0]), static_cast<float>(r[1]),
                                       static_cast<float>(r[2]), static_cast<float>(r[3])};
      }
      if (a.action_type == "URI" && a.action_uri)
        pa.uri = std::move(*a.action_uri);
      out->push_back(std::move(pa));
    }
  }
  if (current_ && current_->page == page)
    current_->annotations = out;
  return out;
}

std::optional<std::vector<Drawing>> EngineSource::lines(std::size_t page) {
  if (!current_ || current_->page != page || current_->chars.empty())
    return std::nullopt;
  return current_->lines;
}

std::optional<std::vector<Drawing>> EngineSource::rects(std::size_t page) {
  if (!current_ || current_->page != page || current_->chars.empty())
    return std::nullopt;
  return current_->rects;
}

std::vector<model::Warning> EngineSource::take_warnings() {
  return std::exchange(warnings_, {});
}

std::unique_ptr<EngineSource> open_engine_source(std::span<const std::byte> bytes) {
  engine::Outcome<engine::Document> document = engine::Document::open_borrowed(bytes);
  if (!document)
    return nullptr;
  return std::make_unique<EngineSource>(std::move(document).value());
}

}  // namespace kivo::output::spatial

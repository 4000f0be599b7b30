#include "output/spatial/engine_source.hpp"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "formats/pdf/engine/document.hpp"
#include "model/number_text.hpp"

namespace kivo::output::spatial {
namespace {

namespace engine = formats::pdf::engine;
using rules::pdf_segments::Drawing;

// Quarter turns (0..3) nearest to a baseline direction in degrees, counter-clockwise.
std::uint8_t quarter_turns_of(float degrees) {
  if (!std::isfinite(degrees))
    return 0;
  const float turns = std::round(degrees / 90.0f);
  const auto k = model::saturating_cast<std::int64_t>(std::fmod(turns, 4.0f));
  return static_cast<std::uint8_t>(((k % 4) + 4) % 4);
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

// One capture per page serves its characters and its rulings: the lines and rectangles are kept from the character
// request until the pipeline asks for them (the Markdown pipeline asks for every page's characters first).
class EngineSource final : public PageSource {
 public:
  explicit EngineSource(engine::Document document) : document_(std::move(document)) {}

  std::optional<std::size_t> page_count() override { return document_.page_count(); }

  std::optional<std::vector<PdfChar>> chars(std::size_t page, FontTable& fonts) override {
    engine::CaptureOptions options;
    options.text = true;
    options.paths = true;
    options.images = false;
    options.spans = false;  // the layout renderers group characters themselves
    engine::Outcome<engine::PageContent> content = document_.capture_page(page, options);
    const auto page_number = static_cast<std::uint32_t>(page);
    if (!content) {
      warnings_.push_back(model::Warning{"Failed to extract text from page " +
                                             std::to_string(page) + ": " + content.error().message,
                                         page_number, model::WarningKind::MalformedContent});
      return std::nullopt;
    }
    for (const std::string& message : content->warnings) {
      const model::WarningKind kind = message.starts_with("Page content truncated")
                                          ? model::WarningKind::TruncatedContent
                                          : model::WarningKind::PartialExtraction;
      warnings_.push_back(model::Warning{message, page_number, kind});
    }
    std::vector<std::uint32_t> font_ids;
    font_ids.reserve(content->fonts.size());
    std::vector<std::uint16_t> weights;
    std::vector<bool> italics;
    for (const engine::FontInfo& f : content->fonts) {
      font_ids.push_back(fonts.intern(f.name));
      weights.push_back(f.weight);
      italics.push_back(f.italic);
    }
    std::vector<PdfChar> out;
    out.reserve(content->chars.size());
    for (const engine::TextChar& c : content->chars) {
      PdfChar pc{c.unicode, static_cast<float>(c.box.x), static_cast<float>(c.box.y),
                 static_cast<float>(c.box.width), static_cast<float>(c.box.height)};
      if (c.font < font_ids.size()) {
        pc.font = font_ids[c.font];
        pc.weight = weights[c.font];
        pc.italic = italics[c.font];
      } else {
        pc.font = fonts.intern("");
      }
      pc.quarter_turns = quarter_turns_of(c.rotation);
      pc.size = c.font_size;
      out.push_back(pc);
    }
    if (!out.empty()) {
      drawings_[page] = {drawings_of(content->lines), drawings_of(content->rectangles)};
    }
    return out;
  }

  std::optional<std::vector<PageAnnotation>> annotations(std::size_t page) override {
    engine::Outcome<std::vector<engine::Annotation>> annotations = document_.page_annotations(page);
    if (!annotations)
      return std::nullopt;
    std::vector<PageAnnotation> out;
    out.reserve(annotations->size());
    for (engine::Annotation& a : *annotations) {
      PageAnnotation pa;
      if (a.rect) {
        const auto& r = *a.rect;
        pa.rect = std::array<float, 4>{static_cast<float>(r[0]), static_cast<float>(r[1]),
                                       static_cast<float>(r[2]), static_cast<float>(r[3])};
      }
      if (a.action_type == "URI" && a.action_uri)
        pa.uri = std::move(*a.action_uri);
      out.push_back(std::move(pa));
    }
    return out;
  }

  std::optional<std::vector<Drawing>> lines(std::size_t page) override {
    const auto it = drawings_.find(page);
    if (it == drawings_.end())
      return std::nullopt;
    return std::move(it->second.first);
  }

  std::optional<std::vector<Drawing>> rects(std::size_t page) override {
    const auto it = drawings_.find(page);
    if (it == drawings_.end())
      return std::nullopt;
    std::vector<Drawing> out = std::move(it->second.second);
    drawings_.erase(it);  // lines are asked for first; the page's rulings are done
    return out;
  }

  std::vector<model::Warning> take_warnings() override { return std::exchange(warnings_, {}); }

 private:
  engine::Document document_;
  std::unordered_map<std::size_t, std::pair<std::vector<Drawing>, std::vector<Drawing>>> drawings_;
  std::vector<model::Warning> warnings_;
};

}  // namespace

std::unique_ptr<PageSource> open_engine_source(std::span<const std::byte> bytes) {
  engine::Outcome<engine::Document> document = engine::Document::open_borrowed(bytes);
  if (!document)
    return nullptr;
  return std::make_unique<EngineSource>(std::move(document).value());
}

}  // namespace kivo::output::spatial

#pragma once
// The page source of the layout renderers over the PDF engine layer.
//
// One capture serves every request about its page: the plain-text and Markdown pipelines may both
// read a page (characters, rulings, annotations) before the next page is read, and the page is
// captured and converted once. Only the page read last is kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/engine/document.hpp"
#include "output/spatial/page_source.hpp"

namespace kivo::output::spatial {

class EngineSource final : public PageSource {
 public:
  // Over a document the source keeps; over one the caller keeps alive for the source's lifetime.
  explicit EngineSource(formats::pdf::engine::Document document);
  explicit EngineSource(const formats::pdf::engine::Document* borrowed);
  EngineSource(const EngineSource&) = delete;
  EngineSource& operator=(const EngineSource&) = delete;

  std::optional<std::size_t> page_count() override;
  bool has_page(std::size_t page) override;
  std::optional<std::vector<PdfChar>> chars(std::size_t page, FontTable& fonts) override;
  std::optional<std::vector<PageAnnotation>> annotations(std::size_t page) override;
  std::optional<std::vector<rules::pdf_segments::Drawing>> lines(std::size_t page) override;
  std::optional<std::vector<rules::pdf_segments::Drawing>> rects(std::size_t page) override;
  std::vector<model::Warning> take_warnings() override;

  // Offers a capture of the page made by another reader of the same document (with images, or
  // spans). It is used when it holds exactly what the source's own capture would: it was read
  // without failure and not cut by the work budget (images count towards it); otherwise the
  // source captures the page itself when asked. Returns whether the capture was taken.
  bool offer_capture(
      std::size_t page,
      const formats::pdf::engine::Outcome<formats::pdf::engine::PageContent>& content);
  // Pages this source captured itself so far.
  std::size_t own_captures() const { return own_captures_; }

 private:
  // The page read last, converted; its characters refer to fonts by index into font_names.
  struct Current {
    std::size_t page = 0;
    bool read = false;  // the characters could be read
    std::vector<PdfChar> chars;
    std::vector<std::string> font_names;
    std::vector<float> space_widths;  // per font, its space's width in ems (0: not given)
    bool unknown_font = false;  // a character's font index was out of range (name "")
    std::vector<rules::pdf_segments::Drawing> lines;
    std::vector<rules::pdf_segments::Drawing> rects;
    std::optional<std::optional<std::vector<PageAnnotation>>> annotations;  // once asked for
  };

  const Current& page_read(std::size_t page);
  void take_capture(
      std::size_t page,
      const formats::pdf::engine::Outcome<formats::pdf::engine::PageContent>& content);

  std::optional<formats::pdf::engine::Document> owned_;
  const formats::pdf::engine::Document* document_;
  std::optional<Current> current_;
  std::vector<model::Warning> warnings_;
  std::size_t own_captures_ = 0;
};

// Opens bytes as a PDF without copying them; the bytes must outlive the source. Nothing when the
// engine cannot open them.
std::unique_ptr<EngineSource> open_engine_source(std::span<const std::byte> bytes);

}  // namespace kivo::output::spatial

/*
 * Serves pages held in memory to the layout pipelines. Each FakePage gives one page's characters,
 * annotations and rulings, and chars turns each character's font name into an id from the caller's
 * FontTable. A page whose chars is nullopt reads as a failed extraction, and count_fails makes
 * page_count give no count. Pages are indexed directly by number, so every page asked for must be
 * below the number of pages given.
 */
#pragma once
// An in-memory PageSource for tests of the layout pipelines.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/spatial/page_source.hpp"

namespace kivo::output::spatial::testing {

// A character paired with its font by name; c.font is replaced when the page is served.
struct FakeChar {
  PdfChar c;
  std::string font;
};

struct FakePage {
  // Defaults to an empty page that reads without failure.
  std::optional<std::vector<FakeChar>> chars =
      std::vector<FakeChar>{};  // nothing: extraction fails
  std::optional<std::vector<PageAnnotation>> annotations = std::vector<PageAnnotation>{};
  std::vector<rules::pdf_segments::Drawing> lines;
  std::vector<rules::pdf_segments::Drawing> rects;
};

class FakePageSource : public PageSource {
 public:
  explicit FakePageSource(std::vector<FakePage> pages, bool count_fails = false)
      : pages_(std::move(pages)), count_fails_(count_fails) {}

  std::optional<std::size_t> page_count() override {
    if (count_fails_)
      return std::nullopt;
    return pages_.size();
  }
  std::optional<std::vector<PdfChar>> chars(std::size_t page, FontTable& fonts) override {
    if (!pages_[page].chars)
      return std::nullopt;
    std::vector<PdfChar> out;
    for (const FakeChar& fc : *pages_[page].chars) {
      PdfChar c = fc.c;
      // The font index stored in c is ignored: the id comes from interning this name in the
      // caller's table.
      c.font = fonts.intern(fc.font);
      out.push_back(c);
    }
    return out;
  }
  std::optional<std::vector<PageAnnotation>> annotations(std::size_t page) override {
    return pages_[page].annotations;
  }
  std::optional<std::vector<rules::pdf_segments::Drawing>> lines(std::size_t page) override {
    return pages_[page].lines;
  }
  std::optional<std::vector<rules::pdf_segments::Drawing>> rects(std::size_t page) override {
    return pages_[page].rects;
  }

 private:
  std::vector<FakePage> pages_;
  bool count_fails_;
};

// Characters of text from (x, y), each 6 wide and 10 high, in font; quarter_turns 0.
inline std::vector<FakeChar> text_at(std::u32string_view text, float x, float y,
                                     std::string font = "Helvetica", std::uint16_t weight = 400) {
  std::vector<FakeChar> out;
  for (char32_t ch : text) {
    // Characters sit side by side with no gap: "ab" from x = 10 gives characters at x 10 and 16.
    out.push_back({PdfChar{ch, x, y, 6.0f, 10.0f, 0, weight, false, 0}, font});
    x += 6.0f;
  }
  return out;
}

// Concatenates the parts in the order given.
inline std::vector<FakeChar> join(std::initializer_list<std::vector<FakeChar>> parts) {
  std::vector<FakeChar> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace kivo::output::spatial::testing

#pragma once
// One page of an opened document; it shares the document's state, so it outlives the Document
// handle it came from.

#include "api/chunks.hpp"
#include "api/document.hpp"
#include "api/links.hpp"
#include "api/search.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::api::page {

class Page {
 public:
  Page(document::Document document, uint64_t index)
      : document_(std::move(document)), index_(index) {}

  const document::Document& document() const { return document_; }
  uint64_t index() const { return index_; }  // 0-based
  uint64_t number() const { return index_ + 1; }

  // This page's entry of the text / Markdown map, or "" when it has none.
  std::string text() const;
  std::string markdown() const;
  // Hits on this page's text; none without a text entry or for an empty query.
  std::vector<search::SearchHit> search(std::string_view query) const;
  // The page's chunk; none without a text entry or when its text is blank.
  std::optional<chunks::Chunk> chunk() const;

  // The document's links whose page is this page's number.
  std::vector<links::Link> links() const;
  size_t link_count() const;
  // The decoded images whose 0-based page is this page's index, borrowed from the document.
  std::vector<const model::ExtractedImage*> images() const;
  // The number of images on this page, without producing their bytes.
  size_t image_count() const;
  // The document's tables whose page range includes this page's number.
  std::vector<tables::Table> tables() const;
  size_t table_count() const { return tables().size(); }

 private:
  const std::string* text_entry(const document::PageTextMap& pages) const;

  document::Document document_;
  uint64_t index_ = 0;
};

}  // namespace kivo::api::page

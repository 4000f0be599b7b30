// The PDF decode driver: document-level facts, then every page through the same stages in a fixed
// order with one emission-order counter, then the document-level stages after the last page.

#include "formats/pdf/pdf_decoder.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "formats/pdf/annotations/links.hpp"
#include "formats/pdf/artifact_image.hpp"
#include "formats/pdf/artifact_risk.hpp"
#include "formats/pdf/artifact_text.hpp"
#include "formats/pdf/decode/damage.hpp"
#include "formats/pdf/decode/paths.hpp"
#include "formats/pdf/decode/text.hpp"
#include "formats/pdf/engine/deep_arrays.hpp"
#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/language.hpp"
#include "formats/pdf/metadata.hpp"
#include "formats/pdf/paths/artifact_scan.hpp"
#include "formats/pdf/paths/classify.hpp"
#include "formats/pdf/pages/page_turn.hpp"
#include "formats/pdf/pages/text_slant.hpp"
#include "formats/pdf/pages/text/language.hpp"
#include "formats/pdf/resources.hpp"
#include "model/repeated_warnings.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"
#include "formats/pdf/tagged/load.hpp"

namespace kivo::formats::pdf {
namespace {

// Problems the capture met on a page (content cut short by the work budget, images skipped, broken
// fonts) reach the document's warnings: a truncated page is TruncatedContent, the rest partial.
void append_capture_warnings(const engine::PageContent& content, std::uint32_t page,
                             std::vector<model::Warning>& warnings) {
  for (const std::string& message : content.warnings) {
    const model::WarningKind kind = message.starts_with("Page content truncated")
                                        ? model::WarningKind::TruncatedContent
                                        : model::WarningKind::PartialExtraction;
    warnings.push_back(model::Warning{message, page, kind});
  }
}

// A page whose visible characters are mostly U+FFFD (codes its fonts give no Unicode for) has text
// that cannot be read reliably; below this many visible characters the share says little.
constexpr std::size_t kMinCharsForUnmappedCheck = 8;

// What opening found damaged: a file read only up to the end of its last complete object, and
// the page-tree nodes that cannot be loaded (a page whose object is lost or unreadable).
void append_document_warnings(const engine::Document& document, std::size_t file_size,
                              std::vector<model::Warning>& warnings) {
  if (const std::optional<std::size_t> read = document.bytes_read_when_cut()) {
    warnings.push_back(model::Warning{
        "PDF cut short inside an object: read up to the end of its last complete object (" +
            std::to_string(*read) + " of " + std::to_string(file_size) + " bytes)",
        std::nullopt, model::WarningKind::TruncatedContent});
  }
  if (const std::optional<engine::Ref> found = document.catalog_found_by_search()) {
    std::string message =
        "PDF trailer's /Root does not lead to the document catalog; the catalog was found as "
        "object ";
    message += engine::to_string(*found) + " and read in its place";
    warnings.push_back(
        model::Warning{std::move(message), std::nullopt, model::WarningKind::MalformedContent});
  }
  if (const std::optional<std::string>& lost = document.page_tree_lost()) {
    warnings.push_back(model::Warning{
        "PDF page tree cannot be read (" + *lost + "); the " +
            std::to_string(document.page_count()) +
            " page object(s) found in the file are read in its place, in object-number order",
        std::nullopt, model::WarningKind::MalformedContent});
  }
  if (const std::size_t flattened = document.flattened_deep_arrays(); flattened > 0) {
    warnings.push_back(model::Warning{"PDF holds " + std::to_string(flattened) +
                                          " value(s) of arrays nested deeper than " +
                                          std::to_string(engine::kKeptArrayDepth) +
                                          " levels; their inner levels were read as one array",
                                      std::nullopt, model::WarningKind::MalformedContent});
  }
  if (document.is_dynamic_xfa_form()) {
    warnings.push_back(model::Warning{
        "PDF is a dynamic XFA form: its content is held in the form's XFA description, which is "
        "not read; the pages hold only what the file shows in its place",
        std::nullopt, model::WarningKind::PartialExtraction});
  }
  for (const std::string& message : document.warnings())
    warnings.push_back(
        model::Warning{message, std::nullopt, model::WarningKind::PartialExtraction});
}

void append_unmapped_text_warning(const engine::PageContent& content, std::uint32_t page,
                                  std::vector<model::Warning>& warnings) {
  std::size_t visible = 0;
  std::size_t unmapped = 0;
  for (const engine::TextChar& ch : content.chars) {
    if (ch.invisible || model::is_white_space(ch.unicode))
      continue;
    ++visible;
    unmapped += ch.unicode == 0xFFFD ? 1 : 0;
  }
  if (visible < kMinCharsForUnmappedCheck || 2 * unmapped < visible)
    return;
  warnings.push_back(model::Warning{
      model::str_cat("Page ", std::to_string(page), ": ", std::to_string(unmapped), " of ",
                     std::to_string(visible),
                     " characters have no Unicode mapping; the page's text cannot be read "
                     "reliably"),
      page, model::WarningKind::PartialExtraction});
}

// Room reserved per page for primitives, and the page count beyond which reservations stop
// growing (a reservation is a hint; a huge page count must not allocate up front).
constexpr size_t kPrimitivesPerPage = 200;
constexpr size_t kMaxReservedPages = 1000;

// Gives every Text primitive without a language the inferred tag, as an estimate.
void apply_inferred_language(std::vector<model::Primitive>& primitives, const std::string& tag) {
  for (model::Primitive& primitive : primitives) {
    model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || text->language)
      continue;
    text->language = tag;
    text->language_origin = model::ValueOrigin::Estimated;
  }
}

// True when one of the records was painted inside content marked as an artifact. Without any,
// the page's content scans can find no artifact and are skipped (their result would be empty).
template <typename Record>
bool any_in_artifact(const engine::PageContent& content, const std::vector<Record>& records) {
  return std::any_of(records.begin(), records.end(), [&content](const Record& record) {
    const engine::MarkedContent* marked = content.marked_content_of(record.marked_content);
    return marked != nullptr && marked->artifact;
  });
}

// The page's vector items: the painted paths without the artifact drawings the content scan
// found, then the rectangles and lines neither covered by a kept path nor repeating an artifact
// drawing (the capture lists the drawing of a removed path there as well).
std::vector<decode::paths::PdfPathItem> page_path_items(
    const engine::PageContent& content,
    const std::optional<std::vector<paths::ArtifactPathCandidate>>& candidates, std::uint32_t page,
    std::vector<model::Warning>& warnings) {
  std::vector<decode::paths::PdfPathItem> kept = paths::classify::filter_artifact_paths(
      decode::paths::paths_to_path_items(content.paths), candidates, page, warnings);
  std::vector<decode::paths::PdfPathItem> rectangles;
  rectangles.reserve(content.rectangles.size());
  for (const engine::Drawing& rectangle : content.rectangles)
    rectangles.push_back(decode::paths::rectangle_item(rectangle));
  std::vector<decode::paths::PdfPathItem> lines;
  lines.reserve(content.lines.size());
  for (const engine::Drawing& line : content.lines)
    lines.push_back(decode::paths::line_item(line));
  if (candidates && !candidates->empty()) {
    for (std::vector<decode::paths::PdfPathItem>* drawings : {&rectangles, &lines}) {
      std::vector<bool> used;
      std::size_t removed = 0;
      std::map<std::string, std::uint64_t> counts;
      *drawings = paths::classify::match_artifact_paths(std::move(*drawings), *candidates, used,
                                                        removed, counts);
    }
  }
  return decode::paths::merge_path_items(std::move(kept), std::move(rectangles), std::move(lines));
}

// The page's images as ExtractedImages (no Image primitives), boxes in page fractions: images
// drawn as artifacts left out, alternate text from the structure.
void append_page_images(const engine::Document& document, engine::PageContent& content,
                        std::size_t page_index, const model::PageDimensions& dims,
                        std::uint32_t page, const tagged::model::TaggedPageContext* tagged_page,
                        std::vector<model::Warning>& warnings,
                        std::vector<model::ExtractedImage>& images) {
  if (content.images.empty())
    return;
  std::optional<std::vector<artifact_image::ImageAppearance>> appearances;
  const bool has_alt_texts = tagged_page != nullptr && !tagged_page->alt_text_candidates.empty();
  if (has_alt_texts || any_in_artifact(content, content.images))
    appearances = artifact_image::scan_page_image_appearances(document, page_index, page, warnings);
  std::vector<artifact_image::RawImage> raw = artifact_image::convert_images(
      std::move(content.images), tagged_page, appearances, warnings, page);
  for (artifact_image::RawImage& image : raw) {
    model::ExtractedImage extracted;
    extracted.data = std::move(image.data);
    extracted.format = image.format;
    extracted.alt_text = std::move(image.alt_text);
    extracted.page = page;
    extracted.bbox = dims.normalize_bbox(
        true, static_cast<float>(image.box.x), static_cast<float>(image.box.y),
        static_cast<float>(image.box.width), static_cast<float>(image.box.height));
    images.push_back(std::move(extracted));
  }
}

}  // namespace

Result<model::DecodeResult> PdfDecoder::decode_borrowed(std::span<const std::byte> bytes) const {
  return decode_pages(bytes, true, nullptr, nullptr);
}

Result<model::DecodeResult> PdfDecoder::decode_borrowed_without_image_bytes(
    std::span<const std::byte> bytes) const {
  return decode_pages(bytes, false, nullptr, nullptr);
}

Result<model::DecodeResult> PdfDecoder::decode_handing_on(
    std::span<const std::byte> bytes, const model::FinishedPrimitives& finished) const {
  return decode_pages(bytes, false, &finished, nullptr);
}

Result<model::DecodeResult> PdfDecoder::decode_borrowed_handing_on(
    std::span<const std::byte> bytes, const model::FinishedPrimitives& finished) const {
  return decode_pages(bytes, true, &finished, nullptr);
}

Result<model::DecodeResult> PdfDecoder::decode_observed(
    std::span<const std::byte> bytes, const PageCaptureObserver& observer,
    const model::FinishedPrimitives* finished) const {
  return decode_pages(bytes, false, finished, &observer);
}

Result<model::DecodeResult> PdfDecoder::decode_pages(std::span<const std::byte> bytes,
                                                     bool image_bytes,
                                                     const model::FinishedPrimitives* finished,
                                                     const PageCaptureObserver* observer) const {
  const size_t file_size = bytes.size();
  auto opened = engine::Document::open_borrowed(bytes);
  if (!opened) {
    return metadata::open_failure(opened.error());
  }
  const engine::Document& document = opened.value();
  const size_t page_count = document.page_count();
  const size_t reserved_pages = std::min(page_count, kMaxReservedPages);

  model::DecodeResult result;
  std::vector<model::Primitive>& primitives = result.primitives;
  std::vector<model::Warning>& warnings = result.warnings;
  primitives.reserve(kPrimitivesPerPage * reserved_pages);
  warnings.reserve(reserved_pages);
  std::vector<model::PageDimensions> dimensions;
  dimensions.reserve(reserved_pages);
  std::uint64_t order_counter = 0;
  pages::text::language::ScriptCounts scripts;
  append_document_warnings(document, file_size, warnings);
  decode::damage::DamageTally damage;
  decode::damage::append_opening_warnings(document, damage, warnings);

  const std::optional<std::string> declared_language =
      language::extract_declared_document_language(document, warnings);

  engine::CaptureOptions capture_options;
  capture_options.text = true;
  capture_options.paths = true;
  capture_options.images = true;
  capture_options.image_bytes = image_bytes;
  const tagged::model::TaggedPdfContext tagged_context =
      tagged::load::load_tagged_pdf_context(document, warnings);
  artifact_text::TextArtifactSuppressionPlan artifact_plan;
  if (tagged_context.is_tagged) {
    artifact_plan = artifact_text::build_text_artifact_suppression_plan(document, tagged_context,
                                                                        warnings, capture_options);
  }
  decode::text::SectionCarry section_carry;
  artifact_risk::ArtifactRiskCollector risk_collector;
  // A page tree the engine cannot serve by index leaves every page to look itself up.
  engine::Outcome<std::vector<resources::CachedPageData>> page_cache =
      resources::build_page_cache(document);
  // Primitives before this index were handed on. The last text primitive is held back with what
  // follows it: a later page without text may still add a section end to its hints.
  size_t handed_on = 0;
  const auto hand_on_before_last_text = [&] {
    if (finished == nullptr)
      return;
    size_t last_text = primitives.size();
    while (last_text > handed_on && primitives[last_text - 1].text() == nullptr)
      --last_text;
    if (last_text > handed_on + 1) {
      (*finished)(
          std::span<model::Primitive>(primitives).subspan(handed_on, last_text - 1 - handed_on));
      handed_on = last_text - 1;
    }
  };

  // What the library says while a page is read (its annotations, its resources, objects it
  // shares with others that are loaded first for it) is the page's; what it said before the
  // first page (the structure tree, the metadata) is the document's.
  const engine::LibraryMessageReport document_noted = document.take_library_messages(std::nullopt);
  const auto take_page_messages = [&document](std::size_t page_index) {
    return decode::damage::merged(document.take_library_messages(page_index),
                                  document.take_library_messages(std::nullopt));
  };
  for (size_t page_index = 0; page_index < page_count; ++page_index) {
    const auto page = static_cast<std::uint32_t>(std::min<size_t>(page_index, UINT32_MAX));
    const model::PageDimensions dims = metadata::extract_page_dims(document, page_index, warnings);
    dimensions.push_back(dims);
    // A page captured while planning is used as it is, not captured a second time.
    std::optional<engine::Outcome<engine::PageContent>> planned =
        artifact_plan.take_capture(page_index);
    engine::Outcome<engine::PageContent> content =
        planned ? std::move(*planned) : document.capture_page(page_index, capture_options);
    // An image the library cannot load ends the whole page's run; the page is read again without
    // images, so that only its images are lost.
    std::optional<std::string> images_failure;
    if (!content.ok()) {
      engine::CaptureOptions without_images = capture_options;
      without_images.images = false;
      engine::Outcome<engine::PageContent> retried =
          document.capture_page(page_index, without_images);
      if (retried.ok()) {
        images_failure = content.error().message;
        content = std::move(retried);
      }
    }
    if (observer != nullptr && *observer)
      (*observer)(page_index, content, document);
    const size_t first_of_page = primitives.size();
    // A page whose text is drawn turned is read upright; the page's own dimensions stay as they
    // are in the metadata.
    const std::uint8_t turns = content.ok() ? pages::page_turn::upright_turns(*content) : 0;
    const model::PageDimensions read_dims = pages::page_turn::turned_dimensions(dims, turns);
    if (turns != 0)
      pages::page_turn::turn_content(*content, dims, turns);
    // Words laid along the slant of a skewed scan are read on level lines.
    if (content.ok())
      pages::text_slant::level_text(*content, read_dims, pages::text_slant::text_slope(*content));

    decode::text::PageTextContext text_context;
    text_context.content = &content;
    text_context.page_dims = read_dims;
    text_context.order_counter = &order_counter;
    text_context.warnings = &warnings;
    text_context.primitives = &primitives;
    text_context.scripts = &scripts;
    text_context.page_index = page_index;
    text_context.declared_language = &declared_language;
    text_context.page = page;
    text_context.tagged = &tagged_context;
    text_context.artifact_plan = artifact_plan.rules_for(page);
    text_context.section_carry = &section_carry;
    decode::text::extract_page_text(text_context);

    const engine::Object* page_resources = page_cache.ok() && page_index < page_cache->size()
                                               ? &(*page_cache)[page_index].resources
                                               : nullptr;
    // Paths, rectangles and lines that cannot be read contribute nothing, silently.
    if (content.ok()) {
      std::optional<std::vector<paths::ArtifactPathCandidate>> candidates;
      if (any_in_artifact(*content, content->paths)) {
        candidates =
            paths::scan_page_artifact_paths(document, page_index, page, warnings, page_resources);
      }
      const std::vector<decode::paths::PdfPathItem> items =
          page_path_items(*content, candidates, page, warnings);
      risk_collector.note_paths(items, read_dims, page, tagged_context.is_tagged,
                                tagged_context.page(page));
      decode::paths::paths_to_primitives(items, read_dims, page, order_counter, primitives);
    }

    const engine::Object* page_dict = page_cache.ok() && page_index < page_cache->size()
                                          ? &(*page_cache)[page_index].page
                                          : nullptr;
    std::vector<model::Warning> link_warnings;
    annotations::apply_link_annotations(document, page_index, dims, primitives, first_of_page,
                                        order_counter, link_warnings, page_dict, turns);
    decode::damage::append_link_warnings(std::move(link_warnings), damage, warnings);
    hand_on_before_last_text();

    if (!content.ok() || images_failure) {
      // A page that cannot be read at all keeps what the library said before it gave up; where
      // only its images were lost, the read without them says the rest.
      engine::LibraryMessageReport noted = take_page_messages(page_index);
      if (!content.ok())
        noted = decode::damage::merged(
            engine::LibraryMessageReport{content.error().library_messages, 0}, noted);
      decode::damage::append_page_warnings(content.ok() ? &*content : nullptr, noted, page, damage,
                                           warnings);
      if (content.ok()) {
        append_capture_warnings(*content, page, warnings);
        append_unmapped_text_warning(*content, page, warnings);
      }
      warnings.push_back(
          model::Warning{"Failed to extract images on this page: " +
                             (images_failure ? *images_failure : content.error().message),
                         page, model::WarningKind::PartialExtraction});
      continue;
    }
    // The image scan may read the page's content again; what the library says then is the
    // page's too.
    std::vector<model::Warning> image_warnings;
    append_page_images(document, *content, page_index, read_dims, page, tagged_context.page(page),
                       image_warnings, result.images);
    decode::damage::append_page_warnings(&*content, take_page_messages(page_index), page, damage,
                                         warnings);
    append_capture_warnings(*content, page, warnings);
    append_unmapped_text_warning(*content, page, warnings);
    warnings.insert(warnings.end(), std::make_move_iterator(image_warnings.begin()),
                    std::make_move_iterator(image_warnings.end()));
  }
  decode::damage::append_closing_warnings(document, document_noted, damage, warnings);
  risk_collector.emit_warnings(warnings);
  result.undecodable_data = damage.unknown_filter || damage.unreadable_tree;

  if (!declared_language) {
    if (std::optional<std::string> tag = scripts.language_tag()) {
      apply_inferred_language(primitives, *tag);
    }
  }
  model::fold_repeated_warnings(warnings, model::kRepeatedWarningElements);
  result.metadata = metadata::document_metadata(document, file_size, std::move(dimensions));
  if (finished != nullptr && handed_on < primitives.size())
    (*finished)(std::span<model::Primitive>(primitives).subspan(handed_on));
  return result;
}

}  // namespace kivo::formats::pdf

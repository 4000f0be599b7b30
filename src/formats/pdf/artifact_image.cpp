/*
 * Finds where each image on a page is drawn in marked content, then pairs the decoded images with
 * those draw sites by position. ImageAppearanceScan walks the page content and records one
 * ImageAppearance for each inline image (BI) and each image XObject, reading the marked-content
 * stack at that point. scan_page_image_appearances reads the page source, runs the scan and hands
 * the list over. convert_images then drops the images drawn inside artifacts, attaches the
 * alternate text that the tagged page context resolves for each MCID, and adds warnings for count
 * mismatches, ambiguous alternate texts and filtered artifacts.
 */
#include "formats/pdf/artifact_image.hpp"

#include <map>
#include <set>

#include "formats/pdf/content_walk.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::artifact_image {
namespace {

using kivo::model::Warning;
using kivo::model::WarningKind;
using Resolution = tagged::model::ImageAltTextResolution;

// Appearances are appended in the order the walk meets the images. Form enter and leave do nothing
// here, so images inside a form are recorded under whatever marked stack the walk reports for
// them.
class ImageAppearanceScan final : public content_walk::ContentWalk {
 public:
  using ContentWalk::ContentWalk;

  std::vector<ImageAppearance> appearances;

 private:
  void on_operation(const engine::Operation& operation) override {
    if (operation.op == "BI")
      record();
  }
  void on_image_xobject() override { record(); }
  void on_form_enter(const engine::Matrix&) override {}
  void on_form_leave() override {}

  // Walks the stack from innermost to outermost, so each field takes the nearest entry that sets
  // it. For example, a Layout artifact nested in a Figure with MCID 5 gives MCID 5 and kind
  // Layout.
  void record() {
    ImageAppearance appearance;
    const std::vector<marked_content::MarkedContentContext>& stack = marked();
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
      if (!appearance.mcid && entry->mcid)
        appearance.mcid = entry->mcid;
      if (!appearance.in_artifact && entry->is_artifact) {
        appearance.in_artifact = true;
        appearance.artifact_kind = entry->artifact_kind;
      }
    }
    appearances.push_back(appearance);
  }
};

// JPEG keeps the Jpeg format and every other encoding is labelled Png.
kivo::model::ImageFormat format_of(engine::ImageEncoding encoding) {
  return encoding == engine::ImageEncoding::Jpeg ? kivo::model::ImageFormat::Jpeg
                                                 : kivo::model::ImageFormat::Png;
}

// The alternate text of each appearance, or nullopt when the page binds none.
std::optional<std::vector<Resolution>> bind_alt_texts(
    std::size_t image_count, const tagged::model::TaggedPageContext* tagged_page,
    const std::optional<std::vector<ImageAppearance>>& appearances, std::uint32_t page,
    std::vector<Warning>& warnings) {
  // Returns no binding without tagged context, without alternate-text candidates, or when the scan
  // failed. The count check below therefore runs only when there are candidates.
  if (tagged_page == nullptr || tagged_page->alt_text_candidates.empty() || !appearances)
    return std::nullopt;
  if (appearances->size() != image_count) {
    warnings.push_back(Warning{
        kivo::model::str_cat(
            "Tagged PDF image appearance scan found ", std::to_string(appearances->size()),
            " image invocations but the image extractor returned ", std::to_string(image_count),
            " images; leaving image alt_text unset for this page"),
        page, WarningKind::PartialExtraction});
    return std::nullopt;
  }
  std::vector<Resolution> binding;
  binding.reserve(appearances->size());
  // Gives one resolution per appearance, so binding[i] belongs to image i; an appearance without
  // an MCID is resolved with nullopt.
  for (const ImageAppearance& appearance : *appearances)
    binding.push_back(tagged_page->resolve_alt_text_for_mcid(appearance.mcid));
  return binding;
}

}  // namespace

std::optional<std::vector<ImageAppearance>> scan_page_image_appearances(
    const engine::Document& document, std::size_t page_index, std::uint32_t page,
    std::vector<Warning>& warnings) {
  constexpr std::string_view kSubject = "tagged image appearances";
  std::optional<content_walk::PageSource> source =
      content_walk::read_page_source(document, page_index, nullptr, kSubject, page, warnings);
  if (!source)
    return std::nullopt;
  ImageAppearanceScan scan(document, kSubject, page, warnings);
  if (!scan.walk_page(page_index, *source))
    return std::nullopt;
  return std::move(scan.appearances);
}

std::vector<RawImage> convert_images(std::vector<engine::ImageRecord> images,
                                     const tagged::model::TaggedPageContext* tagged_page,
                                     const std::optional<std::vector<ImageAppearance>>& appearances,
                                     std::vector<Warning>& warnings, std::uint32_t page) {
  const std::optional<std::vector<Resolution>> binding =
      bind_alt_texts(images.size(), tagged_page, appearances, page, warnings);
  // Dropping by position needs the pairing to hold: with a count mismatch every image stays.
  const bool pairing_holds = appearances && appearances->size() == images.size();
  // The labels are ordered map keys, so the summary lists artifact kinds alphabetically with a
  // count for each.
  std::map<std::string, std::size_t> dropped;
  // Keeps one ambiguity warning per MCID per page, even when several images share that MCID.
  std::set<std::uint32_t> ambiguous_reported;
  std::vector<RawImage> kept;
  kept.reserve(images.size());
  for (std::size_t idx = 0; idx < images.size(); ++idx) {
    // Position idx in the appearances is read only when both lists have the same length.
    if (pairing_holds && (*appearances)[idx].in_artifact) {
      ++dropped[std::string(marked_content::artifact_label((*appearances)[idx].artifact_kind))];
      continue;
    }
    RawImage raw;
    raw.data = std::move(images[idx].bytes);
    raw.format = format_of(images[idx].encoding);
    raw.box = images[idx].box;
    if (binding) {
      const Resolution& resolution = (*binding)[idx];
      if (resolution.kind == Resolution::Kind::Unique) {
        raw.alt_text = resolution.texts.front();
      } else if (resolution.kind == Resolution::Kind::Ambiguous) {
        // A binding exists only when the appearances match the images in count, so this index is
        // in range.
        const std::uint32_t mcid = (*appearances)[idx].mcid.value_or(0);
        if (ambiguous_reported.insert(mcid).second) {
          warnings.push_back(Warning{
              kivo::model::str_cat("Tagged PDF associates multiple alt-text candidates with image "
                                   "MCID ",
                                   std::to_string(mcid),
                                   " on this page; leaving image alt_text unset"),
              page, WarningKind::PartialExtraction});
        }
      }
    }
    kept.push_back(std::move(raw));
  }
  // Example: one Background and one Unspecified artifact give "Filtered 2 ... (1 artifact, 1
  // background)".
  if (!dropped.empty()) {
    std::size_t total = 0;
    std::string list;
    for (const auto& [label, count] : dropped) {
      total += count;
      list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + label;
    }
    warnings.push_back(
        Warning{kivo::model::str_cat("Filtered ", std::to_string(total),
                                     " PDF image artifact(s) on this page (", list, ")"),
                page, WarningKind::FilteredArtifact});
  }
  return kept;
}

}  // namespace kivo::formats::pdf::artifact_image

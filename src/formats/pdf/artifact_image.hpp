#pragma once
// A page's images with their alternate text, without those drawn as artifacts: the content
// stream is scanned for the marked content each image is drawn in, and the captured images are
// paired with those appearances by position.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/marked_content.hpp"
#include "formats/pdf/tagged/model.hpp"
#include "model/image.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::artifact_image {

// The marked content one drawn image (XObject or inline) sits in.
struct ImageAppearance {
  std::optional<std::uint32_t> mcid{};  // innermost entry that has one
  bool in_artifact = false;
  marked_content::ArtifactKind artifact_kind = marked_content::ArtifactKind::Unspecified;
};

// One kept image: its encoded bytes (JPEG as stored, anything else PNG), alternate text and box
// in user space.
struct RawImage {
  std::vector<std::byte> data{};
  std::optional<std::string> alt_text{};
  engine::Box box{};
  kivo::model::ImageFormat format = kivo::model::ImageFormat::Png;
};

// The appearances of the page's images in content order; nullopt after a warning when the page's
// resources or content cannot be read or parsed.
std::optional<std::vector<ImageAppearance>> scan_page_image_appearances(
    const engine::Document& document, std::size_t page_index, std::uint32_t page,
    std::vector<kivo::model::Warning>& warnings);

// Pairs `images` (content order) with `appearances` by position: images drawn inside artifacts
// are dropped (only when both lists have the same length; otherwise the pairing is unreliable
// and every image is kept), the others take the alternate text the structure binds to their
// MCID. Warnings: a count mismatch, an ambiguous alternate text, the artifacts filtered.
std::vector<RawImage> convert_images(std::vector<engine::ImageRecord> images,
                                     const tagged::model::TaggedPageContext* tagged_page,
                                     const std::optional<std::vector<ImageAppearance>>& appearances,
                                     std::vector<kivo::model::Warning>& warnings,
                                     std::uint32_t page);

}  // namespace kivo::formats::pdf::artifact_image

#include "formats/docx/decode/pictures.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/str_cat.hpp"

namespace kivo::formats::docx::decode {

namespace {

using model::str_cat;
using model::Warning;
using model::WarningKind;

// The bytes the archive may still inflate for one entry.
uint64_t allowance(const zip::ZipArchive& archive, uint64_t admitted_bytes) {
  const zip::ZipLimits& limits = archive.limits();
  const uint64_t spent = archive.bytes_decompressed() + admitted_bytes;
  const uint64_t left = limits.max_archive_bytes > spent ? limits.max_archive_bytes - spent : 0;
  return std::min(left, limits.max_entry_bytes);
}

std::string left_out_message(const types::PictureSource& picture,
                             std::optional<uint64_t> recorded_bytes, uint64_t allowed_bytes) {
  const std::string size =
      recorded_bytes
          ? str_cat("would inflate to ", std::to_string(*recorded_bytes), " bytes, past the ")
          : std::string("has no recorded size within the ");
  return str_cat("DOCX picture ", picture.path, " (rel ", picture.relationship_id, ") ", size,
                 std::to_string(allowed_bytes),
                 " bytes left of the decompression budget after the text; the picture is left out");
}

model::ExtractedImage listed_image(const model::Primitive& primitive) {
  const auto& image = *primitive.kind.get_if<model::PrimitiveKind::Image>();
  model::ExtractedImage extracted;
  extracted.alt_text = image.alt_text;
  extracted.bbox = primitive.bbox;
  extracted.page = primitive.page;
  extracted.format = image.format;
  return extracted;
}

// Reads each picture once into the images that show it (`shown_by`: image index -> picture, null
// for an image without one, such as an OLE placeholder).
void read_picture_bytes(zip::ZipArchive& archive,
                        const std::vector<const types::PictureSource*>& shown_by,
                        std::vector<model::ExtractedImage>& images,
                        std::vector<Warning>& warnings) {
  std::vector<std::string_view> order;
  std::unordered_map<std::string_view, std::vector<size_t>> images_of;
  for (size_t image_idx = 0; image_idx < shown_by.size(); ++image_idx) {
    if (shown_by[image_idx] == nullptr)
      continue;
    auto [found, added] = images_of.try_emplace(shown_by[image_idx]->path);
    if (added)
      order.push_back(shown_by[image_idx]->path);
    found->second.push_back(image_idx);
  }
  for (std::string_view path : order) {
    const std::vector<size_t>& showing = images_of.at(path);
    zip::ZipResult<std::vector<std::byte>> read = archive.read(path);
    if (!read.ok()) {
      const types::PictureSource& picture = *shown_by[showing.front()];
      warnings.push_back(Warning{
          str_cat("DOCX picture ", picture.path, " (rel ", picture.relationship_id,
                  ") could not be read: ", read.error().description, "; its bytes are left out"),
          images[showing.front()].page, WarningKind::MissingMedia});
      continue;
    }
    for (size_t use = 0; use + 1 < showing.size(); ++use)
      images[showing[use]].data = read.value();
    images[showing.back()].data = std::move(read).value();
  }
}

}  // namespace

std::vector<model::ExtractedImage> place_pictures(zip::ZipArchive& archive,
                                                  std::span<const types::PictureSource> pictures,
                                                  std::vector<model::Primitive>& primitives,
                                                  std::vector<Warning>& warnings,
                                                  bool image_bytes) {
  std::unordered_map<uint64_t, const types::PictureSource*> picture_of;
  picture_of.reserve(pictures.size());
  for (const types::PictureSource& picture : pictures)
    picture_of.emplace(picture.emission_order, &picture);

  std::unordered_set<std::string_view> admitted;
  uint64_t admitted_bytes = 0;
  std::unordered_set<uint64_t> left_out;
  std::vector<model::ExtractedImage> images;
  std::vector<const types::PictureSource*> shown_by;
  for (const model::Primitive& primitive : primitives) {
    if (!primitive.kind.is<model::PrimitiveKind::Image>())
      continue;
    const auto found = picture_of.find(primitive.emission_order);
    const types::PictureSource* picture = found == picture_of.end() ? nullptr : found->second;
    if (picture != nullptr && !admitted.contains(picture->path)) {
      const std::optional<uint64_t> index = archive.locate(picture->path);
      const std::optional<uint64_t> recorded = index ? archive.recorded_size(*index) : std::nullopt;
      const uint64_t allowed = allowance(archive, admitted_bytes);
      if (!recorded || *recorded > allowed) {
        warnings.push_back(Warning{left_out_message(*picture, recorded, allowed), primitive.page,
                                   WarningKind::MissingMedia});
        left_out.insert(primitive.emission_order);
        continue;
      }
      admitted.insert(picture->path);
      admitted_bytes += *recorded;
    }
    images.push_back(listed_image(primitive));
    shown_by.push_back(picture);
  }
  if (!left_out.empty()) {
    std::erase_if(primitives, [&](const model::Primitive& primitive) {
      return primitive.kind.is<model::PrimitiveKind::Image>() &&
             left_out.contains(primitive.emission_order);
    });
  }
  if (image_bytes)
    read_picture_bytes(archive, shown_by, images, warnings);
  return images;
}

}  // namespace kivo::formats::docx::decode

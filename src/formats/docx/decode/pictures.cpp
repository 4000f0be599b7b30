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

// The bytes one more entry may inflate to: what is left of the archive's budget once the entries
// admitted so far are inflated, within the entry limit.
uint64_t inflate_allowance(const zip::ZipArchive& archive, uint64_t entry_bytes) {
  const zip::ZipLimits& limits = archive.limits();
  const uint64_t spent = archive.bytes_decompressed() + entry_bytes;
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
                 " bytes left of the decompression budget for pictures; the picture is left out");
}

// One warning per picture left out, however often it is shown: the first showing's, with how many
// more were left out.
class LeftOutPictures {
 public:
  void add(const types::PictureSource& picture, std::optional<uint64_t> recorded_bytes,
           uint64_t allowed_bytes, uint32_t page, std::vector<Warning>& warnings) {
    const auto [found, added] = warning_of_.try_emplace(picture.path, warnings.size(), 0);
    if (added) {
      warnings.push_back(Warning{left_out_message(picture, recorded_bytes, allowed_bytes), page,
                                 WarningKind::MissingMedia});
    } else {
      ++found->second.second;
    }
  }

  void finish(std::vector<Warning>& warnings) const {
    for (const auto& [path, left_out] : warning_of_) {
      if (left_out.second > 0) {
        warnings[left_out.first].message +=
            str_cat(", and so are its ", std::to_string(left_out.second), " other showings");
      }
    }
  }

 private:
  // Picture path -> (its warning's position, showings left out after the first).
  std::unordered_map<std::string_view, std::pair<size_t, uint64_t>> warning_of_;
};

model::ExtractedImage listed_image(const model::Primitive& primitive) {
  const auto& image = *primitive.kind.get_if<model::PrimitiveKind::Image>();
  model::ExtractedImage extracted;
  extracted.alt_text = image.alt_text;
  extracted.bbox = primitive.bbox;
  extracted.page = primitive.page;
  extracted.format = image.format;
  return extracted;
}

// Reads each picture once (`shown_by`: image index -> picture, null for an image without one, such
// as an OLE placeholder), inflating no more than its entry records, the size its admission was
// charged; with `keep_bytes` into the images that show it, otherwise through a small buffer that
// keeps nothing. A picture that cannot be read warns alike either way, so that the loss is told
// whether or not the images were asked for.
void read_picture_bytes(zip::ZipArchive& archive,
                        const std::vector<const types::PictureSource*>& shown_by,
                        std::vector<model::ExtractedImage>& images, std::vector<Warning>& warnings,
                        bool keep_bytes) {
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
    const std::optional<uint64_t> index = archive.locate(path);
    const uint64_t recorded = (index ? archive.recorded_size(*index) : std::nullopt).value_or(0);
    std::optional<zip::ZipError> failure;
    if (keep_bytes) {
      zip::ZipResult<std::vector<std::byte>> read = archive.read_within(path, recorded);
      if (read.ok()) {
        for (size_t use = 0; use + 1 < showing.size(); ++use)
          images[showing[use]].data = read.value();
        images[showing.back()].data = std::move(read).value();
      } else {
        failure = read.error();
      }
    } else if (zip::ZipResult<uint64_t> checked = archive.check_within(path, recorded);
               !checked.ok()) {
      failure = checked.error();
    }
    if (failure) {
      const types::PictureSource& picture = *shown_by[showing.front()];
      warnings.push_back(Warning{
          str_cat("DOCX picture ", picture.path, " (rel ", picture.relationship_id,
                  ") could not be read: ", failure->description, "; its bytes are left out"),
          images[showing.front()].page, WarningKind::MissingMedia});
    }
  }
}

}  // namespace

std::vector<model::ExtractedImage> place_pictures(zip::ZipArchive& archive,
                                                  std::span<const types::PictureSource> pictures,
                                                  std::vector<model::Primitive>& primitives,
                                                  std::vector<Warning>& warnings,
                                                  bool image_bytes, uint64_t picture_budget) {
  std::unordered_map<uint64_t, const types::PictureSource*> picture_of;
  picture_of.reserve(pictures.size());
  for (const types::PictureSource& picture : pictures)
    picture_of.emplace(picture.emission_order, &picture);

  std::unordered_set<std::string_view> admitted;
  uint64_t entry_bytes = 0;  // the entries admitted, each once
  uint64_t shown_bytes = 0;  // the images admitted, each picture once per showing
  LeftOutPictures left_out_pictures;
  std::unordered_set<uint64_t> left_out;
  std::vector<model::ExtractedImage> images;
  std::vector<const types::PictureSource*> shown_by;
  for (const model::Primitive& primitive : primitives) {
    if (!primitive.kind.is<model::PrimitiveKind::Image>())
      continue;
    const auto found = picture_of.find(primitive.emission_order);
    const types::PictureSource* picture = found == picture_of.end() ? nullptr : found->second;
    if (picture != nullptr) {
      const std::optional<uint64_t> index = archive.locate(picture->path);
      const std::optional<uint64_t> recorded = index ? archive.recorded_size(*index) : std::nullopt;
      const bool inflated = admitted.contains(picture->path);
      const uint64_t pictures_left = picture_budget - std::min(shown_bytes, picture_budget);
      const uint64_t allowed =
          inflated ? pictures_left
                   : std::min(pictures_left, inflate_allowance(archive, entry_bytes));
      if (!recorded || *recorded > allowed) {
        left_out_pictures.add(*picture, recorded, allowed, primitive.page, warnings);
        left_out.insert(primitive.emission_order);
        continue;
      }
      if (!inflated) {
        admitted.insert(picture->path);
        entry_bytes += *recorded;
      }
      shown_bytes += *recorded;
    }
    images.push_back(listed_image(primitive));
    shown_by.push_back(picture);
  }
  left_out_pictures.finish(warnings);
  if (!left_out.empty()) {
    std::erase_if(primitives, [&](const model::Primitive& primitive) {
      return primitive.kind.is<model::PrimitiveKind::Image>() &&
             left_out.contains(primitive.emission_order);
    });
  }
  read_picture_bytes(archive, shown_by, images, warnings, image_bytes);
  return images;
}

}  // namespace kivo::formats::docx::decode

#pragma once
// The pictures of a decoded WordprocessingML package, placed once every story has been read, so
// that the text never holds them: a picture keeps its image primitive only while the budget for
// pictures and the archive's decompression budget, after the stories, can still hold it. Its bytes
// are kept only when the images themselves are asked for; otherwise it is inflated through a small
// buffer, so that a picture whose bytes would be lost is told whatever is asked first.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/image.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::decode {

// What the images of one document may hold together, counted once per image: each image returned
// holds its own bytes, and every caller of images() gets a copy of them all, so that eight
// callers at once still fit in 2 GiB beside the document.
inline constexpr uint64_t kPictureBudgetBytes = uint64_t{128} << 20;

// Goes through the image primitives in order. One whose picture (found in `pictures` by its
// emission-order counter) would, by the size the archive records, take the images past
// `picture_budget` (counted once per image, however many show one picture), or inflate its entry
// past the entry limit or past what is left of the archive's budget, is removed;
// each picture left out gets one MissingMedia warning naming it. Returns the extracted images of
// the image primitives left, in order. Each picture's entry is then inflated once, no further than
// the entry records: with `image_bytes` into the images showing it, without it through a small
// buffer that keeps nothing. A read that fails (damaged data, a CRC error, more bytes than the
// entry records) leaves those images without bytes and warns, the same warning either way.
std::vector<model::ExtractedImage> place_pictures(zip::ZipArchive& archive,
                                                  std::span<const types::PictureSource> pictures,
                                                  std::vector<model::Primitive>& primitives,
                                                  std::vector<model::Warning>& warnings,
                                                  bool image_bytes,
                                                  uint64_t picture_budget = kPictureBudgetBytes);

}  // namespace kivo::formats::docx::decode

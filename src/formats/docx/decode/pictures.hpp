#pragma once
// The pictures of a decoded WordprocessingML package, placed once every story has been read, so
// that the text never pays for them: a picture keeps its image primitive only while the archive's
// decompression budget, after the stories, can still hold it, and its bytes are inflated only when
// the images themselves are asked for.

#include <span>
#include <vector>

#include "formats/docx/types.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/image.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::decode {

// Goes through the image primitives in order. One whose picture (found in `pictures` by its
// emission-order counter) would, by the size the archive records, inflate past the entry limit or
// past what is left of the archive's budget is removed, with a MissingMedia warning naming the
// picture; each entry is counted once, however many primitives show it. Returns the extracted
// images of the image primitives left, in order. With `image_bytes` each picture's entry is then
// read, once, into the images showing it; a read that fails (damaged data, or more bytes than the
// archive recorded) leaves those images without bytes and warns. Without it nothing is inflated.
std::vector<model::ExtractedImage> place_pictures(zip::ZipArchive& archive,
                                                  std::span<const types::PictureSource> pictures,
                                                  std::vector<model::Primitive>& primitives,
                                                  std::vector<model::Warning>& warnings,
                                                  bool image_bytes);

}  // namespace kivo::formats::docx::decode

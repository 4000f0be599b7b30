#pragma once
// Internal to the engine: the images a page draws, kept as records of the page content
// (image_capture.cpp).

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// Keeps `image`, drawn at `ctm` (a stencil mask when `is_mask`), as an image record: a JPEG image
// with the bytes the file holds, any other as PNG (only checked to decode when the options want no
// bytes); an image over 100 megapixels or one that does not decode leaves a warning instead.
// Failures set state.failed. May throw (MuPDF).
void record_image(fz_context* ctx, CaptureState& state, fz_image* image, fz_matrix ctm,
                  bool is_mask);

}  // namespace kivo::formats::pdf::engine::detail

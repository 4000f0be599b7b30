// Images the page draws, kept as records: JPEG bytes as the file holds them, else PNG.
#include "formats/pdf/engine/image_capture.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Images above this many pixels are not decoded: a single such image could need gigabytes.
constexpr std::uint64_t kMaxImagePixels = 100'000'000;

// Gray PNG of a stencil mask: ink (mask set) black, the rest white.
fz_pixmap* mask_to_gray(fz_context* ctx, fz_pixmap* mask) {
  const int width = fz_pixmap_width(ctx, mask);
  const int height = fz_pixmap_height(ctx, mask);
  fz_pixmap* gray = fz_new_pixmap(ctx, fz_device_gray(ctx), width, height, nullptr, 0);
  const int comps = fz_pixmap_components(ctx, mask);
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = fz_pixmap_samples(ctx, mask) +
                               static_cast<std::ptrdiff_t>(row) * fz_pixmap_stride(ctx, mask);
    unsigned char* dst = fz_pixmap_samples(ctx, gray) +
                         static_cast<std::ptrdiff_t>(row) * fz_pixmap_stride(ctx, gray);
    for (int col = 0; col < width; ++col)
      dst[col] = static_cast<unsigned char>(255 - src[col * comps + comps - 1]);
  }
  return gray;
}

// Colour spaces whose samples convert to gray or RGB without a step that can fail: device and ICC
// gray, RGB and CMYK, and palettes over them. Separation, DeviceN and Lab go through tint
// functions or other paths and are decoded to be sure.
bool converts_without_failure(fz_context* ctx, fz_colorspace* cs) {
  if (cs == nullptr)
    return true;  // a stencil mask
  switch (fz_colorspace_type(ctx, cs)) {
    case FZ_COLORSPACE_GRAY:
    case FZ_COLORSPACE_RGB:
    case FZ_COLORSPACE_BGR:
    case FZ_COLORSPACE_CMYK: return true;
    case FZ_COLORSPACE_INDEXED: {
      fz_colorspace* base = cs->u.indexed.base;
      return base != nullptr && fz_colorspace_type(ctx, base) != FZ_COLORSPACE_INDEXED &&
             converts_without_failure(ctx, base);
    }
    default: return false;
  }
}

// Images whose samples come through a filter chain of the library (Flate, LZW, RunLength, CCITT
// fax, JBIG2 or none): once the chain is open, decoding them cannot fail but for lack of memory,
// because the library reads a damaged or short stream as ending early and pads the missing rows.
// Whether such an image decodes is therefore known from opening its chain alone.
bool streamed_samples(fz_context* ctx, fz_image* image) {
  if (image->bpc != 1 && image->bpc != 2 && image->bpc != 4 && image->bpc != 8 && image->bpc != 16)
    return false;
  fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
  if (compressed == nullptr || compressed->buffer == nullptr)
    return false;
  switch (compressed->params.type) {
    case FZ_IMAGE_RAW:
    case FZ_IMAGE_FAX:
    case FZ_IMAGE_FLATE:
    case FZ_IMAGE_LZW:
    case FZ_IMAGE_RLD:
    case FZ_IMAGE_JBIG2: return converts_without_failure(ctx, image->colorspace);
    default: return false;
  }
}

// Whether a streamed image decodes, without decoding it: opens and closes its filter chain (where
// bad decoding parameters are refused). An empty buffer, or nullptr with the error text. Shim: only
// plain locals.
fz_buffer* check_streamed_image(fz_context* ctx, fz_image* image, ErrorText& error) {
  fz_stream* samples = nullptr;
  fz_buffer* none = nullptr;
  fz_var(samples);
  fz_var(none);
  fz_try(ctx) {
    int l2factor = 0;
    samples = fz_open_image_decomp_stream_from_buffer(ctx, fz_compressed_image_buffer(ctx, image),
                                                      &l2factor);
    none = fz_new_buffer(ctx, 0);
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, samples);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    none = nullptr;
  }
  return none;
}

// PNG bytes of an image, or nullptr with the error text; with `encode` false only whether the
// image decodes is found out (by decoding it, unless check_streamed_image can tell) and an empty
// buffer comes back. Shim: only plain locals.
fz_buffer* encode_png(fz_context* ctx, fz_image* image, bool is_mask, bool encode,
                      ErrorText& error) {
  if (!encode && streamed_samples(ctx, image))
    return check_streamed_image(ctx, image, error);
  fz_pixmap* pix = nullptr;
  fz_pixmap* converted = nullptr;
  fz_buffer* png = nullptr;
  fz_var(pix);
  fz_var(converted);
  fz_var(png);
  fz_try(ctx) {
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
    if (is_mask || cs == nullptr) {
      converted = mask_to_gray(ctx, pix);
    } else if (cs != fz_device_gray(ctx) && cs != fz_device_rgb(ctx)) {
      converted = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                                    fz_default_color_params, 1);
    }
    png = encode ? fz_new_buffer_from_pixmap_as_png(ctx, converted != nullptr ? converted : pix,
                                                    fz_default_color_params)
                 : fz_new_buffer(ctx, 0);
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, converted);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    png = nullptr;
  }
  return png;
}

void push_image(CaptureState& state, fz_context* ctx, fz_buffer* data, ImageEncoding encoding,
                fz_image* image, fz_matrix ctm, bool is_mask, std::uint32_t marked) noexcept {
  unsigned char* bytes = nullptr;
  const std::size_t len = fz_buffer_storage(ctx, data, &bytes);
  try {
    ImageRecord record;
    record.box = transform_box(0.0F, 0.0F, 1.0F, 1.0F, ctm);
    if (state.options.image_bytes) {
      const auto* first = reinterpret_cast<const std::byte*>(bytes);
      record.bytes.assign(first, first + len);
    }
    record.encoding = encoding;
    record.width_px = static_cast<std::uint32_t>(image->w);
    record.height_px = static_cast<std::uint32_t>(image->h);
    record.is_mask = is_mask;
    record.marked_content = marked;
    state.out->images.push_back(std::move(record));
  } catch (...) {
    state.failed = true;
  }
}

void push_warning(CaptureState& state, const char* prefix, const char* detail) noexcept {
  try {
    state.out->warnings.push_back(std::string(prefix) + detail);
  } catch (...) {
    state.failed = true;
  }
}

}  // namespace

void record_image(fz_context* ctx, CaptureState& state, fz_image* image, fz_matrix ctm,
                  bool is_mask) {
  const std::uint32_t marked = current_marked_content(state);
  const std::uint64_t pixels = static_cast<std::uint64_t>(image->w > 0 ? image->w : 0) *
                               static_cast<std::uint64_t>(image->h > 0 ? image->h : 0);
  if (pixels > kMaxImagePixels) {
    char size[64];
    std::snprintf(size, sizeof(size), "%d x %d pixels", image->w, image->h);
    push_warning(state, "Image skipped, larger than 100 megapixels: ", size);
    return;
  }
  fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
  if (!is_mask && compressed != nullptr && compressed->params.type == FZ_IMAGE_JPEG &&
      compressed->buffer != nullptr) {
    push_image(state, ctx, compressed->buffer, ImageEncoding::Jpeg, image, ctm, false, marked);
  } else {
    ErrorText error;
    fz_buffer* png = encode_png(ctx, image, is_mask, state.options.image_bytes, error);
    if (png == nullptr) {
      push_warning(state, "Image could not be decoded: ", error.text);
    } else {
      push_image(state, ctx, png, ImageEncoding::Png, image, ctm, is_mask, marked);
      fz_drop_buffer(ctx, png);
    }
  }
}

}  // namespace kivo::formats::pdf::engine::detail

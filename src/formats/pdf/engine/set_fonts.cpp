/*
 * Remembers, for one page capture, what Tf read of each font set under a resource name in a
 * resource dictionary, so a repeated Tf finds it without reading the font again. An entry matches
 * only on the same font address, the same resources address and an equal name. `add` takes a
 * reference on both pointers so neither address can be reused while the entry is kept. Past
 * kMaxKept entries it overwrites them in a ring, oldest first, dropping the references of the one
 * replaced; the destructor drops the rest.
 */
#include "formats/pdf/engine/set_fonts.hpp"

#include <cstring>
#include <utility>

namespace kivo::formats::pdf::engine::detail {
namespace {

bool same(const SetFonts::Entry& entry, const pdf_font_desc* font, const pdf_obj* resources,
          const char* resource_name) noexcept {
  // Identity by address: the same font reached through another dictionary, or under another name,
  // is a different entry.
  return entry.font == font && entry.resources == resources &&
         std::strcmp(entry.resource_name.c_str(), resource_name) == 0;
}

}  // namespace

SetFonts::~SetFonts() {
  for (Entry& entry : entries_)
    release(entry);
}

void SetFonts::release(Entry& entry) noexcept {
  pdf_drop_font(ctx_, entry.font);  // dropping never throws
  pdf_drop_obj(ctx_, entry.resources);
  entry.font = nullptr;
  entry.resources = nullptr;
}

const SetFonts::Entry* SetFonts::find(const pdf_font_desc* font, const pdf_obj* resources,
                                      const char* resource_name) const noexcept {
  // A null name never matches, so such a lookup always misses.
  if (resource_name == nullptr)
    return nullptr;
  // Fast path: the entry found last is tried before the linear scan.
  if (last_found_ < entries_.size() &&
      same(entries_[last_found_], font, resources, resource_name))
    return &entries_[last_found_];
  for (std::size_t idx = 0; idx < entries_.size(); ++idx) {
    if (same(entries_[idx], font, resources, resource_name)) {
      last_found_ = idx;
      return &entries_[idx];
    }
  }
  return nullptr;
}

void SetFonts::add(fz_context* ctx, Entry entry) {
  ctx_ = ctx;
  if (entries_.size() < kMaxKept) {
    // Reserving the full capacity up front means push_back never reallocates; if this throws, no
    // reference has been taken yet.
    entries_.reserve(kMaxKept);  // the only step that may throw
    entry.font = pdf_keep_font(ctx, entry.font);
    entry.resources = pdf_keep_obj(ctx, entry.resources);
    entries_.push_back(std::move(entry));
    return;
  }
  // Ring replacement: with 32 entries kept, oldest_ 0 picks entry 0 and moves to 1, and after
  // entry 31 it wraps to 0 again.
  Entry& replaced = entries_[oldest_];
  oldest_ = (oldest_ + 1) % kMaxKept;
  release(replaced);
  entry.font = pdf_keep_font(ctx, entry.font);
  entry.resources = pdf_keep_obj(ctx, entry.resources);
  replaced = std::move(entry);
}

}  // namespace kivo::formats::pdf::engine::detail

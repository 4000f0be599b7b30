// A page captured again from its content with what the library cannot read taken out
// (page_reread.hpp): the content scanned, cleaned and run once more. Every function holding
// fz_try here has only plain locals.
#include "formats/pdf/engine/page_reread.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/pdf/engine/content_repair.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Shim: the page's content streams opened as one, joined as the library joins them (caller drops
// the stream), or nullptr.
fz_stream* open_contents_shim(fz_context* ctx, pdf_document* doc, int page_num) {
  pdf_obj* page = nullptr;
  fz_stream* stream = nullptr;
  fz_var(page);
  fz_var(stream);
  fz_try(ctx) {
    page = pdf_load_object(ctx, doc, page_num);
    stream = pdf_open_contents_stream(ctx, doc, pdf_dict_get(ctx, page, PDF_NAME(Contents)));
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, page);
  }
  fz_catch(ctx) {
    stream = nullptr;
  }
  return stream;
}

// The page's content streams joined as the library joins them, read in parts with their blank
// runs squeezed (a page of megabytes of blank content is never held whole); nothing when they
// cannot be read.
std::optional<std::vector<std::byte>> joined_contents(Session& session, Ref page) noexcept {
  fz_stream* stream = open_contents_shim(session.ctx, session.doc, static_cast<int>(page.num));
  if (stream == nullptr)
    return std::nullopt;
  std::optional<std::vector<std::byte>> content;
  try {
    content = read_squeezed(session.ctx, stream, SIZE_MAX, false);
  } catch (...) {
    content.reset();
  }
  fz_drop_stream(session.ctx, stream);
  return content;
}

// The warning a capture again is kept with, from what that capture did; nothing to keep the
// first capture.
using RecaptureWarning = std::function<std::optional<std::string>(const CaptureState&)>;

// Captures the page again from `content` (with its forms run from copies without the elements the
// library cannot read when `repair_forms`) and keeps that capture in `out`, with the warning, when
// it succeeds within the page's budget; returns whether it did. Any failure leaves `out` as it was.
bool recapture_from(const Recapture& how, std::span<const std::byte> content, bool repair_forms,
                    const RecaptureWarning& warning, PageContent& out) noexcept {
  try {
    PageContent again;
    CaptureState state;
    state.options = how.options;
    state.out = &again;
    state.document_code_widths = &how.session.code_widths;
    state.program_unicode = &how.session.program_unicode;
    state.declared_cids_listed = &how.session.declared_cids_listed;
    state.visible = how.visible;
    state.redrawn = how.redrawn;
    state.repair_forms = repair_forms;
    state.repaired_forms = &how.session.repaired_forms;
    ErrorText text;
    const bool ok =
        run_page_capture(how.session, how.page, how.owner_num, state, text,
                         reinterpret_cast<const unsigned char*>(content.data()), content.size());
    if (!ok || state.failed || state.over_budget)
      return false;
    std::optional<std::string> told = warning(state);
    if (!told)
      return false;
    finish_page_chars(state, again);
    if (state.failed)
      return false;
    again.library_messages = how.session.messages.reported();
    again.library_messages_left_out = how.session.messages.left_out;
    again.warnings.push_back(std::move(*told));
    note_run_losses(state, again);
    again.lost_streams = std::move(out.lost_streams);
    again.lost_stream_count = out.lost_stream_count;
    out = std::move(again);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Captures the page again with the stray array openers of its content taken out (see
// content_repair.hpp), when it has any; returns whether that capture is kept.
bool recapture_without_stray_arrays(const Recapture& how, PageContent& out) noexcept {
  try {
    std::optional<std::vector<std::byte>> content = joined_contents(how.session, how.page);
    if (!content)
      return false;
    const std::vector<std::size_t> stray = stray_array_openers(*content);
    if (stray.empty())
      return false;
    for (const std::size_t at : stray)
      (*content)[at] = std::byte{' '};
    const std::string told = "Page content has " + std::to_string(stray.size()) +
                             " array opener(s) never closed; read as if they were not there";
    return recapture_from(
        how, *content, false,
        [&told](const CaptureState&) -> std::optional<std::string> { return told; }, out);
  } catch (...) {
    return false;
  }
}

namespace {

// What taking the unreadable elements out of a page's content and forms left out; nothing when
// nothing was taken out.
std::optional<std::string> unreadable_elements_warning(std::size_t images, std::size_t operands) {
  if (images == 0 && operands == 0)
    return std::nullopt;
  std::string text = "Page content read without what the library cannot read:";
  if (images > 0) {
    text.append(" ").append(std::to_string(images));
    text.append(" inline image(s) wider or higher than ");
    text.append(std::to_string(kMaxInlineImageSide)).append(" pixels skipped");
  }
  if (operands > 0) {
    text.append(images > 0 ? "; " : " ").append(std::to_string(operands));
    text.append(" operand(s) nested more than ").append(std::to_string(kMaxOperandDepth));
    text.append(" deep read as empty");
  }
  text.append("; the rest of the page is read");
  return text;
}

}  // namespace

// Captures a page whose capture failed again with the elements that the library cannot read
// taken out of its content and of the forms it runs (see content_repair.hpp); returns whether that
// capture is kept.
bool recapture_without_unreadable_elements(const Recapture& how, PageContent& out) noexcept {
  try {
    std::optional<std::vector<std::byte>> content = joined_contents(how.session, how.page);
    if (!content)
      return false;
    // The elements are found in the squeezed content, which reads as the whole did, and taken
    // out; the runs of white space they leave are squeezed in turn.
    const std::vector<UnreadableElement> elements = unreadable_elements(*content);
    take_out(*content, elements);
    content->resize(squeeze_white_space(*content));
    const auto images = static_cast<std::size_t>(
        std::count_if(elements.begin(), elements.end(), [](const UnreadableElement& element) {
          return element.kind == UnreadableElement::Kind::InlineImage;
        }));
    const std::size_t operands = elements.size() - images;
    return recapture_from(
        how, *content, true,
        [images, operands](const CaptureState& state) {
          return unreadable_elements_warning(
              images + state.inline_images_taken_out + state.images_skipped,
              operands + state.operands_taken_out);
        },
        out);
  } catch (...) {
    return false;
  }
}

// The library's report of a content stream that ends inside an array.
bool reports_unclosed_array(const LibraryMessages& messages) {
  return std::any_of(messages.texts.begin(), messages.texts.end(), [](const std::string& text) {
    return text.find("array not closed") != std::string::npos;
  });
}

}  // namespace kivo::formats::pdf::engine::detail

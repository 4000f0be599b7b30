// Form XObjects read without what the library cannot read (content_repair.hpp). When such an
// element inside a form ended its page, the page is captured again with every form holding one
// run from a copy without it: a stream object added to the session's document in memory (the
// file's bytes are never written), its blank runs squeezed, made once a session and found again
// by later captures. Every function holding fz_try here has only plain locals.
#include <optional>
#include <span>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/content_repair.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Shim: a new stream object of `doc` holding `content` unfiltered, with the form's other
// entries; its number, or 0.
int add_form_copy(fz_context* ctx, pdf_document* doc, pdf_obj* form, const unsigned char* content,
                  std::size_t size) {
  pdf_obj* dict = nullptr;
  fz_buffer* buffer = nullptr;
  pdf_obj* ref = nullptr;
  int num = 0;
  fz_var(dict);
  fz_var(buffer);
  fz_var(ref);
  fz_var(num);
  fz_try(ctx) {
    dict = pdf_copy_dict(ctx, form);
    pdf_dict_del(ctx, dict, PDF_NAME(Filter));
    pdf_dict_del(ctx, dict, PDF_NAME(DecodeParms));
    pdf_dict_del(ctx, dict, PDF_NAME(Length));
    buffer = fz_new_buffer_from_copied_data(ctx, content, size);
    ref = pdf_add_stream(ctx, doc, buffer, dict, 0);
    num = pdf_to_num(ctx, ref);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, ref);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_obj(ctx, dict);
  }
  fz_catch(ctx) {
    num = 0;
  }
  return num;
}

// Shim: a reference to object `num` of `doc`, or nullptr.
pdf_obj* reference_to(fz_context* ctx, pdf_document* doc, int num) {
  pdf_obj* ref = nullptr;
  fz_var(ref);
  fz_try(ctx) {
    ref = pdf_new_indirect(ctx, doc, num, 0);
  }
  fz_catch(ctx) {
    ref = nullptr;
  }
  return ref;
}

// Shim: the form's stream opened for reading (caller drops it), or nullptr.
fz_stream* open_form_shim(fz_context* ctx, pdf_obj* form) {
  fz_stream* stream = nullptr;
  fz_var(stream);
  fz_try(ctx) {
    stream = pdf_open_stream(ctx, form);
  }
  fz_catch(ctx) {
    stream = nullptr;
  }
  return stream;
}

// The form's content read in parts with its blank runs squeezed (a form of megabytes of spaces
// is never held whole); nothing when it cannot be read or what is kept passes `max_bytes`. May
// throw std::bad_alloc.
std::optional<std::vector<std::byte>> squeezed_form(fz_context* ctx, pdf_obj* form,
                                                    std::size_t max_bytes) {
  fz_stream* stream = open_form_shim(ctx, form);
  if (stream == nullptr)
    return std::nullopt;
  std::optional<std::vector<std::byte>> content;
  try {
    content = read_squeezed(ctx, stream, max_bytes, true);
  } catch (...) {
    fz_drop_stream(ctx, stream);
    throw;
  }
  fz_drop_stream(ctx, stream);
  return content;
}

// The copy of the form without the elements the library cannot read; a copy numbered 0 when it
// has none (or cannot be made, or would hold more than RepairedForm::kMaxCopyBytes). May throw
// std::bad_alloc.
RepairedForm repair(fz_context* ctx, pdf_document* doc, pdf_obj* form) {
  RepairedForm repaired;
  std::optional<std::vector<std::byte>> content =
      squeezed_form(ctx, form, RepairedForm::kMaxCopyBytes);
  if (!content)
    return repaired;
  // The elements are found in the squeezed content, which reads as the whole did, and taken out;
  // the copy holds what is left with the runs of white space they leave squeezed in turn.
  const std::vector<UnreadableElement> elements = unreadable_elements(*content);
  if (elements.empty())
    return repaired;
  take_out(*content, elements);
  const std::size_t kept = squeeze_white_space(*content);
  repaired.copy =
      add_form_copy(ctx, doc, form, reinterpret_cast<const unsigned char*>(content->data()), kept);
  if (repaired.copy == 0)
    return repaired;
  for (const UnreadableElement& element : elements) {
    if (element.kind == UnreadableElement::Kind::InlineImage)
      ++repaired.inline_images;
    else
      ++repaired.operands;
  }
  return repaired;
}

}  // namespace

pdf_obj* repaired_form(fz_context* ctx, CaptureState& state, pdf_obj* form) noexcept {
  if (!state.repair_forms || state.repaired_forms == nullptr || !pdf_is_indirect(ctx, form))
    return nullptr;
  const int num = pdf_to_num(ctx, form);
  try {
    auto found = state.repaired_forms->find(num);
    if (found == state.repaired_forms->end())
      found = state.repaired_forms->emplace(num, repair(ctx, state.doc, form)).first;
    const RepairedForm& repaired = found->second;
    if (repaired.copy == 0)
      return nullptr;
    if (state.forms_repaired.insert(num).second) {
      state.inline_images_taken_out += repaired.inline_images;
      state.operands_taken_out += repaired.operands;
    }
    return reference_to(ctx, state.doc, repaired.copy);
  } catch (...) {
    state.failed = true;
    return nullptr;
  }
}

}  // namespace kivo::formats::pdf::engine::detail

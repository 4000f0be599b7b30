/*
 * Walks a page's content streams one operation at a time, keeping a stack of marked-content
 * contexts and descending into Form XObjects. All other operators and XObject events go to the on_
 * hooks. read_page_source first gathers the resources and stream references. walk_page then reads
 * at most kMaxStreamBytes of each stream into one reader. A shared budget of operations and forms,
 * or a cut stream, sets stopped_ with a single warning. Once stopped_ is set, every further walk
 * returns at once.
 */
#include "formats/pdf/content_walk.hpp"

#include <algorithm>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/resources.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::content_walk {
namespace {

using kivo::model::Warning;
using kivo::model::WarningKind;

// A missing matrix, one that is not an array, or one with fewer than six entries falls back to the
// default Matrix, as does a failed conversion. Entries after the sixth are ignored.
engine::Matrix form_matrix(const engine::Object& form) {
  const engine::Object* matrix = form.get("Matrix");
  if (matrix == nullptr || !matrix->is_array() || matrix->size() < 6)
    return {};
  const std::span<const engine::Object> six(matrix->items().data(), 6);
  return engine::matrix_from(six).value_or(engine::Matrix{});
}

// A form's own Resources replace the ones in force. If a referenced entry cannot be resolved, the
// form inherits the caller's resources. A direct entry is returned as it is.
engine::Object form_resources(const engine::Document& document, const engine::Object& form,
                              const engine::Object& current) {
  const engine::Object* entry = form.get("Resources");
  if (entry == nullptr)
    return current;
  if (!entry->is_ref())
    return *entry;
  std::optional<engine::Object> loaded = resources::resolve_object(document, *entry);
  return loaded ? std::move(*loaded) : current;
}

// The parse error among the first `limit` operations of `content`, if any; nothing is kept.
std::optional<engine::EngineError> parse_error_within(std::span<const std::byte> content,
                                                      std::size_t limit) {
  // A dry run: reaching the end of the data before `limit` operations is not an error.
  engine::OperationReader reader(content);
  for (std::size_t count = 0; count < limit; ++count) {
    engine::Outcome<std::optional<engine::Operation>> next = reader.next();
    if (!next.ok())
      return next.error();
    if (!*next)
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PageSource> read_page_source(const engine::Document& document,
                                           std::size_t page_index,
                                           const engine::Object* resources,
                                           std::string_view subject, std::uint32_t page,
                                           std::vector<Warning>& warnings) {
  // Each failure adds one PartialExtraction warning naming the step and the subject, and yields no
  // source.
  const auto fail = [&](std::string_view step, const std::string& error) {
    warnings.push_back(
        Warning{kivo::model::str_cat("Failed to ", step, " while scanning ", subject, ": ", error),
                page, WarningKind::PartialExtraction});
    return std::nullopt;
  };
  PageSource out;
  // Resources supplied by the caller take precedence, and the page's own are loaded only without
  // them.
  if (resources != nullptr) {
    out.resources = *resources;
  } else {
    engine::Outcome<engine::Object> loaded = resources::load_page_resources(document, page_index);
    if (!loaded.ok())
      return fail("resolve page resources", loaded.error().message);
    out.resources = std::move(*loaded);
  }
  engine::Outcome<std::vector<engine::Ref>> streams = document.page_content_streams(page_index);
  if (!streams.ok())
    return fail("read page content", streams.error().message);
  out.streams = std::move(*streams);
  return out;
}

ContentWalk::ContentWalk(const engine::Document& document, std::string_view subject,
                         std::uint32_t page, std::vector<Warning>& warnings)
    : document_(document), subject_(subject), page_(page), warnings_(warnings) {}

void ContentWalk::warn(std::string message) {
  warnings_.push_back(Warning{std::move(message), page_, WarningKind::PartialExtraction});
}

// The count is added before the check, so the operation that crosses kPageWorkItems is refused.
// forms_run_ is compared here too, so going over the form limit is noticed only at the next
// operation. The guard on stopped_ warns once, and any earlier stop also makes this return false.
bool ContentWalk::spend(std::size_t operations) {
  operations_seen_ += operations;
  if (!stopped_ &&
      (operations_seen_ > engine::kPageWorkItems || forms_run_ > engine::kPageWorkForms)) {
    stopped_ = true;
    warn(kivo::model::str_cat("Stopped scanning ", subject_, " after ",
                              std::to_string(engine::kPageWorkItems), " operators or ",
                              std::to_string(engine::kPageWorkForms), " Form XObjects"));
  }
  return !stopped_;
}

bool ContentWalk::walk_page(std::size_t page_index, const PageSource& source) {
  // One reader is continued with each stream in turn rather than created per stream.
  engine::OperationReader reader;
  for (const engine::Ref& ref : source.streams) {
    // Streams after a stop are skipped, and the walk still reports success.
    if (stopped_)
      break;
    engine::Outcome<engine::Document::StreamPrefix> data =
        document_.stream_prefix(ref, page_index, kMaxStreamBytes);
    if (!data.ok()) {
      warn(kivo::model::str_cat("Failed to read page content while scanning ", subject_, ": ",
                                data.error().message));
      // A stream that cannot be read, or fails to parse, ends the page with false; later streams
      // are not read.
      return false;
    }
    reader.continue_with(data->data);
    const std::optional<engine::EngineError> error = walk(reader, source.resources);
    // In a stream read only in part, the error may be the cut itself; the scan stops there.
    if (data->cut) {
      stop_at_bytes();
    } else if (error) {
      warn(kivo::model::str_cat("Failed to parse page content while scanning ", subject_, ": ",
                                error->message));
      return false;
    }
  }
  return true;
}

void ContentWalk::stop_at_bytes() {
  if (stopped_)
    return;
  stopped_ = true;
  warn(kivo::model::str_cat("Stopped scanning ", subject_, " after the first ",
                            std::to_string(kMaxStreamBytes), " bytes of a content stream"));
}

std::optional<engine::EngineError> ContentWalk::walk(engine::OperationReader& reader,
                                                     const engine::Object& resources) {
  // The loop ends at the end of the data, when the budget is spent, or when a nested form stops
  // the scan. Parse errors are returned without a warning, and the caller reports them.
  while (!stopped_) {
    engine::Outcome<std::optional<engine::Operation>> next = reader.next();
    if (!next.ok())
      return next.error();
    // The budget is charged before handling, so the operation that exceeds it is read but never
    // handled.
    if (!*next || !spend(1))
      break;
    handle(**next, resources);
  }
  return std::nullopt;
}

void ContentWalk::handle(const engine::Operation& operation, const engine::Object& resources) {
  const std::string& op = operation.op;
  // BMC and BDC push a context and EMC pops one. An unmatched EMC is ignored. The tag is empty
  // when the first operand is missing or is not a name.
  if (op == "BMC") {
    const std::string_view tag = !operation.operands.empty() && operation.operands[0].is_name()
                                     ? std::string_view(operation.operands[0].text())
                                     : std::string_view();
    marked_.push_back(marked_content::bmc_context(tag));
  } else if (op == "BDC") {
    const std::string_view tag = !operation.operands.empty() && operation.operands[0].is_name()
                                     ? std::string_view(operation.operands[0].text())
                                     : std::string_view();
    const engine::Object properties =
        operation.operands.size() >= 2 ? operation.operands[1] : engine::Object();
    marked_.push_back(marked_content::build_marked_content_context(tag, properties, resources,
                                                                   document_.loader()));
  } else if (op == "EMC") {
    if (!marked_.empty())
      marked_.pop_back();
  } else if (op == "Do") {
    // Marked-content operators and Do never reach on_operation.
    do_xobject(operation, resources);
  } else {
    on_operation(operation);
  }
}

void ContentWalk::do_xobject(const engine::Operation& operation, const engine::Object& resources) {
  if (operation.operands.empty() || !operation.operands[0].is_name())
    return;
  std::optional<resources::NamedResourceEntry> entry = resources::resolve_named_resource_entry(
      document_, resources, "XObject", operation.operands[0].text());
  if (!entry)
    return;
  // on_xobject fires for every XObject name that resolves, before its subtype is known or whether
  // it has a dictionary.
  on_xobject();
  const engine::Object& xobject = entry->object;
  if (!xobject.has_dict())
    return;
  const std::string_view subtype = xobject.get_name("Subtype");
  if (subtype == "Image") {
    on_image_xobject();
  } else if (subtype == "Form") {
    run_form(xobject, entry->ref, resources);
  }
}

void ContentWalk::run_form(const engine::Object& form, std::optional<engine::Ref> ref,
                           const engine::Object& resources) {
  // Nesting deeper than kMaxDepth is skipped. A form already being walked, recognised by its
  // reference, is skipped too, which stops cycles; forms without a reference are limited by depth
  // alone.
  if (form_depth_ >= engine::FormGuard::kMaxDepth || (ref && !forms_.enter(*ref)))
    return;
  ++form_depth_;
  // The form is counted on entry; spend compares the count with kPageWorkForms at the next
  // operation.
  ++forms_run_;
  const engine::Object form_resources_in_force = form_resources(document_, form, resources);
  const engine::Matrix matrix = form_matrix(form);
  std::optional<engine::Outcome<engine::Document::StreamPrefix>> data;
  if (form.is_stream())
    data = document_.stream_prefix(form.ref(), std::nullopt, kMaxStreamBytes);
  std::optional<engine::EngineError> error;
  if (!data || !data->ok()) {
    warn(kivo::model::str_cat("Failed to decode Form XObject stream while scanning ", subject_,
                              ": ", data ? data->error().message : "not a stream"));
  } else if (!(*data)->cut &&
             (error = parse_error_within((*data)->data,
                                         engine::kPageWorkItems + 1 -
                                             std::min(operations_seen_, engine::kPageWorkItems)))) {
    // A form that cannot be parsed as far as the budget reaches is skipped whole.
    warn(kivo::model::str_cat("Failed to parse Form XObject content while scanning ", subject_,
                              ": ", error->message));
  } else {
    // Marked content left open or closed too often inside the form has no effect outside it.
    const std::vector<marked_content::MarkedContentContext> saved = marked_;
    engine::OperationReader reader((*data)->data);
    on_form_enter(matrix);
    // The walk's error is not examined here: an uncut form already parsed cleanly as far as the
    // budget reaches, and a cut form stops the scan just below.
    walk(reader, form_resources_in_force);
    on_form_leave();
    marked_ = saved;
    if ((*data)->cut)
      stop_at_bytes();
  }
  // Depth and the cycle guard are released on every path, so the same form may run again from a
  // later Do.
  --form_depth_;
  if (ref)
    forms_.leave(*ref);
}

}  // namespace kivo::formats::pdf::content_walk

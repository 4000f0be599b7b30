#pragma once
// A walk over a page's content-stream operators that keeps the marked-content stack and follows
// Form XObjects, for the reader's scans that interpret the operators themselves (vector artifacts,
// image appearances). Forms are followed once per nesting chain (a form inside itself is
// skipped), at most FormGuard::kMaxDepth deep, and the whole walk stops once the page's work
// budget (operators and forms, as for the capture) is spent, or at the end of the first
// kMaxStreamBytes of a stream (page content or form) that holds more: no more is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/content_reader.hpp"
#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/marked_content.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::content_walk {

// Decoded bytes read of one content stream: far more than the operator budget needs in any real
// content, and what a stream that inflates to hundreds of MiB costs at most.
inline constexpr std::size_t kMaxStreamBytes = std::size_t{64} << 20;

// The page's resources and content streams, or nullopt after a warning. `subject` names the scan
// in the messages ("PDF vector artifacts", "tagged image appearances"); `resources` comes from
// the decoder's page cache when it has one, else the page's resources are looked up.
struct PageSource {
  engine::Object resources;
  std::vector<engine::Ref> streams;
};
std::optional<PageSource> read_page_source(const engine::Document& document,
                                           std::size_t page_index,
                                           const engine::Object* resources,
                                           std::string_view subject, std::uint32_t page,
                                           std::vector<kivo::model::Warning>& warnings);

class ContentWalk {
 public:
  ContentWalk(const engine::Document& document, std::string_view subject, std::uint32_t page,
              std::vector<kivo::model::Warning>& warnings);
  virtual ~ContentWalk() = default;
  ContentWalk(const ContentWalk&) = delete;
  ContentWalk& operator=(const ContentWalk&) = delete;

  // Interprets the page's content streams in order with the page's resources in force, reading
  // them one at a time and one operator at a time, so that nothing past the budget is parsed.
  // False after a warning when a stream cannot be read or parsed; what came before was walked.
  bool walk_page(std::size_t page_index, const PageSource& source);

  // Appends a PartialExtraction warning on the walk's page.
  void warn(std::string message);

 protected:
  // An operator other than BMC, BDC, EMC and Do.
  virtual void on_operation(const engine::Operation& operation) = 0;
  // Do of an image XObject.
  virtual void on_image_xobject() {}
  // Before a Form XObject's operators run, with its /Matrix (identity when absent), and after.
  virtual void on_form_enter(const engine::Matrix& matrix) = 0;
  virtual void on_form_leave() = 0;
  // A Do that names an existing XObject (form or not), before it is followed.
  virtual void on_xobject() {}

  const std::vector<marked_content::MarkedContentContext>& marked() const { return marked_; }

 private:
  // Interprets the operations of `reader` until its end, a parse error (returned) or the budget.
  std::optional<engine::EngineError> walk(engine::OperationReader& reader,
                                          const engine::Object& resources);
  void handle(const engine::Operation& operation, const engine::Object& resources);
  void do_xobject(const engine::Operation& operation, const engine::Object& resources);
  void run_form(const engine::Object& form, std::optional<engine::Ref> ref,
                const engine::Object& resources);
  bool spend(std::size_t operations);
  // Stops the walk at the end of a stream read only in part, with a warning.
  void stop_at_bytes();

  const engine::Document& document_;
  std::string subject_;
  std::uint32_t page_;
  std::vector<kivo::model::Warning>& warnings_;
  std::vector<marked_content::MarkedContentContext> marked_;
  engine::FormGuard forms_;
  std::size_t form_depth_ = 0;
  std::size_t operations_seen_ = 0;
  std::size_t forms_run_ = 0;
  bool stopped_ = false;
};

}  // namespace kivo::formats::pdf::content_walk

#pragma once
// Reading content streams operator by operator (for scans that follow the operators themselves,
// such as marked-content, vector-artifact and image-appearance scans), named-resource lookup, and
// the current transformation matrix arithmetic they need.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/page_tree.hpp"

namespace kivo::formats::pdf::engine {

// One operator with its operands, in stream order.
struct Operation {
  std::string op;                // "BDC", "re", "Do", ...; "BI" for an inline image
  std::vector<Object> operands;  // for "BI": the image dictionary, then its data as a String
  std::size_t offset = 0;        // byte offset of the operator in the content
};

// Nesting of arrays and dictionaries in operands beyond this is a parse error.
inline constexpr int kMaxOperandNesting = 64;

// Reads decoded content-stream bytes one operation at a time, so that a scan holds no more than
// the operation in hand and can stop at its budget without reading the rest. An error names the
// byte offset of an unterminated string, array, dictionary or inline image, a stray closing
// delimiter, or nesting deeper than kMaxOperandNesting; nothing is read after it. Never reads past
// the input, which must outlive the reader (or its next continue_with).
class OperationReader {
 public:
  explicit OperationReader(std::span<const std::byte> content = {});
  ~OperationReader();
  OperationReader(OperationReader&&) noexcept;
  OperationReader& operator=(OperationReader&&) noexcept;

  // Goes on in the next content stream of the same page: the operands read since the last
  // operator carry over, as a page's streams may be split between any two tokens. Offsets count
  // from the start of `content`.
  void continue_with(std::span<const std::byte> content);
  // The next operation, nullopt at the end of the content, or the parse error.
  Outcome<std::optional<Operation>> next();

 private:
  class Lexer;
  std::unique_ptr<Lexer> lexer_;
};

// All the operations of decoded content at once; fails as OperationReader::next does.
Outcome<std::vector<Operation>> parse_content(std::span<const std::byte> content);

// A named resource found in a resource dictionary.
struct NamedResource {
  Object object;           // the entry, loaded when it was an indirect reference
  std::optional<Ref> ref;  // set when the entry was reached through an indirect reference
};

// Looks `name` up in `resources`/`category` (e.g. "XObject", "Properties", "Font"). The
// resources must be a non-empty dictionary or stream dictionary; the category entry and the named
// entry may each be references, which are loaded. Anything missing or unloadable: nullopt.
std::optional<NamedResource> resolve_named_resource_entry(const Object& resources,
                                                          std::string_view category,
                                                          std::string_view name,
                                                          const ObjectLoader& load);

// Affine matrix [a b c d e f] as in PDF: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
  // This matrix applied first, then `then` (PDF's "cm": new CTM = M x CTM is m.then(ctm)).
  Matrix then(const Matrix& next) const;
  void apply(double& x, double& y) const;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// The six numbers of an array or operand list as a matrix, or nullopt.
std::optional<Matrix> matrix_from(std::span<const Object> numbers);

// Keeps a Form XObject from being entered inside itself or nested without bound.
class FormGuard {
 public:
  static constexpr std::size_t kMaxDepth = 32;
  // False (enter nothing) when `form` is already open or the depth cap is reached.
  bool enter(Ref form);
  void leave(Ref form);
  std::size_t depth() const { return open_.size(); }

 private:
  std::vector<Ref> open_;
};

}  // namespace kivo::formats::pdf::engine

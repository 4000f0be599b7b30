#pragma once
// The one governing role of a primitive: the assembler dispatches on it alone.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "model/primitives.hpp"

namespace kivo::structure::assembler {

// Payload records of AssemblerRole, in variant order. Text values borrow the governing hint's
// payload, so a role must not outlive the primitive it was taken from.
namespace roles {
struct SectionStart {
  std::optional<std::string_view> title;
};
struct SectionEnd {};
struct Heading {
  std::uint8_t level = 0;
  float confidence = 1.0f;
  bool declared = false;  // the format's own markup names it a heading; not guessed from looks
};
struct Paragraph {
  float confidence = 1.0f;
};
struct TableCell {
  bool header = false;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
  float confidence = 1.0f;
  std::uint32_t table = 0;  // the reader's table number (see model::hint_kind::TableCell)
};
struct ListItem {
  std::uint8_t depth = 0;
  bool ordered = false;
  std::optional<std::uint32_t> group;
  float confidence = 1.0f;
};
struct PageHeader {
  float confidence = 1.0f;
};
struct PageFooter {
  float confidence = 1.0f;
};
struct CodeBlock {
  float confidence = 1.0f;
};
struct BlockQuote {
  float confidence = 1.0f;
};
struct Footnote {
  std::string_view label;
  float confidence = 1.0f;
};
struct DocumentTitle {};
struct Sidebar {
  float confidence = 1.0f;
};
struct Image {};       // an image primitive without a role-bearing hint
struct Decoration {};  // a line or rectangle without a role-bearing hint
struct PlainText {};   // a text primitive without a role-bearing hint
struct InTableCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  float confidence = 1.0f;
};
struct CellContinuation {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
  float confidence = 1.0f;
};
}  // namespace roles

// The eighteen roles, numbered 0 to 17 in this order.
using AssemblerRole =
    std::variant<roles::SectionStart, roles::SectionEnd, roles::Heading, roles::Paragraph,
                 roles::TableCell, roles::ListItem, roles::PageHeader, roles::PageFooter,
                 roles::CodeBlock, roles::BlockQuote, roles::Footnote, roles::DocumentTitle,
                 roles::Sidebar, roles::Image, roles::Decoration, roles::PlainText,
                 roles::InTableCell, roles::CellContinuation>;

// The role of the role-bearing hint of lowest rank (the first of equal rank wins); source and
// confidence play no part. A TableHeader hint beside a TableCell hint marks that cell as a header,
// which keeps the TableCell's row, column and spans. Without a role-bearing hint the primitive's
// kind decides: text gives PlainText, an image Image, a line or rectangle Decoration.
AssemblerRole classify(const model::Primitive& primitive);
AssemblerRole classify(model::Primitive&&) = delete;  // the role borrows the primitive's hints

// True for the roles a page-change scan skips when it looks for a page's first content.
bool is_page_furniture(const AssemblerRole& assigned);

}  // namespace kivo::structure::assembler

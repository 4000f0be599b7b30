#pragma once
// Links written as fields: Word stores a hyperlink either as a w:hyperlink element or as a field
// whose instruction reads HYPERLINK "https://example.com" (a complex field of w:fldChar and
// w:instrText, or a w:fldSimple), the field's result runs being the link's text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::formats::docx::body::field_links {

// The target of a HYPERLINK field instruction: its address, with "#" and the \l bookmark when both
// are given; nothing for another field, or for a link to a bookmark of this document alone (\l
// without an address), which is not surfaced as a link (as internal w:hyperlink targets are not).
std::optional<std::string> hyperlink_target(std::string_view instruction);

// The complex fields open in a paragraph walk, innermost last.
class FieldStack {
 public:
  // Instruction text a field keeps at most; fields nest at most this deep (deeper begins are
  // counted but not kept), so that damaged content cannot grow either without bound.
  static constexpr std::size_t kMaxInstruction = 4096;
  static constexpr std::size_t kMaxDepth = 64;

  // w:fldChar begin, separate and end. separate() returns the link target the field's result
  // takes, if it is a HYPERLINK field; end() returns true when the field that ends had set one.
  void begin();
  std::optional<std::string> separate();
  bool end();
  // Instruction text of the innermost field, before its result.
  void add_instruction(std::string_view text);
  // True while the innermost field takes instruction text.
  bool in_instruction() const;

 private:
  struct Field {
    std::string instruction;
    bool in_result = false;
    bool links = false;
  };
  std::vector<Field> fields_;
  std::size_t untracked_ = 0;  // begins beyond kMaxDepth still open
};

}  // namespace kivo::formats::docx::body::field_links

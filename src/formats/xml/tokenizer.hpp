#pragma once
// A zero-copy XML pull tokenizer over a part held in memory.
//
// Events carry raw byte slices of the input: names are qualified names as written, text is not
// unescaped and is split at every entity or character reference, which arrives as its own Ref event.
// The content of a CDATA section is a Text event of its own, taken literally and never trimmed.
// No entity is ever expanded and DTDs are skipped. Comments, processing instructions, the XML
// declaration and DOCTYPE give no event. End-tag names are checked against the open start tag;
// elements still open at the end of input are not an error (Eof). Input in UTF-16 is not supported.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kivo::formats::xml {

enum class EventKind : uint8_t {
  Start,  // <name ...>
  Empty,  // <name .../>, never split into Start and End
  End,    // </name>
  Text,   // character data between markup or inside a CDATA section, raw; never a reference
  Ref,    // &name; as the bare name ("amp", "#233", "#xE9")
  Eof,    // end of input outside markup
  Error,  // ill-formed input; ends reading
};

// One attribute as written, or a malformed stretch of the attribute region. Malformed items are
// reported one by one so callers can skip them; a repeat of a qualified name already seen on the same
// element is malformed, so the first occurrence counts.
struct Attribute {
  std::string_view qname;
  std::string_view raw_value;         // bytes between the quotes, still escaped
  std::string_view malformed_reason;  // empty for a well-formed attribute

  bool malformed() const { return !malformed_reason.empty(); }
};

// Walks the attribute region of one tag in document order.
class AttributeCursor {
 public:
  explicit AttributeCursor(std::string_view region) : region_(region) {}

  // The next attribute or malformed item; none at the end of the region.
  std::optional<Attribute> next();

 private:
  bool seen_before(std::string_view qname);

  static constexpr size_t kInlineNames = 32;
  std::string_view region_;
  size_t pos_ = 0;
  // Names seen so far; only the first seen_count_ entries are set (left uninitialised: this cursor is
  // built for every tag a reader inspects).
  const char* seen_data_[kInlineNames];
  size_t seen_size_[kInlineNames];
  size_t seen_count_ = 0;
  // Elements with many attributes switch to a set, so repeat detection stays linear.
  std::unique_ptr<std::unordered_set<std::string_view>> seen_many_;
};

// Range over a tag's attributes: `for (const Attribute& attribute : event.attributes())`.
class AttributeRange {
 public:
  struct Sentinel {};
  class Iterator {
   public:
    explicit Iterator(std::string_view region) : cursor_(region), current_(cursor_.next()) {}
    const Attribute& operator*() const { return *current_; }
    const Attribute* operator->() const { return &*current_; }
    Iterator& operator++() {
      current_ = cursor_.next();
      return *this;
    }
    bool operator==(Sentinel) const { return !current_.has_value(); }

   private:
    AttributeCursor cursor_;
    std::optional<Attribute> current_;
  };

  explicit AttributeRange(std::string_view region) : region_(region) {}
  Iterator begin() const { return Iterator(region_); }
  Sentinel end() const { return {}; }

 private:
  std::string_view region_;
};

struct Event {
  EventKind kind = EventKind::Eof;
  std::string_view name;  // Start, Empty, End: qualified name; Ref: the reference name
  std::string_view text;  // Text: raw content; Error: the description
  std::string_view
      attribute_region;  // Start, Empty: everything between the name and the closing ">" or "/>"
  uint64_t offset = 0;   // byte offset of the event in the input (after a BOM, still counted)

  AttributeRange attributes() const { return AttributeRange(attribute_region); }
};

struct TokenizerOptions {
  // Trim XML white space (space, tab, CR, LF) from both ends of each Text event; a text that becomes
  // empty gives no event. References are separate events, so the text around them is trimmed apart.
  bool trim_text = false;
};

class XmlTokenizer {
 public:
  // Open elements allowed at once; a deeper start tag is an error, so the element stack stays bounded.
  static constexpr size_t kMaxDepth = 1'000'000;

  // Borrows `input`: the caller keeps it alive and unchanged while the tokenizer and its events are used.
  explicit XmlTokenizer(std::string_view input, TokenizerOptions options = {});
  explicit XmlTokenizer(std::span<const std::byte> input, TokenizerOptions options = {});
  XmlTokenizer(std::string&&, TokenizerOptions = {}) = delete;             // events would dangle
  XmlTokenizer(std::vector<std::byte>&&, TokenizerOptions = {}) = delete;  // events would dangle

  // The next event. After Eof or Error every call returns that event again. The returned object is
  // overwritten by the following call (copy it to keep it); the views it holds stay valid while the
  // input and this tokenizer live.
  const Event& next();

  // Description of the Error event ("... at byte N"); empty before an error.
  const std::string& error() const { return error_; }
  // Number of elements currently open.
  size_t depth() const { return open_.size(); }

 private:
  struct OpenElement {
    uint32_t offset;
    uint32_t length;
  };

  // Each fills event_ and returns true, or returns false when the markup gives no event.
  bool fail(std::string what, size_t at);
  bool markup();
  bool end_tag();
  bool start_tag();
  bool declaration();
  std::optional<size_t> skip_doctype(size_t from);
  std::optional<size_t> reference_end(size_t amp) const;

  std::string_view input_;
  TokenizerOptions options_;
  size_t pos_ = 0;
  bool finished_ = false;
  Event event_;
  std::string error_;
  std::vector<OpenElement> open_;
};

}  // namespace kivo::formats::xml

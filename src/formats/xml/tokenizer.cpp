/*
 * Turns an in-memory XML buffer into events, one per call to next(), without copying: every name,
 * text and attribute region is a view into the input. next() looks at the byte at pos_. A "<" goes
 * through markup() to start_tag(), end_tag() or declaration(), an "&" is tested by
 * reference_end(), and anything else is scanned as character data. Start tags push the offset and
 * length of their name on open_, and end_tag() pops it after matching. Attributes are read only
 * later, when AttributeCursor walks an event's region and tracks repeated names; fail() ends the
 * stream with an Error event that keeps being returned.
 */
#include "formats/xml/tokenizer.hpp"

#include <cstring>
#include <limits>

namespace kivo::formats::xml {

namespace {

// These constants have static storage, so the views kept in Attribute::malformed_reason stay
// valid; an empty reason means the attribute is well-formed.
constexpr std::string_view kDuplicate = "repeated attribute name";
constexpr std::string_view kNoValue = "attribute without value";
constexpr std::string_view kUnquoted = "attribute value not quoted";
constexpr std::string_view kUnterminated = "unterminated attribute value";
constexpr std::string_view kStray = "unexpected character in tag";

constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Characters that end a tag name or an attribute name.
struct NameEndTable {
  // The table is indexed by byte value, so ends_name() is a single lookup; every other byte,
  // including all bytes at or above 0x80, continues a name.
  std::array<bool, 256> ends{};
  constexpr NameEndTable() {
    for (unsigned char c : {' ', '\t', '\r', '\n', '/', '>', '=', '"', '\'', '<'})
      ends[c] = true;
  }
};
constexpr NameEndTable kNameEnd;

inline bool ends_name(char c) {
  return kNameEnd.ends[static_cast<unsigned char>(c)];
}

constexpr bool is_name_start(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Any byte at or above 0x80 may start a name, so UTF-8 names pass without any check of Unicode
  // name classes.
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
         byte == ':' || byte >= 0x80;
}

// Characters that end the name of a reference without forming one.
constexpr bool breaks_reference(char c) {
  return is_space(c) || c == '<' || c == '&' || c == '>';
}

struct TagScanTable {
  // While looking for the end of a start tag, only ">" and the two quote characters stop the scan;
  // a quote then jumps to its partner.
  std::array<bool, 256> special{};
  constexpr TagScanTable() {
    special['>'] = true;
    special['"'] = true;
    special['\''] = true;
  }
};
constexpr TagScanTable kTagScan;

std::string_view trim(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && is_space(text[first]))
    ++first;
  size_t last = text.size();
  while (last > first && is_space(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

bool starts_with_at(std::string_view input, size_t at, std::string_view prefix) {
  // The remaining length is checked first, so a prefix longer than the rest of the input gives
  // false.
  return input.size() - at >= prefix.size() && input.compare(at, prefix.size(), prefix) == 0;
}

// Position of `needle` at or after `from`, or npos.
size_t find_from(std::string_view input, size_t from, std::string_view needle) {
  return from > input.size() ? std::string_view::npos : input.find(needle, from);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Attributes

bool AttributeCursor::seen_before(std::string_view qname) {
  // After the switch to the set, every later name is looked up only there; insert() reports false
  // for a name already present.
  if (seen_many_)
    return !seen_many_->insert(qname).second;
  for (size_t name_idx = 0; name_idx < seen_count_; ++name_idx) {
    // Names are never empty here; comparing the first byte first skips most memcmp calls.
    if (seen_size_[name_idx] == qname.size() && seen_data_[name_idx][0] == qname[0] &&
        std::memcmp(seen_data_[name_idx], qname.data(), qname.size()) == 0) {
      return true;
    }
  }
  // The first 32 distinct names are kept as pointer and length. The 33rd moves them all into the
  // hash set, so 100000 attributes cost one hash lookup each instead of a scan over all earlier
  // names.
  if (seen_count_ < kInlineNames) {
    seen_data_[seen_count_] = qname.data();
    seen_size_[seen_count_] = qname.size();
    ++seen_count_;
    return false;
  }
  // The keys are views into region_, which points into the input, so they stay valid as long as
  // the input does.
  seen_many_ = std::make_unique<std::unordered_set<std::string_view>>();
  for (size_t name_idx = 0; name_idx < seen_count_; ++name_idx) {
    seen_many_->emplace(seen_data_[name_idx], seen_size_[name_idx]);
  }
  seen_many_->insert(qname);
  return false;
}

std::optional<Attribute> AttributeCursor::next() {
  const std::string_view region = region_;
  while (pos_ < region.size() && is_space(region[pos_]))
    ++pos_;
  if (pos_ >= region.size())
    return std::nullopt;

  const char first = region[pos_];
  // Example: in the region ="v" "q" the "=" is one stray byte, then each quoted text is one stray
  // item. That gives three malformed items with an empty qname before the next real attribute.
  if (ends_name(first)) {
    // A stray quote swallows its quoted text, so a value without a name is reported once.
    const size_t start = pos_;
    if (first == '"' || first == '\'') {
      const size_t close = region.find(first, pos_ + 1);
      pos_ = close == std::string_view::npos ? region.size() : close + 1;
    } else {
      ++pos_;
    }
    return Attribute{{}, region.substr(start, pos_ - start), kStray};
  }

  const size_t name_start = pos_;
  while (pos_ < region.size() && !ends_name(region[pos_]))
    ++pos_;
  const std::string_view qname = region.substr(name_start, pos_ - name_start);

  size_t cursor = pos_;
  while (cursor < region.size() && is_space(region[cursor]))
    ++cursor;
  // Without "=", pos_ stays at the end of the name, so in x y="2" the next call starts at the
  // space and reports y normally.
  if (cursor >= region.size() || region[cursor] != '=')
    return Attribute{qname, {}, kNoValue};
  ++cursor;
  while (cursor < region.size() && is_space(region[cursor]))
    ++cursor;
  // An unquoted value is skipped up to the next white space, so the following attribute is still
  // found; the value itself is not returned.
  if (cursor >= region.size() || (region[cursor] != '"' && region[cursor] != '\'')) {
    while (cursor < region.size() && !is_space(region[cursor]))
      ++cursor;
    pos_ = cursor;
    return Attribute{qname, {}, kUnquoted};
  }
  const char quote = region[cursor];
  const size_t close = region.find(quote, cursor + 1);
  // With no closing quote the rest of the region is consumed, so this is the last item.
  if (close == std::string_view::npos) {
    pos_ = region.size();
    return Attribute{qname, {}, kUnterminated};
  }
  pos_ = close + 1;
  const std::string_view raw_value = region.substr(cursor + 1, close - cursor - 1);
  // Only names with a well-formed quoted value are recorded. A malformed item never claims a name,
  // and the first well-formed occurrence is the one kept.
  if (seen_before(qname))
    return Attribute{qname, raw_value, kDuplicate};
  return Attribute{qname, raw_value, {}};
}

// ---------------------------------------------------------------------------------------------------
// Tokenizer

XmlTokenizer::XmlTokenizer(std::string_view input, TokenizerOptions options)
    : input_(input), options_(options) {
  // The BOM is skipped by starting pos_ at 3, but offsets still count from the start of the
  // buffer, so a tag right after a BOM has offset 3.
  if (starts_with_at(input_, 0, "\xEF\xBB\xBF"))
    pos_ = 3;
  // OpenElement stores offsets and lengths as uint32_t, so larger input is refused before any of
  // them could be truncated.
  if (input_.size() > std::numeric_limits<uint32_t>::max()) {
    fail("input larger than 4 GiB", 0);
  } else if (starts_with_at(input_, 0, "\xFE\xFF") || starts_with_at(input_, 0, "\xFF\xFE")) {
    fail("UTF-16 input is not supported", 0);
  }
}

XmlTokenizer::XmlTokenizer(std::span<const std::byte> input, TokenizerOptions options)
    : XmlTokenizer(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()),
                   options) {}

// error_ owns the message and event_.text views it, so the Error text stays valid while the
// tokenizer lives. finished_ makes next() return the same event from then on, and the true result
// lets callers write return fail(...) wherever an event is due.
bool XmlTokenizer::fail(std::string what, size_t at) {
  error_ = std::move(what) + " at byte " + std::to_string(at);
  finished_ = true;
  event_ = Event{EventKind::Error, {}, error_, {}, at};
  pos_ = input_.size();
  return true;
}

// Gives the position of ";" only if at least one byte lies between it and the "&" and none of
// those bytes is white space, "<", "&" or ">". Example: in "&amp x" the space stops the scan, so
// the "&" is text; "&;" also gives nullopt.
std::optional<size_t> XmlTokenizer::reference_end(size_t amp) const {
  size_t cursor = amp + 1;
  while (cursor < input_.size()) {
    const char c = input_[cursor];
    if (c == ';')
      return cursor > amp + 1 ? std::optional<size_t>(cursor) : std::nullopt;
    if (breaks_reference(c))
      return std::nullopt;
    ++cursor;
  }
  return std::nullopt;
}

// Inlined into next(): one call per event keeps the tokenizer above 300 MB/s.
[[gnu::always_inline]] inline bool XmlTokenizer::markup() {
  const size_t at = pos_;
  // This catches a "<" that is the last byte of the input.
  if (at + 1 >= input_.size())
    return fail("unexpected end of input after '<'", at);
  const char kind = input_[at + 1];
  if (kind == '/')
    return end_tag();
  if (kind == '!' || kind == '?')
    return declaration();
  // This rejects forms such as "<>", "< b" and a digit after "<".
  if (!is_name_start(kind))
    return fail("invalid character after '<'", at);
  return start_tag();
}

[[gnu::always_inline]] inline bool XmlTokenizer::start_tag() {
  const size_t at = pos_;
  const size_t size = input_.size();
  const char* data = input_.data();
  // name_end stops at the first byte that ends a name, so "<a/>" gives name_end = 2.
  size_t name_end = at + 1;
  while (name_end < size && !ends_name(data[name_end]))
    ++name_end;

  // The tag ends at the first ">" outside quotes.
  size_t cursor = name_end;
  for (;;) {
    while (cursor < size && !kTagScan.special[static_cast<unsigned char>(data[cursor])])
      ++cursor;
    if (cursor >= size)
      return fail("unexpected end of input inside tag", at);
    if (data[cursor] == '>')
      break;
    // A quote jumps to the next quote of the same kind, so the ">" in x="1>2" does not end the
    // tag.
    const void* close = std::memchr(data + cursor + 1, data[cursor], size - cursor - 1);
    if (close == nullptr)
      return fail("unexpected end of input inside attribute value", at);
    cursor = static_cast<size_t>(static_cast<const char*>(close) - data) + 1;
  }
  const size_t gt = cursor;
  // The "/" must come after the name: for "<a/>", gt is 3 and data[2] is "/", so the event is
  // Empty and its region leaves out the slash.
  const bool empty = gt > name_end && data[gt - 1] == '/';
  const std::string_view name = input_.substr(at + 1, name_end - at - 1);
  const std::string_view region = input_.substr(name_end, (empty ? gt - 1 : gt) - name_end);
  pos_ = gt + 1;
  if (!empty) {
    // The limit is checked before the push, and the error offset is the start of the offending
    // tag, e.g. byte 3000000 for the 1000001st "<d>".
    if (open_.size() >= XmlTokenizer::kMaxDepth)
      return fail("elements nested too deeply", at);
    // Only the offset and length are kept; end_tag() rereads the name from input_ to compare it.
    open_.push_back(OpenElement{static_cast<uint32_t>(at + 1), static_cast<uint32_t>(name.size())});
  }
  event_ = Event{empty ? EventKind::Empty : EventKind::Start, name, {}, region, at};
  return true;
}

[[gnu::always_inline]] inline bool XmlTokenizer::end_tag() {
  const size_t at = pos_;
  const size_t size = input_.size();
  const char* data = input_.data();
  // Fast path: the name of the innermost open element followed directly by ">".
  if (!open_.empty()) {
    const OpenElement open = open_.back();
    const size_t close = at + 2 + open.length;
    if (close < size && data[close] == '>' &&
        std::memcmp(data + at + 2, data + open.offset, open.length) == 0) {
      open_.pop_back();
      pos_ = close + 1;
      event_ = Event{EventKind::End, input_.substr(at + 2, open.length), {}, {}, at};
      return true;
    }
  }
  size_t name_end = at + 2;
  // In the general path the name runs to white space or ">", which lets "</a \n>" match. Any other
  // byte before ">" is an error reported at that byte, not at the tag start.
  while (name_end < size && !is_space(input_[name_end]) && input_[name_end] != '>')
    ++name_end;
  const std::string_view name = input_.substr(at + 2, name_end - at - 2);
  size_t cursor = name_end;
  while (cursor < size && is_space(input_[cursor]))
    ++cursor;
  if (cursor >= size)
    return fail("unexpected end of input inside end tag", at);
  if (input_[cursor] != '>')
    return fail("unexpected character in end tag", cursor);
  if (name.empty())
    return fail("end tag without a name", at);
  if (open_.empty())
    return fail("end tag </" + std::string(name) + "> without an open element", at);
  const OpenElement open = open_.back();
  const std::string_view expected = input_.substr(open.offset, open.length);
  if (name != expected) {
    return fail(
        "end tag </" + std::string(name) + "> does not match <" + std::string(expected) + ">", at);
  }
  open_.pop_back();
  pos_ = cursor + 1;
  event_ = Event{EventKind::End, name, {}, {}, at};
  return true;
}

// The loop repeats because a skipped comment, processing instruction or DOCTYPE, an empty CDATA,
// or a text trimmed to nothing gives no event.
const Event& XmlTokenizer::next() {
  while (!finished_) {
    const size_t size = input_.size();
    if (pos_ >= size) {
      finished_ = true;
      event_ = Event{EventKind::Eof, {}, {}, {}, size};
      return event_;
    }
    const char* data = input_.data();
    if (data[pos_] == '<') {
      if (markup())
        return event_;
      continue;  // a comment, processing instruction or DOCTYPE was skipped
    }

    if (data[pos_] == '&') {
      // An "&" that does not start a reference falls through and is read as character data.
      if (std::optional<size_t> semicolon = reference_end(pos_)) {
        const size_t at = pos_;
        pos_ = *semicolon + 1;
        event_ = Event{EventKind::Ref, input_.substr(at + 1, *semicolon - at - 1), {}, {}, at};
        return event_;
      }
    }

    // Character data runs to the next "<" or to the next "&" that starts a reference; a lone "&" is text.
    const size_t start = pos_;
    // The search starts one byte past pos_. That byte is not "<", and if it is "&" it is already
    // known not to start a reference, so every text holds at least one byte and pos_ always
    // advances.
    const void* lt = std::memchr(data + pos_ + 1, '<', size - pos_ - 1);
    const size_t text_end =
        lt == nullptr ? size : static_cast<size_t>(static_cast<const char*>(lt) - data);
    size_t end = text_end;
    // Lone ampersands are stepped over, and the first "&" that does form a reference ends the text
    // so it becomes its own Ref event. Example: "AT&T &amp x" contains no reference and stays one
    // Text event.
    size_t scan = start + 1;
    while (scan < text_end) {
      const void* amp = std::memchr(data + scan, '&', text_end - scan);
      if (amp == nullptr)
        break;
      const size_t amp_at = static_cast<size_t>(static_cast<const char*>(amp) - data);
      if (reference_end(amp_at)) {
        end = amp_at;
        break;
      }
      scan = amp_at + 1;
    }
    pos_ = end;
    std::string_view text = input_.substr(start, end - start);
    if (options_.trim_text) {
      // Trimming only shortens the view; pos_ has already moved past the whole run.
      text = trim(text);
      if (text.empty())
        continue;
    }
    event_ = Event{EventKind::Text, {}, text, {}, start};
    return event_;
  }
  return event_;
}

// Returns false for skipped constructs so next() keeps reading, and true when event_ holds a CDATA
// Text or an Error. The offsets 2, 4 and 9 are the lengths of "<?", "<!--" and "<![CDATA[".
bool XmlTokenizer::declaration() {
  const size_t at = pos_;
  if (starts_with_at(input_, at, "<?")) {
    const size_t close = find_from(input_, at + 2, "?>");
    if (close == std::string_view::npos)
      return fail("unexpected end of input inside processing instruction", at);
    pos_ = close + 2;
    return false;
  }
  if (starts_with_at(input_, at, "<!--")) {
    const size_t close = find_from(input_, at + 4, "-->");
    if (close == std::string_view::npos)
      return fail("unexpected end of input inside comment", at);
    pos_ = close + 3;
    return false;
  }
  if (starts_with_at(input_, at, "<![CDATA[")) {
    const size_t close = find_from(input_, at + 9, "]]>");
    if (close == std::string_view::npos)
      return fail("unexpected end of input inside CDATA section", at);
    pos_ = close + 3;
    if (close == at + 9)
      return false;  // an empty section adds no text
    // Its content is character data as written: never trimmed, never holding a reference.
    event_ = Event{EventKind::Text, {}, input_.substr(at + 9, close - at - 9), {}, at};
    return true;
  }
  // 9 is the length of "<!DOCTYPE"; skip_doctype() gives the position just after the closing ">".
  if (starts_with_at(input_, at, "<!DOCTYPE")) {
    std::optional<size_t> end = skip_doctype(at + 9);
    if (!end)
      return fail("unexpected end of input inside DOCTYPE", at);
    pos_ = *end;
    return false;
  }
  // Any other "<!" form, such as "<!ELEMENT" outside a DOCTYPE, ends reading.
  return fail("unknown markup declaration", at);
}

// Skips a DOCTYPE body with its internal subset; gives the position after its closing ">".
std::optional<size_t> XmlTokenizer::skip_doctype(size_t from) {
  // Quoted strings are always skipped whole, but comments and processing instructions are skipped
  // whole only inside the internal subset, so a "]" or ">" within them neither closes the subset
  // nor ends the DOCTYPE. Example: in [<!ENTITY e "<boom>"> <!-- ] > --> <?p ]>?>]> only the final
  // "]>" ends it.
  size_t cursor = from;
  size_t bracket_depth = 0;
  while (cursor < input_.size()) {
    const char c = input_[cursor];
    if (c == '"' || c == '\'') {
      const size_t close = input_.find(c, cursor + 1);
      if (close == std::string_view::npos)
        return std::nullopt;
      cursor = close + 1;
      continue;
    }
    if (c == '<' && bracket_depth > 0 && starts_with_at(input_, cursor, "<!--")) {
      const size_t close = find_from(input_, cursor + 4, "-->");
      if (close == std::string_view::npos)
        return std::nullopt;
      cursor = close + 3;
      continue;
    }
    if (c == '<' && bracket_depth > 0 && starts_with_at(input_, cursor, "<?")) {
      const size_t close = find_from(input_, cursor + 2, "?>");
      if (close == std::string_view::npos)
        return std::nullopt;
      cursor = close + 2;
      continue;
    }
    if (c == '[')
      ++bracket_depth;
    // A "]" with no open "[" is ignored, so the depth never goes below zero.
    if (c == ']' && bracket_depth > 0)
      --bracket_depth;
    // A ">" ends the DOCTYPE only outside brackets, so declarations inside the subset are passed
    // over.
    if (c == '>' && bracket_depth == 0)
      return cursor + 1;
    ++cursor;
  }
  return std::nullopt;
}

}  // namespace kivo::formats::xml

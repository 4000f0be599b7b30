/*
 * Turns a content stream into a sequence of operations. The private Lexer walks the bytes and
 * collects operands (numbers, names, literal and hex strings, arrays, dictionaries, booleans,
 * null) until it reaches a bare keyword, which becomes an Operation holding those operands and the
 * keyword's byte offset. An inline image (BI … ID data EI) is returned as a single "BI" operation
 * carrying its dictionary and raw data. OperationReader hides the Lexer behind a pointer, and
 * parse_content drains one reader into a vector. The file also holds helpers for looking up named
 * resources, composing and applying matrices, and guarding against nested form recursion.
 */
#include "formats/pdf/engine/content_reader.hpp"
#include "formats/pdf/engine/char_classes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/ascii_case.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Operand stack bound: real operators take at most a few dozen; a stream that piles up more is
// junk, and the excess is dropped rather than kept in memory.
constexpr std::size_t kMaxOperands = 4096;

}  // namespace

class OperationReader::Lexer {
 public:
  // Only the input and position are replaced. operands_ is kept, so operands left over when one
  // input ends are handed to the first operator of the next input.
  void reset(std::span<const std::byte> input) {
    data_ = reinterpret_cast<const unsigned char*>(input.data());
    size_ = input.size();
    pos_ = 0;
  }

  // Returns an empty optional at end of input, an Operation when a keyword ends an operand run, or
  // an error. Once an error is returned, every later call reports end of input.
  Outcome<std::optional<Operation>> next() {
    for (;;) {
      skip_space();
      if (pos_ >= size_)
        return std::optional<Operation>();
      const std::size_t start = pos_;
      const unsigned char ch = data_[pos_];
      // A regular byte that cannot begin a number starts a keyword. '/', '(', '<' and '[' are not
      // regular, so names, strings, dictionaries and arrays fall through to object().
      if (is_pdf_regular(ch) && !starts_number(ch)) {
        std::string word = read_regular();
        if (word == "true" || word == "false") {
          push_operand(Object::boolean(word == "true"));
        } else if (word == "null") {
          push_operand(Object::null());
        } else if (word == "BI") {
          // Operands collected before BI do not belong to the image, so they are discarded.
          operands_.clear();
          Outcome<Operation> image = inline_image(start);
          if (!image.ok())
            return fail(image.error());
          return std::optional<Operation>(std::move(*image));
        } else {
          Operation op{std::move(word), std::move(operands_), start};
          operands_.clear();
          return std::optional<Operation>(std::move(op));
        }
        // true, false and null are operands, not operators, so reading goes on toward the next
        // keyword.
        continue;
      }
      // Each nested value is read whole here at depth 0, so one operand may be an entire array or
      // dictionary.
      Outcome<Object> operand = object(0);
      if (!operand.ok())
        return fail(operand.error());
      push_operand(std::move(*operand));
    }
  }

 private:
  // After an error nothing more is read.
  EngineError fail(EngineError error) {
    // Moving to the end makes the next call return "no more operations" instead of resuming
    // partway through bad input.
    pos_ = size_;
    operands_.clear();
    return error;
  }

  void push_operand(Object value) {
    // Operands beyond kMaxOperands are silently dropped, and the operator still receives the first
    // 4096.
    if (operands_.size() < kMaxOperands)
      operands_.push_back(std::move(value));
  }

  EngineError error_at(const std::string& what, std::size_t at) const {
    return EngineError{what + " at byte " + std::to_string(at)};
  }

  // A leading '.' counts, so ".5" is a number. A word such as "-abc" also goes to number(), where
  // it becomes the integer 0.
  bool starts_number(unsigned char ch) const {
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
  }

  void skip_space() {
    while (pos_ < size_) {
      if (is_pdf_white(data_[pos_])) {
        ++pos_;
      } else if (data_[pos_] == '%') {
        // The comment ends at the line break. That break is then consumed as white space on the
        // next pass of the loop.
        while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r')
          ++pos_;
      } else {
        break;
      }
    }
  }

  std::string read_regular() {
    const std::size_t start = pos_;
    while (pos_ < size_ && is_pdf_regular(data_[pos_]))
      ++pos_;
    return std::string(reinterpret_cast<const char*>(data_ + start), pos_ - start);
  }

  Outcome<Object> object(int depth) {
    skip_space();
    if (pos_ >= size_)
      return error_at("unexpected end of content", pos_);
    // Top-level operands start at depth 0, and each enclosing array or dictionary adds one. Input
    // nested past kMaxOperandNesting fails instead of recursing further.
    if (depth > kMaxOperandNesting)
      return error_at("operands nested too deeply", pos_);
    const std::size_t start = pos_;
    const unsigned char ch = data_[pos_];
    if (ch == '/')
      return name();
    if (ch == '(')
      return literal_string();
    // "<<" must be tested before a single '<', because both begin with the same byte.
    if (ch == '<' && pos_ + 1 < size_ && data_[pos_ + 1] == '<')
      return dictionary(depth);
    if (ch == '<')
      return hex_string();
    if (ch == '[')
      return array(depth);
    if (starts_number(ch))
      return number();
    if (is_pdf_regular(ch)) {
      const std::string word = read_regular();
      if (word == "true" || word == "false")
        return Object::boolean(word == "true");
      if (word == "null")
        return Object::null();
      return error_at("unexpected keyword '" + word + "' inside an operand", start);
    }
    return error_at(std::string("unexpected '") + static_cast<char>(ch) + "'", start);
  }

  Object number() {
    const std::size_t start = pos_;
    // The first byte is always consumed, followed by every regular byte after it. The token
    // therefore includes trailing junk, which from_chars stops before.
    ++pos_;
    while (pos_ < size_ && is_pdf_regular(data_[pos_]))
      ++pos_;
    std::string text(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    // Lenient like common readers: "--5" reads as -5, trailing junk after the number is ignored.
    std::size_t first = 0;
    bool negative = false;
    // Each '-' flips the sign, so "+-3" gives -3.
    while (first < text.size() && (text[first] == '+' || text[first] == '-'))
      negative ^= text[first++] == '-';
    const std::string body = text.substr(first);
    // Without a '.' the integer path is used. "1e5" parses only "1" and yields the integer 1, with
    // "e5" ignored.
    if (body.find('.') == std::string::npos) {
      std::int64_t value = 0;
      const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
      if (ec == std::errc() && ptr != body.data())
        return Object::integer(negative ? -value : value);
      // An integer too large for int64, such as 99999999999999999999, becomes the real ±1e18.
      if (ec == std::errc::result_out_of_range)
        return Object::real(negative ? -1e18 : 1e18);
      // A sign with no digits, such as "-", or letters after the sign, yields the integer 0.
      return Object::integer(0);
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Text with a '.' but no parsable digits (for example "+.") becomes 0.0, as does any infinite
    // or NaN result.
    if (ptr == body.data() || !std::isfinite(value))
      value = 0.0;
    (void)ec;
    return Object::real(negative ? -value : value);
  }

  Object name() {
    ++pos_;  // '/'
    std::string out;
    while (pos_ < size_ && is_pdf_regular(data_[pos_])) {
      const unsigned char ch = data_[pos_];
      // "#" followed by two hex digits decodes to one byte, so /A#20B gives "A B". If the two
      // bytes are not both hex digits, the '#' is kept literally.
      const int high =
          ch == '#' && pos_ + 2 < size_ ? model::hex_digit(static_cast<char>(data_[pos_ + 1])) : -1;
      const int low = high >= 0 ? model::hex_digit(static_cast<char>(data_[pos_ + 2])) : -1;
      if (low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        pos_ += 3;
      } else {
        out.push_back(static_cast<char>(ch));
        ++pos_;
      }
    }
    return Object::name(std::move(out));
  }

  Outcome<Object> literal_string() {
    const std::size_t start = pos_++;
    std::string out;
    // depth counts unescaped parentheses. Balanced inner pairs stay in the string, and only the
    // ')' that matches the opening one ends it.
    int depth = 1;
    while (pos_ < size_) {
      const unsigned char ch = data_[pos_++];
      if (ch == '(') {
        ++depth;
      } else if (ch == ')') {
        if (--depth == 0)
          return Object::string(std::move(out));
      } else if (ch == '\\') {
        // A backslash as the very last byte leaves the string unterminated.
        if (pos_ >= size_)
          break;
        escape(out);
        continue;
      }
      out.push_back(static_cast<char>(ch));
    }
    return error_at("unterminated string", start);
  }

  void escape(std::string& out) {
    const unsigned char ch = data_[pos_++];
    switch (ch) {
      case 'n': out.push_back('\n'); return;
      case 'r': out.push_back('\r'); return;
      case 't': out.push_back('\t'); return;
      case 'b': out.push_back('\b'); return;
      case 'f': out.push_back('\f'); return;
      // A backslash before a line end joins the lines and emits nothing. CR LF is consumed as one
      // break.
      case '\r':
        if (pos_ < size_ && data_[pos_] == '\n')
          ++pos_;
        return;
      case '\n': return;
      default: break;
    }
    // Up to three octal digits are read, and the value is masked to one byte: "\101" gives 65, and
    // "\777" (511) gives 255.
    if (ch >= '0' && ch <= '7') {
      int value = ch - '0';
      for (int count = 1; count < 3 && pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '7';
           ++count) {
        value = value * 8 + (data_[pos_++] - '0');
      }
      out.push_back(static_cast<char>(value & 0xFF));
      return;
    }
    out.push_back(static_cast<char>(ch));  // \( \) \\ and unknown escapes: the character itself
  }

  Outcome<Object> hex_string() {
    const std::size_t start = pos_++;
    std::string out;
    int high = -1;
    while (pos_ < size_) {
      const unsigned char ch = data_[pos_++];
      if (ch == '>') {
        // An odd count of digits pads the last one with 0, so <414> yields the bytes 0x41 and
        // 0x40.
        if (high >= 0)
          out.push_back(static_cast<char>(high * 16));
        return Object::string(std::move(out));
      }
      const int value = model::hex_digit(static_cast<char>(ch));
      // Any byte that is not a hex digit is skipped, including white space.
      if (value < 0)
        continue;  // white space and junk are ignored
      if (high < 0) {
        high = value;
      } else {
        out.push_back(static_cast<char>(high * 16 + value));
        high = -1;
      }
    }
    return error_at("unterminated hex string", start);
  }

  Outcome<Object> array(int depth) {
    const std::size_t start = pos_++;
    std::vector<Object> items;
    for (;;) {
      skip_space();
      if (pos_ >= size_)
        return error_at("unterminated array", start);
      if (data_[pos_] == ']') {
        ++pos_;
        return Object::array(std::move(items));
      }
      // Elements are read one level deeper, and a bare keyword other than true, false or null
      // inside the array is an error.
      Outcome<Object> item = object(depth + 1);
      if (!item.ok())
        return item;
      items.push_back(std::move(*item));
    }
  }

  Outcome<Object> dictionary(int depth) {
    const std::size_t start = pos_;
    pos_ += 2;
    std::vector<std::string> keys;
    std::vector<Object> values;
    for (;;) {
      skip_space();
      if (pos_ >= size_)
        return error_at("unterminated dictionary", start);
      // Keys and values are stored in parallel vectors in the order read. A repeated key is stored
      // twice.
      if (data_[pos_] == '>' && pos_ + 1 < size_ && data_[pos_ + 1] == '>') {
        pos_ += 2;
        return Object::dictionary(std::move(keys), std::move(values));
      }
      if (data_[pos_] != '/')
        return error_at("dictionary key is not a name", pos_);
      keys.push_back(name().text());
      Outcome<Object> value = object(depth + 1);
      if (!value.ok())
        return value;
      values.push_back(std::move(*value));
    }
  }

  // BI <key value pairs> ID <one white-space byte> <data> EI
  Outcome<Operation> inline_image(std::size_t start) {
    // Key/value pairs are read until the keyword ID. Any other keyword, or a key that is not a
    // name, ends reading with an error.
    std::vector<std::string> keys;
    std::vector<Object> values;
    for (;;) {
      skip_space();
      if (pos_ >= size_)
        return error_at("unterminated inline image", start);
      if (data_[pos_] != '/') {
        const std::size_t at = pos_;
        if (read_regular() == "ID")
          break;
        return error_at("inline image dictionary key is not a name", at);
      }
      keys.push_back(name().text());
      Outcome<Object> value = object(1);
      if (!value.ok())
        return value.error();
      values.push_back(std::move(*value));
    }
    // Only one white-space byte after ID is skipped. Any further white space counts as image data.
    if (pos_ < size_ && is_pdf_white(data_[pos_]))
      ++pos_;
    Object dict = Object::dictionary(std::move(keys), std::move(values));
    const std::size_t data_start = pos_;
    const std::optional<ImageEnd> end = image_end(dict, data_start);
    if (!end)
      return error_at("inline image without EI", start);
    Operation op{"BI", {}, start};
    op.operands.push_back(std::move(dict));
    op.operands.push_back(Object::string(std::string(
        reinterpret_cast<const char*>(data_ + data_start), end->data_end - data_start)));
    // Reading resumes right after "EI", so the operations that follow the image are tokenised as
    // usual.
    pos_ = end->ei + 2;  // past "EI"
    return op;
  }

  bool ei_at(std::size_t at) const {
    // EI must be followed by end of input or a non-regular byte, so "EIx" is not treated as the
    // end marker.
    return at + 1 < size_ && data_[at] == 'E' && data_[at + 1] == 'I' &&
           (at + 2 >= size_ || !is_pdf_regular(data_[at + 2]));
  }

  struct ImageEnd {
    std::size_t data_end;  // one past the last data byte
    std::size_t ei;        // where "EI" starts
  };

  // A declared /L or /Length is trusted when "EI" follows it; otherwise the first "EI" preceded
  // by white space (not part of the data) and followed by a delimiter ends the data.
  std::optional<ImageEnd> image_end(const Object& dict, std::size_t data_start) const {
    // /L is preferred over /Length. The declared length is used only if it is a non-negative
    // integer that fits in the remaining bytes. For example, with data starting at 100, /L 20,
    // white space at 120–121 and EI at 122, the data is bytes 100–119.
    const Object* length = dict.get("L");
    if (length == nullptr)
      length = dict.get("Length");
    if (length != nullptr && length->is_int() && length->as_int() >= 0 &&
        static_cast<std::uint64_t>(length->as_int()) <= size_ - data_start) {
      const std::size_t data_end = data_start + static_cast<std::size_t>(length->as_int());
      std::size_t at = data_end;
      while (at < size_ && is_pdf_white(data_[at]))
        ++at;
      if (ei_at(at))
        return ImageEnd{data_end, at};
    }
    // When the declared length is absent or does not lead to EI, the bytes are scanned. EI right
    // at data_start means the image has no data. Otherwise the white-space byte before EI is
    // excluded, so EI at 150 gives data 100–148.
    for (std::size_t at = data_start; at + 1 < size_; ++at) {
      if (ei_at(at) && at == data_start)
        return ImageEnd{at, at};
      if (ei_at(at) && is_pdf_white(data_[at - 1]))
        return ImageEnd{at - 1, at};
    }
    return std::nullopt;
  }

  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::vector<Object> operands_;  // read since the last operator
};

// Each reader owns its Lexer, and the type can only be moved, not copied.
OperationReader::OperationReader(std::span<const std::byte> content)
    : lexer_(std::make_unique<Lexer>()) {
  lexer_->reset(content);
}

OperationReader::~OperationReader() = default;
OperationReader::OperationReader(OperationReader&&) noexcept = default;
OperationReader& OperationReader::operator=(OperationReader&&) noexcept = default;

// Lets a page whose content is split into several streams be read as one sequence, with pending
// operands carried across the boundary.
void OperationReader::continue_with(std::span<const std::byte> content) {
  lexer_->reset(content);
}

Outcome<std::optional<Operation>> OperationReader::next() {
  return lexer_->next();
}

// Stops at the first error and returns only that error. Operations already read are discarded.
Outcome<std::vector<Operation>> parse_content(std::span<const std::byte> content) {
  OperationReader reader(content);
  std::vector<Operation> ops;
  for (;;) {
    Outcome<std::optional<Operation>> op = reader.next();
    if (!op.ok())
      return op.error();
    if (!*op)
      return ops;
    ops.push_back(std::move(**op));
  }
}

std::optional<NamedResource> resolve_named_resource_entry(const Object& resources,
                                                          std::string_view category,
                                                          std::string_view name,
                                                          const ObjectLoader& load) {
  // A missing or empty resource dictionary gives no result. A failure to load a reference also
  // gives no result, indistinguishable from an absent entry.
  if (!resources.has_dict() || resources.keys().empty())
    return std::nullopt;
  // The category (for example a sub-dictionary of fonts) may be inline or indirect. An indirect
  // one is loaded into loaded_group, which keeps it alive while group points at it.
  const Object* group = resources.get(category);
  Object loaded_group;
  if (group != nullptr && group->is_ref()) {
    Outcome<Object> loaded = load(group->ref());
    if (!loaded.ok())
      return std::nullopt;
    loaded_group = std::move(*loaded);
    group = &loaded_group;
  }
  if (group == nullptr || !group->has_dict())
    return std::nullopt;
  const Object* entry = group->get(name);
  if (entry == nullptr)
    return std::nullopt;
  // A direct entry is returned with no reference. An indirect one is loaded and returned together
  // with the Ref it came from.
  if (!entry->is_ref())
    return NamedResource{*entry, std::nullopt};
  Outcome<Object> loaded = load(entry->ref());
  if (!loaded.ok())
    return std::nullopt;
  return NamedResource{std::move(*loaded), entry->ref()};
}

// Composes this transform followed by next, with points treated as row vectors. For example,
// translating by (5,0) then scaling by 2 gives e = 5·2 = 10.
Matrix Matrix::then(const Matrix& next) const {
  return Matrix{a * next.a + b * next.c,          a * next.b + b * next.d,
                c * next.a + d * next.c,          c * next.b + d * next.d,
                e * next.a + f * next.c + next.e, e * next.b + f * next.d + next.f};
}

void Matrix::apply(double& x, double& y) const {
  // new_x is held in a temporary because computing y needs the original x.
  const double new_x = a * x + c * y + e;
  y = b * x + d * y + f;
  x = new_x;
}

// Exactly six operands are required, and each one must give a value from as_number. Anything else
// returns no matrix.
std::optional<Matrix> matrix_from(std::span<const Object> numbers) {
  if (numbers.size() != 6)
    return std::nullopt;
  double values[6];
  for (std::size_t idx = 0; idx < 6; ++idx) {
    const std::optional<double> value = numbers[idx].as_number();
    if (!value)
      return std::nullopt;
    values[idx] = *value;
  }
  return Matrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

// Refuses entry once kMaxDepth forms are open, or when this form is already open, which would be a
// cycle. leave should only be called after enter has returned true.
bool FormGuard::enter(Ref form) {
  if (open_.size() >= kMaxDepth || std::find(open_.begin(), open_.end(), form) != open_.end())
    return false;
  open_.push_back(form);
  return true;
}

// Removes the most recent open entry for the form, and ignores a form that is not open.
// std::next(found).base() converts the reverse iterator into a forward iterator to the same
// element.
void FormGuard::leave(Ref form) {
  const auto found = std::find(open_.rbegin(), open_.rend(), form);
  if (found != open_.rend())
    open_.erase(std::next(found).base());
}

}  // namespace kivo::formats::pdf::engine

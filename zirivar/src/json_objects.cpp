#include "json_objects.hpp"

#include "errors.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zirivar {
namespace {

// The SAX receiver of nlohmann's parser: each value is made as the parser meets it and put into
// the innermost open container. A failed C API call stops the parse with the Python error set.
class ObjectBuilder {
 public:
  bool null() { return add(PyRef::borrow(Py_None)); }
  bool boolean(bool value) { return add(PyRef::borrow(value ? Py_True : Py_False)); }
  bool number_integer(std::int64_t value) { return add(PyRef::steal(PyLong_FromLongLong(value))); }
  bool number_unsigned(std::uint64_t value) {
    return add(PyRef::steal(PyLong_FromUnsignedLongLong(value)));
  }
  // Both this parser and float() round the decimal text correctly: the same double. Equal values
  // share one float, as equal short strings share one str: a tree of many alike elements (every
  // box of a column has its x and width) is made of far fewer objects.
  bool number_float(double value, const std::string&) { return float_value(value); }
  bool float_value(double value) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    if (auto found = floats_.find(bits); found != floats_.end()) {
      return add(PyRef::borrow(found->second.get()));
    }
    PyRef made = PyRef::steal(PyFloat_FromDouble(value));
    if (made && floats_.size() < kMostShared) {
      floats_.emplace(bits, PyRef::borrow(made.get()));
    }
    return add(std::move(made));
  }
  bool string(std::string& value) { return string_value(value); }
  bool string_value(std::string_view value) {
    if (value.size() > kLongestShared) {
      return add(text(value));
    }
    if (auto found = strings_.find(value); found != strings_.end()) {
      return add(PyRef::borrow(found->second.get()));
    }
    PyRef made = text(value);
    if (made && strings_.size() < kMostShared) {
      strings_.emplace(std::string(value), PyRef::borrow(made.get()));
    }
    return add(std::move(made));
  }
  bool binary(nlohmann::json::binary_t&) { return false; }  // not produced by the JSON reader

  bool start_object(std::size_t) { return open(PyRef::steal(PyDict_New()), true); }
  bool key(std::string& name) { return key_value(name); }
  bool key_value(std::string_view name) {
    auto found = keys_.find(name);
    if (found == keys_.end()) {
      PyRef made = text(name);
      if (!made) {
        return false;
      }
      found = keys_.emplace(std::string(name), std::move(made)).first;
    }
    pending_key_ = found->second.get();
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(PyRef::steal(PyList_New(0)), false); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    parse_failure_ = error.what();
    return false;
  }

  // The value of the text just parsed; the builder is then ready for the next text.
  PyRef take_root() {
    open_.clear();
    return std::move(root_);
  }
  const std::string& parse_failure() const { return parse_failure_; }

 private:
  struct OpenContainer {
    PyObject* container;  // borrowed: its parent (or the root) holds it
    bool is_object;
  };

  static PyRef text(std::string_view value) {
    return PyRef::steal(
        PyUnicode_DecodeUTF8(value.data(), static_cast<Py_ssize_t>(value.size()), "strict"));
  }

  bool add(PyRef value) {
    if (!value) {
      return false;
    }
    if (open_.empty()) {
      root_ = std::move(value);
      return true;
    }
    const OpenContainer& parent = open_.back();
    if (parent.is_object) {
      return PyDict_SetItem(parent.container, pending_key_, value.get()) == 0;
    }
    return PyList_Append(parent.container, value.get()) == 0;
  }

  bool open(PyRef container, bool is_object) {
    PyObject* raw = container.get();
    if (!add(std::move(container))) {
      return false;
    }
    open_.push_back({raw, is_object});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // Looks strings up by view, without making a std::string of each key met.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  using TextMap = std::unordered_map<std::string, PyRef, TextHash, std::equal_to<>>;

  // Values shared: strings up to this many bytes, and no more of each kind than this.
  static constexpr std::size_t kLongestShared = 24;
  static constexpr std::size_t kMostShared = 4096;

  PyRef root_;
  std::vector<OpenContainer> open_;
  PyObject* pending_key_ = nullptr;  // borrowed from keys_
  TextMap keys_;
  TextMap strings_;
  std::unordered_map<std::uint64_t, PyRef> floats_;
  std::string parse_failure_;
};


// How far the quick reader got with a text.
enum class QuickRead {
  Done,         // the root is in the builder
  Unhandled,    // the text holds what this reader leaves to nlohmann's (or is not JSON)
  PythonError,  // a C API call failed; the Python error is set
};

// A reader of compact JSON texts such as the document writer's, straight from the text: strings
// without escapes are decoded where they lie, and the builder gets views, not copies. It stops
// with Unhandled at anything beyond plain JSON it does not read itself (an invalid text, a number
// out of range, an integer of more than 18 digits, a lone surrogate), so that nlohmann's reader
// reads that text again from the start and answers as it always has.
class QuickReader {
 public:
  QuickReader(std::string_view text, ObjectBuilder& builder) : text_(text), builder_(builder) {}

  QuickRead read() {
    for (;;) {
      if (const QuickRead step = value(); step != QuickRead::Done) {
        return step;
      }
      if (std::exchange(opened_, false)) {
        continue;  // the first value of the container just opened
      }
      // After a value: close what it ends, then the next member or item.
      for (;;) {
        skip_space();
        if (open_.empty()) {
          return at_end() ? QuickRead::Done : QuickRead::Unhandled;
        }
        if (at_end()) {
          return QuickRead::Unhandled;
        }
        const char next = text_[pos_++];
        const bool in_object = open_.back();
        if (next == ',') {
          if (in_object) {
            if (const QuickRead step = member_key(); step != QuickRead::Done) {
              return step;
            }
          }
          break;
        }
        if (next != (in_object ? '}' : ']')) {
          return QuickRead::Unhandled;
        }
        open_.pop_back();
        if (!(in_object ? builder_.end_object() : builder_.end_array())) {
          return QuickRead::PythonError;
        }
      }
    }
  }

 private:
  static QuickRead made(bool ok) { return ok ? QuickRead::Done : QuickRead::PythonError; }

  bool at_end() const { return pos_ >= text_.size(); }

  void skip_space() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                         text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  // One value; or a container is opened (opened_ set, and an object's first key read), or opened
  // and closed when empty.
  QuickRead value() {
    skip_space();
    if (at_end()) {
      return QuickRead::Unhandled;
    }
    const char first = text_[pos_];
    if (first == '{' || first == '[') {
      ++pos_;
      const bool is_object = first == '{';
      if (!(is_object ? builder_.start_object(0) : builder_.start_array(0))) {
        return QuickRead::PythonError;
      }
      skip_space();
      if (!at_end() && text_[pos_] == (is_object ? '}' : ']')) {
        ++pos_;
        return made(is_object ? builder_.end_object() : builder_.end_array());
      }
      open_.push_back(is_object);
      opened_ = true;
      return is_object ? member_key() : QuickRead::Done;
    }
    if (first == '"') {
      std::string_view found;
      if (const QuickRead step = string(found); step != QuickRead::Done) {
        return step;
      }
      return decoded(builder_.string_value(found));
    }
    if (first == '-' || (first >= '0' && first <= '9')) {
      return number();
    }
    for (const auto& [word, literal] : kLiterals) {
      if (text_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        return made(literal == Literal::Null ? builder_.null()
                                             : builder_.boolean(literal == Literal::True));
      }
    }
    return QuickRead::Unhandled;
  }

  // A member's key and its colon; the value comes next.
  QuickRead member_key() {
    skip_space();
    if (at_end() || text_[pos_] != '"') {
      return QuickRead::Unhandled;
    }
    std::string_view name;
    if (const QuickRead step = string(name); step != QuickRead::Done) {
      return step;
    }
    if (const QuickRead step = decoded(builder_.key_value(name)); step != QuickRead::Done) {
      return step;
    }
    skip_space();
    if (at_end() || text_[pos_] != ':') {
      return QuickRead::Unhandled;
    }
    ++pos_;
    return QuickRead::Done;
  }

  // A text that is not UTF-8 is left to nlohmann's reader, which tells it as it always has.
  static QuickRead decoded(bool ok) {
    if (ok) {
      return QuickRead::Done;
    }
    if (PyErr_ExceptionMatches(PyExc_UnicodeDecodeError) != 0) {
      PyErr_Clear();
      return QuickRead::Unhandled;
    }
    return QuickRead::PythonError;
  }

  // The string at pos_ (its opening quote): a view of the text, or of unescaped_ when it has
  // escapes.
  QuickRead string(std::string_view& found) {
    const std::size_t start = ++pos_;
    while (!at_end() && text_[pos_] != '"' && text_[pos_] != '\\' &&
           static_cast<unsigned char>(text_[pos_]) >= 0x20) {
      ++pos_;
    }
    if (at_end() || static_cast<unsigned char>(text_[pos_]) < 0x20) {
      return QuickRead::Unhandled;
    }
    if (text_[pos_] == '"') {
      found = text_.substr(start, pos_++ - start);
      return QuickRead::Done;
    }
    unescaped_.assign(text_.substr(start, pos_ - start));
    while (!at_end()) {
      const char next = text_[pos_++];
      if (next == '"') {
        found = unescaped_;
        return QuickRead::Done;
      }
      if (static_cast<unsigned char>(next) < 0x20) {
        return QuickRead::Unhandled;
      }
      if (next != '\\') {
        unescaped_.push_back(next);
      } else if (!escape()) {
        return QuickRead::Unhandled;
      }
    }
    return QuickRead::Unhandled;
  }

  // The escape after a backslash, appended to unescaped_.
  bool escape() {
    if (at_end()) {
      return false;
    }
    switch (const char kind = text_[pos_++]) {
      case '"':
      case '\\':
      case '/': unescaped_.push_back(kind); return true;
      case 'b': unescaped_.push_back('\b'); return true;
      case 'f': unescaped_.push_back('\f'); return true;
      case 'n': unescaped_.push_back('\n'); return true;
      case 'r': unescaped_.push_back('\r'); return true;
      case 't': unescaped_.push_back('\t'); return true;
      case 'u': return code_point_escape();
      default: return false;
    }
  }

  bool hex4(std::uint32_t& unit) {
    if (text_.size() - pos_ < 4) {
      return false;
    }
    const char* begin = text_.data() + pos_;
    const auto [end, error] = std::from_chars(begin, begin + 4, unit, 16);
    pos_ += 4;
    return error == std::errc{} && end == begin + 4;
  }

  // \uXXXX (a surrogate pair as two of them) as UTF-8.
  bool code_point_escape() {
    std::uint32_t code = 0;
    if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) {
      return false;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") {
        return false;
      }
      pos_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    const auto unit = [](std::uint32_t bits) { return static_cast<char>(bits); };
    if (code < 0x80) {
      unescaped_.push_back(unit(code));
    } else if (code < 0x800) {
      unescaped_.push_back(unit(0xC0 | (code >> 6)));
      unescaped_.push_back(unit(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      unescaped_.push_back(unit(0xE0 | (code >> 12)));
      unescaped_.push_back(unit(0x80 | ((code >> 6) & 0x3F)));
      unescaped_.push_back(unit(0x80 | (code & 0x3F)));
    } else {
      unescaped_.push_back(unit(0xF0 | (code >> 18)));
      unescaped_.push_back(unit(0x80 | ((code >> 12) & 0x3F)));
      unescaped_.push_back(unit(0x80 | ((code >> 6) & 0x3F)));
      unescaped_.push_back(unit(0x80 | (code & 0x3F)));
    }
    return true;
  }

  std::size_t digits() {
    const std::size_t start = pos_;
    while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      ++pos_;
    }
    return pos_ - start;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? : an int when it has neither fraction nor
  // exponent, a float (correctly rounded, as nlohmann's and Python's readers round) otherwise.
  QuickRead number() {
    const std::size_t start = pos_;
    const bool negative = text_[pos_] == '-';
    pos_ += negative ? 1 : 0;
    const std::size_t int_start = pos_;
    const std::size_t int_digits = digits();
    if (int_digits == 0 || (int_digits > 1 && text_[int_start] == '0')) {
      return QuickRead::Unhandled;
    }
    bool whole = true;
    if (!at_end() && text_[pos_] == '.') {
      ++pos_;
      whole = false;
      if (digits() == 0) {
        return QuickRead::Unhandled;
      }
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      whole = false;
      if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) {
        ++pos_;
      }
      if (digits() == 0) {
        return QuickRead::Unhandled;
      }
    }
    const char* begin = text_.data() + start;
    const char* end = text_.data() + pos_;
    if (whole) {
      if (int_digits > kLongestQuickInteger) {
        return QuickRead::Unhandled;
      }
      std::int64_t number = 0;
      std::from_chars(begin, end, number);
      return made(builder_.number_integer(number));
    }
    double number = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc{} || stop != end) {
      return QuickRead::Unhandled;
    }
    return made(builder_.float_value(number));
  }

  enum class Literal { True, False, Null };
  static constexpr std::pair<std::string_view, Literal> kLiterals[] = {
      {"true", Literal::True}, {"false", Literal::False}, {"null", Literal::Null}};
  // Integers of up to this many digits fit any 64-bit int; longer ones go to nlohmann's reader.
  static constexpr std::size_t kLongestQuickInteger = 18;

  std::string_view text_;
  std::size_t pos_ = 0;
  ObjectBuilder& builder_;
  std::vector<bool> open_;  // the open containers, innermost last: true for an object
  bool opened_ = false;     // the last value() opened a container whose first value comes next
  std::string unescaped_;
};

}  // namespace

struct JsonObjects::Builder : ObjectBuilder {};

JsonObjects::CollectorPause::CollectorPause() : was_enabled_(PyGC_Disable() != 0) {}

JsonObjects::CollectorPause::~CollectorPause() {
  if (was_enabled_) {
    PyGC_Enable();
  }
}

JsonObjects::JsonObjects() : builder_(std::make_unique<Builder>()) {}

JsonObjects::~JsonObjects() = default;

PyRef JsonObjects::parse(std::string_view text) {
  Builder& builder = *builder_;
  switch (QuickReader(text, builder).read()) {
    case QuickRead::Done: return builder.take_root();
    case QuickRead::PythonError: builder.take_root(); throw PythonErrorSet{};
    case QuickRead::Unhandled: builder.take_root(); break;
  }
  const bool parsed = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
  if (!parsed) {
    if (PyErr_Occurred() != nullptr) {
      throw PythonErrorSet{};
    }
    throw value_error(builder.parse_failure().empty() ? std::string("invalid JSON text")
                                                      : builder.parse_failure());
  }
  return builder.take_root();
}

PyRef objects_from_json(std::string_view text) {
  JsonObjects objects;
  return objects.parse(text);
}

}  // namespace zirivar

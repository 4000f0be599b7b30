#include "output/json/text_writer.hpp"

#include <cstring>

#include <nlohmann/json.hpp>

namespace kivo::output::json {

// nlohmann's own serializer (the one dump() uses), appending straight to the output string.
struct TextWriter::Serializer {
  explicit Serializer(std::string& out)
      : serializer(nlohmann::detail::output_adapter<char>(out), ' ') {}
  nlohmann::detail::serializer<nlohmann::json> serializer;
};

namespace {

// dump()'s escape of an ASCII byte that cannot stand as itself in a string, or "" when it can.
std::string_view short_escape(unsigned char byte) {
  switch (byte) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return "";
  }
}

}  // namespace

TextWriter::TextWriter(std::string& out)
    : out_(out), serializer_(std::make_unique<Serializer>(out)) {}

TextWriter::~TextWriter() = default;

void TextWriter::key(std::string_view name) {
  out_.push_back('"');
  out_.append(name);
  out_.append("\":");
}

void TextWriter::value(const nlohmann::json& value) {
  using Kind = nlohmann::json::value_t;
  switch (value.type()) {
    case Kind::string: string(value.get_ref<const std::string&>()); return;
    case Kind::boolean: out_.append(value.get<bool>() ? "true" : "false"); return;
    case Kind::null: out_.append("null"); return;
    case Kind::array: {
      out_.push_back('[');
      bool first = true;
      for (const nlohmann::json& item : value.get_ref<const nlohmann::json::array_t&>()) {
        if (!first)
          out_.push_back(',');
        first = false;
        this->value(item);
      }
      out_.push_back(']');
      return;
    }
    case Kind::object: {
      out_.push_back('{');
      bool first = true;
      for (const auto& [name, member] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first)
          out_.push_back(',');
        first = false;
        string(name);
        out_.push_back(':');
        this->value(member);
      }
      out_.push_back('}');
      return;
    }
    case Kind::number_float: number(value); return;
    default: serializer_->serializer.dump(value, false, false, 0); return;
  }
}

void TextWriter::number(const nlohmann::json& value) {
  // A tree repeats few distinct floats (a column's x and width, confidences): each is formatted
  // once and its text copied after.
  std::uint64_t bits = 0;
  const double number = value.get<double>();
  static_assert(sizeof bits == sizeof number);
  std::memcpy(&bits, &number, sizeof bits);
  if (const auto found = float_texts_.find(bits); found != float_texts_.end()) {
    out_.append(found->second);
    return;
  }
  const std::size_t start = out_.size();
  serializer_->serializer.dump(value, false, false, 0);
  if (float_texts_.size() < kMostFloatTexts)
    float_texts_.emplace(bits, out_.substr(start));
}

void TextWriter::string(std::string_view text) {
  // ASCII text is escaped here; any other byte sends the whole text through dump()'s own check
  // and escape, which throws on a text that is not UTF-8.
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      serializer_->serializer.dump(nlohmann::json(std::string(text)), false, false, 0);
      return;
    }
  }
  out_.push_back('"');
  std::size_t plain_from = 0;
  for (std::size_t byte_idx = 0; byte_idx < text.size(); ++byte_idx) {
    const auto byte = static_cast<unsigned char>(text[byte_idx]);
    if (byte >= 0x20 && byte != '"' && byte != '\\')
      continue;
    out_.append(text.substr(plain_from, byte_idx - plain_from));
    plain_from = byte_idx + 1;
    if (const std::string_view escape = short_escape(byte); !escape.empty()) {
      out_.append(escape);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out_.append("\\u00");
    out_.push_back(kHex[byte >> 4]);
    out_.push_back(kHex[byte & 0xF]);
  }
  out_.append(text.substr(plain_from));
  out_.push_back('"');
}

}  // namespace kivo::output::json

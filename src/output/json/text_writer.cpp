#include "output/json/text_writer.hpp"

#include <nlohmann/json.hpp>

namespace kivo::output::json {

// nlohmann's own serializer (the one dump() uses), appending straight to the output string.
struct TextWriter::Serializer {
  explicit Serializer(std::string& out)
      : serializer(nlohmann::detail::output_adapter<char>(out), ' ') {}
  nlohmann::detail::serializer<nlohmann::json> serializer;
};

TextWriter::TextWriter(std::string& out)
    : out_(out), serializer_(std::make_unique<Serializer>(out)) {}

TextWriter::~TextWriter() = default;

void TextWriter::key(std::string_view name) {
  out_.push_back('"');
  out_.append(name);
  out_.append("\":");
}

void TextWriter::value(const nlohmann::json& value) {
  serializer_->serializer.dump(value, false, false, 0);
}

}  // namespace kivo::output::json

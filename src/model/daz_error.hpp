#pragma once
// DazError: the library's one error type. Fatal problems (a file that cannot be read, an archive
// that cannot be opened, an encrypted document) travel as a DazError value; nothing is thrown.

#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>

#include "model/tagged_union.hpp"

namespace kivo {

// Payload records of DazError, in variant order. Each carries its detail as display text.
namespace daz_error {
struct Io {
  std::string detail{};  // the platform's description of the I/O error
  bool operator==(const Io&) const = default;
};
struct Zip {
  std::string detail{};  // the archive reader's description
  bool operator==(const Zip&) const = default;
};
struct Xml {
  std::string detail{};  // the XML parser's description
  bool operator==(const Xml&) const = default;
};
struct UnsupportedFormat {
  std::string message{};
  bool operator==(const UnsupportedFormat&) const = default;
};
struct Encrypted {
  bool operator==(const Encrypted&) const = default;
};
struct MissingPart {
  std::string part{};
  bool operator==(const MissingPart&) const = default;
};
struct UnresolvedRelationship {
  std::string relationship{};
  bool operator==(const UnresolvedRelationship&) const = default;
};
struct UnresolvedStyle {
  std::string style{};
  bool operator==(const UnresolvedStyle&) const = default;
};
struct Decode {
  std::string context{};
  std::string message{};
  bool operator==(const Decode&) const = default;
};
struct InvalidUtf8 {
  std::string detail{};
  bool operator==(const InvalidUtf8&) const = default;
};
}  // namespace daz_error

// The library's error value; index() is the variant index 0..9. message() is the display text.
struct DazError
    : model::TaggedUnion<daz_error::Io, daz_error::Zip, daz_error::Xml,
                         daz_error::UnsupportedFormat, daz_error::Encrypted, daz_error::MissingPart,
                         daz_error::UnresolvedRelationship, daz_error::UnresolvedStyle,
                         daz_error::Decode, daz_error::InvalidUtf8> {
  using Io = daz_error::Io;
  using Zip = daz_error::Zip;
  using Xml = daz_error::Xml;
  using UnsupportedFormat = daz_error::UnsupportedFormat;
  using Encrypted = daz_error::Encrypted;
  using MissingPart = daz_error::MissingPart;
  using UnresolvedRelationship = daz_error::UnresolvedRelationship;
  using UnresolvedStyle = daz_error::UnresolvedStyle;
  using Decode = daz_error::Decode;
  using InvalidUtf8 = daz_error::InvalidUtf8;
  using TaggedUnion::TaggedUnion;

  [[nodiscard]] static DazError io(std::string detail) { return Io{std::move(detail)}; }
  // An I/O error from a system error code; the detail is the code's message.
  [[nodiscard]] static DazError io(const std::error_code& code) { return Io{code.message()}; }
  [[nodiscard]] static DazError zip(std::string detail) { return Zip{std::move(detail)}; }
  [[nodiscard]] static DazError xml(std::string detail) { return Xml{std::move(detail)}; }
  [[nodiscard]] static DazError unsupported_format(std::string message) {
    return UnsupportedFormat{std::move(message)};
  }
  [[nodiscard]] static DazError encrypted() { return Encrypted{}; }
  [[nodiscard]] static DazError missing_part(std::string part) {
    return MissingPart{std::move(part)};
  }
  [[nodiscard]] static DazError unresolved_relationship(std::string id) {
    return UnresolvedRelationship{std::move(id)};
  }
  [[nodiscard]] static DazError unresolved_style(std::string id) {
    return UnresolvedStyle{std::move(id)};
  }
  [[nodiscard]] static DazError decode(std::string context, std::string message) {
    return Decode{std::move(context), std::move(message)};
  }
  [[nodiscard]] static DazError invalid_utf8(std::string detail) {
    return InvalidUtf8{std::move(detail)};
  }

  // The display text, e.g. "Decode error in page 3: bad xref".
  [[nodiscard]] std::string message() const;

  bool operator==(const DazError&) const = default;
};

// Same as error.message().
[[nodiscard]] std::string to_string(const DazError& error);
std::ostream& operator<<(std::ostream& os, const DazError& error);

}  // namespace kivo

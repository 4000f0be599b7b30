/*
 * Renders a DazError as display text. message() visits the held payload with one lambda per
 * alternative, and to_string and operator<< both forward to it.
 */
#include "model/daz_error.hpp"

#include <ostream>

namespace kivo {

std::string DazError::message() const {
  return visit(model::Overloaded{
      [](const Io& e) { return "I/O error: " + e.detail; },
      [](const Zip& e) { return "ZIP error: " + e.detail; },
      [](const Xml& e) { return "XML parsing error: " + e.detail; },
      [](const UnsupportedFormat& e) { return "Unsupported format: " + e.message; },
      [](const Encrypted&) {
        // Built as std::string so that this branch returns the same type as the concatenating
        // branches.
        return std::string("Document is encrypted and text extraction is restricted");
      },
      [](const MissingPart& e) { return "Missing required part: " + e.part; },
      [](const UnresolvedRelationship& e) { return "Unresolved relationship: " + e.relationship; },
      [](const UnresolvedStyle& e) { return "Unresolved style: " + e.style; },
      [](const Decode& e) { return "Decode error in " + e.context + ": " + e.message; },
      [](const InvalidUtf8& e) { return "Invalid UTF-8: " + e.detail; },
  });
}

std::string to_string(const DazError& error) {
  return error.message();
}

std::ostream& operator<<(std::ostream& os, const DazError& error) {
  return os << error.message();
}

}  // namespace kivo

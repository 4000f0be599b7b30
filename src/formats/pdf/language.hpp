#pragma once
// The language a PDF declares: the catalog's /Lang, else the XMP metadata's dc:language.

#include <optional>
#include <string>
#include <vector>

#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::language {

// The catalog's /Lang (a text string, directly or through a reference), else the XMP
// dc:language, each normalised; nullopt when neither declares one. Unreadable sources and a
// /Lang that is not a string become warnings; differing declarations warn and keep /Lang.
std::optional<std::string> extract_declared_document_language(
    const engine::Document& document, std::vector<model::Warning>& warnings);

// The tag without Unicode white space at either end; nullopt when nothing remains. Case and
// form are kept.
std::optional<std::string> normalize_language_tag(std::string tag);

}  // namespace kivo::formats::pdf::language

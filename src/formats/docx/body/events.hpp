#pragma once
// The body walk: one pass of XML pull events over a story part (the main document, a header,
// footer, footnotes, endnotes or comments part), turned into primitives on the reader's synthetic
// vertical flow: one text primitive per paragraph with text, one image primitive per resolved
// picture, one placeholder per embedded OLE object, each with format-derived hints. Nothing makes
// the walk fail: malformed markup ends it with a warning, unknown elements are read through.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/docx/body/story.hpp"
#include "formats/docx/types.hpp"
#include "model/chunked.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::body {

// Walks one story part. `emission_counter`, `page` (0-based) and `y` (fraction of the page height)
// are read and written back, so successive walks continue one flow. Returns true when the walk
// stopped on an XML error (after one UnexpectedStructure warning) or the part ended early, inside
// open elements or before any (after one TruncatedContent warning); what was emitted before stays.
// False when it reached the end of the part. Image primitives are built without their bytes; where
// each picture lies is appended to `pictures` when given.
bool parse_body_xml(std::span<const std::byte> xml, const types::StyleMap& styles,
                    const types::NumberingMap& numbering,
                    const types::RelationshipMap& relationships, const types::MediaMap& media,
                    model::Chunked<model::Primitive>& output, uint64_t& emission_counter,
                    uint32_t& page, float& y, std::vector<model::Warning>& warnings,
                    StoryKind story, std::vector<types::PictureSource>* pictures = nullptr);

}  // namespace kivo::formats::docx::body

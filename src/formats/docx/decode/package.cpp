#include "formats/docx/decode/package.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/docx/body/events.hpp"
#include "formats/docx/rels.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx::decode {

namespace {

using body::StoryKind;
using model::str_cat;
using Kind = types::RelType::Kind;

struct StoryType {
  StoryKind story;
  int rank;
  std::string_view missing_label;
  std::string_view name;  // the story kind in messages
};

std::optional<StoryType> story_type(Kind kind) {
  switch (kind) {
    case Kind::Header: return StoryType{StoryKind::Header, 0, "header parts", "header"};
    case Kind::Footer: return StoryType{StoryKind::Footer, 1, "footer parts", "footer"};
    case Kind::Footnotes: return StoryType{StoryKind::Footnotes, 2, "footnote parts", "footnotes"};
    case Kind::Endnotes: return StoryType{StoryKind::Endnotes, 3, "endnote parts", "endnotes"};
    case Kind::Comments: return StoryType{StoryKind::Comments, 4, "comment parts", "comments"};
    default: return std::nullopt;
  }
}

// Below everything emitted so far: the last page, 1.0 under its lowest box.
std::pair<uint32_t, float> starting_position(const model::Chunked<model::Primitive>& primitives) {
  uint32_t page = 0;
  primitives.for_each(
      [&page](const model::Primitive& primitive) { page = std::max(page, primitive.page); });
  float bottom = 0.0f;
  primitives.for_each([&](const model::Primitive& primitive) {
    if (primitive.page == page)
      bottom = std::max(bottom, primitive.bbox.y + primitive.bbox.height);
  });
  return {page, bottom + 1.0f};
}

// One story relationship of the main part.
struct Entry {
  StoryType type;
  const std::string* id;
  const std::string* target;
};

// One story part with the relationships that name it: the first of them in story order, and how
// many there are.
struct StoryPart {
  Entry first;
  std::string path;
  uint32_t relationships = 0;
};

// The story relationships in story order: by kind, then target, then id.
std::vector<Entry> story_relationships(const types::RelationshipMap& main_relationships) {
  std::vector<Entry> stories;
  for (const auto& [id, relationship] : main_relationships) {
    if (relationship.external)
      continue;
    if (std::optional<StoryType> type = story_type(relationship.rel_type.kind))
      stories.push_back(Entry{*type, &id, &relationship.target});
  }
  std::sort(stories.begin(), stories.end(), [](const Entry& left, const Entry& right) {
    if (left.type.rank != right.type.rank)
      return left.type.rank < right.type.rank;
    if (*left.target != *right.target)
      return *left.target < *right.target;
    return *left.id < *right.id;
  });
  return stories;
}

// The parts the stories name, each once, in the order of the first relationship naming it.
std::vector<StoryPart> story_parts(std::string_view main_part, const std::vector<Entry>& stories) {
  std::vector<StoryPart> parts;
  std::unordered_map<std::string, size_t> part_of;
  for (const Entry& entry : stories) {
    std::string path = rels::resolve_relationship_target(main_part, *entry.target);
    const auto [found, added] = part_of.try_emplace(path, parts.size());
    if (added)
      parts.push_back(StoryPart{entry, std::move(path), 0});
    StoryPart& part = parts[found->second];
    part.relationships = model::saturating_add<uint32_t>(part.relationships, 1);
  }
  return parts;
}

}  // namespace

void process_secondary_parts(zip::ZipArchive& archive, std::string_view main_part,
                             const types::RelationshipMap& main_relationships,
                             const types::StyleMap& styles, const types::NumberingMap& numbering,
                             model::Chunked<model::Primitive>& primitives,
                             uint64_t& emission_counter, std::vector<model::Warning>& warnings,
                             types::DocxPackageIssueCounts& counts,
                             std::vector<types::PictureSource>* pictures) {
  const auto [start_page, start_y] = starting_position(primitives);
  // A part that several relationships name is read once, for the first of them in story order:
  // read for each, a header named a thousand times would be a thousand headers.
  const std::vector<StoryPart> parts =
      story_parts(main_part, story_relationships(main_relationships));
  std::map<std::string_view, uint32_t> missing;
  float y = start_y;
  for (const StoryPart& part : parts) {
    const Entry& entry = part.first;
    const std::string& path = part.path;
    const std::string count = std::to_string(part.relationships);
    // The main part was read as the body: read again as a story it would repeat the whole body.
    if (path == main_part) {
      warnings.push_back(model::Warning{
          str_cat("DOCX ", entry.type.name, " relationship ", *entry.id, " points at ", path,
                  ", the main document part already read as the body; it is not read again",
                  part.relationships > 1 ? str_cat(" (", count, " relationships name it)")
                                         : std::string()),
          std::nullopt, model::WarningKind::UnresolvedRelationship});
      continue;
    }
    if (part.relationships > 1) {
      warnings.push_back(model::Warning{
          str_cat("DOCX story part ", path, " is named by ", count,
                  " relationships; it is read once, as the ", entry.type.name,
                  " of relationship ", *entry.id),
          std::nullopt, model::WarningKind::UnexpectedStructure});
    }
    const types::RelationshipMap relationships =
        rels::parse_rels(archive, rels::relationship_part_path(path), warnings, false, counts);
    const types::MediaMap media =
        rels::collect_media(archive, path, relationships, warnings, counts);
    Result<std::vector<std::byte>> bytes = rels::read_zip_entry(archive, path);
    if (!bytes) {
      warnings.push_back(model::Warning{str_cat("Secondary DOCX part missing: ", path),
                                        std::nullopt, model::WarningKind::MissingPart});
      uint32_t& tally = missing[entry.type.missing_label];
      tally = model::saturating_add<uint32_t>(tally, 1);
      continue;
    }
    uint32_t page = start_page;
    const bool malformed =
        body::parse_body_xml(bytes.value(), styles, numbering, relationships, media, primitives,
                             emission_counter, page, y, warnings, entry.type.story, pictures);
    y += 1.0f;
    if (malformed) {
      counts.malformed_secondary_stories =
          model::saturating_add<uint32_t>(counts.malformed_secondary_stories, 1);
    }
  }
  for (const auto& [label, count] : missing) {
    if (count < 2)
      continue;
    warnings.push_back(
        model::Warning{str_cat("DOCX package references ", std::to_string(count), " missing ",
                               label, "; related secondary story content could not be decoded"),
                       std::nullopt, model::WarningKind::MissingPart});
  }
}

}  // namespace kivo::formats::docx::decode

#pragma once
// What the parts of one story walk share: the package maps the story reads, the flow position
// (page, y cursor, emission counter) threaded through successive walks, the output list, the walk's
// diagnostics and the stack of open tables. Built by parse_body_xml for one walk; every reference
// member borrows from its caller, which outlives the walk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/docx/body/story.hpp"
#include "formats/docx/body/tables.hpp"
#include "formats/docx/body/warnings.hpp"
#include "formats/docx/types.hpp"
#include "model/chunked.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::docx::body {

struct WalkContext {
  WalkContext(const types::StyleMap& styles_in, const types::NumberingMap& numbering_in,
              const types::RelationshipMap& relationships_in, const types::MediaMap& media_in,
              model::Chunked<model::Primitive>& output_in, uint64_t& emission_counter_in,
              uint32_t& page_in, float& y_in, StoryKind story_in,
              std::vector<model::Warning>& warnings)
      : styles(styles_in),
        numbering(numbering_in),
        relationships(relationships_in),
        media(media_in),
        output(output_in),
        emission_counter(emission_counter_in),
        page(page_in),
        y(y_in),
        story(story_in),
        diagnostics(warnings) {}

  const types::StyleMap& styles;
  const types::NumberingMap& numbering;
  const types::RelationshipMap& relationships;  // of the part being walked
  const types::MediaMap& media;                 // of the part being walked
  model::Chunked<model::Primitive>& output;
  uint64_t& emission_counter;  // taken by every primitive when it is built
  uint32_t& page;              // 0-based page index
  float& y;                    // fraction of the page height from the top
  StoryKind story = StoryKind::Body;
  WalkDiagnostics diagnostics;
  std::vector<ActiveTableState> tables;  // open tables, innermost last
  uint64_t next_table_id = 0;
  uint32_t suppressed_table_depth = 0;  // w:tbl elements open beyond kMaxFlattenedTableDepth
  FlatteningSummaries flattening;
  std::vector<types::PictureSource>* pictures = nullptr;  // where each picture lies, when wanted

  // The current emission counter value; the counter moves on by one.
  uint64_t take_emission_order();
  // The scope of the current position for a paragraph or media item of `story_id`.
  WarningScope scope(const std::optional<std::string>& story_id) const;
  // Hands a finished primitive on: into the innermost open table's current cell, else to the output.
  void deliver(model::Primitive primitive);
  // Warns, then counts the issue at the current position.
  void warn_counted(const std::optional<std::string>& story_id, std::string message,
                    model::WarningKind kind, ScopedIssueKind issue);
};

}  // namespace kivo::formats::docx::body

#pragma once
// The structure engine: turns a reader's decode result into the document tree. It cuts the
// primitives into pages, puts each page into reading order, finds text boxes, runs the heuristic
// detectors only where the reader's own hints cover too little of a page, groups such pages into
// visual lines, and hands every page to the assembler, which builds the tree across pages.
// Nothing here fails: every problem becomes a Warning.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/decoder.hpp"
#include "model/document.hpp"
#include "model/metadata.hpp"
#include "model/warning.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/engine/structure_config.hpp"
#include "structure/layout/layout_analyzer.hpp"

namespace kivo::structure::engine {

// What structure() returns. The decode result's extracted images are not carried.
struct StructureResult {
  model::DocumentMetadata metadata;            // the decode result's, moved
  model::DocumentNode root;                    // kind Document
  std::vector<model::DocumentNode> artifacts;  // page headers and footers set apart
  std::vector<model::Warning> warnings;        // decoder's, page buffer's, detectors', assembler's
  std::vector<std::uint32_t> heuristic_pages;  // 0-based pages on which the detectors ran, in order
};

// Holds only its settings, detectors and layout analyser; structure() keeps all per-document
// state in its own frame, so one engine serves any number of documents, one call at a time per
// thread. Builders consume the engine and return it.
class StructureEngine {
 public:
  // No detectors, no layout analyser, the default settings.
  StructureEngine() = default;
  explicit StructureEngine(StructureConfig config) : config_(config) {}

  // Appends a detector; detectors run in list order, which breaks confidence ties.
  StructureEngine with_detector(std::unique_ptr<detectors::StructureDetector> detector) &&;
  // Replaces the layout analyser.
  StructureEngine with_layout_analyzer(std::unique_ptr<layout::LayoutAnalyzer> analyzer) &&;
  // Replaces the layout analyser with a default HeuristicLayoutAnalyzer and appends the default
  // detectors after any already installed, in arbitration order: paragraph, heading, list, table.
  StructureEngine with_default_detectors() &&;

  // The document tree of a decode result. Never fails; does not change the engine.
  StructureResult structure(model::DecodeResult decoded) const;
  // What structure() gives over a copy of `decoded`, without copying a page that the page steps
  // would leave as it is (one whose hints are enough for the reader's order to stand): such a
  // page is read where it lies; the others are copied one at a time.
  StructureResult structure_in_place(const model::DecodeResult& decoded) const;

  // One structuring run fed a primitive at a time, so that a caller can hand the engine each page
  // as it is read (or a copy of each primitive) instead of a whole decode result. It holds no more
  // than the current page and the tree built so far, and refers to the engine, which must outlive
  // it. Adding a decode result's primitives in order and finishing with its metadata and warnings
  // gives what structure() gives over it.
  class Run {
   public:
    explicit Run(const StructureEngine& engine);
    ~Run();
    Run(Run&&) noexcept;
    Run& operator=(Run&&) noexcept;

    // The next primitive, in emission order.
    void add(model::Primitive primitive);
    // The result: `metadata` and `warnings` are the decode result's (its warnings come first).
    StructureResult finish(model::DocumentMetadata metadata,
                           std::vector<model::Warning> warnings) &&;

   private:
    friend class StructureEngine;
    // Adds primitives that the caller keeps, unchanged and in place, until finish(); a run fed
    // this way is fed nothing else.
    void add_in_place(std::span<const model::Primitive> primitives);

    struct State;
    std::unique_ptr<State> state_;
  };

  const StructureConfig& config() const { return config_; }
  std::size_t detector_count() const { return detectors_.size(); }
  // The installed detectors' names, in arbitration order.
  std::vector<std::string_view> detector_names() const;
  bool has_layout_analyzer() const { return layout_ != nullptr; }

 private:
  std::vector<std::unique_ptr<detectors::StructureDetector>> detectors_;
  StructureConfig config_;
  std::unique_ptr<layout::LayoutAnalyzer> layout_;
};

}  // namespace kivo::structure::engine

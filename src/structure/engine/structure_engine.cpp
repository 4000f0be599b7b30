#include "structure/engine/structure_engine.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

#include "structure/assembler/assembler.hpp"
#include "structure/detectors/arbitration.hpp"
#include "structure/detectors/heading/heading_detector.hpp"
#include "structure/detectors/list/list_detector.hpp"
#include "structure/detectors/paragraph_detector.hpp"
#include "structure/detectors/table/table_detector.hpp"
#include "structure/engine/font_histogram.hpp"
#include "structure/engine/page_buffer.hpp"
#include "structure/engine/page_flush.hpp"
#include "structure/engine/page_helpers.hpp"
#include "structure/engine/mono_columns.hpp"
#include "structure/engine/wide_gaps.hpp"
#include "structure/layout/heuristic_layout_analyzer.hpp"
#include "structure/layout/page_columns.hpp"
#include "structure/reading_order.hpp"
#include "structure/visual_lines/tableish.hpp"
#include "structure/visual_lines/visual_lines.hpp"

namespace kivo::structure::engine {
namespace {

// A page's rows look like a table when this many neighbouring rows share a span count ...
constexpr std::size_t kTableMinLines = 3;
// ... and their runs start within this distance (page fractions).
constexpr float kTableTolerance = 0.02f;
// Table hints at or below this confidence are dropped from a page that does not look like a table.
constexpr float kWeakTableHintConfidence = 0.7f;
// Readings of a page with runs parted at their wide gaps, at most.
constexpr std::size_t kPartingAttempts = 2;

// The column of the table cell a detector made the primitive, if any, when the detector is sure
// enough of it to keep it on any page.
std::optional<std::uint32_t> sure_cell_column(const model::Primitive& primitive) {
  for (auto hint = primitive.hints.rbegin(); hint != primitive.hints.rend(); ++hint) {
    std::optional<std::uint32_t> col;
    if (const auto* cell = hint->kind.get_if<model::HintKind::TableCell>()) {
      col = cell->col;
    } else if (const auto* cell = hint->kind.get_if<model::HintKind::TableCellContinuation>()) {
      col = cell->col;
    } else if (const auto* header = hint->kind.get_if<model::HintKind::TableHeader>()) {
      col = header->col;
    }
    if (col)
      return hint->confidence > kWeakTableHintConfidence ? col : std::nullopt;
  }
  return std::nullopt;
}

// True when two of the `count` primitives from `first` on are cells of one table in different
// columns.
bool parts_in_two_columns(std::span<const model::Primitive> primitives,
                          std::span<const detectors::TableOf> tables, std::size_t first,
                          std::size_t count) {
  for (std::size_t idx = first; idx < first + count && idx < tables.size(); ++idx) {
    const std::optional<std::uint32_t> col = sure_cell_column(primitives[idx]);
    if (!tables[idx] || !col)
      continue;
    for (std::size_t other = idx + 1; other < first + count && other < tables.size(); ++other) {
      const std::optional<std::uint32_t> other_col = sure_cell_column(primitives[other]);
      if (tables[other] == tables[idx] && other_col && *other_col != *col)
        return true;
    }
  }
  return false;
}

bool is_table_hint(const model::HintKind& kind) {
  return kind.is<model::HintKind::TableCell>() ||
         kind.is<model::HintKind::TableCellContinuation>() ||
         kind.is<model::HintKind::ContainedInTableCell>() ||
         kind.is<model::HintKind::FlattenedFromTableCell>() ||
         kind.is<model::HintKind::TableHeader>();
}

void drop_weak_table_hints(std::span<model::Primitive> primitives) {
  for (model::Primitive& primitive : primitives) {
    std::erase_if(primitive.hints, [](const model::SemanticHint& hint) {
      return is_table_hint(hint.kind) &&
             !(hint.confidence > kWeakTableHintConfidence);  // NaN counts as weak
    });
  }
}

// The text of a paragraph, heading or aligned-line node (its runs joined by spaces); nothing for
// other kinds.
std::optional<std::string> line_text(const model::DocumentNode& node) {
  if (const auto* paragraph = node.kind.get_if<model::NodeKind::Paragraph>())
    return paragraph->text;
  if (const auto* heading = node.kind.get_if<model::NodeKind::Heading>())
    return heading->text;
  if (const auto* line = node.kind.get_if<model::NodeKind::AlignedLine>()) {
    std::string text;
    for (const model::InlineSpan& span : line->spans) {
      if (!text.empty())
        text += ' ';
      text += span.text;
    }
    return text;
  }
  return std::nullopt;
}

// Of the page's width: how far the left edges of a block's lines may lie apart.
constexpr float kBlockEdgeSlack = 0.01f;

// True when `lower` continues the block `upper` opens in the page's top band: both in the band on
// one page, `lower` starting at the same left edge within `upper`'s height under it (a title over
// the lines set with it beside a logo).
bool one_head_block(const model::DocumentNode& upper, const model::DocumentNode& lower) {
  if (upper.page != lower.page || upper.bbox.y >= 0.5f || !in_running_band(upper.bbox) ||
      !in_running_band(lower.bbox))
    return false;
  const float gap = lower.bbox.y - (upper.bbox.y + upper.bbox.height);
  return gap >= -0.5f * upper.bbox.height && gap <= upper.bbox.height &&
         std::fabs(lower.bbox.x - upper.bbox.x) <= kBlockEdgeSlack;
}

// The first pages of a running header or footer were read before the line was known to run: their
// paragraph or heading nodes become page furniture now, set apart with the artifacts (in page
// order) or left in place as furniture nodes. A block of the top band is not taken apart: a running
// line opening it stays when the lines under it, each running, were read as one node the page
// keeps (a title beside a logo over the header's lines). The walk keeps its own stack: trees may
// nest deep.
void set_apart_running_lines(model::DocumentNode& root, const RunningLines& running,
                             bool keep_artifacts, std::vector<model::DocumentNode>& artifacts) {
  std::vector<model::DocumentNode> found;
  std::vector<std::vector<model::DocumentNode>*> pending{&root.children};
  std::vector<std::optional<std::string>> texts;
  std::vector<bool> runs;
  while (!pending.empty()) {
    std::vector<model::DocumentNode>& nodes = *pending.back();
    pending.pop_back();
    texts.clear();
    runs.clear();
    for (const model::DocumentNode& node : nodes) {
      texts.push_back(line_text(node));
      runs.push_back(texts.back() && node.page + 1 == node.page_end &&
                     running.runs(*texts.back(), node.bbox, node.page));
    }
    std::vector<bool> set_apart(nodes.size());
    for (std::size_t idx = 0; idx < nodes.size(); ++idx) {
      const bool opens_kept_block = idx + 1 < nodes.size() && texts[idx + 1] && !runs[idx + 1] &&
                                    one_head_block(nodes[idx], nodes[idx + 1]) &&
                                    running.lines_run(nodes[idx + 1].page, nodes[idx + 1].bbox);
      set_apart[idx] = runs[idx] && !opens_kept_block;
    }
    for (std::size_t idx = 0; idx < nodes.size(); ++idx) {
      model::DocumentNode& node = nodes[idx];
      if (!set_apart[idx]) {
        pending.push_back(&node.children);
        continue;
      }
      std::string moved = std::move(*texts[idx]);
      if (node.bbox.y < 0.5f) {
        node.kind = model::NodeKind::PageHeader{std::move(moved)};
      } else {
        node.kind = model::NodeKind::PageFooter{std::move(moved)};
      }
      if (keep_artifacts)
        found.push_back(std::move(node));
    }
    if (keep_artifacts) {
      std::erase_if(nodes, [](const model::DocumentNode& node) {
        return node.kind.is<model::NodeKind::PageHeader>() ||
               node.kind.is<model::NodeKind::PageFooter>();
      });
    }
  }
  if (found.empty())
    return;
  std::move(found.begin(), found.end(), std::back_inserter(artifacts));
  std::stable_sort(
      artifacts.begin(), artifacts.end(),
      [](const model::DocumentNode& a, const model::DocumentNode& b) { return a.page < b.page; });
}

// The per-page pipeline of one structuring run; lives in structure()'s frame.
class PageSteps {
 public:
  PageSteps(const StructureConfig& config,
            std::span<const std::unique_ptr<detectors::StructureDetector>> detectors,
            const layout::LayoutAnalyzer* layout, assembler::Assembler& assembler,
            std::vector<std::uint32_t>& heuristic_pages,
            std::vector<model::Warning>& detector_warnings)
      : config_(config),
        detectors_(detectors),
        layout_(layout),
        assembler_(assembler),
        heuristic_pages_(heuristic_pages),
        detector_warnings_(detector_warnings) {}

  // The running headers and footers met so far.
  const RunningLines& running_lines() const { return running_lines_; }

  // process() for a page the caller keeps, which is read where it lies when the steps would not
  // change it: the reader's hints cover enough of it that it keeps their order and skips the
  // heuristic steps. Otherwise the steps run on a copy.
  void process_kept(PageFlush& flush, std::span<const model::Primitive> page,
                    const FontHistogram& histogram, bool final_page) {
    if (!page.empty() && config_.hint_coverage_threshold <= hint_coverage(page)) {
      flush.by_position = false;
      assembler_.process_page(flush, page);
      return;
    }
    flush.primitives.assign(page.begin(), page.end());
    process(flush, histogram, final_page);
  }

  // Runs the page steps and hands the page to the assembler. `histogram` is the buffer's
  // histogram at this moment; `final_page` marks the page returned by PageBuffer::finish.
  void process(PageFlush& flush, const FontHistogram& histogram, bool final_page) {
    std::vector<model::Primitive>& primitives = flush.primitives;
    const std::unique_ptr<ReadingOrderResolver> resolver =
        select_resolver(primitives, config_.hint_coverage_threshold, config_.min_column_gap);
    // A page read column by column keeps its columns for the steps below.
    std::optional<layout::PageColumns> columns;
    if (const auto* by_columns = dynamic_cast<const ColumnAwareResolver*>(resolver.get())) {
      columns = by_columns->reorder_with_columns(primitives);
    } else {
      resolver->reorder(primitives);
    }
    const bool sparse = hint_coverage(primitives) < config_.hint_coverage_threshold;
    // Only the detectors read the text boxes: a page they skip is not analysed (on a page of many
    // paragraphs the analysis would cost several times the page itself).
    std::optional<std::vector<layout::TextBox>> boxes;
    if (layout_ != nullptr && sparse && !detectors_.empty()) {
      std::vector<layout::TextBox> found = columns && columns->has_columns()
                                               ? layout_->analyze_in_columns(primitives, *columns)
                                               : layout_->analyze(primitives);
      if (!found.empty())
        boxes = std::move(found);
    }
    flush.by_position = resolver->name() != "tagged";
    if (sparse) {
      running_lines_.tag(primitives, flush.page);
      // A lone page number is furniture before the detectors read the page: no paragraph starts
      // at it, and the paragraph it stands under runs on over the page break.
      tag_page_numbers(primitives);
    }
    std::vector<detectors::TableOf> tables;
    if (sparse && !detectors_.empty())
      tables = detect(flush, std::move(boxes), histogram);
    if (sparse)
      add_visual_lines(flush, columns, tables);
    // The rows of columns of running text are lines of prose, not aligned lines: a page set in
    // columns keeps no visual lines, whatever its number.
    if (flush.visual_lines &&
        ((columns && columns->has_columns()) ||
         (flush.page == 0 && (final_page || engine::looks_like_multicolumn(*flush.visual_lines))) ||
         engine::looks_like_prose_columns(*flush.visual_lines))) {
      flush.visual_lines.reset();
    }
    assembler_.process_page(flush);
  }

 private:
  // Returns the table of each primitive's cell hint (detectors::apply_detectors).
  std::vector<detectors::TableOf> detect(PageFlush& flush,
                                         std::optional<std::vector<layout::TextBox>> boxes,
                                         const FontHistogram& histogram) {
    detectors::DetectionContext context;
    context.open_table_columns = assembler_.open_table_column_positions();
    context.page_dimensions = flush.page_dimensions;
    context.font_histogram = histogram;
    context.page = flush.page;
    context.warnings = &detector_warnings_;
    context.numbering = &numbering_;
    context.table_layouts = &table_layouts_;
    heuristic_pages_.push_back(flush.page);
    // Runs with wide gaps inside: those a table takes are tried again parted. Monospaced runs
    // parted by their block's column gaps are tried parted whatever the whole runs give: their
    // columns exist only once they are parted.
    std::vector<std::size_t> gapped;
    std::vector<std::vector<model::Primitive>> parts;
    std::vector<bool> columned;
    std::vector<std::vector<model::Primitive>> column_parts =
        parts_at_column_gaps(flush.primitives);
    for (std::size_t idx = 0; idx < flush.primitives.size(); ++idx) {
      if (flush.primitives[idx].has_format_hints())
        continue;
      const bool by_columns = !column_parts[idx].empty();
      std::vector<model::Primitive> found =
          by_columns ? std::move(column_parts[idx]) : parts_at_wide_gaps(flush.primitives[idx]);
      if (!found.empty()) {
        gapped.push_back(idx);
        parts.push_back(std::move(found));
        columned.push_back(by_columns);
      }
    }
    if (gapped.empty()) {
      context.text_boxes = std::move(boxes);
      return detectors::apply_detectors(flush.primitives, detectors_, context);
    }
    const std::vector<model::Primitive> page = flush.primitives;
    const std::size_t warnings_before = detector_warnings_.size();
    context.text_boxes = boxes;
    std::vector<detectors::TableOf> tables =
        detectors::apply_detectors(flush.primitives, detectors_, context);
    // Only runs a table takes whole, or a monospaced block parts by its columns, are parted; the
    // rest of the page reads as it did.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < gapped.size(); ++k) {
      if (tables[gapped[k]] || columned[k]) {
        std::swap(parts[kept], parts[k]);
        gapped[kept++] = gapped[k];
      }
    }
    gapped.resize(kept);
    parts.resize(kept);
    // A second try parts only the runs the first kept apart; if it keeps fewer still, the page
    // reads whole.
    for (std::size_t attempt = 0; attempt < kPartingAttempts && !gapped.empty(); ++attempt) {
      const std::size_t warnings_whole = detector_warnings_.size();
      PartedPage parted = part_runs(page, gapped, parts);
      context.text_boxes = boxes_on_parted_page(boxes, parted.first_of);
      std::vector<detectors::TableOf> parted_tables =
          detectors::apply_detectors(parted.primitives, detectors_, context);
      // A run stays parted when its parts stand in two columns of one table.
      kept = 0;
      for (std::size_t k = 0; k < gapped.size(); ++k) {
        if (parts_in_two_columns(parted.primitives, parted_tables, parted.first_of[gapped[k]],
                                 parts[k].size())) {
          std::swap(parts[kept], parts[k]);
          gapped[kept++] = gapped[k];
        }
      }
      // The reading of the page that is kept leaves its own warnings only.
      const auto erase_warnings = [this](std::size_t from, std::size_t to) {
        detector_warnings_.erase(detector_warnings_.begin() + static_cast<std::ptrdiff_t>(from),
                                 detector_warnings_.begin() + static_cast<std::ptrdiff_t>(to));
      };
      if (kept == gapped.size()) {
        erase_warnings(warnings_before, warnings_whole);
        flush.primitives = std::move(parted.primitives);
        return parted_tables;
      }
      erase_warnings(warnings_whole, detector_warnings_.size());
      gapped.resize(kept);
      parts.resize(kept);
    }
    return tables;
  }

  // `tables`: the table of each primitive's cell hint, empty when no detector ran. Tables set side
  // by side, whose rows the page's order interleaves, are read one after another (the page's
  // columns follow the new order).
  void add_visual_lines(PageFlush& flush, std::optional<layout::PageColumns>& columns,
                        std::vector<detectors::TableOf>& tables) {
    const auto metrics = visual_lines::PageMetrics::from_primitives(flush.primitives);
    std::vector<visual_lines::VisualLine> lines =
        visual_lines::group_visual_lines(flush.primitives, metrics, columns ? &*columns : nullptr);
    if (!visual_lines::looks_like_table(lines, kTableMinLines, kTableTolerance)) {
      drop_weak_table_hints(flush.primitives);
      for (std::size_t idx = 0; idx < tables.size(); ++idx) {
        if (tables[idx] &&
            std::none_of(
                flush.primitives[idx].hints.begin(), flush.primitives[idx].hints.end(),
                [](const model::SemanticHint& hint) { return is_table_hint(hint.kind); })) {
          tables[idx].reset();
        }
      }
    }
    const std::vector<std::size_t> order = detectors::read_tables_whole(flush.primitives, tables);
    if (!order.empty()) {
      if (columns)
        columns = columns->permuted(order);
      lines = visual_lines::group_visual_lines(flush.primitives, metrics,
                                               columns ? &*columns : nullptr);
    }
    flush.visual_lines = std::move(lines);
  }

  const StructureConfig& config_;
  std::span<const std::unique_ptr<detectors::StructureDetector>> detectors_;
  const layout::LayoutAnalyzer* layout_;
  assembler::Assembler& assembler_;
  std::vector<std::uint32_t>& heuristic_pages_;
  std::vector<model::Warning>& detector_warnings_;
  RunningLines running_lines_;  // of the pages structured so far
  detectors::SectionNumbering numbering_;  // the section numbers of the pages detected so far
  detectors::TableLayouts table_layouts_;  // the table layouts of the pages detected so far
};

}  // namespace

StructureEngine StructureEngine::with_detector(
    std::unique_ptr<detectors::StructureDetector> detector) && {
  if (detector)
    detectors_.push_back(std::move(detector));
  return std::move(*this);
}

StructureEngine StructureEngine::with_layout_analyzer(
    std::unique_ptr<layout::LayoutAnalyzer> analyzer) && {
  layout_ = std::move(analyzer);
  return std::move(*this);
}

StructureEngine StructureEngine::with_default_detectors() && {
  layout_ = std::make_unique<layout::HeuristicLayoutAnalyzer>();
  detectors_.push_back(std::make_unique<detectors::ParagraphDetector>());
  detectors_.push_back(std::make_unique<detectors::HeadingDetector>());
  detectors_.push_back(std::make_unique<detectors::ListDetector>());
  detectors_.push_back(std::make_unique<detectors::table::TableDetector>());
  return std::move(*this);
}

std::vector<std::string_view> StructureEngine::detector_names() const {
  std::vector<std::string_view> names;
  names.reserve(detectors_.size());
  for (const std::unique_ptr<detectors::StructureDetector>& detector : detectors_)
    names.push_back(detector->name());
  return names;
}

StructureResult StructureEngine::structure(model::DecodeResult decoded) const {
  Run run(*this);
  for (model::Primitive& primitive : decoded.primitives)
    run.add(std::move(primitive));
  decoded.primitives.clear();
  return std::move(run).finish(std::move(decoded.metadata), std::move(decoded.warnings));
}

StructureResult StructureEngine::structure_in_place(const model::DecodeResult& decoded) const {
  Run run(*this);
  run.add_in_place(decoded.primitives);
  return std::move(run).finish(decoded.metadata, decoded.warnings);
}

// Everything one run keeps between primitives; the page steps refer to the other members, so the
// state stays where it was made.
struct StructureEngine::Run::State {
  explicit State(const StructureEngine& engine)
      : keep_artifacts(engine.config_.keep_artifacts),
        buffer(engine.config_),
        assembler(engine.config_),
        steps(engine.config_, engine.detectors_, engine.layout_.get(), assembler, heuristic_pages,
              detector_warnings) {}

  bool keep_artifacts;
  PageBuffer buffer;
  assembler::Assembler assembler;
  std::vector<std::uint32_t> heuristic_pages;
  std::vector<model::Warning> detector_warnings;
  PageSteps steps;
  // A run fed in place: the caller's primitives, and where the current page begins among them.
  std::optional<std::span<const model::Primitive>> in_place;
  std::size_t page_begin = 0;
};

StructureEngine::Run::Run(const StructureEngine& engine)
    : state_(std::make_unique<State>(engine)) {}
StructureEngine::Run::~Run() = default;
StructureEngine::Run::Run(Run&&) noexcept = default;
StructureEngine::Run& StructureEngine::Run::operator=(Run&&) noexcept = default;

void StructureEngine::Run::add(model::Primitive primitive) {
  if (std::optional<PageFlush> flush = state_->buffer.ingest(std::move(primitive)))
    state_->steps.process(*flush, state_->buffer.font_histogram(), false);
}

void StructureEngine::Run::add_in_place(std::span<const model::Primitive> primitives) {
  State& state = *state_;
  state.in_place = primitives;
  for (std::size_t index = 0; index < primitives.size(); ++index) {
    std::optional<PageFlush> flush = state.buffer.ingest_kept_elsewhere(primitives[index]);
    if (!flush)
      continue;
    state.steps.process_kept(*flush, primitives.subspan(state.page_begin, index - state.page_begin),
                             state.buffer.font_histogram(), false);
    state.page_begin = index;
  }
}

StructureResult StructureEngine::Run::finish(model::DocumentMetadata metadata,
                                             std::vector<model::Warning> warnings) && {
  State& state = *state_;
  StructureResult result;
  result.metadata = std::move(metadata);
  result.warnings = std::move(warnings);
  const FontHistogram final_histogram = state.buffer.font_histogram();
  std::vector<model::Warning> buffer_warnings = state.buffer.take_warnings();
  if (std::optional<PageFlush> last = std::move(state.buffer).finish()) {
    if (state.in_place) {
      state.steps.process_kept(*last, state.in_place->subspan(state.page_begin), final_histogram,
                               true);
    } else {
      state.steps.process(*last, final_histogram, true);
    }
  }
  std::move(buffer_warnings.begin(), buffer_warnings.end(), std::back_inserter(result.warnings));
  std::move(state.detector_warnings.begin(), state.detector_warnings.end(),
            std::back_inserter(result.warnings));

  assembler::AssemblyResult assembled = std::move(state.assembler).finish();
  result.root = std::move(assembled.root);
  result.artifacts = std::move(assembled.artifacts);
  set_apart_running_lines(result.root, state.steps.running_lines(), state.keep_artifacts,
                          result.artifacts);
  std::move(assembled.warnings.begin(), assembled.warnings.end(),
            std::back_inserter(result.warnings));
  result.heuristic_pages = std::move(state.heuristic_pages);
  state_.reset();
  return result;
}

}  // namespace kivo::structure::engine

/*
 * Gathers a stream of primitives into pages. Each ingest call first checks the primitive's page
 * number, flushing the buffered page when a higher one arrives, then records the primitive.
 * Primitives kept elsewhere count toward the page's size and the font histogram but are not
 * stored. Warnings about out-of-order or oversized pages collect until take_warnings and are
 * logged through a named spdlog logger that is silent by default; finish flushes the last page.
 */
#include "structure/engine/page_buffer.hpp"

#include <memory>
#include <string>
#include <utility>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace kivo::structure::engine {
namespace {

// The buffer's logger, looked up by name so a caller may install its own; created with level off (and
// registered) on first use, so nothing is printed unless a caller raises the level.
std::shared_ptr<spdlog::logger> buffer_logger() {
  // A logger already registered under the name, perhaps by a caller with its own sinks and level,
  // is used as is.
  if (auto existing = spdlog::get(kBufferLoggerName))
    return existing;
  auto logger = std::make_shared<spdlog::logger>(kBufferLoggerName,
                                                 std::make_shared<spdlog::sinks::stderr_sink_mt>());
  logger->set_level(spdlog::level::off);
  // register_logger throws when the name is taken, as when another thread registers between the
  // get above and here.
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Registered concurrently by another caller: use that one.
    if (auto existing = spdlog::get(kBufferLoggerName))
      return existing;
  }
  // When the catch finds no registered logger either, this unregistered one is still used.
  return logger;
}

void log_warning(const std::string& message, int line, const char* function) {
  const auto logger = buffer_logger();
  // With the default level off, this returns here unless a caller raised the level.
  if (!logger->should_log(spdlog::level::warn))
    return;
  // Passed through "{}", so braces in the message are not read as format fields.
  logger->log(spdlog::source_loc{__FILE__, line, function}, spdlog::level::warn, "{}", message);
}

}  // namespace

PageBuffer::PageBuffer(StructureConfig config) : config_(config) {}

PageBuffer PageBuffer::with_defaults() {
  return PageBuffer(StructureConfig{});
}

std::optional<PageFlush> PageBuffer::ingest(model::Primitive primitive) {
  // Cut first, so a primitive opening a new page lands in the new page, not in the flushed one.
  std::optional<PageFlush> flush = cut_before(primitive.page);
  push(std::move(primitive));
  return flush;
}

std::optional<PageFlush> PageBuffer::ingest_kept_elsewhere(const model::Primitive& primitive) {
  std::optional<PageFlush> flush = cut_before(primitive.page);
  record(primitive);
  // Incremented after record, whose size check reads the count from before this primitive.
  ++kept_elsewhere_;
  return flush;
}

// The first call only starts the buffer. A lower page number is logged and warned about but
// returns nothing, so the caller still adds the primitive to the current page.
std::optional<PageFlush> PageBuffer::cut_before(std::uint32_t page) {
  if (!started_) {
    started_ = true;
    current_page_ = page;
    return std::nullopt;
  }
  if (page == current_page_)
    return std::nullopt;
  if (page > current_page_) {
    PageFlush flush = flush_current(true);
    current_page_ = page;
    return flush;
  }
  const std::string got = std::to_string(page);
  const std::string current = std::to_string(current_page_);
  log_warning("PageBuffer: out-of-order page " + got + " after page " + current +
                  " \xE2\x80\x94 buffering to current page",
              __LINE__, SPDLOG_FUNCTION);
  warnings_.push_back(model::Warning{
      "Out-of-order page number: got page " + got + " while buffering page " + current, page,
      model::WarningKind::UnexpectedStructure});
  return std::nullopt;
}

void PageBuffer::push(model::Primitive primitive) {
  record(primitive);
  primitives_.push_back(std::move(primitive));
}

void PageBuffer::record(const model::Primitive& primitive) {
  // The equality fires once per page, on the primitive arriving when the count reaches the
  // maximum. With a maximum of 3, the fourth warns; later ones are still stored.
  if (primitives_.size() + kept_elsewhere_ == config_.max_primitives_per_page) {
    const std::string tail = std::to_string(current_page_) + " exceeds max_primitives_per_page (" +
                             std::to_string(config_.max_primitives_per_page) + ")";
    log_warning("PageBuffer: page " + tail, __LINE__, SPDLOG_FUNCTION);
    warnings_.push_back(
        model::Warning{"Page " + tail, current_page_, model::WarningKind::TruncatedContent});
  }
  if (const auto* text = primitive.kind.get_if<model::primitive_kind::Text>()) {
    font_histogram_.record(text->font_size);
  }
  // Counts kept-elsewhere primitives too, across all pages.
  ++total_pushed_;
}

std::optional<PageFlush> PageBuffer::finish() && {
  // Callable only on an rvalue. Nothing is flushed when no primitive came or the last page is
  // empty.
  if (!started_ || (primitives_.empty() && kept_elsewhere_ == 0))
    return std::nullopt;
  return flush_current(false);
}

std::vector<model::Warning> PageBuffer::take_warnings() {
  return std::exchange(warnings_, {});
}

PageFlush PageBuffer::flush_current(bool more_pages) {
  ++pages_flushed_;
  // Taken before the exchange below empties the vector.
  const std::size_t kept = primitives_.size();
  const std::size_t count = kept + std::exchange(kept_elsewhere_, 0);
  if (count > largest_page_)
    largest_page_ = count;
  PageFlush flush;
  flush.primitives = std::exchange(primitives_, {});
  // Reserves room for as many primitives as the page just flushed; skipped on the final flush.
  if (more_pages && kept > 0)
    primitives_.reserve(kept);
  // Hands the dimensions to the flush and resets them, so each page starts without any.
  flush.page_dimensions = std::exchange(page_dimensions_, std::nullopt);
  // Still the page being flushed: cut_before moves `current_page_` on only after this returns.
  flush.page = current_page_;
  return flush;
}

}  // namespace kivo::structure::engine

/*
 * Reads each sheet of an XLSX package as one page per plan entry, choosing per sheet between the
 * streaming reader over the ZIP archive and the fallback workbook reader. read_sheets rejects
 * encrypted packages and builds the plan. It opens the fallback workbook up front only when the
 * plan is empty or some entry needs it, and it opens the archive and shared strings only when some
 * entry can stream. A streamed sheet works on scratch output and a copy of the emission counter,
 * committed only on success. A failed sheet goes to the fallback reader, and if that cannot open
 * either, the sheet is skipped with a warning.
 */
#include "formats/xlsx/sheets/sheet_loop.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "formats/opc/encrypted_package.hpp"
#include "formats/xlsx/fallback/workbook_reader.hpp"
#include "formats/xlsx/sheets/emit.hpp"
#include "formats/xlsx/sheets/fallback_sheet.hpp"
#include "formats/xlsx/sheets/plan.hpp"
#include "formats/xlsx/sheets/raw_sheet.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;

// The fallback workbook, opened on first need and at most once.
class LazyWorkbook {
 public:
  explicit LazyWorkbook(std::span<const std::byte> bytes) : bytes_(bytes) {}

  // The workbook, or the reason it cannot be opened.
  std::variant<fallback::Workbook*, std::string> get() {
    // The first call tries to open the workbook; success or failure is remembered, so later calls
    // never retry and return the same workbook or message.
    if (!opened_) {
      auto opened = fallback::Workbook::open(bytes_);
      if (auto* workbook = std::get_if<fallback::Workbook>(&opened))
        workbook_.emplace(std::move(*workbook));
      else
        error_ = std::get<std::string>(opened);
      opened_ = true;
    }
    if (workbook_)
      return &*workbook_;
    return error_;
  }

 private:
  std::span<const std::byte> bytes_;  // the document bytes, owned by the decode
  bool opened_ = false;
  std::optional<fallback::Workbook> workbook_;
  std::string error_;
};

// A sheet streams only when the plan does not need the workbook for it and knows its worksheet
// part.
bool can_stream(const SheetProcessingEntry& entry) {
  return !entry.needs_workbook && entry.worksheet_path.has_value();
}

// Moves what a sheet reader put into `primitives` on to the receiver, when there is one.
void pass_on(std::vector<model::Primitive>& primitives, model::PrimitiveReceiver* receiver) {
  if (receiver == nullptr)
    return;
  for (model::Primitive& primitive : primitives)
    receiver->add(std::move(primitive));
  // Emptied so that moved-from primitives are not passed on again with the next sheet.
  primitives.clear();
}

// Reads every sheet into `primitives`, or, given a receiver, hands every primitive to it instead.
Result<uint32_t> read_sheets(std::span<const std::byte> bytes,
                             std::vector<model::Primitive>& primitives,
                             model::PrimitiveReceiver* receiver, std::vector<Warning>& warnings) {
  if (opc::is_encrypted_package(bytes))
    return DazError::encrypted();
  SheetProcessingPlan plan = build_sheet_processing_plan(bytes, warnings);
  uint64_t counter = 0;
  LazyWorkbook workbook(bytes);
  const bool any_needs_workbook =
      std::any_of(plan.entries.begin(), plan.entries.end(),
                  [](const SheetProcessingEntry& entry) { return entry.needs_workbook; });
  // An unopenable workbook fails the whole decode here only when some sheet cannot do without it;
  // otherwise it is opened later, and only for a sheet that fails to stream.
  if (plan.entries.empty() || any_needs_workbook) {
    auto opened = workbook.get();
    if (const std::string* error = std::get_if<std::string>(&opened))
      return DazError::unsupported_format("Not a valid XLSX: " + *error);
  }
  // With no plan entries, the fallback's sheet names drive the loop, each sheet on the page of its
  // position.
  if (plan.entries.empty()) {
    fallback::Workbook& fallback_workbook = *std::get<fallback::Workbook*>(workbook.get());
    const std::vector<std::string> names = fallback_workbook.sheet_names();
    for (size_t page = 0; page < names.size(); ++page) {
      const SheetProcessingEntry entry{names[page], {}, std::nullopt, true, false};
      process_sheet_with_workbook(fallback_workbook, entry, static_cast<uint32_t>(page), primitives,
                                  warnings, counter);
      pass_on(primitives, receiver);
    }
    return static_cast<uint32_t>(names.size());
  }

  std::optional<zip::ZipArchive> archive;
  std::optional<std::vector<std::string>> shared_strings;
  if (std::any_of(plan.entries.begin(), plan.entries.end(), can_stream)) {
    zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
    if (!opened.ok())
      return DazError::unsupported_format("Not a valid XLSX ZIP: " + opened.error().description);
    archive.emplace(std::move(opened).value());
    if (std::any_of(plan.entries.begin(), plan.entries.end(), [](const auto& entry) {
          return can_stream(entry) && entry.needs_shared_strings;
        })) {
      shared_strings = workbook_support::load_shared_strings(*archive);
      // A failed load is only a warning: sheets needing shared strings then skip streaming below
      // and go to the fallback reader.
      if (!shared_strings)
        warnings.push_back(
            Warning{"Failed to read shared strings part xl/sharedStrings.xml; "
                    "sheets that use it are read without their shared strings",
                    std::nullopt, WarningKind::PartialExtraction});
    }
  }
  // Borrowed by the context when no shared strings were loaded, since the context holds a
  // reference that must outlive the call.
  const std::vector<std::string> no_strings;

  for (size_t idx = 0; idx < plan.entries.size(); ++idx) {
    SheetProcessingEntry& entry = plan.entries[idx];
    const auto page = static_cast<uint32_t>(idx);
    // An entry that shares its part with another gets only its title on its page.
    if (entry.same_part_as) {
      emit_sheet_title(page, entry.name, primitives, counter);
      pass_on(primitives, receiver);
      continue;
    }
    std::string stream_error;
    if (archive && can_stream(entry) && (!entry.needs_shared_strings || shared_strings)) {
      std::vector<model::Primitive> scratch;
      // Streaming works on copies, so on failure the scratch and the advanced counter are dropped
      // and the fallback reader starts from the same emission order; in receiver mode,
      // process_sheet_raw rolls the receiver back itself.
      uint64_t working_counter = counter;
      RawCellContext context{shared_strings ? *shared_strings : no_strings,
                             plan.styles,
                             plan.date1904,
                             warnings,
                             working_counter,
                             page};
      Result<void> streamed = receiver != nullptr
                                  ? process_sheet_raw(*archive, entry, context, *receiver)
                                  : process_sheet_raw(*archive, entry, context, scratch);
      // The kept worksheet bytes are released once streaming has been tried, whether it succeeded
      // or not.
      entry.worksheet_bytes.reset();
      if (streamed) {
        // Moving the whole scratch into an empty vector avoids moving each primitive; in receiver
        // mode the scratch stays empty and nothing is added.
        if (primitives.empty()) {
          primitives = std::move(scratch);
        } else {
          primitives.insert(primitives.end(), std::make_move_iterator(scratch.begin()),
                            std::make_move_iterator(scratch.end()));
        }
        counter = working_counter;
        continue;
      }
      stream_error = streamed.error().message();
    } else if (can_stream(entry)) {
      stream_error = "the shared strings could not be read";
    }
    // One damaged sheet does not fail the workbook: the fallback reader takes it, and when even
    // that cannot open the workbook the sheet is skipped with a warning.
    auto fallback_workbook = workbook.get();
    if (auto** opened = std::get_if<fallback::Workbook*>(&fallback_workbook)) {
      process_sheet_with_workbook(**opened, entry, page, primitives, warnings, counter);
      pass_on(primitives, receiver);
      continue;
    }
    // Names the streaming error when there was one, and otherwise the reason the fallback workbook
    // could not open.
    warnings.push_back(Warning{
        "Failed to read sheet '" + entry.name + "': " +
            (stream_error.empty() ? std::get<std::string>(fallback_workbook) : stream_error),
        page, WarningKind::PartialExtraction});
  }
  // Skipped sheets still count, so page numbers stay equal to the entries' positions.
  return static_cast<uint32_t>(plan.entries.size());
}

}  // namespace

Result<uint32_t> process_sheets(std::span<const std::byte> bytes,
                                std::vector<model::Primitive>& primitives,
                                std::vector<Warning>& warnings) {
  return read_sheets(bytes, primitives, nullptr, warnings);
}

Result<uint32_t> process_sheets(std::span<const std::byte> bytes,
                                model::PrimitiveReceiver& receiver,
                                std::vector<Warning>& warnings) {
  std::vector<model::Primitive> fallback_sheet;
  // Holds the fallback reader's primitives for one sheet at a time; pass_on empties it after each
  // sheet.
  return read_sheets(bytes, fallback_sheet, &receiver, warnings);
}

}  // namespace kivo::formats::xlsx::sheets

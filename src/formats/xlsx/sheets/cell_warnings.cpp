#include "formats/xlsx/sheets/cell_warnings.hpp"

#include <string>
#include <utility>

namespace kivo::formats::xlsx::sheets {

void CellWarnings::add(model::Warning warning) {
  if (const auto found = by_message_.find(warning.message); found != by_message_.end()) {
    ++kept_[found->second].count;
    return;
  }
  kept_.push_back(Kept{std::move(warning), 1});
  by_message_.try_emplace(kept_.back().warning.message, kept_.size() - 1);
}

void CellWarnings::settle(std::vector<model::Warning>& out) {
  by_message_.clear();
  for (Kept& kept : kept_) {
    if (kept.count > 1)
      kept.warning.message += " in " + std::to_string(kept.count) + " cells";
    out.push_back(std::move(kept.warning));
  }
  kept_.clear();
}

}  // namespace kivo::formats::xlsx::sheets

/*
 * Folds repeated per-cell warnings into one entry per fold key. add looks the key up in a map
 * whose keys view the fold keys stored in the deque. settle writes the entries out and empties
 * both containers, so the object holds nothing once it has settled.
 */
#include "formats/xlsx/sheets/cell_warnings.hpp"

#include <string>
#include <utility>

namespace kivo::formats::xlsx::sheets {

void CellWarnings::add(model::Warning warning, std::string fold_key) {
  // With an empty key the message itself is the key, so identical messages fold together.
  if (fold_key.empty())
    fold_key = warning.message;
  if (const auto found = by_key_.find(fold_key); found != by_key_.end()) {
    Kept& kept = kept_[found->second];
    ++kept.count;
    // Once any folded message differs from the kept one, the flag stays set.
    kept.messages_differ = kept.messages_differ || kept.warning.message != warning.message;
    return;
  }
  kept_.push_back(Kept{std::move(warning), std::move(fold_key), 1, false});
  // The map key views the fold key stored in the deque, not the moved-from argument. push_back on
  // a deque does not move existing elements, so earlier keys stay valid.
  by_key_.try_emplace(kept_.back().fold_key, kept_.size() - 1);
}

void CellWarnings::settle(std::vector<model::Warning>& out) {
  // The map is cleared first so that none of its keys outlives the strings in kept_ that it views.
  by_key_.clear();
  for (Kept& kept : kept_) {
    if (kept.count > 1) {
      // For example, a warning added by three cells ends with " in 3 cells"; one given by a single
      // cell is unchanged.
      kept.warning.message += " in " + std::to_string(kept.count) + " cells";
      if (kept.messages_differ)
        kept.warning.message += " (value of the first)";
    }
    out.push_back(std::move(kept.warning));
  }
  kept_.clear();
}

}  // namespace kivo::formats::xlsx::sheets

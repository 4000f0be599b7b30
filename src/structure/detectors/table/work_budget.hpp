#pragma once
// A count of steps a search may still take. Dense rule grids (graph paper, form grids, charts) make
// crossing search and cell construction blow up; the searches spend from a budget and stop when it
// runs out, so the caller can give up on the page instead of hanging.

#include <cstddef>

namespace kivo::structure::detectors::table {

class WorkBudget {
 public:
  explicit WorkBudget(std::size_t steps) : remaining_(steps) {}

  // Takes `steps` from the budget; false (and the budget is marked exhausted) when not enough is left.
  bool spend(std::size_t steps = 1) {
    if (exhausted_ || steps > remaining_) {
      exhausted_ = true;
      remaining_ = 0;
      return false;
    }
    remaining_ -= steps;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  std::size_t remaining_;
  bool exhausted_ = false;
};

// Spends from `budget` when there is one; no budget means no limit.
inline bool spend(WorkBudget* budget, std::size_t steps = 1) {
  return budget == nullptr || budget->spend(steps);
}

}  // namespace kivo::structure::detectors::table

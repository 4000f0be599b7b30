/*
 * Answers whether a link is new: up to sixteen keys are searched in a plain list, then all of them
 * move into a hash set, which handles every later link.
 */
#include "model/seen_links.hpp"

#include <algorithm>

namespace kivo::model {

bool SeenLinks::insert(const HintKind::Link& link) {
  const std::string_view key = link.key();
  if (hashed_.empty()) {
    if (std::find(listed_.begin(), listed_.end(), key) != listed_.end())
      return false;
    if (listed_.size() < kListedAtMost) {
      listed_.push_back(key);
      return true;
    }
    hashed_.insert(listed_.begin(), listed_.end());
    listed_.clear();
  }
  return hashed_.insert(key).second;
}

}  // namespace kivo::model

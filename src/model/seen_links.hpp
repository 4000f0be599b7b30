#pragma once
// Which links were met already, answered in constant time however many there are: a block of
// text may hold a hundred thousand links, and comparing each with all before it is quadratic.

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/hints.hpp"

namespace kivo::model {

// Remembers links by their url and anchor text. Holds views: every link passed in must stay where
// it is, unchanged, while the set is in use.
class SeenLinks {
 public:
  // True when `link` is met for the first time (it is remembered); false when an equal link was
  // met before.
  bool insert(const HintKind::Link& link);

 private:
  // A few links are compared in a list; past that they go into a hash set.
  static constexpr std::size_t kListedAtMost = 16;
  std::vector<std::string_view> listed_;
  std::unordered_set<std::string_view> hashed_;
};

}  // namespace kivo::model

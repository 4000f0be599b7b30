/*
 * Folds warnings using two string keys and per-kind counters. add looks a warning up by its exact
 * key, then by its number-masked key, then checks its kind's limit, and either keeps it in kept_
 * or adds it to a count. Kept entries live in a deque and the maps hold their indices, so adding
 * entries never moves a counted one. settle turns the counts into message suffixes and summary
 * warnings, then clears all state so the object can fold another batch.
 */
#include "model/repeated_warnings.hpp"

#include <utility>

namespace kivo::model {
namespace {

// Kind and page, then `message`; with `mask_numbers`, each run of digits as one '#'.
std::string key_of(const Warning& warning, std::string_view message, bool mask_numbers) {
  std::string key;
  key.reserve(message.size() + 16);
  key += static_cast<char>(warning.kind);
  // An absent page becomes "-", so it never shares a key with any numbered page.
  key += warning.page ? std::to_string(*warning.page) : std::string("-");
  key += '\n';
  if (!mask_numbers) {
    key += message;
    return key;
  }
  // Each run of digits, however long, becomes one '#'. On page 7, "Link 'rId15' not found" gives
  // "7", a newline and "Link 'rId#' not found" after the kind's char.
  bool in_number = false;
  for (const char ch : message) {
    const bool digit = ch >= '0' && ch <= '9';
    if (!digit)
      key += ch;
    else if (!in_number)
      key += '#';
    in_number = digit;
  }
  return key;
}

}  // namespace

void RepeatedWarnings::add(Warning warning, std::string_view fold_key) {
  const std::string_view message = fold_key.empty() ? std::string_view(warning.message) : fold_key;
  std::string key = key_of(warning, message, false);
  // An exact repeat is only counted, before any limit is checked, so repeats never use up the
  // alike or per-kind allowance. messages_differ notes when a fold_key hid a different message.
  if (const auto found = by_key_.find(key); found != by_key_.end()) {
    Kept& kept = kept_[found->second];
    ++kept.count;
    kept.messages_differ = kept.messages_differ || kept.warning.message != warning.message;
    return;
  }
  const auto kind = static_cast<std::size_t>(warning.kind);
  // A kind with no slot in the per-kind arrays is neither kept nor counted.
  if (kind >= kKinds)
    return;
  std::string like = key_of(warning, message, true);
  const auto alike = alike_.find(like);
  // Once 20 alike warnings are kept, each further one only raises alike_left on the first of them.
  // This check runs before the kind limit, so such warnings never reach the per-kind count.
  if (alike != alike_.end() && alike->second.listed >= kMaxListedAlike) {
    ++kept_[alike->second.first].alike_left;
    return;
  }
  if (kept_of_kind_[kind] >= kMaxListedWarningsPerKind) {
    ++not_kept_of_kind_[kind];
    return;
  }
  ++kept_of_kind_[kind];
  kept_.push_back(Kept{std::move(warning), 1, 0, false});
  // The new entry is the deque's last, so its index is size() - 1. The first warning of an alike
  // group creates its Alike with listed set to 1.
  by_key_.emplace(std::move(key), kept_.size() - 1);
  if (alike != alike_.end())
    ++alike->second.listed;
  else
    alike_.emplace(std::move(like), Alike{kept_.size() - 1, 1});
}

void RepeatedWarnings::settle(std::vector<Warning>& out, std::string_view elements) {
  // The maps hold indices into kept_, which is cleared below, so they are emptied with it.
  by_key_.clear();
  alike_.clear();
  for (Kept& kept : kept_) {
    if (kept.count > 1) {
      // A count of 3 with elements "cells" appends " in 3 cells".
      kept.warning.message += " in " + std::to_string(kept.count) + " ";
      kept.warning.message += elements;
      if (kept.messages_differ)
        kept.warning.message += " (value of the first)";
    }
    if (kept.alike_left > 0) {
      kept.warning.message += "; " + std::to_string(kept.alike_left) +
                              " more warnings like it but for their numbers not listed";
    }
    out.push_back(std::move(kept.warning));
  }
  kept_.clear();
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (not_kept_of_kind_[kind] > 0) {
      // Summary warnings have no page and come after every kept warning, one per kind in enum
      // order.
      out.push_back(Warning{std::to_string(not_kept_of_kind_[kind]) +
                                " more warnings of this kind not listed; only the first " +
                                std::to_string(kMaxListedWarningsPerKind) + " are",
                            std::nullopt, static_cast<WarningKind>(kind)});
    }
  }
  kept_of_kind_ = {};
  not_kept_of_kind_ = {};
}

void fold_repeated_warnings(std::vector<Warning>& warnings, std::string_view elements) {
  RepeatedWarnings fold;
  for (Warning& warning : warnings)
    fold.add(std::move(warning));
  warnings.clear();
  // Each warning was moved out, so the vector is cleared before settle refills it in
  // first-occurrence order.
  fold.settle(warnings, elements);
}

}  // namespace kivo::model

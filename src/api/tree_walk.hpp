#pragma once
// Pre-order traversal of a document tree without recursion, so hostile depths cannot overflow the stack.

#include "model/document.hpp"

#include <vector>

namespace kivo::api {

// Calls visit(node) for `root` and every descendant, a node before its children, children in order.
template <typename Visit>
void for_each_preorder(const model::DocumentNode& root, Visit&& visit) {
  std::vector<const model::DocumentNode*> pending{&root};
  while (!pending.empty()) {
    const model::DocumentNode* node = pending.back();
    pending.pop_back();
    visit(*node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
}

}  // namespace kivo::api

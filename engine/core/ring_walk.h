// Walks over the rings of the graphic tree (a graphic's children, its
// vertices) for the iterator exports.
//
// The iterator holds the next node to look at, 0 when the walk is over.
// Forward walks end before coming back to the first node; backward walks
// look at the first node last.
#pragma once

#include <cstdint>

namespace qv::engine {

template <typename Node, typename Matches>
Node* RingWalkNext(Node* first, uintptr_t* iterator, Matches matches) {
  auto* n = reinterpret_cast<Node*>(*iterator);
  while (n && n != first) {
    if (matches(n)) {
      *iterator = n->next == first ? 0 : reinterpret_cast<uintptr_t>(n->next);
      return n;
    }
    n = n->next;
  }
  *iterator = 0;
  return nullptr;
}

template <typename Node, typename Matches>
Node* RingWalkPrev(Node* first, uintptr_t* iterator, Matches matches) {
  auto* n = reinterpret_cast<Node*>(*iterator);
  while (n) {
    bool at_first = n == first;
    if (matches(n)) {
      *iterator = at_first ? 0 : reinterpret_cast<uintptr_t>(n->prev);
      return n;
    }
    if (at_first) break;
    n = n->prev;
  }
  *iterator = 0;
  return nullptr;
}

}  // namespace qv::engine

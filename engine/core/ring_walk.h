// Walks over the engine's rings (a graphic's children, its vertices, a
// table's entries): the iterator walks of the iterator exports, and the
// plain walks that visit every node or look for one.
//
// The iterator holds the next node to look at, 0 when the walk is over.
// Forward walks end before coming back to the first node; backward walks
// look at the first node last.
#pragma once

#include <cstdint>
#include <type_traits>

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

// The first node that matches, the first node itself included; the
// iterator then holds the node after it for RingWalkNext.
template <typename Node, typename Matches>
Node* RingWalkFirst(Node* first, uintptr_t* iterator, Matches matches) {
  uintptr_t it = 0;
  Node* found = nullptr;
  if (first) {
    if (matches(first)) found = first;
    it = first->next == first ? 0 : reinterpret_cast<uintptr_t>(first->next);
    if (!found) found = RingWalkNext(first, &it, matches);
  }
  if (iterator) *iterator = it;
  return found;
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

// Visits every node of the ring that begins at first, in ring order; none
// for a null first.  The next node is read before the visit, so a visit may
// free the node it is given.  A visit that answers bool ends the walk by
// answering false.
template <typename Node, typename Visit>
void RingForEach(Node* first, Visit visit) {
  if (!first) return;
  Node* n = first;
  do {
    Node* next = n->next;
    if constexpr (std::is_same_v<decltype(visit(n)), bool>) {
      if (!visit(n)) return;
    } else {
      visit(n);
    }
    n = next;
  } while (n != first);
}

// The first node of the ring, in ring order, that matches; null when none.
template <typename Node, typename Matches>
Node* RingFind(Node* first, Matches matches) {
  Node* found = nullptr;
  RingForEach(first, [&](Node* n) {
    if (!matches(n)) return true;
    found = n;
    return false;
  });
  return found;
}

}  // namespace qv::engine

// The walks over a parent's direct children shared by the Layer and the
// Selection, Clear's mask and the disposal of the matching graphics.
#include "graphic_walks.h"

#include "convert.h"
#include "modlx40.h"
#include "modlx/records.h"
#include "modlx/undo.h"

namespace norvax {
namespace {

constexpr uint32_t kStateBits = 0x1 | 0x4 | 0x8;

bool OnLayer(GraphicRecord* g, uint16_t layer) {
  return layer == 0 || static_cast<uint16_t>(GraphicGetLayer(g)) == layer;
}

// Calls visit(child) for each child the filter lets through until it
// answers false.
template <class Visit>
void Walk(GraphicRecord* parent, const ChildFilter& filter, Visit visit) {
  if (!parent) return;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, filter.mask); g; g = GraphicNext(parent, &it, 0, filter.mask))
    if (OnLayer(g, filter.layer) && !visit(g)) return;
}

}  // namespace

GraphicRecord* ChildAt(GraphicRecord* parent, const ChildFilter& filter, int32_t position) {
  if (position < 0) return nullptr;
  GraphicRecord* found = nullptr;
  int32_t n = 0;
  Walk(parent, filter, [&](GraphicRecord* g) {
    if (n++ != position) return true;
    found = g;
    return false;
  });
  return found;
}

int32_t ChildPosition(GraphicRecord* parent, const ChildFilter& filter, GraphicRecord* child) {
  int32_t n = 0, found = -1;
  Walk(parent, filter, [&](GraphicRecord* g) {
    if (g == child) {
      found = n;
      return false;
    }
    ++n;
    return true;
  });
  return found;
}

int32_t ChildCount(GraphicRecord* parent, const ChildFilter& filter) {
  if (!parent) return 0;
  if (filter.layer == 0) return GraphicCount(parent, 0, filter.mask);
  int32_t n = 0;
  Walk(parent, filter, [&](GraphicRecord*) { return ++n, true; });
  return n;
}

bool ClearTest::Matches(uint32_t flags) const {
  return (flags & status) == status && ((flags & ~kStateBits) & filter) == filter;
}

bool DecodeClearTest(const VARIANT& cosmetic_only, bool selection, ClearTest* out) {
  ClearTest test;
  test.status = selection ? 5 : 1;
  if (!IsMissing(cosmetic_only)) {
    uint32_t v = 0;
    if (!VariantToULong(cosmetic_only, &v)) return false;
    if (v & 0x8) test.status = 8;
    else if (selection || (v & 0x4)) test.status = 5;
    else test.status = 1;
    test.filter = v & ~kStateBits;
  }
  *out = test;
  return true;
}

void DisposeMatchingChildren(DrawingRecord* drawing, GraphicRecord* parent, const ClearTest& test, uint16_t layer) {
  if (!parent) return;
  // Every child is visited (mask -1) and the status bits are tested here.
  // Disposing a child frees only its own subtree, and no earlier child can
  // come to match, so the walk goes on from the disposed child's next
  // sibling: the same graphics go as with a walk started afresh after each
  // disposal, in one pass.
  uintptr_t it = 0;
  GraphicRecord* g = GraphicFirst(parent, &it, 0, -1);
  while (g) {
    GraphicRecord* next = GraphicNext(parent, &it, 0, -1);
    if (OnLayer(g, layer) && test.Matches(prGraphicGetFlags(g))) {
      if (drawing) UndoForgetGraphic(drawing, g);
      GraphicDispose(&g);
    }
    g = next;
  }
}

}  // namespace norvax

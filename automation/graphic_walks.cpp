// The walks over a parent's direct children shared by the Layer and the
// Selection, Clear's mask and the disposal of the matching graphics.
#include "graphic_walks.h"

#include "convert.h"
#include "graphic_object.h"
#include "index_argument.h"
#include "modlx/handles.h"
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

namespace {

// The place of the last ChildAtResuming: by handle-table values, so that a
// graphic freed meanwhile is never read, or, under a parent stamp, by the
// records and the iterator after the child (the unchanged counter keeps
// them alive and in place).
struct ResumePlace {
  uint32_t parent = 0;
  uint64_t stamp = 0;
  GraphicRecord* parent_record = nullptr;
  uint32_t changes = 0;
  ChildFilter filter;
  int32_t position = -1;
  uint32_t child = 0;
  GraphicRecord* child_record = nullptr;
  uintptr_t after = 0;
};
thread_local ResumePlace t_place;

// Sets *it so that GraphicNext goes on after `child`; false when it is not
// (or no longer) a child of `parent`.
bool IteratorAfter(GraphicRecord* parent, GraphicRecord* child, uintptr_t* it) {
  if (!child || GraphicGetParent(child) != parent) return false;
  if (GraphicFirst(parent, it, 0, -1) == child) return true;
  *it = reinterpret_cast<uintptr_t>(child);
  return GraphicNext(parent, it, 0, -1) == child;
}

}  // namespace

GraphicRecord* ChildAtResuming(GraphicRecord* parent, uint64_t parent_stamp, const ChildFilter& filter,
                               int32_t position) {
  if (!parent || position < 0) return nullptr;
  const uint32_t parent_handle = parent_stamp ? 0 : HandleFromGraphic(parent);
  const uint32_t changes = GraphicGetChildChanges(parent);
  ResumePlace& p = t_place;
  uintptr_t it = 0;
  GraphicRecord* child = nullptr;
  int32_t at = 0;
  if (p.changes == changes && p.filter.mask == filter.mask && p.filter.layer == filter.layer && p.position >= 0 &&
      position >= p.position) {
    if (parent_stamp) {
      if (p.stamp == parent_stamp && p.parent_record == parent) {
        child = p.child_record;
        it = p.after;
        at = p.position;
      }
    } else if (p.parent == parent_handle) {
      GraphicRecord* kept = GraphicFromHandle(p.child);
      if (IteratorAfter(parent, kept, &it)) {
        child = kept;
        at = p.position;
      }
    }
  }
  if (!child) {
    for (child = GraphicFirst(parent, &it, 0, filter.mask); child && !OnLayer(child, filter.layer);)
      child = GraphicNext(parent, &it, 0, filter.mask);
    at = 0;
  }
  while (child && at < position) {
    do child = GraphicNext(parent, &it, 0, filter.mask);
    while (child && !OnLayer(child, filter.layer));
    ++at;
  }
  if (!child) return nullptr;
  p = {parent_handle, parent_stamp, parent, changes, filter, position, 0, nullptr, 0};
  if (parent_stamp) {
    p.child_record = child;
    p.after = it;
  } else {
    p.child = HandleFromGraphic(child);
  }
  return child;
}

GraphicRecord* ChildNamed(GraphicRecord* parent, const ChildFilter& filter, BSTR name, bool exact,
                          ApplicationObject* app) {
  GraphicRecord* found = nullptr;
  Walk(parent, filter, [&](GraphicRecord* g) {
    CGraphicObject* object = nullptr;
    if (FAILED(GetGraphicObject(g, &object, true, app))) return true;
    BSTR have = nullptr;
    if (SUCCEEDED(object->get_Name(&have)) && (exact ? SameText(have, name) : SameTextIgnoringCase(have, name)))
      found = g;
    SysFreeString(have);
    static_cast<IGraphic*>(object)->Release();
    return !found;
  });
  return found;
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

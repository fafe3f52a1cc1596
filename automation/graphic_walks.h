// The walks over a parent graphic's direct children that the Layer and the
// Selection share (a Layer's graphics are the root's children on its layer,
// the Selection's the root's normal selected children), the decoding of
// Clear's flag mask and the disposal of the graphics that match it.
#pragma once

#include <cstdint>

#include "ole/ole.h"

struct DrawingRecord;
struct GraphicRecord;

namespace norvax {

class ApplicationObject;

// Which children a walk visits: those whose flag word holds `mask` (the
// engine's widening: bit 1 added unless bit 8 is in it; -1 every child),
// and, when `layer` is not 0, only those on that layer.
struct ChildFilter {
  int32_t mask = 1;
  uint16_t layer = 0;
};

// The child at a 0-based position among those the filter lets through, or
// null.
GraphicRecord* ChildAt(GraphicRecord* parent, const ChildFilter& filter, int32_t position);
// The 0-based position of `child` among those, or -1.
int32_t ChildPosition(GraphicRecord* parent, const ChildFilter& filter, GraphicRecord* child);
// How many children the filter lets through.
int32_t ChildCount(GraphicRecord* parent, const ChildFilter& filter);
// ChildAt resuming where the last call stopped when it asked for the same
// parent and filter, a position not before the last one, and the parent's
// change counter (ring, normal flags and layers of its children) is what
// it was; so a loop over positions 0 .. n - 1 walks the children once.
// Changes the counter does not see (a selection mark, a layer inherited
// through a style tree) must not be in the filter.  `parent_stamp` is 0, or
// a stamp the caller vouches for: the same stamp always names the same
// live parent (a Graphic object's Binding() while it is Held()); with one
// the place is kept by pointers and found again without a look-up.
GraphicRecord* ChildAtResuming(GraphicRecord* parent, uint64_t parent_stamp, const ChildFilter& filter,
                               int32_t position);
// The first child the filter lets through whose Graphic object's Name is
// `name` (exactly, or without regard to case); objects made on the way for
// other children go again.  Null when none is.
GraphicRecord* ChildNamed(GraphicRecord* parent, const ChildFilter& filter, BSTR name, bool exact,
                          ApplicationObject* app);

// Clear's test: a graphic matches when its flag word holds every bit of
// `status` and, with bits 0x1, 0x4 and 0x8 cleared, every bit of `filter`.
struct ClearTest {
  uint32_t status = 1;
  uint32_t filter = 0;
  bool Matches(uint32_t flags) const;
};

// Decodes Clear's optional argument: missing gives status 1 (the
// Selection's 5) and filter 0; otherwise VariantToULong's value v gives
// status 8 with bit 0x8, else 5 with bit 0x4 (the Selection: always 5),
// else 1, and filter v without bits 0x1, 0x4, 0x8.  False when the value
// does not convert (a boolean included).
bool DecodeClearTest(const VARIANT& cosmetic_only, bool selection, ClearTest* out);

// Disposes every direct child of `parent` that matches the test (and lies
// on `layer` when it is not 0), starting again from the first child after
// each disposal.  Each graphic is taken out of the drawing's undo ring
// first, so no record keeps a freed graphic.
void DisposeMatchingChildren(DrawingRecord* drawing, GraphicRecord* parent, const ClearTest& test, uint16_t layer);

}  // namespace norvax

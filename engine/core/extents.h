// Internal side of the extents records.
#pragma once

#include <cstdint>

#include "core/record_header.h"
#include "modlx/extents.h"

namespace qv::engine {

inline RecordHeader* HeaderOf(Extents* e) { return reinterpret_cast<RecordHeader*>(e); }
inline const RecordHeader* HeaderOf(const Extents* e) {
  return reinterpret_cast<const RecordHeader*>(e);
}
inline RecordHeader* HeaderOf(GraphicRecord* g) { return reinterpret_cast<RecordHeader*>(g); }
inline const RecordHeader* HeaderOf(const GraphicRecord* g) {
  return reinterpret_cast<const RecordHeader*>(g);
}

// A double narrowed to a float bound.  Values beyond the float range and
// NaNs become the unset bound, so that such a box is never valid.
inline float NarrowBound(double v) {
  if (!(v <= static_cast<double>(FLT_MAX) && v >= -static_cast<double>(FLT_MAX))) return kUnsetBound;
  return static_cast<float>(v);
}

// The drawing record installs this: a change to its root graphic's box
// marks the drawing's region grid for rebuilding.
struct ExtentsHooks {
  void (*root_changed)(RecordHeader* root) = nullptr;
};
void SetExtentsHooks(const ExtentsHooks& hooks);
const ExtentsHooks& GetExtentsHooks();
// Calls the hook when the record is a drawing's root graphic.
void NoteBoxChanged(RecordHeader* h);

// Grows the box by a point; a dirty box becomes the point (dirty cleared).
void GrowByPoint(RecordHeader* h, double x, double y, double z);
// Merges box b into r: a dirty r takes a copy of b, else r grows by b's
// two corners.
void ExtentsMerge(Extents* r, const Extents* b);

// Gives the box the aspect ratio of the device rectangle by widening it
// about its centre in x or in y.
void ExtentsFitToRect(Extents* extents, int32_t left, int32_t top, int32_t right, int32_t bottom);
// 1 when the graphic's box and the viewport's world window overlap in x and
// y, touching bounds included.
int32_t ExtentsOverlapViewport(const Extents* graphic_box, const Extents* world_window);

}  // namespace qv::engine

// Extents records: bounds, validity, growing by points, containment after
// removals, transformation and fitting to a device rectangle.
//
// A box is dirty from creation and from any change that cannot update it
// exactly; removals never shrink a box, they only test whether the removed
// part lay strictly inside it, so that a deletion inside costs nothing.
#include "core/extents.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "core/vertex.h"
#include "core/wrapper.h"
#include "geometry/matrix.h"
#include "modlx/heap.h"

using qv::engine::HeaderOf;
using qv::engine::kFlagExtentsDirty;
using qv::engine::kUnsetBound;
using qv::engine::RecordHeader;

namespace {

// Empty until SetExtentsHooks is called; NoteBoxChanged tests the pointer, so boxes work without a
// drawing behind them.
qv::engine::ExtentsHooks g_hooks;

bool IsDirty(const RecordHeader* h) { return h->flags & kFlagExtentsDirty; }

void MarkDirty(RecordHeader* h) {
  h->flags |= kFlagExtentsDirty;
  qv::engine::NoteBoxChanged(h);
}

// The comparisons are negated so that a NaN bound fails too. A box of zero width or height is
// valid. The order of z1 and z2 is not tested, only that neither is the unset bound.
bool Valid(const RecordHeader* h) {
  if (!h || IsDirty(h)) return false;
  if (!(h->x1 <= h->x2) || !(h->y1 <= h->y2)) return false;
  for (float b : {h->x1, h->x2, h->y1, h->y2, h->z1, h->z2})
    if (b == kUnsetBound) return false;
  return true;
}

// The point lies strictly inside the box in x and in y.
bool StrictlyInside(const RecordHeader* h, double x, double y) {
  return h->x1 < x && x < h->x2 && h->y1 < y && y < h->y2;
}

// Reads the stored bound whatever the dirty flag says, so a caller that needs a meaningful number
// checks ExtentsValid first. A null box reads as unset.
double Bound(const Extents* e, float RecordHeader::*field) {
  return e ? static_cast<double>(HeaderOf(e)->*field) : static_cast<double>(kUnsetBound);
}

}  // namespace

namespace qv::engine {

void SetExtentsHooks(const ExtentsHooks& hooks) { g_hooks = hooks; }
const ExtentsHooks& GetExtentsHooks() { return g_hooks; }

void NoteBoxChanged(RecordHeader* h) {
  if (g_hooks.root_changed && IsDrawingRoot(h)) g_hooks.root_changed(h);
}

void GrowByPoint(RecordHeader* h, double x, double y, double z) {
  float fx = NarrowBound(x), fy = NarrowBound(y), fz = NarrowBound(z);
  // The bounds of a dirty box count for nothing, so they are overwritten rather than compared with
  // the point.
  if (IsDirty(h)) {
    h->x1 = h->x2 = fx;
    h->y1 = h->y2 = fy;
    h->z1 = h->z2 = fz;
    h->flags &= ~kFlagExtentsDirty;
    NoteBoxChanged(h);
    return;
  }
  // Tracks whether a bound really moved, so that adding points inside a root's box does not call
  // the hook.
  bool changed = false;
  auto lower = [&](float& b, float v) {
    if (v < b) b = v, changed = true;
  };
  auto upper = [&](float& b, float v) {
    if (v > b) b = v, changed = true;
  };
  lower(h->x1, fx);
  upper(h->x2, fx);
  lower(h->y1, fy);
  upper(h->y2, fy);
  lower(h->z1, fz);
  upper(h->z2, fz);
  if (changed) NoteBoxChanged(h);
}

void ExtentsMerge(Extents* r, const Extents* b) {
  RecordHeader* rh = HeaderOf(r);
  const RecordHeader* bh = HeaderOf(b);
  // Copying takes over b's dirty flag along with its bounds. In the other case b's flag is not
  // looked at, so b must hold real bounds when r is clean.
  if (IsDirty(rh)) {
    ExtentsCopyFrom(r, b);
    return;
  }
  GrowByPoint(rh, bh->x1, bh->y1, bh->z1);
  GrowByPoint(rh, bh->x2, bh->y2, bh->z2);
}

void ExtentsFitToRect(Extents* extents, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The width and height of the rectangle are divisors below, so an empty rectangle leaves the box
  // untouched.
  if (!extents || right == left || bottom == top) return;
  RecordHeader* h = HeaderOf(extents);
  double x1 = h->x1, x2 = h->x2, y1 = h->y1, y2 = h->y2;
  double w = x2 - x1, hgt = y2 - y1;
  const double eps = kGeometryEpsilon;
  // Written as a negated comparison so that a NaN size counts as flat. A box flat both ways has no
  // proportions to work from and is left as it is.
  bool flat_w = !(std::fabs(w) > eps), flat_h = !(std::fabs(hgt) > eps);
  if (flat_w && flat_h) return;
  // A flat side is taken as a millionth of the other one, which keeps the divisions below finite.
  if (flat_w) w = hgt * 1e-6;
  if (flat_h) hgt = w * 1e-6;
  double rw = static_cast<double>(right) - left, rh = static_cast<double>(bottom) - top;
  // The side with the larger ratio of device to world size is the one to widen. A 10 by 10 box in
  // a 200 by 100 rectangle has ratios 20 and 10, so x is widened to 10 / 100 * 200 = 20, ten to
  // either side of the centre. The absolute values allow rectangles whose top lies below their
  // bottom.
  if (std::fabs(rw / w) < std::fabs(rh / hgt)) {
    double c = (y1 + y2) / 2, half = std::fabs(w / rw * rh) / 2;
    h->y1 = NarrowBound(c - half);
    h->y2 = NarrowBound(c + half);
  } else {
    double c = (x1 + x2) / 2, half = std::fabs(hgt / rh * rw) / 2;
    h->x1 = NarrowBound(c - half);
    h->x2 = NarrowBound(c + half);
  }
  NoteBoxChanged(h);
}

int32_t ExtentsOverlapViewport(const Extents* graphic_box, const Extents* world_window) {
  if (!graphic_box || !world_window) return 0;
  const RecordHeader* a = HeaderOf(graphic_box);
  const RecordHeader* b = HeaderOf(world_window);
  // Compares stored bounds without looking at the dirty flags; bringing both boxes up to date is
  // left to the caller.
  return a->x1 <= b->x2 && a->x2 >= b->x1 && a->y1 <= b->y2 && a->y2 >= b->y1;
}

}  // namespace qv::engine

MODLX_API Extents* MODLX_CALL ExtentsNewEx() {
  auto* e = static_cast<Extents*>(MODLXNewEx(sizeof(Extents)));
  if (!e) return nullptr;
  RecordHeader* h = HeaderOf(e);
  h->tag = qv::engine::kTagExtents;
  h->flags = kFlagExtentsDirty;
  h->x1 = h->x2 = h->y1 = h->y2 = h->z1 = h->z2 = kUnsetBound;
  return e;
}

MODLX_API void MODLX_CALL ExtentsDispose(Extents** extents) {
  if (!extents || !*extents) return;
  // The wrapper is detached while the record still exists; afterwards the memory goes and the
  // caller's pointer is cleared.
  qv::engine::WrapperAttach(HeaderOf(*extents)->wrapper, nullptr);
  MODLXDisposeEx(*extents);
  *extents = nullptr;
}

MODLX_API int32_t MODLX_CALL ExtentsSet(Extents* extents, double x1, double y1, double z1,
                                        double x2, double y2, double z2) {
  if (!extents) return 0;
  RecordHeader* h = HeaderOf(extents);
  // Corners may come in either order: 3 and 1 are stored as 1 and 3.
  auto store = [](float& lo, float& hi, double a, double b) {
    float fa = qv::engine::NarrowBound(a), fb = qv::engine::NarrowBound(b);
    lo = fa < fb ? fa : fb;
    hi = fa < fb ? fb : fa;
  };
  store(h->x1, h->x2, x1, x2);
  store(h->y1, h->y2, y1, y2);
  store(h->z1, h->z2, z1, z2);
  // The flag has to go first because Valid rejects a dirty box. It returns if a bound could not be
  // represented as a float, and the caller then gets 0.
  h->flags &= ~kFlagExtentsDirty;
  bool valid = Valid(h);
  if (!valid) h->flags |= kFlagExtentsDirty;
  qv::engine::NoteBoxChanged(h);
  return valid ? 1 : 0;
}

MODLX_API void MODLX_CALL ExtentsSetDirty(Extents* extents, int32_t dirty) {
  if (!extents) return;
  // Setting the flag calls the root hook, clearing it does not. Clearing also leaves the bounds as
  // they are, so they must already be right. ExtentsSetDirtyOnly changes the flag without the hook
  // in both directions.
  RecordHeader* h = HeaderOf(extents);
  if (dirty)
    MarkDirty(h);
  else
    h->flags &= ~kFlagExtentsDirty;
}

MODLX_API Extents* MODLX_CALL ExtentsSetDirtyOnly(Extents* extents, int32_t dirty) {
  if (!extents) return nullptr;
  RecordHeader* h = HeaderOf(extents);
  if (dirty)
    h->flags |= kFlagExtentsDirty;
  else
    h->flags &= ~kFlagExtentsDirty;
  return extents;
}

MODLX_API int32_t MODLX_CALL ExtentsGetDirty(const Extents* extents) {
  return extents && IsDirty(HeaderOf(extents)) ? 1 : 0;
}

MODLX_API double MODLX_CALL ExtentsGetX1(const Extents* e) { return Bound(e, &RecordHeader::x1); }
MODLX_API double MODLX_CALL ExtentsGetX2(const Extents* e) { return Bound(e, &RecordHeader::x2); }
MODLX_API double MODLX_CALL ExtentsGetY1(const Extents* e) { return Bound(e, &RecordHeader::y1); }
MODLX_API double MODLX_CALL ExtentsGetY2(const Extents* e) { return Bound(e, &RecordHeader::y2); }
MODLX_API double MODLX_CALL ExtentsGetZ1(const Extents* e) { return Bound(e, &RecordHeader::z1); }
MODLX_API double MODLX_CALL ExtentsGetZ2(const Extents* e) { return Bound(e, &RecordHeader::z2); }

MODLX_API int32_t MODLX_CALL ExtentsValid(const Extents* extents) {
  return extents && Valid(HeaderOf(extents)) ? 1 : 0;
}

MODLX_API void MODLX_CALL ExtentsCopyFrom(Extents* destination, const Extents* source) {
  if (!destination || !source) return;
  RecordHeader* d = HeaderOf(destination);
  const RecordHeader* s = HeaderOf(source);
  // Just the dirty bit is taken over. The destination may be the header of a graphic, whose other
  // flags must survive.
  d->flags = (d->flags & ~kFlagExtentsDirty) | (s->flags & kFlagExtentsDirty);
  d->x1 = s->x1;
  d->x2 = s->x2;
  d->y1 = s->y1;
  d->y2 = s->y2;
  d->z1 = s->z1;
  d->z2 = s->z2;
  qv::engine::NoteBoxChanged(d);
}

MODLX_API int32_t MODLX_CALL ExtentsTotallyInExtents(const Extents* inner, const Extents* outer,
                                                     int32_t strict) {
  if (!inner || !outer) return 0;
  const RecordHeader* i = HeaderOf(inner);
  const RecordHeader* o = HeaderOf(outer);
  // Touching sides count as inside in the loose test but not in the strict one. Depth takes no
  // part in either.
  if (strict) return o->x1 < i->x1 && i->x2 < o->x2 && o->y1 < i->y1 && i->y2 < o->y2;
  return o->x1 <= i->x1 && i->x2 <= o->x2 && o->y1 <= i->y1 && i->y2 <= o->y2;
}

MODLX_API int32_t MODLX_CALL ExtentsTransform(Extents* extents, const Matrix* matrix) {
  if (!extents) return 0;
  RecordHeader* h = HeaderOf(extents);
  // A dirty box holds no bounds to transform; it stays dirty.
  if (IsDirty(h)) return 0;
  const double lo[3] = {h->x1, h->y1, h->z1};
  const double hi[3] = {h->x2, h->y2, h->z2};
  // Without a matrix the box goes through ExtentsSet unchanged, which still checks it and notifies
  // the root hook.
  if (!matrix) return ExtentsSet(extents, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  double nlo[3], nhi[3];
  for (int j = 0; j < 3; ++j) {
    // Each new axis starts from the translation in row 3 and adds, per old axis, whichever bound
    // gives the smaller or larger product. With a factor of -2, bounds 1 and 3 and a shift of 10,
    // the low side is 10 - 6 = 4 and the high side 10 - 2 = 8. This encloses the eight transformed
    // corners without computing them.
    double a = matrix->m[3][j], b = matrix->m[3][j];
    for (int i = 0; i < 3; ++i) {
      double c = matrix->m[i][j];
      if (c >= 0) {
        a += c * lo[i];
        b += c * hi[i];
      } else {
        a += c * hi[i];
        b += c * lo[i];
      }
    }
    nlo[j] = a;
    nhi[j] = b;
  }
  return ExtentsSet(extents, nlo[0], nlo[1], nlo[2], nhi[0], nhi[1], nhi[2]);
}

MODLX_API void MODLX_CALL ExtentsAddVertex(Extents* extents, const VertexRecord* vertex) {
  if (!extents || !vertex) return;
  qv::engine::GrowByPoint(HeaderOf(extents), vertex->x, vertex->y, vertex->z);
}

MODLX_API void MODLX_CALL ExtentsDeleteVertex(Extents* extents, const VertexRecord* vertex) {
  if (!extents || !vertex) return;
  RecordHeader* h = HeaderOf(extents);
  if (IsDirty(h)) return;
  // A vertex on the border may be what held that bound in place, so the box can no longer be
  // trusted and must be recomputed.
  if (!StrictlyInside(h, vertex->x, vertex->y)) MarkDirty(h);
}

MODLX_API void MODLX_CALL ExtentsDeleteGraphic(Extents* extents, const GraphicRecord* graphic) {
  if (!extents || !graphic) return;
  RecordHeader* h = HeaderOf(extents);
  const RecordHeader* g = HeaderOf(graphic);
  // Removing an unlimited graphic leaves the box unchanged.
  if (IsDirty(h) || (g->flags & qv::engine::kGraphicUnlimited)) return;
  // A graphic whose own box is not valid cannot be shown to lie inside, so it falls through and
  // marks the box dirty.
  if (Valid(g) && h->x1 < g->x1 && g->x2 < h->x2 && h->y1 < g->y1 && g->y2 < h->y2) return;
  MarkDirty(h);
}

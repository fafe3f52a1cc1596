// The View's picks: the graphic nearest a point, the arcs inside a
// rectangle (through block insertions and groups when not only the top
// level is asked for) and the virtual intersection of two graphics; each
// answers a PickResult.
#include <algorithm>
#include <cmath>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "pick_result.h"
#include "view.h"

namespace norvax {
namespace {

// Answers hit tests on a drawing with a PickResult that holds the pick's own outline or point and
// one entry per graphic found. The public methods check their pointer and the view's state, turn
// optional arguments into flags and pass on to PointPick or RectPick. PointPick leaves the search
// to one engine distance query, while RectPick walks the root's children itself and sends
// insertions and groups through RectSearch. Graphics made along the way belong to this code until
// InitPickResult or AddPickEntry receives them, so the failure paths differ before and after those
// calls.
constexpr int32_t kKindArc = 2;
constexpr int32_t kKindGroup = 11;
constexpr int32_t kKindInsert = 17;
constexpr uint32_t kPointPickBase = 0x800;
constexpr double kDefaultAperture = 10.0;
// Insertions and groups nest at most this deep in a rectangle pick, so a
// block that inserts itself through others cannot make it endless.
constexpr int kMaxPickDepth = 256;

// A free graphic of kind 11 for the pick's own vertices.
GraphicRecord* NewPickGraphic() { return GraphicNewEx(nullptr, -1, kKindGroup, nullptr, 0); }

// The local vertex is disposed whether or not adding it worked, so callers have only the graphic
// to clean up.
bool AddPoint(GraphicRecord* g, double x, double y) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return false;
  const bool ok = GraphicVertexAdd(g, v) != nullptr;
  VertexDispose(&v);
  return ok;
}

// The option's flag: the default when missing or not a truth value.
bool Option(const VARIANT& v, bool default_value) {
  int32_t on = 0;
  // A value that cannot be converted counts as an omitted one instead of failing the whole pick.
  if (IsMissing(v) || !VariantToBool(v, &on)) return default_value;
  return on != 0;
}

// One bit per kind: arcs and blocks alone, for example, give PICK_ARCS | PICK_INSERTS.
uint32_t KindFlags(bool arcs, bool text, bool segments, bool blocks) {
  return (arcs ? PICK_ARCS : 0) | (text ? PICK_TEXT : 0) | (segments ? PICK_VERTEX_GRAPHICS : 0) |
         (blocks ? PICK_INSERTS : 0);
}

// Passes the creation reference to the caller without an AddRef, so the result must not be
// released after this. The code is handed through because an empty rectangle pick still delivers
// its result, with S_FALSE.
HRESULT HandOut(PickResultObject* result, HRESULT hr, IDispatch** out) {
  *out = static_cast<IPickResult*>(result);  // the creation's reference
  return hr;
}

// The rectangle pick's walk through one parent's children.
struct RectSearch {
  PickResultObject* result;
  // Borrowed: the outline already belongs to the result, which outlives the search.
  GraphicRecord* outline;
  Viewport* viewport;
  // May be null, in which case insertions are passed over and groups are still searched.
  TableRecord* blocks;
  int entries = 0;

  // An arc under the matrix, when it lies wholly inside, becomes an entry.
  void Arc(GraphicRecord* arc, const Matrix* m) {
    // Without a matrix the arc is tested as it stands, which spares copying those outside. With
    // one, only the transformed copy has the right coordinates, so that copy is made first and
    // tested below.
    if (!m && !GraphicInPolyline(arc, outline, 1)) return;
    GraphicRecord* copy = GraphicCopyEx(arc, m, reinterpret_cast<intptr_t>(viewport), 5);
    if (!copy) return;
    if (m && !GraphicInPolyline(copy, outline, 1)) {
      GraphicDispose(&copy);
      return;
    }
    // The entry takes the copy for its geometry and the original arc as the graphic that was hit.
    // Only a return of 0 counts as an entry.
    if (AddPickEntry(result, copy, true, arc, nullptr) == 0) ++entries;
  }

  // The arcs among an insertion's block or a group's children, nested
  // insertions and groups searched in turn.
  void Inside(GraphicRecord* g, const Matrix* m, int depth) {
    // The root search starts at depth 0 and each level adds one, so 255 is the last depth still
    // searched.
    if (depth >= kMaxPickDepth) return;
    if (GraphicGetKind(g) == kKindInsert) {
      GraphicRecord* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(g)) : nullptr;
      if (!block) return;
      Matrix* own = InsertGetMatrix(g, block);
      // The matrix inherited from outside comes first and the insertion's own second. For
      // insertion B inside block A, B's arcs go through A's matrix times B's, which places them in
      // the drawing's coordinates. Both matrices are disposed only after the children are done,
      // since the recursion borrows the combined one.
      Matrix* combined = own ? MatrixMatrixMultiplyEx(m, own) : nullptr;
      if (combined) Children(block, combined, depth + 1);
      MatrixDispose(&combined);
      MatrixDispose(&own);
    } else if (GraphicGetIsGroup(g)) {
      // A group has no matrix of its own here, so its children keep the one already in force.
      Children(g, m, depth + 1);
    }
  }

  void Children(GraphicRecord* parent, const Matrix* m, int depth) {
    // Each level has its own iterator, so a nested walk does not disturb the parent's position.
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(parent, &it, 0, 1); c; c = GraphicNext(parent, &it, 0, 1)) {
      if (GraphicGetKind(c) == kKindArc) Arc(c, m);
      else Inside(c, m, depth);
    }
  }
};

}  // namespace

HRESULT ViewObject::PointPick(double x, double y, double aperture, LONG snap, uint32_t flags, IDispatch** out) {
  DrawingRecord* d = Drawing();
  GraphicRecord* root = d ? DrawingGetRootGraphic(d) : nullptr;
  if (!d) return E_FAIL;
  if (!root) return E_FAIL;
  // Coordinates must be finite, but for the aperture only NaN is refused. A negative aperture
  // means "use the default" and becomes 10; zero stays zero.
  if (!std::isfinite(x) || !std::isfinite(y) || std::isnan(aperture)) return E_INVALIDARG;
  if (aperture < 0) aperture = kDefaultAperture;
  VertexRecord* point = VertexNewEx(x, y, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  // Filled by the distance query together with nearest; after a hit both go into the result's
  // entry.
  GraphicRecord* scratch = NewPickGraphic();
  GraphicRecord* hit = nullptr;
  const double distance = point && nearest && scratch
                              ? GraphicGetDistanceEx(root, nullptr, point, nullptr, nearest, scratch, &hit, aperture,
                                                     flags, 0, 1)
                              : -1;
  VertexDispose(&point);
  // A negative distance or no graphic is a miss, and so is a failed allocation above, which sets
  // -1. A miss is E_FAIL with no result object, unlike the rectangle pick's empty result.
  if (distance < 0 || !hit) {
    VertexDispose(&nearest);
    if (scratch) GraphicDispose(&scratch);
    return E_FAIL;
  }
  GraphicRecord* at = NewPickGraphic();
  PickResultObject* result = nullptr;
  // NewPickResult comes last in the condition, so when this branch runs there is no result to
  // release.
  if (!at || !AddPoint(at, x, y) || FAILED(NewPickResult(&result))) {
    if (at) GraphicDispose(&at);
    VertexDispose(&nearest);
    GraphicDispose(&scratch);
    return E_OUTOFMEMORY;
  }
  HRESULT hr = InitPickResult(result, DrawingObj(), at, snap);
  // AddPickEntry receives scratch and nearest on success; after a failed InitPickResult they are
  // still this method's to dispose. The point graphic is not, because it was given to the result.
  if (SUCCEEDED(hr)) AddPickEntry(result, scratch, true, hit, nearest);
  else {
    VertexDispose(&nearest);
    GraphicDispose(&scratch);
  }
  if (FAILED(hr)) {
    static_cast<IPickResult*>(result)->Release();
    return hr;
  }
  return HandOut(result, S_OK, out);
}

HRESULT ViewObject::RectPick(double left, double top, double right, double bottom, LONG snap, uint32_t flags,
                             bool top_level, bool invisible, IDispatch** out) {
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
    return E_INVALIDARG;
  // The corners may come in any order: left 8 and right 2 give x1 = 2 and x2 = 8.
  const double x1 = std::min(left, right), x2 = std::max(left, right);
  const double y1 = std::min(top, bottom), y2 = std::max(top, bottom);
  GraphicRecord* outline = NewPickGraphic();
  // Five points for four corners: the first is repeated so that the outline ends where it began.
  if (!outline || !AddPoint(outline, x1, y1) || !AddPoint(outline, x1, y2) || !AddPoint(outline, x2, y2) ||
      !AddPoint(outline, x2, y1) || !AddPoint(outline, x1, y1)) {
    if (outline) GraphicDispose(&outline);
    return E_OUTOFMEMORY;
  }
  GraphicSetClosed(outline, 1);
  PickResultObject* result = nullptr;
  if (FAILED(NewPickResult(&result))) {
    GraphicDispose(&outline);
    return E_OUTOFMEMORY;
  }
  HRESULT hr = InitPickResult(result, DrawingObj(), outline, snap);  // the outline goes to the result
  if (FAILED(hr)) {
    static_cast<IPickResult*>(result)->Release();
    return hr;
  }
  DrawingRecord* d = Drawing();
  GraphicRecord* root = d ? DrawingGetRootGraphic(d) : nullptr;
  int entries = 0;
  // Only the arcs bit matters to this search. Without it nothing is walked and the caller gets an
  // empty result with S_FALSE.
  if (root && (flags & PICK_ARCS)) {
    RectSearch search{result, outline, viewport_, BlocksFromDrawing(d)};
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(root, &it, 0, 1); c; c = GraphicNext(root, &it, 0, 1)) {
      if (!invisible && !GraphicIsSelectable(c)) continue;
      // Arcs directly under the root need no matrix. An insertion or group is entered only when
      // deeper levels are wanted and it passes the outline test itself, which saves walking the
      // content of those elsewhere.
      if (GraphicGetKind(c) == kKindArc) search.Arc(c, nullptr);
      else if (!top_level && GraphicInPolyline(c, outline, 0)) search.Inside(c, nullptr, 0);
    }
    entries = search.entries;
  }
  return HandOut(result, entries ? S_OK : S_FALSE, out);
}

HRESULT ViewObject::PickPoint(double x, double y, VARIANT aperture, VARIANT top_level, VARIANT arcs, VARIANT text,
                              VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  double a = -1;
  // Reset after a failed conversion so that PointPick sees a negative value and applies its
  // default.
  if (!IsMissing(aperture) && !VariantToDouble(aperture, &a)) a = -1;
  (void)Option(top_level, true);
  (void)Option(invisible, false);
  const uint32_t flags = kPointPickBase | KindFlags(Option(arcs, true), Option(text, true), Option(segments, true),
                                                    Option(blocks, true));
  return PointPick(x, y, a, 0, flags, out);
}

HRESULT ViewObject::_PickPoint(double x, double y, double aperture, LONG snap, LONG flags, NORV_BOOL, NORV_BOOL,
                               IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // The caller's flags go through unchanged; unlike in PickPoint, kPointPickBase is not added.
  return PointPick(x, y, aperture, snap, static_cast<uint32_t>(flags), out);
}

HRESULT ViewObject::PickRect(double left, double top, double right, double bottom, VARIANT top_level, VARIANT arcs,
                             VARIANT text, VARIANT segments, VARIANT blocks, VARIANT invisible, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  const uint32_t flags = KindFlags(Option(arcs, true), Option(text, true), Option(segments, true), Option(blocks, true));
  // With both options omitted, only selectable arcs directly under the root are considered.
  return RectPick(left, top, right, bottom, 0, flags, Option(top_level, true), Option(invisible, false), out);
}

HRESULT ViewObject::_PickRect(double left, double top, double right, double bottom, LONG snap, LONG flags,
                              NORV_BOOL top_level, NORV_BOOL invisible, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  return RectPick(left, top, right, bottom, snap, static_cast<uint32_t>(flags), top_level != 0, invisible != 0, out);
}

HRESULT ViewObject::_VirtualIntersection(LONG vertex, LONG graphic1, LONG graphic2, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (Stale()) return Report(kMsgObjectGone, OLE_E_BLANK);
  // Handle-table values; an unknown one counts as none.
  VertexRecord* v = VertexFromHandle(static_cast<uint32_t>(vertex));
  GraphicRecord* g1 = GraphicFromHandle(static_cast<uint32_t>(graphic1));
  GraphicRecord* g2 = GraphicFromHandle(static_cast<uint32_t>(graphic2));
  GraphicRecord* at = NewPickGraphic();
  if (!at) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // An unknown vertex places the pick at 0, 0 instead of failing.
  if (!AddPoint(at, v ? VertexGetX(v) : 0, v ? VertexGetY(v) : 0)) {
    GraphicDispose(&at);
    return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  PickResultObject* result = nullptr;
  if (FAILED(NewPickResult(&result))) {
    GraphicDispose(&at);
    return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  }
  HRESULT hr = InitPickResult(result, DrawingObj(), at, 0);
  if (FAILED(hr)) {
    static_cast<IPickResult*>(result)->Release();
    return hr;
  }
  // The entries carry no picked geometry, just the graphic, and it may be null for an unknown
  // handle. There are two entries in argument order either way, so index positions keep their
  // meaning.
  AddPickEntry(result, nullptr, false, g1, nullptr);
  AddPickEntry(result, nullptr, false, g2, nullptr);
  return HandOut(result, S_OK, out);
}

}  // namespace norvax

// The BoundingBox object: its two live corner vertices, emptiness, the
// direction to the nearest face, inflation and resetting around a centre,
// and its making from extents.
#include "bounding_box.h"

#include <cfloat>
#include <new>

#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/records.h"
#include "vertex_object.h"

namespace norvax {
namespace {

// Turns engine extents into an automation box and answers questions about it.
// BoundingBoxFromGraphic has the engine fill an extents record, this function copies the corners
// out, and InitFromBounds builds two vertices with their Vertex objects. The box stores no numbers
// of its own: its methods read and write the vertex records directly, so a change made to either
// vertex changes the box. Because a record can go away under its object, methods that use the
// coordinates first check Engine() on both corners. VertexFromVariant supplies the points that
// callers pass in.
HRESULT NewBoxFromExtents(const Extents* extents, IDispatch** out) {
  double lo[3] = {}, hi[3] = {};
  const bool valid = ExtentsValid(extents) != 0;
  if (valid) {
    lo[0] = ExtentsGetX1(extents);
    lo[1] = ExtentsGetY1(extents);
    lo[2] = ExtentsGetZ1(extents);
    hi[0] = ExtentsGetX2(extents);
    hi[1] = ExtentsGetY2(extents);
    hi[2] = ExtentsGetZ2(extents);
  }
  auto* box = new (std::nothrow) CBoundingBoxObject(nullptr);
  if (!box) return ReportError(CLSID_XApplication, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  HRESULT hr = box->InitFromBounds(valid, lo, hi);
  // InitFromBounds sets the members only on success, so the destructor run by this release finds
  // null corners and has nothing to free twice.
  if (FAILED(hr)) {
    box->Inner()->Release();
    return hr;
  }
  *out = static_cast<IBoundingBox*>(box);
  return S_OK;
}

}  // namespace

// missing_result lets the caller decide what an omitted argument means: 0 makes the point
// required, 1 accepts the origin as its default. Callers test for exactly 1.
int VertexFromVariant(const VARIANT& v, double* x, double* y, double* z, int missing_result) {
  *x = *y = *z = 0.0;
  if (IsMissing(v)) return missing_result;
  void* p = nullptr;
  if (!VariantQueryInterface(v, IID_IVertex, &p) || !p) return 0;
  auto* vertex = static_cast<IVertex*>(p);
  // Reading stops at the first failure, so a result of 0 can leave some coordinates filled in. The
  // interface is released either way.
  const bool ok = SUCCEEDED(vertex->get_X(x)) && SUCCEEDED(vertex->get_Y(y)) && SUCCEEDED(vertex->get_Z(z));
  vertex->Release();
  return ok ? 1 : 0;
}

HRESULT BoundingBoxFromGraphic(GraphicRecord* graphic, const VARIANT& transform, IDispatch** out, int32_t selector) {
  if (!out) return ReportError(CLSID_XApplication, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  if (!IsMissing(transform)) return E_FAIL;
  Extents* extents = ExtentsNewEx();
  if (!extents) return ReportError(CLSID_XApplication, kMsgEngineFailure, IID_NULL, E_FAIL);
  if (!GraphicGetExtentsExSel(graphic, nullptr, selector, extents, 1)) {
    ExtentsDispose(&extents);
    return ReportError(CLSID_XApplication, kMsgEngineFailure, IID_NULL, E_FAIL);
  }
  // The new box has copied the coordinates, so the extents can be disposed whether or not it was
  // made.
  HRESULT hr = NewBoxFromExtents(extents, out);
  ExtentsDispose(&extents);
  return hr;
}

// Mask 4 becomes selector 4; any other mask becomes selector 1.
HRESULT CalcChildrenBoundingBox(GraphicRecord* parent, int32_t mask, const VARIANT& transform, IDispatch** out) {
  return BoundingBoxFromGraphic(parent, transform, out, mask == 4 ? 4 : 1);
}

TypeInfoHolder& CBoundingBoxObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IBoundingBox};
  return holder;
}

CBoundingBoxObject::CBoundingBoxObject(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
}

CBoundingBoxObject::~CBoundingBoxObject() {
  // The corner records are not disposed here, because they belong to the Vertex objects. A client
  // still holding Min or Max keeps that vertex alive after the box is gone.
  if (min_object_) static_cast<IVertex*>(min_object_)->Release();
  if (max_object_) static_cast<IVertex*>(max_object_)->Release();
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CBoundingBoxObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IBoundingBox) return static_cast<IBoundingBox*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CBoundingBoxObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XApplication, message, IID_NULL, result);
}

// Call this once, on a new box: it overwrites the counted corner pointers without releasing
// earlier ones.
HRESULT CBoundingBoxObject::InitFromBounds(bool valid, const double lo[3], const double hi[3]) {
  VertexRecord* corners[2] = {VertexNewFromEx(nullptr), VertexNewFromEx(nullptr)};
  CVertexObject* objects[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (!corners[i] || FAILED(GetVertexObject(corners[i], &objects[i], true, nullptr))) {
      for (int k = 0; k < 2; ++k) {
        // A corner that already has its object is freed through that object, a bare one directly.
        // Doing both would free the vertex twice.
        if (objects[k]) static_cast<IVertex*>(objects[k])->Release();  // disposes its free vertex
        else if (corners[k]) VertexDispose(&corners[k]);
      }
      return E_FAIL;
    }
  }
  min_ = corners[0];
  max_ = corners[1];
  min_object_ = objects[0];
  max_object_ = objects[1];
  // Without valid extents both corners stay where they were made, so the box reads as empty.
  if (valid) {
    VertexSet(min_, lo[0], lo[1], lo[2]);
    VertexSet(max_, hi[0], hi[1], hi[2]);
  }
  return S_OK;
}

// Empty means that the two corners are equal. A flat box from (0,0,0) to (5,0,0) is therefore not
// empty.
HRESULT CBoundingBoxObject::get_Empty(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!min_object_ || !max_object_ || !min_object_->Engine() || !max_object_->Engine()) return E_FAIL;
  *out = VertexEqual(min_, max_) ? 0xFF : 0;
  return S_OK;
}

HRESULT CBoundingBoxObject::get_Max(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!max_object_) return E_FAIL;
  // The caller receives its own reference and must release it; the box keeps the one it holds.
  static_cast<IVertex*>(max_object_)->AddRef();
  *out = static_cast<IVertex*>(max_object_);
  return S_OK;
}

HRESULT CBoundingBoxObject::get_Min(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!min_object_) return E_FAIL;
  static_cast<IVertex*>(min_object_)->AddRef();
  *out = static_cast<IVertex*>(min_object_);
  return S_OK;
}

HRESULT CBoundingBoxObject::DirToNearestFace(VARIANT vertex, NORV_BOOL ignore_zaxis, VARIANT other_vertex,
                                             LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = norvDirNone;
  if (!min_object_ || !max_object_ || !min_object_->Engine() || !max_object_->Engine()) return E_FAIL;
  double x, y, z;
  if (VertexFromVariant(vertex, &x, &y, &z, 0) != 1) return E_FAIL;
  if (!IsMissing(other_vertex)) {
    double ox, oy, oz;
    if (VertexFromVariant(other_vertex, &ox, &oy, &oz, 0) != 1) return E_FAIL;
  }
  // A face that the point lies beyond by more than 1e-6 gets DBL_MAX and so can never win. The
  // tolerance keeps a point on the face, slightly off through rounding, in the running.
  auto outside = [](double d) { return d < -1e-6 ? DBL_MAX : d; };
  const double x_neg = outside(x - VertexGetX(min_)), y_neg = outside(y - VertexGetY(min_));
  const double x_pos = outside(VertexGetX(max_) - x), y_pos = outside(VertexGetY(max_) - y);
  const double z_neg = ignore_zaxis ? DBL_MAX : outside(z - VertexGetZ(min_));
  const double z_pos = ignore_zaxis ? DBL_MAX : outside(VertexGetZ(max_) - z);
  // The order settles ties, because a later face must be strictly nearer to win. In a box from 0
  // to 10 on each axis, the point (2,5,9) gives ZPos at distance 1, or XNeg at 2 with the z axis
  // ignored; the centre gives XNeg.
  const struct {
    double distance;
    NorvDirection direction;
  } faces[] = {{x_neg, norvDirXNeg}, {y_neg, norvDirYNeg}, {z_neg, norvDirZNeg},
               {x_pos, norvDirXPos}, {y_pos, norvDirYPos}, {z_pos, norvDirZPos}};
  double best = DBL_MAX;
  for (const auto& f : faces) {
    if (f.distance < best) {
      best = f.distance;
      *out = f.direction;
    }
  }
  return S_OK;
}

HRESULT CBoundingBoxObject::Inflate(double inflate_by) {
  if (!min_object_ || !max_object_ || !min_object_->Engine() || !max_object_->Engine()) return E_FAIL;
  double lo[3] = {VertexGetX(min_), VertexGetY(min_), VertexGetZ(min_)};
  double hi[3] = {VertexGetX(max_), VertexGetY(max_), VertexGetZ(max_)};
  for (int i = 0; i < 3; ++i) {
    double l = lo[i] - inflate_by, h = hi[i] + inflate_by;
    // A negative amount shrinks the box, and an axis that would turn inside out collapses to its
    // middle. Shrinking 0 to 4 by 3 gives 3 and 1, so both become 2, while an axis from 0 to 10
    // becomes 3 to 7.
    if (l > h) l = h = (l + h) / 2;
    lo[i] = l;
    hi[i] = h;
  }
  VertexSet(min_, lo[0], lo[1], lo[2]);
  VertexSet(max_, hi[0], hi[1], hi[2]);
  return S_OK;
}

HRESULT CBoundingBoxObject::Set(VARIANT center, VARIANT size) {
  if (!min_object_ || !max_object_ || !min_object_->Engine() || !max_object_->Engine()) return E_FAIL;
  double c[3];
  // An omitted centre means the origin; an argument that yields no point fails before the box is
  // touched.
  if (VertexFromVariant(center, &c[0], &c[1], &c[2], 1) != 1) return E_FAIL;
  double s = 0.0;
  // A size that is not a number counts as 0, which puts both corners on the centre. Size is the
  // full edge length: centre 10 and size 4 give 8 to 12.
  if (!VariantToDouble(size, &s, true)) s = 0.0;
  const double half = s / 2;
  VertexSet(min_, c[0] - half, c[1] - half, c[2] - half);
  VertexSet(max_, c[0] + half, c[1] + half, c[2] + half);
  return S_OK;
}

}  // namespace norvax

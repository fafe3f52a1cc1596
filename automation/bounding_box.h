// The BoundingBox object: an axis-aligned box given by two live corner
// vertices (their Vertex objects are handed out by Min and Max), made from
// a graphic's extents or from the extents of a parent's matching children.
#pragma once

#include <cstdint>

#include "application.h"
#include "interfaces.h"

struct GraphicRecord;
struct VertexRecord;

namespace norvax {

class CVertexObject;

// {6A48111F-E531-11CF-A115-00A024158DAF}
inline constexpr IID IID_IBoundingBox = {0x6A48111F, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

// NorvDirection, the answers of DirToNearestFace.
enum NorvDirection : LONG {
  norvDirNone = 0,
  norvDirZPos = 1,
  norvDirYPos = 2,
  norvDirXPos = 3,
  norvDirXNeg = 4,
  norvDirYNeg = 5,
  norvDirZNeg = 6,
  norvDirOpposite = 7,
};

struct IBoundingBox : IDispatch {
  virtual HRESULT get_Empty(NORV_BOOL* out) = 0;  // 7
  virtual HRESULT get_Max(IDispatch** out) = 0;  // 8
  virtual HRESULT get_Min(IDispatch** out) = 0;  // 9
  virtual HRESULT DirToNearestFace(VARIANT vertex, NORV_BOOL ignore_zaxis, VARIANT other_vertex, LONG* out) = 0;  // 10
  virtual HRESULT Inflate(double inflate_by) = 0;  // 11
  virtual HRESULT Set(VARIANT center, VARIANT size) = 0;  // 12

 protected:
  ~IBoundingBox() = default;
};

// A new box of the graphic's own extents (selector 1) or of its selected
// children's (selector 4), with a reference into *out.  A given Transform:
// E_FAIL unreported; extents the engine cannot compute: E_FAIL reported.
HRESULT BoundingBoxFromGraphic(GraphicRecord* graphic, const VARIANT& transform, IDispatch** out, int32_t selector);
// The box of the parent's children matching the flag mask (4: selected).
HRESULT CalcChildrenBoundingBox(GraphicRecord* parent, int32_t mask, const VARIANT& transform, IDispatch** out);
// The point of a VARIANT holding an object that answers IVertex: 1 and the
// coordinates; a missing argument gives missing_result and the origin;
// anything else 0.
int VertexFromVariant(const VARIANT& v, double* x, double* y, double* z, int missing_result);

class CBoundingBoxObject final : public qv::ole::ComObject, public IBoundingBox, public ISupportErrorInfo {
 public:
  explicit CBoundingBoxObject(IUnknown* outer);

  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(IBoundingBox, TypeInfo())
  NORVAX_SUPPORT_ERROR_INFO(IID_IBoundingBox)

  static TypeInfoHolder& TypeInfo();
  // Both corners made at the origin, then set from valid extents.
  HRESULT InitFromBounds(bool valid, const double lo[3], const double hi[3]);

  HRESULT get_Empty(NORV_BOOL* out) override;
  HRESULT get_Max(IDispatch** out) override;
  HRESULT get_Min(IDispatch** out) override;
  HRESULT DirToNearestFace(VARIANT vertex, NORV_BOOL ignore_zaxis, VARIANT other_vertex, LONG* out) override;
  HRESULT Inflate(double inflate_by) override;
  HRESULT Set(VARIANT center, VARIANT size) override;

 protected:
  ~CBoundingBoxObject() override;
  void* FindInterface(REFIID iid) override;

 private:
  HRESULT Report(UINT message, HRESULT result);
  CVertexObject* min_object_ = nullptr;  // counted
  CVertexObject* max_object_ = nullptr;  // counted
  VertexRecord* min_ = nullptr;
  VertexRecord* max_ = nullptr;
};

}  // namespace norvax

// Model points (a vertex graphic of one vertex) and bitmaps (OLE graphics).
#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/shapes.h"
#include "model3d/support.h"

// Gives model points and bitmaps their form in the engine's graphic tree. Both CreateGraphic
// methods take an empty graphic from NewGraphic and join it to the parent, but in a different
// order: a point is filled first and added last, while a bitmap is added first and receives its
// picture afterwards. A failed step disposes the graphic and ends in an exception.
IMPLEMENT_DYNAMIC(CPoint3D, CCommonGr)
IMPLEMENT_DYNAMIC(CBitmap3D, CRect3D)

namespace model3d {
// A new graphic of the kind; the memory exception when none can be made.
GraphicRecord* NewGraphic(int32_t kind) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, kind, nullptr, 1);
  if (!g) AfxThrowMemoryException();
  return g;
}
}  // namespace model3d

CPoint3D::CPoint3D() = default;
CPoint3D::CPoint3D(const CCommonAttr& attributes, const CVertex3D& point)
    : CCommonAttr(attributes), x(point.x), y(point.y), z(point.z), flag(point.flag) {}
CPoint3D::~CPoint3D() = default;

// A source of another class, or the object itself, leaves the point unchanged.
void CPoint3D::Assign(const CCommonGr& other) {
  const auto* p = dynamic_cast<const CPoint3D*>(&other);
  if (!p || p == this) return;
  x = p->x;
  y = p->y;
  z = p->z;
  flag = p->flag;
  CCommonAttr::operator=(*p);
}

CCommonGr* CPoint3D::NewInstance() const { return new CPoint3D; }
uint8_t CPoint3D::GetGraphicKind() const { return GRAPHIC_KIND_VERTEX; }
CCommonAttr* CPoint3D::GetAttributes() { return this; }

GraphicRecord* CPoint3D::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  try {
    ApplyTo(graphic, drawing);
    CVertexHolder vertex(CVertex3D(x, y, z, flag));
    if (!GraphicVertexAdd(graphic, vertex.Get())) AfxThrowMemoryException();
  } catch (CException*) {
    // The graphic has no parent yet, so nothing else would free it; the bare throw passes on the
    // same exception object.
    GraphicDispose(&graphic);
    throw;
  }
  GraphicAdd(parent, graphic);
  return graphic;
}

// --- CBitmap3D ------------------------------------------------------------------

CBitmap3D::CBitmap3D() = default;

// The object takes over the handle: it keeps it locked for its whole life and the destructor frees
// it, so the caller must not.
CBitmap3D::CBitmap3D(HGLOBAL bitmap, const CVertex3D& first_corner, const CVertex3D& second_corner)
    : m_bitmap(bitmap) {
  first = first_corner;
  second = second_corner;
  if (m_bitmap) m_bits = GlobalLock(m_bitmap);
}

CBitmap3D::~CBitmap3D() {
  if (m_bitmap) {
    GlobalUnlock(m_bitmap);
    GlobalFree(m_bitmap);
  }
}

// Nothing is copied, so an assignment cannot leave two bitmaps freeing the same handle.
void CBitmap3D::Assign(const CCommonGr&) {}
CCommonGr* CBitmap3D::NewInstance() const { return new CBitmap3D; }
uint8_t CBitmap3D::GetGraphicKind() const { return GRAPHIC_KIND_OLE; }

GraphicRecord* CBitmap3D::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord*) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  GraphicAdd(parent, graphic);
  // The handler that takes the bitmap is found through the application.
  if (GraphicGetKindData(graphic)) OleGraphicSetApp(graphic, GraphicGetApp(parent));
  if (!OleGraphicSetBitmap(graphic, m_bitmap, first.x, first.y, second.x, second.y)) {
    GraphicDispose(&graphic);
    model3d::ThrowModelError(model3d::kOleError);
  }
  return graphic;
}

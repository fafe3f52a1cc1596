// The model's linear dimension and its graphic of the dimension kind.
#include "model3d/dimension.h"

#include "mfc/exceptions.h"
#include "model3d/support.h"

IMPLEMENT_DYNAMIC(CDimension3D, CCommonGr)

namespace model3d {
GraphicRecord* NewGraphic(int32_t kind);
}

namespace {

// Property ids of the dimension kinds (added to the kind's base id).
enum DimensionProperty : int32_t {
  kDimAsz = 2, kDimBlk1 = 4, kDimBlk2 = 5, kDimClrd = 6, kDimClre = 7, kDimClrt = 8, kDimTad = 20,
  kDimTih = 22, kDimTxt = 31, kDimAun = 39,
};

// The vertex flag words the kind expects: the engine's default 0xF3 less
// 0x80, 0x40 and pen-down on the first vertex written, less pen-down on the rest.
constexpr uint32_t kFirstVertexFlags = 0x32;
constexpr uint32_t kOtherVertexFlags = 0xF2;

void AddVertex(GraphicRecord* graphic, VertexRecord* scratch, const CVertex3D& at) {
  VertexSet(scratch, at.x, at.y, at.z);
  if (!GraphicVertexAdd(graphic, scratch)) AfxThrowMemoryException();
}

}  // namespace

CDimension3D::CDimension3D() = default;
CDimension3D::~CDimension3D() = default;

void CDimension3D::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CDimension3D*>(&other);
  if (!o || o == this) return;
  CCommonAttr::operator=(*o);
  m_first = o->m_first;
  m_second = o->m_second;
  m_third = o->m_third;
  m_font = o->m_font;
  m_text_style = o->m_text_style;
  m_text_height = o->m_text_height;
  m_angular_units = o->m_angular_units;
  m_arrow_block = o->m_arrow_block;
  m_type = o->m_type;
}

CCommonGr* CDimension3D::NewInstance() const { return new CDimension3D; }
uint8_t CDimension3D::GetGraphicKind() const { return GRAPHIC_KIND_VERTEX; }
CCommonAttr* CDimension3D::GetAttributes() { return this; }

GraphicRecord* CDimension3D::CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  int32_t regen = 0;
  try {
    CCommonAttr::ApplyTo(graphic, drawing);
    if (m_type == 1) {
      CVertexHolder scratch;
      VertexRecord* v = scratch.Get();
      prVertexSetFlags(v, kFirstVertexFlags);
      AddVertex(graphic, v, m_second);
      prVertexSetFlags(v, kOtherVertexFlags);
      for (const CVertex3D* at : {&m_first, &m_second, &m_second, &m_third, &m_third}) AddVertex(graphic, v, *at);
      regen = RegenMethodFromName(app, "QVW25DimLin");
    }
  } catch (CException*) {
    GraphicDispose(&graphic);
    throw;
  }
  GraphicAdd(parent, graphic);
  // Without the kind its base id would be 0, which addresses the engine's
  // own properties: such a graphic keeps no method and gets no property.
  if (regen != 0) {
    const int32_t base = RegenMethodGetBaseID(app, regen);
    GraphicSetRegenMethod(graphic, regen);
    double height = m_text_height;
    double arrow_size = m_text_height * 0.5;
    uint16_t zero = 0;
    uint16_t angular = m_angular_units ? 1 : 0;
    uint16_t arrow = static_cast<uint16_t>(m_arrow_block);
    uint32_t colour = static_cast<uint32_t>(m_pen_color);
    RegenMethodSetProperty(app, regen, graphic, base + kDimTxt, VT_R8, &height);
    RegenMethodSetProperty(app, regen, graphic, base + kDimAsz, VT_R8, &arrow_size);
    RegenMethodSetProperty(app, regen, graphic, base + kDimTih, VT_UI2, &zero);
    RegenMethodSetProperty(app, regen, graphic, base + kDimTad, VT_UI2, &zero);
    RegenMethodSetProperty(app, regen, graphic, base + kDimAun, VT_UI2, &angular);
    RegenMethodSetProperty(app, regen, graphic, base + kDimBlk1, VT_UI2, &arrow);
    RegenMethodSetProperty(app, regen, graphic, base + kDimBlk2, VT_UI2, &arrow);
    RegenMethodSetProperty(app, regen, graphic, base + kDimClrd, VT_UI4, &colour);
    RegenMethodSetProperty(app, regen, graphic, base + kDimClre, VT_UI4, &colour);
    RegenMethodSetProperty(app, regen, graphic, base + kDimClrt, VT_UI4, &colour);
  }
  GraphicSetTextFont(graphic, m_font);
  GraphicSetTextStyle(graphic, m_text_style);
  GraphicSetDirty(graphic, 1);
  GraphicSetExtentsDirty(graphic, 1);
  if (regen != 0) RegenMethodRegen(app, regen, graphic);
  return graphic;
}

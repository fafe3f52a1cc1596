// Model insertions, blocks, groups and layers: the drawing's structure.
#include "model3d/structure.h"

#include "mfc/exceptions.h"
#include "model3d/support.h"

// Puts the model's structural objects into the drawing. Insertions and groups become graphics
// under a parent, whereas blocks and layers become entries in the drawing's own tables and return
// null. Insertions refer to blocks by name, so a block has to be created before an insertion that
// uses it. A group calls CreateGraphic on its members with its own graphic as their parent, which
// lets groups nest.
IMPLEMENT_DYNAMIC(CInsert3D, CCommonGr)
IMPLEMENT_DYNAMIC(CBlock3D, CCommonGr)
IMPLEMENT_DYNAMIC(CGroup3D, CCommonGr)
IMPLEMENT_DYNAMIC(CLayer3D, CCommonGr)

namespace model3d {
// Defined in points.cpp; a changed signature there has to be repeated here.
GraphicRecord* NewGraphic(int32_t kind);
}

// --- CInsert3D ------------------------------------------------------------------

CInsert3D::CInsert3D() = default;

CInsert3D::CInsert3D(const CFillAttr& attributes, LPCSTR block_name, const CMatrixHolder& matrix)
    : CFillAttr(attributes), m_block_name(block_name) {
  SetMatrix(matrix.Get());
}

CInsert3D::~CInsert3D() = default;

void CInsert3D::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CInsert3D*>(&other);
  // An object of another class, or this one itself, changes nothing.
  if (!o || o == this) return;
  CFillAttr::operator=(*o);
  m_block_name = o->m_block_name;
}

CCommonGr* CInsert3D::NewInstance() const { return new CInsert3D; }
uint8_t CInsert3D::GetGraphicKind() const { return GRAPHIC_KIND_INSERT; }
CCommonAttr* CInsert3D::GetAttributes() { return this; }

GraphicRecord* CInsert3D::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  try {
    CFillAttr::ApplyTo(graphic, drawing);
  } catch (CException*) {
    // The graphic is not yet under the parent, so it has to be freed here before the exception
    // goes on.
    GraphicDispose(&graphic);
    throw;
  }
  TableRecord* blocks = BlocksFromDrawing(drawing);
  // Looks in the table that CBlock3D::CreateGraphic fills, under the same name; the insertion
  // stores the id found, not the name.
  const uint16_t id = BlocksFindBlock(blocks, m_block_name);
  InsertSetData(graphic, blocks, id, GetMatrix());
  GraphicAdd(parent, graphic);
  return graphic;
}

// --- CBlock3D -------------------------------------------------------------------

CBlock3D::CBlock3D() = default;

CBlock3D::CBlock3D(const CFillAttr& attributes, LPCSTR block_name, const CVertex3D& base_point)
    : CFillAttr(attributes), m_block_name(block_name), m_base_point(base_point) {}

CBlock3D::~CBlock3D() = default;

void CBlock3D::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CBlock3D*>(&other);
  if (!o || o == this) return;
  CFillAttr::operator=(*o);
  m_block_name = o->m_block_name;
  m_extents.first = o->m_extents.first;
  m_extents.second = o->m_extents.second;
  m_base_point = o->m_base_point;
}

// Blocks made here start with their own pen, line style, cap and join values, which code calling
// the default constructor directly does not set.
CCommonGr* CBlock3D::NewInstance() const {
  auto* block = new CBlock3D;
  block->m_pen_color = -4;
  block->m_line_style = "BYBLOCK";
  block->m_line_cap = -3;
  block->m_line_join = -3;
  return block;
}

uint8_t CBlock3D::GetGraphicKind() const { return GRAPHIC_KIND_ROOT; }
CFillAttr* CBlock3D::GetBlockAttributes() { return this; }

// The second argument is not a parent but the graphic that holds the block itself. It belongs to
// the caller: if ApplyTo throws, it is not disposed here.
GraphicRecord* CBlock3D::CreateGraphic(AppRecord*, GraphicRecord* block_graphic, DrawingRecord* drawing) {
  CFillAttr::ApplyTo(block_graphic, drawing);
  // Has to follow ApplyTo, so that this value replaces any brush colour the attributes have set.
  GraphicSetBrushColor(block_graphic, -5);
  TableRecord* blocks = BlocksFromDrawing(drawing);
  const uint16_t id = BlocksAddBlock(blocks, m_block_name, block_graphic);
  CVertexHolder base(m_base_point);
  // The base point is stored under the id, so the block must already be in the table.
  BlockSetBasePoint(blocks, id, base.Get());
  return nullptr;
}

// --- CGroup3D -------------------------------------------------------------------

CGroup3D::CGroup3D() = default;
CGroup3D::~CGroup3D() = default;

void CGroup3D::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CGroup3D*>(&other);
  if (!o || o == this) return;
  CCommonAttr::operator=(*o);
  m_members.CopyFrom(o->m_members);
}

CCommonGr* CGroup3D::NewInstance() const { return new CGroup3D; }
uint8_t CGroup3D::GetGraphicKind() const { return GRAPHIC_KIND_VERTEX; }
CCommonAttr* CGroup3D::GetAttributes() { return this; }

// Members are added under the group's graphic, and their results are ignored because some kinds
// return null. Empty slots are passed over, and a group without members still gives a graphic.
GraphicRecord* CGroup3D::CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  try {
    CCommonAttr::ApplyTo(graphic, drawing);
    for (int i = 0; i < m_members.GetSize(); ++i)
      if (CCommonGr* member = m_members.Object(i)) member->CreateGraphic(app, graphic, drawing);
  } catch (CException*) {
    // The members created so far hang under this graphic, which has no parent yet.
    GraphicDispose(&graphic);
    throw;
  }
  // Done once the members are in place, so that one transformation applies to the group as a
  // whole; without a matrix they stay where they were created.
  if (GetMatrix()) GraphicTransform(graphic, GetMatrix(), 0, 1);
  GraphicAdd(parent, graphic);
  return graphic;
}

// --- CLayer3D -------------------------------------------------------------------

CLayer3D::CLayer3D() = default;
CLayer3D::CLayer3D(const CCommonAttr& attributes) : CCommonAttr(attributes) {}
CLayer3D::~CLayer3D() = default;
// Copying into a layer leaves it as it was, so NewInstance followed by Assign gives a default
// layer.
void CLayer3D::Assign(const CCommonGr&) {}
CCommonGr* CLayer3D::NewInstance() const { return new CLayer3D; }
CCommonAttr* CLayer3D::GetAttributes() { return this; }

GraphicRecord* CLayer3D::CreateGraphic(AppRecord*, GraphicRecord*, DrawingRecord* drawing) {
  // A layer without a line style name gets style 0 and no table lookup.
  const int16_t style = m_line_style.IsEmpty() ? 0 : LineStyleGetID(LineStyleGetHandle(drawing), m_line_style);
  // The layer becomes a table entry of the drawing, so the parent is not used and there is no
  // graphic to return.
  LayerNew(drawing, m_layer, m_visible, 0, 0, m_pen_color, static_cast<uint16_t>(style), 0);
  return nullptr;
}

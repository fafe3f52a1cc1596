// CInsertPage: position, rotation and scale of the selected block
// insertions, read from and written to their reference vertices; its
// preview inserts a small pyramid with labelled axes, the block
// "$PREVIEW_BLOCK", which the page keeps in the drawing while it lives.
#include <cmath>

#include "exchange_internal.h"
#include "modlx40.h"
#include "placement_pages.h"
#include "propsheet/exchange.h"
#include "stock_page_parts.h"
#include "stock_pages.h"

using namespace attrsheet;

namespace {

// These arrays are indexed by axis, 0 to 2 for x, y and z, in step with m_dScale, m_dRotation and
// m_dPosition.
constexpr int kScaleEdits[3] = {101, 102, 103};
constexpr int kRotationEdits[3] = {104, 105, 106};
constexpr int kPositionEdits[3] = {107, 108, 109};
constexpr char kPreviewBlock[] = "$PREVIEW_BLOCK";
constexpr uint32_t kPreviewMark = 0x10000;
constexpr double kLargestScale = 1000.0, kLargest = 1e38;

struct Point3 {
  double x, y, z;
  bool pen_down;
};

// One scratch vertex is reset for each point. Its pen-down bit is cleared once in the base flags
// and set again for drawn points, so the other flags stay the same throughout. If the scratch
// vertex cannot be made, the outline comes back without points.
GraphicRecord* MakeOutline(std::initializer_list<Point3> points, int32_t colour) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  VertexRecord* scratch = VertexNewEx(0, 0, 0);
  if (g && scratch) {
    const uint32_t base = VertexGetFlags(scratch) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN);
    for (const Point3& p : points) {
      VertexSet(scratch, p.x, p.y, p.z);
      prVertexSetFlags(scratch, p.pen_down ? base | VERTEX_PEN_DOWN : base);
      GraphicVertexAdd(g, scratch);
    }
    GraphicSetPenColor(g, colour);
  }
  VertexDispose(&scratch);
  return g;
}

// The pyramid with its x, y and z axes and their letters.
GraphicRecord* MakePreviewBlock() {
  GraphicRecord* group = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!group) return nullptr;
  constexpr bool D = true, U = false;
  // One unbroken stroke: the first five points close the square base, then the line runs between
  // the apex and the remaining corners. Edges are passed twice where needed, so the pen is not
  // lifted.
  GraphicRecord* pyramid = MakeOutline({{0.1, 0.1, 0, D},
                                        {0.1, 0.9, 0, D},
                                        {0.9, 0.9, 0, D},
                                        {0.9, 0.1, 0, D},
                                        {0.1, 0.1, 0, D},
                                        {0.5, 0.5, 1, D},
                                        {0.1, 0.9, 0, D},
                                        {0.5, 0.5, 1, D},
                                        {0.9, 0.9, 0, D},
                                        {0.5, 0.5, 1, D},
                                        {0.9, 0.1, 0, D}},
                                       0);
  // A point with the pen up starts a new stroke. Each axis runs from 0 to 1 and its letter sits
  // just beyond, between 1.05 and 1.15. The x and y letters lie in the plane z = 0, the z letter
  // in the plane x = 0.
  GraphicRecord* axes = MakeOutline({{0, 0, 0, U},          {1, 0, 0, D},          {1.05, -0.05, 0, U},
                                     {1.13, 0.05, 0, D},    {1.13, -0.05, 0, U},   {1.05, 0.05, 0, D},
                                     {0, 0, 0, U},          {0, 1, 0, D},          {0, 1.05, 0, U},
                                     {0, 1.1, 0, D},        {-0.05, 1.15, 0, D},   {0, 1.1, 0, U},
                                     {0.05, 1.15, 0, D},    {0, 0, 0, U},          {0, 0, 1, D},
                                     {0, 0.05, 1.05, U},    {0, -0.05, 1.05, D},   {0, 0.05, 1.15, D},
                                     {0, -0.05, 1.15, D}},
                                    0xFF00FF);
  // A part that could not be made is left out, and the group is still returned.
  for (GraphicRecord* child : {pyramid, axes})
    if (child) GraphicAdd(group, child);
  return group;
}

// HUGE_VAL marks a field with no common value: the insertions differ in it, or its text could not
// be read. It lies beyond both range limits, so the range checks must skip it.
bool Mixed(double v) { return v == HUGE_VAL; }

}  // namespace

IMPLEMENT_DYNAMIC(CInsertPage, CGraphicPropertyPage)

CInsertPage::CInsertPage() : CGraphicPropertyPage(29004, 0) {
  // A preview block the drawing already inserts belongs to the drawing.
  if (DrawingRecord* drawing = ActiveDrawing())
    m_bKeepPreviewBlock = BlocksFindBlock(BlocksFromDrawing(drawing), kPreviewBlock) != 0 &&
                          DrawingIsBlockUsed(drawing, kPreviewBlock, 0) != 0;
}

// Removes the block that CreatePreviewGraphic added, unless the constructor found it already in
// use by the drawing. The lookup gives 0 when no preview was ever made.
CInsertPage::~CInsertPage() {
  if (m_bKeepPreviewBlock) return;
  if (DrawingRecord* drawing = ActiveDrawing()) {
    TableRecord* blocks = BlocksFromDrawing(drawing);
    if (const uint16_t id = BlocksFindBlock(blocks, kPreviewBlock)) BlockDispose(blocks, id);
  }
}

// The first insertion supplies all nine values, and later ones are compared with them. X scales of
// 2, 2 and 3 end as mixed, and a further 2 does not undo that. Without any insertion the members
// keep their values and the result is 0.
int CInsertPage::LoadInsertionTransform(int preview) {
  bool first = true;
  uintptr_t pos = 0;
  for (GraphicRecord* g = GetFirstObject(&pos, preview); g; g = GetNextObject(&pos, preview)) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_INSERT) continue;
    InsertionTransform t;
    DecomposeInsertion(g, &t);
    // Both arrays list scale, rotation and offset in the same order; the loops pair them by index.
    const double* from[3] = {t.scale, t.rotation, t.offset};
    double* to[3] = {m_dScale, m_dRotation, m_dPosition};
    for (int group = 0; group < 3; ++group)
      for (int axis = 0; axis < 3; ++axis) {
        double& value = to[group][axis];
        if (first)
          value = from[group][axis];
        else if (!Mixed(value) && DoubleVsDouble(&value, &from[group][axis]) != 0)
          value = HUGE_VAL;
      }
    first = false;
  }
  return first ? 0 : 1;
}

// Writes the fields that have a value and leaves mixed ones as each insertion has them. A page
// scale of (2, mixed, 2) turns an insertion's (1, 5, 1) into (2, 5, 2). The result is 1 when there
// was an insertion and at least one field had a value.
int CInsertPage::ApplyInsertionTransform(int preview) {
  const double* page[3] = {m_dScale, m_dRotation, m_dPosition};
  bool any_mixed = false, any_used = false;
  for (const double* group : page)
    for (int axis = 0; axis < 3; ++axis) (Mixed(group[axis]) ? any_mixed : any_used) = true;
  uintptr_t pos = 0;
  int used = 0;
  for (GraphicRecord* g = GetFirstObject(&pos, preview); g; g = GetNextObject(&pos, preview)) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_INSERT) continue;
    InsertionTransform t;
    // An insertion's own values matter just for mixed fields. When none is mixed, all nine are
    // overwritten below and the decomposition is skipped.
    if (any_mixed) DecomposeInsertion(g, &t);
    double* own[3] = {t.scale, t.rotation, t.offset};
    for (int group = 0; group < 3; ++group)
      for (int axis = 0; axis < 3; ++axis)
        if (!Mixed(page[group][axis])) own[group][axis] = page[group][axis];
    ComposeInsertion(g, t);
    GraphicSetDirty(g, 1);
    if (any_used) used = 1;
  }
  return used;
}

// Fills the members from the edits that Refreshes picks for this call; the others keep their last
// value. Both the final save and the live preview read through here, and range_report is handed on
// to the range checks.
void CInsertPage::ReadEdits(CDataExchange* dx, int range_report, BOOL all) {
  DrawingRecord* drawing = ActiveDrawing();
  for (int axis = 0; axis < 3; ++axis) {
    if (Refreshes(this, all, kScaleEdits[axis])) {
      // An unreadable scale keeps each insertion's own scale, as an
      // unreadable position does.
      double scale = m_dScale[axis];
      if (!DDX_TextMixed(0, dx, kScaleEdits[axis], scale)) scale = HUGE_VAL;
      m_dScale[axis] = scale;
      if (!Mixed(m_dScale[axis])) DDV_MinMaxDouble(range_report, dx, m_dScale[axis], -kLargestScale, kLargestScale);
    }
    if (Refreshes(this, all, kPositionEdits[axis])) {
      DDX_TextLinear(0, dx, kPositionEdits[axis], m_dPosition[axis], drawing, HUGE_VAL, 0, 0);
      if (!Mixed(m_dPosition[axis])) DDV_MinMaxDouble(range_report, dx, m_dPosition[axis], -kLargest, kLargest);
    }
    if (Refreshes(this, all, kRotationEdits[axis])) {
      DDX_TextAngularMixed(0, dx, kRotationEdits[axis], m_dRotation[axis], drawing);
      if (!Mixed(m_dRotation[axis])) DDV_Radians(range_report, dx, m_dRotation[axis]);
    }
  }
}

void CInsertPage::DoDataExchange(CDataExchange* dx) {
  if (!dx->m_bSaveAndValidate) {
    LoadInsertionTransform(0);
    DrawingRecord* drawing = ActiveDrawing();
    for (int axis = 0; axis < 3; ++axis) {
      DDX_TextMixed(0, dx, kScaleEdits[axis], m_dScale[axis]);
      DDX_TextLinear(0, dx, kPositionEdits[axis], m_dPosition[axis], drawing, HUGE_VAL, 0, 0);
      DDX_TextAngularMixed(0, dx, kRotationEdits[axis], m_dRotation[axis], drawing);
    }
  } else {
    // Reading comes before applying, so an exchange that throws on a bad entry leaves the selected
    // insertions as they were.
    ReadEdits(dx, 1, TRUE);
    ApplyInsertionTransform(0);
  }
  DDP_PostProcessing(dx);
}

GraphicRecord* CInsertPage::CreatePreviewGraphic() {
  TableRecord* blocks = BlocksFromDrawing(ActiveDrawing());
  if (!blocks) return nullptr;
  // An existing block of this name is reused, so repeated previews do not add a second one.
  uint16_t id = BlocksFindBlock(blocks, kPreviewBlock);
  if (!id) {
    GraphicRecord* block = MakePreviewBlock();
    if (!block) return nullptr;
    id = BlocksAddBlock(blocks, kPreviewBlock, block);
    if (!id) {
      // The table did not take the block, so it is still this method's to dispose of.
      GraphicDispose(&block);
      return nullptr;
    }
  }
  GraphicRecord* insertion = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
  if (!insertion) return nullptr;
  // The mark is added to the flags the graphic already has.
  prGraphicSetFlags(insertion, prGraphicGetFlags(insertion) | kPreviewMark);
  VertexRecord* origin = VertexNewEx(0, 0, 0);
  // A zero offset places the insertion at the origin. The values on the page reach it later,
  // through SetPreviewProperties.
  Matrix* at = MatrixOffsetEx(nullptr, origin);
  InsertSetData(insertion, blocks, id, at);
  MatrixDispose(&at);
  VertexDispose(&origin);
  return insertion;
}

// The exchange runs in the saving direction to read the edits, but the values go to the preview
// insertion and not to the selected ones. If the guarded read fails, the preview keeps its last
// state.
void CInsertPage::SetPreviewProperties(BOOL all) {
  if (!m_pPreviewGraphic || !m_hWnd) return;
  CDataExchange dx(this, TRUE);
  // A full refresh checks the ranges silently: a loaded value out of range
  // must not raise a message as the sheet opens.
  if (!Guarded([&] { ReadEdits(&dx, RangeReport(all), all); })) return;
  ApplyInsertionTransform(1);
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

namespace attrsheet {
CGraphicPropertyPage* MakeInsertPage() { return new CInsertPage; }
}  // namespace attrsheet

// The parts the regen kinds' property pages share: the sheet of a
// GetPropPage call, reads by property name, the quiet control reads of a
// preview refresh and the pieces of the preview samples.
#include "regen/kind_page.h"

#include "regen/plugin.h"
#include "win/controls.h"

namespace qv::regen {

// Moves values between a property page's controls and the selected graphics, and builds the small
// graphics shown in its preview. The Refresh functions read a control quietly, skip a state that
// has no definite value and pass the rest to the page by property name. In all these reads 0xFFFF
// stands for no value. The sample functions start from NewSamplePath, which makes a vertex graphic
// from a list of points, and then add colour, fill or a parent.
CGraphicPropertySheet* PageSheet(void* sheet) {
  if (!sheet || !StartedWithApplication()) return nullptr;
  return static_cast<CGraphicPropertySheet*>(sheet);
}

// The caller's storage must fit `type`: a double for VT_R8, a uint16_t for everything else. True
// means that the name resolved to an id; on false `value` is left untouched.
bool ReadProperty(GraphicRecord* graphic, const char* name, VARTYPE type, void* value) {
  if (!graphic || !name || !value) return false;
  char* names[1] = {const_cast<char*>(name)};
  int32_t id = -1;
  if (!GraphicGetIDsOfNames(graphic, names, 1, 0, &id) || id == -1) return false;
  if (type == VT_R8) {
    double read = 0;
    GraphicGetPropertyEx(graphic, id, 0, VT_R8, &read);
    *static_cast<double*>(value) = read;
  } else {
    uint16_t read = 0;
    GraphicGetPropertyEx(graphic, id, 0, VT_UI2, &read);
    *static_cast<uint16_t*>(value) = read;
  }
  return true;
}

uint16_t ReadCheck(CGraphicPropertyPage* page, int id) {
  uint16_t state = 0xFFFF;
  // TRUE makes the exchange run from the control to the variable, so the control itself is not
  // changed.
  CDataExchange dx(page, TRUE);
  if (!Guarded([&] { DDX_Check(0, &dx, id, state); })) return 0xFFFF;
  return state;
}

uint16_t ReadRadio(CGraphicPropertyPage* page, int id) {
  uint16_t index = 0xFFFF;
  CDataExchange dx(page, TRUE);
  if (!Guarded([&] { DDX_Radio(0, &dx, id, index); })) return 0xFFFF;
  return index;
}

int DefiniteState(CGraphicPropertyPage* page, int id, BOOL all, uint16_t* remembered) {
  const uint16_t state = ReadCheck(page, id);
  if (state == 0 || state == 1) {
    *remembered = state;
    return state;
  }
  // The box shows neither on nor off here. A refresh of all controls leaves it so and reports -1,
  // while a refresh of this one control flips the remembered state: with 1 remembered, the box is
  // set to 0 and 0 is returned.
  if (all) return -1;
  *remembered = *remembered ? 0 : 1;
  ::SendDlgItemMessage(page->m_hWnd, id, BM_SETCHECK, static_cast<WPARAM>(*remembered), 0);
  return *remembered;
}

uint16_t RefreshRadio(CGraphicPropertyPage* page, BOOL all, int id, const char* name) {
  if (!Refreshes(page, all, id)) return 0xFFFF;
  const uint16_t index = ReadRadio(page, id);
  // An index of 0xFFFF is not written, so a group without a readable choice leaves the graphics'
  // values alone.
  if (index != 0xFFFF) page->SetPropRadio(name, index, 1);
  return index;
}

uint16_t RefreshCheck(CGraphicPropertyPage* page, BOOL all, int id, const char* name) {
  if (!Refreshes(page, all, id)) return 0xFFFF;
  const uint16_t state = ReadCheck(page, id);
  if (state != 0xFFFF) page->SetPropCheck(name, state, 1);
  return state;
}

void RefreshThreeState(CGraphicPropertyPage* page, BOOL all, int id, const char* name, uint16_t* remembered) {
  if (!Refreshes(page, all, id)) return;
  const int state = DefiniteState(page, id, all, remembered);
  // The -1 of an undecided box is held back here, before the cast could turn it into 0xFFFF.
  if (state >= 0) page->SetPropCheck(name, static_cast<uint16_t>(state), 1);
}

void EnableControl(CWnd* page, int id, bool on) {
  if (HWND control = ::GetDlgItem(page->m_hWnd, id)) ::EnableWindow(control, on ? TRUE : FALSE);
}

namespace {

void AddPoints(GraphicRecord* g, std::initializer_list<SamplePoint> points) {
  VertexRecord* scratch = VertexNewEx(0, 0, 0);
  if (!scratch) return;
  // The pen bit is taken out of the base flags once and added per point, so a pen-down point does
  // not leak its flag into the next one.
  const uint32_t up = VertexGetFlags(scratch) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN);
  for (const SamplePoint& p : points) {
    VertexSet(scratch, p.x, p.y, 0);
    prVertexSetFlags(scratch, p.pen_down ? up | VERTEX_PEN_DOWN : up);
    GraphicVertexAdd(g, scratch);
  }
  VertexDispose(&scratch);
}

}  // namespace

GraphicRecord* NewSamplePath(AppRecord* app, int32_t method, std::initializer_list<SamplePoint> points) {
  GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (g) AddPoints(g, points);
  return g;
}

AppRecord* SheetApp(CGraphicPropertyPage* page) {
  CGraphicPropertySheet* sheet = page ? page->GetGraphicSheet() : nullptr;
  return sheet ? sheet->GetApp() : nullptr;
}

GraphicRecord* NewKindSample(AppRecord* app, const char* kind, std::initializer_list<SamplePoint> points) {
  // Without an application the kind name cannot be resolved, and the sample gets method 0. Marking
  // it dirty afterwards asks for a regeneration from the points just added.
  GraphicRecord* g = NewSamplePath(app, app ? RegenMethodFromName(app, kind) : 0, points);
  if (g) GraphicSetDirty(g, 1);
  return g;
}

void AddExtentsPoints(AppRecord* app, GraphicRecord* parent, std::initializer_list<SamplePoint> points) {
  if (!parent) return;
  if (GraphicRecord* child = NewSamplePath(app, 0, points)) GraphicAdd(parent, child);
}

void AddFilledSquare(AppRecord* app, GraphicRecord* parent, double x, double y, double side, int32_t colour) {
  if (!parent) return;
  // x and y are the centre: a side of 2 at (5, 5) gives corners from 4 to 6. Only three edges are
  // drawn by points, and closing the path supplies the fourth.
  const double h = side / 2;
  GraphicRecord* square =
      NewSamplePath(app, 0, {{x - h, y - h, false}, {x + h, y - h, true}, {x + h, y + h, true}, {x - h, y + h, true}});
  if (!square) return;
  GraphicSetClosed(square, 1);
  GraphicSetPenColor(square, colour);
  GraphicSetBrushStyle(square, 1);
  GraphicSetBrushColor(square, colour);
  GraphicAdd(parent, square);
}

int32_t SelectionPenColour(CGraphicPropertyPage* page) {
  // The start value serves as a marker: if it is still there after the call, no colour was
  // delivered and 0 is used.
  UINT colour = 0xFFFFFFFFu;
  page->GetPropText("PenColor", &colour);
  return colour == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(colour);
}

BOOL ActivateInSelectionColour(CGraphicPropertyPage* page, BOOL active) {
  // The colour is fetched at each activation, so the preview follows a change made while another
  // page was in front.
  if (active && page->m_pPreviewGraphic) GraphicSetPenColor(page->m_pPreviewGraphic, SelectionPenColour(page));
  return active;
}

}  // namespace qv::regen

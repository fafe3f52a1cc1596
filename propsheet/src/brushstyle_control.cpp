// CBrushStyleControlC and CBrushStyleControlL: the brush-style pickers,
// each item a closed sample outline filled by the engine in the item's
// style.
#include <cmath>
#include <cstring>
#include <vector>

#include "modlx40.h"
#include "picker_internal.h"

using namespace qv::propsheet;

namespace {

// The outline in four strokes with two invisible corner points; w and W
// are the inner and outer right edges.
std::vector<SamplePoint> Outline(double w, double big_w) {
  // FitSample changes the points at indexes 4 to 7 by position, so the order here and the numbers
  // there must change together. The points (0, 1) and (W, 0) lie just outside the strokes, at
  // opposite corners, and each is followed by a move back to the stroke's end.
  return {{0.01, 0.01, true}, {0.01, 0.99, true}, {0, 1, false},     {0.01, 0.99, false}, {w, 0.99, true},
          {w, 0.01, true},    {big_w, 0, false},  {w, 0.01, false}, {0.01, 0.01, true}};
}

// Each item's text carries its key as well as its name, and painting reads the key back from
// there. The first item has key 0 and the engine's word for none; the table's styles follow in the
// order NamedEntries gives.
void FillBrushes(CWnd& control, bool list, TableRecord* table) {
  char text[kPickerItemBuffer];
  auto add = [&](const char* t) {
    control.SendMessage(list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  };
  MakeItemText(0, EngineString(kStringNone).c_str(), text);
  add(text);
  for (const NamedEntry& e : NamedEntries(table)) {
    MakeItemText(e.id, e.name.c_str(), text);
    add(text);
  }
}

// Measures the sample as it is now, so a combo sample must already have been fitted to its item.
double SampleWidth(GraphicRecord* sample) {
  float box[6];
  ExtentsGetBounds(GraphicGetExtentsSel(sample, 0), box);
  return static_cast<double>(box[1]) - static_cast<double>(box[0]);
}

// The brush scale that fits the pattern's combined line spacing 13 1/3
// times (combo) or 20 times (list) across the sample.
double BrushScale(TableRecord* table, int16_t style, GraphicRecord* sample, bool list) {
  // Unless both low flag bits are set, the style is drawn at scale 1.
  if ((BrushStyleGetFlags(table, style) & 3) != 3) return 1.0;
  double sum = 0;
  BrushPatternRecord* it = nullptr;
  for (BrushPatternRecord* line = BrushStyleGetFirstPattern(table, style, &it); line;
       line = BrushStyleGetNextPattern(table, style, &it)) {
    double spacing = 0;
    BrushPatternGetData(line, nullptr, nullptr, nullptr, nullptr, &spacing, nullptr, nullptr);
    // Spacings combine as 1 / sqrt(sum of 1 / s²): 3 and 4 give 1 / sqrt(1/9 + 1/16) = 2.4. A
    // spacing of almost zero is left out because it would divide by zero.
    if (std::fabs(spacing) > 1e-7) sum += 1 / (spacing * spacing);
  }
  // Reached with no usable line, or with spacings so large (a single one above about 3162) that
  // the sum vanishes.
  if (sum <= 1e-7) return 1.0;
  const double h = 1 / std::sqrt(sum);
  // With a combined spacing of 0.5, a list sample 4 wide gets 4 / 10 = 0.4, and a combo sample 2
  // wide gets 2 / 6.67 = 0.3.
  const double across = list ? h * 20 : h * 2.0 / 3.0 * 20;
  return std::fabs(SampleWidth(sample) / across);
}

// What one paint needs from either picker. The pointers are borrowed from the control, and
// `current` is the key shown when the draw request names no item.
struct BrushPaint {
  GraphicRecord* sample;
  Viewport* viewport;
  TableRecord* table;
  uint32_t current;
  bool list;
};

// The shape depends only on the item and the kind of picker, so drawing it again in the window
// colour removes a highlight without repainting the sample.
void BrushSelectionFrame(CDC& dc, const RECT& item, bool list, COLORREF colour) {
  CRect inner(item);
  inner.DeflateRect(1, 1);
  if (list) {
    FrameOutline(dc, inner, 1, colour);
    CRect outer(item);
    outer.InflateRect(1, 1);
    FrameOutline(dc, outer, 1, colour);
  } else {
    CRect wide(inner);
    wide.right += 1;
    wide.bottom += 2;
    FrameOutline(dc, wide, 2, colour);
  }
}

// Combo samples take the item's proportions: the fifth to eighth points
// move to 0.99r, 0.99r, r, 0.99r.
void FitSample(GraphicRecord* sample, const RECT& item) {
  // An item of 104 by 24 pixels gives w = 100, h = 20 and r = 5, so the four x values become 4.95,
  // 4.95, 5 and 4.95. A height of exactly 4 would divide by zero, hence the small substitute.
  const double w = (item.right - item.left) - 4;
  double h = (item.bottom - item.top) - 4;
  if (h == 0) h = 0.01;
  const double r = w / h;
  const double xs[4] = {0.99 * r, 0.99 * r, r, 0.99 * r};
  // Only x changes; y and z are kept, and a vertex that is not there is passed over.
  for (int i = 0; i < 4; ++i)
    if (VertexRecord* v = GraphicVertexAt(sample, 4 + i)) VertexSet(v, xs[i], VertexGetY(v), VertexGetZ(v));
}

// Paints in layers: background, then the word for none or the filled sample, then the selection
// frame and the focus rectangle. The indeterminate and by-layer keys get no content, only the
// background.
void PaintBrush(CDC& dc, const DRAWITEMSTRUCT& draw, const BrushPaint& p, uint32_t key, const char* name) {
  // A left edge above 0 is taken as the closed combo's own field; rows of a list start at 0.
  const bool face = draw.rcItem.left > 0;
  const CRect item(draw.rcItem);
  CRect back(item);
  // The field's background reaches 2 pixels further on each side to cover the margin around it.
  if (face) back.InflateRect(2, 2);
  dc.FillSolidRect(&back, GetSysColor(COLOR_WINDOW));
  (void)name;
  if (key == PICKER_KEY_NONE) {
    const std::string none = EngineString(kStringNone);
    FrameOutline(dc, item, 1, RGB(0, 0, 0));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.ExtTextOut(item.left + 4, item.top + 1, ETO_CLIPPED, &item, none.c_str(), static_cast<UINT>(none.size()),
                  nullptr);
  } else if (key != PICKER_KEY_INDETERMINATE && key != PICKER_KEY_BY_LAYER) {
    if (!p.table) return;
    if (p.sample) {
      // Fitting comes before BrushScale, which measures the sample's width. The list's sample
      // keeps its fixed shape.
      if (!p.list) FitSample(p.sample, item);
      const auto style = static_cast<int16_t>(key);
      const double scale = BrushScale(p.table, style, p.sample, p.list);
      // One sample serves all items of a control, so colour, style and scale are set anew for each
      // item painted.
      GraphicSetBrushColor(p.sample, 0);
      GraphicSetBrushStyle(p.sample, style);
      GraphicSetBrushScale(p.sample, scale);
      GraphicSetDirty(p.sample, 1);
      DrawSample(p.sample, p.viewport, dc.m_hDC, item);
    }
  }
  if (draw.itemState & ODS_SELECTED) BrushSelectionFrame(dc, item, p.list, GetSysColor(COLOR_HIGHLIGHT));
  if (!face && (draw.itemState & ODS_FOCUS)) dc.DrawFocusRect(&item);
}

// Both pickers' DrawItem end here; `item_id` supplies the way to read a key from a combo or a
// list. The device context belongs to the caller, so it is restored and detached before `dc` is
// destroyed.
void DrawBrushItem(CWnd& control, const DRAWITEMSTRUCT& draw, const BrushPaint& p,
                   uint32_t (*item_id)(CWnd&, int, char*)) {
  CDC dc;
  dc.Attach(draw.hDC);
  const int saved = dc.SaveDC();
  const bool face = draw.rcItem.left > 0;
  // When only the selection or focus of a row changes, the sample is not filled again.
  if (!face && !(draw.itemAction & ODA_DRAWENTIRE)) {
    if (draw.itemAction & ODA_SELECT) {
      const bool selected = (draw.itemState & ODS_SELECTED) != 0;
      BrushSelectionFrame(dc, draw.rcItem, p.list, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    } else if (draw.itemAction & ODA_FOCUS) {
      // DrawFocusRect inverts pixels, so the same call both shows and removes the rectangle.
      dc.DrawFocusRect(&draw.rcItem);
    }
  } else {
    char name[kPickerItemBuffer] = "";
    // An item number of -1 means nothing is selected, and the key of the last fill is shown
    // instead.
    const uint32_t key = static_cast<int>(draw.itemID) == -1 ? p.current : item_id(control, static_cast<int>(draw.itemID), name);
    PaintBrush(dc, draw, p, key, name);
  }
  dc.RestoreDC(saved);
  dc.Detach();
}

// The cast holds only because the combo's DrawItem is what passes this function; ListItemID is its
// partner for lists.
uint32_t ComboItemID(CWnd& control, int index, char* buffer) {
  return static_cast<CComboControl&>(control).GetItemID(index, buffer);
}

uint32_t ListItemID(CWnd& control, int index, char* buffer) {
  return static_cast<CListControl&>(control).GetItemID(index, buffer);
}

}  // namespace

// ---- the combo ----

IMPLEMENT_DYNCREATE(CBrushStyleControlC, CComboControl)

CBrushStyleControlC::CBrushStyleControlC() : CComboControl(32007), m_pSample(nullptr), m_pViewport(nullptr) {}

CBrushStyleControlC::CBrushStyleControlC(HWND window)
    : CComboControl(32007, window), m_pSample(nullptr), m_pViewport(nullptr) {}

CBrushStyleControlC::~CBrushStyleControlC() {
  // The object is already being destroyed when its window goes, so automatic deletion is switched
  // off first. The sample and viewport are released last, so that a paint during DestroyWindow
  // still finds them.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  DisposeSample(&m_pSample, &m_pViewport);
}

int CBrushStyleControlC::OnPickerCreate() {
  // Made only when missing, so a second call keeps the existing sample. The width of 1 is
  // provisional, as FitSample reshapes it at each paint.
  if (!m_pSample) m_pSample = MakeSample(Outline(0.99, 1), true);
  if (!m_pViewport) m_pViewport = ViewportNewEx();
  return 0;
}

void CBrushStyleControlC::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CBrushStyleControlC::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // An empty combo asked to show by-layer stays empty; in other cases the contents are rebuilt.
  if (m_nCurrent == PICKER_KEY_BY_LAYER && GetCount() == 0) return;
  ResetContent();
  if (!m_pTable) return;
  AttachSample(m_pSample, m_pViewport, m_pTable);
  FillBrushes(*this, false, m_pTable);
  SelectKey(m_nCurrent);
}

void CBrushStyleControlC::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  // Only the closed field can be skipped; rows of the open list are painted regardless.
  if (draw->rcItem.left > 0 && SkipUnarmedPaint()) return;
  DrawBrushItem(*this, *draw, BrushPaint{m_pSample, m_pViewport, m_pTable, m_nCurrent, false}, &ComboItemID);
}

// ---- the list ----

IMPLEMENT_DYNCREATE(CBrushStyleControlL, CListControl)

CBrushStyleControlL::CBrushStyleControlL() : CListControl(32024), m_pSample(nullptr), m_pViewport(nullptr) {
  m_nFixedHeight = 136;
  m_nKind = 2;
}

CBrushStyleControlL::CBrushStyleControlL(HWND window)
    : CListControl(32024, window), m_pSample(nullptr), m_pViewport(nullptr) {
  m_nFixedHeight = 136;
  m_nKind = 2;
}

CBrushStyleControlL::~CBrushStyleControlL() {
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  DisposeSample(&m_pSample, &m_pViewport);
}

int CBrushStyleControlL::OnPickerCreate() {
  // This outline is about four times as wide as high and is not refitted when painted, unlike the
  // combo's.
  if (!m_pSample) m_pSample = MakeSample(Outline(3.99, 4.02), true);
  if (!m_pViewport) m_pViewport = ViewportNewEx();
  return 0;
}

void CBrushStyleControlL::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (!measure) return;
  RECT client{0, 0, 0, 0};
  if (m_hWnd) GetClientRect(&client);
  // Rows are 30 percent of the client width, rounded down: 200 pixels give 60. Without a window
  // the result is 0.
  measure->itemHeight = static_cast<UINT>(((client.right - client.left) * 30) / 100);
}

void CBrushStyleControlL::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // The list is rebuilt at each fill, with no exception for by-layer as in the combo.
  ResetContent();
  if (!m_pTable) return;
  AttachSample(m_pSample, m_pViewport, m_pTable);
  FillBrushes(*this, true, m_pTable);
  SelectKey(m_nCurrent);
}

void CBrushStyleControlL::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  DrawBrushItem(*this, *draw, BrushPaint{m_pSample, m_pViewport, m_pTable, m_nCurrent, true}, &ListItemID);
}

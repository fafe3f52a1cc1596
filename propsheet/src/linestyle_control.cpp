// CLineStyleControlC and CLineStyleControlL: the line-style pickers, each
// item a sample line drawn by the engine in the item's style.
#include <cmath>
#include <cstring>
#include <vector>

#include "modlx40.h"
#include "picker_internal.h"

using namespace qv::propsheet;

namespace {

// Fills a combo and a list with line styles and paints the items as sample lines, except By Layer
// and By Block, which appear as text. OnPickerCreate makes one sample graphic and one viewport for
// the control, FillFromTable attaches them to the table and adds the items, and DrawItem passes
// them to the shared PaintStyle. Since the items of a control share its sample, the pen style and
// scale must be set on it directly before each drawing. Two construction style names, matched
// exactly, are left out of the choice.
bool HiddenStyle(const std::string& name) { return name == "$CONSTRUCTION" || name == "$AUXILIARY"; }

// Combo and list take different message numbers for adding a string, so the flag must match the
// control. The key is written into the item text by MakeItemText, which lets painting and
// selection find it again. A nonzero option adds the two entries that are not in the table.
void FillStyles(CWnd& control, bool list, TableRecord* table, int option) {
  char text[kPickerItemBuffer];
  auto add = [&](const char* t) {
    control.SendMessage(list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  };
  for (const NamedEntry& e : NamedEntries(table)) {
    if (HiddenStyle(e.name)) continue;
    MakeItemText(e.id, e.name.c_str(), text);
    add(text);
  }
  if (option) {
    MakeItemText(PICKER_KEY_BY_LAYER, EngineString(kStringByLayer).c_str(), text);
    add(text);
    MakeItemText(PICKER_KEY_BY_BLOCK, EngineString(kStringByBlock).c_str(), text);
    add(text);
  }
}

// The dash scale that draws the first gap a fifteenth of the sample long.
double DashScale(TableRecord* table, int16_t style, GraphicRecord* sample) {
  const uint16_t count = LineStyleGetDLItems(table, style);
  // A pattern of at most one item has no gap to fit, so the scale stays 1.
  if (count <= 1) return 1.0;
  std::vector<double> items(count, 0.0);
  const int32_t got = LineStyleGetPattern(table, style, items.data());
  // Used when the pattern has no gap of usable size; it also keeps the division below away from
  // zero.
  double g = 2.5;
  // Negative items are the gaps. For a pattern 0.5, -0.25 the divisor is 3.75; a sample 15 long
  // then gets scale 4, which draws the gap 1 long.
  for (int32_t i = 0; i < got && i < count; ++i) {
    if (items[static_cast<size_t>(i)] < 0 && std::fabs(items[static_cast<size_t>(i)]) * 15 > 1e-7) {
      g = std::fabs(items[static_cast<size_t>(i)]) * 15;
      break;
    }
  }
  float box[6];
  ExtentsGetBounds(GraphicGetExtentsSel(sample, 0), box);
  return (static_cast<double>(box[1]) - static_cast<double>(box[0])) / g;
}

// Borrowed pointers and settings of one control, put together for a single paint call. The current
// key stands in when the draw request names no item, and list selects the wider text margins.
struct StylePaint {
  GraphicRecord* sample;
  Viewport* viewport;
  TableRecord* table;
  uint32_t current;
  bool list;
};

// The unselected case draws the same frame in the window colour, which wipes out the earlier
// highlight without drawing the sample line again.
void SelectionFrame(CDC& dc, const RECT& item, bool selected) {
  CRect r(item);
  r.DeflateRect(1, 1);
  FrameOutline(dc, r, 2, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
}

// Combo and list have separate base classes, so the item lookup comes in as a function and the
// rest is shared. Background comes first, then text or sample, then the selection and focus marks
// on top.
void PaintStyle(CWnd& control, CDC& dc, const DRAWITEMSTRUCT& draw, const StylePaint& p,
                uint32_t (*item_id)(CWnd&, int, char*)) {
  const bool face = draw.rcItem.left > 0;
  const CRect item(draw.rcItem);
  CRect back(item);
  // The combo's field gets a background 2 pixels wider on each side than the item rectangle.
  if (face) back.InflateRect(2, 2);
  dc.FillSolidRect(&back, GetSysColor(COLOR_WINDOW));

  char name[kPickerItemBuffer] = "";
  uint32_t key;
  bool have_name = true;
  // No item is selected: the current key is painted, and without a name By Layer and By Block
  // leave the field blank.
  if (static_cast<int>(draw.itemID) == -1) {
    key = p.current;
    have_name = false;
  } else {
    key = item_id(control, static_cast<int>(draw.itemID), name);
  }
  if (key == PICKER_KEY_BY_LAYER || key == PICKER_KEY_BY_BLOCK) {
    if (have_name) {
      CRect frame(item);
      if (p.list) frame.DeflateRect(2, 2);
      FrameOutline(dc, frame, 1, RGB(0, 0, 0));
      dc.SetTextColor(RGB(0, 0, 0));
      dc.SetBkMode(TRANSPARENT);
      const int x = item.left + (p.list ? 6 : 4), y = item.top + (p.list ? 4 : 1);
      dc.ExtTextOut(x, y, ETO_CLIPPED, &item, name, static_cast<UINT>(std::strlen(name)), nullptr);
    }
  } else if (key != PICKER_KEY_NONE && key != PICKER_KEY_INDETERMINATE && p.table) {
    // Without a sample the background remains, and the selection marks below are still drawn.
    if (p.sample) {
      const auto style = static_cast<int16_t>(key);
      GraphicSetPenStyle(p.sample, style);
      GraphicSetPenScale(p.sample, DashScale(p.table, style, p.sample));
      DrawSample(p.sample, p.viewport, dc.m_hDC, item);
    }
  } else if (!p.table && key != PICKER_KEY_NONE && key != PICKER_KEY_INDETERMINATE) {
    // Leaves before the selection and focus marks, unlike the other blank cases.
    return;  // no table: the background only
  }
  // No frame is needed for the unselected case, as the background was just filled.
  if (draw.itemState & ODS_SELECTED) SelectionFrame(dc, item, true);
  if (!face && (draw.itemState & ODS_FOCUS)) dc.DrawFocusRect(&item);
}

uint32_t ComboItemID(CWnd& control, int index, char* buffer) {
  // The cast is unchecked: the function may be passed along only with a CComboControl.
  return static_cast<CComboControl&>(control).GetItemID(index, buffer);
}

uint32_t ListItemID(CWnd& control, int index, char* buffer) {
  // The counterpart for the list, with the same condition: the control must be a CListControl.
  return static_cast<CListControl&>(control).GetItemID(index, buffer);
}

}  // namespace

// ---- the combo ----

IMPLEMENT_DYNCREATE(CLineStyleControlC, CComboControl)

CLineStyleControlC::CLineStyleControlC(int option)
    : CComboControl(32004), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option) {}

CLineStyleControlC::CLineStyleControlC(HWND window, int option)
    : CComboControl(32004, window), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option) {}

// The window goes first, because painting it uses the sample and the viewport that are disposed of
// last.
CLineStyleControlC::~CLineStyleControlC() {
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  DisposeSample(&m_pSample, &m_pViewport);
}

int CLineStyleControlC::OnPickerCreate() {
  if (!m_pSample) {
    RECT r;
    GetWindowRect(&r);
    // Integer arithmetic until the assignment: widths of 200 and 210 pixels both give 10, and the
    // line runs from 0.1 to 9.9.
    const double a = ((r.right - r.left) * 16) / 320;
    m_pSample = MakeSample({{0.01 * a, 0.5, false}, {0.99 * a, 0.5, true}}, false);
    if (m_pSample) GraphicSetScaleSystem(m_pSample, 0);
  }
  if (!m_pViewport) m_pViewport = ViewportNewEx();
  return 0;
}

void CLineStyleControlC::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CLineStyleControlC::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // Key 0 on an empty combo adds no items; the request is already stored by then.
  if (m_nCurrent == 0 && GetCount() == 0) return;
  // Emptied before the table is tested, so a request without a table clears the combo.
  ResetContent();
  if (!m_pTable) return;
  // The sample is tied to the table before items exist that could be painted with it.
  AttachSample(m_pSample, m_pViewport, m_pTable);
  FillStyles(*this, false, m_pTable, m_nOption);
  SelectKey(m_nCurrent);
}

void CLineStyleControlC::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  const bool face = draw->rcItem.left > 0;
  if (face && SkipUnarmedPaint()) return;
  CDC dc;
  dc.Attach(draw->hDC);
  // PaintStyle changes the text colour and background mode; the saved state undoes this before the
  // context goes back.
  const int saved = dc.SaveDC();
  // A list row whose selection or focus alone changed keeps its sample line and gets just the new
  // mark.
  if (!face && !(draw->itemAction & ODA_DRAWENTIRE)) {
    if (draw->itemAction & ODA_SELECT) SelectionFrame(dc, draw->rcItem, (draw->itemState & ODS_SELECTED) != 0);
    else if (draw->itemAction & ODA_FOCUS) dc.DrawFocusRect(&draw->rcItem);
  } else {
    PaintStyle(*this, dc, *draw, StylePaint{m_pSample, m_pViewport, m_pTable, m_nCurrent, false}, &ComboItemID);
  }
  dc.RestoreDC(saved);
  dc.Detach();
}

// ---- the list ----

IMPLEMENT_DYNCREATE(CLineStyleControlL, CListControl)

CLineStyleControlL::CLineStyleControlL(int option)
    : CListControl(32021), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option) {
  // Replaces the height set by the base constructor; OnInitialUpdate applies it to the window.
  m_nFixedHeight = 136;
  m_nKind = 1;
}

CLineStyleControlL::CLineStyleControlL(HWND window, int option)
    : CListControl(32021, window), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option) {
  m_nFixedHeight = 136;
  m_nKind = 1;
}

CLineStyleControlL::~CLineStyleControlL() {
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  DisposeSample(&m_pSample, &m_pViewport);
}

int CLineStyleControlL::OnPickerCreate() {
  if (!m_pSample) {
    RECT r;
    GetWindowRect(&r);
    // Again integer arithmetic: 136 pixels give 20. The points (0,0) and (b,1) are added to the
    // line, which itself runs from 1 to 99 percent of b.
    const double b = ((r.right - r.left) * 20) / 136;
    m_pSample = MakeSample({{0, 0, true}, {0.01 * b, 0.5, false}, {0.99 * b, 0.5, true}, {b, 1, false}}, false);
    if (m_pSample) GraphicSetScaleSystem(m_pSample, 0);
  }
  if (!m_pViewport) m_pViewport = ViewportNewEx();
  return 0;
}

void CLineStyleControlL::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  // A fixed row height, independent of the font, unlike the combo's.
  if (measure) measure->itemHeight = 22;
}

void CLineStyleControlL::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // Unlike the combo, the list has no shortcut for key 0 and is refilled at each request.
  ResetContent();
  if (!m_pTable) return;
  AttachSample(m_pSample, m_pViewport, m_pTable);
  FillStyles(*this, true, m_pTable, m_nOption);
  SelectKey(m_nCurrent);
}

void CLineStyleControlL::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  CDC dc;
  dc.Attach(draw->hDC);
  const int saved = dc.SaveDC();
  // Partial updates touch just the frame or the focus rectangle, as in the combo.
  if (draw->rcItem.left <= 0 && !(draw->itemAction & ODA_DRAWENTIRE)) {
    if (draw->itemAction & ODA_SELECT) SelectionFrame(dc, draw->rcItem, (draw->itemState & ODS_SELECTED) != 0);
    else if (draw->itemAction & ODA_FOCUS) dc.DrawFocusRect(&draw->rcItem);
  } else {
    PaintStyle(*this, dc, *draw, StylePaint{m_pSample, m_pViewport, m_pTable, m_nCurrent, true}, &ListItemID);
  }
  dc.RestoreDC(saved);
  dc.Detach();
}

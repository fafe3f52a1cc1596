// CPenWidthControl: the pen-width picker (the width 0, the INI file's
// widths for the paper unit, and a given width), in the drawing's units or
// as device widths shown in the paper unit.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "picker_internal.h"
#include "profile_values.h"
#include "propsheet/text_pickers.h"

using namespace qv::propsheet;

namespace {
constexpr int kPenWidthId = 32028;
constexpr int kTextChars = 256;
}  // namespace

IMPLEMENT_DYNCREATE(CPenWidthControl, CComboControl)

CPenWidthControl::CPenWidthControl(int option)
    : CComboControl(kPenWidthId), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option),
      m_nUnitKind(kPenWidthDevice) {}

CPenWidthControl::CPenWidthControl(HWND window, int option)
    : CComboControl(kPenWidthId, window), m_pSample(nullptr), m_pViewport(nullptr), m_nOption(option),
      m_nUnitKind(kPenWidthDevice) {}

CPenWidthControl::~CPenWidthControl() {
  // Cleared before DestroyWindow: an object that deleted itself at the end of its window's life
  // would be freed while already in its destructor.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  DisposeSample(&m_pSample, &m_pViewport);
}

void CPenWidthControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CPenWidthControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || SkipUnarmedPaint()) return;
  PaintTextItem(*this, *draw, m_nCurrent, BlankPaint::kWhite);
}

// Rebuilds the list for the request: the unit kind is taken from the width's sign, then come the
// zero width, the presets and, if a value is to be shown, the width itself.
void CPenWidthControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // With the flag at 0 and the list still empty there is nothing to show or replace, so the fill
  // ends here.
  if (m_nCurrent == 0 && GetCount() == 0) return;
  ResetContent();
  if (!m_pTable) return;
  auto* drawing = static_cast<DrawingRecord*>(TableGetOwner(m_pTable));

  // The sign of the width chooses the unit kind; +-FLT_MIN stands for 0.
  float width = request->value.number;
  uint32_t bits;
  std::memcpy(&bits, &width, sizeof bits);
  // Works on the bits because a float comparison cannot tell +0 from -0. A width of -0.5 gives 0.5
  // in device units, 0.5 stays in drawing units, and -FLT_MIN gives a device width of 0. Plain +0
  // keeps the current kind, while -0 chooses drawing units.
  if (bits != 0) {
    m_nUnitKind = (bits & 0x80000000u) && bits != 0x80000000u ? kPenWidthDevice : kPenWidthDrawing;
    width = std::fabs(width);
    if (width == FLT_MIN) width = 0.0f;
    // Changes the caller's request: afterwards it holds the width without its sign, so the unit
    // kind can no longer be read from it.
    const_cast<TableFillRequest*>(request)->value.number = width;
  }

  char text[kTextChars];
  TableRecord* variables = DrawingVariables(drawing);
  AppRecord* app = DrawingGetApp(drawing);
  if (app && variables) {
    if (PenWidthToText(drawing, m_nUnitKind, 0.0, text, kTextChars)) AddString(text);
    ProfileValueList list;
    double listed = 0;  // an item that does not read keeps the previous width
    for (const char* item = list.First(app, variables, kPenWidthsSection, kVarPaperUnit3); item; item = list.Next()) {
      PenWidthFromText(drawing, m_nUnitKind, item, &listed);
      // Each preset is formatted again from its parsed width, so two spellings that give the same
      // text appear once.
      if (PenWidthToText(drawing, m_nUnitKind, listed, text, kTextChars) && FindStringExact(-1, text) == CB_ERR)
        AddString(text);
    }
  }
  // A width missing from the presets is added at this point. A flag of 0 or 0xFFFF, or a width
  // that cannot be formatted, leaves nothing selected.
  if (ShowsValue(m_nCurrent) && PenWidthToText(drawing, m_nUnitKind, width, text, kTextChars)) {
    int index = FindStringExact(-1, text);
    if (index == CB_ERR) {
      index = AddString(text);
      SetWindowText(text);
    }
    SetCurSel(index);
  } else {
    SetCurSel(-1);
  }
}

// Parses the selected item in the current unit kind; text typed without a selection is not
// considered. The result 0.0 also stands for no selection and for unreadable text, and the unit
// kind is not part of it.
double CPenWidthControl::GetPenWidth() {
  const int index = m_hWnd ? GetCurSel() : CB_ERR;
  std::string text;
  if (index < 0 || !ComboItemText(m_hWnd, index, &text)) return 0.0;
  auto* drawing = m_pTable ? static_cast<DrawingRecord*>(TableGetOwner(m_pTable)) : nullptr;
  double width = 0;
  return PenWidthFromText(drawing, m_nUnitKind, text.c_str(), &width) ? width : 0.0;
}

// CLinePage: the pen of the edited graphics (colour, width and how it is
// measured, dash scale, line style, alignment) with a rectangle drawn in
// it as the sample; and the helpers the stock pages share.
#include <cmath>
#include <cstring>

#include "exchange_internal.h"
#include "mfc/prompts.h"
#include "modlx40.h"
#include "picker_internal.h"
#include "profile_values.h"
#include "propsheet/graphic_pages.h"
#include "stock_page_parts.h"
#include "win/controls.h"

namespace attrsheet {

DrawingRecord* ActiveDrawing() { return AppGetActiveDrawing(AppGetCurrentApp()); }

// The text is cleared when the load returns zero or less, so callers get an empty string rather
// than whatever the call left in the buffer and can pass the result on without a check.
std::string EngineString(UINT id) {
  char text[64] = "";
  if (MODLXLoadString(id, text, sizeof text) <= 0) text[0] = '\0';
  return text;
}

// The last text written is kept in *shown and compared first, so the static control is set again
// only when the name changes. Another writer to the same control would have to update *shown as
// well, or a later call could take the stale text for current and skip the write.
void ShowStyleName(CWnd* page, int static_id, CString* shown, const std::string& name) {
  if (name == static_cast<LPCSTR>(*shown)) return;
  *shown = name.c_str();
  page->SetDlgItemText(static_id, *shown);
}

// Resolves a three-state check box for the preview. States 0 and 1 are remembered in
// *last_definite and returned. With `all` set, a mixed state is returned as it is and the
// remembered one is left alone.
int DefiniteCheck(CWnd* page, int id, int state, BOOL all, int* last_definite) {
  if (state == 0 || state == 1) {
    *last_definite = state;
  } else if (!all) {
    // A click that lands on the mixed state becomes the opposite of the last definite one. With 1
    // remembered, a box that moves on to 2 is set back to 0, so clicking toggles between on and
    // off.
    state = *last_definite ? 0 : 1;
    *last_definite = state;
    ::SendDlgItemMessage(page->m_hWnd, id, BM_SETCHECK, static_cast<WPARAM>(state), 0);
  }
  return state;
}

}  // namespace attrsheet

using namespace attrsheet;
using qv::propsheet::PenWidthFromText;
using qv::propsheet::PenWidthToText;

namespace {

constexpr int kWidth = 103, kDashScale = 104, kScaleSystem = 109, kAlignment = 110, kStyleName = 112;
constexpr int kLineStyles = 32021, kPenColours = 32005;
// Marks a unit kind that is not the same throughout. It fits the 8-bit m_nUnitKind;
// m_nScaleSystem, which goes through the property exchange, uses 0xFFFF for the same thing.
constexpr uint8_t kMixedKind = 255;
constexpr uint32_t kPreviewMark = 0x10000;

// Searches the whole list for an item equal to the text, ignoring case. *at gets its index, or a
// negative value when there is none, and callers use that index for the selection.
bool SameText(HWND combo, const char* text, LRESULT* at) {
  *at = ::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  return *at >= 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CLinePage, CGraphicPropertyPage)

BEGIN_MESSAGE_MAP(CLinePage, CGraphicPropertyPage)
  ON_CBN_SELCHANGE(kWidth, OnSelChangePenWidth)
  ON_CBN_SELCHANGE(kScaleSystem, OnSelChangeScaleSystem)
END_MESSAGE_MAP()

CLinePage::CLinePage() : CGraphicPropertyPage(29001, 0), m_pLineStyles(LineStyleGetHandle(ActiveDrawing())) {}
CLinePage::~CLinePage() = default;

// The list of unit kinds is filled before the base class call, so its entries exist by the time a
// load exchange started from there selects one of them by index.
BOOL CLinePage::OnInitDialog() {
  if (m_hWnd)
    if (CWnd* kinds = GetDlgItem(kScaleSystem)) {
      // The order counts: DDX_CBScaleSystem reads index 0 as kind 0 and index 1 as kind 2. Sorting
      // the list or adding an entry in front would swap the kinds.
      for (UINT id : {28768u, 28767u}) kinds->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EngineString(id).c_str()));
    }
  return CGraphicPropertyPage::OnInitDialog();
}

// The unit kind is exchanged before the width because the width's text is formatted and parsed in
// m_nUnitKind. In the same way the preset widths go into the list before the current width is
// selected in it.
void CLinePage::DoDataExchange(CDataExchange* dx) {
  DrawingRecord* drawing = ActiveDrawing();
  m_nScaleSystem = m_nUnitKind == kMixedKind ? 0xFFFF : m_nUnitKind;
  DDP_Text(dx, kScaleSystem, m_nScaleSystem, "ScaleSystem");
  m_nUnitKind = m_nScaleSystem == 0xFFFF ? kMixedKind : static_cast<uint8_t>(m_nScaleSystem);
  // On saving this replaces m_nUnitKind with the kind selected in the list, and the width exchange
  // further down then parses its text in that kind.
  DDX_CBScaleSystem(1, dx, kScaleSystem, m_nUnitKind);
  // The queued write takes the kind the list shows now.
  m_nScaleSystem = m_nUnitKind == kMixedKind ? 0xFFFF : m_nUnitKind;

  DDP_Text(dx, kPenColours, m_nPenColor, "PenColor");
  DDX_CBTableColor(1, dx, kPenColours, m_nPenColor);

  FillPenWidths(dx, kWidth, drawing, m_nUnitKind);
  DDP_Text(dx, kWidth, m_dPenWidth, "PenWidth");
  DDX_CBPenWidth(1, dx, kWidth, m_dPenWidth, m_nUnitKind, drawing);
  const double huge = HUGE_VAL;
  // HUGE_VAL means there is no single width, and DDX_CBPenWidth shows it as an empty box. It lies
  // above the upper limit, so the range check is left out for it. The dash scale below follows the
  // same rule.
  if (DoubleVsDouble(&m_dPenWidth, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dPenWidth, 0, 1e38);

  DDP_Text(dx, kDashScale, m_dPenScale, "PenScale");
  DDX_TextMixed(1, dx, kDashScale, m_dPenScale);
  if (DoubleVsDouble(&m_dPenScale, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dPenScale, 1e-7, 1e7);

  DDP_Text(dx, kLineStyles, m_nPenStyle, "PenStyle");
  DDX_ConvertLStyle(1, dx, m_nPenStyle);

  DDP_Check(dx, kAlignment, m_nAlignment, "PenAlignment");
  DDX_Check(1, dx, kAlignment, m_nAlignment);

  // Stays last: the writes queued by the DDP calls take the members' values as they stand here,
  // after the DDX calls have read the controls.
  DDP_PostProcessing(dx);
}

// Maps list positions to unit kinds, 0 to 0 and 1 to 2. Other kinds load as no selection, and no
// selection saves as kMixedKind, so a kind of 1, for example, would come back as 255.
int CLinePage::DDX_CBScaleSystem(int, CDataExchange* dx, int id, uint8_t& kind) {
  HWND combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    const LRESULT index = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    kind = index == 0 ? 0 : index == 1 ? 2 : kMixedKind;
  } else {
    const int index = kind == 0 ? 0 : kind == 2 ? 1 : -1;
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  return 1;
}

// Loading adds the width's text to the list if it is absent and selects it; saving parses the
// selected or typed text in the given unit kind. Calls with `report` 0 leave m_strShownWidth
// unchanged, which lets FillPenWidths use this method just to add items.
int CLinePage::DDX_CBPenWidth(int report, CDataExchange* dx, int id, double& width, int kind,
                              DrawingRecord* drawing) {
  HWND combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    std::string text;
    const auto selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    // The selected item is preferred to the edit text because the edit field still holds the old
    // text while CBN_SELCHANGE is being handled. Typed text, which has no selection, is read from
    // the window.
    if (selected < 0 || !ItemText(combo, true, selected, 255, &text)) text = WindowText(combo, 255);
    // An empty box counts as a successful read that changes nothing, so a width of HUGE_VAL stays
    // mixed when the user leaves the box blank.
    if (text.empty()) return 1;
    if (!m_strShownWidth.IsEmpty() && text == static_cast<const char*>(m_strShownWidth)) return 1;
    // Parsing goes into a copy, so text that does not read leaves the caller's width as it was.
    double read = width;
    if (!PenWidthFromText(drawing, kind, text.c_str(), &read)) return ExchangeFailed(report, dx, AFX_IDP_PARSE_REAL);
    width = read;
    return 1;
  }
  char zero[256] = "";
  LRESULT at = -1;
  // The zero width is put at the top if the list lacks it. The test matters because this branch
  // runs once for each readable preset and again for the current width.
  if (PenWidthToText(drawing, kind, 0.0, zero, sizeof zero) && zero[0] && !SameText(combo, zero, &at))
    ::SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(zero));
  if (width == HUGE_VAL) {
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SetWindowText(combo, "");
    // An empty record turns off the text comparison in the save branch, so what is typed into the
    // blank box gets parsed.
    if (report) m_strShownWidth.Empty();
    return 1;
  }
  char text[256] = "";
  if (!PenWidthToText(drawing, kind, width, text, 255) || !text[0]) return ExchangeFailed(report, dx);
  // Position -1 appends without sorting, which keeps the presets in the order of their section.
  // The index returned is the one selected next.
  if (!SameText(combo, text, &at)) at = ::SendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  if (report) m_strShownWidth = text;
  return 1;
}

// Each preset that reads is passed to DDX_CBPenWidth, which adds it if absent and also selects it.
// The last preset therefore stays selected until the caller loads the real width, so that call has
// to follow this one.
void CLinePage::FillPenWidths(CDataExchange* dx, int id, DrawingRecord* drawing, int kind) {
  if (dx->m_bSaveAndValidate || !drawing) return;
  AppRecord* app = DrawingGetApp(drawing);
  TableRecord* variables = DrawingVariables(drawing);
  if (!app || !variables) return;
  qv::propsheet::ProfileValueList presets;
  for (const char* item = presets.First(app, variables, qv::propsheet::kPenWidthsSection, qv::propsheet::kVarPaperUnit3);
       item; item = presets.Next()) {
    double width = 0;
    if (PenWidthFromText(drawing, kind, item, &width)) DDX_CBPenWidth(0, dx, id, width, kind, drawing);
  }
}

// Exchanges the style id with the list, then shows its name in the static control. Ids that stand
// for no table entry are named first; the rest are looked up in the line style table, and a
// missing table or a failed lookup gives an empty name.
int CLinePage::DDX_ConvertLStyle(int report, CDataExchange* dx, UINT& style) {
  if (!DDX_LBTableIndex(report, dx, kLineStyles, style)) return 0;
  std::string name;
  switch (style) {
    case 0: name = "Undefined"; break;
    case 0xFFFF:
    case 0xFFFFFFFFu: name = "Indeterminate"; break;
    // These two string ids are the ones picker_internal.h calls kStringByLayer and kStringByBlock.
    case 0xFFFE: name = EngineString(28761); break;
    case 0xFFFD: name = EngineString(28760); break;
    default: {
      char text[128] = "";
      if (m_pLineStyles && TableEntryGetName(m_pLineStyles, static_cast<uint16_t>(style), text, sizeof text) <= 0)
        text[0] = '\0';
      name = text;
    }
  }
  ShowStyleName(this, kStyleName, &m_strStyleName, name);
  return 1;
}

// Reads a list pick into m_dPenWidth at once, because OnSelChangeScaleSystem scales that member
// and not the text in the box.
void CLinePage::OnSelChangePenWidth() {
  CDataExchange dx(this, TRUE);
  Guarded([&] { DDX_CBPenWidth(1, &dx, kWidth, m_dPenWidth, m_nUnitKind, ActiveDrawing()); });
}

// Converts the width to the newly chosen unit kind and rebuilds the list in it. Kind 2 is measured
// in inches, the others in the drawing's linear unit. With a drawing unit of 10 mm, going from
// kind 2 to kind 0 gives 25.4 / 10 = 2.54, so a width of 1 becomes 2.54.
void CLinePage::OnSelChangeScaleSystem() {
  DrawingRecord* drawing = ActiveDrawing();
  CDataExchange save(this, TRUE);
  uint8_t kind = m_nUnitKind;
  DDX_CBScaleSystem(1, &save, kScaleSystem, kind);
  TableRecord* variables = DrawingVariables(drawing);
  // Picking the same kind again must end here, before the width is scaled.
  if (kind == m_nUnitKind || !variables) return;
  const double unit_mm = UnitsGetLinearUnitInMm(variables);
  const double mm_per_old = m_nUnitKind == 2 ? 25.4 : unit_mm;
  const double factor = kind == 2 ? mm_per_old * qv::propsheet::kInchesPerMm : mm_per_old / unit_mm;
  Guarded([&] { DDP_Text(&save, kWidth, m_dPenWidth, "PenWidth"); });
  if (m_dPenWidth != HUGE_VAL) m_dPenWidth *= factor;
  // The items are texts in the old unit, so the list is emptied. The new kind is stored before the
  // reload because the calls below format with m_nUnitKind.
  SendDlgItemMessage(kWidth, CB_RESETCONTENT, 0, 0);
  m_nUnitKind = kind;
  CDataExchange load(this, FALSE);
  Guarded([&] {
    FillPenWidths(&load, kWidth, drawing, m_nUnitKind);
    DDX_CBPenWidth(1, &load, kWidth, m_dPenWidth, m_nUnitKind, drawing);
  });
}

// The outline returns to its first point itself, since it is made as an open figure. If the frame
// of invisible points cannot be made, the sample is still returned, just without the margin.
GraphicRecord* CLinePage::CreatePreviewGraphic() {
  using qv::propsheet::SamplePoint;
  GraphicRecord* sample =
      qv::propsheet::MakeSample({{0.1, 0.2, true}, {0.1, 0.8, true}, {0.9, 0.8, true}, {0.9, 0.2, true}, {0.1, 0.2, true}}, false);
  if (!sample) return nullptr;
  // Two invisible points make the extents the unit square: a margin
  // around the rectangle.
  if (GraphicRecord* frame = qv::propsheet::MakeSample({{0, 0, false}, {1, 1, false}}, false)) {
    prGraphicSetFlags(frame, prGraphicGetFlags(frame) | kPreviewMark);
    GraphicAdd(sample, frame);
  }
  return sample;
}

// Copies control values to the sample, either for all controls or for those Refreshes picks.
// Values are read into locals, so m_dPenWidth, m_nPenStyle and the other exchanged members keep
// their values until a real exchange.
void CLinePage::SetPreviewProperties(BOOL all) {
  if (!m_pPreviewGraphic || !m_hWnd) return;
  DrawingRecord* drawing = ActiveDrawing();
  CDataExchange dx(this, TRUE);
  const int range = RangeReport(all);
  if (Refreshes(this, all, kPenColours)) {
    UINT colour = 0xFFFFFFFFu;
    if (Guarded([&] { DDX_CBTableColor(0, &dx, kPenColours, colour); })) SetPropText("PenColor", colour, 1);
  }
  if (Refreshes(this, all, kWidth)) {
    double width = m_dPenWidth;  // what the shown text stands for
    int read = 0;
    if (Guarded([&] {
          // The width reaches the sample only when it was read, is not mixed and lies in the
          // range, so half-typed text leaves the sample's last width in place.
          read = DDX_CBPenWidth(0, &dx, kWidth, width, m_nUnitKind, drawing) && width != HUGE_VAL &&
                 DDV_MinMaxDouble(range, &dx, width, 0, 1e38);
        }) &&
        read)
      SetPropText("PenWidth", width, 1);
  }
  if (Refreshes(this, all, kDashScale)) {
    double scale = 0.0;
    int read = 0;
    if (Guarded([&] {
          read = DDX_Text(0, &dx, kDashScale, scale) && scale != HUGE_VAL &&
                 DDV_MinMaxDouble(range, &dx, scale, 1e-7, 1e7);
        }) &&
        read)
      SetPropText("PenScale", scale, 1);
  }
  if (Refreshes(this, all, kLineStyles)) {
    UINT style = m_nPenStyle;
    if (Guarded([&] { DDX_ConvertLStyle(0, &dx, style); })) SetPropText("PenStyle", style, 1);
    // The dash scale is greyed for style 1. The local style starts as m_nPenStyle, so a read that
    // does not set it falls back on the last exchanged style.
    if (CWnd* scale = GetDlgItem(kDashScale)) scale->EnableWindow(style != 1);
  }
  if (Refreshes(this, all, kScaleSystem)) {
    uint8_t kind = 2;
    DDX_CBScaleSystem(0, &dx, kScaleSystem, kind);
    if (kind != kMixedKind) SetPropText("ScaleSystem", kind, 1);
  }
  if (Refreshes(this, all, kAlignment)) {
    int state = 0;
    DDX_Check(0, &dx, kAlignment, state);
    SetPropCheck("PenAlignment", DefiniteCheck(this, kAlignment, state, all, &m_nLastAlignment), 1);
  }
  // Brush style 0 leaves the rectangle unfilled, so the sample shows the pen alone.
  GraphicSetBrushStyle(m_pPreviewGraphic, 0);
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

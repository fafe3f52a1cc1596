// CBrushPage: the fill of the edited graphics (brush style, colour, hatch
// scale, angle, cross and origin, fill rule) with two overlapping squares
// drawn as one closed outline as the sample, so the fill rules differ.
#include <cmath>

#include "comctl/updown.h"
#include "exchange_internal.h"
#include "modlx40.h"
#include "picker_internal.h"
#include "propsheet/graphic_pages.h"
#include "propsheet/pickers.h"
#include "stock_page_parts.h"
#include "win/controls.h"

using namespace attrsheet;

namespace {

// Moves brush properties between the edited graphics, the page's controls and a sample graphic.
// DoDataExchange handles the properties and the members, while SetPreviewProperties reads the
// controls and writes usable values to the sample. Mixed values travel as markers, HUGE_VAL for
// numbers and all bits set for colour and style, and must be kept out of range checks and off the
// sample. The chosen style's flags, looked up in m_pBrushStyles, decide which controls are
// enabled.
constexpr int kScale = 103, kAngle = 104, kAngleSpin = 105, kStyleName = 109, kCross = 110, kWinding = 112,
              kAlternate = 113, kStyleKind = 115, kWorld = 116, kEntity = 117, kOffsetX = 118, kOffsetY = 119;
constexpr int kBrushStyles = 32024, kBrushColours = 32006;
constexpr int kHatchControls[] = {kScale, kAngle, kAngleSpin, kCross, kWorld, kEntity, kOffsetX, kOffsetY};
constexpr int kDrawModes[] = {-1, 1, 0};
constexpr UINT kBitmapText = 109, kVectorText = 110;
constexpr uint16_t kVectorFlag = 1, kStockHatchFlag = 2;
// Finite on purpose: the marker HUGE_VAL lies outside this range, which is why the checks on the
// offsets skip it.
constexpr double kLargest = 1e38;

void Enable(CWnd* page, int id, bool on) {
  // A control absent from the template is passed over.
  if (CWnd* control = page->GetDlgItem(id)) control->EnableWindow(on);
}

// The spin's upper bound in the drawing's angular system.
int AngleSpinTop(DrawingRecord* drawing) {
  // Values not listed, 3 among them, get the default bound of 6.
  switch (UnitsGetAngularSystem(DrawingVariables(drawing))) {
    case 0:
    case 1: return 359;
    case 2: return 399;
    case 4: return 89;
    default: return 6;
  }
}

// The hatch scale that shows about 20 pattern lines across the sample;
// 1 for a style without lines or of no spacing.
double PreviewScale(TableRecord* styles, uint16_t id, GraphicRecord* sample) {
  // Both low flag bits are required, so flags of 1 or 2 alone give scale 1 without reading a
  // pattern.
  if (!id || (BrushStyleGetFlags(styles, static_cast<int16_t>(id)) & 3) != 3) return 1.0;
  double sum = 0;
  BrushPatternRecord* it = nullptr;
  for (BrushPatternRecord* line = BrushStyleGetFirstPattern(styles, static_cast<int16_t>(id), &it); line;
       line = BrushStyleGetNextPattern(styles, static_cast<int16_t>(id), &it)) {
    double spacing = 0;
    double items[8] = {};
    int32_t count = 0;
    BrushPatternGetData(line, nullptr, nullptr, nullptr, nullptr, &spacing, &count, items);
    // Combines the line families by their inverse squares. Spacings 3 and 4 give 1/9 + 1/16 =
    // 25/144, hence a joint spacing of 2.4; a sample 1 wide then gets the scale 1/48. Spacings
    // near zero are skipped to avoid the division.
    if (std::fabs(spacing) > 1e-7) sum += 1.0 / (spacing * spacing);
  }
  // No family had a usable spacing, and the root below must not be divided by zero.
  if (std::fabs(sum) <= 1e-7) return 1.0;
  const double spacing = 1.0 / std::sqrt(sum);
  float box[6] = {};
  ExtentsGetBounds(GraphicGetExtentsSel(sample, 0), box);
  const double width = static_cast<double>(box[1]) - static_cast<double>(box[0]);
  const double scale = std::fabs(width / (spacing * 20));
  // An empty sample would give scale 0; that and results that aren't finite become 1.
  return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CBrushPage, CGraphicPropertyPage)

CBrushPage::CBrushPage() : CGraphicPropertyPage(29002, 0), m_pBrushStyles(BrushStyleGetHandle(ActiveDrawing())) {}
CBrushPage::~CBrushPage() = default;

BOOL CBrushPage::OnInitDialog() {
  if (m_hWnd) {
    // A control can be subclassed by this object just once, so a spin already attached is left
    // alone.
    if (!m_AngleSpin.m_hWnd) m_AngleSpin.SubclassDlgItem(kAngleSpin, this);
    if (m_AngleSpin.m_hWnd)
      m_AngleSpin.SendMessage(UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(AngleSpinTop(ActiveDrawing())), 0));
    // Applies only if the colour picker already has its own C++ object; otherwise the By Pen setup
    // is skipped.
    if (auto* colours = dynamic_cast<CColorControl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, kBrushColours)))) {
      colours->SetByPenItem(1);
      // Filled already (a host filling as the dialog starts): filled again
      // from the application's colours, now with the By Pen item.
      DrawingRecord* drawing = ActiveDrawing();
      if (colours->GetCount() > 0 && drawing)
        if (TableRecord* named = NamedColorsGetHandle(DrawingGetApp(drawing))) {
          // The request lives on the stack, which is enough because SendMessage returns after the
          // fill. The indeterminate key leaves the actual colour to the data exchange.
          TableFillRequest request{named, {}, PICKER_COLOR_INDETERMINATE};
          colours->SendMessage(WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
        }
    }
  }
  // Comes last, because the base start-up runs the first data exchange, which needs the spin range
  // and the colour items in place.
  return CGraphicPropertyPage::OnInitDialog();
}

// Each field has a DDP call between property and member, followed by a DDX call between member and
// control. On loading, the member thus has its value before the control shows it. On saving,
// DDP_PostProcessing must stay last, after the controls have been read.
void CBrushPage::DoDataExchange(CDataExchange* dx) {
  DrawingRecord* drawing = ActiveDrawing();
  const double huge = HUGE_VAL;
  DDP_Text(dx, kBrushColours, m_nBrushColor, "BrushColor");
  DDX_CBTableColor(1, dx, kBrushColours, m_nBrushColor);

  DDP_Text(dx, kAngle, m_dBrushAngle, "BrushAngle");
  DDX_TextAngularMixed(0, dx, kAngle, m_dBrushAngle, drawing);
  // The marker for differing angles is no real angle and would fail the check, so it is skipped;
  // scale and offsets do the same.
  if (DoubleVsDouble(&m_dBrushAngle, &huge) != 0) DDV_Radians(1, dx, m_dBrushAngle);

  DDP_Text(dx, kScale, m_dBrushScale, "BrushScale");
  DDX_TextMixed(0, dx, kScale, m_dBrushScale);
  if (DoubleVsDouble(&m_dBrushScale, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dBrushScale, 1e-7, 1e7);

  DDP_Text(dx, kBrushStyles, m_nBrushStyle, "BrushStyle");
  DDX_ConvertStyle(1, dx, m_nBrushStyle);

  DDP_Check(dx, kCross, m_nHatchCross, "HatchCross");
  DDX_Check(1, dx, kCross, m_nHatchCross);

  DDP_Radio(dx, kWinding, m_nDrawMode, "BrushDrawMode");
  DDX_RadioMap(1, dx, kWinding, m_nDrawMode, kDrawModes, 3);

  DDP_Text(dx, kOffsetX, m_dOriginX, "HatchOriginOffsetX");
  DDX_TextLinear(0, dx, kOffsetX, m_dOriginX, drawing, HUGE_VAL, 0, 0);
  if (DoubleVsDouble(&m_dOriginX, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dOriginX, -kLargest, kLargest);
  DDP_Text(dx, kOffsetY, m_dOriginY, "HatchOriginOffsetY");
  DDX_TextLinear(0, dx, kOffsetY, m_dOriginY, drawing, HUGE_VAL, 0, 0);
  if (DoubleVsDouble(&m_dOriginY, &huge) != 0) DDV_MinMaxDouble(1, dx, m_dOriginY, -kLargest, kLargest);

  DDP_Radio(dx, kWorld, m_nOriginMode, "HatchOriginMode");
  DDX_Radio(1, dx, kWorld, m_nOriginMode);

  DDP_PostProcessing(dx);
}

int CBrushPage::DDX_ConvertStyle(int report, CDataExchange* dx, UINT& style) {
  // Without an index from the list, the style name shown on the page stays as it was.
  if (!DDX_LBTableIndex(report, dx, kBrushStyles, style)) return 0;
  std::string name;
  if (style == 0) {
    name = EngineString(28766);
  } else if (style == 0xFFFF || style == 0xFFFFFFFFu) {
    // The marker occurs in 16 and in 32 bits, so both forms are tested before the value is used as
    // a table id.
    name = "Indeterminate";
  } else {
    char text[128] = "";
    // A failed lookup shows an empty name.
    if (m_pBrushStyles && TableEntryGetName(m_pBrushStyles, static_cast<uint16_t>(style), text, sizeof text) <= 0)
      text[0] = '\0';
    name = text;
  }
  ShowStyleName(this, kStyleName, &m_strStyleName, name);
  return 1;
}

void CBrushPage::EnableBrushControls(UINT style, uint16_t flags) {
  if (CWnd* list = GetDlgItem(kBrushStyles); list && !list->IsWindowEnabled()) list->EnableWindow(TRUE);
  // Style 0 turns everything off. A bitmap style keeps just the fill rule, style 1 and a stock
  // hatch without the vector flag add the colour, and a vector style adds the hatch controls too.
  // Flags of 3 count as vector, since the stock case demands that bit to be clear.
  bool modes = true, colour = false, hatch = false;
  if (style == 0) {
    modes = false;
  } else if (style == 1 || ((flags & kStockHatchFlag) && !(flags & kVectorFlag))) {
    colour = true;
  } else if (flags & kVectorFlag) {
    colour = hatch = true;
  }
  for (int id : {kWinding, kAlternate}) Enable(this, id, modes);
  Enable(this, kBrushColours, colour);
  for (int id : kHatchControls) Enable(this, id, hatch);
}

GraphicRecord* CBrushPage::CreatePreviewGraphic() {
  UINT pen = 0;
  {
    // A loading exchange with control id 0 fetches a property that has no control on this page.
    CDataExchange dx(this, FALSE);
    DDP_Text(&dx, 0, pen, "PenColor");
  }
  // The sample needs one definite colour, so differing pen colours become 0.
  if (pen == 0xFFFFFFFFu) pen = 0;
  // The squares cover 0.05 to 0.65 by 0.35 to 0.95 and 0.35 to 0.95 by 0.05 to 0.65, and overlap
  // from 0.35 to 0.65. The side trips to (0,1) and (1,0) return to the point they left and stretch
  // the vertices over the whole range 0 to 1.
  GraphicRecord* sample = qv::propsheet::MakeSample(
      {{0.35, 0.35, true}, {0.05, 0.35, true}, {0.05, 0.95, true}, {0, 1, false},     {0.05, 0.95, false},
       {0.65, 0.95, true}, {0.65, 0.35, true}, {0.35, 0.35, true}, {0.35, 0.65, true}, {0.95, 0.65, true},
       {0.95, 0.05, true}, {1, 0, false},      {0.95, 0.05, false}, {0.35, 0.05, true}, {0.35, 0.35, true}},
      true);
  if (sample) GraphicSetPenColor(sample, static_cast<int32_t>(pen));
  return sample;
}

void CBrushPage::SetPreviewProperties(BOOL all) {
  if (!m_pPreviewGraphic || !m_hWnd) return;
  DrawingRecord* drawing = ActiveDrawing();
  // A saving exchange: values go from the controls into local variables, so the page's members are
  // not changed by the reads below.
  CDataExchange dx(this, TRUE);
  const int range = RangeReport(all);
  if (Refreshes(this, all, kBrushColours)) {
    // Starts as the marker, so a colour that isn't read leaves the sample's colour alone.
    UINT colour = 0xFFFFFFFFu;
    DDX_CBTableColor(0, &dx, kBrushColours, colour);
    if (colour != 0xFFFFFFFFu) SetPropText("BrushColor", colour, 1);
  }
  if (Refreshes(this, all, kAngle)) {
    double angle = 0.0;
    int read = 0;
    // A failed exchange throws in the midst of typing, hence the guard. The terms run in order:
    // conversion, marker test, range check; the property is set only when all of them pass.
    if (Guarded([&] {
          read = DDX_TextAngularMixed(0, &dx, kAngle, angle, drawing) && angle != HUGE_VAL &&
                 DDV_Radians(range, &dx, angle);
        }) &&
        read)
      SetPropText("BrushAngle", angle, 1);
  }
  // Both offsets get the same treatment as the angle, with the finite limits of DoDataExchange.
  for (const auto& edit : {std::pair{kOffsetX, "HatchOriginOffsetX"}, std::pair{kOffsetY, "HatchOriginOffsetY"}}) {
    const int id = edit.first;
    const char* name = edit.second;
    if (!Refreshes(this, all, id)) continue;
    double offset = 0.0;
    int read = 0;
    if (Guarded([&] {
          read = DDX_TextLinear(0, &dx, id, offset, drawing, 0.0, 0, 0) && offset != HUGE_VAL &&
                 DDV_MinMaxDouble(range, &dx, offset, -kLargest, kLargest);
        }) &&
        read)
      SetPropText(name, offset, 1);
  }
  if (Refreshes(this, all, kWorld)) {
    uint16_t mode = 0;
    DDX_Radio(0, &dx, kWorld, mode);
    SetPropText("HatchOriginMode", mode, 1);
  }
  if (Refreshes(this, all, kBrushStyles)) {
    // Starts from the member, so that a failed read still leaves a style for enabling the
    // controls.
    UINT style = m_nBrushStyle;
    const bool read = Guarded([&] { DDX_ConvertStyle(0, &dx, style); });
    if (read && style != 0xFFFF && style != 0xFFFFFFFFu) {
      // The sample gets a computed scale in place of the one in the scale field, so the pattern
      // stays readable at the sample's size.
      SetPropText("BrushScale", PreviewScale(m_pBrushStyles, static_cast<uint16_t>(style), m_pPreviewGraphic), 1);
      SetPropText("BrushStyle", style, 1);
    }
    // The style may come from the member while no row is selected; then the hatch controls are
    // disabled and the kind text is cleared.
    const bool chosen = SendDlgItemMessage(kBrushStyles, LB_GETCURSEL, 0, 0) >= 0;
    if (style != 0 && chosen) {
      const uint16_t flags = m_pBrushStyles ? BrushStyleGetFlags(m_pBrushStyles, static_cast<int16_t>(style)) : 0;
      CString kind;
      kind.LoadString((flags & kVectorFlag) ? kVectorText : kBitmapText);
      SetDlgItemText(kStyleKind, kind);
      EnableBrushControls(style, flags);
    } else {
      EnableBrushControls(0, 0);
      SetDlgItemText(kStyleKind, "");
    }
  }
  if (Refreshes(this, all, kCross)) {
    int state = 0;
    DDX_Check(0, &dx, kCross, state);
    SetPropCheck("HatchCross", DefiniteCheck(this, kCross, state, all, &m_nLastHatchCross), 1);
  }
  if (Refreshes(this, all, kWinding)) {
    int mode = 0;
    // If the mapping fails, the sample keeps its previous fill rule.
    if (Guarded([&] { DDX_RadioMap(0, &dx, kWinding, mode, kDrawModes, 3); })) SetPropRadio("BrushDrawMode", mode, 1);
  }
  // The outline's pen style and width are fixed at each refresh and don't come from the page's
  // controls.
  GraphicSetPenStyle(m_pPreviewGraphic, static_cast<int16_t>(0xFFFD));
  GraphicSetPenWidth(m_pPreviewGraphic, 0.0);
  // The redraw follows once the sample has its new values.
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

// CPointPage: the colour (a colour picker), the marker type and the size
// (in the drawing's linear units) of the selected points, with one marker
// as the sample.  The page declares no run-time class of its own, so
// untouched controls are never read back.
#include "point_page.h"

#include "point.h"
#include "regen/kind_page.h"

namespace qv::markgen {
namespace {

using qv::regen::MergeValue;
using qv::regen::Refreshes;

constexpr int kSizeEdit = 101, kDotRadio = 102, kColours = 32005;
// The sample's marker always has this size.
constexpr double kPreviewSize = 0.5;
// Stands for no colour read: SetPreviewProperties puts it in first and passes a colour on only if
// the exchange has replaced it.
constexpr UINT kNoColour = 0xFFFFFFFFu;

struct PointValues {
  double size = 0;
  uint16_t type = 0;
};

class CPointPage : public CGraphicPropertyPage {
 public:
  CPointPage() : CGraphicPropertyPage(kPointPageId, 0) {}
  ~CPointPage() override = default;

  // Overwrites the page's size and type, where Merge combines them with the values already held.
  // Neither touches m_nColor.
  void Take(const PointValues& p) {
    m_dSize = p.size;
    m_nType = p.type;
  }
  void Merge(const PointValues& p) {
    MergeValue(m_dSize, p.size);
    MergeValue(m_nType, p.type);
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    DDP_Text(dx, kSizeEdit, m_dSize, "$POINTSIZE");
    DDX_TextLinear(1, dx, kSizeEdit, m_dSize, sheet ? sheet->GetDrawing() : nullptr, HUGE_VAL, 0, 0);
    const double marker = HUGE_VAL;
    // HUGE_VAL is also the marker given to the size exchange above, so a size equal to it is no
    // real measurement and skips the range check.
    if (DoubleVsDouble(&m_dSize, &marker) != 0) DDV_MinMaxDouble(1, dx, m_dSize, kMinSize, kMaxSize);
    DDP_Radio(dx, kDotRadio, m_nType, "$POINTTYPE");
    DDX_Radio(1, dx, kDotRadio, m_nType);
    DDP_Text(dx, kColours, m_nColor, "PenColor");
    DDX_CBTableColor(1, dx, kColours, m_nColor);
    DDP_PostProcessing(dx);
  }

 public:
  BOOL OnInitDialog() override {
    CGraphicPropertyPage::OnInitDialog();
    return TRUE;
  }

  GraphicRecord* CreatePreviewGraphic() override {
    AppRecord* app = qv::regen::SheetApp(this);
    // The marker sits at the middle of the unit square set by the extents points below. With size
    // 0.5 a square marker runs from 0.25 to 0.75 on both axes.
    GraphicRecord* point = qv::regen::NewKindSample(app, kKindName, {{0.5, 0.5, false}});
    if (!point) return nullptr;
    GraphicSetPenColor(point, 0);
    qv::regen::AddExtentsPoints(app, point, {{0, 0, false}, {1, 1, false}});
    return point;
  }

  void SetPreviewProperties(BOOL all) override {
    if (!m_pPreviewGraphic || !m_hWnd) return;
    // The size edit has no effect on the sample.
    SetPropText("$POINTSIZE", kPreviewSize, 1);
    qv::regen::RefreshRadio(this, all, kDotRadio, "$POINTTYPE");
    if (Refreshes(this, all, kColours)) {
      UINT colour = kNoColour;
      // TRUE makes the exchange read from the control, here into a local, so m_nColor keeps its
      // value.
      CDataExchange dx(this, TRUE);
      if (qv::regen::Guarded([&] { DDX_CBTableColor(0, &dx, kColours, colour); }) && colour != kNoColour)
        SetPropText("PenColor", colour, 1);
    }
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
  }

 private:
  double m_dSize = 0.0;
  uint16_t m_nType = 0;
  // As a UINT this is 0xFFFFFFFD, distinct from kNoColour.
  UINT m_nColor = static_cast<UINT>(-3);  // by layer
};

}  // namespace

void* PointPropPage(GraphicRecord* graphic, void* sheet) {
  PointValues values;
  // The VT_ tag must match the field behind the pointer: VT_R8 for the double, VT_UI2 for the
  // uint16_t.
  qv::regen::ReadProperty(graphic, "$POINTSIZE", VT_R8, &values.size);
  qv::regen::ReadProperty(graphic, "$POINTTYPE", VT_UI2, &values.type);
  return qv::regen::FindOrAddPage<CPointPage>(sheet, kPointPageId, values);
}

}  // namespace qv::markgen

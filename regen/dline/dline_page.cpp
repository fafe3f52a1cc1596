// CDoubleLinePage: the separation (in the drawing's linear units), the
// reference side and the two end caps of the selected double lines, with
// a double line over its red reference line as the sample.  The page
// declares no run-time class of its own, so untouched controls are never
// read back.
#include "dline_page.h"

#include "dline.h"
#include "regen/kind_page.h"

namespace qv::twingen {
namespace {

using qv::regen::MergeValue;

constexpr int kSeparationEdit = 1001, kStartCapBox = 1002, kEndCapBox = 1003, kCenterRadio = 1005;
constexpr double kMinSeparation = 1e-7, kMaxSeparation = 1e38;
// The sample is not to scale: its band always has this separation.
constexpr double kPreviewSeparation = 0.45;
// Colour values carry red in the low byte, so 255 is pure red.
constexpr int32_t kReferenceRed = 255;

struct DoubleLineValues {
  double separation = 0;
  uint16_t reference = 0, start_cap = 0, end_cap = 0;
};

class CDoubleLinePage : public CGraphicPropertyPage {
 public:
  CDoubleLinePage() : CGraphicPropertyPage(kDoubleLinePageId, 0) {}
  ~CDoubleLinePage() override = default;

  void Take(const DoubleLineValues& d) {
    m_dSeparation = d.separation;
    m_nReference = d.reference;
    m_nStartCap = d.start_cap;
    m_nEndCap = d.end_cap;
  }
  // Each value is merged by itself, so lines that differ only in separation do not disturb the
  // caps or the reference side.
  void Merge(const DoubleLineValues& d) {
    MergeValue(m_dSeparation, d.separation);
    MergeValue(m_nReference, d.reference);
    MergeValue(m_nStartCap, d.start_cap);
    MergeValue(m_nEndCap, d.end_cap);
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    // Each DDP call must come directly before the DDX call of the same control, because it ties
    // the property name to that transfer.
    DDP_Text(dx, kSeparationEdit, m_dSeparation, "$DLINEWID");
    DDX_TextLinear(1, dx, kSeparationEdit, m_dSeparation, sheet ? sheet->GetDrawing() : nullptr, HUGE_VAL, 0, 0);
    // HUGE_VAL stands for no single value. It lies above kMaxSeparation, so the range check would
    // reject it; DoubleVsDouble returns 0 on equality and the check is then skipped.
    const double marker = HUGE_VAL;
    if (DoubleVsDouble(&m_dSeparation, &marker) != 0)
      DDV_MinMaxDouble(1, dx, m_dSeparation, kMinSeparation, kMaxSeparation);
    DDP_Radio(dx, kCenterRadio, m_nReference, "$DLINEALG");
    // The value is the zero-based position in the radio group that starts at kCenterRadio, so 0 is
    // the centred choice.
    DDX_Radio(1, dx, kCenterRadio, m_nReference);
    DDP_Check(dx, kStartCapBox, m_nStartCap, "$DLINECS");
    DDX_Check(1, dx, kStartCapBox, m_nStartCap);
    DDP_Check(dx, kEndCapBox, m_nEndCap, "$DLINECE");
    DDX_Check(1, dx, kEndCapBox, m_nEndCap);
    // Has to follow all the DDP and DDX calls, since it completes the property writes they queued.
    DDP_PostProcessing(dx);
  }

 public:
  BOOL OnSetActive() override {
    return qv::regen::ActivateInSelectionColour(this, CGraphicPropertyPage::OnSetActive());
  }

  GraphicRecord* CreatePreviewGraphic() override {
    AppRecord* app = qv::regen::SheetApp(this);
    GraphicRecord* band = qv::regen::NewKindSample(app, kKindName, {{0, 1, false}, {0, 0, true}, {1, 0, true}});
    if (!band) return nullptr;
    // The same three points as the band, so the red line runs along the path from which the band
    // is offset. If it cannot be made, the band is still returned without it.
    if (GraphicRecord* reference = qv::regen::NewSamplePath(app, 0, {{0, 1, false}, {0, 0, true}, {1, 0, true}})) {
      GraphicSetPenColor(reference, kReferenceRed);
      if (DrawingRecord* active = AppGetActiveDrawing(AppGetCurrentApp())) {
        if (const int16_t style = qv::regen::AuxiliaryLineStyle(active)) GraphicSetPenStyle(reference, style);
        GraphicSetScaleSystem(reference, 2);
      }
      GraphicAdd(band, reference);
    }
    // With separation 0.45 a band wholly outside the corner reaches -0.45 in x and y, still within
    // -0.5, so the framing holds for every reference side.
    qv::regen::AddExtentsPoints(app, band, {{-0.5, -0.5, false}, {1.25, 1.25, false}});
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{0.0, 1.0}, std::pair{1.0, 0.0}})
      qv::regen::AddFilledSquare(app, band, x, y, 0.1, 0xFF0000);
    return band;
  }

  // Does nothing until both the sample and the window exist. The separation typed by the user is
  // not used here, and the redraw comes last so that it shows all four settings.
  void SetPreviewProperties(BOOL all) override {
    if (!m_pPreviewGraphic || !m_hWnd) return;
    SetPropText("$DLINEWID", kPreviewSeparation, 1);
    qv::regen::RefreshRadio(this, all, kCenterRadio, "$DLINEALG");
    qv::regen::RefreshThreeState(this, all, kStartCapBox, "$DLINECS", &m_nStartCapMemory);
    qv::regen::RefreshThreeState(this, all, kEndCapBox, "$DLINECE", &m_nEndCapMemory);
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
  }

 private:
  double m_dSeparation = 10.0;
  uint16_t m_nReference = 0;
  uint16_t m_nStartCap = 0;
  uint16_t m_nEndCap = 0;
  // These outlive a single refresh: RefreshThreeState gets their addresses on every call.
  uint16_t m_nStartCapMemory = 0;
  uint16_t m_nEndCapMemory = 0;
};

}  // namespace

void* DoubleLinePropPage(GraphicRecord* graphic, void* sheet) {
  DoubleLineValues values;
  // The requested type must match the width of the field behind the pointer: VT_R8 fills a double,
  // VT_UI2 a uint16_t.
  qv::regen::ReadProperty(graphic, "$DLINEWID", VT_R8, &values.separation);
  qv::regen::ReadProperty(graphic, "$DLINEALG", VT_UI2, &values.reference);
  qv::regen::ReadProperty(graphic, "$DLINECS", VT_UI2, &values.start_cap);
  qv::regen::ReadProperty(graphic, "$DLINECE", VT_UI2, &values.end_cap);
  return qv::regen::FindOrAddPage<CDoubleLinePage>(sheet, kDoubleLinePageId, values);
}

}  // namespace qv::twingen

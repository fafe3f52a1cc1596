// CCurvePage: the segments per span (an edit with a spin), the frame, the
// spline or Bezier type and the Bezier options (handles, smoothing) of
// the selected curves, with a curve through four control points as the
// sample.  The page declares no run-time class of its own, so untouched
// controls are never read back.
#include "curve_page.h"

#include "comctl/updown.h"
#include "curve.h"
#include "regen/kind_page.h"

namespace qv::splinegen {
namespace {

using qv::regen::EnableControl;
using qv::regen::Guarded;
using qv::regen::MergeValue;
using qv::regen::ReadCheck;
using qv::regen::Refreshes;

// Control 104 is the first button of the radio group. The exchange works with the index of the
// chosen button, 0 for a spline and 1 for a Bezier curve.
constexpr int kSegmentsEdit = 101, kSegmentsSpin = 102, kFrameBox = 103, kSplineRadio = 104, kHandlesBox = 106,
              kSmoothBox = 107;
constexpr uint16_t kMinSegments = 2, kMaxSegments = 200;
// Lies outside the range of 2 to 200, so it cannot be mistaken for a real segment count.
constexpr uint16_t kMarker = 0xFFFF;

// The graphic's five values in property order.
struct CurveValues {
  uint16_t v[kProperties] = {};
};
// The order must match the indexes in Take and Merge, since CurvePropPage fills slot i from name
// i.
constexpr const char* kNames[kProperties] = {"$SPLINESEGS", "$SPLFRAME", "$SPLINETYPE", "$SHOWCONTRPTS",
                                             "$CURVESMOOTH"};

class CCurvePage : public CGraphicPropertyPage {
 public:
  CCurvePage() : CGraphicPropertyPage(kCurvePageId, 0) {}
  ~CCurvePage() override = default;

  void Take(const CurveValues& c) {
    m_nSegments = c.v[0];
    m_nFrame = c.v[1];
    m_nType = c.v[2];
    m_nShowHandles = c.v[3];
    m_nSmooth = c.v[4];
  }
  // Folds another graphic's values into those already held, where Take overwrites them. Both must
  // cover the same five members.
  void Merge(const CurveValues& c) {
    MergeValue(m_nSegments, c.v[0]);
    MergeValue(m_nFrame, c.v[1]);
    MergeValue(m_nType, c.v[2]);
    MergeValue(m_nShowHandles, c.v[3]);
    MergeValue(m_nSmooth, c.v[4]);
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    // Each DDP call has to come before the DDX call of the same control, as is usual for MFC
    // property pages, and DDP_PostProcessing closes the exchange.
    DDP_Text(dx, kSegmentsEdit, m_nSegments, "$SPLINESEGS");
    DDX_Text(1, dx, kSegmentsEdit, m_nSegments);
    // The marker is 65535 and would fail the range check, so a page without a single segment count
    // skips it.
    if (m_nSegments != kMarker) DDV_MinMaxUI2(1, dx, m_nSegments, kMinSegments, kMaxSegments);
    DDP_Check(dx, kFrameBox, m_nFrame, "$SPLFRAME");
    DDX_Check(1, dx, kFrameBox, m_nFrame);
    DDP_Radio(dx, kSplineRadio, m_nType, "$SPLINETYPE");
    DDX_Radio(1, dx, kSplineRadio, m_nType);
    DDP_Check(dx, kHandlesBox, m_nShowHandles, "$SHOWCONTRPTS");
    DDX_Check(1, dx, kHandlesBox, m_nShowHandles);
    DDP_Check(dx, kSmoothBox, m_nSmooth, "$CURVESMOOTH");
    DDX_Check(1, dx, kSmoothBox, m_nSmooth);
    DDP_PostProcessing(dx);
  }

 public:
  BOOL OnInitDialog() override {
    // UDM_SETRANGE takes the upper limit in the low word and the lower one in the high word, hence
    // maximum first.
    SendDlgItemMessage(kSegmentsSpin, UDM_SETRANGE, 0, MAKELPARAM(kMaxSegments, kMinSegments));
    return CGraphicPropertyPage::OnInitDialog();
  }

  BOOL OnSetActive() override {
    return qv::regen::ActivateInSelectionColour(this, CGraphicPropertyPage::OnSetActive());
  }

  GraphicRecord* CreatePreviewGraphic() override {
    AppRecord* app = qv::regen::SheetApp(this);
    constexpr qv::regen::SamplePoint kControls[] = {{0.00329452, 0.00908898, false},
                                                    {0.846706, 0.534619, true},
                                                    {0.441663, 1.09347, true},
                                                    {0.00585808, 0.542309, true}};
    GraphicRecord* curve = qv::regen::NewKindSample(app, kKindName, {kControls[0], kControls[1], kControls[2], kControls[3]});
    if (!curve) return nullptr;
    // The corners at -0.1 and 1.1 enclose all four control points, whose coordinates run from
    // about 0.003 to 1.093.
    qv::regen::AddExtentsPoints(app, curve, {{-0.1, -0.1, false}, {1.1, 1.1, false}});
    for (const auto& p : kControls) qv::regen::AddFilledSquare(app, curve, p.x, p.y, 0.1, 0xFF0000);
    return curve;
  }

  void SetPreviewProperties(BOOL all) override {
    if (!m_pPreviewGraphic || !m_hWnd) return;
    if (Refreshes(this, all, kSegmentsEdit)) {
      // An untouched edit is not read: it still shows the page's value.
      uint16_t segments = m_nSegments;
      CDataExchange dx(this, TRUE);
      int read = 0;
      Guarded([&] { read = DDX_Text(0, &dx, kSegmentsEdit, segments); });
      // A touched edit that yields no number gets the marker, and nothing is set. A number out of
      // range, such as 250, is not passed on either.
      if (!read && GetControlStatus(kSegmentsEdit)) segments = kMarker;
      if (segments != kMarker && DDV_MinMaxUI2(0, &dx, segments, kMinSegments, kMaxSegments))
        SetPropText("$SPLINESEGS", segments, 1);
    }
    qv::regen::RefreshThreeState(this, all, kFrameBox, "$SPLFRAME", &m_nFrameMemory);
    const uint16_t type = qv::regen::RefreshRadio(this, all, kSplineRadio, "$SPLINETYPE");
    // Smoothing depends on two things, the Bezier type and a ticked handles box. Any other type
    // value, such as a mixed selection, leaves both boxes as they are.
    if (type == 1) {
      EnableControl(this, kHandlesBox, true);
      EnableControl(this, kSmoothBox, ReadCheck(this, kHandlesBox) == 1);
    } else if (type == 0) {
      EnableControl(this, kHandlesBox, false);
      EnableControl(this, kSmoothBox, false);
    }
    if (Refreshes(this, all, kHandlesBox)) {
      const uint16_t handles = ReadCheck(this, kHandlesBox);
      if (handles != kMarker) SetPropCheck("$SHOWCONTRPTS", handles, 1);
      // A full refresh also comes here for a spline, whose handles box was disabled just above.
      // Without this test a ticked box would enable smoothing again, so the block must follow the
      // type.
      if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kHandlesBox))) EnableControl(this, kSmoothBox, handles == 1);
    }
    qv::regen::RefreshCheck(this, all, kSmoothBox, "$CURVESMOOTH");
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
  }

 private:
  uint16_t m_nSegments = 0;
  uint16_t m_nFrame = 0;
  uint16_t m_nType = 0;
  // Belongs to no property and is not touched by Take or Merge; RefreshThreeState gets its address
  // to keep state between refreshes.
  uint16_t m_nFrameMemory = 0;
  uint16_t m_nShowHandles = 1;
  uint16_t m_nSmooth = 1;
};

}  // namespace

void* CurvePropPage(GraphicRecord* graphic, void* sheet) {
  CurveValues values;
  // The slots start at 0, so a property that cannot be read and leaves its slot alone counts as 0.
  // VT_UI2 matches the 16-bit slots.
  for (int32_t i = 0; i < kProperties; ++i) qv::regen::ReadProperty(graphic, kNames[i], VT_UI2, &values.v[i]);
  return qv::regen::FindOrAddPage<CCurvePage>(sheet, kCurvePageId, values);
}

}  // namespace qv::splinegen

// The "Advanced Text" page of the dimensions: text gap, rounding,
// measurement scale, text colour, units and trailing zeros, and the
// tolerance texts (appended or not, relative height, plus and minus).
#include "dim_pages.h"

namespace qv::rulegen {

namespace {

constexpr int kGap = 144, kRoundOff = 158, kMeasureScale = 146, kTextColour = 32014, kUnits = 160;
constexpr int kZeros = 165, kTolerance = 151, kRelativeHeight = 153, kPlus = 155, kMinus = 157;
// Everything that depends on the tolerance box. The box itself (151) is not in the list, or it
// could not be switched on again once it was off.
constexpr int kToleranceControls[] = {152, 153, 154, 155, 156, 157};

// The rounding step: none (0) or a step from 1e-7 to 1e7.
int CheckRoundOff(int report, CDataExchange* dx, double& value) {
  // Zero lies below the lower limit and has to pass before the check; a mixed value passes inside
  // CheckRange.
  if (value == 0.0) return 1;
  return CheckRange(report, dx, value, 1e-7, 1e7);
}

}  // namespace

CDimAdvancedTextPage::CDimAdvancedTextPage() : CGraphicPropertyPage(kAdvancedTextPage, 0) {}
CDimAdvancedTextPage::~CDimAdvancedTextPage() = default;

void CDimAdvancedTextPage::TakeValues(const DimPageValues& v) {
  m_dGap = v.gap, m_dLfac = v.lfac, m_nClrt = v.clrt, m_nTol = v.tol, m_dTfac = v.tfac, m_dTp = v.tp;
  m_dTm = v.tm, m_dRnd = v.rnd, m_nAun = v.aun, m_nZin = v.zin;
}

// The two maxima of ComputeRanges are not renewed here, so they keep to the first dimension's
// values.
void CDimAdvancedTextPage::MergeValues(const DimPageValues& v) {
  Merge(m_dGap, v.gap), Merge(m_dLfac, v.lfac), Merge(m_nClrt, v.clrt), Merge(m_nTol, v.tol);
  Merge(m_dTfac, v.tfac), Merge(m_dTp, v.tp), Merge(m_dTm, v.tm), Merge(m_dRnd, v.rnd), Merge(m_nAun, v.aun);
  Merge(m_nZin, v.zin);
}

// Just the gap and the relative height are scaled for the preview; the other numbers go there
// unchanged and need no maximum. A gap of 0.09 gives 0.18.
void CDimAdvancedTextPage::ComputeRanges() {
  m_dGapMax = Usable(m_dGap) ? 2 * m_dGap : 0.1;
  m_dTfacMax = Usable(m_dTfac) ? 2 * m_dTfac : 2.0;
}

// Called from SetPreviewProperties, not from DoDataExchange, once the state of the tolerance box
// is settled.
void CDimAdvancedTextPage::EnableTolerance(bool on) {
  EnableControls(this, kToleranceControls, static_cast<int>(std::size(kToleranceControls)), on);
}

BOOL CDimAdvancedTextPage::OnInitDialog() { return CGraphicPropertyPage::OnInitDialog(); }

// Each member goes through the same steps: name the property, exchange the value, check the range.
// The tolerance values are exchanged and checked even when no tolerance is appended.
void CDimAdvancedTextPage::DoDataExchange(CDataExchange* dx) {
  DrawingRecord* drawing = SheetDrawing(this);

  DDP_Text(dx, kGap, m_dGap, "$DIMGAP");
  DDX_TextLinear(1, dx, kGap, m_dGap, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dGap, 0, 1e38);

  DDP_Text(dx, kRoundOff, m_dRnd, "$DIMRND");
  // Exchanged at precision 10, because the smallest permitted step is 1e-7.
  DDX_TextRoundOff(1, dx, kRoundOff, m_dRnd, drawing);
  CheckRoundOff(1, dx, m_dRnd);

  DDP_Text(dx, kMeasureScale, m_dLfac, "$DIMLFAC");
  // Measurement scale and relative height are plain factors, so they are not read as lengths in
  // drawing units.
  DDX_TextOrMixed(1, dx, kMeasureScale, m_dLfac);
  CheckRange(1, dx, m_dLfac, 1e-7, 1e7);

  DDP_Text(dx, kTextColour, m_nClrt, "$DIMCLRT");
  DDX_CBTableColor(1, dx, kTextColour, m_nClrt);

  DDP_Check(dx, kUnits, m_nAun, "$DIMAUN");
  DDX_Check(1, dx, kUnits, m_nAun);
  DDP_Check(dx, kZeros, m_nZin, "$DIMZIN");
  DDX_Check(1, dx, kZeros, m_nZin);
  DDP_Check(dx, kTolerance, m_nTol, "$DIMTOL");
  DDX_Check(1, dx, kTolerance, m_nTol);

  DDP_Text(dx, kRelativeHeight, m_dTfac, "$DIMTFAC");
  DDX_TextOrMixed(1, dx, kRelativeHeight, m_dTfac);
  CheckRange(1, dx, m_dTfac, 1e-7, 1e38);

  DDP_Text(dx, kPlus, m_dTp, "$DIMTP");
  DDX_TextLinear(1, dx, kPlus, m_dTp, drawing, HUGE_VAL, 0, 0);
  // Plus and minus are both entered as amounts of zero or more; the direction comes from the
  // property, not from a sign.
  CheckRange(1, dx, m_dTp, 0, 1e38);
  DDP_Text(dx, kMinus, m_dTm, "$DIMTM");
  DDX_TextLinear(1, dx, kMinus, m_dTm, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dTm, 0, 1e38);

  DDP_PostProcessing(dx);
}

GraphicRecord* CDimAdvancedTextPage::CreatePreviewGraphic() { return DimPreviewGraphic(m_nMethod); }

// Rounding, measurement scale and the tolerance amounts are sent without a scale, so the preview
// works with their real values.
void CDimAdvancedTextPage::CopyAllToPreview() {
  CopyToPreview(this, "$DIMGAP", m_dGap, &kLengthScale, m_dGapMax);
  CopyToPreview(this, "$DIMRND", m_dRnd, nullptr, 0);
  CopyToPreview(this, "$DIMLFAC", m_dLfac, nullptr, 0);
  CopyToPreview(this, "$DIMCLRT", m_nClrt);
  CopyToPreview(this, "$DIMAUN", m_nAun), CopyToPreview(this, "$DIMZIN", m_nZin);
  CopyToPreview(this, "$DIMTOL", m_nTol);
  CopyToPreview(this, "$DIMTFAC", m_dTfac, &kFactorScale, m_dTfacMax);
  CopyToPreview(this, "$DIMTP", m_dTp, nullptr, 0), CopyToPreview(this, "$DIMTM", m_dTm, nullptr, 0);
  CopyFaceToPreview(this);
}

// The order matters at the end: the tolerance box is settled first, since it decides whether its
// three values are sent at all. Unreadable or mixed entries leave the preview as it was.
void CDimAdvancedTextPage::SetPreviewProperties(BOOL all) {
  if (!BeginPreview(this)) return;
  DrawingRecord* drawing = SheetDrawing(this);
  CDataExchange dx(this, TRUE);
  double v = 0;
  if (Refreshes(this, all, kGap) && PreviewLength(this, &dx, kGap, m_dGap, drawing, 0, 1e38, &v))
    SetPropText("$DIMGAP", kLengthScale.Map(v, m_dGapMax, true), 1);
  if (Refreshes(this, all, kRoundOff)) {
    // The steps of PreviewLength are written out here because the round-off needs its own reader
    // and a check that allows 0 but nothing between 0 and 1e-7. The member serves when the
    // control's status is 0.
    double step = m_dRnd;
    bool read = true;
    if (GetControlStatus(kRoundOff)) read = DDX_TextRoundOff(0, &dx, kRoundOff, step, drawing) != 0;
    // HUGE_VAL must be refused separately, as CheckRoundOff lets it pass.
    if (read && step != HUGE_VAL && CheckRoundOff(0, &dx, step)) SetPropText("$DIMRND", step, 1);
  }
  if (Refreshes(this, all, kMeasureScale) && PreviewReal(&dx, kMeasureScale, &DDX_TextOrMixed, 1e-7, 1e7, &v))
    SetPropText("$DIMLFAC", v, 1);
  if (Refreshes(this, all, kTextColour)) {
    UINT colour = 0xFFFFFFFFu;
    DDX_CBTableColor(0, &dx, kTextColour, colour);
    SetPropText("$DIMCLRT", colour, 1);
  }
  const struct {
    int id;
    const char* name;
    int* last;
    // Chooses where a third-state box goes in a single refresh: the zeros box to unchecked, the
    // units box to the opposite of its last state.
    bool to_unchecked;
  } boxes[] = {{kUnits, "$DIMAUN", &m_nLastAun, false}, {kZeros, "$DIMZIN", &m_nLastZin, true}};
  for (const auto& b : boxes)
    if (Refreshes(this, all, b.id)) {
      const int state = PreviewCheck(this, b.id, all, b.last, b.to_unchecked);
      if (state >= 0) SetPropText(b.name, static_cast<uint16_t>(state), 1);
    }
  // The tolerance: a box in its third state counts as appended in a full
  // refresh; otherwise it takes a definite state first.
  bool tolerance = ::SendDlgItemMessage(m_hWnd, kTolerance, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
  if (Refreshes(this, all, kTolerance)) {
    // May move the box out of its third state, so the state it returns replaces the one read
    // above. With -1 the earlier reading stands and the values count as appended.
    const int state = PreviewCheck(this, kTolerance, all, &m_nLastTol, false);
    if (state >= 0) {
      SetPropText("$DIMTOL", static_cast<uint16_t>(state), 1);
      tolerance = state == 1;
    }
    // Done after the box is settled, so the controls follow the state it now shows.
    EnableTolerance(tolerance);
  }
  // With the tolerance off, the preview keeps its earlier height and amounts; they are not reset.
  if (tolerance) {
    if (Refreshes(this, all, kRelativeHeight) &&
        PreviewReal(&dx, kRelativeHeight, &DDX_TextOrMixed, 1e-7, 1e38, &v))
      SetPropText("$DIMTFAC", kFactorScale.Map(v, m_dTfacMax, true), 1);
    if (Refreshes(this, all, kPlus) && PreviewLength(this, &dx, kPlus, m_dTp, drawing, 0, 1e38, &v))
      SetPropText("$DIMTP", v, 1);
    if (Refreshes(this, all, kMinus) && PreviewLength(this, &dx, kMinus, m_dTm, drawing, 0, 1e38, &v))
      SetPropText("$DIMTM", v, 1);
  }
  // Updates once, after the tolerance values have been set as well.
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

}  // namespace qv::rulegen

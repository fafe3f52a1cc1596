// The "Format" page of the dimensions: text height and face, horizontal
// text, text place and on-line adjustment, text inside, the two arrows
// with their size and tick extension, and associativity.
#include <string>

#include "dim_pages.h"
#include "win/module.h"
#include "win/resource.h"

namespace qv::rulegen {

namespace {

constexpr int kHeight = 32001, kFace = 32022, kHorizontal = 161, kOnLine = 162, kAdjustLabel = 109, kAdjust = 110;
constexpr int kInside = 111, kArrow1 = 114, kArrow2 = 116, kSize = 118, kTickLabel = 119, kTick = 120;
constexpr int kAssociative = 121;
// This is a position in the arrow combos, since the arrow members hold the selected index. The
// order of the entries is therefore part of the stored value.
constexpr uint16_t kTickArrow = 10;
constexpr UINT kFirstArrowName = 4200;
constexpr int kArrowKinds = 13;

// Adds the names in string order, 4200 to 4212, so that entry k is arrow kind k. The buffer starts
// empty, and a string that cannot be loaded still fills its place and keeps the later indexes
// right.
void FillArrows(HWND combo) {
  // The names are resources of the module that contains this code, which need not be the
  // application.
  HMODULE own = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&FillArrows));
  for (int k = 0; k < kArrowKinds; ++k) {
    char name[64] = "";
    LoadString(own, kFirstArrowName + static_cast<UINT>(k), name, sizeof name);
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
}

// Reads the combos rather than the members, because during a preview refresh the members may still
// hold the earlier choice.
bool TickShown(HWND page) {
  return ::SendDlgItemMessage(page, kArrow1, CB_GETCURSEL, 0, 0) == kTickArrow ||
         ::SendDlgItemMessage(page, kArrow2, CB_GETCURSEL, 0, 0) == kTickArrow;
}

}  // namespace

// The face gets its start value here, since DimPageValues brings none through TakeValues.
CDimFormatPage::CDimFormatPage() : CGraphicPropertyPage(kFormatPage, 0), m_strTextFont("Times New Roman") {}
CDimFormatPage::~CDimFormatPage() { m_strTextFont.Empty(); }

void CDimFormatPage::TakeValues(const DimPageValues& v) {
  m_dTxt = v.txt, m_nTih = v.tih, m_nToh = v.toh, m_nTad = v.tad, m_dTvp = v.tvp, m_nTix = v.tix;
  m_nBlk1 = v.blk1, m_nBlk2 = v.blk2, m_dAsz = v.asz, m_dDle = v.dle, m_nAso = v.aso;
}

void CDimFormatPage::MergeValues(const DimPageValues& v) {
  Merge(m_dTxt, v.txt), Merge(m_nTih, v.tih), Merge(m_nToh, v.toh), Merge(m_nTad, v.tad), Merge(m_dTvp, v.tvp);
  Merge(m_nTix, v.tix), Merge(m_nBlk1, v.blk1), Merge(m_nBlk2, v.blk2), Merge(m_dAsz, v.asz);
  Merge(m_dDle, v.dle), Merge(m_nAso, v.aso);
}

void CDimFormatPage::ComputeRanges() {
  m_dTxtMax = Usable(m_dTxt) ? 2 * m_dTxt : 0.175;
  // The adjustment can be negative, so its range is symmetric. A value of -0.5 gives -1..1 and
  // maps to -1 in the preview; with the default reach of 2 a value maps to itself.
  const double reach = Usable(m_dTvp) ? 2 * std::fabs(m_dTvp) : 2;
  m_dTvpMin = -reach, m_dTvpMax = reach;
  m_dAszMax = Usable(m_dAsz) ? 2 * m_dAsz : 0.175;
  m_dDleMax = Usable(m_dDle) ? 1.7 * m_dDle : 0.1;
}

// The adjustment applies to text place 0 alone; a mixed place (0xFFFF) disables it too. The tick
// extension needs arrow kind 10 at one end at least.
void CDimFormatPage::EnableDependents(uint16_t tad, bool tick) {
  const int adjust[] = {kAdjustLabel, kAdjust}, ticks[] = {kTickLabel, kTick};
  EnableControls(this, adjust, 2, tad == 0);
  EnableControls(this, ticks, 2, tick);
}

BOOL CDimFormatPage::OnInitDialog() {
  // The combos must be filled before the base class call, which runs DoDataExchange: an index
  // cannot be selected in an empty list.
  for (int id : {kArrow1, kArrow2})
    if (HWND combo = ::GetDlgItem(m_hWnd, id)) FillArrows(combo);
  const BOOL result = CGraphicPropertyPage::OnInitDialog();
  if (HWND height = ::GetDlgItem(m_hWnd, kHeight)) {
    ::ShowWindow(height, SW_SHOW);
    ::EnableWindow(height, TRUE);
  }
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  // With flag 4 the box is hidden and disabled but stays in the dialog, because DoDataExchange
  // still exchanges its value.
  if (sheet && (sheet->GetGraphicFlags() & 4))
    if (HWND box = ::GetDlgItem(m_hWnd, kAssociative)) {
      ::ShowWindow(box, SW_HIDE);
      ::EnableWindow(box, FALSE);
    }
  return result;
}

void CDimFormatPage::DoDataExchange(CDataExchange* dx) {
  DrawingRecord* drawing = SheetDrawing(this);

  DDP_Text(dx, kHeight, m_dTxt, "$DIMTXT");
  DDX_CBFontSizeOrIndeterminate(1, dx, kHeight, m_dTxt);
  CheckRange(1, dx, m_dTxt, 1e-7, 1e38);

  DDP_Text(dx, kFace, m_strTextFont, "TextFont");
  DDX_CBString(1, dx, kFace, m_strTextFont);

  // Two properties share one box, so both are named before the single exchange that serves them.
  DDP_Check(dx, kHorizontal, m_nTih, "$DIMTIH");
  DDP_Check(dx, kHorizontal, m_nToh, "$DIMTOH");
  DDX_CheckPair(1, dx, kHorizontal, m_nTih, m_nToh);

  // The id is that of the group's first button; the member holds the zero-based number of the
  // chosen one.
  DDP_Radio(dx, kOnLine, m_nTad, "$DIMTAD");
  DDX_Radio(1, dx, kOnLine, m_nTad);

  DDP_Text(dx, kAdjust, m_dTvp, "$DIMTVP");
  DDX_TextOrIndeterminate(1, dx, kAdjust, m_dTvp);
  CheckRange(1, dx, m_dTvp, -1e38, 1e38);

  DDP_Check(dx, kInside, m_nTix, "$DIMTIX");
  DDX_Check(1, dx, kInside, m_nTix);

  DDP_Text(dx, kArrow1, m_nBlk1, "$DIMBLK1");
  DDX_CBIndex16(1, dx, kArrow1, m_nBlk1);
  DDP_Text(dx, kArrow2, m_nBlk2, "$DIMBLK2");
  // No range check is needed for the arrows: the value is a list index, or 0xFFFF for no
  // selection.
  DDX_CBIndex16(1, dx, kArrow2, m_nBlk2);

  DDP_Text(dx, kSize, m_dAsz, "$DIMASZ");
  DDX_TextLinear(1, dx, kSize, m_dAsz, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dAsz, 1e-7, 1e38);

  DDP_Text(dx, kTick, m_dDle, "$DIMDLE");
  DDX_TextLinear(1, dx, kTick, m_dDle, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dDle, 0, 1e38);

  DDP_Check(dx, kAssociative, m_nAso, "$DIMASO");
  DDX_Check(1, dx, kAssociative, m_nAso);

  // Comes after the exchanges, so when the page is being saved the members already hold the new
  // choices.
  EnableDependents(m_nTad, m_nBlk1 == kTickArrow || m_nBlk2 == kTickArrow);
  DDP_PostProcessing(dx);
}

GraphicRecord* CDimFormatPage::CreatePreviewGraphic() { return DimPreviewGraphic(m_nMethod); }

void CDimFormatPage::CopyAllToPreview() {
  CopyToPreview(this, "$DIMTXT", m_dTxt, &kSizeScale, m_dTxtMax);
  CopyFaceToPreview(this);
  CopyToPreview(this, "$DIMTIH", m_nTih), CopyToPreview(this, "$DIMTOH", m_nToh);
  // SetPropRadio does not go through CopyToPreview, so the mixed mark has to be tested here; the
  // same holds for the adjustment below.
  if (m_nTad != 0xFFFF) SetPropRadio("$DIMTAD", m_nTad, 1);
  if (m_dTvp != HUGE_VAL) SetPropText("$DIMTVP", MapVerticalPosition(m_dTvp, m_dTvpMin, m_dTvpMax, false), 1);
  CopyToPreview(this, "$DIMTIX", m_nTix);
  CopyToPreview(this, "$DIMBLK1", m_nBlk1), CopyToPreview(this, "$DIMBLK2", m_nBlk2);
  CopyToPreview(this, "$DIMASZ", m_dAsz, &kSizeScale, m_dAszMax);
  CopyToPreview(this, "$DIMDLE", m_dDle, &kLengthScale, m_dDleMax);
  CopyToPreview(this, "$DIMASO", m_nAso);
}

// Works from the controls and leaves the value members alone, apart from the last states of the
// boxes. The text place and the arrows also decide which dependent controls are enabled at the
// end.
void CDimFormatPage::SetPreviewProperties(BOOL all) {
  if (!BeginPreview(this)) return;
  DrawingRecord* drawing = SheetDrawing(this);
  CDataExchange dx(this, TRUE);
  double v = 0;
  if (Refreshes(this, all, kHeight)) {
    double size = m_dTxt;
    // The member is used when the control's status is 0. A size read as 0 is below the lower limit
    // and is not sent.
    if ((!GetControlStatus(kHeight) || DDX_CBFontSize(0, &dx, kHeight, size)) && size != HUGE_VAL &&
        DDV_MinMaxDouble(0, &dx, size, 1e-7, 1e38))
      SetPropText("$DIMTXT", kSizeScale.Map(size, m_dTxtMax, true), 1);
  }
  if (Refreshes(this, all, kFace)) {
    CString face;
    DDX_CBString(0, &dx, kFace, face);
    if (!face.IsEmpty()) SetPropText("TextFont", face, 1);
  }
  if (Refreshes(this, all, kHorizontal)) {
    // The last argument makes a third-state box go to unchecked, whatever it showed before; both
    // text flags then get the same state.
    const int state = PreviewCheck(this, kHorizontal, all, &m_nLastTih, true);
    if (state >= 0) {
      SetPropText("$DIMTIH", static_cast<uint16_t>(state), 1);
      SetPropText("$DIMTOH", static_cast<uint16_t>(state), 1);
    }
  }
  // Read even when the place itself is not refreshed, because the adjustment and EnableDependents
  // depend on it. It stays -1 when no button is chosen.
  int place = -1;
  DDX_Radio(0, &dx, kOnLine, place);
  if (Refreshes(this, all, kOnLine) && place >= 0) SetPropRadio("$DIMTAD", place, 1);
  if (Refreshes(this, all, kAdjust) && place == 0 &&
      PreviewReal(&dx, kAdjust, &DDX_TextOrIndeterminate, -1e38, 1e38, &v))
    SetPropText("$DIMTVP", MapVerticalPosition(v, m_dTvpMin, m_dTvpMax, true), 1);
  if (Refreshes(this, all, kInside)) {
    const int state = PreviewCheck(this, kInside, all, &m_nLastTix, false);
    if (state >= 0) SetPropText("$DIMTIX", static_cast<uint16_t>(state), 1);
  }
  // A change of either arrow sends both, and neither is sent while one of the combos has no
  // selection (-1).
  if (Refreshes(this, all, kArrow1) || Refreshes(this, all, kArrow2)) {
    const auto first = ::SendDlgItemMessage(m_hWnd, kArrow1, CB_GETCURSEL, 0, 0);
    const auto second = ::SendDlgItemMessage(m_hWnd, kArrow2, CB_GETCURSEL, 0, 0);
    if (first >= 0 && second >= 0) {
      SetPropText("$DIMBLK1", static_cast<uint16_t>(first), 1);
      SetPropText("$DIMBLK2", static_cast<uint16_t>(second), 1);
    }
  }
  if (Refreshes(this, all, kSize) && PreviewLength(this, &dx, kSize, m_dAsz, drawing, 1e-7, 1e38, &v))
    SetPropText("$DIMASZ", kSizeScale.Map(v, m_dAszMax, true), 1);
  const bool tick = TickShown(m_hWnd);
  // The extension is sent only while one of the arrows is the tick.
  if (Refreshes(this, all, kTick) && tick && PreviewLength(this, &dx, kTick, m_dDle, drawing, 0, 1e38, &v))
    SetPropText("$DIMDLE", kLengthScale.Map(v, m_dDleMax, true), 1);
  if (Refreshes(this, all, kAssociative)) {
    const int state = PreviewCheck(this, kAssociative, all, &m_nLastAso, false);
    if (state >= 0) SetPropText("$DIMASO", static_cast<uint16_t>(state), 1);
  }
  // No chosen place (-1) is passed as 1, which disables the adjustment as a mixed place does in
  // DoDataExchange.
  EnableDependents(place == 0 ? 0 : 1, tick);
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

}  // namespace qv::rulegen

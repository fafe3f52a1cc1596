// The "Advanced Format" page of the dimensions: the dimension line
// (interior line, halves not drawn, outside part, baseline increment,
// colour), the extension lines (extension, offset, lines not drawn,
// colour) and the overall size scale.
#include "dim_pages.h"

namespace qv::rulegen {

namespace {

// Dialog control ids. One id links a member's DDP and DDX calls in DoDataExchange with its refresh
// in SetPreviewProperties, so it has to change in both places at once.
constexpr int kInterior = 123, kFirstHalf = 125, kSecondHalf = 126, kOutside = 127, kBaseline = 129;
constexpr int kLineColour = 32012, kExtension = 133, kOffset = 135, kFirstLine = 137, kSecondLine = 138;
constexpr int kExtensionColour = 32013, kScale = 141;

}  // namespace

CDimAdvancedFormatPage::CDimAdvancedFormatPage() : CGraphicPropertyPage(kAdvancedFormatPage, 0) {}
CDimAdvancedFormatPage::~CDimAdvancedFormatPage() = default;

// PageOf calls this once on a new page, before ComputeRanges, which derives the preview maxima
// from the members set here.
void CDimAdvancedFormatPage::TakeValues(const DimPageValues& v) {
  m_nTofl = v.tofl, m_nSd1 = v.sd1, m_nSd2 = v.sd2, m_nSoxd = v.soxd, m_dDli = v.dli, m_nClrd = v.clrd;
  m_dExe = v.exe, m_dExo = v.exo, m_nSe1 = v.se1, m_nSe2 = v.se2, m_nClre = v.clre, m_dScale = v.scale;
}

// Runs for every further dimension of the sheet. The maxima are not computed again afterwards, so
// the preview scale stays that of the first dimension.
void CDimAdvancedFormatPage::MergeValues(const DimPageValues& v) {
  Merge(m_nTofl, v.tofl), Merge(m_nSd1, v.sd1), Merge(m_nSd2, v.sd2), Merge(m_nSoxd, v.soxd), Merge(m_dDli, v.dli);
  Merge(m_nClrd, v.clrd), Merge(m_dExe, v.exe), Merge(m_dExo, v.exo), Merge(m_nSe1, v.se1), Merge(m_nSe2, v.se2);
  Merge(m_nClre, v.clre), Merge(m_dScale, v.scale);
}

// Sets the upper end for each scaled preview value from the value the page starts with: a baseline
// increment of 0.38 gives 1.7 * 0.38 = 0.646. Zero or HUGE_VAL cannot give a range, so Usable
// refuses them and a fixed maximum is taken.
void CDimAdvancedFormatPage::ComputeRanges() {
  m_dDliMax = Usable(m_dDli) ? 1.7 * m_dDli : 0.1;
  m_dExeMax = Usable(m_dExe) ? 2 * m_dExe : 0.1;
  m_dExoMax = Usable(m_dExo) ? 4 * m_dExo : 0.1;
  m_dScaleMax = Usable(m_dScale) ? 2 * m_dScale : 1.5;
}

BOOL CDimAdvancedFormatPage::OnInitDialog() { return CGraphicPropertyPage::OnInitDialog(); }

// For each member the DDP call names the property and must come before the DDX call that moves the
// value. Lengths and the scale are then checked, and a mixed value (HUGE_VAL) passes that check.
void CDimAdvancedFormatPage::DoDataExchange(CDataExchange* dx) {
  DrawingRecord* drawing = SheetDrawing(this);

  DDP_Check(dx, kInterior, m_nTofl, "$DIMTOFL");
  DDX_Check(1, dx, kInterior, m_nTofl);
  DDP_Check(dx, kFirstHalf, m_nSd1, "$DIMSD1");
  DDX_Check(1, dx, kFirstHalf, m_nSd1);
  DDP_Check(dx, kSecondHalf, m_nSd2, "$DIMSD2");
  DDX_Check(1, dx, kSecondHalf, m_nSd2);
  DDP_Check(dx, kOutside, m_nSoxd, "$DIMSOXD");
  DDX_Check(1, dx, kOutside, m_nSoxd);

  DDP_Text(dx, kBaseline, m_dDli, "$DIMDLI");
  DDX_TextLinear(1, dx, kBaseline, m_dDli, drawing, HUGE_VAL, 0, 0);
  // Zero is accepted for the three lengths of this page, a negative value is not.
  CheckRange(1, dx, m_dDli, 0, 1e38);

  DDP_Text(dx, kLineColour, m_nClrd, "$DIMCLRD");
  DDX_CBTableColor(1, dx, kLineColour, m_nClrd);

  DDP_Text(dx, kExtension, m_dExe, "$DIMEXE");
  DDX_TextLinear(1, dx, kExtension, m_dExe, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dExe, 0, 1e38);
  DDP_Text(dx, kOffset, m_dExo, "$DIMEXO");
  DDX_TextLinear(1, dx, kOffset, m_dExo, drawing, HUGE_VAL, 0, 0);
  CheckRange(1, dx, m_dExo, 0, 1e38);

  DDP_Check(dx, kFirstLine, m_nSe1, "$DIMSE1");
  DDX_Check(1, dx, kFirstLine, m_nSe1);
  DDP_Check(dx, kSecondLine, m_nSe2, "$DIMSE2");
  DDX_Check(1, dx, kSecondLine, m_nSe2);

  DDP_Text(dx, kExtensionColour, m_nClre, "$DIMCLRE");
  DDX_CBTableColor(1, dx, kExtensionColour, m_nClre);

  DDP_Text(dx, kScale, m_dScale, "$DIMSCALE");
  // The text "*****" is read back as HUGE_VAL, so an untouched mixed scale does not become a
  // number.
  DDX_TextOrMixed(1, dx, kScale, m_dScale);
  // The scale must be above zero, unlike the lengths, so the lower limit is 1e-7.
  CheckRange(1, dx, m_dScale, 1e-7, 1e7);

  // Has to stay last, as it completes the property transfers that the DDP calls above have set up.
  DDP_PostProcessing(dx);
}

GraphicRecord* CDimAdvancedFormatPage::CreatePreviewGraphic() { return DimPreviewGraphic(m_nMethod); }

// Sends the members, not the controls, to the preview; CopySiblings uses it to bring in the values
// of the pages that are not being edited. Mixed members are skipped and leave the preview's
// property as it is.
void CDimAdvancedFormatPage::CopyAllToPreview() {
  CopyToPreview(this, "$DIMTOFL", m_nTofl), CopyToPreview(this, "$DIMSD1", m_nSd1);
  CopyToPreview(this, "$DIMSD2", m_nSd2), CopyToPreview(this, "$DIMSOXD", m_nSoxd);
  CopyToPreview(this, "$DIMDLI", m_dDli, &kLengthScale, m_dDliMax);
  CopyToPreview(this, "$DIMCLRD", m_nClrd);
  CopyToPreview(this, "$DIMEXE", m_dExe, &kLengthScale, m_dExeMax);
  CopyToPreview(this, "$DIMEXO", m_dExo, &kLengthScale, m_dExoMax);
  CopyToPreview(this, "$DIMSE1", m_nSe1), CopyToPreview(this, "$DIMSE2", m_nSe2);
  CopyToPreview(this, "$DIMCLRE", m_nClre);
  CopyToPreview(this, "$DIMSCALE", m_dScale, &kScaleScale, m_dScaleMax);
}

// Reads the controls themselves, with reporting off (0), so a half-typed entry is skipped without
// a message and the members stay untouched. With `all` set, boxes in their third state are left as
// they are.
void CDimAdvancedFormatPage::SetPreviewProperties(BOOL all) {
  if (!BeginPreview(this)) return;
  DrawingRecord* drawing = SheetDrawing(this);
  // TRUE makes the exchanges read from the controls into the local variables below.
  CDataExchange dx(this, TRUE);
  const struct {
    int id;
    const char* name;
    // PreviewCheck keeps the last definite state of the box here and needs it to choose the next
    // one.
    int* last;
  } boxes[] = {{kInterior, "$DIMTOFL", &m_nLastTofl}, {kFirstHalf, "$DIMSD1", &m_nLastSd1},
               {kSecondHalf, "$DIMSD2", &m_nLastSd2}, {kOutside, "$DIMSOXD", &m_nLastSoxd},
               {kFirstLine, "$DIMSE1", &m_nLastSe1},  {kSecondLine, "$DIMSE2", &m_nLastSe2}};
  for (const auto& b : boxes)
    if (Refreshes(this, all, b.id)) {
      // The state is -1 for a third-state box in a full refresh, and the property is then not
      // sent.
      const int state = PreviewCheck(this, b.id, all, b.last, false);
      if (state >= 0) SetPropText(b.name, static_cast<uint16_t>(state), 1);
    }
  const struct {
    int id;
    const char* name;
    // The member stands in for the control's text when GetControlStatus gives 0 for that control.
    double member, max;
  } lengths[] = {{kBaseline, "$DIMDLI", m_dDli, m_dDliMax},
                 {kExtension, "$DIMEXE", m_dExe, m_dExeMax},
                 {kOffset, "$DIMEXO", m_dExo, m_dExoMax}};
  // Shared by the reads below; it is valid only after a read that returned true, so each test must
  // come before its use.
  double v = 0;
  for (const auto& l : lengths)
    if (Refreshes(this, all, l.id) && PreviewLength(this, &dx, l.id, l.member, drawing, 0, 1e38, &v))
      SetPropText(l.name, kLengthScale.Map(v, l.max, true), 1);
  for (const auto& [id, name] : {std::pair{kLineColour, "$DIMCLRD"}, std::pair{kExtensionColour, "$DIMCLRE"}})
    if (Refreshes(this, all, id)) {
      UINT colour = 0xFFFFFFFFu;
      DDX_CBTableColor(0, &dx, id, colour);
      SetPropText(name, colour, 1);
    }
  if (Refreshes(this, all, kScale) && PreviewReal(&dx, kScale, &DDX_TextOrMixed, 1e-7, 1e7, &v))
    SetPropText("$DIMSCALE", kScaleScale.Map(v, m_dScaleMax, true), 1);
  // One update after all properties are set, rather than one for each property.
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->UpdatePreview(1);
}

}  // namespace qv::rulegen

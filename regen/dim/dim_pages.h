// The three property pages every dimension kind shares ("Format",
// "Advanced Format", "Advanced Text"), the exchanges of their own, the
// sample dimension of the preview and the builder behind each kind's
// GetPropPage.  Internal to the plug-in: the classes have no run-time
// class of their own, so the library's unchanged-control skip holds.
#pragma once

#include <cmath>
#include <cstdint>

#include "propsheet/exchange.h"
#include "propsheet/graphic_sheet.h"

namespace qv::rulegen {

// Dialog templates of the pages.
constexpr UINT kFormatPage = 10000, kAdvancedFormatPage = 10001, kAdvancedTextPage = 10002;
// Graphic flag of the preview's part outline (not a generated child).
constexpr uint32_t kOutlineFlag = 0x10000;

// ---- exchanges of the pages ----
// The selection index of a combo box (CB_GETCURSEL on saving); loading
// selects the index (0xFFFF selects nothing).  1.
int DDX_CBIndex16(int report, CDataExchange* dx, int id, uint16_t& value);
// "Indeterminate" for HUGE_VAL on loading; on saving that exact text is
// HUGE_VAL; anything else is DDX_Text of a double.
int DDX_TextOrIndeterminate(int report, CDataExchange* dx, int id, double& value);
// One box for two flags: the third state when either is 0xFFFF, checked
// when either is set; saving reads the box into both.
int DDX_CheckPair(int report, CDataExchange* dx, int id, uint16_t& first, uint16_t& second);
// The font-size picker's DDX_CBFontSize; a text that does not read as a
// size (the picker's conversion answers 0, and the text is no zero) leaves
// the value indeterminate.
int DDX_CBFontSizeOrIndeterminate(int report, CDataExchange* dx, int id, double& value);
// DDX_Text of a double whose mixed value ("*****") reads back as HUGE_VAL.
int DDX_TextOrMixed(int report, CDataExchange* dx, int id, double& value);
// The round-off edit: a length shown and read with the drawing's linear
// precision at 10, change notification off meanwhile; both restored on
// every path (also when the exchange fails).
int DDX_TextRoundOff(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing);
// A range check of a value not indeterminate (HUGE_VAL passes).
int CheckRange(int report, CDataExchange* dx, double& value, double min, double max);

// ---- preview scaling ----
// Where a sample's size goes for a value v in the page's range up to max;
// `limited` caps values beyond the range at the top (the copy of step
// values from the selection writes them unlimited).  A range that cannot
// scale (max not above its floor, not finite) gives the top.
struct PreviewScale {
  double floor, span, base;  // (v - floor) / (max - floor) * span + base
  double Map(double v, double max, bool limited) const {
    const double top = span + base;
    if (limited && v > max) return top;
    const double ratio = (v - floor) / (max - floor);
    if (!(max > floor) || !std::isfinite(ratio)) return top;
    return ratio * span + base;
  }
};
constexpr PreviewScale kSizeScale{1e-7, 0.165, 0.01};    // text height, arrow size
constexpr PreviewScale kLengthScale{0.0, 0.1, 0.0};      // tick, baseline, extension, offset, gap
constexpr PreviewScale kScaleScale{1e-7, 1.0, 0.5};      // dimension scale
constexpr PreviewScale kFactorScale{1e-7, 1.99, 0.01};   // tolerance height
// The on-line adjustment within its range: -2 below, 2 above (when limited).
double MapVerticalPosition(double v, double min, double max, bool limited);

// The page values a dimension brings (read from its block, with the
// fallbacks of a failed read).
struct DimPageValues {
  double txt, tvp, asz, dle, dli, exe, exo, scale, gap, lfac, tfac, tp, tm, rnd;
  uint16_t tih, toh, tad, tix, blk1, blk2, aso, tofl, sd1, sd2, soxd, se1, se2, tol, aun, zin;
  UINT clrd, clre, clrt;
};
DimPageValues ReadPageValues(GraphicRecord* graphic);

// A three-state box in a preview refresh: a definite state is remembered
// and written; the third state in a partial refresh becomes the opposite
// of the state last shown (or unchecked when `to_unchecked`), set on the
// box and written; in a full refresh nothing (-1).
int PreviewCheck(CWnd* page, int id, BOOL all, int* last_shown, bool to_unchecked);
// Whether a preview refresh takes the control.
inline bool Refreshes(CGraphicPropertyPage* page, BOOL all, int id) { return all || page->GetControlStatus(id) != 0; }
// Enables (or disables) the page's controls `ids`.
void EnableControls(CWnd* page, const int* ids, int count, bool enable);

// A value for the preview from a length edit: the page's value while the
// control is unchanged, else the edit read quietly; false when it does not
// read, is indeterminate or lies outside [min, max].
bool PreviewLength(CGraphicPropertyPage* page, CDataExchange* dx, int id, double member, DrawingRecord* drawing,
                   double min, double max, double* out);
// The same for a real edit read by `read` (DDX_Text forms).
bool PreviewReal(CDataExchange* dx, int id, int (*read)(int, CDataExchange*, int, double&), double min,
                 double max, double* out);
// Step values of the pages' ranges: neither indeterminate nor 0.
bool Usable(double v);

// The copy of a page's values onto the preview (the selection's values as
// the page holds them, merged): indeterminate ones are left out.
void CopyToPreview(CGraphicPropertyPage* page, const char* name, double v, const PreviewScale* scale, double max);
void CopyToPreview(CGraphicPropertyPage* page, const char* name, uint16_t v);
void CopyToPreview(CGraphicPropertyPage* page, const char* name, UINT v);
// The selection's text face onto the preview.
void CopyFaceToPreview(CGraphicPropertyPage* page);

// Merging a further dimension's value: a disagreement is indeterminate.
inline void Merge(uint16_t& page, uint16_t v) {
  if (page != v) page = 0xFFFF;
}
inline void Merge(UINT& page, UINT v) {
  if (page != v) page = 0xFFFFFFFFu;
}
inline void Merge(double& page, double v) {
  if (DoubleVsDouble(&page, &v) != 0) page = HUGE_VAL;
}

class CDimFormatPage;
class CDimAdvancedFormatPage;
class CDimAdvancedTextPage;

// The ranges and siblings all three pages keep.
struct DimSiblings {
  CDimFormatPage* format = nullptr;
  CDimAdvancedFormatPage* advanced_format = nullptr;
  CDimAdvancedTextPage* advanced_text = nullptr;
};

class CDimFormatPage : public CGraphicPropertyPage {
 public:
  CDimFormatPage();
  ~CDimFormatPage() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;

  void TakeValues(const DimPageValues& v);
  void MergeValues(const DimPageValues& v);
  void ComputeRanges();
  // The selection's values onto the preview, in this page's ranges: as
  // this page holds them (merged from the selection when it was built, read
  // again by its exchanges), so that the selection is not walked once more
  // per property; the face is read from the selection.
  void CopyAllToPreview();
  // Enables 109/110 (text on the line) and 119/120 (a tick arrow).
  void EnableDependents(uint16_t tad, bool tick);

  int32_t m_nMethod = 0;
  double m_dTxt = 0.18, m_dTxtMax = 0.175;
  uint16_t m_nTih = 1, m_nToh = 1, m_nTad = 0;
  double m_dTvp = 0, m_dTvpMin = -2, m_dTvpMax = 2;
  uint16_t m_nTix = 0, m_nBlk1 = 1, m_nBlk2 = 1;
  double m_dAsz = 0.18, m_dAszMax = 0.175;
  double m_dDle = 0, m_dDleMax = 0.1;
  uint16_t m_nAso = 1;
  CString m_strTextFont;
  int m_nLastTih = 0, m_nLastTix = 0, m_nLastAso = 0;
  BOOL m_bRangesPending = TRUE;
  DimSiblings m_siblings;
};

class CDimAdvancedFormatPage : public CGraphicPropertyPage {
 public:
  CDimAdvancedFormatPage();
  ~CDimAdvancedFormatPage() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;

  void TakeValues(const DimPageValues& v);
  void MergeValues(const DimPageValues& v);
  void ComputeRanges();
  void CopyAllToPreview();

  int32_t m_nMethod = 0;
  uint16_t m_nTofl = 1, m_nSd1 = 0, m_nSd2 = 0, m_nSoxd = 0;
  double m_dDli = 0.38, m_dDliMax = 0.1;
  UINT m_nClrd = 0xFFFFFFFCu;
  double m_dExe = 0.18, m_dExeMax = 0.1, m_dExo = 0.0625, m_dExoMax = 0.1;
  uint16_t m_nSe1 = 0, m_nSe2 = 0;
  UINT m_nClre = 0xFFFFFFFCu;
  double m_dScale = 1.0, m_dScaleMax = 1.5;
  int m_nLastTofl = 0, m_nLastSd1 = 0, m_nLastSd2 = 0, m_nLastSoxd = 0, m_nLastSe1 = 0, m_nLastSe2 = 0;
  BOOL m_bRangesPending = TRUE;
  DimSiblings m_siblings;
};

class CDimAdvancedTextPage : public CGraphicPropertyPage {
 public:
  CDimAdvancedTextPage();
  ~CDimAdvancedTextPage() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;

  void TakeValues(const DimPageValues& v);
  void MergeValues(const DimPageValues& v);
  void ComputeRanges();
  void CopyAllToPreview();
  // Enables 152 to 157 while the tolerance is appended.
  void EnableTolerance(bool on);

  int32_t m_nMethod = 0;
  double m_dGap = 0.09, m_dGapMax = 0.1;
  double m_dLfac = 1.0;
  UINT m_nClrt = 0xFFFFFFFCu;
  uint16_t m_nTol = 0;
  double m_dTfac = 1.0, m_dTfacMax = 2.0;
  double m_dTp = 0, m_dTm = 0, m_dRnd = 0;
  uint16_t m_nAun = 0, m_nZin = 1;
  int m_nLastAun = 0, m_nLastZin = 0, m_nLastTol = 0;
  BOOL m_bRangesPending = TRUE;
  DimSiblings m_siblings;
};

// The siblings' values onto the preview (each sibling's CopyAllToPreview).
void CopySiblings(const DimSiblings& siblings);
// The start of a page's preview update: false without a preview or a
// window; on the first update the siblings' values are copied and the
// page's ranges computed again.
template <class Page>
bool BeginPreview(Page* page) {
  if (!page->m_pPreviewGraphic || !page->m_hWnd) return false;
  if (page->m_bRangesPending) {
    CopySiblings(page->m_siblings);
    page->ComputeRanges();
    page->m_bRangesPending = FALSE;
  }
  return true;
}
// The drawing of the page's sheet (null without one).
inline DrawingRecord* SheetDrawing(CGraphicPropertyPage* page) {
  CGraphicPropertySheet* sheet = page->GetGraphicSheet();
  return sheet ? sheet->GetDrawing() : nullptr;
}

// The body of every dimension kind's GetPropPage: the sheet's "Format"
// page (made with its siblings for the first dimension, merged with each
// further one), or null when no application object existed at start-up.
void* DimGetPropPage(int32_t kind, GraphicRecord* graphic, void* sheet);
// The sample dimension of a regen method id with its part outline; null
// for a kind that is not a dimension.
GraphicRecord* DimPreviewGraphic(int32_t method);

}  // namespace qv::rulegen

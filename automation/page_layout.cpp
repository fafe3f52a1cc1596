// The page layout: standard paper sizes, tiling, the pages' area,
// centring, the printer paper, loading from a drawing and writing back.
#include "page_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/print.h"
#include "modlx40.h"
#include "modlx/records.h"

namespace norvax {
namespace {

// Computes how a drawing's sheet falls on printer pages and moves that layout between a
// PageSetupRecord, the default printer and the drawing's variables. LoadPageLayout fills the
// record in a fixed order: margins, paper, scale and unit factor first, then the printer's paper,
// and last the sheet, which is tiled with all of these. SetPrinterSize retiles by itself, while
// SetScale and SetUnitFactor leave the page counts alone. WritePageLayout compares before it
// stores, so an unchanged layout does not mark the drawing modified. The record is the state these
// functions share.
constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kLimMax = 20486;
constexpr uint16_t kLinearUnitName = 20531;
constexpr size_t kScaleTextSize = 256;

// Turns tenths of a millimetre into millimetres, the unit of the margins: 2159 gives 215.9.
double Mm(int32_t tenths) { return tenths * 0.1; }

TableRecord* Variables(DrawingRecord* d) { return d ? DrawingGetTable(d, "_DrawingDefaults_") : nullptr; }

// The count of pages one length needs: 0 when it needs no tiling of its
// own (the count stays 1), else at most `maximum`.
int32_t PagesFor(double needed, double printable, int32_t maximum) {
  // Written as a negation so that NaN also ends here, as do zero and negative lengths.
  if (!(needed > 0)) return 0;
  const double zero = 0;
  // With no printable width left, as when the margins fill the paper, no count could cover the
  // length, so the maximum stands and the division is avoided.
  if (!(printable > 0) || DoubleVsDouble(&printable, &zero) == 0) return maximum;
  const double ratio = needed / printable;
  if (!std::isfinite(ratio)) return maximum;
  // Whole pages first, then one more for a remainder. With 100 mm printable, 250 gives 2.5, floor
  // 2, then 3. The 1e-7 slack absorbs rounding, so a ratio of 2.0000000001 stays at 2 pages.
  double n = std::floor(ratio);
  if (n > 1 && ratio - n > 1e-7) n += 1;
  // A single page has its own tolerance, in millimetres: with 100 mm printable, 100.1 stays on one
  // page and 100.2 takes two.
  if (n == 1 && needed - printable > 0.125) n = 2;
  if (!(n >= 1)) return 0;
  return n >= maximum ? maximum : static_cast<int32_t>(n);  // capped while still a double
}

// Reads a point variable through a temporary vertex, which is disposed whether or not the read
// works. On failure the outputs keep what the caller put in them.
bool ReadPoint(TableRecord* vars, uint16_t id, double* x, double* y, double* z) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return false;
  const bool ok = TableGetVertexVar(vars, id, v) != 0;
  if (ok) {
    *x = VertexGetX(v);
    *y = VertexGetY(v);
    *z = VertexGetZ(v);
  }
  VertexDispose(&v);
  return ok;
}

// Stores the point when it differs from what the variable holds; true when
// it was stored.
bool WritePoint(TableRecord* vars, uint16_t id, double x, double y) {
  double ox = 0, oy = 0, oz = 0;
  // The comparison is exact and includes z, so a stored point with a nonzero z counts as different
  // and is replaced by one with z 0.
  if (ReadPoint(vars, id, &ox, &oy, &oz) && ox == x && oy == y && oz == 0) return false;
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return false;
  TableSetVertexVar(vars, id, v);
  VertexDispose(&v);
  return true;
}

}  // namespace

// The rows must be searched by id, not indexed, because they are not in strict id order. Where
// rows share a size their order matters: 2159 x 2794 stands under 1, 2, 18 and 54, and
// PaperIdOfSize gives 1. Rows of 0 x 0 hold an id without a size.
const StandardPaperSize kStandardPaperSizes[69] = {
    {1, 2159, 2794},  {2, 2159, 2794},  {3, 2794, 4318},  {4, 4318, 2794},   {5, 2159, 3556},  {6, 1397, 2159},
    {7, 1841, 2667},  {8, 2970, 4200},  {9, 2100, 2970},  {10, 2100, 2970},  {11, 1480, 2100}, {12, 2400, 3540},
    {13, 1820, 2570}, {14, 2159, 3302}, {15, 2150, 2750}, {16, 2540, 3556},  {17, 2794, 4318}, {18, 2159, 2794},
    {19, 984, 2254},  {20, 1047, 2413}, {21, 1143, 2635}, {22, 1143, 2794},  {23, 1270, 2921}, {24, 4318, 5588},
    {25, 5588, 8636}, {26, 8636, 11176}, {27, 1100, 2200}, {29, 3240, 4580}, {30, 2290, 3240}, {28, 1620, 2290},
    {31, 1140, 1620}, {32, 1140, 2290}, {33, 2500, 3530}, {34, 1760, 2500},  {35, 1760, 1250}, {36, 1100, 2300},
    {37, 984, 1905},  {38, 984, 1651},  {39, 3778, 2794}, {40, 2159, 3048},  {41, 2159, 3302}, {42, 2500, 3530},
    {43, 1000, 1480}, {44, 2286, 2794}, {45, 2540, 2794}, {46, 3810, 2794},  {47, 2200, 2200}, {48, 0, 0},
    {49, 0, 0},       {50, 2413, 3048}, {51, 2413, 3810}, {52, 2969, 4572},  {53, 2354, 3223}, {54, 2159, 2794},
    {55, 2100, 2970}, {56, 2413, 3048}, {57, 2270, 3560}, {58, 3050, 4870},  {59, 2159, 3223}, {60, 2100, 3300},
    {61, 1480, 2100}, {62, 1820, 2570}, {63, 3220, 4450}, {64, 1740, 2350},  {65, 2010, 2760}, {66, 4200, 5940},
    {67, 2970, 4200}, {68, 3220, 4450}, {256, 0, 0},
};

// The orientation counts: 2794 x 2159 has no row and gives 0, so PickPrinterPaper asks a second
// time with the sides exchanged.
int32_t PaperIdOfSize(int32_t width, int32_t length) {
  if (width <= 0 || length <= 0) return 0;
  for (const StandardPaperSize& s : kStandardPaperSizes)
    if (s.width == width && s.length == length) return s.id;
  return 0;
}

bool PaperSizeOfId(int32_t id, int32_t* width, int32_t* length) {
  if (id < 1 || id > 68) return false;
  for (const StandardPaperSize& s : kStandardPaperSizes)
    if (s.id == id) {
      // Ids 48 and 49 end here, with the outputs untouched, so a caller's earlier size survives.
      if (s.width == 0 || s.length == 0) return false;
      *width = s.width;
      *length = s.length;
      return true;
    }
  return false;
}

// Millimetres on paper for one drawing unit. The result is positive and finite whatever the record
// holds, 1.0 standing in for a bad product, so callers can divide by it.
double PaperFactor(const PageSetupRecord& r) {
  const double f = r.scale * r.unit_factor;
  return f > 0 && std::isfinite(f) ? f : 1.0;
}

// Tells whether the record can be tiled and centred. The margins may exceed the paper by just
// under 0.1 mm: on 215.9 mm, margins adding up to 215.95 still pass. The printable length is then
// slightly negative, which PagesFor handles.
bool LayoutValid(const PageSetupRecord& r) {
  return r.printer_width > 0 && r.printer_height > 0 &&
         Mm(r.printer_width) > r.left_margin + r.right_margin - 0.1 &&
         Mm(r.printer_height) > r.top_margin + r.bottom_margin - 0.1 && r.left_margin >= 0 && r.top_margin >= 0 &&
         r.right_margin >= 0 && r.bottom_margin >= 0 && r.columns > 0 && r.rows > 0 && r.sheet_width > 0 &&
         r.sheet_height > 0 && r.scale > 0;
}

// Starts from one page by one, which is also the answer for a layout that is not valid. The sheet
// is measured in millimetres with its margins taken off once, against the printable part of a
// page: paper of 215.9 mm with margins of 10 and 10 prints 195.9, so a 500 mm sheet needs 480 /
// 195.9 = 2.45, hence 3 columns.
void ComputeTiling(PageSetupRecord* r, int32_t max_columns, int32_t max_rows) {
  r->columns = r->rows = 1;
  const double side = r->left_margin + r->right_margin;
  const double ends = r->top_margin + r->bottom_margin;
  // A negative side is replaced by the printable length, at least 0.1, before the validity check,
  // which would otherwise refuse it.
  if (r->sheet_width < 0) r->sheet_width = std::max(Mm(r->printer_width) - side, 0.1);
  if (r->sheet_height < 0) r->sheet_height = std::max(Mm(r->printer_height) - ends, 0.1);
  if (!LayoutValid(*r)) return;
  const double f = PaperFactor(*r);
  // A result of 0 means no tiling is needed and leaves the count at the 1 set above.
  if (int32_t n = PagesFor(r->sheet_width * f - side, Mm(r->printer_width) - side, max_columns)) r->columns = n;
  if (int32_t n = PagesFor(r->sheet_height * f - ends, Mm(r->printer_height) - ends, max_rows)) r->rows = n;
}

// The reverse of ComputeTiling: the margins once plus the printable length of every page, turned
// back into drawing units. With 195.9 mm printable, margins of 10 and 10 and 3 columns, the width
// is 20 + 587.7 = 607.7 mm before the division by the factor.
void SetSheetToPagesArea(PageSetupRecord* r) {
  if (r->sheet_width < 0) r->sheet_width = 0.1;
  if (r->sheet_height < 0) r->sheet_height = 0.1;
  const double f = PaperFactor(*r);
  const double side = r->left_margin + r->right_margin;
  const double ends = r->top_margin + r->bottom_margin;
  r->sheet_width = (side + (Mm(r->printer_width) - side) * r->columns) / f;
  r->sheet_height = (ends + (Mm(r->printer_height) - ends) * r->rows) / f;
}

// Needs the page counts, so ComputeTiling has to run first. The area centred runs from the left
// and bottom margins to the end of the pages or of the sheet less its margin, whichever comes
// first.
void CentreOn(PageSetupRecord* r, double x, double y) {
  if (!LayoutValid(*r)) return;
  const double f = PaperFactor(*r);
  const double side = r->left_margin + r->right_margin;
  const double ends = r->top_margin + r->bottom_margin;
  const double x1 = r->left_margin / f + r->origin_x;
  const double y1 = r->bottom_margin / f + r->origin_y;
  const double x2 = std::min(x1 + (Mm(r->printer_width) - side) * r->columns / f,
                             r->origin_x + r->sheet_width - r->right_margin / f);
  const double y2 = std::min(y1 + (Mm(r->printer_height) - ends) * r->rows / f,
                             r->origin_y + r->sheet_height - r->top_margin / f);
  // The old origin cancels out of x2 - x1, so repeating the call changes nothing. Unequal margins
  // shift the origin: a sheet 100 wide at factor 1 with margins of 20 left and 10 right, centred
  // on 50, has a printable width of 70 and gets origin 50 - (35 + 20) = -5.
  r->origin_x = x - ((x2 - x1) / 2 + r->left_margin / f);
  r->origin_y = y - ((y2 - y1) / 2 + r->bottom_margin / f);
}

// Going from scale 1 to 0.5 turns a sheet of 100 units into 200, still 100 mm on paper.
// ComputeTiling measures in millimetres on paper, so the page counts need no new computation. When
// either scale is not positive the sheet is left as it is.
void SetScale(PageSetupRecord* r, double scale) {
  if (r->scale > 0 && scale > 0 && scale != r->scale) {
    r->sheet_width *= r->scale / scale;
    r->sheet_height *= r->scale / scale;
  }
  r->scale = scale;
}

// Works like SetScale, but a factor that is not positive and finite is ignored and the old one
// kept.
void SetUnitFactor(PageSetupRecord* r, double factor) {
  if (!(factor > 0) || !std::isfinite(factor) || factor == r->unit_factor) return;
  if (r->unit_factor > 0) {
    r->sheet_width *= r->unit_factor / factor;
    r->sheet_height *= r->unit_factor / factor;
  }
  r->unit_factor = factor;
}

// Margins are dropped in pairs: at 100 mm width, margins of 60 and 50 both become 0, while top and
// bottom stay if the height holds them. The margins must be settled before the tiling, which
// subtracts them.
void SetPrinterSize(PageSetupRecord* r, int32_t width, int32_t height) {
  r->printer_width = width > 0 ? width : 1;
  r->printer_height = height > 0 ? height : 1;
  if (!(Mm(r->printer_width) > r->left_margin + r->right_margin - 0.1)) r->left_margin = r->right_margin = 0;
  if (!(Mm(r->printer_height) > r->top_margin + r->bottom_margin - 0.1)) r->top_margin = r->bottom_margin = 0;
  for (double* m : {&r->left_margin, &r->top_margin, &r->right_margin, &r->bottom_margin})
    if (*m < 0) *m = 0;
  ComputeTiling(r, kTilingMaximum, kTilingMaximum);
}

// Collects ids and sizes in step, so that the same index means the same paper. An empty result
// means the device gave no usable list, and PickPrinterPaper then works from the device mode.
PrinterPapers ReadPrinterPapers(const char* device, const char* port, const DEVMODEA* mode) {
  PrinterPapers p;
  if (!mode) return p;
  const bool has_paper = (mode->dmFields & DM_PAPERSIZE) != 0;
  const bool has_size = (mode->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) == (DM_PAPERWIDTH | DM_PAPERLENGTH) &&
                        mode->dmPaperWidth > 0 && mode->dmPaperLength > 0;
  // A mode without a paper id can still name a custom size. It is listed without an id, and
  // PickPrinterPaper gives such an entry DMPAPER_USER.
  if (!has_paper) {
    if (has_size) p.sizes.emplace_back(mode->dmPaperWidth, mode->dmPaperLength);
    return p;
  }
  // DeviceCapabilities is asked twice for each list, first with no buffer for the count and then
  // to fill it. A different count the second time makes the list unusable.
  const int n = device ? DeviceCapabilities(device, port, DC_PAPERS, nullptr, mode) : -1;
  if (n > 0) {
    std::vector<WORD> ids(static_cast<size_t>(n));
    if (DeviceCapabilities(device, port, DC_PAPERS, reinterpret_cast<LPSTR>(ids.data()), mode) != n) return p;
    const int m = DeviceCapabilities(device, port, DC_PAPERSIZE, nullptr, mode);
    std::vector<POINT> sizes(static_cast<size_t>(std::max(m, 0)));
    if (m > 0 && DeviceCapabilities(device, port, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), mode) != m)
      sizes.clear();
    for (int i = 0; i < n; ++i) {
      p.ids.push_back(ids[static_cast<size_t>(i)]);
      // When the sizes are missing or fewer than the ids, the mode's own paper size fills the gap
      // and keeps the two lists aligned.
      if (static_cast<size_t>(i) < sizes.size())
        p.sizes.emplace_back(sizes[static_cast<size_t>(i)].x, sizes[static_cast<size_t>(i)].y);
      else
        p.sizes.emplace_back(mode->dmPaperWidth, mode->dmPaperLength);
    }
  }
  return p;
}

void PickPrinterPaper(PageSetupRecord* r, bool drawing_has_size, const DEVMODEA* mode, const PrinterPapers& papers) {
  if (drawing_has_size) {
    const int32_t w = r->printer_width, h = r->printer_height;
    int32_t landscape = 0;
    // Upright first, then turned: 2794 x 2159 is found as id 1 with landscape set.
    int32_t id = PaperIdOfSize(w, h);
    if (!id && (id = PaperIdOfSize(h, w)) != 0) landscape = 1;
    bool keep = id && std::find(papers.ids.begin(), papers.ids.end(), id) != papers.ids.end();
    if (!keep) {
      // The standard id may be missing from the printer though the size is offered under another:
      // 2100 x 2970 is looked up as 9, but a printer listing that size as 10 is matched here. Pass
      // 0 compares upright and pass 1 turned, so the pass number is also the landscape flag.
      for (int pass = 0; pass < 2 && !keep; ++pass)
        for (size_t i = 0; i < papers.sizes.size() && !keep; ++i) {
          const auto [pw, pl] = papers.sizes[i];
          if ((pass == 0 && pw == w && pl == h) || (pass == 1 && pw == h && pl == w)) {
            keep = true;
            landscape = pass;
            id = i < papers.ids.size() ? papers.ids[i] : DMPAPER_USER;
          }
        }
    }
    if (keep) {
      r->paper_id = id;
      r->landscape = landscape;
      // The size is unchanged, but the call is still needed to drop margins that do not fit and to
      // tile.
      SetPrinterSize(r, w, h);
      return;
    }
  }
  // The fallback starts from the record's present size, which stays if the device mode gives none.
  int32_t id = DMPAPER_USER, width = r->printer_width, length = r->printer_height;
  bool found = false;
  if (mode && (mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize >= 1 && mode->dmPaperSize <= 68) {
    found = PaperSizeOfId(mode->dmPaperSize, &width, &length);
    if (found) id = mode->dmPaperSize;
  }
  if (!found && mode && (mode->dmFields & DM_ORIENTATION) && mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
    width = mode->dmPaperWidth;
    length = mode->dmPaperLength;
    found = true;
    if (mode->dmFields & DM_PAPERSIZE) id = mode->dmPaperSize;
  }
  const bool landscape = mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
  // Paper sizes are given for portrait, so a landscape mode exchanges the sides.
  if (found && landscape) std::swap(width, length);
  r->paper_id = id;
  r->landscape = landscape ? 1 : 0;
  // The record's present orientation wins over the printer's: with 3000 x 2000 in the record and a
  // portrait default of 2159 x 2794, the result is 2794 x 2159 and the landscape flag is flipped.
  if (found && (width < length) != (r->printer_width < r->printer_height)) {
    std::swap(width, length);
    r->landscape = !r->landscape;
  }
  SetPrinterSize(r, width, length);
}

void LoadPageLayout(DrawingRecord* d, PageSetupRecord* r) {
  TableRecord* vars = Variables(d);
  DrawingGetPaperMargins(d, &r->left_margin, &r->top_margin, &r->right_margin, &r->bottom_margin);
  int32_t w = 0, h = 0;
  const bool has_size = DrawingGetPaperSize(d, &w, &h) && w > 0 && h > 0;
  if (has_size) {
    r->printer_width = w;
    r->printer_height = h;
  }
  char text[kScaleTextSize] = {};
  DrawingGetScaleString(d, text, sizeof text);
  double scale = DrawingGetScaleValue(d, text);
  // A scale that is zero, negative, NaN or infinite is replaced by 1 : 1, in the drawing as well
  // as in the record.
  if (!(scale > 0) || !std::isfinite(scale)) {
    std::strcpy(text, "1 : 1");
    DrawingSetScaleString(d, text);
    scale = 1;
  }
  r->scale_text = text;
  // Scale and unit factor must be set before the limits are read: both setters resize the sheet,
  // and would distort one already loaded.
  SetScale(r, scale);
  double factor = 1.0;
  if (vars) UnitsGetLUnitValue(vars, kLinearUnitName, &factor);
  SetUnitFactor(r, factor);

  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // PD_RETURNDEFAULT fetches the default printer without showing a dialog, and PD_RETURNIC adds an
  // information context. The caller owns the two memory handles and the context. If the call
  // fails, the size loaded so far stays.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
  if (PrintDlg(&pd)) {
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    const auto* dn = reinterpret_cast<const DEVNAMES*>(names);
    const PrinterPapers papers =
        ReadPrinterPapers(names ? names + dn->wDeviceOffset : nullptr, names ? names + dn->wOutputOffset : nullptr, mode);
    PickPrinterPaper(r, has_size, mode, papers);
    GlobalUnlock(pd.hDevMode);
    GlobalUnlock(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    if (pd.hDC) DeleteDC(pd.hDC);
  }

  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  // Both corners must be readable, or the record keeps the origin and sheet it had.
  if (vars && ReadPoint(vars, kLimMin, &x1, &y1, &z1) && ReadPoint(vars, kLimMax, &x2, &y2, &z2)) {
    r->origin_x = x1;
    r->origin_y = y1;
    r->sheet_width = x2 - x1;
    r->sheet_height = y2 - y1;
  }
  // Limits that span no area, such as two equal points, are replaced by the extents of the
  // drawing's graphics, or by the area of one page when there are none.
  if (!(r->sheet_width > 0) || !(r->sheet_height > 0)) {
    GraphicRecord* root = DrawingGetRootGraphic(d);
    Extents* box = root && GraphicCount(root, 0, 1) > 0 ? GraphicGetExtentsSel(root, 0) : nullptr;
    if (!box || !ExtentsValid(box)) {
      r->columns = r->rows = 1;
      SetSheetToPagesArea(r);
    } else {
      r->origin_x = ExtentsGetX1(box);
      r->origin_y = ExtentsGetY1(box);
      r->sheet_width = ExtentsGetX2(box) - r->origin_x;
      r->sheet_height = ExtentsGetY2(box) - r->origin_y;
      // Tiling comes before centring, because CentreOn uses the page counts.
      ComputeTiling(r, kTilingMaximum, kTilingMaximum);
      CentreOn(r, (ExtentsGetX1(box) + ExtentsGetX2(box)) / 2, (ExtentsGetY1(box) + ExtentsGetY2(box)) / 2);
    }
  } else {
    ComputeTiling(r, kTilingMaximum, kTilingMaximum);
  }
}

// Clearing the whole record first leaves the reserved bytes zero. Margins, origin, paper id and
// scale text have no place in it and are not passed on.
HostPageSetupRecord HostRecordOf(const PageSetupRecord& r) {
  HostPageSetupRecord h;
  std::memset(&h, 0, sizeof h);
  h.landscape = r.landscape;
  h.printer_width = r.printer_width;
  h.printer_height = r.printer_height;
  h.columns = r.columns;
  h.rows = r.rows;
  h.sheet_width = r.sheet_width;
  h.sheet_height = r.sheet_height;
  h.scale = r.scale;
  h.unit_factor = r.unit_factor;
  return h;
}

void WritePageLayout(DrawingRecord* d, const PageSetupRecord& r) {
  bool changed = false;
  double l = 0, t = 0, rt = 0, b = 0;
  if (!DrawingGetPaperMargins(d, &l, &t, &rt, &b) || l != r.left_margin || t != r.top_margin ||
      rt != r.right_margin || b != r.bottom_margin) {
    DrawingSetPaperMargins(d, r.left_margin, r.top_margin, r.right_margin, r.bottom_margin);
    changed = true;
  }
  int32_t w = 0, h = 0;
  if (!DrawingGetPaperSize(d, &w, &h) || w != r.printer_width || h != r.printer_height) {
    DrawingSetPaperSize(d, r.printer_width, r.printer_height);
    changed = true;
  }
  if (TableRecord* vars = Variables(d); vars && r.sheet_width > 0 && r.sheet_height > 0) {
    changed |= WritePoint(vars, kLimMin, r.origin_x, r.origin_y);
    // The upper corner is stored as origin plus size, matching the subtraction in LoadPageLayout.
    // The |= runs the call even when something has already changed; a short-circuiting || would
    // skip the store.
    changed |= WritePoint(vars, kLimMax, r.origin_x + r.sheet_width, r.origin_y + r.sheet_height);
  }
  const double wanted = DrawingGetScaleValue(d, r.scale_text.c_str());
  char text[kScaleTextSize] = {};
  DrawingGetScaleString(d, text, sizeof text);
  // Scales are compared by value, so another spelling of the same scale is no change. A text the
  // engine values at 0 is not stored.
  if (wanted != 0 && wanted != DrawingGetScaleValue(d, text)) {
    DrawingSetScaleString(d, r.scale_text.c_str());
    changed = true;
  }
  if (changed) DrawingSetModified(d, 1);
}

}  // namespace norvax

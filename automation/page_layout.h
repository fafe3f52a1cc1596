// The page layout behind the PageSetup object: the layout record, the
// standard paper sizes, the tiling of the sheet into pages, the pages'
// area, centring, picking the printer paper, loading from a drawing and
// writing back (to the host's record or into the drawing's variables).
//
// Units: printer lengths in tenths of a millimetre; margins in millimetres,
// as the drawing's margin variables hold them; sheet values in drawing
// units, which the paper factor (scale x unit factor) turns into
// millimetres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ole/ole.h"

struct DrawingRecord;
struct DEVMODEA;

namespace norvax {

struct PageSetupRecord {
  int32_t paper_id = 0;
  int32_t printer_width = 2159;
  int32_t printer_height = 2794;
  int32_t landscape = 1;
  double sheet_width = 0.1;
  double sheet_height = 0.1;
  double origin_x = 0;
  double origin_y = 0;
  double left_margin = 0;
  double top_margin = 0;
  double right_margin = 0;
  double bottom_margin = 0;
  double scale = 1.0;
  double unit_factor = 1.0;
  std::string scale_text = "1 : 1";
  int32_t columns = 1;
  int32_t rows = 1;
};

// What the host's page-setup slot is given.
struct HostPageSetupRecord {
  int32_t landscape;
  int32_t printer_width;
  int32_t printer_height;
  int32_t columns;
  int32_t rows;
  uint8_t reserved1[4];
  double sheet_width;
  double sheet_height;
  uint8_t reserved2[32];
  double scale;
  double unit_factor;
};
static_assert(sizeof(HostPageSetupRecord) == 88);
static_assert(offsetof(HostPageSetupRecord, landscape) == 0);
static_assert(offsetof(HostPageSetupRecord, printer_width) == 4);
static_assert(offsetof(HostPageSetupRecord, printer_height) == 8);
static_assert(offsetof(HostPageSetupRecord, columns) == 12);
static_assert(offsetof(HostPageSetupRecord, rows) == 16);
static_assert(offsetof(HostPageSetupRecord, reserved1) == 20);
static_assert(offsetof(HostPageSetupRecord, sheet_width) == 24);
static_assert(offsetof(HostPageSetupRecord, sheet_height) == 32);
static_assert(offsetof(HostPageSetupRecord, reserved2) == 40);
static_assert(offsetof(HostPageSetupRecord, scale) == 72);
static_assert(offsetof(HostPageSetupRecord, unit_factor) == 80);

struct StandardPaperSize {
  int16_t id;
  int16_t width;   // tenths of a millimetre
  int16_t length;
};
// By Windows paper id 1 .. 68 (29 and 30 before 28), then 256.
extern const StandardPaperSize kStandardPaperSizes[69];
// The first row of that width and length (0 x 0 counts as no size); 0 when
// none.
int32_t PaperIdOfSize(int32_t width, int32_t length);
// The size of a paper id 1 .. 68; false for another id or a row of no size.
bool PaperSizeOfId(int32_t id, int32_t* width, int32_t* length);

// The most pages across or down the tiling of a loaded or changed layout
// gives, and the most a client may ask for.
inline constexpr int32_t kTilingMaximum = 10;
inline constexpr int32_t kMaxPagesAsked = 99;

double PaperFactor(const PageSetupRecord& r);
bool LayoutValid(const PageSetupRecord& r);
// The page counts for the sheet, at most max_columns x max_rows.
void ComputeTiling(PageSetupRecord* r, int32_t max_columns, int32_t max_rows);
// The sheet made the pages' area of the present page counts.
void SetSheetToPagesArea(PageSetupRecord* r);
// Moves the sheet's origin so that the pages' printable area is centred on
// the point.
void CentreOn(PageSetupRecord* r, double x, double y);
// A positive, different scale or unit factor keeps the sheet's size on
// paper.
void SetScale(PageSetupRecord* r, double scale);
void SetUnitFactor(PageSetupRecord* r, double factor);
// A new printer size: margins that no longer fit are dropped, then the
// tiling is computed again.
void SetPrinterSize(PageSetupRecord* r, int32_t width, int32_t height);

// The papers a printer offers (ids with their sizes) and its default paper
// from its device mode.
struct PrinterPapers {
  std::vector<int32_t> ids;
  std::vector<std::pair<int32_t, int32_t>> sizes;  // width, length
};
PrinterPapers ReadPrinterPapers(const char* device, const char* port, const DEVMODEA* mode);
// Picks the printer paper: the drawing's size when it has one the printer
// offers, else the printer's default paper.
void PickPrinterPaper(PageSetupRecord* r, bool drawing_has_size, const DEVMODEA* mode, const PrinterPapers& papers);

// Loads the layout from the drawing and the default printer.
void LoadPageLayout(DrawingRecord* drawing, PageSetupRecord* r);
HostPageSetupRecord HostRecordOf(const PageSetupRecord& r);
// Writes the layout into the drawing's page variables, marking the drawing
// modified for each part that changes.
void WritePageLayout(DrawingRecord* drawing, const PageSetupRecord& r);

}  // namespace norvax

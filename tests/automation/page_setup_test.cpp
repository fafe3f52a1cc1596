// The page layout (tiling, paper sizes, paper picking, the host's record,
// the write-back) and the PageSetup object's members on a drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gdi/print.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "page_layout.h"
#include "page_setup.h"
#include "client_drawing_fixture.h"
#include "server_fixture.h"

namespace {

using norvax::PageSetupRecord;

// A Letter page in portrait without margins, scale and unit factor 1.
PageSetupRecord Letter() {
  PageSetupRecord r;
  // Printer sizes are whole tenths of a millimetre, while margins are millimetres: 2159 stands for
  // 215.9 mm.
  r.printer_width = 2159;
  r.printer_height = 2794;
  r.landscape = 0;
  return r;
}

TEST(PageLayout, TilingOverSheetMarginsScalesFactorsAndOrientations) {
  struct Case {
    const char* what;
    double sheet_width, sheet_height;  // drawing units
    double margin;                     // each side, millimetres
    double scale, unit_factor;
    bool landscape;                    // printer width and height swapped
    int columns, rows;
  } cases[] = {
      {"one page", 200, 250, 0, 1, 1, false, 1, 1},
      {"ratio 1.99 needs two", 430, 100, 0, 1, 1, false, 2, 1},
      {"ratio 2.0009 needs three", 432, 100, 0, 1, 1, false, 3, 1},
      {"0.1 mm over one page stays one", 216.0, 100, 0, 1, 1, false, 1, 1},
      {"0.2 mm over one page needs two", 216.1, 100, 0, 1, 1, false, 2, 1},
      {"exactly two pages", 431.8, 558.8, 0, 1, 1, false, 2, 2},
      {"without margins 400 mm need two", 400, 100, 0, 1, 1, false, 2, 1},
      {"margins shrink the printable width", 400, 100, 20, 1, 1, false, 3, 1},
      {"scale 0.5 halves the sheet on paper", 430, 500, 0, 0.5, 1, false, 1, 1},
      {"unit factor 10 (centimetres)", 43, 10, 0, 1, 10, false, 2, 1},
      {"landscape paper", 270, 200, 0, 1, 1, true, 1, 1},
      {"portrait paper for the same sheet", 270, 200, 0, 1, 1, false, 2, 1},
      {"a huge sheet is capped at the maximum", 1e12, 1e300, 0, 1, 1, false, 10, 10},
      {"margins wider than the page leave it invalid", 300, 300, 200, 1, 1, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageSetupRecord r = Letter();
    // Swapping makes the page 279.4 mm wide, so the 270 wide sheet fits on one page. Upright, 270
    // / 215.9 is about 1.25 and needs two columns.
    if (c.landscape) std::swap(r.printer_width, r.printer_height);
    r.sheet_width = c.sheet_width;
    r.sheet_height = c.sheet_height;
    r.left_margin = r.right_margin = r.top_margin = r.bottom_margin = c.margin;
    r.scale = c.scale;
    r.unit_factor = c.unit_factor;
    // The size on paper is sheet times scale times unit factor, and it is divided by the page less
    // its margins. A width of 43 with factor 10 is 430 mm, 430 / 215.9 is about 1.99, so two
    // columns. A small overrun is forgiven: 216.0 stays on one page, 216.1 does not. With 200 mm
    // margins the printable width is negative, and the counts are expected to be 1 by 1.
    norvax::ComputeTiling(&r, norvax::kTilingMaximum, norvax::kTilingMaximum);
    EXPECT_EQ(r.columns, c.columns);
    EXPECT_EQ(r.rows, c.rows);
  }
}

TEST(PageLayout, NegativeSheetBecomesOnePrintablePage) {
  PageSetupRecord r = Letter();
  r.left_margin = r.right_margin = 10;
  r.sheet_width = -1;
  r.sheet_height = 100;
  norvax::ComputeTiling(&r, 10, 10);
  // The negative width is replaced in the record itself by the printable width, 215.9 less two
  // margins of 10, which is 195.9. One column follows from that.
  EXPECT_DOUBLE_EQ(r.sheet_width, 215.9 - 20);
  EXPECT_EQ(r.columns, 1);
}

TEST(PageLayout, PagesAreaAndCentring) {
  PageSetupRecord r = Letter();
  // Four different margins make a mix-up of left with right, or of top with bottom, show in the
  // results.
  r.left_margin = 10;
  r.right_margin = 5;
  r.bottom_margin = 7;
  r.top_margin = 3;
  r.columns = 3;
  r.rows = 2;
  r.scale = 0.5;
  norvax::SetSheetToPagesArea(&r);
  // The margins count once for the whole sheet and the printable width once for each column: 15 +
  // 200.9 * 3 is 617.7 mm on paper. Dividing by scale 0.5 gives 1235.4 drawing units.
  EXPECT_NEAR(r.sheet_width, (15 + (215.9 - 15) * 3) / 0.5, 1e-9);
  EXPECT_NEAR(r.sheet_height, (10 + (279.4 - 10) * 2) / 0.5, 1e-9);
  norvax::CentreOn(&r, 1000, 2000);
  // The printable area's middle lies on the point.
  const double area_w = r.sheet_width - (10 + 5) / 0.5, area_h = r.sheet_height - (7 + 3) / 0.5;
  // The origin is the sheet's corner outside the margins, so the left margin in drawing units
  // comes before half the area: 377.3 + 20 + 602.7 is 1000. With unequal margins, centring the
  // whole sheet instead would miss the point.
  EXPECT_NEAR(r.origin_x + 10 / 0.5 + area_w / 2, 1000, 1e-9);
  EXPECT_NEAR(r.origin_y + 7 / 0.5 + area_h / 2, 2000, 1e-9);
}

TEST(PageLayout, StandardPaperSizesEarlierRowWins) {
  EXPECT_EQ(norvax::PaperIdOfSize(2159, 2794), 1);
  EXPECT_EQ(norvax::PaperIdOfSize(2100, 2970), 9);
  // Sizes match only as listed, width first: A4 turned on its side is not found. A caller that
  // wants a turned paper has to swap the sides itself.
  EXPECT_EQ(norvax::PaperIdOfSize(2970, 2100), 0);
  EXPECT_EQ(norvax::PaperIdOfSize(0, 0), 0);
  EXPECT_EQ(norvax::PaperIdOfSize(1620, 2290), 28);
  int32_t w = 0, l = 0;
  EXPECT_TRUE(norvax::PaperSizeOfId(28, &w, &l));
  EXPECT_EQ(w, 1620);
  // An id can have a row and still no size, so callers must look at the return value before they
  // use w and l.
  EXPECT_FALSE(norvax::PaperSizeOfId(48, &w, &l));  // no size
  EXPECT_FALSE(norvax::PaperSizeOfId(256, &w, &l));
  // A row's position says nothing sure about its id: row 27 holds id 29 and row 68 holds id 256. A
  // paper has to be searched for by its id, not indexed.
  EXPECT_EQ(norvax::kStandardPaperSizes[27].id, 29);
  EXPECT_EQ(norvax::kStandardPaperSizes[68].id, 256);
}

TEST(PageLayout, HostRecordBytes) {
  PageSetupRecord r = Letter();
  r.landscape = 1;
  // Columns and rows differ, as do the two sheet sizes and the two factors, so swapped fields
  // would show at their offsets.
  r.columns = 3;
  r.rows = 4;
  r.sheet_width = 123.5;
  r.sheet_height = 67.25;
  r.scale = 0.5;
  r.unit_factor = 25.4;
  const norvax::HostPageSetupRecord h = norvax::HostRecordOf(r);
  // 88 bytes reach exactly to the end of the last double, which starts at offset 80.
  unsigned char bytes[88];
  std::memcpy(bytes, &h, sizeof bytes);
  auto i32 = [&](int at) {
    int32_t v;
    // Copying the bytes out avoids reading an int32_t or a double through a pointer into a char
    // buffer, which alignment and aliasing rules do not allow in general.
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  auto f64 = [&](int at) {
    double v;
    std::memcpy(&v, bytes + at, 8);
    return v;
  };
  EXPECT_EQ(i32(0), 1);
  EXPECT_EQ(i32(4), 2159);
  EXPECT_EQ(i32(8), 2794);
  EXPECT_EQ(i32(12), 3);
  EXPECT_EQ(i32(16), 4);
  EXPECT_EQ(i32(20), 0);
  EXPECT_EQ(f64(24), 123.5);
  EXPECT_EQ(f64(32), 67.25);
  // The four eight-byte places between the sheet size and the scale must be zero. The host reads
  // the record by offset, so neither these nor the gap at 20 may shift or hold leftovers.
  for (int i = 40; i < 72; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(f64(72), 0.5);
  EXPECT_EQ(f64(80), 25.4);
}

// Paper picking against configured printers.
class PaperPicking : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qvtest::NewTempDir("paper_picking"); }
  void TearDown() override { qv::gdi::SetPrintersFile(""); }
  // Picks for a layout whose drawing gave (width, height), or none (0, 0),
  // against the default printer of the text.
  PageSetupRecord Pick(const std::string& printers, int32_t width, int32_t height) {
    qv::gdi::SetPrintersFile(qvtest::WriteFile(dir_ + "/printers.ini", printers));
    PageSetupRecord r = Letter();
    r.sheet_width = r.sheet_height = 100;
    // Width 0 stands for a drawing without a paper size: the layout keeps Letter, and
    // PickPrinterPaper is told so by its second argument.
    if (width) {
      r.printer_width = width;
      r.printer_height = height;
    }
    PRINTDLGA pd{};
    // With this flag PrintDlg shows no dialog and returns the default printer's DEVMODE and
    // DEVNAMES, so the test can run unattended.
    pd.Flags = PD_RETURNDEFAULT;
    // Without a default printer nothing is picked: the layout goes back with the size the drawing
    // gave, which the last case checks as 3000 by 2000 with paper id 0.
    if (!PrintDlg(&pd)) return r;
    // Both handles belong to the caller after PrintDlg succeeds. The pointers hold only while the
    // blocks are locked, so picking is finished before the unlock and free calls below.
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    auto* names = static_cast<char*>(GlobalLock(pd.hDevNames));
    auto* dn = reinterpret_cast<DEVNAMES*>(names);
    // DEVNAMES gives the device and port names as character offsets from its own start. In the
    // ANSI version a character is one byte, so they can be added to a char pointer.
    norvax::PickPrinterPaper(&r, width != 0, mode,
                             norvax::ReadPrinterPapers(names + dn->wDeviceOffset, names + dn->wOutputOffset, mode));
    GlobalUnlock(pd.hDevMode);
    GlobalUnlock(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    return r;
  }
  std::string dir_;
};

// The size rows give id, width and length in tenths of a millimetre, and paper names the default.
// Id 300 is a size of the printer's own, so finding it needs the printer's list and not just the
// standard table.
const char kA4Laser[] =
    "[Laser]\npaper = 9\nsize = 1, 2159, 2794\nsize = 9, 2100, 2970\nsize = 300, 3000, 4000\n";

TEST_F(PaperPicking, Cases) {
  struct Case {
    const char* what;
    const char* printers;
    int32_t drawing_width, drawing_height;
    int32_t id, width, height, landscape;
  } cases[] = {
      {"the drawing's A4 is offered", kA4Laser, 2100, 2970, 9, 2100, 2970, 0},
      {"the drawing's A4 landscape is offered", kA4Laser, 2970, 2100, 9, 2970, 2100, 1},
      {"a size only in the printer's own list", kA4Laser, 3000, 4000, 300, 3000, 4000, 0},
      {"that size turned", kA4Laser, 4000, 3000, 300, 4000, 3000, 1},
      {"a size the printer lacks: its default paper, turned to follow the drawing", kA4Laser, 5000, 4000, 9, 2970,
       2100, 1},
      {"no drawing size: the default paper", kA4Laser, 0, 0, 9, 2100, 2970, 0},
      {"a landscape default paper follows the layout's portrait paper",
       "[P]\npaper = 8\norientation = landscape\nsize = 8, 2970, 4200\n", 0, 0, 8, 2970, 4200, 0},
      {"a landscape default paper under a landscape drawing paper",
       "[P]\npaper = 8\norientation = landscape\nsize = 8, 2970, 4200\n", 5000, 4000, 8, 4200, 2970, 1},
      {"a default paper without a standard size", "[P]\npaper = 500\nsize = 500, 1234, 2345\n", 0, 0, 500, 1234, 2345,
       0},
      {"no printer: the drawing's size stays", "", 3000, 2000, 0, 3000, 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For a 5000 by 4000 drawing the laser has no match either way round. Its default, 2100 by
    // 2970, is taken and turned to 2970 by 2100 because the drawing is wider than tall. With no
    // drawing size the upright Letter layout decides the direction, so even a printer set to
    // landscape gives 2970 by 4200.
    const PageSetupRecord r = Pick(c.printers, c.drawing_width, c.drawing_height);
    EXPECT_EQ(r.paper_id, c.id);
    EXPECT_EQ(r.printer_width, c.width);
    EXPECT_EQ(r.printer_height, c.height);
    EXPECT_EQ(r.landscape, c.landscape);
  }
}

// ---- The PageSetup object on a drawing ------------------------------------

class PageSetupMembers : public norvaxtest::ClientDrawing {
 protected:
  void SetUp() override {
    ClientDrawing::SetUp();
    // A fatal failure in the base SetUp only ends that function. Without this check the next line
    // would use an engine_ that may not be set.
    if (HasFatalFailure()) return;
    vars_ = DrawingGetTable(engine_, "_DrawingDefaults_");
    ASSERT_NE(vars_, nullptr);
  }
  void TearDown() override {
    // The page setup object is released before the base fixture takes down the drawing it belongs
    // to.
    if (setup_) setup_->Release();
    ClientDrawing::TearDown();
  }
  // Fetches the object on first use and keeps that one reference until TearDown. Tests rely on the
  // delay: they set limits, paper size or scale text first, so that the layout is read from the
  // prepared drawing.
  norvax::IPageSetup* Ps() {
    if (!setup_) {
      IDispatch* d = nullptr;
      EXPECT_EQ(drawing_->get_PageSetup(&d), S_OK);
      setup_ = reinterpret_cast<norvax::IPageSetup*>(d);
    }
    return setup_;
  }
  // Writes the drawing's limits as two corners, (x1, y1) to variable 20485 and (x2, y2) to 20486.
  // The setters are checked against the second one through LimMaxX.
  void SetLimits(double x1, double y1, double x2, double y2) {
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    TableSetVertexVar(vars_, 20485, v);
    VertexSet(v, x2, y2, 0);
    TableSetVertexVar(vars_, 20486, v);
    VertexDispose(&v);
  }
  double LimMaxX() {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    TableGetVertexVar(vars_, 20486, v);
    const double x = VertexGetX(v);
    VertexDispose(&v);
    return x;
  }
  // Takes the getter as a member pointer, so one helper serves the properties of type double. The
  // start value of -1 keeps an unwritten result from passing as a real size.
  double Get(HRESULT (norvax::IPageSetup::*getter)(double*)) {
    double v = -1;
    EXPECT_EQ((Ps()->*getter)(&v), S_OK);
    return v;
  }
  VARIANT Real(double d) {
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
  }

  norvax::IPageSetup* setup_ = nullptr;
  TableRecord* vars_ = nullptr;
};

TEST_F(PageSetupMembers, EmptyDrawingIsOnePrinterPageUntilTheFirstSetter) {
  SetLimits(0, 0, 0, 0);
  DrawingSetPaperSize(engine_, 2100, 2970);
  // Cleared after the preparation and before the object is first asked for, so the flag checked
  // later reflects only what creating and reading the layout does.
  DrawingSetModified(engine_, 0);
  int16_t columns = 0, rows = 0;
  ASSERT_EQ(Ps()->get_Columns(&columns), S_OK);
  Ps()->get_Rows(&rows);
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(rows, 1);
  // Limits without extent give the sheet no size of its own, so it takes the printer page: the
  // paper height 2970 reads back as 297.0 mm.
  EXPECT_NEAR(Get(&norvax::IPageSetup::get_SheetWidth), Get(&norvax::IPageSetup::get_PrinterWidth), 1e-9);
  EXPECT_NEAR(Get(&norvax::IPageSetup::get_SheetHeight), 297.0, 1e-9);
  EXPECT_EQ(LimMaxX(), 0);  // only a setter writes the limits
  EXPECT_EQ(DrawingGetModified(engine_), 0);
  // The same object every time.
  IDispatch* again = nullptr;
  ASSERT_EQ(drawing_->get_PageSetup(&again), S_OK);
  EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(Ps()));
  again->Release();
}

TEST_F(PageSetupMembers, SheetWidthWritesTheLimitsInDrawingUnits) {
  SetLimits(10, 20, 110, 220);
  ASSERT_EQ(Ps()->put_SheetWidth(500), S_OK);
  // The lower corner stays where it was and the upper one moves: 10 + 500 is 510.
  EXPECT_DOUBLE_EQ(LimMaxX(), 510);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_SheetWidth), 500);
  // Scale 1 : 2: 100 millimetres of sheet are 200 drawing units.  A scale
  // text is valued by the drawing's units (when its application has them).
  VARIANT half{};
  half.vt = VT_BSTR;
  half.bstrVal = qv::ole::WideBstrFromAnsi("1 : 2");
  if (DrawingGetScaleValue(engine_, "1 : 2") > 0) EXPECT_EQ(Ps()->put_Scale(half), S_OK);
  else EXPECT_EQ(Ps()->put_Scale(Real(0.5)), S_OK);
  VariantClear(&half);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_Scale), 0.5);
  ASSERT_EQ(Ps()->put_SheetWidth(100), S_OK);
  // At scale 0.5, 100 mm on paper are 100 / 0.5 = 200 drawing units, so the limit is 10 + 200 =
  // 210. The factor must be applied to the width only, not to the corner.
  EXPECT_DOUBLE_EQ(LimMaxX(), 210);
}

TEST_F(PageSetupMembers, RefusedValuesChangeNothing) {
  SetLimits(0, 0, 100, 100);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    // Only lambdas without captures convert to a plain function pointer, so a case has to spell
    // its value out inside the lambda and cannot use a local of the test.
    HRESULT (*call)(norvax::IPageSetup*);
  } cases[] = {
      {"Columns 100", [](norvax::IPageSetup* p) { return p->put_Columns(100); }},
      {"Columns 0", [](norvax::IPageSetup* p) { return p->put_Columns(0); }},
      {"Rows -1", [](norvax::IPageSetup* p) { return p->put_Rows(-1); }},
      {"PrinterWidth 3200.05", [](norvax::IPageSetup* p) { return p->put_PrinterWidth(3200.05); }},
      {"PrinterWidth 0.05", [](norvax::IPageSetup* p) { return p->put_PrinterWidth(0.05); }},
      {"PrinterHeight -1", [](norvax::IPageSetup* p) { return p->put_PrinterHeight(-1); }},
      {"PrinterHeight NaN",
       [](norvax::IPageSetup* p) { return p->put_PrinterHeight(std::numeric_limits<double>::quiet_NaN()); }},
      {"LeftMargin -0.5", [](norvax::IPageSetup* p) { return p->put_LeftMargin(-0.5); }},
      {"TopMargin infinite",
       [](norvax::IPageSetup* p) { return p->put_TopMargin(std::numeric_limits<double>::infinity()); }},
      {"SheetWidth NaN",
       [](norvax::IPageSetup* p) { return p->put_SheetWidth(std::numeric_limits<double>::quiet_NaN()); }},
      {"SheetHeight -infinite",
       [](norvax::IPageSetup* p) { return p->put_SheetHeight(-std::numeric_limits<double>::infinity()); }},
  };
  (void)nan;
  (void)inf;
  // A copy taken by value, to be compared with the live layout that the loop reads by reference.
  // The cast to the concrete class is needed because the test reads the record itself and not the
  // interface's converted values.
  const PageSetupRecord before = static_cast<norvax::PageSetupObject*>(Ps())->Layout();
  DrawingSetModified(engine_, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(Ps()), E_FAIL);
    // The layout is checked after each refusal, so a setter that stores its value first and
    // rejects it afterwards is caught in its own case.
    const PageSetupRecord& now = static_cast<norvax::PageSetupObject*>(Ps())->Layout();
    EXPECT_EQ(now.printer_width, before.printer_width);
    EXPECT_EQ(now.printer_height, before.printer_height);
    EXPECT_EQ(now.columns, before.columns);
    EXPECT_EQ(now.sheet_width, before.sheet_width);
    EXPECT_EQ(now.left_margin, before.left_margin);
  }
  EXPECT_EQ(DrawingGetModified(engine_), 0);
  // The upper limit itself is allowed: 3200 passes where 3200.05 was refused.
  EXPECT_EQ(Ps()->put_PrinterWidth(3200), S_OK);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_PrinterWidth), 3200);
}

TEST_F(PageSetupMembers, ColumnsSetTheSheetToThePagesArea) {
  SetLimits(0, 0, 100, 100);
  DrawingSetPaperSize(engine_, 2159, 2794);
  ASSERT_EQ(Ps()->put_LeftMargin(10), S_OK);
  ASSERT_EQ(Ps()->put_RightMargin(5), S_OK);
  // The margins have to be set first, because the sheet is computed from those in force at this
  // call: 15 + 200.9 * 3 is 617.7 mm.
  ASSERT_EQ(Ps()->put_Columns(3), S_OK);
  EXPECT_NEAR(Get(&norvax::IPageSetup::get_SheetWidth), 15 + (215.9 - 15) * 3, 1e-9);
  // Margins pass millimetres unchanged into the drawing's margin variables.
  double l = 0, t = 0, r = 0, b = 0;
  // The margins come back in the order left, top, right, bottom, not in pairs.
  DrawingGetPaperMargins(engine_, &l, &t, &r, &b);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(Get(&norvax::IPageSetup::get_LeftMargin), 10);
}

TEST_F(PageSetupMembers, OrientationsAndScales) {
  SetLimits(0, 0, 300, 100);
  DrawingSetPaperSize(engine_, 2100, 2970);
  LONG o = -1;
  ASSERT_EQ(Ps()->get_PrinterOrientation(&o), S_OK);
  const LONG start = o;
  // Setting the current value must not turn the page: the width stays 210.
  ASSERT_EQ(Ps()->put_PrinterOrientation(start), S_OK);  // no change, still written back
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_PrinterWidth), 210);
  ASSERT_EQ(Ps()->put_PrinterOrientation(start ? 0 : 1), S_OK);
  // Turning the printer page swaps both of its sides, and the drawing's own paper size follows in
  // tenths of a millimetre, with 2970 now as the width.
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_PrinterWidth), 297);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_PrinterHeight), 210);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(engine_, &w, &h);
  EXPECT_EQ(w, 2970);
  ASSERT_EQ(Ps()->get_SheetOrientation(&o), S_OK);
  // The sheet's orientation comes from its own shape and not from the printer: 300 by 100 is wider
  // than tall, so 1. Setting 0 swaps the sides and leaves a width of 100.
  EXPECT_EQ(o, 1);
  ASSERT_EQ(Ps()->put_SheetOrientation(0), S_OK);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_SheetWidth), 100);

  EXPECT_EQ(Ps()->put_Scale(Real(0)), E_FAIL);
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = qv::ole::WideBstrFromAnsi("abc");
  EXPECT_EQ(Ps()->put_Scale(text), E_FAIL);
  VariantClear(&text);
  VARIANT boolean{};
  boolean.vt = VT_BOOL;
  boolean.boolVal = VARIANT_TRUE;
  // A type that cannot be a scale gives DISP_E_TYPEMISMATCH, while a usable type with a bad value,
  // such as 0, NaN or "abc", gives E_FAIL. Callers can tell the two apart.
  EXPECT_EQ(Ps()->put_Scale(boolean), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Ps()->put_Scale(Real(std::numeric_limits<double>::quiet_NaN())), E_FAIL);
  VARIANT two{};
  two.vt = VT_I2;
  two.iVal = 2;
  // Whole numbers are accepted as well as doubles and texts.
  EXPECT_EQ(Ps()->put_Scale(two), S_OK);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_Scale), 2);
  // The sheet keeps its size on paper.
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_SheetWidth), 100);
}

TEST_F(PageSetupMembers, UnparsableScaleStringBecomesOneToOne) {
  SetLimits(0, 0, 100, 100);
  // Written straight into the variable, past put_Scale, which would refuse such a text. It has to
  // happen before the first Ps(), so that the layout meets it when it is read.
  TableSetStringVarEx(vars_, "$PSCALE", "not a scale");
  // The layout takes the scale as one to one, and the sheet keeps its size.
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_Scale), 1);
  EXPECT_DOUBLE_EQ(Get(&norvax::IPageSetup::get_SheetWidth), 100);
  char text[256] = {};
  DrawingGetScaleString(engine_, text, sizeof text);
  EXPECT_STREQ(text, "1 : 1");
}

TEST_F(PageSetupMembers, WriteBackMarksTheDrawingOnlyForChangedParts) {
  SetLimits(0, 0, 100, 100);
  DrawingSetPaperSize(engine_, 2100, 2970);
  // Creates the object now, so that anything its creation does to the drawing happens before the
  // flag is cleared.
  Ps();
  DrawingSetModified(engine_, 0);
  // Nothing differs: the write-back leaves the drawing clean.
  ASSERT_EQ(Ps()->put_PrinterOrientation(static_cast<norvax::PageSetupObject*>(Ps())->Layout().landscape), S_OK);
  EXPECT_EQ(DrawingGetModified(engine_), 0);
  // The margin is already 0, so this makes no difference either. The value 4 that follows does,
  // and only then is the drawing marked.
  ASSERT_EQ(Ps()->put_TopMargin(0), S_OK);
  EXPECT_EQ(DrawingGetModified(engine_), 0);
  ASSERT_EQ(Ps()->put_TopMargin(4), S_OK);
  EXPECT_EQ(DrawingGetModified(engine_), 1);
  // The flag stays set until it is cleared, so without this reset the next check would still see
  // the mark left by the margin.
  DrawingSetModified(engine_, 0);
  ASSERT_EQ(Ps()->put_SheetHeight(100), S_OK);  // the same height
  EXPECT_EQ(DrawingGetModified(engine_), 0);
  ASSERT_EQ(Ps()->put_SheetHeight(150), S_OK);
  EXPECT_EQ(DrawingGetModified(engine_), 1);
}

TEST_F(PageSetupMembers, WithoutItsDrawingObjectSettersFail) {
  SetLimits(0, 0, 100, 100);
  // Must come before the drawing object is released, because the first Ps() call goes through
  // drawing_.
  norvax::IPageSetup* held = Ps();
  // A reference of the test's own, apart from the one in setup_ that TearDown releases. It is
  // given back at the end of the test.
  held->AddRef();
  drawing_->Release();  // the drawing stays in the application; the object goes
  // Keeps later code from using or releasing the pointer a second time.
  drawing_ = nullptr;
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(held->get_Drawing(&d), E_FAIL);
  EXPECT_EQ(d, nullptr);
  // The setter changes the layout first and writes to the drawing afterwards, so a failing result
  // does not mean that nothing changed. This differs from a refused value, which leaves the layout
  // as it was.
  EXPECT_EQ(held->put_SheetWidth(50), E_FAIL);
  double w = 0;
  EXPECT_EQ(held->get_SheetWidth(&w), S_OK);
  EXPECT_DOUBLE_EQ(w, 50);  // the layout changed, the write-back failed
  held->Release();
}

}  // namespace

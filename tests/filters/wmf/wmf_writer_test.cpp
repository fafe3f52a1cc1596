// The metafile export: the sizing rules of "All" and "View", the placeable
// header, the written file read back by the import and by the independent
// converter, $GREEKINGSIZE 0 while redrawing and restored on every path,
// and a failed write that leaves the existing file alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gdi/gdi.h"
#include "win/metrics.h"
#include "win/profile.h"
#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"
#include "wmf_writer.h"

namespace {

using namespace wmf;

// The whole file as bytes, unconverted. A file that can't be opened gives an empty vector, so
// callers that need content check the size or compare it.
std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FitOutput turns the wanted size, the view's pixel rectangle and the drawing's area into the
// output rectangle and the factor k from view pixels to output pixels. In view mode the rectangle
// keeps the view's proportions; in "All" mode it follows the pixels per unit on each axis.
TEST(WmfSizing, AllAndViewRules) {
  struct Case {
    const char* what;
    int16_t all_view;
    int16_t width, height;
    RECT rect;
    Area area;
    bool from_view;
    // Whether the drawing has extents of its own; if not, FitOutput gets a null pointer and works
    // with the area it was given.
    bool root;
    Area root_area;
    RECT want;
    // The smaller of the two axes' ratios. For the taller area, 800 pixels over 10 by 20 units are
    // 80 and 40 pixels a unit, so the picture is 400 by 200; 400 / 800 is 0.5 and 200 / 800 is
    // 0.25, and k is 0.25.
    double k;
  };
  // In the case with the drawing's extents, the view still sets the scale, 800 / 10 = 80 pixels a
  // unit, but 40 units must fit: 400 / (80 * 40) = 0.125.
  const Case cases[] = {
      {"view 800 x 600 into 400 x 400", 1, 400, 400, {0, 0, 800, 600}, {}, true, false, {}, {0, 0, 400, 300}, 0.5},
      {"view, k from the height", 1, 400, 100, {0, 0, 800, 600}, {}, true, false, {}, {0, 0, 133, 100}, 1.0 / 6},
      {"view of zero width: k from the size", 1, 400, 400, {0, 0, 0, 0}, {}, true, false, {}, {0, 0, 0, 0}, 400},
      {"all, same proportions", 0, 400, 400, {0, 0, 800, 800}, {0, 0, 10, 10}, false, false, {}, {0, 0, 400, 400}, 0.5},
      {"all, a = 2 b", 0, 400, 400, {0, 0, 800, 400}, {0, 0, 10, 10}, false, false, {}, {0, 0, 400, 200}, 0.5},
      {"all, a = b / 2", 0, 400, 400, {0, 0, 400, 800}, {0, 0, 10, 10}, false, false, {}, {0, 0, 200, 400}, 0.5},
      {"all, taller area: k from the height", 0, 400, 400, {0, 0, 800, 800}, {0, 0, 10, 20}, false, false, {},
       {0, 0, 400, 200}, 0.25},
      {"all, empty area: k stays 0", 0, 400, 400, {0, 0, 800, 800}, {5, 5, 5, 5}, false, false, {}, {0, 0, 400, 400}, 0},
      {"all with a view takes the drawing's extents", 0, 400, 400, {0, 0, 800, 800}, {0, 0, 10, 10}, true, true,
       {0, 0, 40, 40}, {0, 0, 400, 400}, 0.125},
      {"all with a view of an empty drawing keeps the view", 0, 400, 400, {0, 0, 800, 800}, {0, 0, 10, 10}, true,
       false, {}, {0, 0, 400, 400}, 0.5},
      {"sizes clamped to 50 .. 8000", 0, 0, 9000, {0, 0, 800, 800}, {0, 0, 10, 10}, false, false, {},
       {0, 0, 50, 8000}, 0.0625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportSettings s;
    s.all_view = c.all_view, s.width = c.width, s.height = c.height;
    const Fit f = FitOutput(s, c.rect, c.area, c.from_view, c.root ? &c.root_area : nullptr);
    EXPECT_EQ(f.rect.left, c.want.left);
    EXPECT_EQ(f.rect.top, c.want.top);
    EXPECT_EQ(f.rect.right, c.want.right);
    EXPECT_EQ(f.rect.bottom, c.want.bottom);
    EXPECT_DOUBLE_EQ(f.k, c.k);
  }
  // Tiny extents in a wide view: k far beyond 32 bits of pixels, the
  // rectangle saturating.
  ExportSettings view;
  view.all_view = 1;
  const Fit tiny = FitOutput(view, RECT{0, 0, 1, 1}, Area{0, 0, 1e-12, 1e-12}, true, nullptr);
  EXPECT_EQ(tiny.rect.right, 400);
  ExportSettings all;
  // 4000 pixels over 1e-6 units are 4e9 pixels a unit, more than a signed 32-bit integer holds.
  // The scale has to stay in floating point for k to come out near 400 / 4000 = 0.1.
  const Fit wide = FitOutput(all, RECT{0, 0, 4000, 4000}, Area{0, 0, 1e-6, 1e-6}, false, nullptr);
  EXPECT_GT(wide.k, 1e-3);
}

TEST(WmfHeader, FieldsAndChecksum) {
  struct Case {
    int32_t right, bottom, inch;
  };
  // The last case leaves the 16-bit range: 40000 is capped at 32767, while -5 fits and is written
  // as it is.
  for (const Case& c : {Case{400, 300, 96}, Case{8000, 50, 120}, Case{0, 0, 0}, Case{40000, -5, 96}}) {
    uint8_t h[22];
    PlaceableHeader(c.right, c.bottom, c.inch, h);
    const Bytes b(h, 22);
    // U32 takes a byte offset, Word and UWord a word index, so U32(16) below covers words 8 and 9.
    EXPECT_EQ(b.U32(0), kPlaceableKey);
    EXPECT_EQ(b.UWord(2), 0);
    EXPECT_EQ(b.UWord(3), 0);
    EXPECT_EQ(b.Word(5), std::min(c.right, 32767));
    EXPECT_EQ(b.Word(6), c.bottom);
    EXPECT_EQ(b.Word(7), c.inch);
    EXPECT_EQ(b.U32(16), 0u);
    uint16_t sum = 0;
    // The checksum is the exclusive or of the ten words before it, with the key counted as two
    // words.
    for (int i = 0; i < 10; ++i) sum ^= b.UWord(static_cast<size_t>(i));
    EXPECT_EQ(b.UWord(10), sum);
  }
  // The example: (0, 0, 400, 300) at 96.
  uint8_t h[22];
  PlaceableHeader(400, 300, 96, h);
  // The words left out are zero and don't change the sum, which comes to 0x57CD.
  EXPECT_EQ(Bytes(h, 22).UWord(10), 0xCDD7 ^ 0x9AC6 ^ 400 ^ 300 ^ 96);
}

// The four keys count only together: if one is missing, the others are ignored and every setting
// takes its default. Present values are cut to 16 bits for the mode and the sizes, so 70000
// becomes 70000 - 65536 = 4464, and a text that is no number reads as 0. No clamping happens here,
// as the width of -3 shows; FitOutput does that.
TEST(WmfExportSettings, LoadingRules) {
  wmftest::Drawing d;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    int16_t all_view;
    int32_t max;
    int16_t height, width;
  };
  const Case cases[] = {
      {"no keys: defaults", {}, 0, 0, 400, 400},
      {"all four", {{"AllView", "1"}, {"MaxResolution", "1"}, {"Height", "300"}, {"Width", "200"}}, 1, 1, 300, 200},
      {"a missing key: defaults", {{"AllView", "1"}, {"MaxResolution", "1"}, {"Width", "200"}}, 0, 0, 400, 400},
      {"16-bit truncation", {{"AllView", "65537"}, {"MaxResolution", "65538"}, {"Height", "70000"}, {"Width", "-3"}},
       1, 2, 4464, -3},
      {"no number", {{"AllView", "x"}, {"MaxResolution", "0"}, {"Height", "9"}, {"Width", "9"}}, 0, 0, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null key deletes the whole section. Otherwise the Height left by the "all four" case would
    // fill the gap in the missing-key case.
    WritePrivateProfileString("WMF_Export", nullptr, nullptr, d.ini.c_str());
    for (const auto& [k, v] : c.keys) WritePrivateProfileString("WMF_Export", k, v, d.ini.c_str());
    const ExportSettings s = LoadExportSettings(d.ini.c_str());
    EXPECT_EQ(s.all_view, c.all_view);
    EXPECT_EQ(s.max_resolution, c.max);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.width, c.width);
  }
  // Without an ini path the defaults apply.
  const ExportSettings none = LoadExportSettings(nullptr);
  EXPECT_EQ(none.width, 400);
}

// A drawing of a line, an ellipse and a text, exported without an active
// view (the screen's rectangle).
class WmfWriterTest : public ::testing::Test {
 protected:
  // The line from (0, 0) to (10, 5) spans the whole drawing, and the ellipse and the text lie
  // inside its box. The sizes expected in the tests rest on that 10 by 5 area and on the 800 by
  // 600 screen set here.
  void SetUp() override {
    qv::win::SetSystemMetric(SM_CXSCREEN, 800);
    qv::win::SetSystemMetric(SM_CYSCREEN, 600);
    GraphicRecord* line = GraphicNewEx(d_.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (double x : {0.0, 10.0}) {
      VertexRecord* v = VertexNewEx(x, x / 2, 0);
      GraphicVertexAdd(line, v);
      VertexDispose(&v);
    }
    GraphicSetLayer(line, 1);
    GraphicAdd(d_.Root(), line);
    GraphicRecord* arc = GraphicNewEx(d_.app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    // Centre (5, 2), radii 2 and 1; equal start and end angles on a closed arc make the full
    // ellipse.
    ArcSetXYRRSERot(arc, 5, 2, 0, 2, 1, 0, 0, 0);
    GraphicSetClosed(arc, 1);
    GraphicSetLayer(arc, 1);
    GraphicAdd(d_.Root(), arc);
    GraphicRecord* text = GraphicNewEx(d_.app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    VertexRecord* at = VertexNewEx(1, 4, 0);
    GraphicSetTextFont(text, "Arial");
    TextSetVWHAEx(text, at, 0, 1, 0, "Hi", 0);
    VertexDispose(&at);
    TextUpdate(text);
    GraphicSetLayer(text, 1);
    GraphicAdd(d_.Root(), text);
    vars_ = DrawingGetTable(d_.drawing, "_DrawingDefaults_");
    // Any value but 0 would do, as the writer sets 0 while it redraws; 7 also differs from the -1
    // that Greeking starts from.
    TableSetNumericVarEx(vars_, "$GREEKINGSIZE", 7);
    path_ = d_.dir + "/out.wmf";
  }
  void TearDown() override {
    // The hook and the screen metrics outlive the fixture, so both are put back for the tests that
    // follow.
    SetWriterStepHook(nullptr);
    qv::win::ResetSystemMetrics();
  }
  // The value stays -1 if the table has no such variable, so a lost variable can't pass for 0 or
  // 7.
  double Greeking() {
    double g = -1;
    TableGetNumericVarEx(vars_, "$GREEKINGSIZE", &g);
    return g;
  }
  wmftest::Drawing d_;
  TableRecord* vars_ = nullptr;
  std::string path_;
};

double g_seen_greeking = -1;
// The step at which Hook reports failure; 0 lets the export run through.
int32_t g_fail_step = 0;
// The temporary viewport as the redraw left it.
struct SeenViewport {
  int32_t ppi = 0, map_mode = -1;
  RECT rect{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, scale_ratio = 0;
} g_seen;
// Called by the writer at its steps; a result other than 0 makes that step fail. The values are
// copied at the redraw step, since the temporary viewport and the changed $GREEKINGSIZE can't be
// looked at once WMFWRITE has returned.
int32_t Hook(int32_t step, DrawingRecord* drawing, Viewport* temporary) {
  if (step == kStepRedraw) {
    TableGetNumericVarEx(DrawingGetTable(drawing, "_DrawingDefaults_"), "$GREEKINGSIZE", &g_seen_greeking);
    g_seen.ppi = ViewportGetLOGPIXELSX(temporary);
    g_seen.map_mode = ViewportGetMapMode(temporary);
    ViewportGetRect(temporary, &g_seen.rect);
    if (Extents* w = ViewportGetExtents(temporary))
      g_seen.x1 = ExtentsGetX1(w), g_seen.y1 = ExtentsGetY1(w), g_seen.x2 = ExtentsGetX2(w), g_seen.y2 = ExtentsGetY2(w);
    // A square of 4 units as device pixels: as wide as high.
    Extents* square = ExtentsNewEx();
    ExtentsSet(square, 0, 0, 0, 4, 4, 0);
    RECT r{};
    ViewportExtentsToLP(temporary, square, &r, nullptr);
    ExtentsDispose(&square);
    // A flat result gives 0 instead of a division by zero, and 0 then fails the check for a ratio
    // near 1.
    g_seen.scale_ratio = r.top != r.bottom ? std::fabs(double(r.right - r.left) / double(r.bottom - r.top)) : 0;
  }
  return step == g_fail_step ? 1 : 0;
}

TEST_F(WmfWriterTest, TheFileIsTheHeaderThenTheMetafileAndReadsBack) {
  g_fail_step = 0;
  // Reset to a value the writer doesn't set, so that the 0 expected below proves the hook ran
  // during the redraw.
  g_seen_greeking = -1;
  SetWriterStepHook(&Hook);
  ASSERT_EQ(WMFWRITE(path_.c_str(), nullptr, nullptr, d_.drawing, d_.app, 1), 0);
  EXPECT_EQ(g_seen_greeking, 0);
  EXPECT_EQ(Greeking(), 7);
  // The temporary viewport: 96 x k pixels an inch (k = 266 / (80 x 10)), the
  // picture's rectangle, the area widened by 1 % each side, one scale on
  // both axes, the screen's map mode.
  EXPECT_EQ(g_seen.ppi, 31);
  // 400 * 80 / 120 is 266.67, cut to 266. That makes k 0.3325, and 96 * k is 31.92, cut to 31 for
  // the resolution checked above.
  EXPECT_EQ(g_seen.rect.right, 266);
  EXPECT_EQ(g_seen.rect.bottom, 400);
  EXPECT_EQ(g_seen.map_mode, MM_TEXT);
  // One percent of 10 by 5 is 0.1 and 0.05. These are bounds and not exact values because a
  // picture of 266 by 400 with one scale on both axes shows more height than the drawing needs.
  EXPECT_LE(g_seen.x1, -0.1 + 1e-9);
  EXPECT_GE(g_seen.x2, 10.1 - 1e-9);
  EXPECT_LE(g_seen.y1, -0.05 + 1e-9);
  EXPECT_GE(g_seen.y2, 5.05 - 1e-9);
  // The corners are whole pixels, and four units are only about a hundred of them, so one pixel of
  // rounding already moves the ratio by about 0.01.
  EXPECT_NEAR(g_seen.scale_ratio, 1.0, 0.02);
  const std::vector<uint8_t> file = Slurp(path_);
  // 22 bytes of placeable header and 18 of metafile header make 40; a file with records in it must
  // be longer.
  ASSERT_GT(file.size(), 40u);
  const Bytes b(file.data(), file.size());
  // The area 10 by 5 with the screen's 800 by 600: 80 pixels a unit across,
  // 120 down, so the picture is 400 * 80 / 120 wide.
  EXPECT_EQ(b.U32(0), kPlaceableKey);
  EXPECT_EQ(b.Word(5), 266);
  EXPECT_EQ(b.Word(6), 400);
  // The header names the full 96 units an inch, not the 31 the temporary viewport was given for
  // the redraw.
  EXPECT_EQ(b.Word(7), 96);
  EXPECT_EQ(HeaderStart(b), kPlaceableSize);
  MetaHeader h;
  ASSERT_TRUE(ReadMetaHeader(b, 22, &h));
  EXPECT_EQ(h.type, 1);
  EXPECT_EQ(h.header_words, 9);
  // The size field counts 16-bit words from the metafile header on, without the 22 bytes in front.
  EXPECT_EQ(uint64_t{h.size_words} * 2, file.size() - 22);
  // Read back: the line, the ellipse (as a polyline or an arc) and the text
  // (as outlines or a text).
  wmftest::Drawing back;
  ASSERT_EQ(WMFCHECK(path_.c_str(), nullptr), 0);
  ASSERT_EQ(WMFREAD(path_.c_str(), nullptr, back.Root(), back.drawing, back.app, 0, 0), 0);
  // At least three, as the text may come back as several outlines.
  EXPECT_GE(back.Count(), 3);
  // Within the pixel grid the line still runs corner to corner of the
  // drawing's box (10 by 5, its height 200 of the 400 pixels across).
  Extents* box = GraphicGetExtentsSel(back.Root(), 0);
  ASSERT_NE(box, nullptr);
  const double bx1 = ExtentsGetX1(box), by1 = ExtentsGetY1(box), bx2 = ExtentsGetX2(box), by2 = ExtentsGetY2(box);
  // The width of one output pixel in the units read back, used as the tolerance since the export
  // rounded every point to a pixel.
  const double pixel = (bx2 - bx1) / 266;
  EXPECT_NEAR((by2 - by1) / (bx2 - bx1), 0.5, 2 * pixel / (bx2 - bx1));
  bool line = false;
  for (int32_t i = 0; i < back.Count(); ++i) {
    GraphicRecord* g = back.At(i);
    // Only a polyline of two points can be the line; the ellipse and the text's outlines have
    // more.
    if (GraphicGetKind(g) != GRAPHIC_KIND_VERTEX || GraphicVertexCount(g, 0, -1) != 2) continue;
    VertexRecord* a = GraphicVertexAt(g, 0);
    VertexRecord* z = GraphicVertexAt(g, 1);
    // The ends are compared in drawing order, lower left first, so a line that came back mirrored
    // or reversed doesn't match.
    line = std::fabs(VertexGetX(a) - bx1) <= pixel && std::fabs(VertexGetY(a) - by1) <= pixel &&
           std::fabs(VertexGetX(z) - bx2) <= pixel && std::fabs(VertexGetY(z) - by2) <= pixel;
    // Stop at the match, or a later two-point polyline would overwrite the result.
    if (line) break;
  }
  EXPECT_TRUE(line);
  // The independent converter reads it without errors.
  if (std::system("command -v wmf2svg > /dev/null 2>&1") == 0) {
    const std::string svg = d_.dir + "/out.svg", err = d_.dir + "/err.txt";
    // Both output streams go to one file, so an empty file means the converter reported nothing.
    // This part runs only where the tool is installed.
    ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + path_ + "' > '" + err + "' 2>&1").c_str()), 0);
    const std::vector<uint8_t> e = Slurp(err);
    EXPECT_TRUE(e.empty()) << std::string(e.begin(), e.end());
    const std::vector<uint8_t> s = Slurp(svg);
    const std::string text(s.begin(), s.end());
    EXPECT_NE(text.find("<polyline"), std::string::npos);
    EXPECT_TRUE(text.find("<ellipse") != std::string::npos || text.find("<path") != std::string::npos ||
                text.find("<polygon") != std::string::npos);
  }
}

// Makes the export fail at one step after another. Whatever the step, the greeking size must be
// back at 7 and the old file unchanged, so the target may be replaced only once nothing can fail
// any more. The result is -5 for the viewport, the metafile's DC, the extents and the memory
// block, and -4 for the redraw and the file steps.
TEST_F(WmfWriterTest, FailuresAtEachStepRestoreAndKeepTheExistingFile) {
  std::ofstream(path_, std::ios::binary) << "old file";
  struct Case {
    WriterStep step;
    int32_t result;
  };
  for (const Case& c : {Case{kStepViewport, -5}, Case{kStepMetafileDc, -5}, Case{kStepExtents, -5},
                        Case{kStepRedraw, -4}, Case{kStepTempFile, -4}, Case{kStepCopy, -4}, Case{kStepOpen, -4},
                        Case{kStepBlock, -5}, Case{kStepWrite, -4}}) {
    SCOPED_TRACE(c.step);
    // Hook compares each step with this value, so the steps before it run normally and leave real
    // state to be undone.
    g_fail_step = c.step;
    SetWriterStepHook(&Hook);
    EXPECT_EQ(WMFWRITE(path_.c_str(), nullptr, nullptr, d_.drawing, d_.app, 1), c.result);
    EXPECT_EQ(Greeking(), 7);
    const std::vector<uint8_t> kept = Slurp(path_);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old file");
  }
  // A stream is refused; an empty drawing without a view cannot be sized.
  SetWriterStepHook(nullptr);
  // The pointer is no real stream: it only has to be non-null, and the export must return -1
  // before calling anything through it.
  EXPECT_EQ(WMFWRITE(path_.c_str(), reinterpret_cast<IStream*>(&d_), nullptr, d_.drawing, d_.app, 1), -1);
  wmftest::Drawing empty;
  EXPECT_EQ(WMFWRITE(path_.c_str(), nullptr, nullptr, empty.drawing, empty.app, 1), -4);
}

// With AllView at 1 the active viewport decides the picture: 800 by 600 into 400 by 400 gives k =
// 0.5 and a picture of 400 by 300, whatever the drawing's own extents are.
TEST_F(WmfWriterTest, ViewWithAnActiveViewport) {
  HDC reference = CreateCompatibleDC(nullptr);
  Viewport* view = ViewportNewEx();
  RECT r{0, 0, 800, 600};
  ViewportSetRect(view, &r);
  ViewportSetExtentsEx(view, 0, 0, 0, 10, 5, 0, 0);
  ViewportSetGDIStuff(view, nullptr, reference, MM_TEXT, 1);
  ViewportSetDrawing(view, d_.drawing);
  ASSERT_NE(DrawingViewportAdd(d_.drawing, view), nullptr);
  ASSERT_NE(DrawingSetActiveViewport(d_.drawing, view), 0);
  // All four keys are written because a missing one would bring back the defaults, and with them
  // the "All" mode.
  WritePrivateProfileString("WMF_Export", "AllView", "1", d_.ini.c_str());
  WritePrivateProfileString("WMF_Export", "MaxResolution", "0", d_.ini.c_str());
  WritePrivateProfileString("WMF_Export", "Height", "400", d_.ini.c_str());
  WritePrivateProfileString("WMF_Export", "Width", "400", d_.ini.c_str());
  ASSERT_EQ(WMFWRITE(path_.c_str(), nullptr, nullptr, d_.drawing, d_.app, 1), 0);
  const std::vector<uint8_t> file = Slurp(path_);
  ASSERT_GT(file.size(), 22u);
  const Bytes b(file.data(), file.size());
  EXPECT_EQ(b.Word(5), 400);
  EXPECT_EQ(b.Word(6), 300);
  // The export works on a temporary viewport, so the user's one must still belong to the drawing
  // and still be the active one.
  EXPECT_EQ(ViewportGetDrawing(view), d_.drawing);
  EXPECT_EQ(DrawingGetActiveViewport(d_.drawing), view);
  // Taken apart in reverse: no longer active, out of the drawing, disposed of, and last the DC
  // that the viewport was given.
  DrawingSetActiveViewport(d_.drawing, nullptr);
  DrawingViewportDelete(d_.drawing, view);
  ViewportDispose(&view);
  DeleteDC(reference);
}

}  // namespace

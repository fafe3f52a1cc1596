// Pen selection: the raster operation and colour of each draw mode, pen
// widths on screens and printers, the pen cache shared by the viewports,
// "by layer" inside a block insertion and pens without a record.
#include "draw_fixture.h"

#include "core/pen_brush_text.h"
#include "modlx/matrix.h"

namespace qv::test {
namespace {

using engine::DrawContext;

// Every test here builds a DrawContext on a viewport before it selects a pen and releases it
// afterwards, except where ViewportSetupDC does the work itself. Results are read back from the
// DC's raster operation, the shared GDI cache or the log of created and deleted GDI objects.
class PenSelectTest : public DrawTest {
 protected:
  // Selects the graphic's pen in a draw context on the viewport.
  bool Select(Viewport* v, GraphicRecord* g, int32_t mode, DrawContext* ctx) {
    return engine::SelectGraphicPen(ctx, v, g, mode);
  }
};

TEST_F(PenSelectTest, EachModeSetsItsRasterOperationAndColour) {
  const engine::DisplayColours& c = engine::CurrentDisplayColours();
  struct Case {
    int32_t mode;
    bool selected;
    int rop;
    COLORREF colour;
  };
  // The graphic's own colour differs from the display colours it is compared with, so modes 1 and
  // 7, which use the graphic's pen, can be told from the modes that replace its colour.
  const COLORREF own = RGB(10, 20, 30);
  const Case cases[] = {
      {1, true, R2_COPYPEN, own},          {2, true, R2_COPYPEN, c.highlight},
      {3, false, 0, 0},                    {4, true, R2_XORPEN, c.drag1},
      {5, true, R2_XORPEN, c.drag2},       {6, true, R2_COPYPEN, c.fixed[0]},
      {7, true, R2_XORPEN, own},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    // A new viewport for each mode keeps the raster operation of the previous mode from passing as
    // the result of this one.
    Viewport* v = NewView();
    GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}}, Pen(static_cast<int32_t>(own)));
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    EXPECT_EQ(Select(v, g, k.mode, &ctx), k.selected);
    // Mode 3 selects nothing, so the DC and the cache hold no result of its own to compare; its
    // zeros in the table are placeholders.
    if (k.selected) {
      EXPECT_EQ(GetROP2(v->dc), k.rop);
      EXPECT_EQ(static_cast<COLORREF>(engine::EngineGdiCache().text_colour), k.colour);
    }
    engine::DrawContextRelease(&ctx);
  }
}

TEST_F(PenSelectTest, WidthsOnScreensAndPrinters) {
  struct Case {
    int dpi;
    float width;
    uint8_t system;
    double standard;  // $STANDARDWIDTH, < 0 the library default
    const char* created;
  };
  // Widths are inches times dpi here: 0.1 at 96 dpi is 9.6 and gives 9, 0.03 gives 2.88 and then
  // 2. A pen of width 0 takes $STANDARDWIDTH instead: 0.0067 is 4.02 pixels at 600 dpi and gives
  // 4, but 0.64 at 96 dpi and gives the hairline 0.
  const Case cases[] = {
      {96, 0.1f, 2, -1, "ExtCreatePen 0 9 RGB(255,0,0)"},  // geometric, round ends
      {96, 0.03f, 2, -1, "CreatePen 0 2 RGB(255,0,0)"},
      {600, 0, 0, 0.0067, "ExtCreatePen 0 4 RGB(255,0,0)"},  // wider than 3: geometric
      {96, 0, 0, 0.0067, "CreatePen 0 0 RGB(255,0,0)"},
      {600, 0, 0, 0, "CreatePen 0 0 RGB(255,0,0)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.created);
    // The variable stays in the drawing from case to case. The cases that rely on the library
    // default therefore stand first, before any case has written a value.
    if (k.standard >= 0) TableSetNumericVarEx(drawing_->variables, "$STANDARDWIDTH", k.standard);
    Viewport* v = NewView(200, 200, k.dpi);
    // Colours are COLORREF values with red in the low byte, so 0xFF is the RGB(255,0,0) of the
    // expected strings.
    GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}}, Pen(0xFF, k.width, k.system));
    std::vector<std::string> log;
    gdi::SetObjectLog(&log);
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    ASSERT_TRUE(Select(v, g, 1, &ctx));
    // The filtered list is assigned back to the vector that is still registered as the log.
    // Release may append to it again, so the checks on log[0] come before the release.
    log = Matching(log, {"CreatePen", "ExtCreatePen"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, log[0].find(" ->")), k.created);
    // pen_kind records which call made the pen: 1 for a geometric ExtCreatePen, 0 for a plain
    // CreatePen.
    EXPECT_EQ(ctx.pen_kind, log[0].rfind("Ext", 0) == 0 ? 1 : 0);
    engine::DrawContextRelease(&ctx);
    // The log vector lives only for this pass of the loop, so it must be unregistered before it
    // goes out of scope.
    gdi::SetObjectLog(nullptr);
  }
}

TEST_F(PenSelectTest, TheCacheMakesPensAndSetsTheRasterOperationOnlyOnChange) {
  Viewport* v = NewView();
  GraphicRecord* a = NewPolyline({{1, 1}, {2, 2}}, Pen(0xFF));
  GraphicRecord* b = NewPolyline({{1, 1}, {3, 2}}, Pen(0xFF));
  GraphicRecord* c = NewPolyline({{1, 1}, {3, 3}}, Pen(0xFF00));
  std::vector<std::string> log;
  DrawContext ctx;
  engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
  gdi::SetObjectLog(&log);
  // Whatever the context build recorded on the DC is dropped, so the SetROP2 lists below hold only
  // the calls made by Select.
  gdi::ClearRecordedCalls(v->dc);
  ASSERT_TRUE(Select(v, a, 1, &ctx));
  ASSERT_TRUE(Select(v, b, 1, &ctx));  // same colour, width and style
  EXPECT_EQ(log.size(), 1u);
  // Mode 1 needs R2_COPYPEN, which the DC already has at this point, so no call is due.
  EXPECT_TRUE(Matching(gdi::RecordedCalls(v->dc), {"SetROP2"}).empty());
  ASSERT_TRUE(Select(v, b, 7, &ctx));  // the same pen, exclusive-or
  ASSERT_TRUE(Select(v, a, 7, &ctx));
  EXPECT_EQ(log.size(), 1u);
  // The pen and the raster operation are cached apart: the first selection in mode 7 changes only
  // the operation, the second changes neither. R2_XORPEN is 7 and R2_COPYPEN is 13 in the recorded
  // calls.
  EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"SetROP2"}), (Lines{"SetROP2 7"}));
  ASSERT_TRUE(Select(v, c, 1, &ctx));  // new colour: new pen, the old one deleted
  // The log now holds the red pen's creation, the green pen's creation and the red pen's deletion,
  // in that order. GDI must not delete a pen that is still selected in a DC, so the new pen has to
  // replace the old one first.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].rfind("CreatePen 0 0 RGB(0,255,0)", 0), 0u);
  EXPECT_EQ(log[2].rfind("DeleteObject pen#", 0), 0u);
  EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"SetROP2"}), (Lines{"SetROP2 7", "SetROP2 13"}));
  for (const std::string& s : log) EXPECT_EQ(s.find("_PEN"), std::string::npos) << s;
  engine::DrawContextRelease(&ctx);
  // The first pen replaced the stock pen of the attach; the detach put it
  // back and deleted the last pen, never the stock one.
  for (const std::string& s : log) EXPECT_EQ(s.find("DeleteObject BLACK_PEN"), std::string::npos);
}

TEST_F(PenSelectTest, APenIdWithoutRecordDrawsWithTheDefaultPen) {
  Viewport* v = NewView();
  GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}});
  // No pen table entry has this id. Selection must still succeed and fall back to a colour taken
  // from the layer and the thinnest width.
  g->pen = 999;
  DrawContext ctx;
  engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
  ASSERT_TRUE(Select(v, g, 1, &ctx));
  EXPECT_EQ(v->pen.colour, 0);  // by layer: layer "0" is black
  EXPECT_EQ(v->pen.device_width, 0);
  engine::DrawContextRelease(&ctx);
}

TEST_F(PenSelectTest, MonochromeDrawsRedBlackAndKeepsWhite) {
  Viewport* v = NewView();
  GraphicRecord* red = NewPolyline({{1, 1}, {2, 2}}, Pen(0xFF));
  GraphicRecord* white = NewPolyline({{1, 1}, {2, 2}}, Pen(0xFFFFFF));
  DrawContext ctx;
  engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
  // Set after the build has filled the context, so that monochrome drawing is tested on an
  // otherwise ordinary colour viewport.
  ctx.monochrome = true;
  ASSERT_TRUE(Select(v, red, 1, &ctx));
  EXPECT_EQ(engine::EngineGdiCache().text_colour, 0u);
  ASSERT_TRUE(Select(v, white, 1, &ctx));
  EXPECT_EQ(engine::EngineGdiCache().text_colour, 0xFFFFFFu);
  engine::DrawContextRelease(&ctx);
}

TEST_F(PenSelectTest, ShortDashesBecomeADottedPen) {
  // The view shows 10 pixels per unit, so these dashes are a tenth of a pixel long and could not
  // be told apart if drawn one by one.
  const int16_t fine = Style("FINE", {0.01, -0.01});
  Viewport* v = NewView();
  GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}}, Pen(0, 0, 0, fine));
  DrawContext ctx;
  engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
  ASSERT_TRUE(Select(v, g, 1, &ctx));
  EXPECT_EQ(v->pen.gdi_style, PS_DOT);
  // No dashes are left for the stroke engine: GDI's own PS_DOT makes the pattern and the engine
  // draws the line as if it were solid.
  EXPECT_EQ(v->pen.dash_count, 0);
  EXPECT_EQ(v->pen.styled, 0);
  engine::DrawContextRelease(&ctx);
}

TEST_F(PenSelectTest, ExclusiveOrTwiceRestoresTheScreen) {
  GraphicRecord* g = NewPolyline({{1, 1}, {8, 6}, {12, 2}}, Pen(RGB(200, 30, 90), 0.03f, 2));
  // The triangle lies under the path of the other line, which passes it at x = 5 near y = 3.9
  // while the triangle reaches from 2 to 5 there. The exclusive-or is thus tried on filled pixels
  // as well as on the white background.
  GraphicRecord* filled = NewPolyline({{2, 2}, {9, 2}, {9, 9}, {2, 2}}, Pen(0xFF));
  filled->text_flags |= 1;
  const int16_t solid = 1;
  GraphicSetBrush(filled, BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, &solid));
  Viewport* v = NewView();
  DrawingRedraw(drawing_, v, nullptr, 1);
  const std::vector<uint32_t> before = gdi::CopyPixels(v->dc);
  GraphicDrawEx2(g, nullptr, v, 4, 1);
  // Without this check the test would also pass if mode 4 drew nothing at all.
  EXPECT_NE(gdi::CopyPixels(v->dc), before);
  GraphicDrawEx2(g, nullptr, v, 4, 1);
  EXPECT_EQ(gdi::CopyPixels(v->dc), before);
}

// A line whose two points fall on one pixel is greeked to that pixel; in
// exclusive-or the pixel is at most toggled, so a second draw takes it
// away again.
TEST_F(PenSelectTest, ExclusiveOrLineOnOnePixelDrawnTwiceLeavesNothing) {
  // At 10 pixels per unit the second pair is 0.1 and 0.2 pixels apart. The third pair lies at
  // pixel (5, 5), close to the view's upper left corner.
  const std::vector<Pt> lines[] = {
      {{5, 5}, {5, 5}},        // the same point
      {{5, 5}, {5.01, 5.02}},  // apart by less than a pixel
      {{0.5, 19.5}, {0.5, 19.5}},
  };
  for (const std::vector<Pt>& pts : lines) {
    SCOPED_TRACE(testing::Message() << pts[1].first << "," << pts[1].second);
    GraphicRecord* g = NewPolyline(pts, Pen(RGB(200, 30, 90)), {}, false);
    Viewport* v = NewView();
    const std::vector<uint32_t> before = gdi::CopyPixels(v->dc);
    GraphicDrawEx2(g, nullptr, v, 4, 1);
    const std::vector<uint32_t> shown = gdi::CopyPixels(v->dc);
    int changed = 0;
    for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != before[i];
    // None or one pixel may change: a pixel toggled an even number of times within one draw shows
    // nothing, and that is accepted as long as the second draw ends at the same picture.
    EXPECT_LE(changed, 1);
    GraphicDrawEx2(g, nullptr, v, 4, 1);
    EXPECT_EQ(gdi::CopyPixels(v->dc), before);
    GraphicDispose(&g);
  }
}

TEST_F(PenSelectTest, SelectingByAssociationDrawsTheGraphicInTheActiveView) {
  GraphicRecord* g = NewPolyline({{1, 1}, {8, 6}}, Pen(0));
  Viewport* v = NewView();
  DrawingViewportAdd(drawing_, v);
  // GraphicSetSelectedByAssoc takes no viewport, so the drawing's active one decides where the
  // graphic appears. The calls recorded while setting this up are cleared next.
  DrawingSetActiveViewport(drawing_, v);
  gdi::ClearRecordedCalls(v->dc);
  std::vector<std::string> log;
  gdi::SetObjectLog(&log);
  GraphicSetSelectedByAssoc(g, 1);
  gdi::SetObjectLog(nullptr);
  // The graphic's own pen is black, so the blue found in this log line can only be the selection
  // colour.
  ASSERT_EQ(Matching(log, {"CreatePen"}).size(), 1u);
  // Automatic mode: the fixed selection colour.
  EXPECT_NE(Matching(log, {"CreatePen"})[0].find("RGB(0,0,255)"), std::string::npos);
  EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"Polyline"}).size(), 1u);
  // The drawing is made to let go of the viewport before the test ends.
  DrawingSetActiveViewport(drawing_, nullptr);
}

TEST_F(PenSelectTest, SetupDcSelectsAPenForOneGraphicOutsideARedraw) {
  const uint16_t walls = Layer("Walls", RGB(255, 0, 0));
  GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}}, Pen(MODLX_COLOR_BYLAYER, 0.03f, 2));
  g->layer = walls;
  GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  Viewport* v = NewView();
  // The return value is 1 when a pen was selected and 0 when it was refused. A viewport that has
  // no DC attached is refused even with a valid graphic and mode.
  EXPECT_EQ(ViewportSetupDC(v, g, 1), 0);  // not attached
  ViewportAttachDC(v);
  std::vector<std::string> log;
  gdi::SetObjectLog(&log);
  EXPECT_EQ(ViewportSetupDC(v, g, 3), 0);
  EXPECT_EQ(ViewportSetupDC(v, data, 1), 0);
  EXPECT_EQ(ViewportSetupDC(nullptr, g, 1), 0);
  EXPECT_EQ(ViewportSetupDC(v, nullptr, 1), 0);
  // The refusals, for mode 3, a data graphic, a null viewport and a null graphic, must come before
  // any pen is made and leave no GDI object behind.
  EXPECT_TRUE(Matching(log, {"CreatePen", "ExtCreatePen"}).empty());
  EXPECT_EQ(ViewportSetupDC(v, g, 1), 1);
  gdi::SetObjectLog(nullptr);
  const Lines made = Matching(log, {"CreatePen", "ExtCreatePen"});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].substr(0, made[0].find(" ->")), "CreatePen 0 2 RGB(255,0,0)");
  // The viewport reports the resolved colour, that of the layer "Walls", and not the by-layer
  // marker stored in the pen.
  EXPECT_EQ(ViewportGetColor(v), static_cast<int32_t>(RGB(255, 0, 0)));
  EXPECT_EQ(ViewportSetupDC(v, g, 4), 1);
  EXPECT_EQ(GetROP2(v->dc), R2_XORPEN);
  ViewportDetachDC(v);
  // The data graphic was never added to the drawing, so the test disposes it itself.
  GraphicDispose(&data);
}

TEST_F(PenSelectTest, SetupDcDrawsBlackOnEveryOneColourDevice) {
  struct Case {
    const char* what;
    int technology, bits, colours;
    const char* colour;
  };
  // One bit per pixel is not enough to make a device monochrome: the last plotter has one bit too,
  // but its 8 colours keep the pen red. Two colours give black on a plotter, a printer and a
  // display alike.
  const Case cases[] = {
      {"1-bit plotter", DT_PLOTTER, 1, 2, "RGB(0,0,0)"},
      {"1-bit printer", DT_RASPRINTER, 1, 2, "RGB(0,0,0)"},
      {"1-bit display", DT_RASDISPLAY, 1, 2, "RGB(0,0,0)"},
      {"colour printer", DT_RASPRINTER, 24, -1, "RGB(255,0,0)"},
      {"colour plotter", DT_PLOTTER, 1, 8, "RGB(255,0,0)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Viewport* v = NewView();
    // The capabilities are in place before the attach and the pen selection, so either step finds
    // the simulated device. The first pair fixes the type that the braced pairs after it take.
    for (auto [index, value] : {std::pair{TECHNOLOGY, k.technology}, {BITSPIXEL, k.bits},
                                {PLANES, 1}, {NUMCOLORS, k.colours}, {NUMPENS, 1}})
      gdi::SetDeviceCaps(v->dc, index, value);
    GraphicRecord* g = NewPolyline({{1, 1}, {2, 2}}, Pen(static_cast<int32_t>(RGB(255, 0, 0))));
    ViewportAttachDC(v);
    std::vector<std::string> log;
    gdi::SetObjectLog(&log);
    EXPECT_EQ(ViewportSetupDC(v, g, 1), 1);
    gdi::SetObjectLog(nullptr);
    const Lines made = Matching(log, {"CreatePen", "ExtCreatePen"});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0].find(k.colour), std::string::npos) << made[0];
    ViewportDetachDC(v);
  }
}

TEST_F(PenSelectTest, ByLayerInsideABlockInsertionTakesTheInsertionsLayer) {
  const uint16_t walls = Layer("Walls", RGB(255, 0, 0));
  const uint16_t by_layer = Pen(MODLX_COLOR_BYLAYER);
  // The block: a line on layer "0", coloured by layer.
  GraphicRecord* block = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // The last argument is false because the line belongs to the block and is added to it by hand
  // below, not to the drawing's root.
  GraphicRecord* line = NewPolyline({{1, 1}, {4, 1}}, by_layer, {}, false);
  line->layer = LayerGetID(drawing_, "0");
  GraphicAdd(block, line);
  TableRecord* blocks = BlocksFromDrawing(drawing_);
  const uint16_t id = BlocksAddBlock(blocks, "LINE", block);
  // The insertion on "Walls", scaled by 2.
  VertexRecord* factors = VertexNewEx(2, 2, 1);
  Matrix* scale = MatrixScaleEx(nullptr, factors, nullptr);
  VertexDispose(&factors);
  GraphicRecord* insert = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insert, blocks, id, scale);
  MatrixDispose(&scale);
  insert->layer = walls;
  // Both pens are by layer, and the layers differ in colour: "0" is black, "Walls" is red. The
  // pixel colour therefore shows which layer was used for the nested line.
  GraphicSetPen(insert, by_layer);
  GraphicAdd(root_, insert);

  Viewport* v = NewView();
  // A copy is taken, not the pointer, since the insertion's matrix changes the mapping while
  // drawing and the comparison below must see the old values.
  const Extents before = *ViewportGetExtents(v);
  GraphicDrawEx2(insert, nullptr, v, 1, 1);
  int32_t w = 0, h = 0;
  // Pixels are 0xRRGGBB with the rows running from the top, unlike COLORREF, so red is 0xFF0000
  // here and the pixel (x, y) is at y * w + x.
  const std::vector<uint32_t> px = gdi::CopyPixels(v->dc, &w, &h);
  // Through the scaled mapping the line runs from (20, 180) to (80, 180).
  EXPECT_EQ(px[180 * w + 50], 0xFF0000u);  // red, the colour of "Walls"
  EXPECT_EQ(px[180 * w + 85], 0xFFFFFFu);
  EXPECT_EQ(px[190 * w + 25], 0xFFFFFFu);  // nothing at the unscaled place
  // The insertion's scaling must be undone after the draw: the extents return to their values and
  // the scale to 200 pixels over 20 units.
  const Extents after = *ViewportGetExtents(v);
  EXPECT_EQ(after.header.x1, before.header.x1);
  EXPECT_EQ(after.header.x2, before.header.x2);
  EXPECT_EQ(after.header.y1, before.header.y1);
  EXPECT_EQ(after.header.y2, before.header.y2);
  EXPECT_EQ(v->scale_x, 10.0);
}

}  // namespace
}  // namespace qv::test

// Viewports on device contexts: nested attach and detach on the recording
// DC and on headless windows, palettes, the GDI conversions, device
// distances, the line-style selection and the gray rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/heap_internal.h"
#include "gdi/headless.h"
#include "modlx40.h"
#include "render/viewport.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture that takes the engine's live heap blocks and the live GDI objects before each test and
// expects the same numbers afterwards. A test must therefore dispose every viewport, drawing,
// window, DC and pen it makes, or the teardown fails.
class ViewportDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    objects_ = qv::gdi::LiveObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
    EXPECT_EQ(qv::gdi::LiveObjectCount(), objects_);
  }

 private:
  int64_t live_ = 0, objects_ = 0;
};

// Gives a viewport whose world rectangle starts at (0, 0) and is a tenth of the pixel size, so 50
// by 50 pixels show 5 by 5 units. The caller disposes it.
Viewport* NewMapped(LONG w, LONG h) {
  Viewport* v = ViewportNewEx();
  RECT r{0, 0, w, h};
  ViewportSetRect(v, &r);
  ViewportSetExtentsEx(v, 0, 0, 0, w / 10.0, h / 10.0, 0, 0);  // 10 pixels per unit
  return v;
}

// The calls a first attach makes on a DC, and the last detach.
const Lines kFirstAttach = {"SelectObject NULL_BRUSH", "SelectObject BLACK_PEN",
                            "SetTextColor RGB(0,0,0)", "SetROP2 13", "SetBkMode 1"};

TEST_F(ViewportDcTest, NestedAttachOnTheRecordingDc) {
  // Read before the first attach, which raises the limit to 128; the last detach has to bring back
  // this value.
  const DWORD default_limit = GdiGetBatchLimit();
  HDC dc = qv::gdi::CreateRecordingDC(50, 50);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  HGDIOBJ original_brush = GetCurrentObject(dc, OBJ_BRUSH);
  // Selected before the log is cleared, so the log starts with the attach itself and the DC holds
  // a pen that is not a stock object for the last detach to put back.
  SelectObject(dc, pen);
  qv::gdi::ClearRecordedCalls(dc);
  Viewport* v = NewMapped(50, 50);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);

  // Attach returns the new nesting count. Only the step from 0 to 1 touches the DC and the batch
  // limit.
  EXPECT_EQ(ViewportAttachDC(v), 1);
  EXPECT_EQ(qv::gdi::RecordedCalls(dc), kFirstAttach);
  EXPECT_EQ(GdiGetBatchLimit(), 128u);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(ViewportAttachDC(v), 2);
  EXPECT_EQ(ViewportAttachDC(v), 3);
  EXPECT_EQ(qv::gdi::RecordedCalls(dc).size(), kFirstAttach.size());  // nested: nothing more
  qv::gdi::ClearRecordedCalls(dc);

  // Detach returns the count that is left. Going from 3 to 2 and from 2 to 1 makes no GDI call;
  // the step to 0 restores the DC.
  EXPECT_EQ(ViewportDetachDC(v), 2);
  EXPECT_EQ(ViewportDetachDC(v), 1);
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());
  EXPECT_EQ(ViewportGetAttachCount(v), 1);
  EXPECT_EQ(ViewportDetachDC(v), 0);
  // The pen goes back first, then the brush, each the object that was selected before the first
  // attach.
  EXPECT_EQ(qv::gdi::RecordedCalls(dc),
            (Lines{"SelectObject " + qv::gdi::ObjectName(pen),
                   "SelectObject " + qv::gdi::ObjectName(original_brush)}));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), original_brush);
  EXPECT_EQ(GdiGetBatchLimit(), default_limit);  // set back to 0, the default
  EXPECT_EQ(ViewportGetDC(v), dc);  // an outside DC stays
  qv::gdi::ClearRecordedCalls(dc);
  EXPECT_EQ(ViewportDetachDC(v), 0);  // a fourth detach does nothing
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());

  ViewportDispose(&v);
  DeleteObject(pen);
  DeleteDC(dc);
}

TEST_F(ViewportDcTest, WindowDcIsReleasedOnTheLastDetachOnly) {
  HWND wnd = qv::gdi::NewWindow(40, 30);
  ASSERT_TRUE(qv::gdi::SetWindowRecording(wnd, TRUE));
  Viewport* v = NewMapped(40, 30);
  // With a window and no DC, the viewport gets a DC from the window at the first attach and sets
  // the map mode on it, which an outside DC does not see in its log.
  ViewportSetGDIStuff(v, wnd, nullptr, MM_TEXT, 0);
  EXPECT_EQ(ViewportGetWindow(v), wnd);

  ViewportAttachDC(v);
  ViewportAttachDC(v);
  ViewportAttachDC(v);
  // The DC can only be read while attached: the last detach releases it and the viewport then
  // reports null.
  HDC dc = ViewportGetDC(v);
  ASSERT_NE(dc, nullptr);
  Lines first = {"GetDC", "SetMapMode 1"};
  first.insert(first.end(), kFirstAttach.begin(), kFirstAttach.end());
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd), first);
  qv::gdi::ClearWindowRecordedCalls(wnd);

  // A pen the drawing code left selected is deleted at the last detach.
  std::vector<std::string> objects;
  // Set before the pen is created, so the creation falls within the log and the entries checked
  // below start at index 1.
  qv::gdi::SetObjectLog(&objects);
  HPEN drawn = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  // The name is kept as a string because the last detach deletes the pen and the handle is dead
  // after that.
  const std::string drawn_name = qv::gdi::ObjectName(drawn);
  SelectObject(dc, drawn);
  ViewportDetachDC(v);
  ViewportDetachDC(v);
  EXPECT_EQ(ViewportGetDC(v), dc);
  // The only entry is the test's own SelectObject, so the two nested detaches left the window DC
  // alone.
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd), Lines{"SelectObject " + drawn_name});
  qv::gdi::ClearWindowRecordedCalls(wnd);
  EXPECT_EQ(ViewportDetachDC(v), 0);
  const Lines last = qv::gdi::WindowRecordedCalls(wnd);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].rfind("SelectObject ", 0), 0u);  // the window DC's own pen and brush
  EXPECT_EQ(last[1].rfind("SelectObject ", 0), 0u);
  EXPECT_EQ(last[2], "ReleaseDC");
  EXPECT_EQ(ViewportGetDC(v), nullptr);
  // Only the pen that was not a stock object is deleted, before the flush.
  ASSERT_EQ(objects.size(), 4u);
  // The pen can be deleted because the window DC's own pen has replaced it by then; GDI does not
  // delete a pen that is still selected.
  EXPECT_EQ(objects[1], "DeleteObject " + drawn_name);
  EXPECT_EQ(objects[2], "GdiFlush");
  EXPECT_EQ(objects[3], "GdiSetBatchLimit 0");
  // The log points to a local vector, so it is switched off before that vector goes out of scope.
  qv::gdi::SetObjectLog(nullptr);

  // Disposal detaches a still-attached window DC.
  qv::gdi::ClearWindowRecordedCalls(wnd);
  ViewportAttachDC(v);
  ViewportAttachDC(v);
  // The count is 2 here, and a single dispose still gets as far as releasing the DC.
  ViewportDispose(&v);
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd).back(), "ReleaseDC");
  qv::gdi::DisposeWindow(wnd);
}

TEST_F(ViewportDcTest, SetGdiStuffDetachesFirst) {
  HWND wnd = qv::gdi::NewWindow(20, 20);
  ASSERT_TRUE(qv::gdi::SetWindowRecording(wnd, TRUE));
  Viewport* v = NewMapped(20, 20);
  ViewportSetGDIStuff(v, wnd, nullptr, MM_TEXT, 0);
  ViewportAttachDC(v);
  ViewportAttachDC(v);
  HDC dc = qv::gdi::CreateRecordingDC(5, 5);
  // Giving a new target at count 2 drops the whole nesting: the window DC is released, the count
  // is 0 and the new DC is stored but not attached.
  ViewportSetGDIStuff(v, nullptr, dc, MM_ANISOTROPIC, 1);
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd).back(), "ReleaseDC");
  EXPECT_EQ(ViewportGetAttachCount(v), 0);
  EXPECT_EQ(ViewportGetDC(v), dc);
  EXPECT_EQ(ViewportGetMapMode(v), MM_ANISOTROPIC);
  EXPECT_EQ(ViewportGetWindow(v), nullptr);
  ViewportDispose(&v);
  DeleteDC(dc);
  qv::gdi::DisposeWindow(wnd);
}

TEST_F(ViewportDcTest, PaletteSupport) {
  struct Case {
    int technology, rastercaps, size;
    int32_t supported;
  };
  // The first row meets all three conditions: a raster display, the palette bit and 256 palette
  // entries. Each later row breaks just one of them.
  const Case cases[] = {
      {DT_RASDISPLAY, RC_PALETTE, 256, 1},
      {DT_RASDISPLAY, RC_PALETTE, 255, 0},
      {DT_RASDISPLAY, RC_BITBLT, 256, 0},
      {DT_METAFILE, RC_PALETTE, 256, 0},
  };
  for (const Case& k : cases) {
    HDC dc = qv::gdi::CreateRecordingDC(2, 2);
    qv::gdi::SetDeviceCaps(dc, TECHNOLOGY, k.technology);
    qv::gdi::SetDeviceCaps(dc, RASTERCAPS, k.rastercaps);
    qv::gdi::SetDeviceCaps(dc, SIZEPALETTE, k.size);
    EXPECT_EQ(IsPaletteSupported(dc), k.supported);
    DeleteDC(dc);
  }
}

TEST_F(ViewportDcTest, ThePaletteOfTheCurrentApplication) {
  AppRecord* app = AppNewEx(nullptr, nullptr, "", nullptr, "Drafting", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  PALETTEENTRY entries[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  // LOGPALETTE already contains one entry, so room for one more makes two. The alignment lets the
  // byte block be used as the structure.
  alignas(LOGPALETTE) unsigned char block[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(block);
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  std::memcpy(lp->palPalEntry, entries, sizeof entries);
  HPALETTE palette = CreatePalette(lp);
  app->palette = palette;

  HDC dc = qv::gdi::CreateRecordingDC(4, 4);
  qv::gdi::SetDeviceCaps(dc, RASTERCAPS, RC_PALETTE | RC_BITBLT);
  qv::gdi::SetDeviceCaps(dc, SIZEPALETTE, 256);
  Viewport* v = NewMapped(4, 4);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  qv::gdi::ClearRecordedCalls(dc);
  ViewportAttachDC(v);
  const Lines& log = qv::gdi::RecordedCalls(dc);
  ASSERT_GE(log.size(), 5u);
  // The numbers are TECHNOLOGY, RASTERCAPS and SIZEPALETTE. The palette comes from the application
  // record; the viewport was never given one. It is selected before the usual attach calls.
  EXPECT_EQ(Lines(log.begin(), log.begin() + 5),
            (Lines{"GetDeviceCaps 2", "GetDeviceCaps 38", "GetDeviceCaps 104",
                   "SelectPalette " + qv::gdi::ObjectName(palette) + " 0", "RealizePalette"}));
  // The high byte 2 marks a palette-relative colour, and the engine's cached text colour must
  // agree with the DC.
  EXPECT_EQ(GetTextColor(dc), 0x2000000u);  // a palette-relative black
  EXPECT_EQ(qv::engine::EngineGdiCache().text_colour, 0x2000000u);
  qv::gdi::ClearRecordedCalls(dc);
  ViewportDetachDC(v);
  const Lines& after = qv::gdi::RecordedCalls(dc);
  ASSERT_EQ(after.size(), 4u);
  // The default palette is selected as a background palette and realized after the first two calls
  // of the detach.
  EXPECT_EQ(after[2], "SelectPalette DEFAULT_PALETTE 1");
  EXPECT_EQ(after[3], "RealizePalette");

  // Without palette bits on the DC nothing is selected.
  qv::gdi::SetDeviceCaps(dc, RASTERCAPS, RC_BITBLT);
  qv::gdi::ClearRecordedCalls(dc);
  ViewportAttachDC(v);
  // SIZEPALETTE is not asked for once the palette bit is missing, so the log goes straight on to
  // the usual attach calls.
  Lines plain = {"GetDeviceCaps 2", "GetDeviceCaps 38"};
  plain.insert(plain.end(), kFirstAttach.begin(), kFirstAttach.end());
  EXPECT_EQ(qv::gdi::RecordedCalls(dc), plain);
  EXPECT_EQ(GetTextColor(dc), 0u);
  ViewportDetachDC(v);

  ViewportDispose(&v);
  DeleteDC(dc);
  // Cleared before the palette is deleted, so the application record holds no dead handle when it
  // is disposed.
  app->palette = nullptr;
  DeleteObject(palette);
  AppDispose(&app);
}

TEST_F(ViewportDcTest, DeviceDistances) {
  HDC dc = qv::gdi::CreateRecordingDC(100, 100);
  Viewport* v = NewMapped(100, 100);  // 10 pixels per unit
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  // Half an inch at 96 pixels per inch: 48 pixels, 4.8 units.
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 4.8);
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, -0.5, 2), 4.8);
  EXPECT_EQ(ViewportGetAttachCount(v), 0);  // attached for the call only
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, -0.5, 1), 0.5);  // other systems: |d|
  // One inch is 96 pixels, and 96 / 10 gives 9.6 units.
  EXPECT_DOUBLE_EQ(qv::engine::ViewportDeviceDistance(v, 1), 9.6);
  // A DC without a resolution: the viewport's own, else the rectangle width.
  qv::gdi::SetDeviceCaps(dc, LOGPIXELSX, 0);
  // The viewport's own resolution counts only now that the DC reports 0: 0.5 * 200 / 10 = 10.
  ViewportSetLOGPIXELSX(v, 200);
  EXPECT_EQ(ViewportGetLOGPIXELSX(v), 200);
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 10);
  ViewportSetLOGPIXELSX(v, 0);
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 5);  // 0.5 * 100 / 10
  // A logical unit of two pixels halves the distance in logical units.
  qv::gdi::SetDeviceCaps(dc, LOGPIXELSX, 96);
  ViewportSetGDIStuff(v, nullptr, dc, MM_ANISOTROPIC, 1);
  // Attaching does not set the map mode of an outside DC, so the test does. It must come before
  // the extents, which GDI ignores in MM_TEXT.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  // 48 device pixels become 24 logical units, and 24 / 10 = 2.4.
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 2.4);
  // Without a DC: the rectangle width; with a resolution of the viewport's
  // own the GDI conversion is needed, and fails: 0.
  ViewportSetGDIStuff(v, nullptr, nullptr, MM_TEXT, 1);
  // The viewport's own resolution is still 0 from above, so the width of 100 pixels stands in for
  // it.
  EXPECT_DOUBLE_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 5);
  ViewportSetLOGPIXELSX(v, 96);
  EXPECT_EQ(ViewportGetScaleSystemDistance(v, 0.5, 2), 0);
  ViewportDispose(&v);
  DeleteDC(dc);
}

TEST_F(ViewportDcTest, GdiConversionsAttachAroundTheCall) {
  HDC dc = qv::gdi::CreateRecordingDC(10, 10);
  Viewport* v = NewMapped(10, 10);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  POINT p[2] = {{3, 4}, {-5, 6}};
  // In MM_TEXT with no origin moved, both conversions leave the points as they are. What is tested
  // is that they succeed without a prior attach and leave the count at 0.
  EXPECT_TRUE(ViewportDPtoLP(v, p, 2));
  EXPECT_EQ(p[1].x, -5);
  EXPECT_TRUE(ViewportLPtoDP(v, p, 2));
  EXPECT_EQ(p[0].y, 4);
  EXPECT_EQ(ViewportGetAttachCount(v), 0);
  ViewportDispose(&v);
  DeleteDC(dc);
}

TEST_F(ViewportDcTest, GrayRectangle) {
  HDC dc = qv::gdi::CreateRecordingDC(200, 100);
  Viewport* v = NewMapped(200, 100);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  Extents* e = ExtentsNewEx();
  ExtentsSet(e, 1, 1, 0, 3, 2, 0);
  qv::gdi::ClearRecordedCalls(dc);
  ViewportDrawGrayRect(v, e);
  Lines expected = kFirstAttach;
  // World y runs up and device y down: x 1 to 3 gives 10 to 30, y 1 to 2 gives 90 to 80, and the
  // right and bottom edges get one pixel more. The brush and pen of the attached state are
  // selected again afterwards.
  expected.insert(expected.end(), {"GetClipBox", "SelectObject GRAY_BRUSH", "SelectObject NULL_PEN",
                                   "Rectangle 10 90 31 81", "SelectObject NULL_BRUSH",
                                   "SelectObject BLACK_PEN"});
  const Lines& log = qv::gdi::RecordedCalls(dc);
  // The log may be longer than the expected list because the detach calls follow the drawing.
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(GetPixel(dc, 20, 85), RGB(128, 128, 128));

  // A window outside the clip box draws nothing.
  ExtentsSet(e, 100, 100, 0, 200, 200, 0);
  qv::gdi::ClearRecordedCalls(dc);
  ViewportDrawGrayRect(v, e);
  for (const std::string& line : qv::gdi::RecordedCalls(dc))
    EXPECT_EQ(line.rfind("Rectangle", 0), std::string::npos);
  ExtentsDispose(&e);
  ViewportDispose(&v);
  DeleteDC(dc);
}

TEST_F(ViewportDcTest, AttachCachesTheDrawingAndSelectsLineStyles) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  TableRecord* styles = LineStyleGetHandle(d);
  const double dashes[] = {0.5, -0.25, 0.125};
  const int16_t dashed = LineStyleNew(styles, "DASHED", 0, 2, 3, dashes);
  ASSERT_GT(dashed, 0);
  HDC dc = qv::gdi::CreateRecordingDC(10, 10);
  Viewport* v = NewMapped(10, 10);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);

  // Without an attached drawing there are no line styles.
  EXPECT_EQ(ViewportSetLineStyle(v, static_cast<uint16_t>(dashed), 0), 0);
  EXPECT_EQ(ViewportGetLineStyle(v), 0);

  DrawingViewportAdd(d, v);
  // Adding the viewport to the drawing is not enough; the attach fills the pen cache with the
  // drawing, its layer "0" and the id of CONTINUOUS.
  ViewportAttachDC(v);
  EXPECT_EQ(ViewportGetCID(v), LineStyleGetID(styles, "CONTINUOUS"));
  EXPECT_EQ(v->pen.layer, LayerGetID(d, "0"));
  EXPECT_EQ(v->pen.drawing, d);
  EXPECT_EQ(ViewportGetColor(v), -2);
  EXPECT_EQ(ViewportGetIsStyled(v), 0);
  EXPECT_EQ(v->pen.dash_scale, 1.0);

  struct Case {
    uint16_t id;
    int32_t force;
    uint16_t previous, now;
  };
  const uint16_t cont = ViewportGetCID(v), dash = static_cast<uint16_t>(dashed);
  // The rows run in order on one viewport, so each previous id is the result of the row before.
  // Moving or adding a row changes the values expected after it.
  const Case cases[] = {
      {dash, 0, 0, dash},   // selected
      {dash, 1, dash, dash},  // the same id: nothing
      {0, 0, dash, dash},   // 0 without force: nothing
      {0, 1, dash, 0},      // 0 with force
      {cont, 0, 0, cont},
      {999, 0, cont, 0},    // no such style: 0
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ViewportSetLineStyle(v, k.id, k.force), k.previous);
    EXPECT_EQ(ViewportGetLineStyle(v), k.now);
  }
  // A phase other than 0 makes the reset visible. The last row left the style at 0, so selecting
  // the dashed style is a real change and not the same-id case that does nothing.
  v->pen.dash_phase = 0.3;
  ViewportSetLineStyle(v, dash, 0);
  EXPECT_EQ(v->pen.dash_count, 3);
  EXPECT_EQ(v->pen.alignment, 2);
  EXPECT_EQ(v->pen.dashes[1], -0.25);
  // The gap counts by its absolute length: 0.5 + 0.25 + 0.125 = 0.875. The lengths are exact
  // binary fractions, so a plain comparison works.
  EXPECT_EQ(v->pen.pattern_length, 0.875);
  EXPECT_EQ(v->pen.dash_phase, 0);

  ViewportDetachDC(v);
  // The cached drawing lasts only while attached.
  EXPECT_EQ(v->pen.drawing, nullptr);
  ViewportDispose(&v);
  DeleteDC(dc);
  DrawingDispose(&d);
}

}  // namespace

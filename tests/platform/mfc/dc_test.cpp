// The device-context classes and GDI objects of the class library: owned
// objects deleted with their C++ object, temporary objects from handles,
// selection answering the previous object, the window DCs given back, and
// the colours of a palette device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "mfc/dc.h"
#include "mfc/wnd.h"

namespace {

// True when some entry equals the line exactly; part of an entry does not count.
bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(CGdiObject, OwnedHandleGoesWithTheObjectDetachedOneStays) {
  // Objects may exist already, so the checks compare with this count.
  const int64_t before = qv::gdi::LiveObjectCount();
  HPEN kept = nullptr;
  {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush(RGB(9, 9, 9));
    // Holds no handle until CreatePen succeeds, so the three objects counted below are two made by
    // constructors and one made here.
    CPen other;
    ASSERT_TRUE(other.CreatePen(PS_DASH, 1, 0));
    EXPECT_EQ(qv::gdi::LiveObjectCount(), before + 3);
    // Ownership passes to the test: the destructor of other then has nothing to delete. That is
    // the one object still counted after the block.
    kept = static_cast<HPEN>(other.Detach());
    LOGPEN lp{};
    ASSERT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // A second handle is refused while one is held.
    EXPECT_FALSE(pen.CreatePen(PS_SOLID, 2, 0));
  }
  EXPECT_EQ(qv::gdi::LiveObjectCount(), before + 1);
  EXPECT_TRUE(DeleteObject(kept));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), before);
}

TEST(CGdiObject, TemporaryObjectsShareAHandleAndNeverDeleteIt) {
  // Starts with an empty map, so that the count of 1 below comes from this test's handle alone.
  CGdiObject::DeleteTempMap();
  const int64_t before = qv::gdi::LiveObjectCount();
  HBRUSH h = CreateSolidBrush(RGB(4, 5, 6));
  CBrush* a = CBrush::FromHandle(h);
  ASSERT_NE(a, nullptr);
  // While the map holds an object for a handle, asking again gives the same one.
  EXPECT_EQ(a, CBrush::FromHandle(h));
  EXPECT_EQ(static_cast<HBRUSH>(*a), h);
  EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(CBrush)));
  EXPECT_EQ(CBrush::FromHandle(nullptr), nullptr);
  EXPECT_EQ(qv::mfc::TempGdiObjects(), 1u);
  // Deletes the temporary object, so a must not be used from here on. The brush itself stays, as
  // the type query on h shows.
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(qv::mfc::TempGdiObjects(), 0u);
  EXPECT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(h));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), before);
}

TEST(CDC, SelectAnswersThePreviousObjectAndCompatibleDcIsOwned) {
  HDC rec = qv::gdi::CreateRecordingDC(20, 10);
  CDC* dc = CDC::FromHandle(rec);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc, CDC::FromHandle(rec));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  // The previous pen comes back as a temporary object around its handle. Nothing was selected
  // before, so it is the stock black pen a new DC starts with.
  CPen* old = dc->SelectObject(&red);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc->GetCurrentPen()->m_hObject, red.m_hObject);
  // Puts the first pen back, so red is not selected in the DC when its destructor deletes it.
  dc->SelectObject(old);
  {
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(dc));
    EXPECT_EQ(GetObjectType(mem.GetSafeHdc()), static_cast<DWORD>(OBJ_MEMDC));
    HDC made = mem.GetSafeHdc();
    // Two objects hold the same DC for a moment. kept must detach before the block ends, or both
    // destructors would delete the handle.
    CDC kept;
    ASSERT_TRUE(kept.Attach(made));
    kept.Detach();
    (void)made;
  }
  // dc and old are not used after this; only the handle rec remains.
  CDC::DeleteTempMap();
  EXPECT_EQ(qv::mfc::TempDcObjects(), 0u);
  // The temporary object left the recording DC alone.
  EXPECT_EQ(GetObjectType(rec), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(rec);
}

TEST(CDC, FillSolidRectFillsAndKeepsTheBackgroundColour) {
  HDC rec = qv::gdi::CreateRecordingDC(8, 8);
  CDC dc;
  ASSERT_TRUE(dc.Attach(rec));
  dc.SetBkColor(RGB(1, 1, 1));
  // Covers x and y from 2 to 4. Pixel (3, 3) is inside, while (5, 5) is the first one beyond and
  // keeps the white of the new surface.
  dc.FillSolidRect(2, 2, 3, 3, RGB(0, 128, 255));
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 128, 255));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetBkColor(), RGB(1, 1, 1));
  // Takes the handle back before it is deleted, so the destructor of dc does not delete it again.
  dc.Detach();
  DeleteDC(rec);
}

TEST(CClientDC, GivesTheWindowDcBackAndPaintDcValidates) {
  HWND w = qv::gdi::NewWindow(30, 20);
  ASSERT_NE(w, nullptr);
  CWnd* wnd = CWnd::FromHandle(w);
  // Switched on before the first DC is fetched, so that both pairs of calls are in the log.
  qv::gdi::SetWindowRecording(w, TRUE);
  {
    // The constructor fetches the DC and the destructor gives it back. The block makes that happen
    // before the log is read.
    CClientDC dc(wnd);
    ASSERT_NE(dc.GetSafeHdc(), nullptr);
    dc.SetPixel(1, 1, RGB(10, 20, 30));
  }
  {
    CWindowDC dc(wnd);
    EXPECT_NE(dc.GetSafeHdc(), nullptr);
  }
  const auto& log = qv::gdi::WindowRecordedCalls(w);
  // One call each for the client DC and the window DC; both are logged under the same names.
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("GetDC")), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("ReleaseDC")), 2);
  // The window is 30 pixels wide, so (1, 1) is at index 30 + 1. RGB(10, 20, 30) reads 0x0A141E
  // there.
  EXPECT_EQ(qv::gdi::CopyWindowPixels(w)[30 + 1], 0x0A141Eu);
  // Gives CPaintDC something to paint. The whole window is invalid, which is why the right edge of
  // the paint rectangle is 30.
  InvalidateRect(w, nullptr, FALSE);
  {
    CPaintDC paint(wnd);
    EXPECT_NE(paint.GetSafeHdc(), nullptr);
    EXPECT_EQ(paint.m_ps.rcPaint.right, 30);
  }
  // Painting has validated the window, so no update area is left.
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  CWnd::DeleteTempMap();
  qv::gdi::DisposeWindow(w);
}

// A palette device: palette-relative colours are drawn in (and answered as)
// the nearest entry of the selected palette; plain colours stay as given.
TEST(CDC, PaletteRelativeColoursTakeTheNearestEntryOnAPaletteDevice) {
  HDC rec = qv::gdi::CreateRecordingDC(4, 4);
  CDC dc;
  ASSERT_TRUE(dc.Attach(rec));
  // LOGPALETTE declares a single entry. The array behind it gives room for the other two, so the
  // three entries lie in a row as CreatePalette reads them.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } lp{};
  lp.head.palVersion = 0x300;
  lp.head.palNumEntries = 3;
  lp.head.palPalEntry[0] = {0, 0, 0, 0};
  lp.more[0] = {200, 0, 0, 0};
  lp.more[1] = {0, 0, 250, 0};
  CPalette pal;
  ASSERT_TRUE(pal.CreatePalette(&lp.head));
  EXPECT_EQ(pal.GetEntryCount(), 3);
  // The colour differs from entry 1 by 20, 20 and 10, but from the black entry 0 by 180, 20 and
  // 10.
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(180, 20, 10)), 1u);
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(10, 10, 200)), 2u);
  CPalette* old = dc.SelectPalette(&pal, FALSE);
  ASSERT_NE(old, nullptr);
  // Not a palette device yet: the colour's own RGB.
  EXPECT_EQ(dc.GetNearestColor(PALETTERGB(180, 20, 10)), RGB(180, 20, 10));
  // Makes the DC report itself as a palette device. From here on the same palette-relative colour
  // is answered with an entry of the palette.
  qv::gdi::SetDeviceCaps(rec, RASTERCAPS, RC_PALETTE | RC_BITBLT);
  qv::gdi::SetDeviceCaps(rec, SIZEPALETTE, 256);
  dc.RealizePalette();
  EXPECT_EQ(dc.GetNearestColor(PALETTERGB(180, 20, 10)), RGB(200, 0, 0));
  EXPECT_EQ(dc.GetNearestColor(RGB(180, 20, 10)), RGB(180, 20, 10));
  EXPECT_EQ(dc.GetNearestColor(PALETTEINDEX(2)), RGB(0, 0, 250));
  // The high byte says what kind of colour it is, and 5 is not one of the kinds.
  EXPECT_EQ(dc.GetNearestColor(0x05000000u), CLR_INVALID);
  dc.FillSolidRect(0, 0, 2, 2, PALETTERGB(10, 10, 200));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 250));
  // PALETTERGB puts 2 in the high byte and then blue, green and red: 10, 20 and 180 are 0A, 14 and
  // B4.
  EXPECT_TRUE(Logged(qv::gdi::RecordedCalls(rec), "GetNearestColor 0x020A14B4"));
  // The old palette goes back in before pal is destroyed, and the temporary map, which holds old,
  // is cleared last.
  dc.SelectPalette(old, FALSE);
  dc.Detach();
  DeleteDC(rec);
  CGdiObject::DeleteTempMap();
}

}  // namespace

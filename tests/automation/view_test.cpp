// View and Views: the View's copy and update step, the setters, the
// conversions, redrawing into bitmaps and metafiles, the picks and the
// collection with its enumerator; the Camera object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "camera.h"
#include "graphic_object.h"
#include "vertex_object.h"
#include "cmdlib/cmdlib40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/dispatch.h"
#include "ole/enum_variant.h"
#include "pick_result.h"
#include "client_drawing_fixture.h"
#include "server_fixture.h"
#include "view.h"
#include "views.h"
#include "win/memory.h"

namespace {

using norvax::IView;
using norvax::IViews;

// Returns a top-level popup window. WS_POPUP brings no frame or caption, so the client area is
// exactly width by height, and the screen sizes and bitmap sizes checked below depend on that. The
// class is registered on the first call only, because a second RegisterClass under the same name
// would fail.
HWND NewWindow(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "NorvaxViewTest";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "NorvaxViewTest", "view", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                        nullptr, nullptr);
}

// Narrows a handle to the 32-bit LONG that the interfaces take. To get a handle back, go through
// uint32_t first, as the bitmap test does, or a value with its top bit set would be sign-extended.
LONG Value(const void* handle) { return static_cast<LONG>(reinterpret_cast<uintptr_t>(handle)); }

VARIANT Long(LONG v) {
  VARIANT x{};
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}

// VT_BOOL arguments carry VARIANT_TRUE, which is -1, while the NORV_BOOL properties of a View read
// back as 255. The two must not be mixed in comparisons.
VARIANT Bool(bool b) {
  VARIANT x{};
  x.vt = VT_BOOL;
  x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return x;
}

// Adds to the client drawing what the View tests share: the root graphic, the Views collection and
// a window of 200 by 100 pixels. The 2 : 1 shape of that window is built into many of the expected
// numbers.
class Views : public norvaxtest::ClientDrawing {
 protected:
  void SetUp() override {
    ClientDrawing::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the lines
    // below would go on with a drawing that may not be there.
    if (HasFatalFailure()) return;
    GraphicRecord* root = nullptr;
    ASSERT_EQ(static_cast<norvax::DrawingObject*>(drawing_)->GetRootGraphic(&root), S_OK);
    root_ = root;
    IDispatch* views = nullptr;
    ASSERT_EQ(drawing_->get_Views(&views), S_OK);
    // The reference that get_Views returned passes to views_ without an AddRef, and TearDown gives
    // it back.
    views_ = reinterpret_cast<IViews*>(views);
    window_ = NewWindow(200, 100);
    ASSERT_NE(window_, nullptr);
  }
  // Lets go of the collection and the window before the base class takes down the drawing. Both
  // are tested for null because SetUp can stop halfway, and gtest runs TearDown even then.
  void TearDown() override {
    if (views_) views_->Release();
    if (window_) DestroyWindow(window_);
    ClientDrawing::TearDown();
  }
  // Adds a View bound to the window through the collection. The caller owns the returned reference
  // and has to release it.
  IView* Add(HWND window) {
    IDispatch* made = nullptr;
    EXPECT_EQ(views_->Add(Long(Value(window)), norvaxtest::Missing(), &made), S_OK);
    return reinterpret_cast<IView*>(made);
  }
  // Draws a line in the plane z = 0. Without a parent it lands at the top level of the drawing,
  // where ZoomToExtents and the picks meet it; with one it goes into that group or block. A
  // negative return value counts as failure.
  GraphicRecord* Line(double x1, double y1, double x2, double y2, GraphicRecord* parent = nullptr) {
    DwgContext c{engine_, parent, 0, 0};
    ApiErrorRecord e{};
    GraphicRecord* g = nullptr;
    EXPECT_GE(DwgLineSingle(&c, x1, y1, 0, x2, y2, 0, &g, &e), 0);
    return g;
  }
  // The engine call takes the centre and a point on the circle, and (x + r, y) makes the radius r.
  // The circle's box therefore starts at (x - r, y - r), which the rectangle pick test uses to
  // recognise a moved circle.
  GraphicRecord* Circle(double x, double y, double r, GraphicRecord* parent = nullptr) {
    DwgContext c{engine_, parent, 0, 0};
    ApiErrorRecord e{};
    GraphicRecord* g = nullptr;
    EXPECT_GE(DwgCircleCenterAndPoint(&c, x, y, 0, x + r, y, 0, &g, &e), 0);
    return g;
  }
  // Reads one double property through a member pointer. The value starts as NaN, so a getter that
  // returns S_OK without writing cannot satisfy a comparison by accident.
  double D(IView* v, HRESULT (IView::*getter)(double*)) {
    double d = std::nan("");
    EXPECT_EQ((v->*getter)(&d), S_OK);
    return d;
  }

  // Borrowed from the drawing and not released in TearDown, unlike views_, which holds a
  // reference.
  GraphicRecord* root_ = nullptr;
  IViews* views_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(Views, AddBindsTheWindowAndZoomsToTheExtents) {
  Line(0, 0, 1000, 500);
  IView* v = Add(window_);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(D(v, &IView::get_ScreenLeft), 0);
  EXPECT_EQ(D(v, &IView::get_ScreenWidth), 200);
  EXPECT_EQ(D(v, &IView::get_ScreenHeight), 100);
  // (-1, -1) to (1, 1) fitted to the 2 : 1 rectangle with a 1% margin.
  EXPECT_GT(D(v, &IView::get_ViewWidth), 2);
  // The window is 200 by 100 pixels, so the fitted world window must have the same 2 : 1 ratio,
  // whatever the margin adds to its size.
  EXPECT_NEAR(D(v, &IView::get_ViewWidth) / D(v, &IView::get_ViewHeight), 2, 1e-6);
  LONG count = 0;
  views_->get_Count(&count);
  EXPECT_EQ(count, 1);
  LONG hwnd = 0;
  v->get_HWND(&hwnd);
  EXPECT_EQ(hwnd, Value(window_));
  // After the zoom the world window has to contain the line from (0, 0) to (1000, 500): left at or
  // below 0, left plus width at least 1000. ViewTop is the upper y, so it must reach 500.
  ASSERT_EQ(v->ZoomToExtents(), S_OK);
  EXPECT_LE(D(v, &IView::get_ViewLeft), 0);
  EXPECT_GE(D(v, &IView::get_ViewLeft) + D(v, &IView::get_ViewWidth), 1000);
  EXPECT_GE(D(v, &IView::get_ViewTop), 500);
  LONG index = -1;
  EXPECT_EQ(v->get_Index(&index), S_OK);
  EXPECT_EQ(index, 0);
  v->Release();
}

TEST_F(Views, UpdateOffChangesOnlyTheCopyAndOnPushesIt) {
  IView* v = Add(window_);
  // The pointer is read again after each step, so it has to refer to the viewport's live extents.
  // That is also why the old right edge is saved as a plain number.
  const Extents* e = ViewportGetExtents(static_cast<norvax::ViewObject*>(v)->Engine());
  const double engine_x2 = ExtentsGetX2(e);
  ASSERT_EQ(v->put_Update(0), S_OK);
  ASSERT_EQ(v->put_ViewLeft(0), S_OK);
  ASSERT_EQ(v->put_ViewWidth(400), S_OK);
  ASSERT_EQ(v->put_ViewTop(200), S_OK);
  ASSERT_EQ(v->put_ViewHeight(200), S_OK);
  EXPECT_EQ(D(v, &IView::get_ViewWidth), 400);
  EXPECT_EQ(ExtentsGetX2(e), engine_x2);  // the viewport is as it was
  // Switching Update on pushes the four values set above in one go: left 0 and width 400 give x
  // from 0 to 400, and top 200 becomes the upper y.
  ASSERT_EQ(v->put_Update(255), S_OK);
  EXPECT_NEAR(ExtentsGetX1(e), 0, 1e-9);
  EXPECT_NEAR(ExtentsGetX2(e), 400, 1e-9);
  EXPECT_NEAR(ExtentsGetY2(e), 200, 1e-9);
  v->Release();
}

TEST_F(Views, ScreenAndViewSettersOnTheCopy) {
  IView* v = Add(window_);
  // With Update off the odd windows set on the way stay in the copy. Pushed to the engine, they
  // could be refused and replaced, as RefusedWorldWindowIsReadBack shows.
  ASSERT_EQ(v->put_Update(0), S_OK);
  // The cases run in order on the same View and build on each other, so none can be moved alone.
  // Left 0 and width 99.9 put the right edge at 99; moving the left to 10 then leaves a width of
  // 89. In the same way ViewLeft 5 against a right edge of 10 leaves 5, and ViewHeight 4 moves the
  // bottom to 6 while the top stays at 10.
  struct Case {
    const char* what;
    HRESULT (IView::*put)(double);
    double value;
    HRESULT (IView::*get)(double*);
    double expected;
  } cases[] = {
      {"ScreenLeft 0", &IView::put_ScreenLeft, 0, &IView::get_ScreenLeft, 0},
      {"ScreenWidth 99.9 truncates", &IView::put_ScreenWidth, 99.9, &IView::get_ScreenWidth, 99},
      {"ScreenTop -7.8 truncates toward zero", &IView::put_ScreenTop, -7.8, &IView::get_ScreenTop, -7},
      {"ScreenHeight 50", &IView::put_ScreenHeight, 50, &IView::get_ScreenHeight, 50},
      {"ScreenLeft 10 keeps the right", &IView::put_ScreenLeft, 10, &IView::get_ScreenWidth, 89},
      {"ViewLeft 0", &IView::put_ViewLeft, 0, &IView::get_ViewLeft, 0},
      {"ViewWidth 10", &IView::put_ViewWidth, 10, &IView::get_ViewWidth, 10},
      {"ViewLeft 5 leaves the right", &IView::put_ViewLeft, 5, &IView::get_ViewWidth, 5},
      {"ViewTop 10", &IView::put_ViewTop, 10, &IView::get_ViewTop, 10},
      {"ViewHeight 4 keeps the top", &IView::put_ViewHeight, 4, &IView::get_ViewTop, 10},
      {"ViewHeight 4", &IView::put_ViewHeight, 4, &IView::get_ViewHeight, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ((v->*c.put)(c.value), S_OK);
    EXPECT_EQ(D(v, c.get), c.expected);
  }
  // Screen values must fit a signed 32-bit integer, whose limit is about 2.147e9, so 3e9 is
  // refused in both directions along with NaN and infinity.
  const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 3e9,
                            -3e9};
  for (double r : refused) {
    EXPECT_EQ(v->put_ScreenLeft(r), E_INVALIDARG) << r;
    EXPECT_EQ(v->put_ScreenWidth(r), E_INVALIDARG) << r;
  }
  // The width alone would fit, but the left is 10 here and 10 + 2147483647 overflows the right
  // edge.
  EXPECT_EQ(v->put_ScreenWidth(2147483647.0), E_INVALIDARG);  // left + width beyond 32 bits
  EXPECT_EQ(v->put_ViewWidth(std::numeric_limits<double>::quiet_NaN()), E_INVALIDARG);
  // None of the refused calls may have changed the copy, so the width is still the 89 left by the
  // table.
  EXPECT_EQ(D(v, &IView::get_ScreenWidth), 89);
  // Fitting flags.
  NORV_BOOL b = 0;
  EXPECT_EQ(v->get_CenterOnExtents(&b), S_OK);
  EXPECT_EQ(b, 255);
  // A flag is normalised when it is set: 1 goes in and 255 comes out.
  EXPECT_EQ(v->put_Margins(1), S_OK);
  EXPECT_EQ(v->get_Margins(&b), S_OK);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(v->put_FixedAspectRatio(0), S_OK);
  EXPECT_EQ(v->get_FixedAspectRatio(&b), S_OK);
  EXPECT_EQ(b, 0);
  v->Release();
}

TEST_F(Views, RefusedWorldWindowIsReadBack) {
  IView* v = Add(window_);
  const double before = D(v, &IView::get_ViewWidth);
  // A window of impossible scale: the engine keeps its own, and so does the copy.
  EXPECT_EQ(v->put_ViewWidth(1e-12), S_OK);
  // The setter answered S_OK although the engine did not take the window, so a client learns of
  // the refusal only by reading the value back. The comparison is exact because the old value has
  // to return, not one near it.
  EXPECT_EQ(D(v, &IView::get_ViewWidth), before);
  const Extents* e = ViewportGetExtents(static_cast<norvax::ViewObject*>(v)->Engine());
  EXPECT_EQ(ExtentsGetX2(e) - ExtentsGetX1(e), before);
  v->Release();
}

TEST_F(Views, ScreenToViewAndViewToScreenAreInverses) {
  IView* v = Add(window_);
  // The four edges are set with Update off and pushed together, so the viewport goes straight to
  // the window from (0, 0) to (400, 200) and sees no half-set one.
  v->put_Update(0);
  v->put_ViewLeft(0);
  v->put_ViewWidth(400);
  v->put_ViewTop(200);
  v->put_ViewHeight(200);
  v->put_Update(255);
  // At about half a pixel per unit, 123.25 falls between two pixels, so the round trip only holds
  // to 1e-9 if screen coordinates are not rounded. The point (-50, 300) lies outside the window
  // and shows that the conversion does not clip.
  const double points[][2] = {{0, 0}, {123.25, 77.5}, {-50, 300}, {400, 200}};
  for (const auto& p : points) {
    double sx = 0, sy = 0, wx = 0, wy = 0;
    ASSERT_EQ(v->ViewToScreen(p[0], p[1], &sx, &sy, nullptr), S_OK);
    ASSERT_EQ(v->ScreenToView(sx, sy, &wx, &wy), S_OK);
    EXPECT_NEAR(wx, p[0], 1e-9);
    EXPECT_NEAR(wy, p[1], 1e-9);
  }
  // The edges of the world window count as visible: the corners (0, 0) and (400, 200) are in,
  // while one unit beyond, at x = 401 or y = -1, is out.
  struct Case {
    double x, y;
    NORV_BOOL visible;
  } cases[] = {{200, 100, 255}, {0, 0, 255}, {400, 200, 255}, {401, 100, 0}, {200, -1, 0}, {-1000, 100, 0}};
  for (const Case& c : cases) {
    double sx = 0, sy = 0;
    // Starts at a value that is neither 0 nor 255, so a result left unwritten fails both kinds of
    // case.
    NORV_BOOL visible = 7;
    ASSERT_EQ(v->ViewToScreen(c.x, c.y, &sx, &sy, &visible), S_OK);
    EXPECT_EQ(visible, c.visible) << c.x << "," << c.y;
  }
  double sx = 0;
  // Both coordinate results are required, and only the visible flag may be null, as the calls in
  // the first loop show.
  EXPECT_EQ(v->ViewToScreen(0, 0, &sx, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(v->ScreenToView(0, 0, nullptr, &sx), E_POINTER);
  v->Release();
}

TEST_F(Views, ViewOfAnExistingViewportStartsFromTheInitialCopy) {
  Viewport* vp = ViewportNewEx();
  RECT r{0, 0, 300, 300};
  ViewportSetRect(vp, &r);
  ViewportSetExtentsEx(vp, 0, 0, 0, 50, 50, 0, 3);
  DrawingViewportAdd(engine_, vp);
  IDispatch* item = nullptr;
  ASSERT_EQ(views_->get_Item(Long(0), &item), S_OK);
  auto* v = reinterpret_cast<IView*>(item);
  // The copy is not read from the viewport: neither the 300 pixel rectangle nor the 50 unit window
  // set above shows here. It starts with a screen from -100 to 100 and a world from -1 to 1.
  EXPECT_EQ(D(v, &IView::get_ScreenLeft), -100);
  EXPECT_EQ(D(v, &IView::get_ScreenWidth), 200);
  EXPECT_EQ(D(v, &IView::get_ViewLeft), -1);
  EXPECT_EQ(D(v, &IView::get_ViewWidth), 2);
  // Its first setter pushes the whole copy.
  ASSERT_EQ(v->put_Margins(0), S_OK);
  RECT now{};
  // Setting only the margins has replaced the rectangle 0 to 300 with the copy's -100 to 100.
  ViewportGetRect(vp, &now);
  EXPECT_EQ(now.left, -100);
  EXPECT_EQ(now.right, 100);
  // The same View every time.
  IDispatch* again = nullptr;
  ASSERT_EQ(views_->get_Item(Long(0), &again), S_OK);
  EXPECT_EQ(again, item);
  again->Release();
  item->Release();
  // The viewport leaves the drawing's list before it is disposed of, otherwise the drawing would
  // keep a pointer to freed memory.
  DrawingViewportDelete(engine_, vp);  // the test's own viewport
  ViewportDispose(&vp);
}

TEST_F(Views, CollectionEdges) {
  IView* v = Add(window_);
  LONG count = 0;
  views_->get_Count(&count);
  IDispatch* item = nullptr;
  // Positions start at 0, so the count itself is the first one out of range.
  EXPECT_EQ(views_->get_Item(Long(count), &item), DISP_E_BADINDEX);
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = qv::ole::WideBstrFromAnsi("0");
  // Text is refused even when it spells a valid position; "0" is not converted to a number. A
  // 16-bit integer is accepted just below.
  EXPECT_EQ(views_->get_Item(text, &item), DISP_E_TYPEMISMATCH);
  VariantClear(&text);
  VARIANT small{};
  small.vt = VT_I2;
  small.iVal = 0;
  ASSERT_EQ(views_->get_Item(small, &item), S_OK);
  item->Release();
  EXPECT_EQ(views_->Refresh(), E_NOTIMPL);
  LONG index = 0;
  // A handle that belongs to no View in the collection fails and also sets the index to -1, so the
  // caller does not keep the 0 it passed in.
  EXPECT_EQ(views_->_FindIndex(12345, &index), DISP_E_BADINDEX);
  EXPECT_EQ(index, -1);
  IDispatch* parent = nullptr;
  ASSERT_EQ(views_->get_Parent(&parent), S_OK);
  parent->Release();
  // A handle value naming no window fails Views.Add, which leaves no viewport behind.
  IDispatch* made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(views_->Add(Long(0x7FFFFFF0), norvaxtest::Missing(), &made), E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
  views_->get_Count(&index);
  EXPECT_EQ(index, count);
  // And for the DC.
  EXPECT_EQ(v->put_DC(0x7FFFFFF0), E_INVALIDARG);
  EXPECT_EQ(v->put_HWND(0x7FFFFFF0), E_INVALIDARG);
  v->Release();
}

// Four Views show the same window, and deletions between calls leave the order a, c, last. Here
// the enumeration also goes on after the item just handed out is deleted, whereas the enumerator
// of Vertices ends in that case.
TEST_F(Views, EnumeratorSurvivesAViewDeletedBetweenCalls) {
  IView* a = Add(window_);
  IView* b = Add(window_);
  IView* c = Add(window_);
  IView* last = Add(window_);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(views_->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  unknown->Release();
  VARIANT item{};
  ULONG got = 0;
  ASSERT_EQ(e->Next(1, &item, &got), S_OK);
  // Compares object identity: the enumerator hands out the very View that Add returned.
  // VariantClear then releases the reference the enumerator added.
  EXPECT_EQ(item.pdispVal, static_cast<IDispatch*>(a));
  VariantClear(&item);
  ASSERT_EQ(b->Delete(), S_OK);  // the next one goes
  ASSERT_EQ(e->Next(1, &item, &got), S_OK);
  EXPECT_EQ(item.pdispVal, static_cast<IDispatch*>(c));
  VariantClear(&item);
  ASSERT_EQ(c->Delete(), S_OK);  // the one just handed out goes
  ASSERT_EQ(e->Next(1, &item, &got), S_OK);
  EXPECT_EQ(item.pdispVal, static_cast<IDispatch*>(last));
  VariantClear(&item);
  EXPECT_EQ(e->Next(1, &item, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  e->Release();
  // The deleted View is stale but keeps its name.
  BSTR name = qv::ole::WideBstrFromAnsi("second");
  EXPECT_EQ(b->put_Name(name), S_OK);
  SysFreeString(name);
  double w = 0;
  // What needs the viewport now answers OLE_E_BLANK, while the name still works both ways because
  // it does not depend on the viewport.
  EXPECT_EQ(b->get_ViewWidth(&w), OLE_E_BLANK);
  EXPECT_EQ(b->Refresh(), OLE_E_BLANK);
  BSTR got_name = nullptr;
  ASSERT_EQ(b->get_Name(&got_name), S_OK);
  EXPECT_EQ(norvaxtest::Take(got_name), "second");
  // Delete removes the View from the drawing but does not take the client's reference, so b and c
  // are released like the others.
  a->Release();
  b->Release();
  c->Release();
  last->Release();
}

// The DIB of a block: header, no colour table for 32 bits, bits.
struct DibInfo {
  int32_t width = 0, height = 0;
  int bits = 0;
  // Stays true when there are no pixels to look at, so a check for white has to come with checks
  // of width and height.
  bool all_white = true;
  std::vector<uint8_t> bytes;
};

// Copies the block and unlocks it at once; the caller still owns the block and has to free it. A
// block that cannot be locked gives width and height 0.
DibInfo ReadDib(HGLOBAL block) {
  DibInfo d;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  if (!p) return d;
  d.bytes.assign(p, p + GlobalSize(block));
  GlobalUnlock(block);
  BITMAPINFOHEADER h;
  std::memcpy(&h, d.bytes.data(), sizeof h);
  d.width = h.biWidth;
  d.height = h.biHeight;
  d.bits = h.biBitCount;
  // Finds where the pixels start. Up to 8 bits per pixel a table of 4-byte entries follows the
  // header, and biClrUsed = 0 stands for the full table: 256 entries at 8 bits, so the offset is
  // 40 + 1024 = 1064. With 24 or 32 bits no table is counted and the pixels start at 40.
  const size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
  const size_t offset = h.biSize + colours * 4;
  // In 32-bit pixels the fourth byte carries no colour, so it is left out of the test. At 24 bits
  // a row of 200 pixels takes 600 bytes, a multiple of 4, so no padding bytes get in the way.
  for (size_t i = offset; i < d.bytes.size(); ++i)
    if (d.bytes[i] != 0xFF && !(h.biBitCount == 32 && (i - offset) % 4 == 3)) d.all_white = false;
  return d;
}

TEST_F(Views, BitmapOutputIsAPackedDibOfTheClientRectangle) {
  IView* v = Add(window_);
  LONG dc = 0, block = 0;
  ASSERT_EQ(v->OpenBitmapDC(&dc), S_OK);
  EXPECT_NE(dc, 0);
  LONG again = 1;
  // Only one output can be open on a View. The second open fails and clears its result, and while
  // the bitmap is open neither the metafile close nor a new window or DC is accepted.
  EXPECT_EQ(v->OpenBitmapDC(&again), E_FAIL);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(v->CloseMetafileDC(&again), E_FAIL);
  EXPECT_EQ(v->put_HWND(Value(window_)), E_FAIL);
  EXPECT_EQ(v->put_DC(dc), E_FAIL);
  // While the bitmap is open the View's DC is the bitmap's, which is why Refresh draws there
  // instead of in the window.
  LONG bound = 0;
  v->get_DC(&bound);
  EXPECT_EQ(bound, dc);
  ASSERT_EQ(v->Refresh(), S_OK);  // nothing drawn: white
  // Closing hands the global memory block to the caller, who frees it with GlobalFree, and puts
  // the earlier binding back. A second close has nothing to end and fails.
  ASSERT_EQ(v->CloseBitmapDC(&block), S_OK);
  EXPECT_EQ(v->CloseBitmapDC(&again), E_FAIL);
  LONG hwnd = 0;
  v->get_HWND(&hwnd);
  EXPECT_EQ(hwnd, Value(window_));  // the binding is back
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(block)));
  DibInfo d = ReadDib(dib);
  EXPECT_EQ(d.width, 200);
  EXPECT_EQ(d.height, 100);
  EXPECT_TRUE(d.all_white);
  // The DIB as a BMP file that an independent reader takes.
  const std::string bmp = qvtest::NewTempDir("view_dib") + "/view.bmp";
  {
    std::ofstream f(bmp, std::ios::binary);
    // A BMP file is a 14-byte file header followed by the packed DIB as it stands, so the file
    // size is the block's size plus 14.
    const uint32_t size = 14 + static_cast<uint32_t>(d.bytes.size());
    BITMAPINFOHEADER h;
    std::memcpy(&h, d.bytes.data(), sizeof h);
    // The file header names the start of the pixels: 14 + 40 = 54 without a colour table and 1078
    // with 256 entries. Both fit the two low bytes written below; the numbers are little-endian.
    const uint32_t offset = 14 + h.biSize + (h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) * 4 : 0);
    const uint8_t head[14] = {'B', 'M', static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                              static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24), 0, 0, 0, 0,
                              static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8), 0, 0};
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    f.write(reinterpret_cast<const char*>(d.bytes.data()), static_cast<std::streamsize>(d.bytes.size()));
  }
  // Freed before the tool check because GTEST_SKIP leaves the test at once.
  GlobalFree(dib);
  if (std::system("command -v gdk-pixbuf-csource > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdk-pixbuf-csource (libgdk-pixbuf2.0-bin) missing";
  const std::string dump = qvtest::CommandOutput("gdk-pixbuf-csource --raw '" + bmp + "' 2>&1");
  EXPECT_NE(dump.find("/* width (200) */"), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("/* height (100) */"), std::string::npos);
  v->Release();
}

TEST_F(Views, DrawnBitmapAndMetafileShowTheDrawing) {
  Line(0, 0, 1000, 500);
  Circle(500, 250, 100);
  IView* v = Add(window_);
  ASSERT_EQ(v->ZoomToExtents(), S_OK);
  LONG dc = 0, block = 0;
  ASSERT_EQ(v->OpenBitmapDC(&dc), S_OK);
  ASSERT_EQ(v->Refresh(), S_OK);
  ASSERT_EQ(v->CloseBitmapDC(&block), S_OK);
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(block)));
  // The zoom has brought the line and the circle into the window, so at least one pixel must
  // differ from white.
  EXPECT_FALSE(ReadDib(dib).all_white);
  GlobalFree(dib);

  LONG mdc = 0, metafile = 0;
  ASSERT_EQ(v->OpenMetafileDC(&mdc), S_OK);
  LONG again = 0;
  // An open metafile blocks the bitmap calls in the same way as the reverse case in the test
  // above.
  EXPECT_EQ(v->OpenBitmapDC(&again), E_FAIL);
  EXPECT_EQ(v->CloseBitmapDC(&again), E_FAIL);
  ASSERT_EQ(v->Refresh(), S_OK);
  ASSERT_EQ(v->CloseMetafileDC(&metafile), S_OK);
  HMETAFILE mf = reinterpret_cast<HMETAFILE>(static_cast<uintptr_t>(static_cast<uint32_t>(metafile)));
  // With a null buffer the call only returns the size. An empty metafile already has an 18-byte
  // header and a 6-byte end record, so anything beyond 24 bytes means that something was recorded.
  const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  EXPECT_GT(size, 18u + 6u);
  const std::string wmf = qvtest::NewTempDir("view_wmf") + "/view.wmf";
  // CopyMetaFile with a name writes the file for the converter and returns a second handle. Each
  // handle needs its own DeleteMetaFile, and both are gone before the test can skip.
  HMETAFILE copy = CopyMetaFile(mf, wmf.c_str());
  ASSERT_NE(copy, nullptr);
  DeleteMetaFile(copy);
  DeleteMetaFile(mf);
  if (std::system("command -v wmf2svg > /dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) missing";
  const std::string svg = wmf + ".svg";
  ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + wmf + "' > /dev/null 2>&1").c_str()), 0);
  const std::string text = qvtest::ReadFile(svg);
  EXPECT_NE(text.find("<svg"), std::string::npos);
  // The line and the circle may be written as different SVG elements, so one of the three shapes
  // is enough.
  EXPECT_TRUE(text.find("<line") != std::string::npos || text.find("<polyline") != std::string::npos ||
              text.find("<path") != std::string::npos)
      << text.substr(0, 600);
  v->Release();
}

TEST_F(Views, PointPickNamesTheTopLevelGraphic) {
  // Nests the line two groups deep: root, group, inner, line. The pick has to climb back from the
  // line it meets to the group directly on the root.
  GraphicRecord* group = GraphicNewEx(nullptr, -1, 11, nullptr, 0);
  GraphicAdd(root_, group);
  GraphicRecord* inner = GraphicNewEx(nullptr, -1, 11, nullptr, 0);
  GraphicAdd(group, inner);
  GraphicRecord* line = Line(0, 0, 100, 0, inner);
  IView* v = Add(window_);
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(v->PickPoint(50, 500, norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(),
                         norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(),
                         &out),
            E_FAIL);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(v->PickPoint(50, 3, norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(),
                         norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing(),
                         &out),
            S_OK);
  // The cast goes through the interface first, so that static_cast can adjust the pointer to the
  // start of the object.
  auto* result = static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out));
  ASSERT_EQ(result->EntryCount(), 1);
  EXPECT_EQ(result->Entry(0)->GraphicHandle(), HandleFromGraphic(group));
  // The entry's Graphic object is the group on the root; its closest vertex
  // the nearest point; the result's vertices the pick point.
  IDispatch* graphic = nullptr;
  ASSERT_EQ(result->Entry(0)->get_Graphic(&graphic), S_OK);
  GraphicRecord* engine = nullptr;
  ASSERT_EQ(norvax::GetGraphicHandle(graphic, &engine), S_OK);
  EXPECT_EQ(engine, group);
  graphic->Release();
  // Its closest child graphic is the line the View met, two levels down.
  IDispatch* child = nullptr;
  ASSERT_EQ(result->Entry(0)->get_ClosestChildGraphic(&child), S_OK);
  GraphicRecord* met = nullptr;
  ASSERT_EQ(norvax::GetGraphicHandle(child, &met), S_OK);
  // The child is recognised by its box, 0 to 100 in x and flat at y = 0, and not by its handle.
  const Extents* met_box = GraphicGetExtentsSel(met, 0);
  ASSERT_NE(met_box, nullptr);
  EXPECT_NEAR(ExtentsGetX1(met_box), 0, 1e-9);
  EXPECT_NEAR(ExtentsGetX2(met_box), 100, 1e-9);
  EXPECT_NEAR(ExtentsGetY2(met_box), 0, 1e-9);
  child->Release();
  IDispatch* vertex = nullptr;
  ASSERT_EQ(result->Entry(0)->get_ClosestVertex(&vertex), S_OK);
  VertexRecord* nearest = nullptr;
  ASSERT_EQ(norvax::GetVertexHandle(vertex, &nearest), S_OK);
  // The point on the line from (0, 0) to (100, 0) nearest to the pick at (50, 3) is (50, 0), which
  // is not one of the line's ends.
  EXPECT_NEAR(VertexGetX(nearest), 50, 1e-9);
  EXPECT_NEAR(VertexGetY(nearest), 0, 1e-9);
  vertex->Release();
  IDispatch* vertices = nullptr;
  ASSERT_EQ(result->get_Vertices(&vertices), S_OK);
  VARIANT n{};
  ASSERT_EQ(qv::ole::InvokeByName(vertices, "Count", DISPATCH_PROPERTYGET, &n), S_OK);
  EXPECT_EQ(n.lVal, 1);
  vertices->Release();
  EXPECT_EQ(result->FreePickGraphic(), nullptr);  // the Graphic object carries it
  (void)line;
  out->Release();
  v->Release();
}

TEST_F(Views, RectanglePickFindsArcsThroughInsertionsAndGroups) {
  // This line lies in the rectangle too but is not in any of the counts below, because the
  // rectangle pick looks for arcs and circles only.
  Line(0, 0, 50, 0);
  Circle(20, 20, 5);  // inside
  Circle(200, 200, 5);  // outside
  // A group holding a circle inside the rectangle.
  GraphicRecord* group = GraphicNewEx(nullptr, -1, 11, nullptr, 0);
  GraphicAdd(root_, group);
  Circle(60, 60, 4, group);
  Line(55, 55, 65, 55, group);
  // A block with a circle at (0, 0), inserted moved by (80, 20).
  TableRecord* blocks = BlocksFromDrawing(engine_);
  ASSERT_NE(blocks, nullptr);
  GraphicRecord* block = GraphicNewEx(nullptr, -1, 11, nullptr, 0);
  VertexRecord* base = VertexNewEx(0, 0, 0);
  GraphicVertexAdd(block, base);
  VertexDispose(&base);
  const uint16_t id = BlocksAddBlock(blocks, "RING", block);
  ASSERT_NE(id, 0);
  Circle(0, 0, 3, block);
  VertexRecord* offset = VertexNewEx(80, 20, 0);
  Matrix* m = MatrixOffsetEx(nullptr, offset);
  VertexDispose(&offset);
  GraphicRecord* insert = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insert, blocks, id, m);
  MatrixDispose(&m);
  GraphicAdd(root_, insert);

  IView* v = Add(window_);
  const VARIANT none = norvaxtest::Missing();
  IDispatch* out = nullptr;
  // Only the top level: the loose circle.
  ASSERT_EQ(v->PickRect(0, 0, 100, 100, none, none, none, none, none, none, &out), S_OK);
  auto* top = static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out));
  // The circle at (200, 200) is outside, and the group and the insertion are not opened, which
  // leaves the one at (20, 20).
  EXPECT_EQ(top->EntryCount(), 1);
  out->Release();
  // Through the group and the insertion, whose matrix moves the block's circle inside.
  ASSERT_EQ(v->PickRect(100, 100, 0, 0, Bool(false), none, none, none, none, none, &out), S_OK);
  auto* deep = static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out));
  // The loose circle, the one in the group and the block's circle moved to (80, 20). The corners
  // were passed in reverse, so their order does not matter.
  ASSERT_EQ(deep->EntryCount(), 3);
  bool saw_group = false, saw_moved = false;
  for (LONG i = 0; i < deep->EntryCount(); ++i) {
    norvax::PickEntryObject* e = deep->Entry(i);
    // An entry found inside a group carries the handle of the top-level group, as in the point
    // pick.
    if (e->GraphicHandle() == HandleFromGraphic(group)) saw_group = true;
    IDispatch* child = nullptr;
    ASSERT_EQ(e->get_ClosestChildGraphic(&child), S_OK);
    GraphicRecord* copy = nullptr;
    ASSERT_EQ(norvax::GetGraphicHandle(child, &copy), S_OK);
    const Extents* box = GraphicGetExtentsSel(copy, 0);
    // The block's circle has radius 3 and is moved to (80, 20), so its box starts at (77, 17). A
    // box starting at (-3, -3) would mean that the matrix was not applied.
    if (box && std::fabs(ExtentsGetX1(box) - 77) < 1e-6 && std::fabs(ExtentsGetY1(box) - 17) < 1e-6) saw_moved = true;
    child->Release();
  }
  EXPECT_TRUE(saw_group);
  EXPECT_TRUE(saw_moved);
  out->Release();
  // Without arcs nothing is looked at.
  ASSERT_EQ(v->PickRect(0, 0, 100, 100, Bool(false), Bool(false), none, none, none, none, &out), S_FALSE);
  // S_FALSE still comes with a result object, an empty one, which has to be released like any
  // other.
  EXPECT_EQ(static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out))->EntryCount(), 0);
  out->Release();
  v->Release();
}

TEST_F(Views, RectanglePickStopsAtABlockThatInsertsItself) {
  TableRecord* blocks = BlocksFromDrawing(engine_);
  GraphicRecord* block = GraphicNewEx(nullptr, -1, 11, nullptr, 0);
  VertexRecord* base = VertexNewEx(0, 0, 0);
  GraphicVertexAdd(block, base);
  VertexDispose(&base);
  const uint16_t id = BlocksAddBlock(blocks, "LOOP", block);
  Circle(1, 1, 0.5, block);
  GraphicRecord* self = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(self, blocks, id, nullptr);
  // The insertion goes into the very block it refers to, so following it leads back to the same
  // circle without end.
  GraphicAdd(block, self);
  GraphicRecord* insert = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insert, blocks, id, nullptr);
  GraphicAdd(root_, insert);
  IView* v = Add(window_);
  IDispatch* out = nullptr;
  const VARIANT none = norvaxtest::Missing();
  ASSERT_EQ(v->PickRect(-10, -10, 10, 10, Bool(false), none, none, none, none, none, &out), S_OK);
  auto* r = static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out));
  // The search has to stop by itself. The block holds a single circle, so the entries come from
  // going round the loop, and they end at 256.
  EXPECT_EQ(r->EntryCount(), 256);
  out->Release();
  v->Release();
}

TEST_F(Views, PickResultItems) {
  norvax::PickResultObject* r = nullptr;
  ASSERT_EQ(norvax::NewPickResult(&r), S_OK);
  ASSERT_EQ(norvax::InitPickResult(r, nullptr, nullptr, 0x1234), S_OK);
  IDispatch* item = nullptr;
  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = qv::ole::WideBstrFromAnsi("x");
  // Text counts as position 0, and an empty result has no position 0. The same call succeeds
  // further down, once there are entries.
  EXPECT_EQ(r->get_Item(text, &item), DISP_E_BADINDEX);
  GraphicRecord* g = Line(0, 0, 1, 1);
  for (int i = 0; i < 33; ++i) ASSERT_EQ(norvax::AddPickEntry(r, nullptr, false, g, nullptr), 0);
  LONG n = 0;
  r->get_Count(&n);
  EXPECT_EQ(n, 33);
  ASSERT_EQ(r->get_Item(Long(32), &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(r->Entry(32)));
  item->Release();
  EXPECT_EQ(r->get_Item(Long(33), &item), DISP_E_BADINDEX);
  ASSERT_EQ(r->get_Item(text, &item), S_OK);  // a non-number is position 0
  EXPECT_EQ(item, static_cast<IDispatch*>(r->Entry(0)));
  item->Release();
  VariantClear(&text);
  VARIANT real{};
  real.vt = VT_R8;
  real.dblVal = 1.6;
  ASSERT_EQ(r->get_Item(real, &item), S_OK);
  // A real index is rounded and not truncated: 1.6 gives position 2.
  EXPECT_EQ(item, static_cast<IDispatch*>(r->Entry(2)));
  item->Release();
  LONG snap = 0;
  r->get_SnapModes(&snap);
  EXPECT_EQ(snap, 0x1234);
  double depth = 7;
  // The call is not implemented but still clears its result, so the 7 does not survive.
  EXPECT_EQ(r->Entry(0)->get_Depth(&depth), E_NOTIMPL);
  EXPECT_EQ(depth, 0.0);
  IDispatch* none = nullptr;
  // The entries were added with null pointers around the graphic, so there is no vertex or child
  // graphic to return and the getters fail.
  EXPECT_EQ(r->Entry(0)->get_ClosestVertex(&none), E_FAIL);
  EXPECT_EQ(r->Entry(0)->get_ClosestChildGraphic(&none), E_FAIL);
  EXPECT_EQ(r->get_Vertices(&none), E_FAIL);
  static_cast<norvax::IPickResult*>(r)->Release();
}

TEST_F(Views, VirtualIntersectionAndDispatchOfAViewport) {
  GraphicRecord* a = Line(0, 0, 10, 10);
  GraphicRecord* b = Line(0, 10, 10, 0);
  IView* v = Add(window_);
  IDispatch* out = nullptr;
  ASSERT_EQ(v->_VirtualIntersection(12345678, static_cast<LONG>(HandleFromGraphic(a)),
                                    static_cast<LONG>(HandleFromGraphic(b)), &out),
            S_OK);
  auto* r = static_cast<norvax::PickResultObject*>(reinterpret_cast<norvax::IPickResult*>(out));
  // One entry for each line, in the order of the arguments, so b is the second.
  ASSERT_EQ(r->EntryCount(), 2);
  EXPECT_EQ(r->Entry(1)->GraphicHandle(), HandleFromGraphic(b));
  out->Release();
  // The engine reaches the same View through the application.
  Viewport* vp = static_cast<norvax::ViewObject*>(v)->Engine();
  IDispatch* drawing = nullptr;
  // Returns the View and, through the second argument, its Drawing. Both come as references that
  // the test has to release.
  IDispatch* view = ViewportGetDispatch(vp, &drawing);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, static_cast<IDispatch*>(v));
  ASSERT_NE(drawing, nullptr);
  drawing->Release();
  view->Release();
  IDispatch* nothing = nullptr;
  EXPECT_EQ(app_->_VDispatch(0x7FFFFFF0, &nothing, nullptr), E_INVALIDARG);
  v->Release();
}

TEST_F(Views, WithoutTheDrawingObjectTheCollectionAndViewsAnswerAsWithoutOne) {
  IView* v = Add(window_);
  // One reference goes with held at the end of the test, the other stays with views_ for TearDown.
  views_->AddRef();
  IViews* held = views_;
  // The drawing closes (its root keeps the Drawing object until then) and
  // the client lets its Drawing object go.
  ASSERT_EQ(drawing_->Close(norvaxtest::Missing(), norvaxtest::Missing(), norvaxtest::Missing()), S_OK);
  drawing_->Release();
  drawing_ = nullptr;
  LONG n = 0;
  EXPECT_EQ(held->get_Count(&n), E_UNEXPECTED);
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(held->get_Parent(&d), E_FAIL);
  // The answers differ by member once the Drawing object is gone: get_Drawing succeeds with null,
  // get_Parent fails, and get_Index returns S_FALSE with 0. Clients therefore have to check more
  // than the return code.
  EXPECT_EQ(v->get_Drawing(&d), S_OK);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(v->get_Parent(&d), E_UNEXPECTED);
  LONG index = 5;
  EXPECT_EQ(v->get_Index(&index), S_FALSE);
  EXPECT_EQ(index, 0);
  held->Release();
  v->Release();
}

TEST_F(Views, AViewportAddMadeGoesWhenNoDrawingListsItAndNoViewHoldsIt) {
  IView* v = Add(window_);
  Viewport* vp = static_cast<norvax::ViewObject*>(v)->Engine();
  // The handle outlives the viewport, so looking it up tells whether the viewport still exists
  // without touching a pointer that may be dead.
  const uint32_t h = HandleFromViewport(vp);
  v->Release();
  EXPECT_EQ(ViewportFromHandle(h), vp);  // still the drawing's
  // Nothing holds the viewport after this, since its View was released above.
  DrawingViewportDelete(engine_, vp);
  IView* second = Add(window_);  // the next Add clears what nothing holds
  EXPECT_EQ(ViewportFromHandle(h), nullptr);
  Viewport* vp2 = static_cast<norvax::ViewObject*>(second)->Engine();
  // The other order: the viewport leaves the drawing first while its View still holds it, and then
  // goes at once with the View's last reference instead of waiting for the next Add.
  const uint32_t h2 = HandleFromViewport(vp2);
  DrawingViewportDelete(engine_, vp2);
  EXPECT_EQ(ViewportFromHandle(h2), vp2);  // held by its View
  second->Release();
  EXPECT_EQ(ViewportFromHandle(h2), nullptr);
}

TEST(Camera, EveryMemberIsNotImplemented) {
  norvax::ICamera* c = nullptr;
  ASSERT_EQ(norvax::CreateCameraObject(&c), S_OK);
  LONG type = 0;
  EXPECT_EQ(c->get_ProjectionType(&type), E_NOTIMPL);
  // The getters clear their results although they fail: -1 for the type, 0 for the angle, null for
  // the copy.
  EXPECT_EQ(type, -1);
  double fov = 9;
  EXPECT_EQ(c->get_FieldOfView(&fov), E_NOTIMPL);
  EXPECT_EQ(fov, 0.0);
  EXPECT_EQ(c->Zoom(2.0), E_NOTIMPL);
  // A null result pointer is checked before anything else, so it gives E_POINTER and not
  // E_NOTIMPL.
  EXPECT_EQ(c->get_Location(nullptr), E_POINTER);
  IDispatch* copy = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(c->Duplicate(&copy), E_NOTIMPL);
  EXPECT_EQ(copy, nullptr);
  ISupportErrorInfo* info = nullptr;
  ASSERT_EQ(c->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  EXPECT_EQ(info->InterfaceSupportsErrorInfo(norvax::IID_ICamera), S_OK);
  EXPECT_EQ(info->InterfaceSupportsErrorInfo(norvax::IID_IView), S_FALSE);
  info->Release();
  c->Release();
}

}  // namespace

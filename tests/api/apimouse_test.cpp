// Point input and snapping, driven by mouse messages posted to the tool
// host's headless view (and by input scripted from the idle handler while
// the pick waits): pick on release, presses and double clicks swallowed,
// the prompt bar's Cancel button, right release, a quit message, a view
// closed meanwhile, snapping off and by each flag, the rubber band and the
// moving vertex, and the view's pixels, capture and cursor afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include "gdi/headless.h"
#include "ole/bstr.h"
#include "script_fixture.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/ui.h"
#include "win/window.h"

namespace cmdlib_test {
namespace {

// The view window's messages that reached its procedure.
std::vector<UINT>* g_seen = nullptr;
WNDPROC g_view_proc = nullptr;
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (g_seen) g_seen->push_back(m);
  return CallWindowProc(g_view_proc, w, m, wp, lp);
}

class PointInputTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    window_ = host_->view_window;
    g_seen = &seen_;
    g_view_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    previous_idle_ = qv::win::SetIdleHandler([this] {
      if (idle_.empty()) return;
      auto step = idle_.front();
      idle_.pop_front();
      step();
    });
    result_ = QVWVertexCreate(0, 0, 0);
  }
  void TearDown() override {
    QVWVertexDispose(result_);
    qv::win::SetIdleHandler(previous_idle_);
    SetWindowLongPtr(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_view_proc));
    g_seen = nullptr;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ScriptTest::TearDown();
  }
  void Post(UINT message, int x, int y) { PostMessage(window_, message, 0, MAKELPARAM(x, y)); }
  HRESULT GetPoint(uint32_t band = 0, uint32_t moving = 0, int32_t snap = 0, int32_t cursor = 2) {
    BSTR prompt = qv::ole::AnsiBstr("Pick a point");
    const HRESULT r = QVWGetPoint(result_, prompt, band, moving, snap, cursor);
    SysFreeString(prompt);
    return r;
  }
  void ExpectAt(uint32_t vertex, double x, double y) const {
    VertexRecord* v = VertexFromHandle(vertex);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(VertexGetX(v), x, 1e-9);
    EXPECT_NEAR(VertexGetY(v), y, 1e-9);
  }
  std::pair<double, double> World(int px, int py) const {
    double x = 0, y = 0;
    host_->PixelToWorld(px, py, &x, &y);
    return {x, y};
  }
  // The prompt bar while the pick waits: the popup owned by the view.
  HWND Bar() const {
    struct Find {
      HWND owner, found;
    } f{window_, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
          auto* f = reinterpret_cast<Find*>(data);
          if (GetWindow(w, GW_OWNER) == f->owner && GetDlgItem(w, IDCANCEL)) f->found = w;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
  }

  HWND window_ = nullptr;
  std::vector<UINT> seen_;
  std::deque<std::function<void()>> idle_;
  qv::win::IdleHandler previous_idle_;
  uint32_t result_ = 0;
};

TEST_F(PointInputTest, PicksOnReleaseAndSwallowsPressesAndDoubleClicks) {
  QVWLineSingle(5, 5, 0, 60, 40, 0);
  host_->UpdateWindow();
  const std::vector<uint32_t> before = host_->Pixels();
  SetCapture(host_->main_frame);
  HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_ARROW));
  QVWVertexDispose(0);  // a failure the pick leaves alone
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}) Post(m, 100, 120);
  PostMessage(window_, WM_COMMAND, 38106, 0);
  Post(WM_LBUTTONUP, 900, 50);  // outside the view and the Cancel button: ignored
  std::string prompt;
  idle_.push_back([&] {
    // While it waits: the bar shows the prompt, the view has the capture
    // and the cursor is the cross.
    char text[64] = "";
    GetDlgItemText(Bar(), 101, text, sizeof text);
    prompt = text;
    EXPECT_EQ(GetCapture(), window_);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
    Post(WM_LBUTTONUP, 100, 120);
  });
  ASSERT_EQ(GetPoint(), 0);
  EXPECT_EQ(prompt, "Pick a point");
  const auto [x, y] = World(100, 120);
  ExpectAt(result_, x, y);
  for (UINT m : seen_)
    EXPECT_TRUE(m != WM_LBUTTONDOWN && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDOWN && m != WM_RBUTTONDBLCLK &&
                m != WM_COMMAND && m != WM_LBUTTONUP)
        << m;
  ExpectGlobal(10, 6);
  // Afterwards: no bar, the capture and cursor given back, the pixels as they were.
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_EQ(GetCapture(), host_->main_frame);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(host_->Pixels(), before);
  ReleaseCapture();
  SetCursor(cursor);
}

TEST_F(PointInputTest, CancelledByTheCancelButtonARightReleaseOrAQuit) {
  VertexSet(VertexFromHandle(result_), 1, 2, 3);
  // The Cancel button lies outside the view: clicked at its centre.
  idle_.push_back([&] {
    HWND button = GetDlgItem(Bar(), IDCANCEL);
    ASSERT_NE(button, nullptr);
    RECT r{};
    GetWindowRect(button, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    qv::win::MouseInput(WM_LBUTTONDOWN, centre);
    qv::win::MouseInput(WM_LBUTTONUP, centre);
  });
  EXPECT_EQ(GetPoint(), E_FAIL);
  ExpectAt(result_, 1, 2);
  Post(WM_RBUTTONUP, 100, 100);
  EXPECT_EQ(GetPoint(), E_FAIL);
  ExpectAt(result_, 1, 2);
  // A quit ends the pick and is posted again for the host's loop.
  PostQuitMessage(3);
  EXPECT_EQ(GetPoint(), E_FAIL);
  MSG m{};
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // A cancelled pick leaves the record untouched.
  EXPECT_GE(cmdlib::GlobalError().result, 0);
}

TEST_F(PointInputTest, EndsWhenTheViewIsClosedMeanwhile) {
  HWND temporary = qv::gdi::NewWindow(200, 100);
  ViewportSetGDIStuff(host_->second_view, temporary, nullptr, MM_TEXT, 0);
  host_->SetActiveView(host_->second_view);
  // Closed, then any message of the thread comes.
  idle_.push_back([&] {
    qv::gdi::DisposeWindow(temporary);
    PostMessage(host_->main_frame, WM_NULL, 0, 0);
  });
  const int stalls = qv::win::LoopStalls();
  EXPECT_EQ(GetPoint(), E_FAIL);
  EXPECT_FALSE(IsWindow(temporary));
  // It ended at once: it did not wait on until the loop stalled.
  EXPECT_EQ(qv::win::LoopStalls(), stalls);
  MSG m{};
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  ViewportSetGDIStuff(host_->second_view, host_->second_window, nullptr, MM_TEXT, 0);
  host_->SetActiveView(host_->view);
}

TEST_F(PointInputTest, Failures) {
  BSTR prompt = qv::ole::AnsiBstr("p");
  EXPECT_EQ(QVWGetPoint(0, prompt, 0, 0, 0, 0), E_FAIL);
  ExpectGlobal(10, 6);
  HWND window = ViewportGetWindow(host_->view);
  ViewportSetGDIStuff(host_->view, nullptr, nullptr, MM_TEXT, 0);
  EXPECT_EQ(QVWGetPoint(result_, prompt, 0, 0, 0, 0), E_FAIL);
  ExpectGlobal(1, 26);
  ViewportSetGDIStuff(host_->view, window, nullptr, MM_TEXT, 0);
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWGetPoint(result_, prompt, 0, 0, 0, 0), E_FAIL);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWVertexFindVertex(result_, 8), E_FAIL);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWVertexFindGraphic(result_), 0u);
  ExpectGlobal(1, 1);
  AppSetActiveDrawing(host_->app, drawing_);
  EXPECT_EQ(QVWVertexFindVertex(0, 8), E_FAIL);
  ExpectGlobal(10, 6);
  EXPECT_EQ(QVWVertexFindGraphic(0), 0u);
  ExpectGlobal(10, 6);
  SysFreeString(prompt);
}

// Snapping off and by each flag, through the find function and one pick.
TEST_F(PointInputTest, SnapsByEachFlag) {
  // A line from (10, 10) to (30, 10) and a circle round (50, 30), radius 5;
  // a pixel is 0.1 units, so the aperture is 1 unit.
  QVWLineSingle(10, 10, 0, 30, 10, 0);
  QVWCircleCenterAndPoint(50, 30, 0, 55, 30, 0);
  const struct {
    const char* name;
    int32_t flags;
    double x, y, want_x, want_y;
  } rows[] = {
      {"off", 0, 29.6, 10.3, 29.6, 10.3},
      {"nearest end point", 0x08, 29.6, 10.3, 30, 10},
      {"midpoint", 0x20, 20.4, 10.3, 20, 10},
      {"centre (of a circle in reach)", 0x40, 54.8, 30.3, 50, 30},
      {"quadrant", 0x80, 55.3, 30.4, 55, 30},
      {"nothing in reach", 0x08, 20, 40, 20, 40},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t p = QVWVertexCreate(row.x, row.y, 0);
    EXPECT_EQ(QVWVertexFindVertex(p, row.flags), 0);
    ExpectAt(p, row.want_x, row.want_y);
    QVWVertexDispose(p);
  }
  // The entity flag: the graphic search alone when it finds one.
  const uint32_t p = QVWVertexCreate(20.4, 10.3, 0);
  EXPECT_EQ(QVWVertexFindVertex(p, 0x100 | 0x20), 0);
  ExpectAt(p, 20.4, 10);
  EXPECT_NE(QVWVertexFindGraphic(p), 0u);
  const uint32_t far = QVWVertexCreate(70, 55, 0);
  EXPECT_EQ(QVWVertexFindGraphic(far), 0u);
  ExpectAt(far, 70, 55);
  QVWVertexDispose(p);
  QVWVertexDispose(far);

  // A pick three pixels off the line's end snaps onto it.
  double px = 0, py = 0;
  {
    VertexRecord* end = VertexNewEx(30, 10, 0);
    ViewportEVtoWV(host_->view, end, end, 0);
    px = VertexGetX(end);
    py = VertexGetY(end);
    VertexDispose(&end);
  }
  Post(WM_LBUTTONUP, static_cast<int>(std::lround(px)) - 3, static_cast<int>(std::lround(py)) + 2);
  ASSERT_EQ(GetPoint(0, 0, 0x08), 0);
  ExpectAt(result_, 30, 10);
  Post(WM_LBUTTONUP, static_cast<int>(std::lround(px)) - 3, static_cast<int>(std::lround(py)) + 2);
  ASSERT_EQ(GetPoint(0, 0, 0), 0);
  EXPECT_GT(std::fabs(VertexGetX(VertexFromHandle(result_)) - 30), 0.2);
}

TEST_F(PointInputTest, TheRubberBandFollowsTheMovingVertex) {
  const uint32_t band = QVWLineSingle(10, 10, 0, 20, 20, 0);
  GraphicRecord* g = GraphicFromHandle(band);
  ASSERT_NE(g, nullptr);
  const uint32_t moving = QVWVertexAt(band, 1);
  Post(WM_MOUSEMOVE, 300, 200);
  Post(WM_MOUSEMOVE, 2000, 200);  // outside the view: nothing
  Post(WM_LBUTTONUP, 300, 200);
  ASSERT_EQ(GetPoint(band, moving, 0, 3), 0);
  const auto [x, y] = World(300, 200);
  ExpectAt(moving, x, y);
  ExpectAt(result_, x, y);
  // Linked back where it was.
  EXPECT_EQ(GraphicGetParent(g), root_);
  EXPECT_EQ(Children().size(), 1u);
}

}  // namespace
}  // namespace cmdlib_test

// The view script functions: views counted from 1, the zoom commands sent
// to the active view's window, the world window from corners in any
// order, the extents' failure value, and redraws with the window gone.
#include <functional>

#include "gdi/headless.h"
#include "modlx/handles.h"
#include "script_fixture.h"
#include "win/message.h"
#include "win/window.h"

namespace cmdlib_test {
namespace {

// Drives the view functions against a host with two views, with the first view's window procedure
// replaced by one that logs WM_COMMAND. The log and the replaced procedure are globals because a
// window procedure is a plain function with no object to reach. A zoom command stops at the log
// and never changes the view, while other messages pass on to the old procedure. Zoom window and
// redraw are judged instead by the view's extents and by recorded drawing calls.
std::vector<WPARAM> g_commands;
WNDPROC g_previous = nullptr;

LRESULT CALLBACK LoggingProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    g_commands.push_back(wparam);
    // An answer unlikely to arise by itself, so a zoom function returning 77 must have passed on
    // what the window replied.
    return 77;
  }
  return CallWindowProc(g_previous, w, message, wparam, lparam);
}

class ViewFunctionsTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The host has to exist before its window can be given another procedure.
    ScriptTest::SetUp();
    g_commands.clear();
    // SetWindowLongPtr returns the procedure it replaces, which is kept for forwarding and for
    // TearDown.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(host_->view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LoggingProc)));
  }
  void TearDown() override {
    // Put back before the base class takes the host down, so messages sent during that go to the
    // window's own procedure.
    SetWindowLongPtr(host_->view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    ScriptTest::TearDown();
  }
  // Corner 1 fills places 0 to 2 and corner 2 places 3 to 5, so X1 is at 0 and X2 at 3.
  std::array<double, 6> Bounds() {
    return {QVWViewExtentsGetX1(), QVWViewExtentsGetY1(), QVWViewExtentsGetZ1(),
            QVWViewExtentsGetX2(), QVWViewExtentsGetY2(), QVWViewExtentsGetZ2()};
  }
};

TEST_F(ViewFunctionsTest, ViewsCountFromOne) {
  EXPECT_EQ(QVWViewCount(), 2);
  // Looking a view up also makes it the active one, as the next check shows; asking for view 1
  // switches back.
  EXPECT_EQ(QVWViewAt(2), HandleFromViewport(host_->second_view));
  EXPECT_EQ(QVWViewActive(), HandleFromViewport(host_->second_view));
  EXPECT_EQ(QVWViewAt(1), HandleFromViewport(host_->view));
  EXPECT_EQ(DrawingGetActiveViewport(drawing_), host_->view);
  for (int32_t bad : {0, -1, 3}) {
    EXPECT_EQ(QVWViewAt(bad), 0u) << bad;
    ExpectGlobal(10, 6);
  }
  // A position out of range must not move the active view.
  EXPECT_EQ(DrawingGetActiveViewport(drawing_), host_->view);
}

TEST_F(ViewFunctionsTest, EachZoomIsSentToTheViewsWindow) {
  // Each function with the command number its window should receive.
  const std::pair<std::function<HRESULT()>, WPARAM> zooms[] = {
      {QVWViewZoom, 38058}, {QVWViewZoomIn, 38106}, {QVWViewZoomOut, 38107},
      {QVWViewZoomPage, 38059}, {QVWViewZoomExtents, 38057},
  };
  for (const auto& [zoom, id] : zooms) {
    // Emptied for each zoom, so the comparison also catches a command sent twice.
    g_commands.clear();
    // The message's answer, but for the extents.
    EXPECT_EQ(zoom(), id == 38057 ? 0 : 77) << id;
    EXPECT_EQ(g_commands, std::vector<WPARAM>{id});
  }
  // Through a script too.
  g_commands.clear();
  ASSERT_EQ(Run("QVWViewZoomIn\nQVWViewZoomExtents"), 0);
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{38106, 38057}));
}

TEST_F(ViewFunctionsTest, ZoomWindowTakesCornersInAnyOrder) {
  ASSERT_EQ(QVWViewZoomWindow(10, 20, 0, 50, 60, 0), 0);
  const std::array<double, 6> forward = Bounds();
  // The view may show more than was asked for, so only coverage of x from 10 to 50 is required.
  EXPECT_LE(forward[0], 10);
  EXPECT_GE(forward[3], 50);
  ASSERT_EQ(QVWViewZoomWindow(50, 60, 0, 10, 20, 0), 0);
  EXPECT_EQ(Bounds(), forward);
  // Here x runs backwards and y forwards, so each axis has to be sorted by itself; swapping whole
  // corners would not do.
  ASSERT_EQ(QVWViewZoomWindow(50, 20, 0, 10, 60, 0), 0);
  EXPECT_EQ(Bounds(), forward);
}

TEST_F(ViewFunctionsTest, FailuresWithoutADrawing) {
  AppSetActiveDrawing(host_->app, nullptr);
  for (double bound : Bounds()) EXPECT_EQ(bound, -2147467259.0);
  ExpectGlobal(1, 1);
  EXPECT_EQ(QVWViewCount(), 0);
  EXPECT_EQ(QVWViewZoom(), E_FAIL);
  EXPECT_EQ(QVWViewRedraw(), E_FAIL);
  ExpectGlobal(1, 1);
  AppSetActiveDrawing(host_->app, drawing_);
  // The failed zoom must give up before it sends anything.
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(ViewFunctionsTest, RedrawInvalidatesAndSurvivesAGoneWindow) {
  QVWLineSingle(0, 0, 0, 40, 30, 0);
  qv::gdi::SetWindowRecording(host_->view_window, TRUE);
  // Drops what was recorded earlier, so the calls found below come from this redraw.
  qv::gdi::ClearWindowRecordedCalls(host_->view_window);
  ASSERT_EQ(QVWViewRedraw(), 0);
  EXPECT_FALSE(qv::gdi::WindowRecordedCalls(host_->view_window).empty());
  qv::gdi::SetWindowRecording(host_->view_window, FALSE);

  // A destroyed window's handle is still not null, so a null check alone would not catch it.
  HWND gone = qv::gdi::NewWindow(100, 100);
  DestroyWindow(gone);
  ViewportSetGDIStuff(host_->view, gone, nullptr, MM_TEXT, 0);
  EXPECT_EQ(QVWViewRedraw(), 0);
  EXPECT_EQ(QVWViewUpdateWindow(), 0);
  // Gives the view its real window back in place of the destroyed one.
  ViewportSetGDIStuff(host_->view, host_->view_window, nullptr, MM_TEXT, 0);
}

}  // namespace
}  // namespace cmdlib_test

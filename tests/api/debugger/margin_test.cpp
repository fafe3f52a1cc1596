// The breakpoint margin's pixels: dots on breakpoint rows, the triangle on
// the line at which the program stopped, both following the editor's
// scrolling, and a toggle twice clearing the dot.
#include "debugger_fixture.h"
#include "gdi/headless.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;

constexpr uint32_t kBlue = 0x0000FF, kYellow = 0xFFFF00;

class MarginTest : public DebuggerTest {
 protected:
  // The colour inside the shape of margin row `row` (x 8: inside both the
  // dot and the triangle).
  static uint32_t RowColour(CDebuggerDlg* w, int row) {
    HWND m = w->Margin().m_hWnd;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(m, &width, &height);
    const int h = w->Margin().RowHeight();
    const int y = static_cast<int>((row + 0.75) * h);
    if (y >= height || width < 20) return 0xDEAD;
    return px[static_cast<size_t>(y) * width + 8] & 0xFFFFFF;
  }
  static void Toggle(CDebuggerDlg* w, int line) {
    CaretTo(w, line);
    Command(w, stepper::kMenuToggle);
  }
};

TEST_F(MarginTest, DotsOnBreakpointRowsAndTheTriangleOnTheCurrentLine) {
  CDebuggerDlg* w = OpenLoop();
  const uint32_t background = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  Toggle(w, 4);
  Toggle(w, 7);
  EXPECT_EQ(RowColour(w, 3), kBlue);
  EXPECT_EQ(RowColour(w, 6), kBlue);
  for (int row : {0, 1, 2, 4, 5, 7, 8}) EXPECT_NE(RowColour(w, row), kBlue) << row;
  // Stopped on line 4: its row shows the triangle over the dot.
  Command(w, stepper::kMenuGo);
  ASSERT_EQ(w->CurrentLine(), 4);
  EXPECT_EQ(RowColour(w, 3), kYellow);
  EXPECT_EQ(RowColour(w, 6), kBlue);
  // Stop takes the triangle away; toggling twice clears the dot.
  Command(w, stepper::kMenuStop);
  EXPECT_EQ(RowColour(w, 3), kBlue);
  Toggle(w, 7);
  Toggle(w, 7);
  EXPECT_EQ(RowColour(w, 6), kBlue);
  Toggle(w, 7);
  EXPECT_EQ(RowColour(w, 6), background);
  Command(w, stepper::kMenuRemoveAll);
  EXPECT_EQ(RowColour(w, 3), background);
}

TEST_F(MarginTest, ShapesFollowTheEditorsScrolling) {
  std::string script = "sub main()\n";
  for (int i = 2; i < 120; ++i) script += "  print " + std::to_string(i) + "\n";
  script += "end sub\n";
  CDebuggerDlg* w = Open(Write("long.bas", script));
  Toggle(w, 90);
  // Back at the top: line 90 is row 89, out of the editor's view.
  w->Editor().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  Pump();
  ASSERT_EQ(w->Editor().FirstVisibleLine(), 0);
  EXPECT_EQ(RowColour(w, 89), kBlue);
  EXPECT_NE(RowColour(w, 9), kBlue);
  // Scrolled with the scroll bar to line 81 first: the dot is on row 9.
  w->Editor().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 80), 0);
  Pump();
  ASSERT_EQ(w->Editor().FirstVisibleLine(), 80);
  EXPECT_EQ(RowColour(w, 9), kBlue);
  EXPECT_NE(RowColour(w, 89), kBlue);
  // Stopping on the breakpoint scrolls it into view: the triangle follows.
  w->Editor().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  Pump();
  Command(w, stepper::kMenuGo);
  ASSERT_EQ(w->CurrentLine(), 90);
  const int first = w->Editor().FirstVisibleLine();
  EXPECT_GT(first, 0);
  EXPECT_LE(first, 89);
  EXPECT_EQ(RowColour(w, 89 - first), kYellow);
}

}  // namespace
}  // namespace debugger_test

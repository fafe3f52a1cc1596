// The text tool under random protocol calls in the host's order: clicks and
// moves, any character code, bursts of keys waiting in the queue, clock
// ticks of the caret timer (and of other timers), the focus taken away and
// given back, local-menu items (the alignment dialog cancelled at once),
// Enter, Esc and repaints.  No answer reports a failed engine call, no box
// or dialog is left unanswered, the caret timer stops with the tool, and
// each walk, ended and undone, leaves the drawing as it was.
#include <random>
#include <string>

#include "text_tool.h"
#include "tool_fixture.h"
#include "win/answers.h"
#include "win/win.h"

namespace tooltest {
namespace {

class TextProtocol : public PluginTest, public testing::WithParamInterface<uint32_t> {
 public:
  TextProtocol() : PluginTest("LETTERTOOLS40") {}
  void TearDown() override {
    qv::win::SetKeyDown(VK_SHIFT, false);
    PluginTest::TearDown();
  }
  int32_t Char(int32_t code) { return host->TakeChar(code); }
  // A dump's graphics, without the undo and redo titles.
  static std::string Graphics(const std::string& dump) { return dump.substr(0, dump.find("selection")); }
};

TEST_P(TextProtocol, RandomCalls) {
  const std::string before = host->Dump();
  std::mt19937 rng(GetParam() * 7919u + 17u);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  auto coord = [&]() { return (pick(900) - 50) / 10.0; };
  auto tick = Fn<void (*)(void*, int32_t)>("EDDOnTimer");
  auto menu = Fn<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu");
  ASSERT_NE(host->Start(plugin, 0), nullptr);
  for (int step = 0; step < 300 && host->dragger; ++step) {
    int32_t r = 0;
    if (!host->answers().Pending()) host->answers().Push(IDOK);
    switch (pick(12)) {
      case 0: case 1: r = host->Point(coord(), coord()); break;
      case 2: r = host->Drag(coord(), coord()); break;
      case 3: case 4: r = Char(pick(4) ? 32 + pick(95) : pick(256)); break;
      case 5: {
        // A burst: the keys wait on the view window while each is taken.
        const int n = 1 + pick(8);
        for (int k = 0; k < n; ++k) PostMessage(host->view_window, WM_KEYDOWN, 'a' + k, 0);
        for (int k = 0; k < n && host->dragger; ++k) {
          MSG m;
          PeekMessage(&m, host->view_window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
          r |= Char('a' + k);
        }
        break;
      }
      case 6: tick(host->dragger, pick(5) ? 30 : pick(40)); break;
      case 7: SetFocus(pick(2) ? host->view_window : nullptr); break;
      case 8:
        // The alignment dialog, should the item open it, closed at once.
        host->dialog_steps.assign(1, {qv::toolhost::ToolHost::DialogStep::kClose, 0, ""});
        r = menu(host->dragger, pick(5) - 1, 0, nullptr);
        host->dialog_steps.clear();
        break;
      case 9: r = pick(2) ? host->Enter() : host->Cancel(); break;
      case 10: qv::win::SetKeyDown(VK_SHIFT, pick(2) != 0); break;
      default: host->UpdateWindow(); break;
    }
    host->Pump();
    EXPECT_NE(r & 0xC000, 0xC000) << "step " << step << " answered " << std::hex << r;
  }
  qv::win::SetKeyDown(VK_SHIFT, false);
  host->Cancel();
  host->End();
  // The caret timer runs only while typing.
  EXPECT_FALSE(KillTimer(host->main_frame, qv::tools::kCaretTimer));
  // Every text the walk finished is one undo record: undone, the drawing is as it was.
  for (int k = 0; k < 1000 && UndoEngineUndo(host->drawing); ++k) {
  }
  EXPECT_EQ(Graphics(host->Dump()), Graphics(before));
  EXPECT_FALSE(host->failed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextProtocol, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace tooltest

// Accelerator tables from the test program's script: the resource bytes,
// the count and copy, and TranslateAccelerator with the modifier keys.
#include <gtest/gtest.h>

#include <vector>

#include "win/accel.h"
#include "win/module.h"
#include "win/resource.h"
#include "window_fixture.h"

namespace {

// Checks accelerator tables at three levels: the raw resource bytes, the table behind a handle,
// and key messages that become WM_COMMAND. Self() hands its own address to the module lookup, so
// resources are searched in the module that holds this test. The key cases set the modifier state
// first, translate one message, then read the window log for the command.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// An entry holds flags at byte 0, the key at byte 2 and the command at byte 4, low byte first.
// Ctrl+S has flags 0x09, which is FVIRTKEY (1) plus FCONTROL (8); 0x80 marks the last entry.
TEST(AcceleratorTest, ResourceHoldsEightByteEntriesWithTheLastFlagged) {
  HRSRC r = FindResource(Self(), "MainAccel", RT_ACCELERATOR);
  ASSERT_TRUE(r);
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), r)));
  std::vector<uint8_t> got(p, p + SizeofResource(Self(), r));
  const std::vector<uint8_t> want = {
      0x01, 0, 0x74, 0, 100, 0, 0, 0,  // VK_F5
      0x09, 0, 'S',  0, 101, 0, 0, 0,  // Ctrl+S
      0x05, 0, 0x2E, 0, 102, 0, 0, 0,  // Shift+Delete
      0x11, 0, 0x73, 0, 103, 0, 0, 0,  // Alt+F4
      0x80, 0, 0x1A, 0, 104, 0, 0, 0,  // the character Ctrl+Z, last
  };
  EXPECT_EQ(got, want);
}

TEST(AcceleratorTest, CountCopyAndDestroy) {
  HACCEL t = LoadAccelerators(Self(), "MAINACCEL");
  ASSERT_TRUE(t);
  EXPECT_EQ(CopyAcceleratorTable(t, nullptr, 0), 5);
  // Zeroed so that a command of 0 in a[2] proves the copy stopped at the two entries asked for.
  ACCEL a[8]{};
  EXPECT_EQ(CopyAcceleratorTable(t, a, 2), 2);
  EXPECT_EQ(a[1].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(a[1].key, 'S');
  EXPECT_EQ(a[1].cmd, 101);
  EXPECT_EQ(a[2].cmd, 0);  // not copied
  EXPECT_EQ(CopyAcceleratorTable(t, a, 8), 5);
  EXPECT_EQ(a[4].fVirt, 0);  // the end flag is not part of the entry
  EXPECT_EQ(a[4].key, 0x1A);
  EXPECT_TRUE(DestroyAcceleratorTable(t));
  // The handle is dead after the first destroy: a second one reports failure and the count drops
  // to 0.
  EXPECT_FALSE(DestroyAcceleratorTable(t));
  EXPECT_EQ(CopyAcceleratorTable(t, nullptr, 0), 0);
  EXPECT_FALSE(LoadAccelerators(Self(), "NOSUCH"));
}

TEST(AcceleratorTest, ReaderRefusesRaggedAndUnterminatedTables) {
  std::vector<ACCEL> v;
  const uint8_t open_end[8] = {0x01, 0, 0x74, 0, 100, 0, 0, 0};
  // Eight bytes make a whole entry, but flags 0x01 lack the 0x80 end mark; seven bytes cut the
  // entry short.
  EXPECT_FALSE(qv::win::ParseAcceleratorResource(open_end, 8, &v));
  EXPECT_FALSE(qv::win::ParseAcceleratorResource(open_end, 7, &v));
  EXPECT_FALSE(qv::win::ParseAcceleratorResource(nullptr, 8, &v));
  const uint8_t one[8] = {0x81, 0, 0x74, 0, 100, 0, 0, 0};
  EXPECT_TRUE(qv::win::ParseAcceleratorResource(one, 8, &v));
  ASSERT_EQ(v.size(), 1u);
}

class TranslateAcceleratorTest : public wintest::WindowTest {
 protected:
  // The modifier state is not part of the window, so it is released here before the base class
  // cleans up.
  void TearDown() override {
    for (int k : {VK_SHIFT, VK_CONTROL, VK_MENU}) qv::win::SetKeyDown(k, false);
    WindowTest::TearDown();
  }
};

// Modifiers must match exactly: Ctrl+Shift+S does not trigger the Ctrl+S entry.
TEST_F(TranslateAcceleratorTest, PlainCtrlShiftAndAltKeys) {
  HWND w = Make(WS_OVERLAPPED);
  HACCEL t = LoadAccelerators(Self(), "MAINACCEL");
  ASSERT_TRUE(t);
  struct Case {
    UINT message;
    WPARAM key;
    bool shift, ctrl, alt;
    int command;  // 0: not translated
  };
  const Case cases[] = {
      {WM_KEYDOWN, VK_F5, false, false, false, 100},  {WM_KEYDOWN, VK_F5, false, true, false, 0},
      {WM_KEYDOWN, 'S', false, true, false, 101},     {WM_KEYDOWN, 'S', false, false, false, 0},
      {WM_KEYDOWN, 'S', true, true, false, 0},        {WM_KEYDOWN, VK_DELETE, true, false, false, 102},
      {WM_KEYDOWN, VK_DELETE, false, false, false, 0}, {WM_SYSKEYDOWN, VK_F4, false, false, true, 103},
      {WM_SYSKEYDOWN, VK_F4, false, false, false, 0}, {WM_CHAR, 0x1A, false, true, false, 104},
      {WM_KEYUP, VK_F5, false, false, false, 0},      {WM_CHAR, VK_F5, false, false, false, 0},
  };
  for (const Case& c : cases) {
    qv::win::SetKeyDown(VK_SHIFT, c.shift);
    qv::win::SetKeyDown(VK_CONTROL, c.ctrl);
    qv::win::SetKeyDown(VK_MENU, c.alt);
    wintest::Log().clear();
    MSG m{w, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(TranslateAccelerator(w, t, &m), c.command ? 1 : 0) << c.key;
    std::vector<WPARAM> commands;
    for (const auto& l : wintest::Log())
      if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    // The high word 1 marks a command that came from an accelerator, so F5 gives MAKEWPARAM(100,
    // 1), or 0x10064.
    if (c.command) EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(c.command, 1)}) << c.key;
    else EXPECT_TRUE(commands.empty()) << c.key;
  }
  DestroyAcceleratorTable(t);
}

}  // namespace

// A user's click on a property sheet's tab, given as pointer input at the
// tab's centre (the input is queued: a dialog loop or a pump delivers it).
#pragma once

#include <gtest/gtest.h>

#include "comctl/tab.h"
#include "win/message.h"
#include "win/window.h"

namespace qvtest {

// The sheet's tab control has the framework's id 12320.
inline void ClickSheetTab(HWND sheet, int index) {
  HWND tab = GetDlgItem(sheet, 12320);
  RECT r{};
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tab, &at);
  EXPECT_EQ(qv::win::MouseInput(WM_LBUTTONDOWN, at), tab);
  qv::win::MouseInput(WM_LBUTTONUP, at);
}

}  // namespace qvtest

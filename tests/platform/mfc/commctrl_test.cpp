// The common controls' classes: each wrapper's messages reach its control
// and come back, and an image list set into a control is answered as its
// object when replaced.
#include <gtest/gtest.h>

#include "mfc/commctrl.h"
#include "mfc/controls.h"
#include "win/ui.h"

namespace {

// Gives each test a parent window and checks that no window is left over. Controls are locals of
// the test body, so their destructors have run before TearDown destroys the parent.
class CommonControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::win::LiveWindowCount();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    // Temporary objects for handles are dropped before the count, after the windows they stood for
    // are gone.
    CWnd::DeleteTempMap();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  CWnd parent_;
  size_t live_ = 0;
  RECT rect_{10, 10, 200, 120};
};

TEST_F(CommonControlTest, SpinSetsItsBuddyAndKeepsItsRange) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, {10, 10, 60, 30}, &parent_, 10));
  CSpinButtonCtrl spin;
  // UDS_SETBUDDYINT makes the control write its position into the buddy as text. The buddy is not
  // picked automatically with these styles, so SetBuddy has to name it.
  ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, {60, 10, 76, 30}, &parent_, 11));
  EXPECT_EQ(spin.SetBuddy(&edit), nullptr);
  // The very same object comes back, not a temporary one for the same handle, because edit is the
  // permanent object of its window.
  EXPECT_EQ(spin.GetBuddy(), &edit);
  spin.SetRange(1, 44);
  int lo = 0, hi = 0;
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 44);
  spin.SetPos(5);
  EXPECT_EQ(spin.GetPos(), 5);
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "5");
  spin.SetPos(90);  // clamped to the range
  // The low word holds the position; the high word is the control's error flag, so it is left out
  // of the comparison. 90 lies above the upper end and becomes 44.
  EXPECT_EQ(LOWORD(spin.GetPos()), 44);
}

TEST_F(CommonControlTest, SliderAndProgressPositions) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE, rect_, &parent_, 12));
  slider.SetRange(0, 255, TRUE);
  slider.SetPos(128);
  // Values the slider cannot return here, so finding 0 and 255 shows that both were written.
  int mn = -1, mx = -1;
  slider.GetRange(mn, mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 255);
  EXPECT_EQ(slider.GetPos(), 128);
  // Beyond the upper end of 255, so the position stops there.
  slider.SetPos(300);
  EXPECT_EQ(slider.GetPos(), 255);

  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_VISIBLE, {0, 0, 1, 1}, &parent_, 32807));
  // No range was set, so this reads the default of 0 to 100. mx still holds 255 from the slider,
  // which shows that it was overwritten.
  progress.GetRange(mn, mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 100);
  // SetPos answers the position before the call, here the initial 0.
  EXPECT_EQ(progress.SetPos(40), 0);
  EXPECT_EQ(progress.GetPos(), 40);
  // The step is added to the current position: 40 + 25 = 65, and the offset of -5 then gives 60.
  progress.SetStep(25);
  progress.StepIt();
  EXPECT_EQ(progress.GetPos(), 65);
  progress.OffsetPos(-5);
  EXPECT_EQ(progress.GetPos(), 60);
}

TEST_F(CommonControlTest, StatusBarPartsAndTexts) {
  CStatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, rect_, &parent_, 59393));
  // Right edges of the parts in client coordinates; -1 runs the last part to the end of the bar.
  // Part 1 therefore lies between 100 and 200.
  const int edges[] = {100, 200, -1};
  ASSERT_TRUE(bar.SetParts(3, edges));
  int got[3] = {};
  EXPECT_EQ(bar.GetParts(3, got), 3);
  EXPECT_EQ(got[1], 200);
  EXPECT_TRUE(bar.SetText("Ready", 0));
  EXPECT_TRUE(bar.SetText("x", 2, SBT_NOBORDERS));
  int type = 0;
  EXPECT_STREQ(bar.GetText(0), "Ready");
  EXPECT_STREQ(bar.GetText(2, &type), "x");
  // The answer combines the drawing flags with other bits, so only the flag under test is
  // compared.
  EXPECT_EQ(type & SBT_NOBORDERS, static_cast<int>(SBT_NOBORDERS));
  RECT r{};
  ASSERT_TRUE(bar.GetRect(1, &r));
  // Bounds rather than exact values, as borders and gaps may make the rectangle smaller than the
  // part.
  EXPECT_GE(r.left, 100);
  EXPECT_LE(r.right, 200);
  // Only parts 0 to 2 exist, so asking for another index fails.
  EXPECT_FALSE(bar.GetRect(7, &r));
}

TEST_F(CommonControlTest, ListControlItemsColumnsDataAndStates) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, rect_, &parent_, 1019));
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(list.InsertColumn(1, "Value", LVCFMT_LEFT, 60, 1), 1);
  EXPECT_EQ(list.GetColumnWidth(0), 80);
  EXPECT_EQ(list.InsertItem(0, "a"), 0);
  EXPECT_EQ(list.InsertItem(1, "b"), 1);
  EXPECT_TRUE(list.SetItemText(1, 1, "12"));
  EXPECT_TRUE(list.SetItemData(1, 77));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_STREQ(list.GetItemText(1, 0), "b");
  EXPECT_STREQ(list.GetItemText(1, 1), "12");
  EXPECT_EQ(list.GetItemData(1), 77u);
  EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  // Starting at -1 searches from before the first item, so item 0 would be found too if it were
  // selected.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  std::string long_text(700, 'q');  // longer than the first buffer
  EXPECT_TRUE(list.SetItemText(0, 0, long_text.c_str()));
  // Compares all 700 characters, so a wrapper that stopped at its first buffer and returned a
  // shortened text would fail.
  EXPECT_EQ(std::string(list.GetItemText(0, 0)), long_text);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(CommonControlTest, TreeControlHierarchyAndSelection) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE, rect_, &parent_, 20));
  HTREEITEM root = tree.InsertItem("root");
  HTREEITEM a = tree.InsertItem("a", root);
  // This form also takes the image numbers, 1 normally and 2 when selected. The parent comes last.
  HTREEITEM b = tree.InsertItem("b", 1, 2, root);
  ASSERT_TRUE(root && a && b);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetRootItem(), root);
  // New items go after their existing siblings, so a is the first child and b follows it.
  EXPECT_EQ(tree.GetChildItem(root), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetParentItem(b), root);
  EXPECT_TRUE(tree.SetItemData(b, 9));
  EXPECT_EQ(tree.GetItemData(b), 9u);
  EXPECT_TRUE(tree.SetItemText(a, "renamed"));
  EXPECT_STREQ(tree.GetItemText(a), "renamed");
  // Must come after the children are inserted, as an item without children has nothing to expand.
  EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
  EXPECT_TRUE(tree.SelectItem(b));
  EXPECT_EQ(tree.GetSelectedItem(), b);
  RECT r{};
  // An item under a collapsed parent has no rectangle; this succeeds because root was expanded
  // above. FALSE asks for the whole line instead of the text alone.
  EXPECT_TRUE(tree.GetItemRect(b, &r, FALSE));
  EXPECT_GT(r.bottom, r.top);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(CommonControlTest, ImageListsOwnedByTheirObjects) {
  CImageList small, other;
  ASSERT_TRUE(small.Create(16, 15, ILC_COLOR8 | ILC_MASK, 2, 2));
  EXPECT_FALSE(small.Create(16, 15, ILC_COLOR8, 2, 2));  // holds one already
  ASSERT_TRUE(other.Create(16, 15, ILC_COLOR8, 1, 1));
  EXPECT_EQ(small.GetImageCount(), 0);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, rect_, &parent_, 21));
  // The control answers a handle, which the wrapper turns into its object. Nothing was set before,
  // so the answer is null; the next call finds small as the previous list.
  EXPECT_EQ(list.SetImageList(&small, LVSIL_SMALL), nullptr);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), small.m_hImageList);
  EXPECT_EQ(list.SetImageList(&other, LVSIL_SMALL), &small);
  // After this other owns nothing and its destructor deletes nothing, so the test has to destroy h
  // itself.
  HIMAGELIST h = other.Detach();
  EXPECT_EQ(other.m_hImageList, nullptr);
  // Also leaves the control without an image list, so it no longer refers to h when that is
  // destroyed.
  EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), nullptr);  // detached: no object any more
  EXPECT_TRUE(ImageList_Destroy(h));
}

}  // namespace

// What the controls paint into their windows' pixel buffers: a selected
// icon blended half with the highlight colour, a focused tree selection in
// the highlight colour, the selected tab standing out of the row, and the
// pressed half of an up-down.
#include <cstring>

#include "comctl_fixture.h"

namespace {

constexpr uint32_t kHighlight = 0x0A246A;
constexpr uint32_t kFace = 0xD4D0C8;

// Each call copies the whole buffer afresh and picks column x of row y, rows being w pixels long.
// The window must have been painted with UpdateWindow before, and the point must lie inside it.
uint32_t Px(HWND h, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w);
  return px[static_cast<size_t>(y * w + x)];
}

class PaintTest : public comctltest::ComctlTest {
 protected:
  // A list view made with LVS_SHAREIMAGELISTS leaves its image list alone, so the fixture destroys
  // the lists it handed out.
  void TearDown() override {
    for (HIMAGELIST l : lists_) ImageList_Destroy(l);
    ComctlTest::TearDown();
  }
  // A list of white images.
  HIMAGELIST White(int size, int count) {
    HIMAGELIST l = comctltest::SolidImages(size, std::vector<uint32_t>(static_cast<size_t>(count), 0xFFFFFF));
    lists_.push_back(l);
    return l;
  }
  std::vector<HIMAGELIST> lists_;
};

TEST_F(PaintTest, ASelectedIconIsBlendedWithTheHighlight) {
  HWND list = Control(WC_LISTVIEW, LVS_ICON | LVS_SHAREIMAGELISTS, 1000, "", RECT{0, 0, 300, 200});
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(White(32, 2)));
  for (const char* t : {"a", "b"}) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    // Position 9 is past the end, so each insert appends: "a" becomes item 0 and "b" item 1.
    it.iItem = 9;
    it.iImage = 0;
    it.pszText = const_cast<LPSTR>(t);
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
  }
  LVITEMA st{};
  st.state = st.stateMask = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  // Without LVS_SHOWSELALWAYS a list shows its selection in the highlight colour only while it has
  // the focus.
  SetFocus(list);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  POINT p0{}, p1{};
  SendMessage(list, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&p0));
  SendMessage(list, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&p1));
  EXPECT_EQ(Px(list, p0.x + 5, p0.y + 5), 0xFFFFFFu);
  // Each channel is halved and the remainder dropped: red (255 + 10) / 2 = 132 = 0x84, green (255
  // + 36) / 2 = 145 = 0x91, blue (255 + 106) / 2 = 180 = 0xB4.
  EXPECT_EQ(Px(list, p1.x + 5, p1.y + 5), 0x8491B4u);  // (white + highlight) / 2
  RECT label{};
  // The message reads left as the part wanted, then overwrites the rectangle with the answer.
  label.left = LVIR_LABEL;
  SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label));
  EXPECT_EQ(Px(list, label.left + 1, label.top + 1), kHighlight);
}

TEST_F(PaintTest, TreeSelectionTabsAndUpDown) {
  HWND tree = Control(WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 3, "", RECT{0, 0, 200, 100});
  TVINSERTSTRUCTA in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPSTR>("Current work");
  auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SetFocus(tree);
  UpdateWindow(tree);
  RECT r{};
  // The item handle travels in the first bytes of the rectangle, and the answer then replaces it.
  // TRUE asks for the text's rectangle alone, so right + 5 below falls on the plain background.
  std::memcpy(&r, &item, sizeof item);
  SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(Px(tree, r.left + 1, r.top + 3), kHighlight);
  EXPECT_EQ(Px(tree, r.right + 5, r.top + 3), 0xFFFFFFu);

  HWND tab = Control(WC_TABCONTROL, 0, 4, "", RECT{0, 110, 200, 200});
  for (const char* t : {"Pen", "Brush"}) {
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>(t);
    SendMessage(tab, TCM_INSERTITEM, 5, reinterpret_cast<LPARAM>(&it));
  }
  UpdateWindow(tab);
  RECT t0{}, t1{};
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&t0));
  SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&t1));
  // The selected tab's top edge is two pixels above the others'.
  EXPECT_EQ(Px(tab, t0.left + 5, t0.top - 2), 0xFFFFFFu);
  EXPECT_EQ(Px(tab, t1.left + 5, t1.top - 2), kFace);
  EXPECT_EQ(Px(tab, t1.left + 5, t1.top), 0xFFFFFFu);

  HWND spin = Control(UPDOWN_CLASS, 0, 5, "", RECT{250, 10, 266, 40});
  UpdateWindow(spin);
  // The unpressed colour is sampled rather than assumed. The control is 30 pixels high and splits
  // at y = 15, so a press at (4, 3) sinks the half that holds this pixel.
  const uint32_t before = Px(spin, 1, 1);
  SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 3));
  UpdateWindow(spin);
  EXPECT_NE(Px(spin, 1, 1), before);  // the upper half sunken
  SendMessage(spin, WM_LBUTTONUP, 0, MAKELPARAM(4, 3));
  UpdateWindow(spin);
  EXPECT_EQ(Px(spin, 1, 1), before);
}

}  // namespace

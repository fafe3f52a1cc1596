// The list and tree controls telling their parent's message map through
// WM_NOTIFY (clicks, selection and expansion, as ON_NOTIFY entries see
// them), and owner-drawn report lists, list boxes and combo boxes measuring,
// drawing and deleting their items in their own objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/headless.h"
#include "mfc/commctrl.h"
#include "mfc/controls.h"
#include "mfc/dc.h"
#include "mfc/msgmap.h"
#include "win/ui.h"

namespace {

// Parent window that turns each notification it handles into one line of text in heard, so a test
// can check arrival, order and contents with a single vector comparison.
class NotifiedParent : public CWnd {
 public:
  std::vector<std::string> heard;
  // The cast holds because NMITEMACTIVATE begins with an NMHDR and a list control sends that
  // structure with NM_CLICK. Row and column are both recorded, so a click on row 1 in the first
  // column reads "click 1 0".
  void OnListClick(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(hdr);
    heard.push_back("click " + std::to_string(nm->iItem) + " " + std::to_string(nm->iSubItem));
    *result = 0;
  }
  void OnListDoubleClick(NMHDR* hdr, LRESULT*) {
    heard.push_back("double " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem));
  }
  void OnItemChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // LVN_ITEMCHANGED also reports changes of text or image; only state changes are recorded. The
    // new state alone picks the word: with LVIS_SELECTED set it is "selected", otherwise
    // "unselected".
    if (nm->uChanged & LVIF_STATE)
      heard.push_back("changed " + std::to_string(nm->iItem) + ((nm->uNewState & LVIS_SELECTED) ? " selected" : " unselected"));
  }
  // Old and new item are turned into their texts at once, and action tells whether code, mouse or
  // keyboard moved the selection.
  void OnTreeSelect(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    heard.push_back("selected " + Name(nm->itemNew.hItem) + " from " + Name(nm->itemOld.hItem) + " by " +
                    std::to_string(nm->action));
  }
  void OnTreeExpanded(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    heard.push_back("expanded " + Name(nm->itemNew.hItem));
  }
  void OnTreeClick(NMHDR* hdr, LRESULT*) { heard.push_back("tree click " + std::to_string(hdr->idFrom)); }
  // Handles differ from run to run, so items are recorded by their text. A null item, such as the
  // old selection when there was none, gives "none", and so does any item while tree is not set.
  std::string Name(HTREEITEM item) { return item && tree ? std::string(tree->GetItemText(item)) : "none"; }
  // Not owned. The tree test points it at its local control and must clear it before that control
  // goes out of scope.
  CTreeCtrl* tree = nullptr;
  DECLARE_MESSAGE_MAP()
};

// An entry matches on notification code and control ID together. NM_CLICK therefore appears twice:
// from ID 1000 it goes to OnListClick, from ID 20 to OnTreeClick.
BEGIN_MESSAGE_MAP(NotifiedParent, CWnd)
  ON_NOTIFY(NM_CLICK, 1000, OnListClick)
  ON_NOTIFY(NM_DBLCLK, 1000, OnListDoubleClick)
  ON_NOTIFY(LVN_ITEMCHANGED, 1000, OnItemChanged)
  ON_NOTIFY(TVN_SELCHANGED, 20, OnTreeSelect)
  ON_NOTIFY(TVN_ITEMEXPANDED, 20, OnTreeExpanded)
  ON_NOTIFY(NM_CLICK, 20, OnTreeClick)
END_MESSAGE_MAP()

// A watch list: rows drawn by the object, each cell framed in grey with its text.
class WatchList : public CListCtrl {
 public:
  // Holds copies of the fields, because the DRAWITEMSTRUCT belongs to the caller and is not kept
  // after DrawItem returns.
  struct Drawn {
    UINT item;
    RECT rect;
    UINT type;
  };
  std::vector<Drawn> drawn;
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    drawn.push_back({d->itemID, d->rcItem, d->CtlType});
    CDC* dc = CDC::FromHandle(d->hDC);
    int left = d->rcItem.left;
    // Cells are laid side by side from the row's left edge, each starting where the last one
    // ended. With two columns of 100 they cover offsets 0 to 99 and 100 to 199.
    for (int column = 0; column < 2; ++column) {
      const int width = GetColumnWidth(column);
      RECT cell{left, d->rcItem.top, left + width, d->rcItem.bottom};
      dc->FillSolidRect(&cell, RGB(0xC0, 0xC0, 0xC0));
      // The grey fill covers the whole cell and this smaller rectangle is painted over it, which
      // leaves a frame one pixel wide. In a 100 wide cell the columns at offsets 0 and 99 stay
      // grey.
      RECT inside{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
      dc->FillSolidRect(&inside, (d->itemState & ODS_SELECTED) ? RGB(0, 0, 0x80) : RGB(0xFF, 0xFF, 0xFF));
      left += width;
    }
  }
};

class ListTreeNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the parent exists, so TearDown can demand exactly the same number once
    // everything is destroyed.
    live_ = qv::win::LiveWindowCount();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The parent's window goes first, then the temporary CWnd objects made for handles on the way,
    // and only then is the window count compared.
    parent_.DestroyWindow();
    CWnd::DeleteTempMap();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  // Packs the centre of a rectangle as mouse messages carry it, x in the low word and y in the
  // high word. The rectangle must be in client coordinates of the window that gets the message, as
  // GetItemRect gives it.
  static LPARAM At(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  NotifiedParent parent_;
  size_t live_ = 0;
};

TEST_F(ListTreeNotifyTest, ListClicksAndSelectionReachTheParentsMap) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, {0, 0, 200, 120}, &parent_, 1000));
  list.InsertColumn(0, "Recent", LVCFMT_LEFT, 150);
  list.InsertItem(0, "a.qvw");
  list.InsertItem(1, "b.qvw");
  RECT row{};
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
  // Drops whatever creating and filling the list recorded, so the expected lines begin with the
  // first mouse message.
  parent_.heard.clear();
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(row));
  list.SendMessage(WM_LBUTTONUP, 0, At(row));
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(row));
  list.SendMessage(WM_LBUTTONUP, 0, At(row));
  // The style allows one selected row, so selecting row 0 from code first takes the selection from
  // row 1. That gives the last two recorded lines, in that order.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // The selection changes before the click is told. The double click finds row 1 already selected,
  // so it adds only its own line, and the button release after it adds no second click.
  EXPECT_EQ(parent_.heard, (std::vector<std::string>{"changed 1 selected", "click 1 0", "double 1",
                                                     "changed 1 unselected", "changed 0 selected"}));
}

TEST_F(ListTreeNotifyTest, TreeSelectionExpansionAndClicksReachTheParentsMap) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, {0, 0, 200, 200}, &parent_, 20));
  // Needed before the first selection below, since the handlers look up item texts through this
  // pointer.
  parent_.tree = &tree;
  HTREEITEM root = tree.InsertItem("Layers");
  HTREEITEM a = tree.InsertItem("Walls", root);
  tree.InsertItem("Doors", root);
  parent_.heard.clear();
  // Opened before the child is selected, so the expansion is the first line recorded and the
  // selection the second.
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(a);
  RECT r{};
  // TRUE asks for the rectangle of the text alone. Its centre lies on the label, whereas a click
  // on the button beside it would collapse the item.
  ASSERT_TRUE(tree.GetItemRect(root, &r, TRUE));
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(r));
  tree.SendMessage(WM_LBUTTONUP, 0, At(r));
  // SelectItem reports TVC_UNKNOWN and the mouse TVC_BYMOUSE. "none" is the old item of the first
  // selection, and 20 is the tree's control ID taken from the header.
  EXPECT_EQ(parent_.heard,
            (std::vector<std::string>{"expanded Layers", "selected Walls from none by " + std::to_string(TVC_UNKNOWN),
                                      "selected Layers from Walls by " + std::to_string(TVC_BYMOUSE), "tree click 20"}));
  // The tree is a local and dies before parent_, so the pointer must not stay behind for a late
  // notification.
  parent_.tree = nullptr;
}

TEST_F(ListTreeNotifyTest, AnOwnerDrawnReportListDrawsItsRowsInItsObject) {
  WatchList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL, {10, 10, 210, 130}, &parent_,
                          1019));
  list.InsertColumn(0, "Variable", LVCFMT_LEFT, 100);
  list.InsertColumn(1, "Value", LVCFMT_LEFT, 100, 1);
  for (int i = 0; i < 3; ++i) list.InsertItem(i, "");
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // Forgets earlier paints. UpdateWindow then paints before it returns, so the size check sees one
  // full pass of three rows.
  list.drawn.clear();
  list.Invalidate();
  list.UpdateWindow();
  ASSERT_EQ(list.drawn.size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(list.drawn[i].item, i);
    EXPECT_EQ(list.drawn[i].type, static_cast<UINT>(ODT_LISTVIEW));
    RECT want{};
    list.GetItemRect(static_cast<int>(i), &want, LVIR_BOUNDS);
    EXPECT_EQ(list.drawn[i].rect.top, want.top);
    EXPECT_EQ(list.drawn[i].rect.bottom, want.bottom);
  }
  // The rows in the list's pixels: grey frames, the selected row dark.
  int32_t w = 0;
  // The copy holds rows one after another, w pixels each, so pixel (x, y) is at y * w + x. Values
  // read 0xRRGGBB, the reverse byte order of a COLORREF: RGB(0, 0, 0x80) is found as 0x000080.
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(list.m_hWnd, &w);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
  const RECT r0 = list.drawn[0].rect, r1 = list.drawn[1].rect;
  // The top line of a row is frame and its middle is the white inside of the first cell. In row 1,
  // offset 150 is inside the second cell and offset 100 is that cell's left frame.
  EXPECT_EQ(at(r0.left + 50, r0.top), 0xC0C0C0u);
  EXPECT_EQ(at(r0.left + 50, (r0.top + r0.bottom) / 2), 0xFFFFFFu);
  EXPECT_EQ(at(r1.left + 150, (r1.top + r1.bottom) / 2), 0x000080u);
  EXPECT_EQ(at(r1.left + 100, (r1.top + r1.bottom) / 2), 0xC0C0C0u);  // between the columns
}

// Owner-drawn list and combo boxes: the real controls' measure, draw and
// delete calls arrive at the objects, not the parent.
template <class Base>
class OwnerDrawn : public Base {
 public:
  std::vector<std::string> calls;
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    calls.push_back("measure " + std::to_string(static_cast<int>(m->itemID)));
    // This height places the rows: item 0 is drawn at top 0 and item 1 at top 20.
    m->itemHeight = 20;
  }
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    calls.push_back("draw " + std::to_string(static_cast<int>(d->itemID)) + " " + std::to_string(d->rcItem.top));
  }
  void DeleteItem(LPDELETEITEMSTRUCT d) override { calls.push_back("delete " + std::to_string(d->itemID)); }
};

TEST_F(ListTreeNotifyTest, OwnerDrawnListAndComboBoxesWorkThroughTheirObjects) {
  OwnerDrawn<CListBox> list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {0, 0, 120, 100}, &parent_, 31));
  list.AddString("one");
  list.AddString("two");
  // A marker that separates the calls made while creating and filling from those caused by
  // painting and deleting.
  list.calls.push_back("--");
  list.Invalidate();
  list.UpdateWindow();
  list.DeleteString(0);
  // With a fixed item height the list asks once, for item 0, however many strings follow. The
  // answer has to come from the object itself, so it must already be attached while its window is
  // being created.
  EXPECT_EQ(list.calls, (std::vector<std::string>{"measure 0", "--", "draw 0 0", "draw 1 20", "delete 0"}));
  OwnerDrawn<CComboBox> combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {0, 110, 120, 200},
                           &parent_, 32));
  combo.AddString("red");
  combo.calls.push_back("--");
  combo.Invalidate();
  combo.UpdateWindow();
  // A combo box measures twice: -1 is its selection field, 0 the rows of its list. Nothing is
  // selected, so the field is drawn as item -1, with its rectangle starting 3 pixels down.
  EXPECT_EQ(combo.calls, (std::vector<std::string>{"measure -1", "measure 0", "--", "draw -1 3"}));
  EXPECT_TRUE(parent_.heard.empty());
}

}  // namespace

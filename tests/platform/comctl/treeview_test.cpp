// Tree views: the properties tree (items appended under their parents with
// texts, images and selected images), expansion with and without
// notifications, item rectangles and hit tests, selection by click and
// key, deletion, and messages with bad handles.
#include <cstring>
#include <tuple>

#include "comctl_fixture.h"

namespace {

// Drives one tree view entirely through window messages and checks its replies, its state and the
// notifications that reach the OnNotify handler. Each test starts with Build, which creates the
// control, fills it with seven items and keeps the handles that the later checks compare against.
// The other helpers wrap single messages to tree_, so they need Build to have run. Tests that
// watch notifications install a handler after Build, and steps within a test depend on the
// expansion and selection left by earlier ones.
class TreeTest : public comctltest::ComctlTest {
 protected:
  void TearDown() override {
    // A tree view does not destroy an image list set on it, so the fixture has to. The handle is
    // null if Build never ran.
    if (images_) ImageList_Destroy(images_);
    ComctlTest::TearDown();
  }
  HTREEITEM Add(HTREEITEM parent, const char* text, int image) {
    TVINSERTSTRUCTA in{};
    in.hParent = parent;
    // Appending keeps siblings in call order, which is why entity_ comes before raster_ in the
    // checks on order and rows.
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    in.item.pszText = const_cast<LPSTR>(text);
    in.item.iImage = in.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  }
  void Build() {
    tree_ = Control(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 1110, "",
                    RECT{0, 0, 300, 240});
    images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
    // Gives the list five image slots without drawing anything, which makes the indices 0 to 4
    // used below valid.
    ImageList_SetImageCount(images_, 5);
    // The reply is the previous image list, so 0 means that there was none.
    EXPECT_EQ(SendMessage(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_)), 0);
    root_ = Add(TVI_ROOT, "Current work", 0);
    entity_ = Add(root_, "Entity properties", 3);
    count_ = Add(entity_, "Number of entities: 12", 1);
    size_ = Add(entity_, "Size", 2);
    Add(size_, "Width: 254.0 mm", 1);
    Add(size_, "Height: 127.0 mm", 1);
    raster_ = Add(root_, "Raster properties", 4);
    comctltest::Notes().clear();
  }
  // Callers pass a null item for flags that ask about the whole tree, such as TVGN_ROOT,
  // TVGN_CARET and TVGN_LASTVISIBLE.
  HTREEITEM Next(UINT flag, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(item)));
  }
  // Returns "?" when the control refuses the handle, so a failed lookup differs from an empty
  // text. The buffer holds 63 characters and the terminator.
  std::string Text(HTREEITEM item) {
    char buf[64] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    return SendMessage(tree_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) ? buf : "?";
  }
  BOOL Rect(HTREEITEM item, BOOL text_only, RECT* r) {
    // TVM_GETITEMRECT takes the item handle from the start of the same RECT that it then fills
    // with the result, so the handle must be written there before each call.
    std::memcpy(r, &item, sizeof item);
    return static_cast<BOOL>(SendMessage(tree_, TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(r)));
  }
  HWND tree_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HTREEITEM root_{}, entity_{}, count_{}, size_{}, raster_{};
};

TEST_F(TreeTest, ItemsAreAppendedUnderTheirParents) {
  Build();
  EXPECT_EQ(SendMessage(tree_, TVM_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(Next(TVGN_ROOT, nullptr), root_);
  EXPECT_EQ(Next(TVGN_CHILD, root_), entity_);
  EXPECT_EQ(Next(TVGN_NEXT, entity_), raster_);
  EXPECT_EQ(Next(TVGN_NEXT, raster_), nullptr);
  EXPECT_EQ(Next(TVGN_PARENT, count_), entity_);
  // A null item stands for the invisible root, so its first child is the top-level item.
  EXPECT_EQ(Next(TVGN_CHILD, nullptr), root_);
  EXPECT_EQ(Text(Next(TVGN_CHILD, size_)), "Width: 254.0 mm");
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_STATE;
  it.stateMask = 0xFF;
  it.hItem = raster_;
  ASSERT_TRUE(SendMessage(tree_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(it.iImage, 4);
  EXPECT_EQ(it.iSelectedImage, 4);
  EXPECT_EQ(it.cChildren, 0);
  EXPECT_EQ(it.state, 0u);
  // Before the root is expanded only it is shown.
  EXPECT_EQ(Next(TVGN_LASTVISIBLE, nullptr), root_);
  // Sorted and first insertions.
  TVINSERTSTRUCTA in{};
  in.hParent = raster_;
  in.item.mask = TVIF_TEXT;
  // The order grows as "b", "b d", "a b d", "a b c d", so the sorted insertion is tested at the
  // front, in the middle and at the end.
  for (const char* t : {"b", "d", "a", "c"}) {
    in.hInsertAfter = TVI_SORT;
    in.item.pszText = const_cast<LPSTR>(t);
    SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in));
  }
  // TVI_FIRST ignores the sorting: "first" would sort after "d" but lands ahead of "a".
  in.hInsertAfter = TVI_FIRST;
  in.item.pszText = const_cast<LPSTR>("first");
  SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in));
  std::string order;
  for (HTREEITEM c = Next(TVGN_CHILD, raster_); c; c = Next(TVGN_NEXT, c)) order += Text(c) + " ";
  EXPECT_EQ(order, "first a b c d ");
}

TEST_F(TreeTest, ExpandNotifiesOnlyUntilExpandedOnce) {
  Build();
  std::vector<std::pair<UINT, UINT>> seen;  // code, action
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(h);
    if (h->code == TVN_ITEMEXPANDING || h->code == TVN_ITEMEXPANDED) {
      EXPECT_EQ(nm->itemNew.hItem, root_);
      seen.push_back({h->code, nm->action});
    }
    return 0;
  };
  struct Step {
    UINT code;
    std::vector<std::pair<UINT, UINT>> want;
    bool expanded;
  };
  // The steps run in order on the same item. The first sets TVIS_EXPANDEDONCE, and from then on
  // TVM_EXPAND changes the state without notifying.
  const Step steps[] = {
      {TVE_EXPAND, {{TVN_ITEMEXPANDING, TVE_EXPAND}, {TVN_ITEMEXPANDED, TVE_EXPAND}}, true},
      {TVE_EXPAND, {}, true},
      {TVE_COLLAPSE, {}, false},
      {TVE_TOGGLE, {}, true},
  };
  for (const Step& s : steps) {
    seen.clear();
    EXPECT_TRUE(SendMessage(tree_, TVM_EXPAND, s.code, reinterpret_cast<LPARAM>(root_)));
    EXPECT_EQ(seen, s.want) << s.code;
    TVITEMA it{};
    it.mask = TVIF_STATE;
    it.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    it.hItem = root_;
    SendMessage(tree_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    // TVIS_EXPANDEDONCE must survive the collapse, since it is what keeps the later toggle silent.
    EXPECT_EQ(it.state, (s.expanded ? TVIS_EXPANDED : 0u) | TVIS_EXPANDEDONCE) << s.code;
  }
  EXPECT_EQ(Next(TVGN_NEXTVISIBLE, root_), entity_);
  // entity_ is still collapsed, so the rows are root_, entity_ and raster_.
  EXPECT_EQ(Next(TVGN_LASTVISIBLE, nullptr), raster_);
  // An item without children does not expand.
  EXPECT_FALSE(SendMessage(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(raster_)));
  // The user's click on the button always tells.
  seen.clear();
  RECT r{};
  ASSERT_TRUE(Rect(root_, FALSE, &r));
  // x 9 is the middle of the root's 19-pixel button column, and 8 below the top is the middle of
  // its 16-pixel row.
  Mouse(WM_LBUTTONDOWN, POINT{9, r.top + 8});
  Mouse(WM_LBUTTONUP, POINT{9, r.top + 8});
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{TVN_ITEMEXPANDING, TVE_COLLAPSE},
                                                     {TVN_ITEMEXPANDED, TVE_COLLAPSE}}));
  // A parent can refuse.
  seen.clear();
  // A nonzero answer to TVN_ITEMEXPANDING vetoes the change. The previous click left the root
  // collapsed, so it must stay the last visible item.
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT { return h->code == TVN_ITEMEXPANDING; };
  Mouse(WM_LBUTTONDOWN, POINT{9, r.top + 8});
  Mouse(WM_LBUTTONUP, POINT{9, r.top + 8});
  EXPECT_EQ(Next(TVGN_LASTVISIBLE, nullptr), root_);
}

TEST_F(TreeTest, RectanglesAndHitTests) {
  Build();
  SendMessage(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root_));
  EXPECT_EQ(SendMessage(tree_, TVM_GETITEMHEIGHT, 0, 0), 16);
  EXPECT_EQ(SendMessage(tree_, TVM_GETINDENT, 0, 0), 19);
  struct Case {
    HTREEITEM* item;
    RECT label;
  };
  // Indent 19 a level (one more for the lines at the root), 16-pixel images
  // and 3 pixels to the text, 7 pixels a character and 2 on each side.
  const Case cases[] = {{&root_, {38, 0, 126, 16}}, {&entity_, {57, 16, 180, 32}}, {&raster_, {57, 32, 180, 48}}};
  for (const Case& c : cases) {
    RECT r{};
    ASSERT_TRUE(Rect(*c.item, TRUE, &r));
    EXPECT_TRUE(EqualRect(&r, &c.label)) << Text(*c.item) << ": " << r.left << "," << r.top << "," << r.right;
    // Without the text-only flag the rectangle covers the full row, as wide as the control
    // whatever the label's length.
    ASSERT_TRUE(Rect(*c.item, FALSE, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 300);
  }
  RECT r{};
  EXPECT_FALSE(Rect(count_, TRUE, &r));  // under a collapsed parent
  struct Hit {
    POINT p;
    HTREEITEM* item;
    UINT flags;
  };
  HTREEITEM none = nullptr;
  // In the root's row the button takes x 0 to 18, the icon 19 to 34 and the label 38 to 125. One
  // level down the button moves to 19 to 37, so x 5 is plain indent. The three rows end at y 48,
  // so y 100 is empty space, while 500 is beyond the control's height of 240.
  const Hit hits[] = {{{60, 5}, &root_, TVHT_ONITEMLABEL},  {{25, 5}, &root_, TVHT_ONITEMICON},
                      {{9, 5}, &root_, TVHT_ONITEMBUTTON},  {{200, 5}, &root_, TVHT_ONITEMRIGHT},
                      {{30, 20}, &entity_, TVHT_ONITEMBUTTON}, {{5, 20}, &entity_, TVHT_ONITEMINDENT},
                      {{40, 100}, &none, TVHT_NOWHERE},    {{-5, 5}, &none, TVHT_TOLEFT},
                      {{5, 500}, &none, TVHT_BELOW}};
  for (const Hit& h : hits) {
    TVHITTESTINFO hi{h.p, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi))), *h.item)
        << h.p.x << "," << h.p.y;
    EXPECT_EQ(hi.flags, h.flags) << h.p.x << "," << h.p.y;
  }
}

TEST_F(TreeTest, SelectionByClickKeyAndCollapse) {
  Build();
  SendMessage(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root_));
  // count_ has a rectangle to click only while both its ancestors are expanded.
  SendMessage(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(entity_));
  std::vector<std::tuple<UINT, UINT, HTREEITEM, HTREEITEM>> seen;
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(h);
    if (h->code == TVN_SELCHANGING || h->code == TVN_SELCHANGED)
      seen.push_back({h->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem});
    return 0;
  };
  RECT r{};
  Rect(count_, TRUE, &r);
  comctltest::Notes().clear();
  Mouse(WM_LBUTTONDOWN, POINT{r.left + 4, r.top + 4});
  Mouse(WM_LBUTTONUP, POINT{r.left + 4, r.top + 4});
  using T = std::tuple<UINT, UINT, HTREEITEM, HTREEITEM>;
  // The old item is null because nothing was selected before the click.
  EXPECT_EQ(seen, (std::vector<T>{T{TVN_SELCHANGING, TVC_BYMOUSE, nullptr, count_},
                                  T{TVN_SELCHANGED, TVC_BYMOUSE, nullptr, count_}}));
  std::vector<UINT> codes;
  for (const auto& n : comctltest::Notes())
    if (n.code == NM_CLICK) codes.push_back(n.code);
  EXPECT_EQ(codes, std::vector<UINT>{NM_CLICK});
  EXPECT_EQ(Next(TVGN_CARET, nullptr), count_);
  seen.clear();
  SendMessage(tree_, WM_KEYDOWN, VK_DOWN, 0);
  // The down key goes to the next visible row, here the sibling size_.
  EXPECT_EQ(Next(TVGN_CARET, nullptr), size_);
  EXPECT_EQ(std::get<1>(seen.back()), TVC_BYKEYBOARD);
  // Collapsing the parent moves the selection onto it.
  SendMessage(tree_, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(entity_));
  EXPECT_EQ(Next(TVGN_CARET, nullptr), entity_);
  // Deleting tells about every item, children first.
  std::vector<HTREEITEM> deleted;
  // Replaces the selection handler, so seen records nothing from here on.
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_DELETEITEM) deleted.push_back(reinterpret_cast<NMTREEVIEWA*>(h)->itemOld.hItem);
    return 0;
  };
  EXPECT_TRUE(SendMessage(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(entity_)));
  // The five are count_, the two items under size_, size_ itself and entity_, which leaves root_
  // and raster_.
  ASSERT_EQ(deleted.size(), 5u);
  EXPECT_EQ(deleted.front(), count_);
  EXPECT_EQ(deleted.back(), entity_);
  EXPECT_EQ(SendMessage(tree_, TVM_GETCOUNT, 0, 0), 2);
  // entity_ held the selection, and deleting it leaves no item selected although two remain.
  EXPECT_EQ(Next(TVGN_CARET, nullptr), nullptr);
  EXPECT_EQ(Text(count_), "?");  // gone handles are refused
}

TEST_F(TreeTest, BadHandlesAndPointersAreRefused) {
  Build();
  // A non-null value that no insertion returned, so the control has to check handles rather than
  // only test for null.
  const auto bogus = reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0xDEAD));
  EXPECT_EQ(SendMessage(tree_, TVM_INSERTITEM, 0, 0), 0);
  EXPECT_EQ(Add(bogus, "x", 0), nullptr);
  EXPECT_FALSE(SendMessage(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bogus)));
  EXPECT_FALSE(SendMessage(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bogus)));
  EXPECT_FALSE(SendMessage(tree_, TVM_GETITEM, 0, 0));
  EXPECT_FALSE(SendMessage(tree_, TVM_GETITEMRECT, 0, 0));
  EXPECT_EQ(SendMessage(tree_, TVM_HITTEST, 0, 0), 0);
  EXPECT_EQ(Next(TVGN_NEXT, bogus), nullptr);
  EXPECT_FALSE(SendMessage(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bogus)));
  RECT r{};
  EXPECT_FALSE(Rect(bogus, TRUE, &r));
  // The unchanged count shows that none of the refused messages added or removed an item.
  EXPECT_EQ(SendMessage(tree_, TVM_GETCOUNT, 0, 0), 7);
  // TVI_ROOT is a reserved value and not an inserted item, yet deletion accepts it and empties the
  // tree.
  EXPECT_TRUE(SendMessage(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessage(tree_, TVM_GETCOUNT, 0, 0), 0);
}

}  // namespace

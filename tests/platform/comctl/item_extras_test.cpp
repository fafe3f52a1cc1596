// What list views and tree views ask of their parent and offer beyond
// plain items: texts and images given by the parent when needed (and kept
// when it says so), state images left of an item's image, the list sorted
// by the caller's comparison, and labels edited in place (begun by message
// or by a click on the chosen item, ended by Enter, Escape, the focus
// leaving, or the item going).
#include <cstdio>
#include <cstring>
#include <string>

#include "comctl_fixture.h"

namespace {

using comctltest::OnNotify;

// Gives one pixel of a window as it stands after painting. UpdateWindow runs any pending WM_PAINT
// first, so the copy shows the current state. The pixels come as one array, row after row, with w
// as the row length, hence y * w + x. Neither x nor y is checked, so both must lie inside the
// window.
uint32_t Px(HWND h, int x, int y) {
  UpdateWindow(h);
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w);
  return px[static_cast<size_t>(y * w + x)];
}

// Fixture for both controls. It keeps the image lists it makes in made_ and frees them itself,
// after the windows that draw with them are gone.
class ItemExtrasTest : public comctltest::ComctlTest {
 protected:
  // The order matters: first the handler, then the windows, then the image lists, then the base
  // class.
  void TearDown() override {
    // Handlers set by the tests capture locals of the test body by reference, and those are gone
    // by now. A notification sent while a window is destroyed would otherwise run a dead closure.
    OnNotify() = nullptr;
    // A test may have destroyed a window already, so IsWindow is asked first. The parent is passed
    // over here.
    for (HWND w : windows_)
      if (IsWindow(w) && w != parent_) DestroyWindow(w);  // before their image lists go
    for (HIMAGELIST l : made_) ImageList_Destroy(l);
    ComctlTest::TearDown();
  }
  // A list of size-by-size images, one in each colour.
  HIMAGELIST Colours(int size, std::vector<uint32_t> colours) {
    // The index of a colour in the vector is the index of its image: in {0xFF0000, 0x00FF00},
    // image 1 is 0x00FF00.
    HIMAGELIST l = comctltest::SolidImages(size, colours);
    made_.push_back(l);
    return l;
  }
  // Makes a report list with two columns of 100 pixels, to which a test may add styles such as
  // LVS_EDITLABELS.
  HWND Report(DWORD style = 0) {
    // LVS_SHAREIMAGELISTS leaves the image lists to their maker. Without it the list view would
    // destroy them with itself, and TearDown would destroy them a second time.
    HWND list = Control(WC_LISTVIEW, LVS_REPORT | LVS_SHAREIMAGELISTS | style, 1019, "", RECT{0, 0, 240, 160});
    const char* names[] = {"Variable", "Value"};
    for (int i = 0; i < 2; ++i) {
      LVCOLUMNA c{};
      c.mask = LVCF_TEXT | LVCF_WIDTH;
      c.cx = 100;
      c.pszText = const_cast<LPSTR>(names[i]);
      SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c));
    }
    return list;
  }
  // Appends an item and returns its index, or -1 when the insertion fails. The text is an LPSTR
  // because it may be LPSTR_TEXTCALLBACK, a marker value that must reach the control unchanged and
  // points to no string.
  int Add(HWND list, LPSTR text, int image = 0, LPARAM param = 0) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // The current count as index puts the item after the last one, so items keep the order in
    // which they are added.
    it.iItem = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    it.pszText = text;
    it.iImage = image;
    it.lParam = param;
    return static_cast<int>(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
  }
  // Reads a text by message, so a callback text makes the control ask the parent on the way. The
  // buffer starts zeroed, which gives an empty string if nothing is written, and holds at most 63
  // characters.
  std::string Text(HWND list, int i, int sub = 0) {
    char buffer[64] = {};
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
  std::vector<HIMAGELIST> made_;
};

// Item 0 (data 7) is answered anew each time, while item 1 (data 8) has its answer stored. The
// count of notifications tells the two apart.
TEST_F(ItemExtrasTest, ListTextsAndImagesAskedOfTheParentAndKeptWhenItSays) {
  HWND list = Report();
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Colours(16, {0xFF0000, 0x00FF00, 0x0000FF})));
  struct Asked {
    int item, sub;
    UINT mask;
  };
  std::vector<Asked> asked;
  // Plays the parent. It fills only the fields whose bits are set in the mask, and the text it
  // makes from the item's data and column, such as "p7.1", shows which item was asked about.
  OnNotify() = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code != LVN_GETDISPINFOA) return 0;
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
    asked.push_back({di->item.iItem, di->item.iSubItem, di->item.mask});
    if (di->item.mask & LVIF_TEXT)
      std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "p%d.%d", static_cast<int>(di->item.lParam),
                    di->item.iSubItem);
    if (di->item.mask & LVIF_IMAGE) di->item.iImage = 2;
    // Adding this bit to the mask in the answer tells the control to store what it was given and
    // not ask again.
    if (di->item.lParam == 8) di->item.mask |= LVIF_DI_SETITEM;  // this one is kept
    return 0;
  };
  // Item 0 leaves both its text and its image to the parent; item 1 leaves only its text and has
  // image 0.
  Add(list, LPSTR_TEXTCALLBACK, I_IMAGECALLBACK, 7);
  Add(list, LPSTR_TEXTCALLBACK, 0, 8);
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACK;
  // The second column of item 0 is also left to the parent. That of item 1 is never set, which is
  // why the last case below reads an empty text with no question asked.
  SendMessage(list, LVM_SETITEMTEXT, 0, reinterpret_cast<LPARAM>(&sub));
  struct Case {
    int item, sub;
    const char* want;
    // Reading item 0 costs one question even the second time, since its answer is not stored. Item
    // 1 costs one and then none.
    size_t asks;  // notifications it takes
  } cases[] = {{0, 0, "p7.0", 1}, {0, 1, "p7.1", 1}, {0, 0, "p7.0", 1}, {1, 0, "p8.0", 1}, {1, 0, "p8.0", 0},
               {1, 1, "", 0}};
  for (const Case& c : cases) {
    // Cleared for each case so that the count covers a single read.
    asked.clear();
    EXPECT_EQ(Text(list, c.item, c.sub), c.want) << c.item << "." << c.sub;
    EXPECT_EQ(asked.size(), c.asks) << c.item << "." << c.sub;
  }
  LVITEMA it{};
  it.mask = LVIF_IMAGE;
  // The zeroed structure names item 0, column 0, whose image was given as I_IMAGECALLBACK; the 2
  // comes from the handler.
  SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.iImage, 2);
  // Painting asks too: the image the parent gives is the one drawn.
  asked.clear();
  // Marks the whole list for painting; the painting itself happens in Px, through UpdateWindow.
  InvalidateRect(list, nullptr, TRUE);
  RECT icon{};
  // LVM_GETITEMRECT reads the wanted part from left and then overwrites the structure with the
  // rectangle.
  icon.left = LVIR_ICON;
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  // Four pixels in from the corner lies inside the 16-pixel image. The colour is the third in the
  // list, index 2, as the handler answered.
  EXPECT_EQ(Px(list, icon.left + 4, icon.top + 4), 0x0000FFu);
  EXPECT_FALSE(asked.empty());
  // In the icon view the label is as wide as the parent's text.
  SetWindowLong(list, GWL_STYLE, static_cast<LONG>((GetWindowLong(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_SMALLICON));
  RECT label{};
  label.left = LVIR_LABEL;
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
  // "p7.0" has four characters of 7 pixels each, and the label adds 4 more: 32 in all.
  EXPECT_EQ(label.right - label.left, 4 * 7 + 4);
}

// A state image list shifts the item images of all rows, whether or not a row has a state image of
// its own.
TEST_F(ItemExtrasTest, StateImagesLeftOfTheImageAndHitAsSuch) {
  HWND list = Report();
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Colours(16, {0xFF0000})));
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(Colours(16, {0x00FF00, 0x0000FF})));
  Add(list, const_cast<LPSTR>("checked"));
  Add(list, const_cast<LPSTR>("plain"));
  LVITEMA st{};
  // The state holds the image index counted from one, in bits 12 to 15, with 0 for none. So 2
  // means the second image, 0x0000FF.
  st.state = INDEXTOSTATEIMAGEMASK(2);
  // Limits the change to the state image bits; selection and focus stay as they were.
  st.stateMask = LVIS_STATEIMAGEMASK;
  SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
  RECT icon{};
  icon.left = LVIR_ICON;
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  EXPECT_EQ(icon.left, 16);  // after the state image's room
  EXPECT_EQ(Px(list, 4, icon.top + 4), 0x0000FFu);        // the second state image
  EXPECT_EQ(Px(list, 20, icon.top + 4), 0xFF0000u);       // the item's own image
  RECT row1{};
  row1.left = LVIR_ICON;
  SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
  // Row 1 has state index 0, so the same place shows the window's background.
  EXPECT_EQ(Px(list, 4, row1.top + 4), GetSysColor(COLOR_WINDOW) & 0xFFFFFF);  // no state image: room only
  struct Case {
    int x;
    UINT flags;
  } cases[] = {{3, LVHT_ONITEMSTATEICON}, {20, LVHT_ONITEMICON}, {50, LVHT_ONITEMLABEL}};
  // The row is split at 16 and 32: x 3 falls on the state image, 20 on the item's image, and 50 on
  // the text after them.
  for (const Case& c : cases) {
    LVHITTESTINFO hi{};
    hi.pt = POINT{c.x, icon.top + 4};
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 0) << c.x;
    EXPECT_EQ(hi.flags, c.flags) << c.x;
  }
}

// Gets the data of two items, not their indexes, and the value passed with LVM_SORTITEMS. A
// negative result puts a first. With a = 3 and b = 1, direction 1 gives 2, so a goes after b;
// direction -1 gives -2, so a goes before b.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM direction) {
  return static_cast<int>((a - b) * direction);
}

// Sorting must carry the selection along with the item and leave items that compare equal in their
// order.
TEST_F(ItemExtrasTest, SortItemsByTheCallersComparisonOfTheirData) {
  HWND list = Report();
  Add(list, const_cast<LPSTR>("c"), 0, 3);
  Add(list, const_cast<LPSTR>("a"), 0, 1);
  Add(list, const_cast<LPSTR>("b"), 0, 2);
  Add(list, const_cast<LPSTR>("a2"), 0, 1);  // equal data keep their order
  LVITEMA st{};
  st.state = st.stateMask = LVIS_SELECTED;
  SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));  // "c" selected
  struct Case {
    LPARAM direction;
    std::vector<std::string> want;
    // Where "c" stands after the sort: last at index 3 when ascending, first at index 0 when
    // descending.
    int selected;
  } cases[] = {{1, {"a", "a2", "b", "c"}, 3}, {-1, {"c", "b", "a", "a2"}, 0}};
  for (const Case& c : cases) {
    // The direction travels as the WPARAM and comes back as the third argument of ByData; -1
    // survives the casts both ways.
    EXPECT_TRUE(SendMessage(list, LVM_SORTITEMS, static_cast<WPARAM>(c.direction), reinterpret_cast<LPARAM>(&ByData)));
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) got.push_back(Text(list, i));
    // The second sort starts from the result of the first. "a" still precedes "a2" when
    // descending, so equal items are not simply reversed.
    EXPECT_EQ(got, c.want) << c.direction;
    // A start of -1 makes the search begin at the first item.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), c.selected);
  }
  // With no comparison function the sort is refused.
  EXPECT_FALSE(SendMessage(list, LVM_SORTITEMS, 0, 0));
}

// Label editing, the same for both controls: the parent's answers by
// notification, and how an edit ends.
struct EditNotes {
  std::vector<std::string> ends;  // the text each end told ("<null>" when cancelled)
  // Returned for the begin notification, where a nonzero answer stops the edit before it opens.
  bool refuse_begin = false;
  // Returned for the end notification: true lets the new text into the item, false leaves the old
  // one.
  bool keep = true;
};

// The parent's side: answers the begin and end notifications from the notes.
template <class Info>
std::function<LRESULT(NMHDR*)> NoteEdits(EditNotes& notes, UINT begin, UINT end) {
  // The notes are held by reference, so a test can refill them between cases without setting the
  // handler again. They must outlive the handler, which TearDown removes.
  return [&notes, begin, end](NMHDR* hdr) -> LRESULT {
    // Info is the display-info structure of the list or the tree. The cast comes before the code
    // is known, so the item may be read only once the code has matched.
    auto* di = reinterpret_cast<Info*>(hdr);
    if (hdr->code == begin) return notes.refuse_begin;
    if (hdr->code == end) {
      // A null text is how the control says that the edit was cancelled.
      notes.ends.push_back(di->item.pszText ? di->item.pszText : "<null>");
      return notes.keep;
    }
    return 0;
  };
}

// One way for an edit to end and what should follow. When refuse is set no edit opens, so typed,
// end and told are null and go unused.
struct EditCase {
  const char* how;
  bool refuse, keep;
  const char* typed;
  std::function<void(HWND edit)> end;
  const char* told;   // what the end notification said (null: not sent)
  const char* after;  // the item's text afterwards
};

// The cases run in order on item 0, and each starts from the text the one before left. That is why
// "enter refused" expects "depth", the text from the first case.
TEST_F(ItemExtrasTest, ListLabelsEditedInPlace) {
  HWND list = Report(LVS_EDITLABELS);
  Add(list, const_cast<LPSTR>("width"));
  Add(list, const_cast<LPSTR>("height"));
  EditNotes notes;
  OnNotify() = NoteEdits<NMLVDISPINFOA>(notes, LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA);
  const EditCase cases[] = {
      {"enter kept", false, true, "depth", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_RETURN, 0); }, "depth", "depth"},
      {"enter refused", false, false, "x", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_RETURN, 0); }, "x", "depth"},
      {"escape", false, true, "y", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_ESCAPE, 0); }, "<null>", "depth"},
      {"focus leaves", false, true, "z", [&](HWND) { SetFocus(parent_); }, "z", "z"},
      {"cancelled by message", false, true, "w", [&](HWND) { SendMessage(list, LVM_CANCELEDITLABEL, 0, 0); }, "<null>", "z"},
      {"refused at the start", true, true, nullptr, nullptr, nullptr, "z"},
  };
  for (const EditCase& c : cases) {
    // Empties the list of ends, so that each case sees only its own notifications.
    notes = EditNotes{{}, c.refuse, c.keep};
    // Answers the edit control's window, or null when the parent refused.
    HWND edit = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, 0, 0));
    if (c.refuse) {
      EXPECT_EQ(edit, nullptr) << c.how;
    } else {
      // Stops the test here, since the steps below need a real edit window.
      ASSERT_NE(edit, nullptr) << c.how;
      EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(list, LVM_GETEDITCONTROL, 0, 0)), edit);
      // The edit must hold the focus, or the "focus leaves" case would take nothing away from it.
      EXPECT_EQ(GetFocus(), edit) << c.how;
      char now[32] = {};
      GetWindowText(edit, now, sizeof now);
      // The edit opens with the item's present text.
      EXPECT_EQ(std::string(now), Text(list, 0)) << c.how;
      // Replaces the whole text, in place of typing it key by key.
      SetWindowText(edit, c.typed);
      c.end(edit);
      // The edit window goes within the call that ends it, with no message loop needed, and the
      // list then reports no edit control.
      EXPECT_FALSE(IsWindow(edit)) << c.how;
      EXPECT_EQ(SendMessage(list, LVM_GETEDITCONTROL, 0, 0), 0) << c.how;
    }
    // Compares the whole list, so a second end notification for the same edit would fail as well
    // as a missing one.
    EXPECT_EQ(notes.ends, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{}) << c.how;
    EXPECT_EQ(Text(list, 0), c.after) << c.how;
  }
  // A click on the label of the focused, selected item begins an edit; the
  // first click only chooses it.
  notes = EditNotes{};
  RECT label{};
  label.left = LVIR_LABEL;
  // Item 1 is used because the cases above worked on item 0, so the first click finds it not yet
  // chosen.
  SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label));
  const POINT at{label.left + 5, label.top + 4};
  Mouse(WM_LBUTTONDOWN, at);
  Mouse(WM_LBUTTONUP, at);
  EXPECT_EQ(SendMessage(list, LVM_GETEDITCONTROL, 0, 0), 0);
  Mouse(WM_LBUTTONDOWN, at);
  Mouse(WM_LBUTTONUP, at);
  // The second press and release on the same spot has opened the edit.
  HWND edit = reinterpret_cast<HWND>(SendMessage(list, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  // The item going while edited ends the edit without a word.
  SendMessage(list, LVM_DELETEITEM, 1, 0);
  EXPECT_FALSE(IsWindow(edit));
  // Deleting the item sends no end notification, not even one with a null text.
  EXPECT_TRUE(notes.ends.empty());
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 1);
}

// Takes the image lists and TearDown from the list fixture. Its own Add and Text hide those of the
// base, so within tree tests these names work on tree_, which each test must set before calling
// them.
class TreeExtrasTest : public ItemExtrasTest {
 protected:
  // Adds a last child under the given parent and returns its handle.
  HTREEITEM Add(HTREEITEM parent, LPSTR text, int image, LPARAM param = 0) {
    TVINSERTSTRUCTA in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    in.item.pszText = text;
    // The same image serves for the selected and the unselected item, so selecting does not change
    // the picture.
    in.item.iImage = in.item.iSelectedImage = image;
    in.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  }
  std::string Text(HTREEITEM item) {
    char buffer[64] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(tree_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
  // Gives the rectangle of the item's text alone, which is what TRUE in the message asks for.
  RECT Label(HTREEITEM item) {
    RECT r{};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it will fill.
    // Copying the bytes avoids writing a handle through a RECT pointer.
    std::memcpy(&r, &item, sizeof item);
    SendMessage(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  HWND tree_ = nullptr;
};

TEST_F(TreeExtrasTest, TreeTextsImagesAndStateImagesFromTheParent) {
  tree_ = Control(WC_TREEVIEW, TVS_HASLINES, 1110, "", RECT{0, 0, 200, 120});
  SendMessage(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Colours(16, {0xFF0000, 0x00FF00})));
  int asks = 0;
  OnNotify() = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code != TVN_GETDISPINFOA) return 0;
    auto* di = reinterpret_cast<NMTVDISPINFOA*>(hdr);
    ++asks;
    if (di->item.mask & TVIF_TEXT) std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "node %d",
                                                 static_cast<int>(di->item.lParam));
    // A tree item has two images, and both are answered, so the result is the same whether or not
    // it is selected.
    if (di->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) di->item.iImage = di->item.iSelectedImage = 1;
    // Only the item with data 2 has its answers stored.
    if (di->item.lParam == 2) di->item.mask |= TVIF_DI_SETITEM;
    return 0;
  };
  HTREEITEM asked = Add(TVI_ROOT, LPSTR_TEXTCALLBACK, I_IMAGECALLBACK, 1);
  HTREEITEM kept = Add(TVI_ROOT, LPSTR_TEXTCALLBACK, 0, 2);
  // The first round asks for both texts, the second only for that of the item with data 1.
  for (int round = 0; round < 2; ++round) {
    asks = 0;
    EXPECT_EQ(Text(asked), "node 1");
    EXPECT_EQ(Text(kept), "node 2");
    EXPECT_EQ(asks, round == 0 ? 2 : 1);  // the kept text is asked for once
  }
  const RECT label = Label(asked);
  // "node 1" is six characters of 7 pixels plus 4, so 46.
  EXPECT_EQ(label.right - label.left, 6 * 7 + 4);
  // Root items have no indent here, so x 4 is already inside the image; index 1 is the second
  // colour.
  EXPECT_EQ(Px(tree_, 4, label.top + 4), 0x00FF00u);  // the parent's image
  // State images: room before the image, drawn by the index in the state.
  SendMessage(tree_, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(Colours(16, {0x0000FF, 0xFFFF00})));
  TVITEMA st{};
  st.mask = TVIF_STATE;
  st.hItem = kept;
  // Counted from one as in the list view, so 1 is the first state image, 0x0000FF.
  st.state = INDEXTOSTATEIMAGEMASK(1);
  st.stateMask = TVIS_STATEIMAGEMASK;
  SendMessage(tree_, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&st));
  const RECT row = Label(kept);
  // Only one item has a state image, yet both labels start at the same x, 16 pixels further right
  // than the label measured before the list was set.
  EXPECT_EQ(row.left, Label(asked).left);
  EXPECT_EQ(row.left, label.left + 16);
  EXPECT_EQ(Px(tree_, 4, row.top + 4), 0x0000FFu);
  EXPECT_EQ(Px(tree_, 20, row.top + 4), 0xFF0000u);  // its own image, kept from before
  struct Case {
    int x;
    // The state image covers 0 to 16 and the item's image 16 to 32; the label is hit 3 pixels past
    // its own left edge.
    UINT flags;
  } cases[] = {{3, TVHT_ONITEMSTATEICON}, {20, TVHT_ONITEMICON}, {row.left + 3, TVHT_ONITEMLABEL}};
  for (const Case& c : cases) {
    TVHITTESTINFO hi{};
    hi.pt = POINT{c.x, row.top + 4};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi))), kept);
    EXPECT_EQ(hi.flags, c.flags) << c.x;
  }
}

// The same course as for the list, with item a carrying its text from case to case, plus an end by
// TVM_ENDEDITLABELNOW.
TEST_F(TreeExtrasTest, TreeLabelsEditedInPlace) {
  tree_ = Control(WC_TREEVIEW, TVS_HASLINES | TVS_EDITLABELS, 1110, "", RECT{0, 0, 200, 120});
  HTREEITEM a = Add(TVI_ROOT, const_cast<LPSTR>("Layer 0"), 0);
  HTREEITEM b = Add(TVI_ROOT, const_cast<LPSTR>("Layer 1"), 0);
  EditNotes notes;
  OnNotify() = NoteEdits<NMTVDISPINFOA>(notes, TVN_BEGINLABELEDITA, TVN_ENDLABELEDITA);
  const EditCase cases[] = {
      {"enter kept", false, true, "Walls", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_RETURN, 0); }, "Walls", "Walls"},
      {"enter refused", false, false, "x", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_RETURN, 0); }, "x", "Walls"},
      {"escape", false, true, "y", [](HWND e) { SendMessage(e, WM_KEYDOWN, VK_ESCAPE, 0); }, "<null>", "Walls"},
      {"ended now", false, true, "Doors", [&](HWND) { SendMessage(tree_, TVM_ENDEDITLABELNOW, FALSE, 0); }, "Doors",
       "Doors"},
      {"refused at the start", true, true, nullptr, nullptr, nullptr, "Doors"},
  };
  for (const EditCase& c : cases) {
    notes = EditNotes{{}, c.refuse, c.keep};
    HWND edit = reinterpret_cast<HWND>(SendMessage(tree_, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(a)));
    if (c.refuse) {
      EXPECT_EQ(edit, nullptr) << c.how;
    } else {
      // Without an edit window the rest of the case has nothing to act on, so the test stops.
      ASSERT_NE(edit, nullptr) << c.how;
      EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tree_, TVM_GETEDITCONTROL, 0, 0)), edit);
      SetWindowText(edit, c.typed);
      c.end(edit);
      EXPECT_FALSE(IsWindow(edit)) << c.how;
    }
    EXPECT_EQ(notes.ends, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{}) << c.how;
    EXPECT_EQ(Text(a), c.after) << c.how;
  }
  EXPECT_FALSE(SendMessage(tree_, TVM_ENDEDITLABELNOW, FALSE, 0));  // none open
  // A click on the selected item's label begins an edit; deleting the item
  // ends it without a word.
  notes = EditNotes{};
  // Item b has not been edited or clicked so far; its first click must only select it.
  const RECT r = Label(b);
  const POINT at{r.left + 3, r.top + 4};
  Mouse(WM_LBUTTONDOWN, at);
  Mouse(WM_LBUTTONUP, at);
  EXPECT_EQ(SendMessage(tree_, TVM_GETEDITCONTROL, 0, 0), 0);
  Mouse(WM_LBUTTONDOWN, at);
  Mouse(WM_LBUTTONUP, at);
  HWND edit = reinterpret_cast<HWND>(SendMessage(tree_, TVM_GETEDITCONTROL, 0, 0));
  // The edit has to be open before the deletion, or its disappearance would prove nothing.
  ASSERT_NE(edit, nullptr);
  SendMessage(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_TRUE(notes.ends.empty());
}

}  // namespace

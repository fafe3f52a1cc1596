// The picker bases and their factory: pickers by control id through the
// window classes, auto-delete, Create's dialog flag, item texts and keys,
// the base fill, the drop-down height, the initial update, the frame's
// notices and the mouse forwarding of the combos.
#include <cstring>

#include "picker_fixture.h"
#include "mfc/app.h"
#include "win/ui.h"

namespace pickertest {
namespace {

using PickerBase = PickerTest;

// Walks a table of window class and control id pairs. The pair decides, not the id alone: 32008
// gives a layer picker as a QVComboBox but none as a QVListBox, and 32021 the other way round.
TEST_F(PickerBase, FactoryMakesThePickerOfEachId) {
  ASSERT_TRUE(qv::propsheet::PickerClassesRegistered());
  struct Case {
    const char* window_class;
    int id;
    const CRuntimeClass* made;  // null: none
  } cases[] = {
      {"QVComboBox", 32004, RUNTIME_CLASS(CLineStyleControlC)}, {"QVComboBox", 32026, RUNTIME_CLASS(CLineStyleControlC)},
      {"QVComboBox", 32005, RUNTIME_CLASS(CColorControl)},      {"QVComboBox", 32027, RUNTIME_CLASS(CColorControl)},
      {"QVComboBox", 32007, RUNTIME_CLASS(CBrushStyleControlC)}, {"QVComboBox", 32008, RUNTIME_CLASS(CLayerControl)},
      {"QVListBox", 32021, RUNTIME_CLASS(CLineStyleControlL)},  {"QVListBox", 32024, RUNTIME_CLASS(CBrushStyleControlL)},
      {"QVListBox", 32008, nullptr},                            {"QVComboBox", 32021, nullptr},
      {"QVComboBox", 32002, nullptr},                           {"QVComboBox", 31999, nullptr},
  };
  for (const Case& c : cases) {
    HWND w = MakeControl(c.window_class, c.id);
    ASSERT_NE(w, nullptr) << c.id;
    // The permanent map holds only windows with an attached object, so null here means that the
    // factory made no picker.
    CWnd* object = CWnd::FromHandlePermanent(w);
    if (c.made) {
      ASSERT_NE(object, nullptr) << c.id;
      EXPECT_EQ(object->GetRuntimeClass(), c.made) << c.id;
      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)), &CWnd::AfxWndProc);
    } else {
      // No row: a plain system control of its class.
      EXPECT_EQ(object, nullptr) << c.id;
      const bool list = std::strcmp(c.window_class, "QVListBox") == 0;
      // Without a picker the window keeps the system control's own procedure, the one the picker
      // classes hold as their super procedure.
      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_WNDPROC)),
                list ? CListControl::lpfnSuperWndProc : CComboControl::lpfnSuperWndProc);
      // Adding one string and counting it shows that the control without an object still works as
      // a list.
      SendMessage(w, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
      EXPECT_EQ(SendMessage(w, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0), 1);
    }
    DestroyWindow(w);
  }
}

// Counted outside the object, because the picker no longer exists when the test looks.
int g_deleted = 0;
// Takes an existing window handle, the constructor form whose object belongs to its window; the
// destructor does nothing but count.
class CountedPicker : public CComboControl {
 public:
  explicit CountedPicker(HWND w) : CComboControl(32008, w) {}
  ~CountedPicker() override { ++g_deleted; }
};

TEST_F(PickerBase, WindowHandlePickersDeleteThemselvesAfterTheLastMessage) {
  // A plain system combo box, so that the factory does not attach a picker of its own before the
  // test does.
  HWND w = CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 20, parent->m_hWnd,
                          reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // There is no matching delete in the test: destroying the window has to free the object.
  auto* picker = new CountedPicker(w);
  ASSERT_EQ(CWnd::FromHandlePermanent(w), picker);
  // As the window classes do: the framework's procedure from now on.
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
  // Reset just before the destroy, so a count of 1 means one deletion caused by it, neither none
  // nor two.
  g_deleted = 0;
  DestroyWindow(w);
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(w), nullptr);
  // A picker of the public constructor belongs to its creator.
  {
    // Lives on the stack, so deleting itself would be fatal; destroying the window may only clear
    // m_hWnd. The handle is copied first for that reason.
    CColorControl own;
    ASSERT_TRUE(own.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 80, 20),
                           parent.get(), 77));
    HWND h = own.m_hWnd;
    DestroyWindow(h);
    EXPECT_EQ(own.m_hWnd, nullptr);
  }
}

// The two parents are alike but for position and id, so the differing flags come from the id:
// 0xE801 leaves the dialog flag off, 1000 sets it.
TEST_F(PickerBase, CreateSetsTheDialogFlagByTheParentsId) {
  HWND bar = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 300, 30, parent->m_hWnd,
                            reinterpret_cast<HMENU>(0xE801), nullptr, nullptr);
  HWND box = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 40, 300, 30, parent->m_hWnd,
                            reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  const DWORD style = WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
  CLayerControl in_bar, in_box;
  ASSERT_TRUE(in_bar.Create(style, CRect(0, 0, 100, 20), CWnd::FromHandle(bar), 32008));
  ASSERT_TRUE(in_box.Create(style, CRect(0, 0, 100, 20), CWnd::FromHandle(box), 32008));
  EXPECT_FALSE(in_bar.IsDialogCtrl());
  EXPECT_TRUE(in_box.IsDialogCtrl());
  // The window is of the system class.
  char name[32] = "";
  // Create goes straight to the system class and not through QVComboBox, where the factory would
  // attach a second object to the same window.
  GetClassName(in_bar.m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "ComboBox");
}

TEST_F(PickerBase, TextHeightWithoutADisplayContextIs16) {
  // Id 32002 has no picker, so after the destroy just a dead handle is left, and no device context
  // can be had for it.
  HWND gone = MakeControl("QVComboBox", 32002);
  DestroyWindow(gone);
  EXPECT_EQ(GetOwnerDrawFixedTextHeight(gone), 16);
  EXPECT_GT(GetOwnerDrawFixedTextHeight(parent->m_hWnd), 0);
}

// The key is the hexadecimal text before the first tab, and the buffer is left with what follows
// that tab. Thus "00000003\tA\tB" gives 3 and "A\tB", text without a tab gives key 0 and stays
// whole, and the ten digits of "123456789A" exceed 32 bits and give 0xFFFFFFFF.
TEST(ParseControlItem, KeysAndNames) {
  struct Case {
    const char* text;
    uint32_t key;
    const char* left;
  } cases[] = {
      {"0000002A\tWalls", 42, "Walls"},   {"0000002a\tWalls", 42, "Walls"},   {"FFFFFFFD\tBy Layer", 0xFFFFFFFD, "By Layer"},
      {"Walls", 0, "Walls"},              {"00000003\tA\tB", 3, "A\tB"},       {"\tX", 0, "X"},
      {"123456789A\tY", 0xFFFFFFFF, "Y"}, {"", 0, ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The parser edits the text in place, so it needs a writable copy and not the literal.
    std::strcpy(buffer, c.text);
    EXPECT_EQ(ParseControlItem(buffer), c.key) << c.text;
    EXPECT_STREQ(buffer, c.left) << c.text;
  }
  EXPECT_EQ(ParseControlItem(nullptr), 0u);
}

TEST_F(PickerBase, LayerFillListsNamedLayersByKeyAndSelectsTheCurrent) {
  const uint16_t walls = LayerNew(drawing, "Walls", 1, 0, 0, 0, 0, 0);
  const uint16_t doors = LayerNew(drawing, "Doors", 1, 0, 0, 0, 0, 0);
  HWND w = MakeControl("QVComboBox", 32008);
  auto* picker = Picker<CLayerControl>(w);
  ASSERT_NE(picker, nullptr);
  Fill(w, LayerGetHandle(drawing), walls);
  const auto items = Items(w);
  char expect[32];
  // An item's text is its key as eight uppercase hex digits, a tab and the name; key 2 would read
  // "00000002\tWalls".
  std::snprintf(expect, sizeof expect, "%08X\tWalls", walls);
  EXPECT_NE(std::find(items.begin(), items.end(), expect), items.end());
  // The position is looked up by key, since the drawing may list other layers before this one.
  const int at = picker->FindItem(walls);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), at);
  char buffer[kPickerItemBuffer];
  EXPECT_EQ(picker->GetItemID(at, buffer), walls);
  EXPECT_STREQ(buffer, "Walls");
  // An index past the end gives key 0, the same answer as for an item without a key.
  EXPECT_EQ(picker->GetItemID(999, buffer), 0u);
  // Keys none, indeterminate and absent select nothing.
  for (uint32_t key : {0u, 0xFFFFu, 0x7777u}) {
    Fill(w, LayerGetHandle(drawing), key);
    EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), CB_ERR) << key;
  }
  Fill(w, LayerGetHandle(drawing), doors);
  EXPECT_EQ(SendMessage(w, CB_GETCURSEL, 0, 0), picker->FindItem(doors));
  // No table: empty.
  Fill(w, nullptr, doors);
  EXPECT_EQ(SendMessage(w, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(picker->GetTable(), nullptr);
  DestroyWindow(w);
}

TEST_F(PickerBase, TableNamesAreCutTo127KeepTabsAndSkipUnnamedEntries) {
  TableRecord* t = TableNew("_PickerNames_", 0, 0);
  own_tables.push_back(t);
  // Long enough to show the cut: 300 characters go in and 127 come out.
  const std::string long_name(300, 'n');
  const uint16_t a = TableEntryNew(t, long_name.c_str(), 0);
  const uint16_t b = TableEntryNew(t, "in\tner", 0);
  TableEntryNew(t, "", 0);
  HWND w = MakeControl("QVListBox", 32021);
  auto* list = Picker<CLineStyleControlL>(w);
  ASSERT_NE(list, nullptr);
  Fill(w, t, a);
  const auto items = Items(w, true);
  ASSERT_EQ(items.size(), 4u);  // two names and the two inherited items
  // Eight hex digits and the tab make 9, and the cut name adds 127, so the item has 136
  // characters.
  EXPECT_EQ(items[0].size(), 9u + 127u);
  char expect[32];
  std::snprintf(expect, sizeof expect, "%08X\tin\tner", b);
  EXPECT_EQ(items[1], expect);
  char buffer[kPickerItemBuffer];
  EXPECT_EQ(list->GetItemID(1, buffer), b);
  // The split happens at the first tab only, so the tab inside the name survives the round trip
  // through the item text.
  EXPECT_STREQ(buffer, "in\tner");
  EXPECT_EQ(SendMessage(w, LB_GETCURSEL, 0, 0), 0);
  DestroyWindow(w);
}

TEST_F(PickerBase, GetItemIdCutsALongItemToItsBuffer) {
  HWND w = MakeControl("QVComboBox", 32008);
  auto* picker = Picker<CLayerControl>(w);
  ASSERT_NE(picker, nullptr);
  // The item is 409 characters long: 8 digits, the tab and 400 letters.
  const std::string text = "00000007\t" + std::string(400, 'z');
  SendMessage(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Eight spare bytes follow the part that GetItemID may fill. Filled with 'q' beforehand, they
  // reveal a write past the end.
  char buffer[kPickerItemBuffer + 8];
  std::memset(buffer, 'q', sizeof buffer);
  EXPECT_EQ(picker->GetItemID(0, buffer), 7u);
  // The whole item is cut to kPickerItemChars first; taking off the key and the tab then costs 9
  // more.
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kPickerItemChars - 9));
  EXPECT_EQ(buffer[kPickerItemBuffer], 'q');
  DestroyWindow(w);
}

// The early stop of each fill: an empty picker asked for its start value
// stays as it is.
TEST_F(PickerBase, FillsStopEarlyOnAnEmptyListForTheirStartValues) {
  LineStyleNew(LineStyleGetHandle(drawing), "Dashed", 0, 0, 0, nullptr);
  HWND line = MakeControl("QVComboBox", 32004);
  HWND brush = MakeControl("QVComboBox", 32007);
  HWND colour = MakeControl("QVComboBox", 32005);
  TableRecord* colours = ColourTable({{"Red", 0x0000FF}});
  struct Case {
    HWND w;
    TableRecord* table;
    // The stop value differs by kind of picker: 0 for line styles, 0xFFFE for brush styles and
    // 0xFFFFFFFE for colours. Any other current value, such as the one in go, fills the list.
    uint32_t stop;
    uint32_t go;
  } cases[] = {{line, LineStyleGetHandle(drawing), 0, 0xFFFF},
               {brush, BrushStyleGetHandle(drawing), 0xFFFE, 0xFFFF},
               {colour, colours, 0xFFFFFFFE, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    Fill(c.w, c.table, c.stop);
    EXPECT_EQ(SendMessage(c.w, CB_GETCOUNT, 0, 0), 0);
    Fill(c.w, c.table, c.go);
    const LRESULT n = SendMessage(c.w, CB_GETCOUNT, 0, 0);
    EXPECT_GT(n, 0);
    // Not empty any more: the start value refills.
    Fill(c.w, c.table, c.stop);
    // The same count n shows that the list was emptied and loaded again: stopping early without a
    // refill is ruled out by the comment above, and appending would give 2n.
    EXPECT_EQ(SendMessage(c.w, CB_GETCOUNT, 0, 0), n);
  }
  for (HWND w : {line, brush, colour}) DestroyWindow(w);
}

// Pins the item height to 16 pixels, so the expected drop-down heights do not depend on a font.
class FixedHeightCombo : public CComboControl {
 public:
  FixedHeightCombo() : CComboControl(40000) {}
  void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 16; }
};

TEST_F(PickerBase, DropDownShowsWholeItemsWithin320Pixels) {
  FixedHeightCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 100, 200),
                           parent.get(), 40000));
  RECT r;
  combo.GetWindowRect(&r);
  // The part of the drop-down height that does not depend on the items: the closed control and
  // three border widths.
  const int closed = (r.bottom - r.top) + 3 * GetSystemMetrics(SM_CYBORDER);
  for (int i = 0; i < 3; ++i) combo.AddString("00000001\tx");
  combo.ResizeDropDown();
  EXPECT_EQ(combo.GetDropDownHeight(), closed + 3 * 16);
  for (int i = 0; i < 97; ++i) combo.AddString("00000001\tx");
  combo.ResizeDropDown();
  // Now 100 items, more than fit. The integer division keeps whole items only: with closed at 27,
  // (320 - 27) / 16 is 18, giving 27 + 288 = 315 pixels.
  EXPECT_EQ(combo.GetDropDownHeight(), closed + ((320 - closed) / 16) * 16);
  EXPECT_LE(combo.GetDropDownHeight(), 320);
  RECT dropped;
  combo.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  // The rectangle the control itself reports must agree with the height the picker calculated.
  EXPECT_EQ(dropped.bottom - dropped.top, combo.GetDropDownHeight());
}

TEST_F(PickerBase, InitialUpdateSharesTheFontSizesTheListsAndTellsTheMainWindow) {
  CWinApp the_app("PickerTest");
  CWinApp* app_object = &the_app;
  // The recording parent doubles as the main window, so the pickers' notices end up in its list.
  app_object->m_pMainWnd = parent.get();
  HWND combo = MakeControl("QVComboBox", 32008);
  HWND lines = MakeControl("QVListBox", 32021, 150, 60);
  HWND plain = MakeControl("QVListBox", 32024, 150, 60);
  // Drops what arrived while the controls were being made; the counts below are for the update
  // alone.
  parent->got.clear();
  // The last two arguments ask for nested children too, and only for windows with a permanent
  // object, which the three pickers have.
  parent->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  CFont* font = qv::propsheet::SharedPickerFont();
  ASSERT_NE(font, nullptr);
  for (HWND w : {combo, lines, plain})
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(w, WM_GETFONT, 0, 0)), static_cast<HFONT>(*font));
  LOGFONTA lf{};
  font->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  RECT r;
  GetWindowRect(lines, &r);
  // The line style list was made 60 pixels high, so 136 is the height set by the update.
  EXPECT_EQ(r.bottom - r.top, 136);
  // Told: each picker once, id in the low word, PICKER_CREATED in the high.
  ASSERT_EQ(parent->Count(WM_COMMAND), 3);
  EXPECT_EQ(LOWORD(parent->got[0].wparam) + 0, 32008);
  EXPECT_EQ(HIWORD(parent->got[0].wparam) + 0, PICKER_CREATED);
  EXPECT_EQ(reinterpret_cast<HWND>(parent->got[0].lparam), combo);
  parent->got.clear();
  DestroyWindow(lines);
  ASSERT_EQ(parent->Count(WM_COMMAND), 1);
  EXPECT_EQ(HIWORD(parent->got[0].wparam) + 0, PICKER_DESTROYED);
  // Without a frame or main window the notices go nowhere.
  app_object->m_pMainWnd = nullptr;
  parent->got.clear();
  DestroyWindow(combo);
  EXPECT_EQ(parent->Count(WM_COMMAND), 0);
  DestroyWindow(plain);
}

TEST_F(PickerBase, FaceClicksGoToTheParentTheStripDrops) {
  HWND w = MakeControl("QVComboBox", 32008, 120, 24);
  auto* picker = Picker<CLayerControl>(w);
  ASSERT_NE(picker, nullptr);
  SendMessage(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("00000001\tA"));
  RECT client;
  // The drop strip lies at the right edge of the client area, so the points below are measured
  // from client.right.
  GetClientRect(w, &client);
  parent->got.clear();
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  ASSERT_EQ(parent->Count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(parent->got[0].wparam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(parent->got[0].lparam), 15);  // the picker sits at (10, 10)
  EXPECT_EQ(GET_Y_LPARAM(parent->got[0].lparam), 16);
  EXPECT_EQ(SendMessage(w, CB_GETDROPPEDSTATE, 0, 0), 0);
  // Right clicks go to the parent even over the strip.
  SendMessage(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.right - 2, 3));
  EXPECT_EQ(parent->Count(WM_RBUTTONDOWN), 1);
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 3, 6));
  // Still 1: the left click on the strip opened the list and was not forwarded.
  EXPECT_EQ(parent->Count(WM_LBUTTONDOWN), 1);
  EXPECT_NE(SendMessage(w, CB_GETDROPPEDSTATE, 0, 0), 0);
  // Closed again, so that the later check of the dropped state starts from a closed list.
  SendMessage(w, CB_SHOWDROPDOWN, FALSE, 0);
  // Customising: the strip shows the size cursor and forwards too.
  picker->SetCustomizing(TRUE);
  SendMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 3, 6));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEALL));
  EXPECT_EQ(parent->Count(WM_MOUSEMOVE), 1);
  SendMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(4, 6));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 3, 6));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEALL));
  // While customising, a click on the strip is forwarded, which raises the count to 2, and the
  // list stays closed.
  EXPECT_EQ(parent->Count(WM_LBUTTONDOWN), 2);
  EXPECT_EQ(SendMessage(w, CB_GETDROPPEDSTATE, 0, 0), 0);
  picker->SetCustomizing(FALSE);
  SendMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(client.right - 3, 6));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(parent->Count(WM_MOUSEMOVE), 2);
  DestroyWindow(w);
}

}  // namespace
}  // namespace pickertest

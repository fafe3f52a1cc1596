// The check list box (states in the item data, clicks and the space bar,
// the check square, painting) and the angle spin button (bearing letters
// and what follows the degrees kept, whole-degree steps, texts rewritten in
// the drawing's format).
#include "comctl/updown.h"
#include "propsheet/controls.h"
#include "sample_combo.h"
#include "text_fixture.h"

namespace pickertest {
namespace {

// A window procedure placed under the check list box that records the
// messages reaching the list box's own handling.
std::vector<UINT>* g_reached = nullptr;
WNDPROC g_list_proc = nullptr;
LRESULT SpyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_reached) g_reached->push_back(m);
  return CallWindowProc(g_list_proc, h, m, w, l);
}

class CheckList : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    window = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                            0, 0, 120, 100, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(100)),
                            nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_list_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpyProc));
    ASSERT_TRUE(box.SubclassWindow(window));
    height = box.ItemHeight();
    SendMessage(window, LB_SETITEMHEIGHT, 0, height);
    g_reached = &reached;
  }
  void TearDown() override {
    g_reached = nullptr;
    box.DestroyWindow();
    PickerTest::TearDown();
  }
  std::vector<int> States() {
    std::vector<int> out;
    for (int i = 0; i < box.GetCount(); ++i) out.push_back(box.IsItemChecked(i));
    return out;
  }
  CNORVCheckListBox box;
  HWND window = nullptr;
  int height = 0;
  std::vector<UINT> reached;
};

TEST_F(CheckList, StatesLiveInTheItemData) {
  EXPECT_EQ(box.AddString("a", 0), 0);
  EXPECT_EQ(box.AddString("b", 1), 1);
  // InsertString appends, whatever the index.
  EXPECT_EQ(box.InsertString(0, "c", 1), 2);
  EXPECT_EQ(Items(window, true), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 1}));
  box.CheckItem(0, 7);
  EXPECT_EQ(box.GetItemData(0), 7u);
  EXPECT_EQ(box.IsItemChecked(0), 1);
  box.ToggleItem(1);
  box.ToggleItem(99);  // past the last item: nothing
  EXPECT_EQ(States(), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(box.InvalidateItem(1, FALSE), 1);
  EXPECT_EQ(box.InvalidateItem(99, FALSE), 0);
}

TEST_F(CheckList, ClicksAndTheSpaceBar) {
  for (const char* t : {"a", "b", "c"}) box.AddString(t, 0);
  struct Point {
    int x, y;
    BOOL past_end;
    int item;
  } points[] = {
      {5, 1, FALSE, 0},      {100, height + 1, FALSE, 1}, {5, 3 * height - 1, TRUE, 2}, {5, 3 * height + 2, TRUE, 3},
      {5, 3 * height + 2, FALSE, -1}, {500, 5, TRUE, -1},  {5, -3, TRUE, -1},
  };
  for (const Point& p : points) EXPECT_EQ(box.ItemFromPoint(POINT{p.x, p.y}, p.past_end), p.item) << p.x << " " << p.y;
  // A click on a row's text toggles it and moves the selection; below the items nothing.
  SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, height + 2));
  SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(100, height + 2));
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(box.GetCurSel(), 1);
  SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3 * height + 5));
  SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 3 * height + 5));
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 0}));
  // Space toggles the selected item and does not reach the list box; other keys do.
  reached.clear();
  SendMessage(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::count(reached.begin(), reached.end(), WM_KEYDOWN), 0);
  SendMessage(window, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), WM_KEYDOWN), 1);
  EXPECT_EQ(box.GetCurSel(), 2);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
  // Without a selection space changes nothing.
  box.SetCurSel(-1);
  SendMessage(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
}

TEST_F(CheckList, CheckSquareAndPainting) {
  box.AddString("first", 1);
  box.AddString("second", 0);
  SendMessage(window, LB_SETITEMHEIGHT, 0, 16);
  RECT r{};
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  // Before any paint the image is not loaded: the square at the frame margin.
  if (!qv::propsheet::CheckImage()) {
    ASSERT_EQ(box.GetCheckRect(1, &r), 0);
    EXPECT_EQ(r.left, frame);
    EXPECT_EQ(r.top, 16 + frame);
    EXPECT_EQ(r.right, 16 - frame);
    EXPECT_EQ(r.bottom, 32 - frame);
  }
  EXPECT_EQ(box.GetCheckRect(9, &r), -1);
  auto paint = [&](int index, UINT state) {
    HDC dc = qv::gdi::CreateRecordingDC(120, 40);
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_LISTBOX;
    d.itemID = static_cast<UINT>(index);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    d.hwndItem = window;
    d.hDC = dc;
    d.rcItem = {0, 16 * index, 120, 16 * index + 16};
    box.DrawItem(&d);
    std::vector<std::string> log = qv::gdi::RecordedCalls(dc);
    DeleteDC(dc);
    return log;
  };
  const auto checked = paint(0, ODS_SELECTED | ODS_FOCUS);
  ASSERT_NE(qv::propsheet::CheckImage(), nullptr) << "W95CHECK";
  // With the image: a 12 by 12 square centred in the 16-pixel row.
  ASSERT_EQ(box.GetCheckRect(1, &r), 0);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 18);
  EXPECT_EQ(r.right, 14);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_TRUE(Logged(checked, "BitBlt 2 2 12 12")) << testing::PrintToString(checked);
  EXPECT_TRUE(Logged(checked, "TextOut " + std::to_string(12 + 2 * frame + 3))) << testing::PrintToString(checked);
  EXPECT_TRUE(Logged(checked, "SelectObject FOCUS_BRUSH"));
  const auto unchecked = paint(1, 0);
  EXPECT_FALSE(Logged(unchecked, "BitBlt")) << testing::PrintToString(unchecked);
  EXPECT_FALSE(Logged(unchecked, "SelectObject FOCUS_BRUSH"));
  // No paint action: nothing.
  HDC dc = qv::gdi::CreateRecordingDC(10, 10);
  DRAWITEMSTRUCT none{};
  none.hDC = dc;
  box.DrawItem(&none);
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());
  DeleteDC(dc);
}

using SampleCombo = PickerTest;

TEST_F(SampleCombo, LinesOwnTheirTextsAndDrawARedMark) {
  HWND window = MakeControl("ComboBox", 300, 200, 120, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
  CKaldrovexCBox box;
  ASSERT_TRUE(box.SubclassWindow(window));
  EXPECT_EQ(box.AddLine(new CString("Thin")), 0);
  EXPECT_EQ(box.AddLine(new CString("Thick")), 1);
  EXPECT_EQ(Items(window), (std::vector<std::string>{"line", "line"}));
  MEASUREITEMSTRUCT m{};
  m.itemData = box.GetItemData(0);
  box.MeasureItem(&m);
  EXPECT_EQ(m.itemHeight, 30u);
  m.itemData = 0;
  box.MeasureItem(&m);
  EXPECT_EQ(static_cast<int>(m.itemHeight), GetOwnerDrawFixedTextHeight(window));
  HDC dc = qv::gdi::CreateRecordingDC(220, 40);
  DRAWITEMSTRUCT d = Item(window, 1, {0, 0, 200, 30});
  d.itemData = box.GetItemData(1);
  d.hDC = dc;
  box.DrawItem(&d);
  const std::vector<std::string> log = qv::gdi::RecordedCalls(dc);
  EXPECT_TRUE(Logged(log, "SetBkColor RGB(255,0,0)")) << testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "PatBlt 0 15 15 5")) << testing::PrintToString(log);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("Thick") != std::string::npos; }));
  qv::gdi::ClearRecordedCalls(dc);
  d.itemID = static_cast<UINT>(-1);
  box.DrawItem(&d);
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());
  DeleteDC(dc);
  // Deleting the items deletes their texts (the leak check of the asan build).
  box.ResetContent();
  box.DestroyWindow();
}

class AngleSpin : public TextPickerTest {
 protected:
  void SetUp() override {
    TextPickerTest::SetUp();
    AppSetActiveDrawing(app, drawing);
    edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 20, parent->m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(101)), nullptr, nullptr);
    HWND updown = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 130, 0,
                                 16, 20, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(102)), nullptr,
                                 nullptr);
    ASSERT_NE(updown, nullptr);
    ASSERT_TRUE(spin.SubclassWindow(updown));
    spin.SetRange(-720, 720);
  }
  void TearDown() override {
    spin.DestroyWindow();
    TextPickerTest::TearDown();
  }
  // One click on the upper half.
  std::string Step(const char* text) {
    SetWindowText(edit, text);
    SendMessage(spin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 2));
    SendMessage(spin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 2));
    return EditText(edit);
  }
  CMySpinButtonCtrl spin;
  HWND edit = nullptr;
};

TEST_F(AngleSpin, StepsTheDegreesAndKeepsTheFormat) {
  spin.SetBuddy(CWnd::FromHandle(edit));
  const std::string zeros(300, '0');
  struct Case {
    int system;
    std::string text, stepped;
  } cases[] = {
      {0, "45", "46"},
      {0, "45.5", "46.5"},  // whole degrees step
      {0, "45." + zeros, "46." + zeros},  // read whole
      {1, "45\xB0" "30'0\"", "46\xB0" "30'0\""},
      {4, "N 45\xB0" "00'0\" E", "N 46\xB0" "00'0\" E"},  // the bearing letters kept
  };
  for (const Case& c : cases) {
    UnitsSetAngularSystem(vars, static_cast<int16_t>(c.system));
    EXPECT_EQ(Step(c.text.c_str()), c.stepped) << c.system << " " << c.text;
  }
  // Not an angle of the bearing system: the spin steps, the result is
  // rewritten in the drawing's format.
  UnitsSetAngularSystem(vars, 4);
  double radians = 0;
  ASSERT_TRUE(DrawingStdTextToAngle(drawing, "31", &radians, 0));
  char want[64];
  ASSERT_GT(DrawingStdAngleToText(drawing, radians, want, sizeof want, 0), 0);
  EXPECT_EQ(Step("30"), want);
  EXPECT_EQ(want[0], 'N');
}

TEST_F(AngleSpin, WithoutABuddyNothingHappens) {
  spin.SetPos(10);
  SetWindowText(edit, "45");
  SendMessage(spin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 2));
  SendMessage(spin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 2));
  EXPECT_EQ(spin.GetPos() & 0xFFFF, 10);
  EXPECT_EQ(EditText(edit), "45");
}

}  // namespace
}  // namespace pickertest

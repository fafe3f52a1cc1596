// End to end: a dialog from the test program's resources holding a tab
// control, an up-down with its buddy edit, a trackbar, a tree view with an
// image list and an owner-drawn report list, driven by messages; then its
// picture (the dialog and its controls' pixel buffers put together)
// against the reference in reference/ (QV_WRITE_REFERENCES=1 writes it
// anew).  Also the registration calls and the layout
// of the notification header.
#include <cstdlib>
#include <cstring>

#include "comctl_fixture.h"
#include "win/dialog.h"
#include "win/module.h"

namespace {

// Runs one dialog of common controls from creation to a picture comparison. While the dialog is
// being created, DialogProc fills the controls on WM_INITDIALOG; afterwards it answers measure and
// draw requests and logs tab and spin notifications in the static record behind Rec(). The test
// sends input through Click, keys and direct messages, then checks that log and the controls' own
// answers. Compose finally flattens the window tree into one recording DC, and Differing compares
// the result with the stored PNG. The record must be empty before the dialog is created and is
// emptied again on teardown, after the image list it holds is destroyed.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// Shared state between the free function DialogProc, which has no fixture pointer, and the test.
// The image list is owned here: the tree only uses it, so the fixture's teardown destroys it.
struct Recorded {
  std::vector<UINT> tab_codes;
  std::vector<int> spin_positions;
  HIMAGELIST images = nullptr;
};
Recorded& Rec() {
  static Recorded r;
  return r;
}

// Five 16 by 16 images on white (the mask colour): root, fact, size,
// vectors and raster.
HIMAGELIST MakeImages() {
  // One strip of five 16-pixel cells, so pixel (x, y) of image i sits at y * 80 + i * 16 + x. Each
  // square covers 3 to 12 in both directions. Image 1 leaves out pixels where x + y divides by 3,
  // and these stay white and so become transparent.
  std::vector<uint32_t> px(80 * 16, 0xFFFFFF);
  const uint32_t colours[] = {0x808000, 0x000080, 0x008000, 0x800000, 0x800080};
  for (int i = 0; i < 5; ++i)
    for (int y = 3; y < 13; ++y)
      for (int x = 3; x < 13; ++x)
        if (i != 1 || (x + y) % 3) px[static_cast<size_t>(y * 80 + i * 16 + x)] = colours[i];
  BITMAPINFO bi{};
  // The negative height makes the rows run top-down, matching the order in which px was filled.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 80, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
  ImageList_AddMasked(l, b, RGB(255, 255, 255));
  // The list keeps its own copy of the pixels, so the bitmap can go at once.
  DeleteObject(b);
  return l;
}

// Appends after the existing siblings, so items keep the order of the calls; the test relies on
// this when it walks to "Size". Both image indexes are equal, so selecting an item does not change
// its picture.
HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text, int image) {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  in.item.pszText = const_cast<LPSTR>(text);
  in.item.iImage = in.item.iSelectedImage = image;
  return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
}

// The watch list's rows: grey cell frames and the texts of both columns.
void DrawRow(const DRAWITEMSTRUCT& d) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  HGDIOBJ old_pen = SelectObject(d.hDC, pen);
  HBRUSH brush = CreateSolidBrush((d.itemState & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  HGDIOBJ old_brush = SelectObject(d.hDC, brush);
  // Without this the text would paint its own background box over the highlight.
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, (d.itemState & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  int x = d.rcItem.left;
  for (int col = 0; col < 2; ++col) {
    const int w = static_cast<int>(SendMessage(d.hwndItem, LVM_GETCOLUMNWIDTH, col, 0));
    // Rectangle leaves out its right and bottom edges, so starting one pixel early makes
    // neighbours share a line: with a width of 110 and x = 0 the right border is at 109, and the
    // next cell, at x = 110, starts its left border at 109 too.
    Rectangle(d.hDC, x - 1, d.rcItem.top - 1, x + w, d.rcItem.bottom);
    char buf[64] = {};
    LVITEMA it{};
    it.iSubItem = col;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    // The returned length goes straight to TextOutA, so an empty cell gets only its frame. Text
    // beyond 63 characters would be cut to fit buf.
    const int n = static_cast<int>(SendMessage(d.hwndItem, LVM_GETITEMTEXT, d.itemID, reinterpret_cast<LPARAM>(&it)));
    TextOutA(d.hDC, x + 2, d.rcItem.top + 2, buf, n);
    x += w;
  }
  // The old objects go back first, because a pen or brush must not be deleted while it is selected
  // into a DC.
  SelectObject(d.hDC, old_brush);
  SelectObject(d.hDC, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

INT_PTR DialogProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG: {
      HWND tab = GetDlgItem(d, 12320);
      const char* pages[] = {"Pen", "Brush", "Text"};
      for (int i = 0; i < 3; ++i) {
        TCITEMA it{};
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<LPSTR>(pages[i]);
        SendMessage(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it));
      }
      // The up-down takes its upper limit in the low word and its lower limit in the high word.
      // With 60 above -60, the up arrow increases the value.
      SendDlgItemMessage(d, 118, UDM_SETRANGE, 0, MAKELONG(60, -60));
      SendDlgItemMessage(d, 118, UDM_SETPOS, 0, 0);
      // Here the low word is the minimum, the reverse of the up-down's order: 16 to 32.
      SendDlgItemMessage(d, 1103, TBM_SETRANGE, TRUE, MAKELONG(16, 32));
      SendDlgItemMessage(d, 1103, TBM_SETPOS, TRUE, 24);
      SendDlgItemMessage(d, 1103, TBM_SETTICFREQ, 4, 0);
      HWND tree = GetDlgItem(d, 1110);
      Rec().images = MakeImages();
      SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Rec().images));
      HTREEITEM root = AddItem(tree, TVI_ROOT, "Current work", 0);
      HTREEITEM entity = AddItem(tree, root, "Entity properties", 3);
      AddItem(tree, entity, "Number of entities: 12", 1);
      HTREEITEM size = AddItem(tree, entity, "Size", 2);
      AddItem(tree, size, "Width: 254.0 mm", 1);
      AddItem(tree, size, "Height: 127.0 mm", 1);
      HTREEITEM raster = AddItem(tree, root, "Raster properties", 4);
      AddItem(tree, raster, "File name:", 1);
      // Only the root is opened; the test opens the vector group itself.
      SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
      HWND list = GetDlgItem(d, 1019);
      const char* heads[] = {"Variable", "Value"};
      for (int i = 0; i < 2; ++i) {
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.cx = 110;
        c.pszText = const_cast<LPSTR>(heads[i]);
        SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c));
      }
      const char* rows[][2] = {{"i", "3"}, {"name$", "\"plan\""}, {"", ""}};
      for (int r = 0; r < 3; ++r) {
        LVITEMA it{};
        it.mask = LVIF_TEXT;
        it.iItem = r;
        it.pszText = const_cast<LPSTR>(rows[r][0]);
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        // The same structure now carries the second column. The row index travels in wParam, and r
        // is right because the rows were inserted in order.
        it.iSubItem = 1;
        it.pszText = const_cast<LPSTR>(rows[r][1]);
        SendMessage(list, LVM_SETITEMTEXT, r, reinterpret_cast<LPARAM>(&it));
      }
      return TRUE;
    }
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 18;
      return TRUE;
    case WM_DRAWITEM:
      if (w == 1019) DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(l);
      if (h->idFrom == 12320) Rec().tab_codes.push_back(h->code);
      // A zero answer to TCN_SELCHANGING lets the page change go ahead; a nonzero one would block
      // it and TCN_SELCHANGE would not follow.
      return FALSE;
    }
    case WM_VSCROLL:
      // Other scroll codes are dropped, so the log holds positions only. The SHORT cast keeps the
      // sign of the lower half of the range: -60 would otherwise read as 65476.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(l)) == 118 && LOWORD(w) == SB_THUMBPOSITION)
        Rec().spin_positions.push_back(static_cast<SHORT>(HIWORD(w)));
      return TRUE;
    default: return FALSE;
  }
}

// Paints the window and its children and copies them, bottom of the
// order first, into the DC at their places in the root's client area.
void Compose(HWND root, HWND h, HDC out) {
  // Any pending paint must be done before the pixels are copied.
  UpdateWindow(h);
  int32_t w = 0, ht = 0;
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w, &ht);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  ScreenToClient(root, &o);
  if (!px.empty()) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -ht, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    StretchDIBits(out, o.x, o.y, w, ht, 0, 0, w, ht, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  }
  std::vector<HWND> kids;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) kids.push_back(c);
  // GetWindow lists the topmost child first, so going backwards lets upper siblings cover lower
  // ones. A hidden child is left out with everything below it.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) Compose(root, *it, out);
}

// Counts pixels in which a colour channel is off by more than 8, each pixel once: 0xD4D0C8 against
// 0xDCD0C8 passes, against 0xDDD0C8 counts. Surplus pixels of the longer picture are ignored, so
// the caller must compare the sizes first.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > 8) {
        ++n;
        break;
      }
  return n;
}

class DialogTest : public comctltest::ComctlTest {
 protected:
  // The dialog goes before the image list its tree uses, and both before the base teardown, which
  // expects the count of live lists to be back at its starting value.
  void TearDown() override {
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
    if (Rec().images) ImageList_Destroy(Rec().images);
    Rec() = Recorded{};
    ComctlTest::TearDown();
  }
  // Takes a point in the control's client area and turns it into the screen position that the
  // injected mouse input needs.
  void Click(int id, POINT at) {
    HWND c = GetDlgItem(dialog_, id);
    ClientToScreen(c, &at);
    qv::win::MouseInput(WM_LBUTTONDOWN, at);
    Pump();
    qv::win::MouseInput(WM_LBUTTONUP, at);
    Pump();
  }
  HWND dialog_ = nullptr;
};

TEST_F(DialogTest, ADialogOfCommonControlsDrivenByMessages) {
  // Must come before the creation call, during which WM_INITDIALOG already stores the image list
  // here.
  Rec() = Recorded{};
  dialog_ = CreateDialogParam(Self(), "COMCTLDLG", nullptr, DialogProc, 0);
  ASSERT_NE(dialog_, nullptr);
  HWND edit = GetDlgItem(dialog_, 116), spin = GetDlgItem(dialog_, 118);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)), edit);
  EXPECT_EQ(comctltest::TextOf(edit), "0");

  // The third page, by a click on its tab.
  RECT r{};
  SendDlgItemMessage(dialog_, 12320, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  Click(12320, POINT{r.left + 4, r.top + 4});
  EXPECT_EQ(Rec().tab_codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(SendDlgItemMessage(dialog_, 12320, TCM_GETCURSEL, 0, 0), 2);

  // Three clicks up and one arrow key down on the obliquity.
  RECT sr{};
  GetClientRect(spin, &sr);
  for (int i = 0; i < 3; ++i) Click(118, POINT{2, 2});
  // The arrow key goes to the focused edit and reaches the up-down through its buddy link, taking
  // 3 back to 2.
  SetFocus(edit);
  qv::win::PressKey(VK_DOWN);
  qv::win::ReleaseKey(VK_DOWN);
  Pump();
  EXPECT_EQ(Rec().spin_positions, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(comctltest::TextOf(edit), "2");

  // The trackbar one page right.
  SendDlgItemMessage(dialog_, 1103, WM_KEYDOWN, VK_NEXT, 0);
  // No page size was set, so the default of a fifth of the range applies: 16 / 5 gives 3, and 24 +
  // 3 = 27.
  EXPECT_EQ(SendDlgItemMessage(dialog_, 1103, TBM_GETPOS, 0, 0), 27);

  // The tree's vector group opened and its size selected.
  HWND tree = GetDlgItem(dialog_, 1110);
  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM entity = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(entity));
  // The group's first child is the entity count; its next sibling is "Size".
  HTREEITEM size = reinterpret_cast<HTREEITEM>(SendMessage(
      tree, TVM_GETNEXTITEM, TVGN_NEXT,
      SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(entity))));
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(size));
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), size);

  // The watch list's second row, by a click.
  HWND list = GetDlgItem(dialog_, 1019);
  RECT row{};
  // The message reads left as the part of the row wanted, then overwrites the whole rectangle with
  // the answer.
  row.left = LVIR_BOUNDS;
  SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  Click(1019, POINT{row.left + 20, row.top + 4});
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  // Dropping the focus keeps focus marks out of the picture.
  SetFocus(nullptr);

  // The picture.
  RECT c{};
  GetClientRect(dialog_, &c);
  HDC out = qv::gdi::CreateRecordingDC(c.right, c.bottom);
  Compose(dialog_, dialog_, out);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> got = qv::gdi::CopyPixels(out, &w, &h);
  const std::string path = std::string(QV_TEST_SOURCE_DIR) + "/reference/comctl_dialog.png";
  int32_t rw = 0, rh = 0;
  const std::vector<uint32_t> want = qv::gdi::ReadPng(path, &rw, &rh);
  const bool same_size = !want.empty() && rw == w && rh == h;
  // One pixel in 500 may differ: a 400 by 300 picture would be allowed 240.
  const size_t allowed = static_cast<size_t>(w) * static_cast<size_t>(h) / 500;
  // Any value of the variable, even "0", turns on writing, and the comparison is then skipped.
  if (std::getenv("QV_WRITE_REFERENCES")) {
    EXPECT_TRUE(qv::gdi::SavePng(out, path));
  } else {
    ASSERT_TRUE(same_size) << path;
    EXPECT_LE(Differing(got, want), allowed) << path;
  }
  DeleteDC(out);
  // The controls painted themselves in the system colours.
  auto at = [&](int x, int y) { return got[static_cast<size_t>(y * w + x)]; };
  // This check is exact, without the picture's tolerance, and also runs when the reference is
  // being written. It reads got, a copy that outlives the DC.
  RECT tb{};
  GetWindowRect(GetDlgItem(dialog_, 1103), &tb);
  POINT tp{tb.left + 2, tb.top + 1};
  ScreenToClient(dialog_, &tp);
  EXPECT_EQ(at(tp.x, tp.y), 0xD4D0C8u);  // the trackbar's face
}

TEST(CommonControlsTest, RegistrationAndTheNotificationHeader) {
  // The classes are looked up before InitCommonControls is called here, so they have to be
  // registered without it.
  for (const char* name : {UPDOWN_CLASS, TRACKBAR_CLASS, PROGRESS_CLASS, WC_TABCONTROL, STATUSCLASSNAME,
                           TOOLBARCLASSNAME, TOOLTIPS_CLASS, WC_TREEVIEW, WC_LISTVIEW, WC_HEADER}) {
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfo(nullptr, name, &wc)) << name;
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS) << name;
  }
  InitCommonControls();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  // The structure is two DWORDs, 8 bytes, so a stated size of 4 is refused.
  icc.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&icc));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  // Pointer-sized sender and id.
  EXPECT_EQ(offsetof(NMHDR, idFrom), sizeof(void*));
  EXPECT_EQ(offsetof(NMHDR, code), 2 * sizeof(void*));
  EXPECT_EQ(sizeof(NMUPDOWN), sizeof(NMHDR) + 8);
  EXPECT_EQ(offsetof(NMTTDISPINFOA, szText), sizeof(NMHDR) + sizeof(void*));
  // The codes are unsigned, so the casts bring back their negative values: the tab codes start at
  // -550, and this one is two below.
  EXPECT_EQ(static_cast<int>(TCN_SELCHANGING), -552);
  EXPECT_EQ(static_cast<int>(NM_CLICK), -2);
}

}  // namespace

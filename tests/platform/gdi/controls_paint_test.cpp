// The standard controls painting their faces through the GDI layer: a
// table of faces read back pixel by pixel, the parent's WM_CTLCOLOR
// answer, the dialog's template font, and a dialog with every kind of
// control compared with its reference picture (QV_UPDATE_REFERENCE=1
// writes the picture anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "gdi/icon.h"
#include "win/caret.h"
#include "support/test_env.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/metrics.h"
#include "win/module.h"

namespace {

HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

uint32_t Px(HWND h, int x, int y) {
  int32_t w = 0, ht = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w, &ht);
  if (x < 0 || y < 0 || x >= w || y >= ht) return 0xFFFFFFFFu;
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// How many pixels of the window have the colour.
int Count(HWND h, uint32_t colour) {
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h);
  return static_cast<int>(std::count(px.begin(), px.end(), colour));
}

constexpr uint32_t kFace = 0xD4D0C8, kShadow = 0x808080, kDark = 0x404040, kWhite = 0xFFFFFF, kBlack = 0,
                   kHighlight = 0x0A246A;

HBRUSH g_ctlcolor = nullptr;
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC && g_ctlcolor) return reinterpret_cast<LRESULT>(g_ctlcolor);
  return DefWindowProc(h, m, w, l);
}

HWND Parent() {
  static const char* cls = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "CtlPaintParent";
    RegisterClass(&wc);
    return "CtlPaintParent";
  }();
  return CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int w, int h, DWORD ex = 0) {
  HWND c = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(100)), nullptr, nullptr);
  UpdateWindow(c);
  return c;
}

}  // namespace

TEST(ControlPaintTest, FacesShowTheirKindAndState) {
  struct Case {
    const char* name;
    const char* cls;
    const char* text;
    DWORD style;
    int w, h;
    std::function<void(HWND)> setup;
    std::function<void(HWND)> check;
  } cases[] = {
      {"push button raised", "Button", "Go", BS_PUSHBUTTON, 60, 20, nullptr,
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 0), kFace);     // the light outer edge
         EXPECT_EQ(Px(c, 1, 1), kWhite);    // the highlight inside it
         EXPECT_EQ(Px(c, 59, 19), kDark);   // the dark shadow
         EXPECT_EQ(Px(c, 58, 18), kShadow); // the shadow inside it
         EXPECT_GT(Count(c, kBlack), 10);   // the text
       }},
      {"push button pushed", "Button", "", BS_PUSHBUTTON, 60, 20,
       [](HWND c) {
         SendMessage(c, BM_SETSTATE, TRUE, 0);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 0), kShadow);
         EXPECT_EQ(Px(c, 1, 1), kDark);
         EXPECT_EQ(Px(c, 59, 19), kWhite);
       }},
      {"default push button framed", "Button", "", BS_DEFPUSHBUTTON, 60, 20, nullptr,
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 0), kBlack);
         EXPECT_EQ(Px(c, 59, 19), kBlack);
         EXPECT_EQ(Px(c, 1, 1), kFace);
       }},
      {"check box checked", "Button", "", BS_AUTOCHECKBOX, 80, 13,
       [](HWND c) {
         SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 0), kShadow);  // the box's sunken edge
         EXPECT_EQ(Px(c, 5, 7), kBlack);   // the tick
         EXPECT_EQ(Px(c, 40, 6), kFace);   // the background beside it
       }},
      {"check box unchecked", "Button", "", BS_AUTOCHECKBOX, 80, 13, nullptr,
       [](HWND c) { EXPECT_EQ(Px(c, 5, 7), kWhite); }},
      {"radio button checked", "Button", "", BS_AUTORADIOBUTTON, 80, 12,
       [](HWND c) {
         SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 5, 5), kBlack);  // the dot
         EXPECT_EQ(Px(c, 0, 0), kFace);   // outside the circle
       }},
      {"focused button dotted", "Button", "", BS_PUSHBUTTON, 60, 20,
       [](HWND c) {
         SetFocus(c);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 4, 4), kFace ^ 0xFFFFFF);  // the focus rectangle's dot
         EXPECT_EQ(Px(c, 5, 4), kFace);
       }},
      {"group box etched", "Button", "", BS_GROUPBOX, 80, 40, nullptr,
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 20), kShadow);
         EXPECT_EQ(Px(c, 1, 20), kWhite);
         EXPECT_EQ(Px(c, 40, 39), kWhite);
       }},
      {"edit white, selection highlighted", "Edit", "Select me", ES_AUTOHSCROLL, 100, 20,
       [](HWND c) {
         SetFocus(c);
         SendMessage(c, EM_SETSEL, 0, -1);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 98, 18), kWhite);
         EXPECT_GT(Count(c, kHighlight), 50);
         EXPECT_GT(Count(c, kWhite), 100);
       }},
      {"read-only edit grey", "Edit", "", ES_READONLY, 100, 20, nullptr,
       [](HWND c) { EXPECT_EQ(Px(c, 50, 10), kFace); }},
      {"static text on the face", "Static", "Label", SS_LEFT, 80, 16, nullptr,
       [](HWND c) {
         EXPECT_EQ(Px(c, 79, 15), kFace);
         EXPECT_GT(Count(c, kBlack), 10);
       }},
      {"static black frame", "Static", "", SS_BLACKFRAME, 20, 10, nullptr,
       [](HWND c) {
         EXPECT_EQ(Px(c, 0, 0), kDark);
         EXPECT_EQ(Px(c, 10, 5), kFace);
       }},
      {"list box selection", "ListBox", "", LBS_NOTIFY, 80, 60,
       [](HWND c) {
         SendMessage(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
         SendMessage(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
         SendMessage(c, LB_SETCURSEL, 1, 0);
         UpdateWindow(c);
       },
       [](HWND c) {
         RECT r;
         SendMessage(c, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
         EXPECT_EQ(Px(c, r.right - 1, r.top), kHighlight);
         EXPECT_EQ(Px(c, 79, 59), kWhite);
         EXPECT_GT(Count(c, kWhite), 2000);
       }},
      {"drop-down list face", "ComboBox", "", CBS_DROPDOWNLIST, 80, 100,
       [](HWND c) {
         SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("chosen"));
         SendMessage(c, CB_SETCURSEL, 0, 0);
         UpdateWindow(c);
       },
       [](HWND c) {
         RECT r;
         GetClientRect(c, &r);
         EXPECT_EQ(Px(c, 0, 0), kShadow);         // the sunken edge
         EXPECT_EQ(Px(c, 10, r.bottom / 2 - 3), kWhite);  // the item's background
         EXPECT_GT(Count(c, kBlack), 20);         // its text and the arrow
         EXPECT_EQ(Px(c, r.right - 3 - 8, r.bottom - 3), kDark);  // the button's own edge
       }},
      {"scroll bar thumb follows the position", "ScrollBar", "", SBS_HORZ, 100, 16,
       [](HWND c) {
         SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 99, 0};
         SetScrollInfo(c, SB_CTL, &si, TRUE);
         UpdateWindow(c);
       },
       [](HWND c) {
         EXPECT_EQ(Px(c, 30, 8), kWhite);  // the track (highlight colour)
         EXPECT_EQ(Px(c, 80, 8), kFace);   // the thumb at the end
         EXPECT_GT(Count(c, kBlack), 10);  // the arrows
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = Parent();
    HWND ctl = Child(parent, c.cls, c.text, c.style, c.w, c.h);
    ASSERT_NE(ctl, nullptr);
    if (c.setup) c.setup(ctl);
    c.check(ctl);
    DestroyWindow(parent);
  }
}

TEST(ControlPaintTest, TheParentChoosesTheBackground) {
  HWND parent = Parent();
  g_ctlcolor = GetSysColorBrush(COLOR_HIGHLIGHT);
  HWND s = Child(parent, "Static", "", SS_LEFT, 40, 10);
  HWND e = Child(parent, "Edit", "", 0, 40, 10);
  g_ctlcolor = nullptr;
  EXPECT_EQ(Px(s, 20, 5), kHighlight);
  EXPECT_EQ(Px(e, 20, 5), kHighlight);
  DestroyWindow(parent);
}

namespace {

INT_PTR EveryControlProc(HWND d, UINT m, WPARAM, LPARAM) {
  if (m != WM_INITDIALOG) return FALSE;
  CheckDlgButton(d, 11, BST_CHECKED);
  CheckDlgButton(d, 12, BST_INDETERMINATE);
  CheckDlgButton(d, 13, BST_CHECKED);
  static const uint8_t kAnd[32 * 4] = {};
  static uint8_t xor_mask[32 * 4];
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 4; ++x) xor_mask[y * 4 + x] = (y / 4 + x) % 2 ? 0xFF : 0x00;
  static HCURSOR icon = CreateCursor(nullptr, 0, 0, 32, 32, kAnd, xor_mask);
  SendDlgItemMessage(d, 24, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  SetDlgItemText(d, 32, "First line\r\nSecond line\r\nThird");
  for (const char* s : {"Alpha", "Beta", "Gamma", "Delta"}) {
    SendDlgItemMessage(d, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(d, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(d, 42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  SendDlgItemMessage(d, 40, LB_SETCURSEL, 1, 0);
  SendDlgItemMessage(d, 41, CB_SETCURSEL, 2, 0);
  SendDlgItemMessage(d, 42, CB_SETCURSEL, 0, 0);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 40, 0};
  SetScrollInfo(GetDlgItem(d, 50), SB_CTL, &si, TRUE);
  SetScrollInfo(GetDlgItem(d, 51), SB_CTL, &si, TRUE);
  SetFocus(GetDlgItem(d, 1));
  return FALSE;
}

}  // namespace

TEST(ControlPaintTest, EveryControlMatchesTheReferencePicture) {
  if (!qv::gdi::FontsAvailable()) GTEST_SKIP() << "no fonts installed";
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(100), nullptr, EveryControlProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  // The template's font reaches every control.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  struct Fonts {
    HFONT want;
    int wrong = 0, seen = 0;
  } fonts{font};
  EnumChildWindows(
      d,
      [](HWND c, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<Fonts*>(l);
        ++f->seen;
        if (reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0)) != f->want) ++f->wrong;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&fonts));
  EXPECT_EQ(fonts.seen, 24);  // the 23 controls and the combo box's edit child
  EXPECT_EQ(fonts.wrong, 0);
  LOGFONTA lf{};
  ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(lf.lfHeight, -11);

  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowTreePixels(d, &w, &h);
  ASSERT_FALSE(px.empty());
  const std::string reference = std::string(QV_TEST_SOURCE_DIR) + "/reference/every_control.png";
  if (std::getenv("QV_UPDATE_REFERENCE")) {
    ASSERT_TRUE(qv::gdi::SaveWindowTreePng(d, reference));
  }
  const std::string written = qvtest::NewTempDir("paint") + "/every_control.png";
  ASSERT_TRUE(qv::gdi::SaveWindowTreePng(d, written));
  int32_t rw = 0, rh = 0;
  std::vector<uint32_t> ref = qv::gdi::ReadPng(reference, &rw, &rh);
  ASSERT_EQ(rw, w) << reference;
  ASSERT_EQ(rh, h);
  // A few pixels may differ with the font files' versions; a changed face
  // changes thousands.
  int differ = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    auto channel = [](uint32_t a, uint32_t b, int shift) {
      return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    };
    if (channel(px[i], ref[i], 16) > 48 || channel(px[i], ref[i], 8) > 48 || channel(px[i], ref[i], 0) > 48) ++differ;
  }
  EXPECT_LE(differ, static_cast<int>(px.size() / 2000)) << "see " << written;
  DestroyWindow(d);
}

TEST(ControlPaintTest, AnOpenComboListShowsBelowTheFaceInThePicture) {
  HWND parent = Parent();
  HWND cb = Child(parent, "ComboBox", "", CBS_DROPDOWNLIST, 80, 100);
  for (const char* s : {"one", "two", "three"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  RECT face;
  GetWindowRect(cb, &face);
  const int list_top = 10 + (face.bottom - face.top);  // in the parent's picture
  auto tree_px = [&](int x, int y) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px = qv::gdi::CopyWindowTreePixels(parent, &w, &h);
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  };
  const uint32_t closed = tree_px(40, list_top + 1 + 16 + 8);
  // The parent under the list's bottom edge: a colour no item has there.
  ShowWindow(cb, SW_HIDE);
  InvalidateRect(parent, nullptr, TRUE);
  const uint32_t below = tree_px(40, list_top + 1 + 3 * 16 + 1 + 5);
  ShowWindow(cb, SW_SHOW);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // The list's border, the first item on the window colour, the chosen
  // second item in the highlight colour, then the parent again below the
  // three items.
  EXPECT_EQ(tree_px(40, list_top), kBlack);
  EXPECT_EQ(tree_px(60, list_top + 1 + 8), kWhite);
  EXPECT_EQ(tree_px(60, list_top + 1 + 16 + 8), kHighlight);
  EXPECT_NE(closed, kHighlight);
  EXPECT_EQ(tree_px(40, list_top + 1 + 3 * 16), kBlack);  // the bottom border
  EXPECT_EQ(tree_px(40, list_top + 1 + 3 * 16 + 1 + 5), below);
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(tree_px(60, list_top + 1 + 16 + 8), closed);
  DestroyWindow(parent);
}

namespace {
INT_PTR PlainProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }
}  // namespace

TEST(ControlPaintTest, PictureStaticsLoadWhatTheirTemplateTextNames) {
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(101), nullptr, PlainProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  // Bitmap 7 (5 by 3, a placeholder) by its ordinal, the icon by its name;
  // each static takes its picture's size.
  HWND bitmap = GetDlgItem(d, 26), icon = GetDlgItem(d, 27);
  ASSERT_NE(SendMessage(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  ASSERT_NE(SendMessage(icon, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  RECT r;
  GetClientRect(bitmap, &r);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 3);
  GetClientRect(icon, &r);
  EXPECT_GE(r.right, 16);  // the file's image nearest the icon size
  EXPECT_EQ(r.right, r.bottom);
  UpdateWindow(bitmap);
  EXPECT_EQ(Px(bitmap, 0, 0), kBlack);                 // the placeholder's black border
  // A disabled label is embossed: the shadow colour over the highlight, no black.
  HWND off = GetDlgItem(d, 28);
  UpdateWindow(off);
  EXPECT_GT(Count(off, kShadow), 5);
  EXPECT_GT(Count(off, kWhite), 5);
  EXPECT_EQ(Count(off, kBlack), 0);
  DestroyWindow(d);
}

TEST(ControlPaintTest, ImageButtonsShowTheirPictureInPlaceOfTheText) {
  HWND parent = Parent();
  // A 6 by 4 bitmap of one colour, centred on a 40 by 20 button.
  std::vector<uint32_t> px(24, 0x00FF00);
  HBITMAP bm = CreateBitmap(6, 4, 1, 32, px.data());
  HWND b = Child(parent, "Button", "Text", BS_PUSHBUTTON | BS_BITMAP, 40, 20);
  EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
  EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bm));
  UpdateWindow(b);
  EXPECT_EQ(Count(b, 0x00FF00), 24);
  EXPECT_EQ(Px(b, 17, 8), 0x00FF00u);
  EXPECT_EQ(Count(b, kBlack), 0);  // no text
  // The same button without BS_BITMAP shows its text.
  HWND t = Child(parent, "Button", "Text", BS_PUSHBUTTON, 40, 20);
  SendMessage(t, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm));
  UpdateWindow(t);
  EXPECT_EQ(Count(t, 0x00FF00), 0);
  EXPECT_GT(Count(t, kBlack), 5);
  // Disabled: the text embossed.
  EnableWindow(t, FALSE);
  UpdateWindow(t);
  EXPECT_EQ(Count(t, kBlack), 0);
  EXPECT_GT(Count(t, kShadow), 40);
  DestroyWindow(parent);
  DeleteObject(bm);
}

namespace {
// Whether the column x is black through the rows [top, top + rows).
bool BlackColumn(HWND h, int x, int top, int rows) {
  for (int y = top; y < top + rows; ++y)
    if (Px(h, x, y) != kBlack) return false;
  return true;
}
}  // namespace

TEST(ControlPaintTest, ASingleLineEditScrollsToKeepItsCaretInView) {
  HWND parent = Parent();
  HWND e = Child(parent, "Edit", "", ES_AUTOHSCROLL, 60, 20);
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  SetWindowText(e, text.c_str());
  SetFocus(e);
  auto caret_at = [&](size_t pos) {
    SendMessage(e, EM_SETSEL, pos, pos);
    UpdateWindow(e);
    POINT p{-1, -1};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_TRUE(BlackColumn(e, p.x, p.y, 4)) << pos;  // drawn where it is said to be
    return p.x;
  };
  const int one = caret_at(1);
  EXPECT_GT(one, 1);
  EXPECT_LT(one, 15);
  // At the end of the text, far past the 60 pixels: scrolled into view.
  const int end = caret_at(text.size());
  EXPECT_GT(end, 20);
  EXPECT_LT(end, 60);
  EXPECT_EQ(caret_at(0), 1);  // and back
  // Without the focus there is no caret.
  SetFocus(parent);
  POINT p{-1, -1};
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 0);
  UpdateWindow(e);
  EXPECT_FALSE(BlackColumn(e, 1, 0, 4));
  DestroyWindow(parent);
}

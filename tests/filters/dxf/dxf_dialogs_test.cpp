// The DXF option dialogs, driven through the modal loop's test hook: the
// import dialog's opening states, colour selection, swatches, typed and
// scrolled components (clamped with a beep, put back without recursion),
// defaults, OK and Cancel, a painted swatch with its focus rectangle; the
// export dialog's opening state, decimals, block list, defaults, OK and
// Cancel; help up the window chain; DXFSETUP without an INI file and
// through the engine's filter setup.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comctl/updown.h"
#include "dxf_dialogs.h"
#include "dxf_exports.h"
#include "dxf_options.h"
#include "dxf_test_support.h"
#include "filters/dialog_help.h"
#include "gdi/headless.h"
#include "mfc/wnd.h"
#include "support/picture.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/ui.h"
#include "win/window.h"
#include "help_windows.h"

namespace {

using filtertest::AnsweringProc;
using filtertest::g_help;
using filtertest::g_silent_asked;
using filtertest::MakeWindow;
using filtertest::SilentProc;

using Step = std::function<void(HWND)>;

// EN_CHANGE notifications that reach the dialog procedure, counted on the
// way (the dialog's procedure replaced by one that forwards to it).
int g_changes = 0;
DLGPROC g_counted = nullptr;
INT_PTR CALLBACK CountingProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && HIWORD(wp) == EN_CHANGE) ++g_changes;
  return g_counted(d, m, wp, lp);
}
void CountChanges(HWND d, DLGPROC proc) {
  g_counted = proc;
  SetWindowLongPtr(d, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&CountingProc));
}

// A folder whose INI file lists two linear units.
std::string UnitsFolder() {
  const std::string dir = qvtest::NewTempDir("dxfdialog");
  WritePrivateProfileString("LUnit_Table", "mm", "1.0", (dir + "/host.ini").c_str());
  WritePrivateProfileString("LUnit_Table", "m", "1000.0", (dir + "/host.ini").c_str());
  return dir;
}

class DxfDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = qv::win::SetDialogDriver(nullptr);
    qv::win::ClearRecorded();
    g_help.clear();
    g_silent_asked = 0;
    top_ = MakeWindow("DxfHelpTop", AnsweringProc, nullptr);
    owner_ = MakeWindow("DxfHelpOwner", SilentProc, top_);
    SetActiveWindow(owner_);
    ini_ = d_.dir + "/host.ini";
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    DestroyWindow(owner_);
    DestroyWindow(top_);
    qv::win::ClearRecorded();
  }
  // Runs DXFSETUP with the steps on the running dialog; then `end` (a
  // command id) is posted to end it.
  int32_t Run(int32_t import, const std::vector<Step>& steps, int end) {
    int runs = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      if (runs++ > 0) {
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, 0);
        return;
      }
      for (const Step& s : steps) s(d);
      PostMessage(d, WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    const int32_t r = DXFSETUP(d_.app, import);
    qv::win::SetDialogDriver(nullptr);
    EXPECT_EQ(runs, 1);
    return r;
  }
  static std::string Item(HWND d, int id) {
    char text[128] = {};
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }
  static bool On(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static int Pos(HWND d, int id) { return GetScrollPos(GetDlgItem(d, id), SB_CTL); }
  static std::string ListText(HWND d, int id, int index, bool combo = false) {
    char text[128] = {};
    SendDlgItemMessage(d, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text));
    return text;
  }
  static void Type(HWND d, int id, const char* text) { SetDlgItemText(d, id, text); }
  static void Select(HWND d, int list, int index) {
    SendDlgItemMessage(d, list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, list)));
  }
  static void Click(HWND d, int id) {
    SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
  }
  static void Scroll(HWND d, int bar, int code, int position = 0) {
    SendMessage(d, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(GetDlgItem(d, bar)));
  }
  std::string IniText() {
    std::ifstream in(ini_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Key(const char* section, const char* key) {
    char text[64] = {};
    GetPrivateProfileString(section, key, "<none>", text, sizeof text, ini_.c_str());
    return text;
  }

  dxftest::Drawing d_{UnitsFolder()};
  std::string ini_;
  HWND top_ = nullptr, owner_ = nullptr;
  qv::win::DialogDriver old_;
};

// From the defaults and from a saved INI file: the 255 numbers, the first
// colour in its scroll bars, edits and swatch, the six boxes, the units.
TEST_F(DxfDialogTest, ImportOpensFromTheDefaultsAndTheIniFile) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "defaults");
    if (saved) {
      dxf::DxfImportOptions o;
      dxf::LoadDxfImportOptions(d_.app, o, true);
      o.flags = static_cast<int16_t>(0x1 | 0x8 | 0x8000);
      o.colours.map[0] = 0x102030;
      o.units = static_cast<int32_t>(o.unit_list.size()) - 1;
      ASSERT_EQ(dxf::SaveDxfImportOptions(ini_.c_str(), o), 1);
    }
    int units = 0;
    EXPECT_EQ(Run(1,
                  {[&](HWND d) {
                    char caption[64] = {};
                    GetWindowText(d, caption, sizeof caption);
                    EXPECT_STREQ(caption, "DXF File Import");
                    EXPECT_EQ(GetWindow(d, GW_OWNER), owner_);
                    EXPECT_EQ(SendDlgItemMessage(d, 1006, LB_GETCOUNT, 0, 0), 255);
                    EXPECT_EQ(ListText(d, 1006, 0), "  1");
                    EXPECT_EQ(ListText(d, 1006, 254), "  255");
                    EXPECT_EQ(SendDlgItemMessage(d, 1006, LB_GETCURSEL, 0, 0), 0);
                    const int want[3] = {saved ? 0x30 : 255, saved ? 0x20 : 0, saved ? 0x10 : 0};
                    for (int i = 0; i < 3; ++i) {
                      EXPECT_EQ(Pos(d, 1027 + i), want[i]);
                      EXPECT_EQ(Item(d, 1024 + i), std::to_string(want[i]));
                    }
                    const bool boxes[6] = {saved, !saved, !saved, true, !saved, true};
                    const int ids[6] = {1033, 1034, 1035, 1036, 1037, 1044};
                    for (int i = 0; i < 6; ++i) EXPECT_EQ(On(d, ids[i]), boxes[i]) << ids[i];
                    units = static_cast<int>(SendDlgItemMessage(d, 1038, CB_GETCOUNT, 0, 0));
                    EXPECT_GE(units, 2);
                    EXPECT_EQ(ListText(d, 1038, 0, true), "By Drawing");
                    EXPECT_EQ(SendDlgItemMessage(d, 1038, CB_GETCURSEL, 0, 0), saved ? units - 1 : 0);
                  }},
                  IDCANCEL),
              0);
  }
}

// A number shows its colour; each of the 16 swatches gives it its palette
// colour.
TEST_F(DxfDialogTest, ImportSelectionAndSwatches) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1006, 4);  // DXF colour 5: blue
                  EXPECT_EQ(Pos(d, 1029), 255);
                  EXPECT_EQ(Item(d, 1024), "0");
                  for (int i = 0; i < 16; ++i) {
                    Click(d, 1008 + i);
                    const uint32_t want = dxf::ImportDialogOptions().colours.palette[i];
                    EXPECT_EQ(dxf::ImportDialogOptions().colours.map[4], want) << i;
                    EXPECT_EQ(Item(d, 1024), std::to_string(want & 0xFF)) << i;
                    EXPECT_EQ(Pos(d, 1029), static_cast<int>((want >> 16) & 0xFF)) << i;
                  }
                }},
                IDCANCEL),
            0);
}

// Typed components: a valid number is taken; out of range is clamped with
// one beep and the edit put right; what is not a number puts the edit
// back without a beep.  Nothing recurses: the put-back text's own change
// is valid.
TEST_F(DxfDialogTest, ImportTypedComponents) {
  // `changes`: the typed text's notification, and one more when the text
  // is put back (that one is valid and changes nothing: no recursion).
  struct Case {
    const char* typed;
    const char* shown;
    int value;
    size_t beeps;
    int changes;
  } cases[] = {
      {"77", "77", 77, 0, 1},    {"300", "255", 255, 1, 2},         {"-5", "0", 0, 1, 2},
      {"abc", "255", 255, 0, 2}, {"", "255", 255, 0, 2},            {" 12 ", " 12 ", 12, 0, 1},
      {"99999999999", "255", 255, 1, 2},                            {"+8", "+8", 8, 0, 1},
  };
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  CountChanges(d, &ImpDlgP);
                  for (int which = 0; which < 3; ++which)
                    for (const Case& c : cases) {
                      SCOPED_TRACE(std::to_string(which) + " " + c.typed);
                      Select(d, 1006, 6);  // DXF colour 7
                      const uint32_t before = dxf::ImportDialogOptions().colours.map[6];
                      qv::win::ClearRecorded();
                      // Start from 255 in the component typed into.
                      Scroll(d, 1027 + which, SB_RIGHT);
                      qv::win::ClearRecorded();
                      g_changes = 0;
                      Type(d, 1024 + which, c.typed);
                      EXPECT_EQ(g_changes, c.changes);
                      EXPECT_EQ(Item(d, 1024 + which), c.shown);
                      EXPECT_EQ(Pos(d, 1027 + which), c.value);
                      EXPECT_EQ(qv::win::RecordedBeeps().size(), c.beeps);
                      const uint32_t now = dxf::ImportDialogOptions().colours.map[6];
                      EXPECT_EQ(static_cast<int>((now >> (8 * which)) & 0xFF), c.value);
                      // The other components are kept.
                      for (int other = 0; other < 3; ++other) {
                        if (other != which) {
                          EXPECT_EQ((now >> (8 * other)) & 0xFF, (before >> (8 * other)) & 0xFF);
                        }
                      }
                    }
                }},
                IDCANCEL),
            0);
}

// The scroll bars: a line, a page, the thumb and both ends, held in 0..255.
TEST_F(DxfDialogTest, ImportScrollBars) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1006, 0);  // red 255, green 0
                  struct Move {
                    int code, position, want;
                  } moves[] = {{SB_LINERIGHT, 0, 1},   {SB_PAGERIGHT, 0, 11}, {SB_LINELEFT, 0, 10},
                               {SB_PAGELEFT, 0, 0},    {SB_LINELEFT, 0, 0},   {SB_THUMBTRACK, 200, 200},
                               {SB_THUMBPOSITION, 77, 77}, {SB_RIGHT, 0, 255}, {SB_PAGERIGHT, 0, 255},
                               {SB_LEFT, 0, 0}};
                  for (const Move& m : moves) {
                    Scroll(d, 1028, m.code, m.position);
                    EXPECT_EQ(Pos(d, 1028), m.want) << m.code;
                    EXPECT_EQ(Item(d, 1025), std::to_string(m.want)) << m.code;
                    EXPECT_EQ((dxf::ImportDialogOptions().colours.map[0] >> 8) & 0xFF,
                              static_cast<uint32_t>(m.want));
                  }
                  EXPECT_TRUE(qv::win::RecordedBeeps().empty());
                }},
                IDCANCEL),
            0);
}

// OK saves every key with OverwriteViews cleared and answers 1; Cancel
// saves nothing; "Set &Defaults" puts the defaults back first.
TEST_F(DxfDialogTest, ImportOkDefaultsAndCancel) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1006, 2);
                  Click(d, 1010);  // palette colour 3
                  CheckDlgButton(d, 1033, BST_CHECKED);
                }},
                IDCANCEL),
            0);
  EXPECT_EQ(IniText().find("ACAD_Import"), std::string::npos);
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1006, 2);
                  Click(d, 1010);
                  CheckDlgButton(d, 1033, BST_CHECKED);
                  CheckDlgButton(d, 1036, BST_UNCHECKED);
                  SendDlgItemMessage(d, 1038, CB_SETCURSEL, 1, 0);
                }},
                1032),
            1);
  EXPECT_EQ(Key("ACAD_Import", "ModelSpace"), "1");
  EXPECT_EQ(Key("ACAD_Import", "OverwriteLayers"), "0");
  EXPECT_EQ(Key("ACAD_Import", "OverwriteViews"), "0");
  EXPECT_EQ(Key("ACAD_Import", "IgnoreUnknownObjects"), "1");
  EXPECT_EQ(Key("ACAD_Import", "color3"), std::to_string(dxf::ImportDialogOptions().colours.palette[2]));
  EXPECT_NE(Key("ACAD_Import", "color256"), "<none>");
  EXPECT_NE(Key("ACAD_Import", "Units"), "By Drawing");
  // Set Defaults, then OK: the defaults are what is saved.
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1006, 9);
                  Click(d, 1030);
                  EXPECT_EQ(SendDlgItemMessage(d, 1006, LB_GETCURSEL, 0, 0), 0);
                  EXPECT_FALSE(On(d, 1033));
                  EXPECT_TRUE(On(d, 1036));
                  EXPECT_EQ(SendDlgItemMessage(d, 1038, CB_GETCURSEL, 0, 0), 0);
                  EXPECT_EQ(Item(d, 1024), "255");
                }},
                1032),
            1);
  dxf::DxfImportOptions defaults;
  dxf::LoadDxfImportOptions(d_.app, defaults, true);
  EXPECT_EQ(Key("ACAD_Import", "ModelSpace"), "0");
  EXPECT_EQ(Key("ACAD_Import", "Units"), "By Drawing");
  EXPECT_EQ(Key("ACAD_Import", "color3"), std::to_string(defaults.colours.map[2]));
}

// A swatch is painted with its palette colour inside a one-pixel margin,
// with a focus rectangle when it has the focus.
TEST_F(DxfDialogTest, SwatchPaintedWithItsFocusRectangle) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  HWND swatch = GetDlgItem(d, 1010);  // palette colour 3: 0x0000FF, red
                  ShowWindow(d, SW_SHOW);  // the driver runs before the dialog is shown
                  for (const bool focused : {false, true}) {
                    SCOPED_TRACE(focused ? "focused" : "plain");
                    SetFocus(focused ? swatch : GetDlgItem(d, 1006));
                    InvalidateRect(swatch, nullptr, TRUE);
                    UpdateWindow(swatch);
                    int32_t w = 0, h = 0;
                    const auto px = qv::gdi::CopyWindowPixels(swatch, &w, &h);
                    ASSERT_GT(w, 4);
                    ASSERT_GT(h, 4);
                    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF; };
                    EXPECT_EQ(at(w / 2, h / 2), 0xFF0000u);
                    EXPECT_EQ(at(2, h / 2), 0xFF0000u);
                    // The focus rectangle runs along the painted area's edge.
                    int differing = 0;
                    for (int x = 1; x < w - 1; ++x) differing += at(x, 1) != 0xFF0000u;
                    if (focused) {
                      EXPECT_GT(differing, 0);
                    } else {
                      EXPECT_EQ(differing, 0);
                    }
                  }
                }},
                IDCANCEL),
            0);
}

// The export dialog opens with the five make-blocks boxes disabled but
// showing their state, decimals 1 to 16, and the block list of the active
// drawing (names cut to 31 characters), none without one.
TEST_F(DxfDialogTest, ExportOpens) {
  const std::string longer(32, 'B');
  TableRecord* blocks = BlocksFromDrawing(d_.drawing);
  // An active drawing without blocks: no list.
  ASSERT_EQ(TableCount(blocks), 0);
  AppSetActiveDrawing(d_.app, d_.drawing);
  EXPECT_EQ(Run(0, {[](HWND d) { EXPECT_EQ(SendDlgItemMessage(d, 1004, LB_GETCOUNT, 0, 0), 0); }}, IDCANCEL), 0);
  BlocksAddBlock(blocks, "DOOR", GraphicNewEx(d_.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  BlocksAddBlock(blocks, longer.c_str(), GraphicNewEx(d_.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "active drawing" : "none");
    AppSetActiveDrawing(d_.app, active ? d_.drawing : nullptr);
    EXPECT_EQ(Run(0,
                  {[&](HWND d) {
                    char caption[64] = {};
                    GetWindowText(d, caption, sizeof caption);
                    EXPECT_STREQ(caption, "DXF File Export");
                    for (int id = 1039; id <= 1043; ++id) {
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                      EXPECT_TRUE(On(d, id)) << id;
                    }
                    EXPECT_FALSE(On(d, 1045));
                    EXPECT_FALSE(On(d, 1046));
                    int32_t low = 0, high = 0;
                    SendDlgItemMessage(d, 1049, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                                       reinterpret_cast<LPARAM>(&high));
                    EXPECT_EQ(low, 1);
                    EXPECT_EQ(high, 16);
                    EXPECT_EQ(Item(d, 1000), "6");
                    const LRESULT n = SendDlgItemMessage(d, 1004, LB_GETCOUNT, 0, 0);
                    if (!active) {
                      EXPECT_EQ(n, 0);
                      return;
                    }
                    ASSERT_GE(n, 3);
                    EXPECT_EQ(ListText(d, 1004, 0), "Whole Drawing");
                    bool door = false, cut = false;
                    for (int i = 1; i < n; ++i) {
                      door = door || ListText(d, 1004, i) == "DOOR";
                      cut = cut || ListText(d, 1004, i) == longer.substr(0, 31);
                    }
                    EXPECT_TRUE(door);
                    EXPECT_TRUE(cut);
                    EXPECT_EQ(SendDlgItemMessage(d, 1004, LB_GETCURSEL, 0, 0), 0);
                  }},
                  IDCANCEL),
              0);
  }
  AppSetActiveDrawing(d_.app, nullptr);
}

// Decimals 1 to 16 are taken, anything else puts the decimals back; the
// list's selection, the defaults, OK (answering 1) and Cancel.
TEST_F(DxfDialogTest, ExportDecimalsListDefaultsOkAndCancel) {
  AppSetActiveDrawing(d_.app, d_.drawing);
  BlocksAddBlock(BlocksFromDrawing(d_.drawing), "DOOR", GraphicNewEx(d_.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  struct Case {
    const char* typed;
    const char* shown;
    int decimals;
  } cases[] = {{"12", "12", 12}, {"0", "12", 12},  {"17", "12", 12}, {"abc", "12", 12},
               {"", "12", 12},   {"1", "1", 1},    {"16", "16", 16}, {"-3", "16", 16},
               {"4294967297", "16", 16}};
  EXPECT_EQ(Run(0,
                {[&](HWND d) {
                  CountChanges(d, &ExpDlgP);
                  for (const Case& c : cases) {
                    g_changes = 0;
                    qv::win::ClearRecorded();
                    Type(d, 1000, c.typed);
                    // One notification when taken, two when put back.
                    EXPECT_EQ(g_changes, std::string(c.typed) == c.shown ? 1 : 2) << c.typed;
                    EXPECT_TRUE(qv::win::RecordedBeeps().empty()) << c.typed;
                    EXPECT_EQ(Item(d, 1000), c.shown) << c.typed;
                    EXPECT_EQ(dxf::ExportDialogOptions().decimals, c.decimals) << c.typed;
                  }
                  Select(d, 1004, 1);
                  EXPECT_EQ(dxf::ExportDialogOptions().block, 1);
                  CheckDlgButton(d, 1045, BST_CHECKED);
                  CheckDlgButton(d, 1046, BST_CHECKED);
                }},
                IDCANCEL),
            0);
  EXPECT_EQ(IniText().find("ACAD_Export"), std::string::npos);
  EXPECT_EQ(Run(0,
                {[&](HWND d) {
                  Type(d, 1000, "16");
                  Select(d, 1004, 1);
                  CheckDlgButton(d, 1045, BST_CHECKED);
                  CheckDlgButton(d, 1046, BST_CHECKED);
                }},
                IDOK),
            1);
  EXPECT_EQ(Key("ACAD_Export", "Decimal"), "16");
  EXPECT_EQ(Key("ACAD_Export", "Unblock"), "1");
  EXPECT_EQ(Key("ACAD_Export", "ExplodeText"), "1");
  EXPECT_EQ(Key("ACAD_Export", "MB_Groups"), "1");
  EXPECT_EQ(Key("ACAD_Export", "Block"), "1");
  // Reopened: 16 decimals read back as 6; "S&etting Default" gives the
  // defaults.
  EXPECT_EQ(Run(0,
                {[&](HWND d) {
                  EXPECT_EQ(Item(d, 1000), "6");
                  EXPECT_TRUE(On(d, 1045));
                  EXPECT_EQ(SendDlgItemMessage(d, 1004, LB_GETCURSEL, 0, 0), 1);
                  Click(d, 1005);
                  EXPECT_FALSE(On(d, 1045));
                  EXPECT_FALSE(On(d, 1046));
                  EXPECT_EQ(Item(d, 1000), "6");
                  EXPECT_EQ(SendDlgItemMessage(d, 1004, LB_GETCURSEL, 0, 0), 0);
                }},
                IDCANCEL),
            0);
  AppSetActiveDrawing(d_.app, nullptr);
}

// The Help button and F1 walk up from the dialog with its context and stop
// at the first window that answers.
TEST_F(DxfDialogTest, HelpWalksUpTheChain) {
  for (const int import : {1, 0}) {
    SCOPED_TRACE(import);
    g_help.clear();
    g_silent_asked = 0;
    EXPECT_EQ(Run(import,
                  {[&](HWND d) {
                    Click(d, 9);
                    SendMessage(d, WM_HELP, 0, 0);
                  }},
                  IDCANCEL),
              0);
    const LPARAM context = import ? 0x24800 : 0x24810;
    EXPECT_EQ(g_help, (std::vector<LPARAM>{context, context}));
    EXPECT_EQ(g_silent_asked, 2);  // the owner that does not answer is asked first
  }
}

// The next window for help: a class-library window's recorded owner, else
// its parent; another window's parent when it is a child, else its owner.
TEST(DxfHelpTarget, NextHelpTarget) {
  HWND top = MakeWindow("DxfNextTop", SilentProc, nullptr);
  HWND owned = MakeWindow("DxfNextOwned", SilentProc, top);
  HWND child = CreateWindowEx(0, "DxfNextTop", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owned, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(qv::filters::NextHelpTarget(child), owned);
  EXPECT_EQ(qv::filters::NextHelpTarget(owned), top);
  EXPECT_EQ(qv::filters::NextHelpTarget(top), nullptr);
  EXPECT_EQ(qv::filters::NextHelpTarget(nullptr), nullptr);
  CWnd known;
  ASSERT_TRUE(known.Attach(child));
  EXPECT_EQ(qv::filters::NextHelpTarget(child), owned);  // no owner recorded: its parent
  known.Detach();
  DestroyWindow(top);
}

// Without an INI file nothing is shown and the answer is 0; the engine's
// filter setup reaches the plug-in's DXFSETUP in both directions.
TEST_F(DxfDialogTest, WithoutAnIniFileAndThroughTheEngine) {
  AppRecord* bare = AppNewEx(nullptr, nullptr, nullptr, nullptr, "dxf", 0, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  bool shown = false;
  qv::win::SetDialogDriver([&](HWND d) {
    shown = true;
    EndDialog(d, 0);
  });
  char name[260] = {};
  AppGetINIFileName(bare, name, sizeof name);
  ASSERT_EQ(std::string(name), "");
  EXPECT_EQ(DXFSETUP(bare, 1), 0);
  EXPECT_EQ(DXFSETUP(bare, 0), 0);
  EXPECT_FALSE(shown);
  EXPECT_EQ(DXFSETUP(nullptr, 1), 0);
  qv::win::SetDialogDriver(nullptr);
  AppDispose(&bare);
  for (const int read : {1, 0}) {
    SCOPED_TRACE(read);
    std::string caption;
    qv::win::SetDialogDriver([&](HWND d) {
      char text[64] = {};
      GetWindowText(d, text, sizeof text);
      caption = text;
      PostMessage(d, WM_COMMAND, read ? 1032 : IDOK, 0);
    });
    EXPECT_EQ(AppSetupFilter(d_.app, read, "DXF"), 1);
    qv::win::SetDialogDriver(nullptr);
    EXPECT_EQ(caption, read ? "DXF File Import" : "DXF File Export");
  }
}

// Both dialogs as a screen shows them (frame, caption, every control),
// against pictures looked at once and kept (tests/filters/dxf/pictures).
TEST_F(DxfDialogTest, DialogPictures) {
  AppSetActiveDrawing(d_.app, d_.drawing);
  BlocksAddBlock(BlocksFromDrawing(d_.drawing), "DOOR", GraphicNewEx(d_.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  for (const int import : {1, 0}) {
    SCOPED_TRACE(import);
    EXPECT_EQ(Run(import,
                  {[&](HWND d) {
                    ShowWindow(d, SW_SHOW);
                    if (import) Select(d, 1006, 2);
                    int32_t w = 0, h = 0;
                    const auto got = qv::gdi::CopyWindowTreePixels(d, &w, &h);
                    const std::string path = std::string(QV_TEST_SOURCE_DIR) + "/pictures/" +
                                             (import ? "import_dialog.png" : "export_dialog.png");
                    qvtest::ExpectPicture(got, w, h, path, [d](const std::string& p) {
                      return qv::gdi::SaveWindowTreePng(d, p) != 0;
                    });
                  }},
                  IDCANCEL),
              0);
  }
  AppSetActiveDrawing(d_.app, nullptr);
}

}  // namespace

// The metafile option dialogs, driven through the modal loop's test hook:
// the opening states from the INI file, the custom and size controls'
// enabling, the checks of OK with their message boxes and put-back values,
// "Set &Defaults", Cancel, help up the owners, the keys written in order,
// and WMFSETUP's answers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "comctl/updown.h"
#include "mfc/wnd.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/ui.h"
#include "win/window.h"
#include "wmf_dialogs.h"
#include "wmf_exports.h"
#include "wmf_test_support.h"

namespace {

using namespace wmf;

// Holds the lParam of the last WM_COMMANDHELP. It is global because a window procedure is a plain
// function without access to the fixture; the tests set it to 0 before they ask for help.
LPARAM g_help = 0;
LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMANDHELP) {
    g_help = lp;
    // A non-zero answer marks the help request as handled.
    return 1;
  }
  return DefWindowProc(w, m, wp, lp);
}

// Gives each test an owner window, a drawing with its INI file and a driver slot that is restored
// afterwards. A test writes the INI keys, lets Run play its steps against the modal dialog and
// then reads the INI file back.
class WmfDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The call hands back the driver that was set before, which TearDown puts back.
    old_ = qv::win::SetDialogDriver(nullptr);
    qv::win::ClearRecorded();
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "WmfDialogOwner";
    // The result is not looked at: nothing unregisters the class, so a later test in the same
    // process finds it already there.
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "WmfDialogOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    // Done before any set-up runs; the help tests expect the dialog's WM_COMMANDHELP to arrive in
    // this window's procedure.
    SetActiveWindow(owner_);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    DestroyWindow(owner_);
  }
  void Ini(const char* section, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [k, v] : keys) WritePrivateProfileString(section, k, v, d_.ini.c_str());
  }
  // Returns the whole file with bare LF line ends, so that a test can search for several keys as
  // one string. A match then proves their order and that nothing stands between them.
  std::string IniText() {
    std::ifstream in(d_.ini);
    std::stringstream s;
    s << in.rdbuf();
    std::string text;
    for (char c : s.str())
      if (c != '\r') text += c;  // lines end in CR LF
    return text;
  }
  // Runs the set-up once; each step sees the dialog, the last one's
  // command (posted) should end it.
  int32_t Run(int32_t import, const std::vector<std::function<WPARAM(HWND)>>& steps) {
    // WMFSETUP does not return until the dialog ends, so the hook is the way to act on it. Each
    // call of the hook runs the next step and posts the command that the step returns; the dialog
    // handles it after the hook has returned.
    size_t at = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      // A dialog that outlives its steps would keep the modal loop running for ever, so it is
      // cancelled and the test fails.
      if (at >= steps.size()) {
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, IDCANCEL);
        return;
      }
      const WPARAM command = steps[at++](d);
      PostMessage(d, WM_COMMAND, command, 0);
    });
    const int32_t r = WMFSETUP(d_.app, import);
    // The hook refers to the locals `at` and `steps` and must not stay set once this method
    // returns.
    qv::win::SetDialogDriver(nullptr);
    // Also catches a dialog that closed too early and left steps unplayed.
    EXPECT_EQ(at, steps.size());
    return r;
  }
  static std::string Item(HWND d, int id) {
    char text[64] = {};
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }
  static bool On(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }

  wmftest::Drawing d_;
  HWND owner_ = nullptr;
  qv::win::DialogDriver old_;
};

TEST_F(WmfDialogTest, ImportOpensFromTheIniFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    // The box 1001 is the reverse of LoadPalette: a stored 1 opens it unchecked. Without
    // InsertToExtents the stored LoadPalette has no effect and the box opens checked.
    bool no_palette;
    // The radio buttons follow InsertToExtents from 1004 on, so 2 selects 1006 and 3 selects 1007.
    int radio;
    // The values keep their low 16 bits: 65536 becomes 0 and 70000 becomes 4464. Top and left show
    // them signed, height and width unsigned, so a missing key's -1 appears as 65535 in the sizes.
    std::string top, left, height, width;
  };
  const Case cases[] = {
      {"nothing: all zero", {}, true, 1004, "0", "0", "0", "0"},
      {"no InsertToExtents: all zero", {{"LoadPalette", "1"}, {"Top", "5"}}, true, 1004, "0", "0", "0", "0"},
      {"custom keys missing: -1", {{"LoadPalette", "1"}, {"InsertToExtents", "3"}}, false, 1007, "-1", "-1", "65535",
       "65535"},
      {"values beyond 16 bits", {{"LoadPalette", "0"}, {"InsertToExtents", "2"}, {"Top", "65536"}, {"Left", "-7"},
        {"Height", "70000"}, {"Width", "+9"}}, true, 1006, "0", "-7", "4464", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null key removes the whole section, so no case inherits keys from the one before.
    WritePrivateProfileString("WMF_Import", nullptr, nullptr, d_.ini.c_str());
    for (const auto& [k, v] : c.keys) WritePrivateProfileString("WMF_Import", k, v, d_.ini.c_str());
    EXPECT_EQ(Run(1, {[&](HWND d) {
                char caption[64] = {};
                GetWindowText(d, caption, sizeof caption);
                EXPECT_STREQ(caption, "WMF File Import");
                EXPECT_EQ(On(d, 1001), c.no_palette);
                for (int id = 1004; id <= 1007; ++id) EXPECT_EQ(On(d, id), id == c.radio) << id;
                EXPECT_EQ(Item(d, 1017), c.top);
                EXPECT_EQ(Item(d, 1018), c.left);
                EXPECT_EQ(Item(d, 1011), c.height);
                EXPECT_EQ(Item(d, 1012), c.width);
                // The edits and the controls that belong to them are enabled together, and just
                // for the custom choice 1007.
                for (int id : {1017, 1018, 1011, 1012, 1023, 1024, 1025, 1026, 65530, 65529, 65533, 65531})
                  EXPECT_EQ(Enabled(d, id), c.radio == 1007) << id;
                int lower = 0, upper = 0;
                SendDlgItemMessage(d, 1023, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                                   reinterpret_cast<LPARAM>(&upper));
                EXPECT_EQ(lower, -32767);
                EXPECT_EQ(upper, 32767);
                SendDlgItemMessage(d, 1025, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                                   reinterpret_cast<LPARAM>(&upper));
                // A size cannot be negative, so its range starts at 0, unlike the coordinate's
                // range above.
                EXPECT_EQ(lower, 0);
                return static_cast<WPARAM>(IDCANCEL);
              }}),
              0);
  }
}

TEST_F(WmfDialogTest, ImportOkChecksTheCustomEditsInOrder) {
  struct Case {
    const char* what;
    std::string top, left, height, width;
    int failing;  // the edit put back, 0 when all pass
    const char* caption;
    const char* text;
    const char* put_back;
  };
  const Case cases[] = {
      {"top not a number", "x", "2", "3", "4", 1017, "Coordinate of Lower-Left Corner", "Insert correct value", "0"},
      {"left empty", "1", "", "3", "4", 1018, "Coordinate of Lower-Left Corner", "Insert correct value", "0"},
      {"height empty", "1", "2", "", "4", 1011, "The Value of Height", "Must be more then 0", "1"},
      {"height 0", "1", "2", "0", "4", 1011, "The Value of Height", "Must be more then 0", "1"},
      {"width signed", "1", "2", "3", "-4", 1012, "The Value of Width", "Must be more then 0", "1"},
      {"all pass", "-1", "2", "3", "4", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrivateProfileString("WMF_Import", nullptr, nullptr, d_.ini.c_str());
    qv::win::ClearRecorded();
    std::vector<std::function<WPARAM(HWND)>> steps = {[&](HWND d) {
      // CheckDlgButton changes one button and does not clear the rest of its group, so the old
      // choice is unchecked by hand.
      CheckDlgButton(d, 1004, BST_UNCHECKED);
      CheckDlgButton(d, 1007, BST_CHECKED);
      // CheckDlgButton sends no notification either. This command stands in for the click and
      // makes the dialog enable its custom edits.
      SendMessage(d, WM_COMMAND, 1007, 0);
      EXPECT_TRUE(Enabled(d, 1017));
      SetDlgItemText(d, 1017, c.top.c_str());
      SetDlgItemText(d, 1018, c.left.c_str());
      SetDlgItemText(d, 1011, c.height.c_str());
      SetDlgItemText(d, 1012, c.width.c_str());
      return static_cast<WPARAM>(IDOK);
    }};
    // Just a refused OK leaves the dialog open for a second step. By then the bad edit has its
    // replacement value, and the stored setting is still 0 although 1007 was chosen.
    if (c.failing) steps.push_back([&](HWND d) {
      EXPECT_EQ(Item(d, c.failing), c.put_back);
      EXPECT_EQ(ImportStore().insert_to_extents, 0);
      return static_cast<WPARAM>(IDCANCEL);
    });
    // WMFSETUP answers 1 when OK was accepted and 0 after Cancel.
    EXPECT_EQ(Run(1, steps), c.failing ? 0 : 1);
    const auto& boxes = qv::win::RecordedMessageBoxes();
    if (c.failing) {
      // One box, although OK has four edits to check: the edits other than the failing one hold
      // accepted values.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, c.caption);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(IniText().find("WMF_Import"), std::string::npos);  // Cancel wrote nothing
    } else {
      EXPECT_TRUE(boxes.empty());
      // The six keys in order.
      const std::string ini = IniText();
      EXPECT_NE(ini.find("LoadPalette=0\nInsertToExtents=3\nTop=-1\nLeft=2\nHeight=3\nWidth=4"), std::string::npos)
          << "[" << ini << "]";
    }
  }
}

TEST_F(WmfDialogTest, ImportDefaultsAndHelp) {
  Ini("WMF_Import", {{"LoadPalette", "1"}, {"InsertToExtents", "3"}, {"Top", "5"}, {"Left", "6"}, {"Height", "7"},
                     {"Width", "8"}});
  g_help = 0;
  EXPECT_EQ(Run(1, {[&](HWND d) {
                      // Sent and not posted, so the help request has reached the owner by the time
                      // the next line reads g_help.
                      SendMessage(d, WM_COMMAND, 9, 0);
                      EXPECT_EQ(g_help, 149536);
                      g_help = 0;
                      // F1 through the dialog's keyboard handling.
                      PostMessage(GetFocus() ? GetFocus() : d, WM_KEYDOWN, VK_F1, 0);
                      // This command does not end the dialog; it gives the loop a turn in which
                      // the posted F1 is handled.
                      return static_cast<WPARAM>(0xFFFF);
                    },
                    [&](HWND) {
                      EXPECT_EQ(g_help, 149536);
                      // Presses the import dialog's button for the defaults, whose effect the next
                      // step checks.
                      return static_cast<WPARAM>(1009);
                    },
                    [&](HWND d) {
                      EXPECT_TRUE(On(d, 1001));
                      EXPECT_TRUE(On(d, 1004));
                      EXPECT_FALSE(On(d, 1007));
                      EXPECT_EQ(Item(d, 1017), "0");
                      EXPECT_FALSE(Enabled(d, 1017));
                      // Nothing written before OK.
                      char top[8] = {};
                      // Reads the file while the dialog is still open: the defaults are in the
                      // controls, but the key keeps its old 5 until OK.
                      GetPrivateProfileString("WMF_Import", "Top", "", top, sizeof top, d_.ini.c_str());
                      EXPECT_STREQ(top, "5");
                      return static_cast<WPARAM>(IDOK);
                    }}),
            1);
  EXPECT_NE(IniText().find("LoadPalette=0\nInsertToExtents=0\nTop=0\nLeft=0\nHeight=0\nWidth=0"), std::string::npos);
}

TEST_F(WmfDialogTest, ExportOpeningChecksDefaultsAndMaximum) {
  // Both sizes lie outside 50 to 8000 on purpose, so the dialog has to open with 50 and 8000.
  Ini("WMF_Export", {{"AllView", "1"}, {"MaxResolution", "0"}, {"Height", "20"}, {"Width", "9000"}});
  // One refused OK: the two sizes typed, the edit that is put back, and the message. Text that is
  // not a number counts as too large here and becomes 8000, whereas the import dialog replaces a
  // bad size with 1.
  struct Check {
    const char* what;
    std::string height, width;
    int failing;
    const char* caption;
    const char* text;
    const char* put_back;
  };
  const Check checks[] = {
      {"height 20", "20", "400", 1011, "The Value of Height", "Must be more then 50", "50"},
      {"height 9000", "9000", "400", 1011, "The Value of Height", "Must be less then 8000", "8000"},
      {"width not a number", "400", "x", 1012, "The Value of Width", "Must be less then 8000", "8000"},
      {"width 49", "400", "49", 1012, "The Value of Width", "Must be more then 50", "50"},
  };
  std::vector<std::function<WPARAM(HWND)>> steps = {[&](HWND d) {
    char caption[64] = {};
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "WMF File Export");
    EXPECT_TRUE(On(d, 1003));
    EXPECT_FALSE(On(d, 1010));
    // Clamped at opening.
    EXPECT_EQ(Item(d, 1011), "50");
    EXPECT_EQ(Item(d, 1012), "8000");
    EXPECT_TRUE(Enabled(d, 1011));
    // Maximum resolution on and off.
    CheckDlgButton(d, 1010, BST_CHECKED);
    SendMessage(d, WM_COMMAND, 1010, 0);
    // Ticking the maximum fills in 8000 and locks the edits; unticking unlocks them again.
    EXPECT_EQ(Item(d, 1011), "8000");
    EXPECT_FALSE(Enabled(d, 1011));
    EXPECT_FALSE(Enabled(d, 1026));
    CheckDlgButton(d, 1010, BST_UNCHECKED);
    SendMessage(d, WM_COMMAND, 1010, 0);
    EXPECT_TRUE(Enabled(d, 1011));
    g_help = 0;
    SendMessage(d, WM_COMMAND, 9, 0);
    EXPECT_EQ(g_help, 149552);
    // Leaves through the export dialog's button for the defaults, which the next step finds as 400
    // by 400 with 1002 selected.
    return static_cast<WPARAM>(1008);
  }};
  steps.push_back([&](HWND d) {
    EXPECT_TRUE(On(d, 1002));
    EXPECT_EQ(Item(d, 1011), "400");
    EXPECT_EQ(Item(d, 1012), "400");
    // The first bad pair is typed here, but its message box can be examined no sooner than the
    // next step, after the posted OK was handled.
    SetDlgItemText(d, 1011, checks[0].height.c_str());
    SetDlgItemText(d, 1012, checks[0].width.c_str());
    return static_cast<WPARAM>(IDOK);
  });
  // Step i checks the outcome of pair i and then types pair i + 1. The last one types 300 by 200,
  // which passes and closes the dialog.
  for (size_t i = 0; i < 4; ++i) {
    // The index is captured by value because the steps run inside Run, after this loop has ended;
    // the table outlives them and can be captured by reference.
    steps.push_back([&, i](HWND d) {
      SCOPED_TRACE(checks[i].what);
      const auto& boxes = qv::win::RecordedMessageBoxes();
      // ASSERT_EQ would not compile here, as it returns without a value from a lambda that has to
      // return one. The test for an empty list below guards back() instead.
      EXPECT_EQ(boxes.size(), 1u);
      if (!boxes.empty()) {
        EXPECT_EQ(boxes.back().caption, checks[i].caption);
        EXPECT_EQ(boxes.back().text, checks[i].text);
      }
      EXPECT_EQ(Item(d, checks[i].failing), checks[i].put_back);
      // Without this the boxes would add up and the next step would not find exactly one.
      qv::win::ClearRecorded();
      if (i + 1 < 4) {
        SetDlgItemText(d, 1011, checks[i + 1].height.c_str());
        SetDlgItemText(d, 1012, checks[i + 1].width.c_str());
        return static_cast<WPARAM>(IDOK);
      }
      SetDlgItemText(d, 1011, "300");
      SetDlgItemText(d, 1012, "200");
      return static_cast<WPARAM>(IDOK);
    });
  }
  EXPECT_EQ(Run(0, steps), 1);
  EXPECT_NE(IniText().find("AllView=0\nMaxResolution=0\nHeight=300\nWidth=200"), std::string::npos) << IniText();
  // With the maximum resolution OK writes 8000 by 8000 unchecked.
  EXPECT_EQ(Run(0, {[&](HWND d) {
              CheckDlgButton(d, 1010, BST_CHECKED);
              // This would be refused as a height if OK read the edits. With the maximum ticked it
              // is ignored and 8000 is written.
              SetDlgItemText(d, 1011, "x");
              return static_cast<WPARAM>(IDOK);
            }}),
            1);
  EXPECT_NE(IniText().find("AllView=0\nMaxResolution=1\nHeight=8000\nWidth=8000"), std::string::npos) << IniText();
  // Cancel writes nothing.
  const std::string before = IniText();
  EXPECT_EQ(Run(0, {[&](HWND d) {
              // Changes a setting first, so that a Cancel that did write would show up as a
              // different MaxResolution.
              CheckDlgButton(d, 1010, BST_UNCHECKED);
              return static_cast<WPARAM>(IDCANCEL);
            }}),
            0);
  EXPECT_EQ(IniText(), before);
}

TEST_F(WmfDialogTest, SetupWithoutAnIniFileShowsNoDialog) {
  AppRecord* bare = AppNewEx(nullptr, nullptr, "", nullptr, "wmf", 0, nullptr, nullptr);
  bool shown = false;
  // Closes any dialog at once, so a wrong one makes the check of `shown` fail and does not hang
  // the test.
  qv::win::SetDialogDriver([&](HWND d) {
    shown = true;
    EndDialog(d, IDOK);
  });
  EXPECT_EQ(WMFSETUP(bare, 1), 0);
  // A null application is answered in the same way, with 0 and no dialog.
  EXPECT_EQ(WMFSETUP(nullptr, 0), 0);
  EXPECT_FALSE(shown);
  // The hook refers to the local `shown`, so it is removed before the test ends.
  qv::win::SetDialogDriver(nullptr);
  if (bare) AppDispose(&bare);
}

}  // namespace

// The MDL option dialogs driven through the modal loop's test hook: the
// opening states from the INI file (values of an earlier set-up kept for
// keys absent), OK and Cancel with MDLSETUP's answers, the keys written,
// help up the window chain, and no dialog without an INI file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "mfc/wnd.h"
#include "help_windows.h"
#include "mdl_dialogs.h"
#include "mdl_exports.h"
#include "mdl_test_support.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

using filtertest::g_help;
using filtertest::g_silent_asked;

// Each test drives real modal dialogs through a driver, a callback that gets the dialog's window
// while the modal loop runs. The driver is a process-wide setting, so the fixture puts the
// previous one back at the end, and the INI file belongs to the fixture's own drawing.
class MdlDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = qv::win::SetDialogDriver(nullptr);
    qv::win::ClearRecorded();
    g_help.clear();
    g_silent_asked = 0;
    // Two windows form the help chain: the owner's procedure stays silent and the top one answers.
    // The owner is made active before any dialog opens, so that a help request passes it first.
    top_ = filtertest::MakeWindow("MdlHelpTop", filtertest::AnsweringProc, nullptr);
    owner_ = filtertest::MakeWindow("MdlHelpOwner", filtertest::SilentProc, top_);
    SetActiveWindow(owner_);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    // The owner was made on top of top_, so it goes first; destroying top_ first could take the
    // owner with it and leave a dead handle here.
    DestroyWindow(owner_);
    DestroyWindow(top_);
  }
  void Keys(const char* section, std::initializer_list<std::pair<const char*, const char*>> keys) {
    // A null key name removes the whole section, so afterwards it holds exactly the listed keys
    // and nothing from an earlier run.
    WritePrivateProfileString(section, nullptr, nullptr, d_.ini.c_str());
    for (const auto& [k, v] : keys) WritePrivateProfileString(section, k, v, d_.ini.c_str());
  }
  std::string Key(const char* section, const char* key) {
    char text[32] = {};
    // The default text tells an absent key from one that is present but empty, which would come
    // back as "".
    GetPrivateProfileString(section, key, "<none>", text, sizeof text, d_.ini.c_str());
    return text;
  }
  // Runs MDLSETUP; the step sees the dialog and answers the command that ends it.
  int32_t Run(int32_t import, const std::function<WPARAM(HWND)>& step) {
    // Counts the driver's calls. A further call cancels the dialog instead of hanging the test,
    // and the check for exactly 1 also fails when no dialog appeared.
    int seen = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      if (seen++ > 0) {
        EndDialog(d, IDCANCEL);
        return;
      }
      // The step runs at once, while the dialog still shows its opening state. Its command is
      // posted, so the dialog handles it in its own loop after the driver has returned.
      PostMessage(d, WM_COMMAND, step(d), 0);
    });
    const int32_t r = MDLSETUP(d_.app, import);
    // The driver refers to locals of this call by reference, so it must be gone before they are.
    qv::win::SetDialogDriver(nullptr);
    EXPECT_EQ(seen, 1);
    return r;
  }
  static bool On(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static std::string Caption(HWND d) {
    char caption[64] = {};
    GetWindowText(d, caption, sizeof caption);
    return caption;
  }

  mdltest::Drawing d_;
  HWND top_ = nullptr, owner_ = nullptr;
  qv::win::DialogDriver old_;
};

TEST_F(MdlDialogTest, ImportOpensFromTheIniFileAndOkWritesBothKeys) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    // The ids 1002 to 1004 stand for the views 0 to 2, so the key written is the id less 1002:
    // picking 1004 writes "2".
    int radio;  // checked on opening
    bool box;
    int pick;   // the radio button checked before OK
    bool pick_box;
  };
  // The order matters, because rows three and four open with what the row before confirmed. Row
  // two picks 1002 with the box on, which row three shows without any keys. Row three picks 1003
  // with the box on, and row four opens so although its box key is "0": with an empty
  // AdjustViewpoint the box key is not read.
  const Case cases[] = {
      {{{"AdjustViewpoint", "1"}, {"CreatModSpaceView", "1"}}, 1003, true, 1004, false},
      {{{"AdjustViewpoint", "2"}, {"CreatModSpaceView", "0"}}, 1004, false, 1002, true},
      // Absent keys keep what the last set-up had (view 0, box on).
      {{}, 1002, true, 1003, true},
      {{{"AdjustViewpoint", ""}, {"CreatModSpaceView", "0"}}, 1003, true, 1002, false},
  };
  for (const Case& c : cases) {
    WritePrivateProfileString("MDL_Import", nullptr, nullptr, d_.ini.c_str());
    for (const auto& [k, v] : c.keys) WritePrivateProfileString("MDL_Import", k, v, d_.ini.c_str());
    EXPECT_EQ(Run(1,
                  [&](HWND d) {
                    EXPECT_EQ(Caption(d), "MDL File Import");
                    for (int id = 1002; id <= 1004; ++id) EXPECT_EQ(On(d, id), id == c.radio) << id;
                    EXPECT_EQ(On(d, 1001), c.box);
                    // CheckDlgButton changes one button and leaves its neighbours alone, so every
                    // radio button is set or cleared explicitly to leave just one checked.
                    for (int id = 1002; id <= 1004; ++id) CheckDlgButton(d, id, id == c.pick ? BST_CHECKED : 0);
                    CheckDlgButton(d, 1001, c.pick_box ? BST_CHECKED : BST_UNCHECKED);
                    return static_cast<WPARAM>(IDOK);
                  }),
              1);
    EXPECT_EQ(Key("MDL_Import", "AdjustViewpoint"), std::to_string(c.pick - 1002));
    EXPECT_EQ(Key("MDL_Import", "CreatModSpaceView"), c.pick_box ? "1" : "0");
  }
}

// The value 7 matches none of the three views, so no radio button is checked. OK then still
// answers 1 but leaves 7 in place and does not create the box key either. Cancel answers 0 and
// drops a changed choice, for both import and export.
TEST_F(MdlDialogTest, CancelWritesNothingAndOkWithoutAViewWritesNothing) {
  Keys("MDL_Import", {{"AdjustViewpoint", "7"}});
  EXPECT_EQ(Run(1,
                [&](HWND d) {
                  for (int id = 1002; id <= 1004; ++id) EXPECT_FALSE(On(d, id)) << id;
                  return static_cast<WPARAM>(IDOK);
                }),
            1);
  EXPECT_EQ(Key("MDL_Import", "AdjustViewpoint"), "7");
  EXPECT_EQ(Key("MDL_Import", "CreatModSpaceView"), "<none>");
  EXPECT_EQ(Run(1,
                [&](HWND d) {
                  CheckDlgButton(d, 1003, BST_CHECKED);
                  return static_cast<WPARAM>(IDCANCEL);
                }),
            0);
  EXPECT_EQ(Key("MDL_Import", "AdjustViewpoint"), "7");
  Keys("MDL_Export", {{"ExplodeText", "1"}});
  EXPECT_EQ(Run(0,
                [&](HWND d) {
                  CheckDlgButton(d, 1005, BST_UNCHECKED);
                  return static_cast<WPARAM>(IDCANCEL);
                }),
            0);
  EXPECT_EQ(Key("MDL_Export", "ExplodeText"), "1");
}

TEST_F(MdlDialogTest, ExportOpensFromTheIniFileAndOkWritesExplodeText) {
  for (const char* start : {"1", "0", ""}) {
    // The round before the empty value confirms a checked box, so opening unchecked here shows
    // that an empty value counts as off and is not replaced by the last choice.
    Keys("MDL_Export", {{"ExplodeText", start}});
    const bool on = std::string(start) == "1";
    EXPECT_EQ(Run(0,
                  [&](HWND d) {
                    EXPECT_EQ(Caption(d), "MDL File Export");
                    EXPECT_EQ(On(d, 1005), on) << start;
                    // The box is flipped in each round, so the expected key always differs from
                    // the starting one and an OK that wrote nothing would be noticed.
                    CheckDlgButton(d, 1005, on ? BST_UNCHECKED : BST_CHECKED);
                    return static_cast<WPARAM>(IDOK);
                  }),
              1);
    EXPECT_EQ(Key("MDL_Export", "ExplodeText"), on ? "0" : "1");
  }
}

TEST_F(MdlDialogTest, HelpWalksUpTheChainWithEachTopic) {
  for (const int import : {1, 0}) {
    // The fixture clears these records once per test, not per round.
    g_help.clear();
    g_silent_asked = 0;
    EXPECT_EQ(Run(import,
                  [&](HWND d) {
                    // Both requests, the Help button's command and WM_HELP, are sent rather than
                    // posted, so they are finished before the cancel is posted. Each must pass the
                    // silent owner once and reach the top window with the dialog's own topic.
                    SendMessage(d, WM_COMMAND, 9, 0);
                    SendMessage(d, WM_HELP, 0, 0);
                    return static_cast<WPARAM>(IDCANCEL);
                  }),
              0);
    const LPARAM topic = import ? 149584 : 149600;
    EXPECT_EQ(g_help, (std::vector<LPARAM>{topic, topic})) << import;
    EXPECT_EQ(g_silent_asked, 2);
  }
}

TEST(MdlSetup, NoIniFileNoDialog) {
  // The driver fails the test if it is ever called, yet still ends the dialog so that the run
  // could go on.
  qv::win::DialogDriver old = qv::win::SetDialogDriver([](HWND d) {
    ADD_FAILURE() << "a dialog was shown";
    EndDialog(d, IDCANCEL);
  });
  AppRecord* app = AppNewEx(nullptr, nullptr, "", nullptr, "mdl", 0, nullptr, nullptr);
  // 0 is also the answer to Cancel, so it is the driver above that proves no dialog came up. A
  // null application record gets the same answer.
  EXPECT_EQ(MDLSETUP(app, 1), 0);
  EXPECT_EQ(MDLSETUP(app, 0), 0);
  EXPECT_EQ(MDLSETUP(nullptr, 1), 0);
  if (app) AppDispose(&app);
  qv::win::SetDialogDriver(old);
}

}  // namespace

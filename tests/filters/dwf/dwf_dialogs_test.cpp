// The DWF option dialogs through the dialog manager's scripted driver: the
// export dialog's opening states from defaults and saved keys, OK writing
// the six keys in their order, Cancel writing nothing, the import dialog,
// and help (button and F1) sent up the window chain with each context.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comctl/trackbar.h"
#include "dwf_dialogs.h"
#include "dwf_test_support.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/ui.h"
#include "win/window.h"
#include "help_windows.h"

namespace {

using Step = std::function<void(HWND)>;

using filtertest::AnsweringProc;
using filtertest::g_help;
using filtertest::g_silent_asked;
using filtertest::MakeWindow;
using filtertest::SilentProc;

class DwfDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting a null driver returns the one in place, which TearDown puts back so that other tests
    // are not affected.
    old_ = qv::win::SetDialogDriver(nullptr);
    g_help.clear();
    g_silent_asked = 0;
    // The answering window owns the silent one, and the silent one is active when a dialog opens.
    // A help request therefore meets the silent window first and must go on to the one above.
    top_ = MakeWindow("DwfHelpTop", AnsweringProc, nullptr);
    owner_ = MakeWindow("DwfHelpOwner", SilentProc, top_);
    SetActiveWindow(owner_);
    char ini[256] = {};
    // The path comes from the application record of this fixture's drawing, so Key, IniText and
    // the dialog all work on the same file.
    AppGetINIFileName(d_.app, ini, sizeof ini);
    ini_ = ini;
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    DestroyWindow(owner_);
    DestroyWindow(top_);
  }
  // Runs the setup of the direction with the steps on the dialog, then
  // posts `end` (a command id) to it.
  int32_t Run(int32_t import, const std::vector<Step>& steps, int end) {
    int runs = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      // A second call means that the posted command did not close the dialog. It is reported and
      // the dialog ended by force, because the test would otherwise hang.
      if (runs++ > 0) {
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, 0);
        return;
      }
      for (const Step& s : steps) s(d);
      // Posted and not sent, so the dialog handles the command only after the driver has returned
      // and all the steps are done.
      PostMessage(d, WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    const int32_t r = dwf::RunDwfSetup(d_.app, import);
    // The driver holds references to locals of this function and must be gone before they are.
    qv::win::SetDialogDriver(nullptr);
    EXPECT_EQ(runs, 1);
    return r;
  }
  static bool On(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  static int Precision(HWND d) { return static_cast<int>(SendDlgItemMessage(d, 1103, TBM_GETPOS, 0, 0)); }
  static void Click(HWND d, int id) {
    // The button gets a real click, so the dialog sees the same notification as from a user.
    // SendMessage returns only when it has been handled.
    SendMessage(GetDlgItem(d, id), BM_CLICK, 0, 0);
  }
  std::string IniText() const {
    // Opened anew on each call to see the current content. A file that does not exist yet reads as
    // empty text.
    std::ifstream f(ini_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void Key(const char* key, const char* value) { WritePrivateProfileString("DWF_Export", key, value, ini_.c_str()); }

  modeltest::Drawing d_;
  std::string ini_;
  qv::win::DialogDriver old_;
  HWND top_ = nullptr, owner_ = nullptr;
};

TEST_F(DwfDialogTest, OpensFromDefaultsAndSavedKeys) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    bool whip, binary, readable, ignore, compress;
    int precision;
  };
  // A precision outside 16 to 32 goes back to the default 16 and is not cut to the nearer end: 40
  // opens at 16, not at 32. A key that is not in the file takes its default, as the first row
  // shows for all of them.
  const std::vector<Case> cases = {
      {{}, true, false, false, true, true, 16},
      {{{"Whip01", "0"}, {"BinaryOutput", "0"}, {"ReadableOutput", "0"}}, false, false, false, true, true, 16},
      {{{"Whip01", "0"}, {"BinaryOutput", "1"}, {"IgnoreInvis", "0"}, {"CompressOutput", "0"}},
       false, true, false, false, false, 16},
      {{{"Precision", "40"}}, true, false, false, true, true, 16},
      {{{"Precision", "15"}}, true, false, false, true, true, 16},
      {{{"Precision", "32"}}, true, false, false, true, true, 32},
      {{{"Precision", "24"}}, true, false, false, true, true, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    // A null key name deletes the whole section, so the keys of the previous case cannot show
    // through.
    WritePrivateProfileString("DWF_Export", nullptr, nullptr, ini_.c_str());
    for (const auto& [k, v] : c.keys) Key(k, v);
    EXPECT_EQ(Run(0,
                  {[&](HWND d) {
                    EXPECT_EQ(On(d, 1098), c.whip);
                    EXPECT_EQ(On(d, 1093), c.binary);
                    EXPECT_EQ(On(d, 1095), c.readable);
                    EXPECT_EQ(On(d, 1097), c.ignore);
                    EXPECT_EQ(On(d, 1099), c.compress);
                    EXPECT_EQ(Precision(d), c.precision);
                    EXPECT_EQ(SendDlgItemMessage(d, 1103, TBM_GETRANGEMIN, 0, 0), 16);
                    EXPECT_EQ(SendDlgItemMessage(d, 1103, TBM_GETRANGEMAX, 0, 0), 32);
                  }},
                  IDCANCEL),
              0);
  }
}

TEST_F(DwfDialogTest, OkWritesTheSixKeysInOrderCancelNothing) {
  // Clicking before Cancel shows that changes on the dialog alone do not reach the file.
  EXPECT_EQ(Run(0, {[](HWND d) { Click(d, 1095); }, [](HWND d) { Click(d, 1099); }}, IDCANCEL), 0);
  EXPECT_EQ(IniText().find("DWF_Export"), std::string::npos);
  EXPECT_EQ(Run(0,
                {[](HWND d) { Click(d, 1095); },
                 [](HWND d) { SendDlgItemMessage(d, 1103, TBM_SETPOS, TRUE, 20); }},
                IDOK),
            1);
  const std::string text = IniText();
  const size_t at = text.find("[DWF_Export]");
  ASSERT_NE(at, std::string::npos) << text;
  // Skips the section header, then joins the lines up to a blank one or the next section, each
  // without its CR. The single string checks the order of the keys as well as their values.
  std::istringstream lines(text.substr(at));
  std::string line, got;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty() && line[0] != '[') got += line.substr(0, line.find('\r')) + ";";
  // Whip01 is 0 although only control 1095 was clicked: choosing one output format releases the
  // other. CompressOutput is still 1, so the click made before Cancel was not kept.
  EXPECT_EQ(got, "Whip01=0;BinaryOutput=0;ReadableOutput=1;IgnoreInvis=1;CompressOutput=1;Precision=20;");
  // The writer then writes readable 1.00.
  const dwf::DwfOptions o = dwf::ReadDwfOptions(ini_.c_str());
  EXPECT_EQ(o.whip, 0);
  EXPECT_EQ(o.readable, 1);
}

TEST_F(DwfDialogTest, ImportDialog) {
  EXPECT_EQ(Run(1,
                {[](HWND d) {
                  char caption[64] = {};
                  GetWindowText(d, caption, sizeof caption);
                  EXPECT_STREQ(caption, "DWF File Import");
                  char text[96] = {};
                  // 65535 is the 16-bit form of -1, the id commonly given to static text.
                  GetDlgItemText(d, 65535, text, sizeof text);
                  EXPECT_STREQ(text, "Loading is fully automatic so there is nothing to setup");
                }},
                IDOK),
            1);
  // OK returns 1 here as well, but the import dialog has no options and writes no section.
  EXPECT_EQ(IniText().find("DWF_Import"), std::string::npos);
}

TEST_F(DwfDialogTest, HelpGoesUpTheWindowChain) {
  // Command 9 is what the Help button sends, so the message can be sent to a dialog that has no
  // such button.
  auto help = [](HWND d) { SendMessage(d, WM_COMMAND, 9, 0); };
  auto f1 = [](HWND d) { EXPECT_EQ(SendMessage(d, WM_HELP, 0, 0), 1); };
  Run(0, {help, f1}, IDCANCEL);
  // The button and F1 ask with different context ids, recorded in the order of the steps.
  EXPECT_EQ(g_help, (std::vector<LPARAM>{0x24920, 0x4910}));
  // The owner that does not answer is asked first, then the one above it.
  EXPECT_EQ(g_silent_asked, 2);
  g_help.clear();
  // The import dialog has no Help button, but its command 9 and F1 route alike.
  Run(1, {help, f1}, IDOK);
  EXPECT_EQ(g_help, (std::vector<LPARAM>{0x24910, 0x4910}));
  // With no window answering, nothing is seen.
  g_help.clear();
  DestroyWindow(owner_);
  // The new owner has no window above it, so the chain ends at one that does not answer, although
  // top_ still exists. Storing it in owner_ lets TearDown destroy it.
  owner_ = MakeWindow("DwfHelpOwner", SilentProc, nullptr);
  SetActiveWindow(owner_);
  Run(0, {help, f1}, IDCANCEL);
  EXPECT_TRUE(g_help.empty());
}

TEST_F(DwfDialogTest, SetupThroughThePlugin) {
  HMODULE module = LoadLibraryPath(DWF_PLUGIN_PATH);
  ASSERT_NE(module, nullptr);
  // The cast is unchecked, so this signature has to match the exported function.
  auto setup = reinterpret_cast<int32_t (*)(AppRecord*, int32_t)>(GetProcAddress(module, "DWFSETUP"));
  ASSERT_NE(setup, nullptr);
  int runs = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    ++runs;
    char caption[64] = {};
    GetWindowText(d, caption, sizeof caption);
    // The captions follow the direction argument of the two calls below: 0 opens the export
    // dialog, 1 the import dialog.
    EXPECT_STREQ(caption, runs == 1 ? "DWF File Export" : "DWF File Import");
    PostMessage(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(setup(d_.app, 0), 1);
  EXPECT_EQ(setup(d_.app, 1), 1);
  // Removed before the test ends, since the driver refers to the local counter.
  qv::win::SetDialogDriver(nullptr);
  EXPECT_EQ(runs, 2);
  // OK on an untouched export dialog still writes its keys, here the default precision.
  EXPECT_NE(IniText().find("Precision=16"), std::string::npos);
  // Only after the last use of setup, which points into the plugin's code.
  FreeLibrary(module);
}

}  // namespace

// The save-options dialog, driven through the modal loop's test hook: its
// caption and items, the initial states from each settings bit, OK storing
// bit 0 from 1003, bits 1 and 2 together from 1001 and bit 8 from 1005 with
// every other bit kept, as decimal text; Cancel storing nothing; the
// command test on the whole wParam; QVWSETUP and QVXSETUP answering 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qvw_exports.h"
#include "support/test_env.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

// Each test gets its own ini file in a fresh temporary directory and an app record created on that
// file. What SetIni writes is therefore what the setup functions read, and IniText shows what they
// stored.
class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = qvtest::NewTempDir("qvwsetup") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    // Clears the dialog driver so each test begins with none, and keeps the former one for
    // TearDown to put back.
    old_driver_ = qv::win::SetDialogDriver(nullptr);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    AppDispose(&app_);
  }
  void SetIni(const std::string& text) {
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", text.c_str(), ini_.c_str());
  }
  // The default "(none)" makes a missing key tell itself apart from a stored number.
  std::string IniText() {
    char text[64] = {};
    GetPrivateProfileString("QVW 3.0 Filter", "Settings", "(none)", text, sizeof text, ini_.c_str());
    return text;
  }
  struct States {
    bool precision, faster, smaller, file30;
  };
  // The values follow the field order of States, not the order of the ids: 1003, 1001, 1002, 1005.
  static States Read(HWND d) {
    return {IsDlgButtonChecked(d, 1003) == BST_CHECKED, IsDlgButtonChecked(d, 1001) == BST_CHECKED,
            IsDlgButtonChecked(d, 1002) == BST_CHECKED, IsDlgButtonChecked(d, 1005) == BST_CHECKED};
  }
  // Runs the dialog once: `act` sees it, changes what it likes and names
  // the command that ends it.
  int32_t Run(const std::function<WPARAM(HWND)>& act, int32_t (*setup)(AppRecord*, int32_t) = &QVWSETUP) {
    // The driver is expected to run once, since the command it posts should end the dialog. A
    // second call means the dialog ignored it, so the test fails and ends the loop itself instead
    // of hanging.
    int calls = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      if (++calls > 1) {
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, -5);
        return;
      }
      // act runs before the message is queued, so every click it sends has taken effect when the
      // dialog handles the command.
      PostMessage(d, WM_COMMAND, act(d), 0);
    });
    int32_t r = setup(app_, 0);
    // The driver holds references to calls and act, which are gone after this function, so it must
    // be removed before returning.
    qv::win::SetDialogDriver(nullptr);
    return r;
  }

  std::string ini_;
  AppRecord* app_ = nullptr;
  qv::win::DialogDriver old_driver_;
};

TEST_F(SetupDialogTest, CaptionAndItemTexts) {
  std::vector<std::pair<int, std::string>> items;
  std::string caption;
  EXPECT_EQ(Run([&](HWND d) {
              char text[128] = {};
              GetWindowText(d, text, sizeof text);
              caption = text;
              // The ids are visited in the order of the list wanted below, because the two vectors
              // are compared element by element.
              for (int id : {1, 2, 1005, 1001, 1002, 1003}) {
                GetDlgItemText(d, id, text, sizeof text);
                items.emplace_back(id, text);
              }
              return static_cast<WPARAM>(IDCANCEL);
            }),
            0);
  EXPECT_EQ(caption, "Quovalen v4 Save Setup");
  const std::vector<std::pair<int, std::string>> want = {
      {1, "OK"},
      {2, "Cancel"},
      {1005, "QVW &3.0 file"},
      {1001, "&Faster load time"},
      {1002, "&Smaller file size"},
      {1003, "F&ull precision (to create smaller files switch this off)"}};
  EXPECT_EQ(items, want);
}

TEST_F(SetupDialogTest, InitialStatesFollowTheSettingsBits) {
  struct Case {
    const char* ini;
    States want;
  };
  // Bit 1 or bit 2 alone is enough to check "faster", and "smaller" is checked when neither is
  // set. So 256 gives smaller and file30, and 16, which holds none of the four bits, gives smaller
  // alone. 263 is 256 + 7.
  const Case cases[] = {
      {"2", {false, true, false, false}},  {"4", {false, true, false, false}},
      {"1", {true, false, true, false}},   {"256", {false, false, true, true}},
      {"7", {true, true, false, false}},   {nullptr, {true, true, false, false}},  // no key: 7
      {"263", {true, true, false, true}},  {"16", {false, false, true, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ini ? k.ini : "none");
    // A null key name deletes the whole section, so the value of the case before does not linger
    // and the default applies.
    if (k.ini)
      SetIni(k.ini);
    else
      WritePrivateProfileString("QVW 3.0 Filter", nullptr, nullptr, ini_.c_str());
    // Filled while the dialog is up, because its controls can no longer be asked once Run returns.
    States got{};
    EXPECT_EQ(Run([&](HWND d) {
                got = Read(d);
                return static_cast<WPARAM>(IDCANCEL);
              }),
              0);
    EXPECT_EQ(got.precision, k.want.precision);
    EXPECT_EQ(got.faster, k.want.faster);
    EXPECT_EQ(got.smaller, k.want.smaller);
    EXPECT_EQ(got.file30, k.want.file30);
  }
}

TEST_F(SetupDialogTest, OkStoresTheBoxesBitsAndKeepsEveryOtherBit) {
  // Settings 2 and OK without changes stores 6.
  SetIni("2");
  // Setting 2 checks "faster", and OK writes that choice as bits 1 and 2 together: 2 + 4 = 6.
  EXPECT_EQ(Run([](HWND) { return static_cast<WPARAM>(IDOK); }), 0);
  EXPECT_EQ(IniText(), "6");
  // Every box turned: bits 0, 1, 2 and 8 follow, the rest is kept.
  const uint32_t others = 0x4010 | 0x80 | 0x20000;
  // others is 147600, so the dialog starts from 147603, with precision and "faster" checked.
  SetIni(std::to_string(others | 0x1 | 0x2));
  // The clicks take bit 0 away, move the choice to "smaller", which clears bits 1 and 2, and set
  // bit 8: 147603 becomes 147856.
  EXPECT_EQ(Run([](HWND d) {
              SendDlgItemMessage(d, 1003, BM_CLICK, 0, 0);
              SendDlgItemMessage(d, 1002, BM_CLICK, 0, 0);
              SendDlgItemMessage(d, 1005, BM_CLICK, 0, 0);
              return static_cast<WPARAM>(IDOK);
            }),
            0);
  EXPECT_EQ(IniText(), std::to_string(others | 0x100));
  // Goes the other way from the value just stored, through the second entry point: bits 0, 1 and 2
  // come back and bit 8 goes, giving 147607.
  EXPECT_EQ(Run([](HWND d) {
              SendDlgItemMessage(d, 1003, BM_CLICK, 0, 0);
              SendDlgItemMessage(d, 1001, BM_CLICK, 0, 0);
              SendDlgItemMessage(d, 1005, BM_CLICK, 0, 0);
              return static_cast<WPARAM>(IDOK);
            }, &QVXSETUP),
            0);
  EXPECT_EQ(IniText(), std::to_string(others | 0x7));
}

TEST_F(SetupDialogTest, CancelStoresNothing) {
  SetIni("263");
  EXPECT_EQ(Run([](HWND d) {
              // The boxes are changed first so that a wrong store would show: OK would have turned
              // 263 into 6 here.
              SendDlgItemMessage(d, 1003, BM_CLICK, 0, 0);
              SendDlgItemMessage(d, 1005, BM_CLICK, 0, 0);
              return static_cast<WPARAM>(IDCANCEL);
            }),
            0);
  EXPECT_EQ(IniText(), "263");
  // Without a hand in the loop the dialog is cancelled at once: 0 as well.
  EXPECT_EQ(QVWSETUP(app_, 0), 0);
  EXPECT_EQ(IniText(), "263");
}

TEST_F(SetupDialogTest, TheCommandTestTakesTheWholeWParam) {
  SetIni("0");
  // Each driver call posts one message, and another call comes only while the dialog still runs.
  // The count thus tells which message ended it.
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0:
        SendDlgItemMessage(d, 1005, BM_CLICK, 0, 0);
        // OK's id with another notification code is no OK.
        PostMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_DOUBLECLICKED), 0);
        break;
      case 1:
        // The notification code sits in the high word, so wParam is not equal to IDCANCEL although
        // its low word is.
        PostMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_DOUBLECLICKED), 0);
        break;
      case 2:
        // A plain IDOK has a zero high word, which is BN_CLICKED, and is the form that ends the
        // dialog.
        PostMessage(d, WM_COMMAND, IDOK, 0);
        break;
      default:
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, -5);
    }
  });
  EXPECT_EQ(QVWSETUP(app_, 0), 0);
  qv::win::SetDialogDriver(nullptr);
  // Three steps mean that neither of the first two messages closed the dialog. The stored 256 then
  // shows that OK ended it and not Cancel, as the settings began at 0.
  EXPECT_EQ(step, 3);
  EXPECT_EQ(IniText(), "256");
}

TEST_F(SetupDialogTest, TheProcedureAnswersOnlyWhatItHandles) {
  // The procedure is called directly with no window. It answers 0 both for a message it leaves
  // alone and for a command that is neither OK nor Cancel.
  EXPECT_EQ(SetupDlg(nullptr, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(SetupDlg(nullptr, WM_COMMAND, 1005, 0), 0);
}

}  // namespace

// The application object: current while it lives, its name and profile,
// and the wait cursor.
#include "mfc/app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mfc/afxmsg.h"
#include "mfc/module.h"
#include "support/test_env.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

// Exercises the application object through the global accessors, then its profile functions
// against the real settings file, then the nested wait cursor. The current application, the wait
// depth, the cursor and the responder are shared by the whole process. The tests therefore keep
// application objects in narrow scopes, and the cursor fixture puts back what it replaced.
TEST(Application, CurrentWhileItLives) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  // Read while no application exists, so this is the fallback name; it must return once the named
  // application is gone.
  std::string program = AfxGetAppName();
  {
    CWinApp app("Drafting Test");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetAppName(), "Drafting Test");
    EXPECT_STREQ(app.m_pszExeName, program.c_str());
    EXPECT_EQ(std::string(app.m_pszProfileName), program + ".INI");
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinThread)));
    // Compared as a difference, so requests made earlier in the process do not matter.
    int requests = qv::mfc::ThreeDControlsRequests();
    EXPECT_TRUE(app.Enable3dControls());
    EXPECT_EQ(qv::mfc::ThreeDControlsRequests(), requests + 1);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    AfxMessageBox("Hello");
    EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().at(0).caption, "Drafting Test");
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetAppName(), program);
  // Without a name the program's file name serves.
  CWinApp unnamed;
  EXPECT_EQ(AfxGetAppName(), program);
}

TEST(Application, ProfileOnTheProgramsIniFile) {
  CWinApp app;
  std::string path = qv::win::ProfilePath(app.m_pszProfileName);
  std::remove(path.c_str());  // a fresh profile, whatever ran before
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the settings folder.
  EXPECT_EQ(path.rfind(qv::win::SettingsFolder(), 0), 0u);
  EXPECT_EQ(app.GetProfileInt("ProgramDefault", "Aperture", 5), 5u);
  EXPECT_STREQ(app.GetProfileString("ProgramDefault", "Unit", "inch"), "inch");
  EXPECT_STREQ(app.GetProfileString("ProgramDefault", "Unit"), "");
  EXPECT_TRUE(app.WriteProfileInt("ProgramDefault", "Aperture", -7));
  EXPECT_TRUE(app.WriteProfileString("ProgramDefault", "Unit", "mm"));
  std::string long_value(3000, 'v');
  EXPECT_TRUE(app.WriteProfileString("Presets", "Long", long_value.c_str()));
  // The value comes back unsigned: -7 arrives as 4294967289 and the cast recovers the sign.
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("ProgramDefault", "Aperture", 5)), -7);
  EXPECT_STREQ(app.GetProfileString("ProgramDefault", "Unit", "inch"), "mm");
  // Long enough that a read through a small fixed buffer would show up as a shorter length.
  EXPECT_EQ(app.GetProfileString("Presets", "Long").GetLength(), 3000);
  std::string text = qvtest::ReadFile(path);
  EXPECT_NE(text.find("[ProgramDefault]"), std::string::npos);
  EXPECT_NE(text.find("Aperture=-7"), std::string::npos);
  // A null value deletes the key, a null key the section.
  EXPECT_TRUE(app.WriteProfileString("ProgramDefault", "Unit", nullptr));
  EXPECT_STREQ(app.GetProfileString("ProgramDefault", "Unit", "gone"), "gone");
  // Deleting Unit must leave its neighbour in the same section alone.
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("ProgramDefault", "Aperture", 5)), -7);
  EXPECT_TRUE(app.WriteProfileString("Presets", nullptr, nullptr));
  EXPECT_EQ(qvtest::ReadFile(path).find("[Presets]"), std::string::npos);
}

class CursorLog : public qv::win::Responder {
 public:
  void OnCursor(HCURSOR cursor) override { cursors.push_back(cursor); }
  std::vector<HCURSOR> cursors;
};

class WaitCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the log is installed, so this change is not recorded and the cross is the cursor
    // the outermost wait has to restore.
    previous_cursor_ = SetCursor(LoadCursor(nullptr, IDC_CROSS));
    previous_ = qv::win::SetResponder(&log_);
  }
  void TearDown() override {
    // The log is taken out first: restoring the cursor then reports nothing to it, and no pointer
    // to log_ outlives the fixture.
    qv::win::SetResponder(previous_);
    SetCursor(previous_cursor_);
  }
  HCURSOR Wait() { return LoadCursor(nullptr, IDC_WAIT); }
  HCURSOR Cross() { return LoadCursor(nullptr, IDC_CROSS); }
  CursorLog log_;
  qv::win::Responder* previous_ = nullptr;
  HCURSOR previous_cursor_ = nullptr;
};

TEST_F(WaitCursor, CountsAndRestoresThePreviousCursor) {
  {
    CWaitCursor outer;
    EXPECT_EQ(qv::mfc::WaitCursorDepth(), 1);
    {
      CWaitCursor inner;
      EXPECT_EQ(qv::mfc::WaitCursorDepth(), 2);
    }
    EXPECT_EQ(qv::mfc::WaitCursorDepth(), 1);
    outer.Restore();
  }
  EXPECT_EQ(qv::mfc::WaitCursorDepth(), 0);
  // The cross appears once, as the last entry: the inner end only lowers the depth from 2 to 1,
  // and the end that reaches 0 brings back the cursor from SetUp.
  EXPECT_EQ(log_.cursors, (std::vector<HCURSOR>{Wait(), Wait(), Wait(), Cross()}));
  // An unbalanced end changes nothing.
  log_.cursors.clear();
  AfxDoWaitCursor(-1);
  EXPECT_EQ(qv::mfc::WaitCursorDepth(), 0);
  EXPECT_TRUE(log_.cursors.empty());
}

TEST_F(WaitCursor, ThroughTheApplication) {
  CWinApp app("Waiting");
  app.BeginWaitCursor();
  EXPECT_EQ(qv::mfc::WaitCursorDepth(), 1);
  app.EndWaitCursor();
  EXPECT_EQ(qv::mfc::WaitCursorDepth(), 0);
  EXPECT_EQ(log_.cursors, (std::vector<HCURSOR>{Wait(), Cross()}));
}

}  // namespace

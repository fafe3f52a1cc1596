// The application's run, document, view and frame, the command-update pass
// and the control bars, on the skeleton single-document program of
// skeleton.rcs: command routing as a table, buttons and menu items
// disabled and checked, accelerators, panes and their texts, the recent
// files and the bar state in the INI, a dialog program that ends after
// its dialog, and the whole program run and driven by posted messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comctl/statusbar.h"
#include "win/metrics.h"
#include "comctl/toolbar.h"
#include "gdi/headless.h"
#include "mfc/mfc.h"
#include "ole/activation.h"
#include "skeleton.h"
#include "support/test_env.h"
#include "win/answers.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/system.h"

namespace {

using skel::Log;

std::string IniValue(const CWinApp& app, const char* section, const char* key) {
  char buffer[512] = {};
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, app.m_pszProfileName);
  return buffer;
}

// Dispatches what is queued as the application's loop would.
void Pump(CWinApp& app) {
  MSG m{};
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    if (!app.PreTranslateMessage(&m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

POINT ButtonCentre(const CToolBar& bar, UINT id) {
  RECT r{};
  bar.GetItemRect(bar.CommandToIndex(id), &r);
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(bar.m_hWnd, &at);
  return at;
}

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    qv::win::ClearRecorded();
    qv::win::ResetInput();
    qv::mfc::ClearRecordedAfxMessageBoxes();
    live_ = qv::win::LiveWindowCount();
    app_ = new skel::App;
    std::remove((qv::win::SettingsFolder() + "/" + app_->m_pszProfileName).c_str());
  }
  void TearDown() override {
    if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    delete app_;
    CWnd::DeleteTempMap();
    qv::win::ResetInput();
    qv::mfc::ClearRecordedAfxMessageBoxes();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  void Start() {
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<skel::Frame*>(app_->m_pMainWnd);
    ASSERT_TRUE(frame_);
    frame_->MoveWindow(0, 0, 480, 320);
    view_ = dynamic_cast<skel::View*>(frame_->GetActiveView());
    doc_ = dynamic_cast<skel::Doc*>(frame_->GetActiveDocument());
    ASSERT_TRUE(view_ && doc_);
  }
  LRESULT Command(UINT id) { return frame_->SendMessage(WM_COMMAND, id, 0); }
  BOOL ButtonEnabled(UINT id) { return static_cast<BOOL>(frame_->m_wndToolBar.SendMessage(TB_ISBUTTONENABLED, id)); }
  BOOL ButtonChecked(UINT id) { return static_cast<BOOL>(frame_->m_wndToolBar.SendMessage(TB_ISBUTTONCHECKED, id)); }

  skel::App* app_ = nullptr;
  skel::Frame* frame_ = nullptr;
  skel::View* view_ = nullptr;
  skel::Doc* doc_ = nullptr;
  size_t live_ = 0;
};

TEST_F(SkeletonTest, StartMakesTheFrameViewAndDocumentOfTheTemplate) {
  Start();
  CString caption;
  frame_->GetWindowText(caption);
  EXPECT_STREQ(caption, "Untitled - Skeleton");  // the template string's first field
  EXPECT_TRUE(GetMenu(frame_->m_hWnd));
  EXPECT_TRUE(frame_->m_hAccelTable);
  EXPECT_EQ(doc_->news, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"new document", "initial update"}));
  EXPECT_EQ(view_->GetParentFrame(), frame_);
  EXPECT_EQ(view_->GetTopLevelFrame(), frame_);
  EXPECT_EQ(frame_->m_wndToolBar.GetTopLevelFrame(), frame_);
  EXPECT_EQ(frame_->GetTopLevelFrame(), frame_);
  EXPECT_TRUE(frame_->IsWindowVisible());
  EXPECT_EQ(frame_->m_wndToolBar.GetCount(), 8);
  EXPECT_EQ(frame_->m_wndToolBar.GetItemID(2), static_cast<UINT>(ID_SEPARATOR));
  EXPECT_EQ(frame_->m_wndToolBar.GetItemID(6), static_cast<UINT>(skel::kZoom));
  CString bar_caption;
  frame_->m_wndToolBar.GetWindowText(bar_caption);
  EXPECT_STREQ(bar_caption, "Main");
  EXPECT_EQ(frame_->m_wndStatusBar.GetCount(), 3);
  // The bars along the edges, the view between them.
  RECT client{}, tool{}, status{}, pane{};
  frame_->GetClientRect(&client);
  frame_->m_wndToolBar.GetWindowRect(&tool);
  frame_->m_wndStatusBar.GetWindowRect(&status);
  view_->GetWindowRect(&pane);
  EXPECT_EQ(tool.bottom, pane.top);
  EXPECT_EQ(pane.bottom, status.top);
  EXPECT_EQ(status.right - status.left, client.right);
  EXPECT_GE(tool.bottom - tool.top, 15);
  EXPECT_GT(view_->draws, 0);
}

TEST_F(SkeletonTest, CommandsRouteViewDocumentFrameApplication) {
  Start();
  struct Row {
    UINT id;
    const char* first;
  };
  const Row rows[] = {{skel::kAll, "view"}, {skel::kDocDown, "doc"}, {skel::kFrameDown, "frame"},
                      {skel::kAppOnly, "app"}};
  for (const Row& row : rows) {
    Log().clear();
    Command(row.id);
    EXPECT_EQ(Log(), std::vector<std::string>{row.first}) << row.id;
  }
  Log().clear();
  Command(skel::kNothing);  // no one
  EXPECT_TRUE(Log().empty());
}

TEST_F(SkeletonTest, UpdatePassDisablesAndChecksButtonsAndMenuItems) {
  Start();
  app_->OnIdle(0);
  EXPECT_FALSE(ButtonEnabled(skel::kNothing));  // no handler anywhere
  EXPECT_TRUE(ButtonEnabled(ID_FILE_NEW));      // the application's
  EXPECT_TRUE(ButtonEnabled(skel::kShowGrid));
  EXPECT_TRUE(ButtonChecked(skel::kShowGrid));
  EXPECT_FALSE(ButtonChecked(skel::kZoom));
  Command(skel::kShowGrid);
  Command(skel::kZoom);
  app_->OnIdle(0);
  EXPECT_FALSE(ButtonChecked(skel::kShowGrid));
  EXPECT_TRUE(ButtonChecked(skel::kZoom));

  HMENU view_menu = GetSubMenu(GetMenu(frame_->m_hWnd), 1);
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view_menu), MAKELPARAM(1, FALSE));
  EXPECT_TRUE(GetMenuState(view_menu, skel::kNothing, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(view_menu, skel::kShowGrid, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(view_menu, skel::kZoom, MF_BYCOMMAND) & MF_CHECKED);
  // Chosen as a user would: the pass runs on the way, the disabled item
  // does nothing, the other toggles.
  Log().clear();
  EXPECT_FALSE(qv::win::ChooseMenuItem(frame_->m_hWnd, GetMenu(frame_->m_hWnd), skel::kNothing));
  EXPECT_TRUE(qv::win::ChooseMenuItem(frame_->m_hWnd, GetMenu(frame_->m_hWnd), skel::kShowGrid));
  EXPECT_EQ(Log(), std::vector<std::string>{"grid"});
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view_menu), MAKELPARAM(1, FALSE));
  EXPECT_TRUE(GetMenuState(view_menu, skel::kShowGrid, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(SkeletonTest, CtrlAndAltAcceleratorsReachTheirHandlers) {
  Start();
  view_->SetFocus();
  Log().clear();
  auto chord = [&](int modifier, int key) {
    qv::win::PressKey(modifier);
    qv::win::PressKey(key);
    qv::win::ReleaseKey(key);
    qv::win::ReleaseKey(modifier);
    Pump(*app_);
  };
  chord(VK_CONTROL, 'N');
  EXPECT_EQ(doc_->news, 2);
  chord(VK_MENU, VK_BACK);
  EXPECT_EQ(Log(), (std::vector<std::string>{"new document", "initial update", "undo"}));
  qv::win::ClearRecorded();
  qv::win::PressKey(VK_F1);
  qv::win::ReleaseKey(VK_F1);
  Pump(*app_);
  chord(VK_SHIFT, VK_F1);
  ASSERT_EQ(qv::win::RecordedWinHelp().size(), 2u);
  EXPECT_EQ(qv::win::RecordedWinHelp()[0].command, static_cast<UINT>(HELP_FINDER));  // F1: no context answered
  EXPECT_EQ(qv::win::RecordedWinHelp()[1].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(qv::win::RecordedWinHelp()[1].data, 0x20000u + 128u);
}

TEST_F(SkeletonTest, PanesAfterSetPaneInfoAndTheIdleAndFlyByTexts) {
  Start();
  CStatusBar& bar = frame_->m_wndStatusBar;
  UINT id = 0, style = 0;
  int width = 0;
  bar.GetPaneInfo(2, id, style, width);
  EXPECT_EQ(id, static_cast<UINT>(skel::kCoordsPane));
  EXPECT_EQ(width, 100);
  EXPECT_EQ(bar.CommandToIndex(skel::kProgressPane), 1);
  RECT client{}, r0{}, r1{}, r2{};
  bar.GetClientRect(&client);
  bar.GetItemRect(0, &r0);
  bar.GetItemRect(1, &r1);
  bar.GetItemRect(2, &r2);
  EXPECT_EQ(r2.right - r2.left, 106);  // the width and its borders
  EXPECT_EQ(r1.right - r1.left, 6);
  EXPECT_GT(r1.left, r0.right - 1);
  EXPECT_GT(r2.left, r1.right - 1);
  EXPECT_GT(r0.right - r0.left, 300);  // the first pane stretches
  EXPECT_LE(r2.right, client.right);
  bar.SetPaneInfo(1, skel::kProgressPane, SBPS_NOBORDERS, 195);
  bar.SetPaneInfo(2, skel::kCoordsPane, SBPS_NORMAL, 0);
  bar.GetItemRect(1, &r1);
  bar.GetItemRect(2, &r2);
  EXPECT_EQ(r1.right - r1.left, 201);
  EXPECT_EQ(r2.right - r2.left, 6);
  EXPECT_TRUE(bar.SetPaneText(2, "1.00,0.50 inch"));
  EXPECT_STREQ(bar.GetPaneText(2), "1.00,0.50 inch");

  app_->OnIdle(0);
  EXPECT_STREQ(bar.GetPaneText(0), "For help, press F1");
  // Fly-by: a button under the pointer, then a place without one.
  qv::win::MouseInput(WM_MOUSEMOVE, ButtonCentre(frame_->m_wndToolBar, skel::kZoom));
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "Zoom in on an area");
  RECT tool{};
  frame_->m_wndToolBar.GetWindowRect(&tool);
  qv::win::MouseInput(WM_MOUSEMOVE, POINT{tool.right - 3, tool.top + 3});
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "For help, press F1");
  // The pointer leaving the bar straight from a button (the view gets the
  // move, the bar nothing): the idle text comes back at the next look.
  DWORD now = 500000;
  std::function<DWORD()> old_clock = qv::win::SetTickCountSource([&now] { return now; });
  qv::win::MouseInput(WM_MOUSEMOVE, ButtonCentre(frame_->m_wndToolBar, skel::kZoom));
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "Zoom in on an area");
  RECT pane{};
  view_->GetWindowRect(&pane);
  qv::win::MouseInput(WM_MOUSEMOVE, POINT{pane.left + 60, pane.top + 60});
  now += 100;
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "Zoom in on an area");  // not looked yet
  now += 150;
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "For help, press F1");
  // Resting on the button keeps its text across looks.
  qv::win::MouseInput(WM_MOUSEMOVE, ButtonCentre(frame_->m_wndToolBar, skel::kZoom));
  Pump(*app_);
  now += 1000;
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "Zoom in on an area");
  qv::win::MouseInput(WM_MOUSEMOVE, POINT{pane.left + 60, pane.top + 60});
  now += 1000;
  Pump(*app_);
  EXPECT_STREQ(bar.GetPaneText(0), "For help, press F1");
  qv::win::SetTickCountSource(old_clock);
  // A menu item while the menu is open, and the menu closed.
  HMENU file_menu = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
  frame_->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_OPEN, 0), reinterpret_cast<LPARAM>(file_menu));
  EXPECT_STREQ(bar.GetPaneText(0), "Open an existing work");
  frame_->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_STREQ(bar.GetPaneText(0), "For help, press F1");
  // A tooltip: the second line of the command's string.
  NMTTDISPINFOA tip{};
  tip.hdr.hwndFrom = reinterpret_cast<HWND>(frame_->m_wndToolBar.SendMessage(TB_GETTOOLTIPS));
  tip.hdr.idFrom = skel::kZoom;
  tip.hdr.code = TTN_NEEDTEXT;
  frame_->SendMessage(WM_NOTIFY, skel::kZoom, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(tip.lpszText, "Zoom in");
}

TEST_F(SkeletonTest, RecentFilesAndBarStateWrittenToTheIniAndReadBack) {
  Start();
  std::string dir = qvtest::NewTempDir("skel");
  std::string a = qvtest::WriteFile(dir + "/a.skl", "x");
  std::string b = qvtest::WriteFile(dir + "/b.skl", "y");
  ASSERT_TRUE(app_->OpenDocumentFile(a.c_str()));
  ASSERT_TRUE(app_->OpenDocumentFile(b.c_str()));
  EXPECT_STREQ(doc_->GetTitle(), "b.skl");
  CString caption;
  frame_->GetWindowText(caption);
  EXPECT_STREQ(caption, "b.skl - Skeleton");
  EXPECT_FALSE(app_->OpenDocumentFile((dir + "/missing.skl").c_str()));
  ASSERT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes()[0].text, "Failed to open document.");
  ASSERT_EQ(app_->m_pRecentFileList->GetCount(), 2);
  frame_->ShowControlBar(&frame_->m_wndToolBar, FALSE, FALSE);
  frame_->SaveBarState("General");
  app_->ExitInstance();
  EXPECT_EQ(IniValue(*app_, "Recent File List", "File1"), b);
  EXPECT_EQ(IniValue(*app_, "Recent File List", "File2"), a);
  EXPECT_EQ(IniValue(*app_, "General-Summary", "Bars"), "2");
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "BarID"), std::to_string(skel::kToolbarId));
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "Visible"), "0");
  EXPECT_EQ(IniValue(*app_, "General-Bar1", "Visible"), "1");

  app_->LoadStdProfileSettings(4);
  ASSERT_EQ(app_->m_pRecentFileList->GetCount(), 2);
  EXPECT_STREQ((*app_->m_pRecentFileList)[0], b.c_str());
  EXPECT_STREQ((*app_->m_pRecentFileList)[1], a.c_str());
  frame_->ShowControlBar(&frame_->m_wndToolBar, TRUE, FALSE);
  EXPECT_TRUE(frame_->m_wndToolBar.IsWindowVisible());
  frame_->LoadBarState("General");
  EXPECT_FALSE(frame_->m_wndToolBar.IsWindowVisible());
  // The recent file's command opens it again.
  Command(ID_FILE_MRU_FILE1 + 1);
  EXPECT_STREQ(doc_->GetTitle(), "a.skl");
}

TEST_F(SkeletonTest, RecentFileNamesInTheFileMenu) {
  Start();
  HMENU file_menu = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
  auto items = [&] {
    frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file_menu), MAKELPARAM(0, FALSE));
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(file_menu); ++i) {
      char text[128] = {};
      GetMenuString(file_menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const UINT state = GetMenuState(file_menu, static_cast<UINT>(i), MF_BYPOSITION);
      out.push_back((state & MF_SEPARATOR) ? "-" : std::string(text) + ((state & MF_GRAYED) ? " (grayed)" : ""));
    }
    return out;
  };
  // No recent files: the placeholder, grayed.
  while (app_->m_pRecentFileList->GetCount() > 0) app_->m_pRecentFileList->Remove(0);
  const std::vector<std::string> empty{"&New\tCtrl+N", "&Open...\tCtrl+O", "-", "Recent File (grayed)", "-", "E&xit"};
  EXPECT_EQ(items(), empty);
  // Two files: their names, newest first, in its place; the items after stay.
  std::string dir = qvtest::NewTempDir("mru");
  std::string a = qvtest::WriteFile(dir + "/a.skl", "x");
  std::string b = qvtest::WriteFile(dir + "/b.skl", "y");
  ASSERT_TRUE(app_->OpenDocumentFile(a.c_str()));
  ASSERT_TRUE(app_->OpenDocumentFile(b.c_str()));
  const std::string shown_a = static_cast<LPCTSTR>(CRecentFileList::DisplayName(a.c_str(), 40));
  const std::string shown_b = static_cast<LPCTSTR>(CRecentFileList::DisplayName(b.c_str(), 40));
  EXPECT_EQ(items(), (std::vector<std::string>{"&New\tCtrl+N", "&Open...\tCtrl+O", "-", "&1 " + shown_b, "&2 " + shown_a,
                                               "-", "E&xit"}));
  // The second one chosen from the menu opens it and comes first.
  EXPECT_TRUE(qv::win::ChooseMenuItem(frame_->m_hWnd, GetMenu(frame_->m_hWnd), ID_FILE_MRU_FILE1 + 1));
  EXPECT_STREQ(doc_->GetTitle(), "a.skl");
  EXPECT_EQ(items()[3], "&1 " + shown_a);
  EXPECT_EQ(items()[4], "&2 " + shown_b);
  // Emptied again: the placeholder with its own text.
  while (app_->m_pRecentFileList->GetCount() > 0) app_->m_pRecentFileList->Remove(0);
  EXPECT_EQ(items(), empty);
  // Long names shortened in the middle, the file's name always whole.
  EXPECT_STREQ(CRecentFileList::DisplayName("C:\\Program Files\\Skeleton\\Drawings\\2026\\December\\plan.skl", 40),
               "C:\\...\\Drawings\\2026\\December\\plan.skl");
  EXPECT_STREQ(CRecentFileList::DisplayName("/home/someone/drawings/of/the/new/house/plan.skl", 29), "/.../the/new/house/plan.skl");
  EXPECT_STREQ(CRecentFileList::DisplayName("C:\\short\\plan.skl", 40), "C:\\short\\plan.skl");
  const std::string long_name(50, 'n');
  EXPECT_EQ(std::string(CRecentFileList::DisplayName(("D:\\dir\\" + long_name).c_str(), 40)), "D:\\...\\" + long_name);
}

TEST_F(SkeletonTest, FileOpenAsksTheDocumentFirstThenTheFileDialog) {
  Start();
  std::string dir = qvtest::NewTempDir("open");
  std::string b = qvtest::WriteFile(dir + "/b.skl", "y");
  qv::win::AnswerQueue answers(true);
  doc_->SetModifiedFlag(TRUE);
  answers.Push(IDCANCEL);  // the question cancelled: no file dialog
  Command(ID_FILE_OPEN);
  EXPECT_TRUE(qv::win::RecordedFileDialogs().empty());
  answers.Push(IDNO);
  answers.PushFile({b});
  Command(ID_FILE_OPEN);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const auto& filters = qv::win::RecordedFileDialogs()[0].filters;
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].first, "Skeleton files (*.skl)");
  EXPECT_EQ(filters[0].second, "*.skl");
  EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 2u);  // asked once each time
  EXPECT_STREQ(doc_->GetTitle(), "b.skl");
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(answers.PendingFiles(), 0u);
  qv::win::ClearRecordedFileDialogs();
}

TEST_F(SkeletonTest, TheStatusBarsFontGoesToAPanesControl) {
  Start();
  CStatic coords;
  ASSERT_TRUE(coords.Create("", WS_VISIBLE | WS_CLIPSIBLINGS, {0, 0, 1, 1}, &frame_->m_wndStatusBar, skel::kCoordsPane));
  CFont own;
  ASSERT_TRUE(own.CreatePointFont(80, "MS Sans Serif"));
  frame_->m_wndStatusBar.SetFont(&own);
  CFont* font = frame_->m_wndStatusBar.GetFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(static_cast<HFONT>(*font), static_cast<HFONT>(own));
  coords.SetFont(font);
  EXPECT_EQ(coords.GetFontHandle(), static_cast<HFONT>(own));
  EXPECT_EQ(coords.GetFont()->m_hObject, own.m_hObject);
  RECT pane{};
  frame_->m_wndStatusBar.GetItemRect(2, &pane);
  coords.MoveWindow(pane.left + 1, pane.top + 1, pane.right - pane.left - 2, pane.bottom - pane.top - 2);
  RECT r{};
  coords.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 104);
  coords.DestroyWindow();
  frame_->m_wndStatusBar.SetFont(static_cast<HFONT>(nullptr));
}

// A toolbar in a dialog: laid out at the top, its buttons updated at idle
// through the dialog, its tooltips answered by the dialog.
class BarDialog : public CDialog {
 public:
  BarDialog() : CDialog(500) {}
  CToolBar bar;
  void OnNew() { Log().push_back("dialog new"); }
  void OnUpdateOpen(CCmdUI* ui) { ui->Enable(FALSE); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !bar.LoadToolBar(128))
      return FALSE;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarDialog, CDialog)
  ON_COMMAND(ID_FILE_NEW, OnNew)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateOpen)
END_MESSAGE_MAP()

TEST_F(SkeletonTest, AToolbarInADialogUpdatedThroughTheDialog) {
  BarDialog dialog;
  ASSERT_TRUE(dialog.Create(500u));
  dialog.ShowWindow(SW_SHOW);
  RECT bar{}, client{};
  dialog.bar.GetWindowRect(&bar);
  dialog.GetClientRect(&client);
  POINT corner{0, 0};
  ClientToScreen(dialog.m_hWnd, &corner);
  EXPECT_EQ(bar.top, corner.y);
  EXPECT_EQ(bar.right - bar.left, client.right);
  app_->OnIdle(0);
  EXPECT_TRUE(dialog.bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_NEW));
  EXPECT_FALSE(dialog.bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_OPEN));
  EXPECT_FALSE(dialog.bar.SendMessage(TB_ISBUTTONENABLED, skel::kZoom));  // no handler in the dialog
  Log().clear();
  // The template's controls lie over the bar here: the click goes to the
  // bar itself.
  RECT button{};
  dialog.bar.GetItemRect(dialog.bar.CommandToIndex(ID_FILE_NEW), &button);
  LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  dialog.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  dialog.bar.SendMessage(WM_LBUTTONUP, 0, at);
  Pump(*app_);
  EXPECT_EQ(Log(), std::vector<std::string>{"dialog new"});
  NMTTDISPINFOA tip{};
  tip.hdr.idFrom = ID_FILE_NEW;
  tip.hdr.code = TTN_NEEDTEXT;
  dialog.SendMessage(WM_NOTIFY, ID_FILE_NEW, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(tip.lpszText, "New");
  dialog.DestroyWindow();
}

// The toolbar's buttons as rectangles in the frame's client area.
std::vector<RECT> ButtonRects(const CToolBar& bar, HWND frame) {
  std::vector<RECT> out;
  for (int i = 0; i < bar.GetCount(); ++i) {
    RECT r{};
    bar.GetItemRect(i, &r);
    MapWindowPoints(bar.m_hWnd, frame, reinterpret_cast<POINT*>(&r), 2);
    out.push_back(r);
  }
  return out;
}

TEST_F(SkeletonTest, BarsDockAtEverySideAndFloatInAFrameOfTheirOwn) {
  Start();
  CToolBar& bar = frame_->m_wndToolBar;
  RECT client{}, pane{}, status{};
  frame_->GetClientRect(&client);
  auto rect_in_frame = [&](CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    MapWindowPoints(nullptr, frame_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // At the left and the right: one column of buttons between the top and
  // the status bar, the view beside it.
  struct Side {
    UINT id;
    bool left;
  } sides[] = {{AFX_IDW_DOCKBAR_LEFT, true}, {AFX_IDW_DOCKBAR_RIGHT, false}};
  for (const Side& side : sides) {
    frame_->DockControlBar(&bar, side.id);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_nDockBarID, side.id);
    const RECT tool = rect_in_frame(bar);
    pane = rect_in_frame(*view_);
    status = rect_in_frame(frame_->m_wndStatusBar);
    EXPECT_EQ(side.left ? tool.left : tool.right, side.left ? client.left : client.right) << side.id;
    EXPECT_EQ(side.left ? pane.left : pane.right, side.left ? tool.right : tool.left) << side.id;
    EXPECT_EQ(tool.top, client.top);
    EXPECT_EQ(tool.bottom, status.top);  // the status bar spans the width below
    EXPECT_EQ(status.right - status.left, client.right);
    EXPECT_LT(tool.right - tool.left, 40);
    const std::vector<RECT> buttons = ButtonRects(bar, frame_->m_hWnd);
    for (size_t i = 1; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].left, buttons[0].left) << i;
      EXPECT_GE(buttons[i].top, buttons[i - 1].bottom) << i;
    }
    EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_WRAPPED);
  }
  // Back at the top: one row again.
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_WRAPPED);
  EXPECT_EQ(ButtonRects(bar, frame_->m_hWnd)[1].top, ButtonRects(bar, frame_->m_hWnd)[0].top);

  // Floating: in a frame of its own named after the bar, the view up to
  // the frame's top; the bar still updated and heard through its frame.
  frame_->FloatControlBar(&bar, POINT{300, 200});
  ASSERT_TRUE(bar.IsFloating());
  CFrameWnd* mini = bar.GetParentFrame();
  ASSERT_TRUE(mini && mini != frame_ && mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
  EXPECT_EQ(bar.GetTopLevelFrame(), frame_);
  CString caption;
  mini->GetWindowText(caption);
  EXPECT_STREQ(caption, "Main");
  EXPECT_TRUE(mini->IsWindowVisible());
  RECT at{};
  mini->GetWindowRect(&at);
  EXPECT_EQ(at.left, 300);
  EXPECT_EQ(at.top, 200);
  EXPECT_EQ(rect_in_frame(*view_).top, client.top);
  EXPECT_EQ(bar.SendMessage(TB_GETROWS), 1);
  // A program may take its system menu (and close box) away; the layout
  // leaves that so.
  EXPECT_TRUE(mini->GetStyle() & WS_SYSMENU);
  SetWindowLong(mini->m_hWnd, GWL_STYLE, static_cast<LONG>(mini->GetStyle() & ~WS_SYSMENU));
  SetWindowPos(mini->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  frame_->RecalcLayout();
  mini->RecalcLayout();
  EXPECT_FALSE(mini->GetStyle() & WS_SYSMENU);
  EXPECT_TRUE(bar.IsFloating());
  view_->zooming = TRUE;
  app_->OnIdle(0);
  EXPECT_TRUE(ButtonChecked(skel::kZoom));
  Log().clear();
  Command(skel::kZoom);
  bar.SendMessage(WM_COMMAND, skel::kZoom, 0);  // a click's command goes to the bar's owner
  EXPECT_EQ(Log(), (std::vector<std::string>{"zoom"}));

  // Dynamic sizing: the bar laid out again to a narrower frame, and the
  // frame fitted around its rows; without it the rows stay.
  RECT inside{};
  mini->GetClientRect(&inside);
  const int one_row_height = inside.bottom;
  RECT frame_rect{};
  mini->GetWindowRect(&frame_rect);
  const int border = (frame_rect.right - frame_rect.left) - inside.right;
  mini->MoveWindow(300, 200, 60 + border, 100);
  mini->GetClientRect(&inside);
  EXPECT_GT(bar.SendMessage(TB_GETROWS), 1);
  EXPECT_GT(inside.bottom, one_row_height);
  EXPECT_LE(inside.right, 60);
  EXPECT_EQ(bar.m_nMRUWidth, 60);
  const LRESULT rows = bar.SendMessage(TB_GETROWS);
  bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_SIZE_DYNAMIC) | CBRS_SIZE_FIXED);
  mini->MoveWindow(300, 200, 400, 100);
  EXPECT_EQ(bar.SendMessage(TB_GETROWS), rows);
  bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_SIZE_FIXED) | CBRS_SIZE_DYNAMIC);

  // The bar state keeps the floating place and width, and brings it back.
  frame_->SaveBarState("General");
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "DockBarID"), std::to_string(AFX_IDW_DOCKBAR_FLOAT));
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "XPos"), "300");
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "MRUWidth"), std::to_string(bar.m_nMRUWidth));
  frame_->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.GetParentFrame(), frame_);
  bar.m_nMRUWidth = 32767;
  frame_->LoadBarState("General");
  ASSERT_TRUE(bar.IsFloating());
  bar.GetParentFrame()->GetWindowRect(&at);
  EXPECT_EQ(at.left, 300);
  EXPECT_EQ(at.top, 200);
  EXPECT_EQ(bar.SendMessage(TB_GETROWS), rows);
  // Its close box hides the bar; showing it brings the frame back.
  mini = bar.GetParentFrame();
  mini->SendMessage(WM_CLOSE);
  EXPECT_FALSE(mini->IsWindowVisible());
  EXPECT_FALSE(bar.IsWindowVisible());
  frame_->ShowControlBar(&bar, TRUE, FALSE);
  EXPECT_TRUE(mini->IsWindowVisible());
  // A double click beside the buttons docks it where it was (the bottom),
  // and floats it again.
  RECT last{};
  bar.GetItemRect(bar.GetCount() - 1, &last);
  RECT whole{};
  bar.GetClientRect(&whole);
  const LPARAM beside = MAKELPARAM(last.right + 2 < whole.right ? last.right + 2 : last.left + 1, whole.bottom - 1);
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, beside);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_nDockBarID, static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM));
  EXPECT_EQ(rect_in_frame(bar).bottom, rect_in_frame(frame_->m_wndStatusBar).top);
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(bar.GetCount() * 23 + 20, 5));
  EXPECT_TRUE(bar.IsFloating());
  // The frame closed with its bar floating leaves no window behind (the
  // fixture counts them).
}

TEST_F(SkeletonTest, BarsDraggedToASideDockThereAndElsewhereFloat) {
  Start();
  CToolBar& bar = frame_->m_wndToolBar;
  // A press beside the buttons, the button let go at a screen point.
  auto drag = [&](POINT from, POINT to_screen, bool escape = false) {
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    EXPECT_EQ(GetCapture(), bar.m_hWnd);
    if (escape) bar.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    POINT to = to_screen;
    ScreenToClient(bar.m_hWnd, &to);
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(to.x), static_cast<WORD>(to.y)));
    EXPECT_NE(GetCapture(), bar.m_hWnd);
  };
  auto beside = [&] {
    RECT whole{};
    bar.GetClientRect(&whole);
    return POINT{1, whole.bottom - 1};
  };
  auto screen = [&](HWND w, POINT p) {
    ClientToScreen(w, &p);
    return p;
  };
  RECT client{};
  frame_->GetClientRect(&client);
  // A small move does nothing.
  POINT from = beside();
  drag(from, screen(bar.m_hWnd, POINT{from.x + 2, from.y}));
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_nDockBarID, static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
  // Out of the frame: floating, the grabbed point under the pointer.
  RECT outer{};
  frame_->GetWindowRect(&outer);
  const POINT away{outer.left + 40, outer.bottom + 30};
  ASSERT_LT(away.y, GetSystemMetrics(SM_CYSCREEN) - 60);
  drag(from, away);
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(screen(bar.m_hWnd, from).x, away.x);
  EXPECT_EQ(screen(bar.m_hWnd, from).y, away.y);
  // Moved while floating, the same.
  from = beside();
  const POINT further{away.x + 50, away.y + 10};
  drag(from, further);
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(screen(bar.m_hWnd, from).x, further.x);
  // Let go near the frame's left side: docked there.
  from = beside();
  drag(from, screen(frame_->m_hWnd, POINT{5, client.bottom / 2}));
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_nDockBarID, static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
  // Escape ends the drag where it is.
  RECT whole{};
  bar.GetClientRect(&whole);
  from = POINT{whole.right - 2, whole.bottom - 1};
  drag(from, away, true);
  EXPECT_FALSE(bar.IsFloating());
  // Near the bottom, just above the status bar: docked at the bottom.
  RECT status{};
  frame_->m_wndStatusBar.GetWindowRect(&status);
  drag(from, POINT{(status.left + status.right) / 2, status.top - 3});
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.m_nDockBarID, static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM));
  // The middle of the frame is no side: floating there.
  bar.GetClientRect(&whole);
  from = POINT{whole.right - 2, whole.bottom - 1};
  drag(from, screen(frame_->m_hWnd, POINT{client.right / 2, client.bottom / 2}));
  EXPECT_TRUE(bar.IsFloating());
}

TEST_F(SkeletonTest, TheStatusBarGetsTooltipsWithItsBarStyle) {
  Start();
  CStatusBar& bar = frame_->m_wndStatusBar;
  EXPECT_TRUE(bar.GetBarStyle() & CBRS_TOOLTIPS);
  EXPECT_TRUE(bar.GetStyle() & SBARS_TOOLTIPS);
  bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_TOOLTIPS);
  EXPECT_FALSE(bar.GetStyle() & SBARS_TOOLTIPS);
  // The toolbar's tooltips follow its bar style the same way.
  CToolBar& tool = frame_->m_wndToolBar;
  EXPECT_TRUE(tool.SendMessage(TB_GETTOOLTIPS));
  tool.SetBarStyle(tool.GetBarStyle() & ~CBRS_TOOLTIPS);
  EXPECT_FALSE(tool.SendMessage(TB_GETTOOLTIPS));
  tool.SetBarStyle(tool.GetBarStyle() | CBRS_TOOLTIPS);
  HWND tip = reinterpret_cast<HWND>(tool.SendMessage(TB_GETTOOLTIPS));
  ASSERT_TRUE(tip);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 6);
}

// A second view of the skeleton's document that notes its updates and
// activations.
class NotingView : public skel::View {
 public:
  struct Update {
    CView* sender;
    LPARAM hint;
    CObject* object;
  };
  std::vector<Update> updates;
  std::vector<std::string> activations;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
    updates.push_back({sender, hint, object});
    CView::OnUpdate(sender, hint, object);
  }
  void OnActivateView(BOOL on, CView* activated, CView* deactivated) override {
    activations.push_back(std::string(on ? "on" : "off") + (activated == this ? " this" : " other") +
                          (deactivated == this ? " this" : " other"));
  }
};

NotingView* MakeSecondView(CFrameWnd* frame, CDocument* doc) {
  auto* view = new NotingView;
  CCreateContext context;
  context.m_pCurrentDoc = doc;
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, frame, AFX_IDW_PANE_FIRST + 1,
                    &context)) {
    delete view;
    return nullptr;
  }
  return view;
}

TEST_F(SkeletonTest, UpdateAllViewsPassesSenderHintAndHintObjectToTheOthers) {
  Start();
  NotingView* second = MakeSecondView(frame_, doc_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetDocument(), doc_);
  CPtrArray hint_array;  // any object will do
  CObject& hint_object = hint_array;
  struct Case {
    CView* sender;
    LPARAM hint;
    CObject* object;
    size_t second_updates;  // how many updates the second view has after the call
  } cases[] = {
      {view_, 7, &hint_object, 1},   // from the first view: the second hears it
      {second, 9, &hint_object, 1},  // from the second: not told itself
      {nullptr, 0, nullptr, 2},      // from the document: every view
  };
  for (const Case& c : cases) {
    doc_->UpdateAllViews(c.sender, c.hint, c.object);
    ASSERT_EQ(second->updates.size(), c.second_updates);
    const NotingView::Update& u = second->updates.back();
    if (c.sender != second) {
      EXPECT_EQ(u.sender, c.sender);
      EXPECT_EQ(u.hint, c.hint);
      EXPECT_EQ(u.object, c.object);
    }
  }
  second->DestroyWindow();  // leaves the document's list
  doc_->UpdateAllViews(nullptr, 1, nullptr);
  POSITION pos = doc_->GetFirstViewPosition();
  EXPECT_EQ(doc_->GetNextView(pos), view_);
  EXPECT_EQ(pos, nullptr);
}

TEST_F(SkeletonTest, OnActivateViewWhenTheActiveViewChangesAndTheFrameIsActivated) {
  Start();
  NotingView* second = MakeSecondView(frame_, doc_);
  ASSERT_TRUE(second);
  frame_->SetActiveView(second);
  EXPECT_EQ(frame_->GetActiveView(), second);
  EXPECT_EQ(second->activations, (std::vector<std::string>{"on this other"}));
  // The frame activated again: its active view hears it; going inactive
  // says nothing; a minimised activation neither.
  frame_->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  frame_->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
  EXPECT_EQ(second->activations.size(), 1u);
  frame_->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(second->activations, (std::vector<std::string>{"on this other", "on this this"}));
  frame_->SetActiveView(view_);
  EXPECT_EQ(second->activations.back(), "off other this");
  EXPECT_EQ(frame_->GetActiveDocument(), doc_);
  second->DestroyWindow();
}

// A thread already initialised for the other concurrency model: OLE cannot
// be initialised, InitInstance answers 0 and the program ends at once.
TEST(OleStartTest, AFailedOleInitialisationEndsTheProgramBeforeAnyWindow) {
  const size_t live = qv::win::LiveWindowCount();
  BOOL direct = TRUE, again = FALSE, init = TRUE;
  CWnd* main = nullptr;
  std::thread thread([&] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    direct = AfxOleInit();
    {
      skel::App app;
      init = app.InitInstance();
      main = app.m_pMainWnd;
    }
    CoUninitialize();
    again = AfxOleInit();
    CoUninitialize();
  });
  thread.join();
  EXPECT_FALSE(direct);
  EXPECT_FALSE(init);
  EXPECT_EQ(main, nullptr);
  EXPECT_TRUE(again);
  EXPECT_EQ(qv::win::LiveWindowCount(), live);
}

class DialogApp : public CWinApp {
 public:
  DialogApp() : CWinApp("Dialog program") {}
  INT_PTR answer = 0;
  BOOL InitInstance() override {
    Enable3dControls();
    CDialog dialog(500);
    m_pMainWnd = &dialog;
    answer = dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
  int ExitInstance() override { return 7; }
};

TEST(DialogProgramTest, InitInstanceAnswersZeroAfterItsModalDialog) {
  qv::win::DialogDriver old = qv::win::SetDialogDriver([](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); });
  {
    DialogApp app;
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL), 7);
    EXPECT_EQ(app.answer, IDOK);
    EXPECT_EQ(app.m_nMessagesRun, 0);  // no loop of the application ran
    EXPECT_EQ(app.m_nIdlePasses, 0);
  }
  qv::win::SetDialogDriver(old);
}

// The whole program: started as a program is, driven by posted messages
// (a menu command, an accelerator, a toolbar click, a registered message),
// pictured, and closed with the document's question answered Cancel, then
// No.
TEST_F(SkeletonTest, RunDrivenByPostedMessages) {
  qv::win::AnswerQueue answers(true);
  answers.Push(IDCANCEL);
  answers.Push(IDNO);
  int step = 0;
  std::string picture;
  skel::Frame* frame = nullptr;
  qv::win::IdleHandler old = qv::win::SetIdleHandler([&] {
    frame = dynamic_cast<skel::Frame*>(app_->m_pMainWnd);
    if (!frame) return;
    switch (step++) {
      case 0:
        frame->MoveWindow(0, 0, 480, 320);
        PostMessage(frame->m_hWnd, WM_COMMAND, skel::kShowGrid, 0);  // as the menu sends it
        break;
      case 1:
        frame->GetActiveView()->SetFocus();
        qv::win::PressKey(VK_MENU);
        qv::win::PressKey(VK_BACK);
        qv::win::ReleaseKey(VK_BACK);
        qv::win::ReleaseKey(VK_MENU);
        break;
      case 2: {
        POINT at = ButtonCentre(frame->m_wndToolBar, skel::kZoom);
        qv::win::MouseInput(WM_LBUTTONDOWN, at);
        qv::win::MouseInput(WM_LBUTTONUP, at);
        PostMessage(frame->m_hWnd, app_->registered, 3, 0);
        break;
      }
      case 3: {
        frame->GetActiveDocument()->SetModifiedFlag(TRUE);
        frame->m_wndStatusBar.SetPaneText(2, " 1.00,0.50 inch");
        UpdateWindow(frame->m_hWnd);
        const std::string reference = std::string(QV_TEST_SOURCE_DIR) + "/reference/skeleton_frame.png";
        if (std::getenv("QV_UPDATE_REFERENCE")) qv::gdi::SaveWindowTreePng(frame->m_hWnd, reference);
        picture = qvtest::NewTempDir("skeleton") + "/frame.png";
        EXPECT_TRUE(qv::gdi::SaveWindowTreePng(frame->m_hWnd, picture));
        PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);  // answered Cancel: stays
        break;
      }
      case 4:
        EXPECT_TRUE(IsWindow(frame->m_hWnd));
        PostMessage(frame->m_hWnd, WM_CLOSE, 0, 0);  // answered No: closes
        break;
      default: ADD_FAILURE() << "still running"; PostQuitMessage(5);
    }
  });
  int code = AfxWinMain(nullptr, nullptr, const_cast<char*>("C:\\Work\\plan \"one\" two"), SW_SHOWNORMAL);
  qv::win::SetIdleHandler(old);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(step, 5);
  EXPECT_STREQ(app_->m_lpCmdLine, "C:\\Work\\plan \"one\" two");  // unsplit
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
  EXPECT_EQ(Log(), (std::vector<std::string>{"new document", "initial update", "grid", "undo", "ping 3", "zoom"}));  // posted before input
  const auto boxes = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Save changes to Untitled?");
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(IniValue(*app_, "General-Bar0", "Visible"), "1");  // the bar state saved on closing

  // The frame as pictured: against the reference a person has looked at.
  int32_t w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint32_t> got = qv::gdi::ReadPng(picture, &w, &h);
  std::vector<uint32_t> want =
      qv::gdi::ReadPng(std::string(QV_TEST_SOURCE_DIR) + "/reference/skeleton_frame.png", &rw, &rh);
  ASSERT_FALSE(got.empty());
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  int differ = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    auto channel = [](uint32_t a, uint32_t b, int shift) {
      return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    };
    if (channel(got[i], want[i], 16) > 48 || channel(got[i], want[i], 8) > 48 || channel(got[i], want[i], 0) > 48)
      ++differ;
  }
  EXPECT_LT(differ, 200);  // font versions move a few pixels; a lost bar or view moves thousands
}

}  // namespace

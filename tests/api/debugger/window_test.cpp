// The debugger window: opening on files, statements and missing files,
// the libraries missing, its resources (controls, menu, toolbar, tips),
// the layout on resizes, two windows at once, and scripts that open it
// through the declaration table.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "comctl/toolbar.h"
#include "debugger_fixture.h"
#include "gdi/headless.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;
using Lines = std::vector<std::string>;

// These tests drive a debugger dialog with menu commands, keys and window messages, then read back
// what it shows: title, editor text, message boxes, state number, control rectangles and output.
// Windows come from the fixture's Open and OpenLoop, except in the last test, where a running
// script opens one from the library loaded by name. The recorded message boxes, the library names,
// the keyboard hook and the library window are shared by all windows of the process, so the order
// of clearing, opening and destroying matters within a test.
class WindowTest : public DebuggerTest {};

TEST_F(WindowTest, OpensOnFilesStatementsAndMissingFiles) {
  const std::string upper = Write("Upper.BAS", "sub main()\nprint 1\nend sub");
  // Each row gives the argument, the editor text it must produce and the boxes it must raise. File
  // text is taken as it is, with \n turned into \r\n, while a statement is wrapped in its own sub
  // main. The last rows mark the border: "bas" is wrapped as a statement, but ".bas", one
  // character longer, is tried as a file and fails.
  const struct {
    std::string script;
    std::string editor;
    Lines boxes;
  } rows[] = {
      {upper, "sub main()\r\nprint 1\r\nend sub", {}},
      {"print 1 : print 2", "sub main()\r\nprint 1 : print 2\r\nend sub\r\n", {}},
      {"", "", {}},
      {"bas", "sub main()\r\nbas\r\nend sub\r\n", {}},  // too short to be a file
      {dir_ + "/none.bas", "", {"Failed to open file"}},
      {".bas", "", {"Failed to open file"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    // Records outlive a window, so without this the ".bas" row would also see the box raised by
    // the "/none.bas" row before it.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    CDebuggerDlg* w = Open(r.script);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w->m_hWnd));
    EXPECT_EQ(Text(w->m_hWnd), "Quovalen Debugger - " + r.script);
    EXPECT_EQ(w->Editor().Text(), r.editor);
    EXPECT_EQ(Boxes(), r.boxes);
    // A window that has compiled nothing is in state 3, even when its file could not be opened.
    EXPECT_EQ(w->State(), 3);
    ::DestroyWindow(w->m_hWnd);
    Pump();
  }
}

TEST_F(WindowTest, MissingLibrariesShowTheirBoxesAndTheWindowStillOpens) {
  // The names must be set before the window opens, because the load and its box come with opening.
  // The second argument names the engine library, the first the stepper library used further down.
  stepper::SetLibraryNames("", "noengine32.dll");
  CDebuggerDlg* w = OpenLoop();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Boxes(), (Lines{"Failed to load enable functions"}));
  EXPECT_FALSE(w->Engine().Bound());
  EXPECT_TRUE(IsWindowVisible(w->m_hWnd));
  // Engine commands cannot work: no context is made.
  qv::mfc::ClearRecordedAfxMessageBoxes();
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(Boxes(), (Lines{"Failed to create context"}));
  // The failed Go leaves the state where opening put it; a run that completes would have ended in
  // 0.
  EXPECT_EQ(w->State(), 3);
  ::DestroyWindow(w->m_hWnd);
  Pump();

  stepper::SetLibraryNames("nostepper40.dll", "");
  qv::mfc::ClearRecordedAfxMessageBoxes();
  w = OpenLoop();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Boxes(), (Lines{"Failed to load stepper40.dll"}));
  // Losing the stepper library costs a box and nothing more here: the engine is bound on its own,
  // and Go still runs the script to its end.
  EXPECT_TRUE(w->Engine().Bound());
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->State(), 0);
}

TEST_F(WindowTest, LibrariesComeOnlyFromTheInstallationsFolders) {
  // A library of the name in the current folder is not taken.
  const std::string here = qvtest::NewTempDir("cwd");
  qvtest::WriteFile(here + "/libplanted32.so", "not a library");
  // The current folder belongs to the whole process, so it is saved here and put back below for
  // the tests that follow.
  char old[4096] = "";
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(stepper::LoadInstalledLibrary("planted32.dll"), nullptr);
  // Nor one that only the system's search finds.
  if (HMODULE system = LoadLibrary("libffi.so")) {
    // The load proved that the system's search finds this name, which gives the refusal below its
    // meaning. On a machine without the library the pair of checks is skipped.
    FreeLibrary(system);
    EXPECT_EQ(stepper::LoadInstalledLibrary("libffi.so"), nullptr);
  }
  // This load happens while the planted folder is still current, so it also shows that the
  // installation's folder is not worked out from the current one.
  HMODULE engine = stepper::LoadInstalledLibrary("enable32.dll");
  EXPECT_NE(engine, nullptr);
  ASSERT_EQ(chdir(old), 0);
  char path[4096] = "";
  GetModuleFileName(engine, path, sizeof path);
  // The request was in lower case and the file found is libENABLE32.so, so the lookup must not
  // depend on the case of the name.
  EXPECT_NE(std::string(path).find("/lib/libENABLE32.so"), std::string::npos) << path;
  FreeLibrary(engine);
}

TEST_F(WindowTest, ControlsMenuToolbarAndTips) {
  CDebuggerDlg* w = OpenLoop();
  HWND h = w->m_hWnd;
  const struct {
    int id;
    const char* cls;
    DWORD style;
  } controls[] = {
      {1000, "Edit", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL},
      {1008, "Edit", ES_MULTILINE | WS_VSCROLL},
      {1018, "Edit", ES_READONLY},
      {1019, "SysListView32", 0x0401u},  // report, owner-drawn
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.id);
    HWND ctl = ::GetDlgItem(h, c.id);
    ASSERT_NE(ctl, nullptr);
    char cls[64] = "";
    GetClassName(ctl, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, c.cls);
    // Masking with the expected bits makes this a minimum: each listed style must be present, and
    // further styles on the control are ignored.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(ctl, GWL_STYLE)) & c.style, c.style);
  }
  // The menu's three pop-ups and their items.
  HMENU menu = GetMenu(h);
  ASSERT_NE(menu, nullptr);
  // Items compare in order by identifier and exact text, including the tab before the key name and
  // the space after F5. The entry with 0 and no text is a separator.
  const struct {
    const char* name;
    std::vector<std::pair<UINT, std::string>> items;
  } popups[] = {
      {"&File", {{32803, "&New...\tCtrl+N"}, {32796, "&Open...\tCtrl+O"}, {32797, "&Save...\tCtrl+S"}, {0, ""},
                 {32790, "E&xit"}}},
      {"&Debug", {{32799, "&Go\tF5 "}, {32800, "Step &Into\tF8"}, {32788, "Step &Over\tF10"},
                  {32789, "&Restart\tF6"}, {32791, "S&top\tF7"}}},
      {"&Tools", {{32793, "Toggle &Breakpoint\tF9"}, {32794, "&Remove All Breakpoints\tF11"},
                  {32795, "&Compile\tF4"}}},
  };
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  for (int i = 0; i < 3; ++i) {
    char name[64] = "";
    GetMenuString(menu, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
    EXPECT_STREQ(name, popups[i].name);
    HMENU sub = GetSubMenu(menu, i);
    ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(popups[i].items.size())) << name;
    for (int k = 0; k < GetMenuItemCount(sub); ++k) {
      char text[64] = "";
      GetMenuString(sub, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
      EXPECT_EQ(GetMenuItemID(sub, k), popups[i].items[k].first);
      EXPECT_EQ(text, popups[i].items[k].second);
    }
  }
  // The toolbar in its order, and the tip of every button.
  const UINT order[] = {32801, 32782, 32772, 32805, 32773, 32774, 0, 32775, 32776, 32777, 32778, 32783, 0, 32780, 32781};
  const std::map<UINT, std::string> tips = {
      {32801, "New Script\nNew Script Ctrl+N"},
      {32782, "Load Script\nLoad Script (Ctrl+O)"},
      {32772, "Save\nSave (Ctrl+S)"},
      {32805, "Save Compiled\nSave Compiled (Ctrl+C)"},
      {32773, "Exit\nExit"},
      {32774, "Go\nGo (F5)"},
      {32775, "Stop\nStop (F7)"},
      {32776, "Restart\nRestart (F6)"},
      {32777, "Compile\nCompile (F4)"},
      {32778, "Step Into\nStep Into (F8)"},
      {32783, "Go Over\nGo Over (F10)"},
      {32780, "Set Breakpoint\nSet Breakpoint (F9)"},
      {32781, "Remove All Breakpoints\nRemove All Breakpoints (F11)"},
  };
  CToolBar& bar = w->ToolBar();
  ASSERT_NE(bar.m_hWnd, nullptr);
  // Thirteen buttons and two separators; a separator counts as an item and has identifier 0.
  ASSERT_EQ(bar.GetCount(), 15);
  EXPECT_EQ(bar.m_sizeImage.cx, 16);
  EXPECT_EQ(bar.m_sizeImage.cy, 15);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(bar.GetItemID(i), order[i]) << i;
    // Separators have no string and no entry in tips, where at() would throw for 0.
    if (!order[i]) continue;
    char text[128] = "";
    EXPECT_GT(AfxLoadString(order[i], text, sizeof text), 0);
    EXPECT_EQ(text, tips.at(order[i]));
    // The tip the window gives: the string's second line.
    NMTTDISPINFOA tip{};
    // With no source window given, the handler has only the command identifier to find the text
    // by.
    tip.hdr.hwndFrom = nullptr;
    tip.hdr.idFrom = order[i];
    tip.hdr.code = TTN_NEEDTEXT;
    ::SendMessage(h, WM_NOTIFY, order[i], reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    const std::string& full = tips.at(order[i]);
    // For 32774 the string is "Go\nGo (F5)", so the tip must read "Go (F5)".
    EXPECT_EQ(std::string(tip.lpszText), full.substr(full.find('\n') + 1));
  }
}

// The rules of the layout, for the window's client size now.
void ExpectLayout(CDebuggerDlg* w, SIZE indicator, int output_height) {
  HWND h = w->m_hWnd;
  RECT c{};
  ::GetClientRect(h, &c);
  // The watch list ends at the middle and the output starts 5 pixels after it. A client width of
  // 401 gives mid 200: the list spans 0 to 200, the output 205 to 401.
  const int mid = (c.left + c.right) / 2;
  auto rect = [&](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(h, id), &r);
    // GetWindowRect answers in screen coordinates; the count of 2 converts both corners of the
    // rectangle to client ones.
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  // With a client height of 400 and an output height of 100, the editor runs from 30 to 265, the
  // output and the watch list from 270 to 370, and the indicator starts at 375. The constants 25,
  // 30 and 65 depend on each other: changing one alone makes controls overlap or widens a gap.
  const RECT li = rect(stepper::kLineIndicatorId), out = rect(stepper::kOutputId), wl = rect(stepper::kWatchListId),
             ed = rect(stepper::kEditorId);
  EXPECT_EQ(li.right - li.left, indicator.cx);
  EXPECT_EQ(li.bottom - li.top, indicator.cy);
  EXPECT_EQ(li.left, mid - indicator.cx / 2);
  EXPECT_EQ(li.top, c.bottom - 25);
  EXPECT_EQ(out.bottom - out.top, output_height);
  EXPECT_EQ(out.left, mid + 5);
  EXPECT_EQ(out.right, c.right);
  EXPECT_EQ(out.top, c.bottom - output_height - 30);
  EXPECT_EQ(wl.left, 0);
  EXPECT_EQ(wl.right, mid);
  EXPECT_EQ(wl.top, out.top);
  EXPECT_EQ(wl.bottom - wl.top, output_height);
  EXPECT_EQ(ed.left, 0);
  EXPECT_EQ(ed.top, 30);
  EXPECT_EQ(ed.right, c.right);
  EXPECT_EQ(ed.bottom - ed.top, c.bottom - output_height - 65);
  // The formatting rectangle leaves the margin's 20 pixels.
  RECT format{};
  w->Editor().SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(format.left, 20);
}

TEST_F(WindowTest, LayoutFollowsEveryResize) {
  CDebuggerDlg* w = OpenLoop();
  HWND h = w->m_hWnd;
  RECT li{}, out{};
  ::GetWindowRect(::GetDlgItem(h, stepper::kLineIndicatorId), &li);
  ::GetWindowRect(::GetDlgItem(h, stepper::kOutputId), &out);
  const SIZE indicator{li.right - li.left, li.bottom - li.top};
  const int output_height = out.bottom - out.top;
  ASSERT_GT(output_height, 0);
  ExpectLayout(w, indicator, output_height);
  // These are outer window sizes, while ExpectLayout works from the client area. The sequence both
  // shrinks and grows the window, so a layout that drifts with each resize would show.
  for (SIZE s : {SIZE{900, 700}, SIZE{641, 480}, SIZE{420, 320}, SIZE{1280, 1000}}) {
    SCOPED_TRACE(std::to_string(s.cx) + "x" + std::to_string(s.cy));
    SetWindowPos(h, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ExpectLayout(w, indicator, output_height);
  }
  // A picture of the window, kept beside the test's output for a look.
  Command(w, stepper::kMenuStepOver);
  CaretTo(w, 5);
  Command(w, stepper::kMenuToggle);
  SetWindowPos(h, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  // The environment variable overrides the path; unset, it yields null and the picture goes to the
  // test's folder. Only the saving is checked, not the image.
  const char* keep = std::getenv("QV_DEBUGGER_PICTURE");
  EXPECT_TRUE(qv::gdi::SaveWindowTreePng(h, keep ? keep : dir_ + "/debugger.png"));
}

TEST_F(WindowTest, TwoWindowsShareOneHookAndKeepTheirOutput) {
  CDebuggerDlg* first = OpenLoop();
  HHOOK hook = stepper::KeyboardHook();
  ASSERT_NE(hook, nullptr);
  CDebuggerDlg* second = Open("print \"second\"");
  EXPECT_EQ(stepper::KeyboardHook(), hook);
  // The library's window is the one opened last, until that one is destroyed.
  EXPECT_EQ(stepper::LibraryWindow(), second);
  // The second window is compiled before the first one runs, so both have a context by then and
  // output sent to the newest window would show up in the wrong box.
  Command(second, stepper::kMenuCompile);
  Command(first, stepper::kMenuGo);
  // The first window's context wrote into the first window only.
  EXPECT_EQ(OutputLines(first), Lines({"Program compiled successfully", "i=2", "in helper2", "done",
                                       "Program execution complete"}));
  EXPECT_EQ(OutputLines(second), Lines{"Program compiled successfully"});
  // Keys go to the active one.
  SetActiveWindow(first->m_hWnd);
  Key(VK_F4);
  // F4 takes the first window from 0, a finished run, back to 2, compiled. F10 below then takes
  // the second from 2 to 1, stopped in a step, and must leave the first at 2.
  EXPECT_EQ(first->State(), 2);
  EXPECT_EQ(second->State(), 2);
  SetActiveWindow(second->m_hWnd);
  Key(VK_F10);
  EXPECT_EQ(second->State(), 1);
  EXPECT_EQ(first->State(), 2);
  // The newest goes: the hook stays for the other, which becomes the
  // library's window and still takes its keys and its output.
  ::DestroyWindow(second->m_hWnd);
  Pump();
  EXPECT_EQ(stepper::KeyboardHook(), hook);
  EXPECT_EQ(stepper::LibraryWindow(), first);
  SetActiveWindow(first->m_hWnd);
  Key(VK_F5);
  EXPECT_EQ(first->State(), 0);
  EXPECT_EQ(OutputLines(first).back(), "Program execution complete");
  ::DestroyWindow(first->m_hWnd);
  Pump();
  // The hook goes with the last window, not with the one that was opened first or last.
  EXPECT_EQ(stepper::KeyboardHook(), nullptr);
  EXPECT_EQ(stepper::LibraryWindow(), nullptr);
  // No hook is left behind: keys reach the focus window again.
  Key(VK_F4);
}

TEST_F(WindowTest, ScriptsOpenTheDebuggerThroughTheTable) {
  // The table's row and the library's export agree.
  std::ifstream table(QV_SOURCE_ROOT "/api/qvwapi40.decl");
  std::string row, line;
  // The last matching line is kept; if none matches, row stays empty and the comparison fails.
  while (std::getline(table, line))
    if (line.find("QVWBasicDebug") != std::string::npos) row = line;
  EXPECT_EQ(row, "STEPPER40 | Sub | QVWBasicDebug | script String |");
  // A script's call opens a window of the built library.
  HMODULE engine = LoadLibrary("ENABLE32.DLL");
  ASSERT_NE(engine, nullptr);
  // The entry points are fetched by name from the loaded engine, and decltype only borrows their
  // signatures from the declarations.
  auto create = reinterpret_cast<decltype(&enaCreateContext)>(GetProcAddress(engine, "enaCreateContext"));
  auto add = reinterpret_cast<decltype(&enaAddFile)>(GetProcAddress(engine, "enaAddFile"));
  auto append = reinterpret_cast<decltype(&enaAppendText)>(GetProcAddress(engine, "enaAppendText"));
  auto compile = reinterpret_cast<decltype(&enaCompile)>(GetProcAddress(engine, "enaCompile"));
  auto execute = reinterpret_cast<decltype(&enaExecute)>(GetProcAddress(engine, "enaExecute"));
  auto release = reinterpret_cast<decltype(&enaFreeContext)>(GetProcAddress(engine, "enaFreeContext"));
  void* context = nullptr;
  ASSERT_EQ(create("test", nullptr, 0, &context), 0);
  // The declarations go in before the script text, so that the script's call to QVWBasicDebug is
  // known when it is compiled.
  ASSERT_EQ(add(context, (ProgramFolder() + "qvwapi40.h").c_str()), 0);
  ASSERT_EQ(append(context, "sub main()\n  QVWBasicDebug \"print 7\"\nend sub\n"), 0);
  ASSERT_EQ(compile(context), 0);
  ASSERT_EQ(execute(context), 0);
  Pump();
  // The dialog object lives in the loaded library, so the test has only a window handle and works
  // through plain messages from here on.
  HWND opened = GetActiveWindow();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(Text(opened), "Quovalen Debugger - print 7");
  // Not a window of the linked copy: the built library's own.
  EXPECT_EQ(stepper::LibraryWindow(), nullptr);
  ::SendMessage(opened, WM_COMMAND, stepper::kMenuGo, 0);
  Pump();
  const std::string out = Text(::GetDlgItem(opened, stepper::kOutputId));
  EXPECT_EQ(out, "Program compiled successfully\r\n7\r\nProgram execution complete\r\n");
  ::SendMessage(opened, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(opened));
  // The window is closed first, then the context released, and the engine unloaded last, because
  // release points into it.
  EXPECT_EQ(release(context), 0);
  FreeLibrary(engine);
}

}  // namespace
}  // namespace debugger_test

// The exports of RMSTR40: the descriptor and the texts of every code
// through the loaded plug-in, the check, READ's level from the INI file,
// the import dialog through the scripted driver (the list, the selection
// by prefix, OK writing, Cancel, help) and SETUP for export.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mfc/wnd.h"  // before the help windows, which answer its command help
#include "help_windows.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "rm3_exports.h"
#include "rmstr_test_support.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/window.h"

namespace {

using rm3test::Drawing;
using rm3test::PlanWriter;

// The tests append settings to this file, and also use its directory as the place for their plan
// files.
std::string IniOf(Drawing& d) {
  char ini[256] = {};
  AppGetINIFileName(d.app, ini, sizeof ini);
  return ini;
}

TEST(Rm3EntryPoints, FilterInitAndExplainThroughTheLoadedPlugin) {
  // Goes through the built plug-in and looks the exports up by name, as a host would, so a missing
  // or renamed export shows up here even if the linked-in functions work.
  HMODULE m = LoadLibraryPath(RMSTR_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  // The plug-in creates the array and the caller destroys it. SafeArrayGetElement hands out a copy
  // of the string, which is why the text is freed separately.
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 1);
  BSTR text = nullptr;
  LONG index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &text), S_OK);
  // The BSTR carries narrow characters, hence the cast before comparing.
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "NORVAX.RM3.4,Roomaster 3.0,0,100,RM3,RM3");
  SysFreeString(text);
  SafeArrayDestroy(array);
  // The filter only imports, so no write entry may be exported.
  EXPECT_EQ(GetProcAddress(m, "RM3WRITE"), nullptr);
  using Explain = int32_t (*)(int32_t, char*, int32_t);
  auto explain = reinterpret_cast<Explain>(GetProcAddress(m, "RM3EXPLAIN"));
  ASSERT_NE(explain, nullptr);
  const char* texts[] = {"Read Error",       "Write Error", "File not open", "Unexpected End Of File",
                         "Not Enough Memory", "Illegal Format", "Illegal Value", "API error",
                         "OLE error",        "Cancelled by user", "Unknown Error"};
  // Adding 32767 turns the code into an index: -32767 gives 0, "Read Error", and -32757 gives 10,
  // "Unknown Error". The return value is the text's length without the terminator.
  for (int32_t code = -32767; code <= -32757; ++code) {
    char buffer[64] = {};
    const char* want = texts[code + 32767];
    EXPECT_EQ(explain(code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(want))) << code;
    EXPECT_STREQ(buffer, want) << code;
  }
  // Includes the codes just outside both ends of the range, -32768 and -32756; 13 is the length of
  // "Unknown Error".
  for (int32_t code : {0, 1, -1, -32768, -32756, 32767}) {
    char buffer[64] = {};
    EXPECT_EQ(explain(code, buffer, sizeof buffer), 13) << code;
    EXPECT_STREQ(buffer, "Unknown Error") << code;
  }
  FreeLibrary(m);
}

TEST(Rm3EntryPoints, CheckAcceptsEveryFileByNameAndNoStream) {
  Drawing d;
  // The path does not exist and is still accepted, so the check must not depend on opening the
  // file.
  EXPECT_EQ(RM3CHECK("/nonexistent.rm3", nullptr), 0);
  // The pointer is not a real stream, merely non-null: the check has to refuse it without calling
  // through it.
  EXPECT_EQ(RM3CHECK("x.rm3", reinterpret_cast<IStream*>(&d)), -1);
}

// The text counts levels from 1 and the filter from 0, with -1 for all. Leading blanks and
// trailing characters are tolerated, so " 4" gives 3 and "7x" gives 6. Numbers outside 1 to 20,
// text without a number and a value too large for 32 bits all fall back to -1.
TEST(Rm3EntryPoints, LevelFromTheIniValue) {
  const struct {
    const char* value;
    int32_t filter;
  } cases[] = {{"All", -1}, {"all", -1}, {"ALL", -1}, {"1", 0},   {"3", 2},   {"7x", 6}, {"20", 19},
               {"21", -1},  {"0", -1},   {"-3", -1},  {"x", -1},  {"", -1},   {" 4", 3}, {"99999999999", -1}};
  for (const auto& c : cases) EXPECT_EQ(rmstr::LevelFilterFromText(c.value), c.filter) << c.value;
}

// Level i: one wall in colour 12 and one line; level colours 9, 10, 11.
std::string ThreeLevels(const std::string& dir) {
  PlanWriter w;
  for (int i = 0; i < 3; ++i) {
    w.SetLevelColour(i, static_cast<uint8_t>(9 + i));
    rm3test::Wall wall;
    wall.colour = 12;
    w.Add(wall);
    w.Add(rm3test::Polyline());
    w.LevelEnd();
  }
  w.End();
  return w.WriteTo(dir + "/three.rm3");
}

// With all levels read, each becomes a named group. With one chosen, its graphics stand directly
// under the root and every other level leaves a single entry on layer 0: level 2 of three gives "0
// Walls Lines", and level 20, which the plan does not have, gives "0 0 0". Section names match in
// any case.
TEST(Rm3EntryPoints, ReadTakesTheLevelFromItsSection) {
  const struct {
    const char* ini;  // text appended to the INI file
    const char* tree;
  } cases[] = {
      {"", "Level 1[Walls Lines] Level 2[Walls Lines] Level 3[Walls Lines]"},
      {"[RM3_Import]\nLevel=All\n", "Level 1[Walls Lines] Level 2[Walls Lines] Level 3[Walls Lines]"},
      {"[RM3_Import]\nLevel=2\n", "0 Walls Lines"},
      {"[rm3_import]\nLevel=3x\n", "0 0 Walls Lines"},
      {"[Rm3_Import]\nLevel=20\n", "0 0 0"},
      {"[RM3_Import]\nLevel=21\n", "Level 1[Walls Lines] Level 2[Walls Lines] Level 3[Walls Lines]"},
      {"[Other]\nLevel=2\n", "Level 1[Walls Lines] Level 2[Walls Lines] Level 3[Walls Lines]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    Drawing d;
    const std::string ini = IniOf(d);
    {
      // Appending keeps what the drawing's setup wrote, and the newline first makes sure the
      // section header starts its own line.
      std::ofstream f(ini, std::ios::app);
      f << "\n" << c.ini;
    }
    const std::string path = ThreeLevels(ini.substr(0, ini.rfind('/')));
    EXPECT_EQ(RM3READ(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
    EXPECT_EQ(rm3test::Tree(d.drawing, d.Root()), c.tree);
  }
  Drawing d;
  // A file that cannot be opened gives the code of "Read Error" and must leave the root empty.
  EXPECT_EQ(RM3READ("/nonexistent/x.rm3", nullptr, d.Root(), d.drawing, d.app, 0, 0), -32767);
  EXPECT_EQ(d.Children(), 0);
}

using Step = std::function<void(HWND)>;

// Runs the modal import dialog without a user: a driver receives the dialog window, performs the
// test's steps and then ends it.
class Rm3DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the driver that was installed before, so that TearDown can put it back.
    old_ = qv::win::SetDialogDriver(nullptr);
    filtertest::g_help.clear();
    top_ = filtertest::MakeWindow("Rm3HelpTop", filtertest::AnsweringProc, nullptr);
    // The answering window is active before RM3SETUP runs, so that it is in place when a step asks
    // for help.
    SetActiveWindow(top_);
    ini_ = IniOf(d_);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_);
    DestroyWindow(top_);
  }
  int32_t Run(int32_t import, const std::vector<Step>& steps, int end, int* runs_out = nullptr) {
    int runs = 0;
    qv::win::SetDialogDriver([&](HWND dialog) {
      // If a second dialog comes up it is closed at once without the steps, so the test does not
      // hang; the count still tells of it.
      if (runs++ > 0) {
        EndDialog(dialog, 0);
        return;
      }
      for (const Step& s : steps) s(dialog);
      // Posted, not sent, so that the button command is handled after the driver has returned.
      PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    const int32_t r = RM3SETUP(d_.app, import);
    // The driver holds references to locals of this method and must not outlive the call.
    qv::win::SetDialogDriver(nullptr);
    if (runs_out) *runs_out = runs;
    return r;
  }
  // Returns an empty string when nothing is selected, which differs from every list entry.
  static std::string Selected(HWND dialog) {
    HWND list = GetDlgItem(dialog, rmstr::kLevelList);
    const LRESULT i = SendMessage(list, LB_GETCURSEL, 0, 0);
    char text[16] = {};
    if (i != LB_ERR) SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::string Level() const {
    char value[32] = {};
    // The default tells a missing key apart from the values the dialog writes.
    GetPrivateProfileString("RM3_Import", "Level", "<none>", value, sizeof value, ini_.c_str());
    return value;
  }
  Drawing d_;
  std::string ini_;
  HWND top_ = nullptr;
  qv::win::DialogDriver old_;
};

TEST_F(Rm3DialogTest, TheListAndTheSelectionByPrefix) {
  std::vector<std::string> entries;
  std::string caption;
  ASSERT_EQ(Run(1,
                {[&](HWND dialog) {
                  HWND list = GetDlgItem(dialog, rmstr::kLevelList);
                  const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
                  for (LRESULT i = 0; i < n; ++i) {
                    char text[16] = {};
                    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    entries.push_back(text);
                  }
                  char title[64] = {};
                  GetWindowText(dialog, title, sizeof title);
                  caption = title;
                }},
                IDCANCEL),
            0);
  // "All" comes first, so the index of an entry equals its level number; the other tests rely on
  // this when they select by index.
  ASSERT_EQ(entries.size(), 21u);
  EXPECT_EQ(entries[0], "All");
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)], std::to_string(i));
  EXPECT_EQ(caption, "RM3 File Import");

  // The saved text must be the start of an entry, so "7x" selects "All" here although READ takes
  // it as level 7. "1" and "2" also begin "10" and "20", and have to select the exact, earlier
  // entry.
  const struct {
    const char* saved;  // null: no key
    const char* selected;
  } cases[] = {{nullptr, "All"}, {"3", "3"}, {"1", "1"}, {"2", "2"}, {"20", "20"},
               {"7x", "All"},    {"x", "All"}, {"All", "All"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved ? c.saved : "(none)");
    // A null value deletes the key, which makes the first case one without a setting.
    WritePrivateProfileString("RM3_Import", "Level", c.saved, ini_.c_str());
    std::string selected;
    Run(1, {[&](HWND dialog) { selected = Selected(dialog); }}, IDCANCEL);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(Rm3DialogTest, OkWritesTheSelectionAndCancelNothing) {
  WritePrivateProfileString("RM3_Import", "Level", "5", ini_.c_str());
  auto pick = [](int index) {
    return [index](HWND dialog) {
      SendMessage(GetDlgItem(dialog, rmstr::kLevelList), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    };
  };
  // The selection is changed before Cancel, so an unchanged "5" shows that only OK writes.
  EXPECT_EQ(Run(1, {pick(12)}, IDCANCEL), 0);
  EXPECT_EQ(Level(), "5");
  EXPECT_EQ(Run(1, {pick(12)}, IDOK), 1);
  EXPECT_EQ(Level(), "12");
  EXPECT_EQ(Run(1, {pick(0)}, IDOK), 1);
  EXPECT_EQ(Level(), "All");
  // Nothing selected: "1".
  EXPECT_EQ(Run(1, {pick(-1)}, IDOK), 1);
  EXPECT_EQ(Level(), "1");
}

TEST_F(Rm3DialogTest, HelpAndExport) {
  // Command 9 is the standard Help button id, and WM_HELP is what F1 sends. Help is recorded in
  // order, so the first expected value belongs to the button and the second to F1.
  Run(1,
      {[](HWND dialog) { SendMessage(dialog, WM_COMMAND, 9, 0); },
       [](HWND dialog) { SendMessage(dialog, WM_HELP, 0, 0); }},
      IDCANCEL);
  EXPECT_EQ(filtertest::g_help, (std::vector<LPARAM>{0x24930, 0x4930}));
  int runs = 0;
  // SETUP for export returns 0 without opening a dialog: the driver is never called, so the count
  // stays 0 and IDOK is never posted.
  EXPECT_EQ(Run(0, {}, IDOK, &runs), 0);
  EXPECT_EQ(runs, 0);
}

}  // namespace

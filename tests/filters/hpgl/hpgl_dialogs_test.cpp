// The plot file filter's option dialogs, driven through the modal loop's
// test hook: the import dialog's opening states (built-in, saved and
// palette values), pen selection, palette buttons, typed components
// (clamped with a beep, put back without recursion), every scroll-bar code,
// the defaults, OK writing the seven keys, Cancel, help up the window
// chain; the export dialog's states, OK and Cancel; EHPGLSETUP without an
// INI file and the engine's filter scan and setup.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "hpgl_dialogs.h"
#include "hpgl_exports.h"
#include "hpgl_test_support.h"
#include "hpgl_writer.h"
#include "modlx/filter.h"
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

// Change notifications of the edits reaching the dialog procedure.
int g_changes = 0;
// Counts before passing the message on, so changes the dialog causes itself while handling one are
// counted too, including those it chooses to ignore. Run puts this procedure in place of the
// import dialog's own.
INT_PTR CALLBACK CountingProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && HIWORD(wp) == EN_CHANGE) ++g_changes;
  return ImpDlgP(d, m, wp, lp);
}

constexpr uint32_t kWhite = 0xFFFFFF;

// Each test gets its own drawing with an INI file, and two windows in a chain: an active owner
// that does not answer help and, above it, a top window that does. The steps run inside the modal
// loop through the dialog driver, so the test needs no user and the dialog behaves as it would on
// screen.
class HpglDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = qv::win::SetDialogDriver(nullptr);
    qv::win::ClearRecorded();
    g_help.clear();
    g_silent_asked = 0;
    top_ = MakeWindow("HpglHelpTop", AnsweringProc, nullptr);
    owner_ = MakeWindow("HpglHelpOwner", SilentProc, top_);
    // The dialog is opened without being given a window, so the active window is what places it
    // below the owner in the help chain.
    SetActiveWindow(owner_);
  }
  void TearDown() override {
    // The driver is global, so the one found in SetUp is put back for whatever runs next.
    qv::win::SetDialogDriver(old_);
    DestroyWindow(owner_);
    DestroyWindow(top_);
    qv::win::ClearRecorded();
  }
  // EHPGLSETUP with the steps on the running dialog; then `end` (a command
  // id) is posted to end it.
  int32_t Run(int32_t import, const std::vector<Step>& steps, int end) {
    int runs = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      // A second call means the posted command did not end the dialog. Ending it here turns what
      // would be an endless modal loop into a plain test failure.
      if (runs++ > 0) {
        ADD_FAILURE() << "dialog still running";
        EndDialog(d, 0);
        return;
      }
      // The procedure is swapped once the dialog is running, so the notifications from its
      // initialisation are not counted. The export dialog keeps its own procedure.
      if (import) SetWindowLongPtr(d, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&CountingProc));
      for (const Step& s : steps) s(d);
      // Posted rather than sent, so the modal loop handles the command after the driver has
      // returned.
      PostMessage(d, WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    const int32_t r = EHPGLSETUP(d_.app, import);
    // The driver holds references to locals of this call and must be gone before they are.
    qv::win::SetDialogDriver(nullptr);
    // Also catches a dialog that was not shown at all, when runs stays 0.
    EXPECT_EQ(runs, 1);
    return r;
  }
  static std::string Item(HWND d, int id) {
    char text[128] = {};
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }
  static int Pos(HWND d, int id) { return GetScrollPos(GetDlgItem(d, id), SB_CTL); }
  // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the notification a user's click would
  // cause is sent by hand; without it the dialog would not learn of the new pen.
  static void Select(HWND d, int index) {
    SendDlgItemMessage(d, hpgl::kPenList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(hpgl::kPenList, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(d, hpgl::kPenList)));
  }
  static void Click(HWND d, int id) {
    SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
  }
  // WM_HSCROLL carries the code in the low word and the position in the high word; the position
  // matters for the thumb codes alone.
  static void Scroll(HWND d, int bar, int code, int position = 0) {
    SendMessage(d, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(GetDlgItem(d, bar)));
  }
  // The shown colour: edits and sliders agree, and give the pen's colour.
  static uint32_t Shown(HWND d) {
    const int edits[3] = {hpgl::kRedEdit, hpgl::kGreenEdit, hpgl::kBlueEdit};
    const int bars[3] = {hpgl::kRedBar, hpgl::kGreenBar, hpgl::kBlueBar};
    uint32_t c = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Item(d, edits[i]), std::to_string(Pos(d, bars[i])));
      // Red is the lowest byte, then green, then blue: cyan is 255 << 8 | 255 << 16 = 0xFFFF00.
      c |= static_cast<uint32_t>(Pos(d, bars[i])) << (8 * i);
    }
    // The first 16 colours are the palette and the pens follow, so pen 2 is colours[18].
    EXPECT_EQ(c, hpgl::ImportDialogSettings().colours[16 + hpgl::ImportDialogPen()]);
    return c;
  }
  // Reads the file directly instead of through the profile functions, so key order and exact text
  // are checked as well. A missing section and an empty one both give "".
  std::string Section(const char* section) {
    std::ifstream in(d_.ini);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A header line switches copying on or off and is itself never copied.
      if (!line.empty() && line[0] == '[') inside = line == std::string("[") + section + "]";
      else if (inside && !line.empty()) out += line + "\n";
    }
    return out;
  }

  hpgltest::Drawing d_;
  HWND top_ = nullptr, owner_ = nullptr;
  qv::win::DialogDriver old_;
};

TEST_F(HpglDialogTest, ImportOpensFromBuiltInSavedAndPaletteValues) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  EXPECT_EQ(SendDlgItemMessage(d, hpgl::kPenList, LB_GETCOUNT, 0, 0), 7);
                  char text[16] = {};
                  SendDlgItemMessage(d, hpgl::kPenList, LB_GETTEXT, 6, reinterpret_cast<LPARAM>(text));
                  // The list counts from 1 while the index counts from 0, so index 6 is labelled
                  // 7, padded to three characters.
                  EXPECT_STREQ(text, "  7");
                  EXPECT_EQ(SendDlgItemMessage(d, hpgl::kPenList, LB_GETCURSEL, 0, 0), 0);
                  EXPECT_EQ(Shown(d), kWhite);  // pen 0
                  Select(d, 1);
                  EXPECT_EQ(Shown(d), 0u);  // pen 1 black
                  Select(d, 6);
                  EXPECT_EQ(Shown(d), 0xFF00FFu);
                  EXPECT_EQ(hpgl::ImportDialogSettings().colours[6], 0xC0C0C0u);  // the built-in palette
                }},
                2),
            0);
  // Saved pens and the engine's palette.
  for (int i = 1; i <= 7; ++i)
    WritePrivateProfileString("HPGL_Import", ("RGB" + std::to_string(i)).c_str(), std::to_string(i * 1000).c_str(),
                              d_.ini.c_str());
  // The first number is not part of the colour; 10, 20, 30 give 10 | 20 << 8 | 30 << 16 =
  // 0x1E140A. RGB2 fills palette entry 0, so key and index differ by two.
  WritePrivateProfileString("Color_Palette", "RGB2", "1,10,20,30", d_.ini.c_str());
  WritePrivateProfileString("Color_Palette", "RGB3", "2,40,50", d_.ini.c_str());  // no blue: black
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  // Pen keys differ from the index by one: pen 0 reads RGB1 = 1000 and pen 3 reads
                  // RGB4 = 4000.
                  EXPECT_EQ(Shown(d), 1000u);
                  Select(d, 3);
                  EXPECT_EQ(Shown(d), 4000u);
                  const auto& c = hpgl::ImportDialogSettings().colours;
                  EXPECT_EQ(c[0], 0x1E140Au);
                  EXPECT_EQ(c[1], 0u);
                  EXPECT_EQ(c[2], 0x00FF00u);  // the read stops at the missing RGB4
                  EXPECT_EQ(c[12], 0u);        // 12 to 15 black
                }},
                2),
            0);
}

TEST_F(HpglDialogTest, PaletteButtonsAndSwatches) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 2);
                  Click(d, hpgl::kFirstPaletteButton + 7);  // cyan
                  EXPECT_EQ(Shown(d), 0xFFFF00u);
                  Click(d, hpgl::kFirstPaletteButton + 9);  // 128, 0, 0
                  EXPECT_EQ(Shown(d), 0x000080u);
                  EXPECT_EQ(hpgl::ImportDialogSettings().colours[18], 0x000080u);
                  // With an INI file the last four entries are black.
                  Click(d, hpgl::kLastPaletteButton);
                  EXPECT_EQ(Shown(d), 0u);
                  // Gives the pen a colour other than black again, so that the swatch's pixel test
                  // below can tell a painted swatch from an unpainted one.
                  Click(d, hpgl::kFirstPaletteButton + 9);
                  // The swatch and a palette button painted in their colours.
                  ShowWindow(d, SW_SHOW);
                  for (const auto& [id, colour] : {std::pair{hpgl::kSwatch, 0x000080u},
                                                   std::pair{hpgl::kFirstPaletteButton + 1, 0x0000FFu}}) {
                    HWND w = GetDlgItem(d, id);
                    InvalidateRect(w, nullptr, TRUE);
                    // Forces the paint to happen now; the pixels are copied straight after.
                    UpdateWindow(w);
                    int32_t width = 0, height = 0;
                    const auto px = qv::gdi::CopyWindowPixels(w, &width, &height);
                    // The width is asserted before indexing, so the centre pixel is not read from
                    // an empty buffer.
                    ASSERT_GT(width, 4);
                    // Pixels are 0xRRGGBB.
                    const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
                    EXPECT_EQ(px[static_cast<size_t>(height / 2 * width + width / 2)] & 0xFFFFFF, rgb) << id;
                  }
                }},
                2),
            0);
}

TEST_F(HpglDialogTest, TypedComponents) {
  // `changes`: the typed text's notification, and one more when text is
  // put back (valid, changing nothing: no recursion).
  struct Case {
    // 4000000000 fits in 32 unsigned bits and is clamped to 255, while 99999999999 does not fit
    // and is refused like "abc", which brings back the 200 set beforehand without a beep. " 12" is
    // accepted and its blank stays in the edit.
    const char* typed;
    const char* shown;
    int value;
    size_t beeps;
    int changes;
  } cases[] = {
      {"77", "77", 77, 0, 1},           {"300", "255", 255, 1, 2},        {"4000000000", "255", 255, 1, 2},
      {"abc", "200", 200, 0, 2},        {"", "200", 200, 0, 2},           {"-5", "200", 200, 0, 2},
      {"99999999999", "200", 200, 0, 2}, {" 12", " 12", 12, 0, 1},        {"0", "0", 0, 0, 1},
  };
  const int edits[3] = {hpgl::kRedEdit, hpgl::kGreenEdit, hpgl::kBlueEdit};
  const int bars[3] = {hpgl::kRedBar, hpgl::kGreenBar, hpgl::kBlueBar};
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  for (int which = 0; which < 3; ++which)
                    for (const Case& c : cases) {
                      SCOPED_TRACE(std::to_string(which) + " " + c.typed);
                      Select(d, 1);  // black
                      // Starts each case from a known 200 in this component, with the other two at
                      // 0; that is the value refused text must fall back to.
                      Scroll(d, bars[which], SB_THUMBPOSITION, 200);
                      // The beeps and the change count are cleared after the scroll, since moving
                      // the bar rewrites the edit and would be counted with the typed text.
                      qv::win::ClearRecorded();
                      g_changes = 0;
                      SetDlgItemText(d, edits[which], c.typed);
                      EXPECT_EQ(g_changes, c.changes);
                      EXPECT_EQ(Item(d, edits[which]), c.shown);
                      EXPECT_EQ(Pos(d, bars[which]), c.value);
                      EXPECT_EQ(qv::win::RecordedBeeps().size(), c.beeps);
                      const uint32_t now = hpgl::ImportDialogSettings().colours[17];
                      // The other components are 0, so the whole colour is the one value in its
                      // own byte: 77 in green is 77 << 8.
                      EXPECT_EQ(now, static_cast<uint32_t>(c.value) << (8 * which));
                    }
                }},
                2),
            0);
}

TEST_F(HpglDialogTest, EveryScrollBarCode) {
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Select(d, 1);  // black
                  // The moves form one sequence, each starting where the last ended: 0, 1, 11, 10,
                  // 0. A line is 1 and a page is 10. A step that cannot move because the bar is at
                  // its limit beeps, but reaching the limit does not.
                  struct Move {
                    int code, position, want;
                    size_t beeps;
                  } moves[] = {{SB_LINERIGHT, 0, 1, 0},       {SB_PAGERIGHT, 0, 11, 0}, {SB_LINELEFT, 0, 10, 0},
                               {SB_PAGELEFT, 0, 0, 0},        {SB_LINELEFT, 0, 0, 1},   {SB_THUMBTRACK, 200, 200, 0},
                               {SB_THUMBPOSITION, 77, 77, 0}, {SB_RIGHT, 0, 255, 0},    {SB_PAGERIGHT, 0, 255, 1},
                               {SB_LINERIGHT, 0, 255, 1},     {SB_LEFT, 0, 0, 0},       {SB_ENDSCROLL, 0, 0, 0}};
                  for (const Move& m : moves) {
                    qv::win::ClearRecorded();
                    Scroll(d, hpgl::kGreenBar, m.code, m.position);
                    EXPECT_EQ(Pos(d, hpgl::kGreenBar), m.want) << m.code;
                    EXPECT_EQ(Shown(d), static_cast<uint32_t>(m.want) << 8) << m.code;
                    EXPECT_EQ(qv::win::RecordedBeeps().size(), m.beeps) << m.code;
                  }
                }},
                2),
            0);
}

TEST_F(HpglDialogTest, DefaultsOkAndCancel) {
  WritePrivateProfileString("Color_Palette", "RGB2", "1,10,20,30", d_.ini.c_str());
  // Cancel writes nothing.
  EXPECT_EQ(Run(1, {[&](HWND d) { Click(d, hpgl::kFirstPaletteButton + 1); }}, 2), 0);
  // Even after a pen was changed, the section stays absent.
  EXPECT_EQ(Section("HPGL_Import"), "");
  // OK: the seven keys as unsigned decimals.
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  Click(d, hpgl::kFirstPaletteButton + 1);  // pen 0 takes red
                  Select(d, 6);
                  Click(d, hpgl::kFirstPaletteButton);  // pen 6 takes the palette's first entry
                }},
                hpgl::kImportOk),
            1);
  // The pen index is one below the key, so pen 6 is written as RGB7. Its value 1971210 is the
  // palette's first entry 0x1E140A, which is 30 * 65536 + 20 * 256 + 10.
  EXPECT_EQ(Section("HPGL_Import"),
            "RGB1=255\nRGB2=0\nRGB3=255\nRGB4=65280\nRGB5=65535\nRGB6=16711680\nRGB7=1971210\n");
  // The defaults put back, the palette kept from the engine's section.
  EXPECT_EQ(Run(1,
                {[&](HWND d) {
                  // Pen 0 opens red, which shows that the dialog reads back what OK wrote.
                  EXPECT_EQ(Shown(d), 0xFFu);
                  Select(d, 4);
                  Click(d, hpgl::kDefaults);
                  EXPECT_EQ(SendDlgItemMessage(d, hpgl::kPenList, LB_GETCOUNT, 0, 0), 7);
                  EXPECT_EQ(SendDlgItemMessage(d, hpgl::kPenList, LB_GETCURSEL, 0, 0), 0);
                  EXPECT_EQ(Shown(d), kWhite);
                  // The defaults reset the pens and the selection but leave the palette as read
                  // from the INI file.
                  EXPECT_EQ(hpgl::ImportDialogSettings().colours[0], 0x1E140Au);
                  EXPECT_EQ(hpgl::ImportDialogSettings().colours[22], 0xFF00FFu);
                }},
                hpgl::kImportOk),
            1);
  EXPECT_EQ(Section("HPGL_Import"),
            "RGB1=16777215\nRGB2=0\nRGB3=255\nRGB4=65280\nRGB5=65535\nRGB6=16711680\nRGB7=16711935\n");
}

TEST_F(HpglDialogTest, ExportStatesOkAndCancel) {
  // Three digits: explode text, portrait, landscape. "010" is the opening state with portrait
  // alone.
  auto states = [](HWND d) {
    return std::to_string(IsDlgButtonChecked(d, hpgl::kExplodeText)) +
           std::to_string(IsDlgButtonChecked(d, hpgl::kPortrait)) +
           std::to_string(IsDlgButtonChecked(d, hpgl::kLandscape));
  };
  std::string seen;
  EXPECT_EQ(Run(0, {[&](HWND d) { seen = states(d); }}, IDCANCEL), 0);
  EXPECT_EQ(seen, "010");
  EXPECT_EQ(Section("EHpgl_Export"), "");
  EXPECT_EQ(Run(0,
                {[&](HWND d) {
                  SendDlgItemMessage(d, hpgl::kExplodeText, BM_CLICK, 0, 0);
                  // The two orientations exclude each other: choosing landscape clears portrait,
                  // so the section below has 0 and 1 for them.
                  SendDlgItemMessage(d, hpgl::kLandscape, BM_CLICK, 0, 0);
                }},
                IDOK),
            1);
  EXPECT_EQ(Section("EHpgl_Export"), "ExplodeText=1\nPortraitExport=0\nLandscapeExport=1\n");
  EXPECT_EQ(Run(0,
                {[&](HWND d) {
                  seen = states(d);
                  // Changes the shown state just before Cancel, so an unchanged section proves
                  // that Cancel does not write.
                  SendDlgItemMessage(d, hpgl::kPortrait, BM_CLICK, 0, 0);
                }},
                IDCANCEL),
            0);
  EXPECT_EQ(seen, "101");
  EXPECT_EQ(Section("EHpgl_Export"), "ExplodeText=1\nPortraitExport=0\nLandscapeExport=1\n");
  // The writer reads what the dialog wrote.
  const hpgl::ExportOptions o = hpgl::LoadExportOptions(d_.ini.c_str());
  EXPECT_EQ(o.explode_text, 1);
  EXPECT_EQ(o.portrait, 0);
  EXPECT_EQ(o.landscape, 1);
}

TEST_F(HpglDialogTest, HelpWalksUpTheChain) {
  for (const int import : {1, 0}) {
    SCOPED_TRACE(import);
    g_help.clear();
    g_silent_asked = 0;
    EXPECT_EQ(Run(import,
                  {[&](HWND d) {
                    // The button with id 9 and the WM_HELP message are two ways to the same help,
                    // so each run must record the context twice.
                    Click(d, 9);
                    SendMessage(d, WM_HELP, 0, 0);
                  }},
                  IDCANCEL),
              0);
    const LPARAM context = import ? 149616 : 149617;
    // Import and export have contexts of their own, and the top window is the one that receives
    // them.
    EXPECT_EQ(g_help, (std::vector<LPARAM>{context, context}));
    EXPECT_EQ(g_silent_asked, 2);  // the owner that does not answer is asked first
  }
}

// Without an INI file nothing is shown and import setup answers 0.
TEST_F(HpglDialogTest, WithoutAnIniFile) {
  // An application made without an INI path; the null application below must give the same answer.
  AppRecord* bare = AppNewEx(nullptr, nullptr, nullptr, nullptr, "hpgl", 0, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  bool shown = false;
  qv::win::SetDialogDriver([&](HWND d) {
    shown = true;
    // Ends a dialog that should not have appeared, so that the test fails instead of waiting.
    EndDialog(d, 1);
  });
  EXPECT_EQ(EHPGLSETUP(bare, 1), 0);
  EXPECT_EQ(EHPGLSETUP(nullptr, 1), 0);
  EXPECT_FALSE(shown);
  qv::win::SetDialogDriver(nullptr);
  AppDispose(&bare);
}

// Hostile pen and palette values follow the parsing rules without overflow.
TEST(HpglImportValues, HostileText) {
  // Leading blanks and a sign are accepted and reading stops at the first non-digit. A negative
  // value wraps, so "-5" is 2^32 - 5 = 0xFFFFFFFB, while a magnitude beyond 32 bits gives
  // 0xFFFFFFFF whatever its sign. Text without digits after the sign, and null, give 0.
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"", 0},          {"abc", 0},         {"  42", 42},             {"+7", 7},
               {"-1", 0xFFFFFFFFu}, {"-5", 0xFFFFFFFBu}, {"4294967295", 0xFFFFFFFFu}, {"4294967296", 0xFFFFFFFFu},
               {"99999999999999999999999", 0xFFFFFFFFu}, {"-99999999999", 0xFFFFFFFFu}, {"12abc", 12},
               {"- 3", 0},    {nullptr, 0}};
  // Streaming a null char pointer is undefined, hence the word in its place.
  for (const Case& c : cases) EXPECT_EQ(hpgl::ParseUnsigned32(c.text), c.value) << (c.text ? c.text : "null");
  hpgltest::Drawing d;
  const char* ini = d.ini.c_str();
  for (int i = 1; i <= 7; ++i)
    WritePrivateProfileString("HPGL_Import", ("RGB" + std::to_string(i)).c_str(), "  -x", ini);
  WritePrivateProfileString("HPGL_Import", "RGB3", "99999999999999", ini);
  WritePrivateProfileString("Color_Palette", "RGB2", "1,-5,300,99999999999", ini);
  WritePrivateProfileString("Color_Palette", "RGB3", ",,,", ini);
  WritePrivateProfileString("Color_Palette", "RGB4", "no commas", ini);
  const hpgl::ImportSettings s = hpgl::LoadImportSettings(ini);
  EXPECT_EQ(s.colours[16], 0u);
  // The oversized RGB3 reaches pen 2, colours[16 + 2], as the largest 32-bit value.
  EXPECT_EQ(s.colours[18], 0xFFFFFFFFu);
  // A palette key that is present but has no usable numbers gives black and does not stop the
  // read; a missing key does.
  EXPECT_EQ(s.colours[1], 0u);
  EXPECT_EQ(s.colours[2], 0u);
  EXPECT_EQ(s.colours[3], 0x00FFFFu);  // the read stopped at RGB5: built-in yellow kept
}

// The engine's scan records import, import setup, export and export setup,
// and runs both setups through the plug-in.
TEST(HpglFilterScan, RecordsExportAndBothSetups) {
  hpgltest::Drawing d;
  char* save = AppGetFileFilter(d.app, 0, nullptr);
  ASSERT_NE(save, nullptr);
  bool listed = false;
  // The filter list is a run of zero-terminated strings closed by an empty one, so each step skips
  // a string and its terminator.
  for (const char* p = save; *p; p += std::strlen(p) + 1) listed |= std::strstr(p, "(*.PLT)") != nullptr;
  // The list belongs to the caller and goes back through the library's own release function, after
  // the last use of its text.
  MODLXDisposeEx(save);
  EXPECT_TRUE(listed);
  EXPECT_EQ(AppHasSetupFilter(d.app, 1, "PLT"), 1);
  // The lower-case extension checks that the lookup ignores case.
  EXPECT_EQ(AppHasSetupFilter(d.app, 0, "plt"), 1);
  for (const int read : {1, 0}) {
    std::string caption;
    auto old = qv::win::SetDialogDriver([&](HWND dialog) {
      char text[64] = {};
      GetWindowText(dialog, text, sizeof text);
      // The caption is copied while the dialog exists, since its window is gone when
      // AppSetupFilter returns.
      caption = text;
      // The two dialogs have different ids for OK; either one makes the setup answer 1.
      PostMessage(dialog, WM_COMMAND, read ? hpgl::kImportOk : IDOK, 0);
    });
    EXPECT_EQ(AppSetupFilter(d.app, read, "PLT"), 1);
    // Put back before the caption leaves scope, because the driver refers to it.
    qv::win::SetDialogDriver(old);
    EXPECT_EQ(caption, read ? "HPGL File Import" : "HPGL File Export");
  }
}

}  // namespace

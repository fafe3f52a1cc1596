// The exports of HPGLPORT40: the descriptor through the loaded plug-in, the
// check and the stream refusal, the explain texts of every code, the status
// table, the import options from the INI file and progress with its cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hpgl_exports.h"
#include "hpgl_test_support.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

using hpgltest::Drawing;

TEST(HpglEntryPoints, FilterInitAndExplainThroughTheLoadedPlugin) {
  HMODULE m = LoadLibraryPath(HPGL_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 1);
  BSTR text = nullptr;
  LONG index = 0;
  // SafeArrayGetElement hands out its own copy of a string element, so the text is freed
  // separately from the array.
  ASSERT_EQ(SafeArrayGetElement(array, &index, &text), S_OK);
  // The BSTR carries narrow characters, hence the cast before the comparison.
  EXPECT_STREQ(reinterpret_cast<const char*>(text),
               "NORVAX.EHPGL.4,Hewlett-Packard Graphics Language,0,100,EHPGL,PLT");
  SysFreeString(text);
  SafeArrayDestroy(array);
  using Explain = int32_t (*)(int32_t, char*, int32_t);
  auto explain = reinterpret_cast<Explain>(GetProcAddress(m, "EHPGLEXPLAIN"));
  ASSERT_NE(explain, nullptr);
  // Zero, positive codes and codes without a text of their own fall back to "Unknown Error";
  // -32757 and -32756 probe the values just past the cancel code -32758.
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {{-1, "Drawing is empty"}, {-2, "File Not Loading"},  {-3, "Format Error"},
               {-4, "Unknown command"},  {-5, "Unknown Error"},     {-6, "Read Error"},
               {-7, "Not Enough Memory"}, {-8, "Read Error"},       {0, "Unknown Error"},
               {5, "Unknown Error"},     {-32767, "Read Error"},    {-32762, "Illegal Format"},
               {-32758, "Cancelled by user"}, {-32757, "Unknown Error"}, {-32756, "Unknown Error"}};
  for (const auto& c : cases) {
    char buffer[64] = {};
    // The result is the length of the text without its closing zero, 16 for "Drawing is empty".
    EXPECT_EQ(explain(c.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(c.text))) << c.code;
    EXPECT_STREQ(buffer, c.text) << c.code;
  }
  FreeLibrary(m);
}

TEST(HpglEntryPoints, CheckAcceptsByNameAndStreamsAreRefused) {
  Drawing d;
  // The path names no file and the check still answers 0, so acceptance does not depend on the
  // file being there.
  EXPECT_EQ(EHPGLCHECK("/nonexistent.plt", nullptr), 0);
  // Only a non-null pointer matters here. The object is no IStream, so both exports have to refuse
  // it before they make any call through it.
  auto* stream = reinterpret_cast<IStream*>(&d);
  EXPECT_EQ(EHPGLCHECK("x.plt", stream), -1);
  EXPECT_EQ(EHPGLREAD("x.plt", stream, d.Root(), d.drawing, d.app, 0, 0), -1);
}

TEST(HpglEntryPoints, ResultCodesOfTheStatus) {
  Drawing d;
  const std::string path = d.Write("a.plt", "IN;PD100,100;");
  // A positive result is the number of graphics made, here the one polyline.
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
  EXPECT_EQ(EHPGLREAD((d.dir + "/missing.plt").c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -2);
  // A null root or a null drawing gives -4 even though the file itself is readable.
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, nullptr, d.drawing, d.app, 0, 0), -4);
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), nullptr, d.app, 0, 0), -4);
  // A folder opens but cannot be read.
  const int32_t folder = EHPGLREAD(d.dir.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
  EXPECT_EQ(folder, -6);
  // Texts are not counted.
  const std::string label = d.Write("b.plt", "IN;PD100,100;LBhi\x03;CI10;");
  // PD and CI count one each, which gives 2.
  EXPECT_EQ(EHPGLREAD(label.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 2);
}

TEST(HpglEntryPoints, PenColoursFromTheIniFileOrTheDefaults) {
  Drawing d;
  // The test has written no keys yet, so this load shows the built-in colours.
  hpgl::ImportSettings s = hpgl::LoadImportSettings(d.ini.c_str());
  EXPECT_EQ(s.colours[16], 0xFFFFFFu);
  EXPECT_EQ(s.colours[17], 0u);
  // Key RGBi goes to slot 15 + i, so RGB1 to RGB7 fill slots 16 to 22. The values i * 10 all
  // differ, so a shifted slot would show.
  for (int i = 1; i <= 7; ++i)
    WritePrivateProfileString("HPGL_Import", ("RGB" + std::to_string(i)).c_str(), std::to_string(i * 10).c_str(),
                              d.ini.c_str());
  WritePrivateProfileString("Color_Palette", "RGB2", "0,1,2,3", d.ini.c_str());
  s = hpgl::LoadImportSettings(d.ini.c_str());
  EXPECT_EQ(s.colours[16], 10u);
  EXPECT_EQ(s.colours[22], 70u);
  // The leading 0 of "0,1,2,3" is not part of the colour; 1, 2 and 3 are packed from the low byte
  // up, giving 0x030201.
  EXPECT_EQ(s.colours[0], 0x030201u);
  EXPECT_EQ(s.colours[1], 0x0000FFu);  // palette read ends at the missing RGB3
  EXPECT_EQ(s.colours[12], 0u);
  // Six of the seven: every pen takes its built-in colour.
  WritePrivateProfileString("HPGL_Import", "RGB4", nullptr, d.ini.c_str());
  // Writing a null value deleted RGB4. If the remaining keys were still used, slot 18 would hold
  // 30 from RGB3 instead of the built-in red.
  s = hpgl::LoadImportSettings(d.ini.c_str());
  EXPECT_EQ(s.colours[16], 0xFFFFFFu);
  EXPECT_EQ(s.colours[18], 0x0000FFu);
  // The palette section does not depend on the pen keys being complete, so its entry survives.
  EXPECT_EQ(s.colours[0], 0x030201u);
}

// The callbacks are plain functions and report through these globals, which have to be reset
// before each read that is checked. Step returns answer: 1 lets the read go on, 0 cancels it.
int begins = 0, steps = 0, ends = 0, answer = 1;
std::string begun_text;
void Begin(int32_t, const char* text) { ++begins, begun_text = text; }
int16_t Step(int32_t, const char*) {
  ++steps;
  return static_cast<int16_t>(answer);
}
void End() { ++ends; }

TEST(HpglEntryPoints, ProgressTextIsTheNameAndDotsCutTo127) {
  EXPECT_EQ(hpgl::ProgressText(), "Loading HPGL file ..");
  // 124 characters and the three of " .." make exactly 127. With 125 the last dot is cut, and a
  // longer name leaves no room for any of them.
  EXPECT_EQ(hpgl::ProgressTextOf(std::string(124, 'n')), std::string(124, 'n') + " ..");
  EXPECT_EQ(hpgl::ProgressTextOf(std::string(125, 'n')), std::string(125, 'n') + " .");
  EXPECT_EQ(hpgl::ProgressTextOf(std::string(300, 'n')), std::string(127, 'n'));
}

TEST(HpglEntryPoints, ProgressIsBegunSteppedEndedAndCancelled) {
  Drawing d;
  HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  ASSERT_EQ(AppSetHostCallbacks(d.app, &callbacks), 1);
  std::string text = "IN;";
  for (int i = 0; i < 100; ++i) text += "PD" + std::to_string(i * 10) + ",0;";
  const std::string path = d.Write("p.plt", text);
  begins = steps = ends = 0, answer = 1;
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(begun_text, "Loading HPGL file ..");
  // The file holds 101 commands, IN and 100 PD, so a limit of 21 shows that steps are not made
  // once per command.
  EXPECT_GE(steps, 15);
  EXPECT_LE(steps, 21);
  EXPECT_EQ(ends, 1);
  begins = steps = ends = 0, answer = 0;
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -32758);
  // The read stops at the first refusal and does not ask again.
  EXPECT_EQ(steps, 1);
  // An empty file makes no step.
  begins = steps = ends = 0, answer = 1;
  const std::string empty = d.Write("e.plt", "");
  // Reading nothing is a success with zero graphics, not an error code.
  EXPECT_EQ(EHPGLREAD(empty.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  EXPECT_EQ(steps, 0);
  // The callbacks struct is local to this test, so it is detached before it goes out of scope.
  AppSetHostCallbacks(d.app, nullptr);
}

TEST(HpglEntryPoints, PageSetUpSwapsATallFrameForAWideDrawing) {
  Drawing d;
  const std::string path = d.Write("t.plt", "IN;IP0,0,4000,8000;SC;PD8000,100;");
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(d.drawing, &w, &h);
  // The frame of 4000 by 8000 units at 0.025 mm is 100 by 200 mm, or 1000 by 2000 in the paper's
  // tenths of a millimetre. The drawing is 8000 wide and 100 high, so the sides change places, and
  // $VPXMAX follows as 200 mm.
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 1000);
  double v = 0;
  TableGetNumericVarEx(d.Vars(), "$VPXMAX", &v);
  EXPECT_NEAR(v, 200, 1e-9);
}

TEST(HpglEntryPoints, PaperLimit) {
  Drawing d;
  const std::string path = d.Write("t.plt", "IN;IP0,0,200000,100000;PD100,10;");
  int32_t w0 = 0, h0 = 0;
  DrawingGetPaperSize(d.drawing, &w0, &h0);
  EXPECT_EQ(EHPGLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 1);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(d.drawing, &w, &h);
  // The frame would need 50000 by 25000 tenths of a millimetre. The paper keeps its earlier size,
  // while the read still succeeds with its one graphic.
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
}

}  // namespace

// The plug-in's entries as the engine calls them, the options of the
// "DWF_Export" section, and saves that fail: the earlier file stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dwf_test_support.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "support/test_env.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

using dwftest::Options;
using dwftest::WriteToMemory;
using modeltest::Drawing;

// Keeps the plug-in loaded for one test. Functions obtained through Get are valid only while this
// object lives, so it is declared first in each test and thus destroyed last.
struct Plugin {
  HMODULE module = LoadLibraryPath(DWF_PLUGIN_PATH);
  ~Plugin() {
    if (module) FreeLibrary(module);
  }
  template <typename F>
  F Get(const char* name) const {
    // Nothing checks that F matches the exported function, so the caller must spell the signature
    // exactly. A missing export gives null, which the tests check before calling.
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
};

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the \r\n pairs and zero bytes as they are. A file that cannot be opened
  // reads as an empty string.
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(DwfEntryPoints, DescriptorCheckAndTexts) {
  Plugin p;
  ASSERT_NE(p.module, nullptr);
  auto init = p.Get<int32_t (*)(SAFEARRAY**)>("FilterInit");
  ASSERT_NE(init, nullptr);
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 1);
  BSTR text = nullptr;
  LONG index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &text), S_OK);
  // The BSTR carries single-byte characters here, hence the cast; comparing it as wide text would
  // fail.
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "NORVAX.DWF.4,Drawing Web Format,0,100,DWF,DWF");
  // SafeArrayGetElement gives the caller a copy of the string, so it is freed separately from the
  // array.
  SysFreeString(text);
  SafeArrayDestroy(array);

  auto check = p.Get<int32_t (*)(const char*, void*)>("DWFCHECK");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check("/no/such/file.dwf", nullptr), 0);
  // Only supplies a non-null pointer: with a stream given the answer is -1, whatever the file
  // name.
  int stream = 0;
  EXPECT_EQ(check("any.dwf", &stream), -1);

  auto explain = p.Get<int32_t (*)(int32_t, char*, int32_t)>("DWFEXPLAIN");
  ASSERT_NE(explain, nullptr);
  struct Case {
    // The last two codes, 5 and -32768, have no text of their own and must give the general one.
    int32_t code;
    const char* text;
  } cases[] = {{-32762, "Illegal Format"}, {-32766, "Write Error"}, {-32765, "File not open"},
               {-32763, "Not Enough Memory"}, {5, "Unknown Error"}, {-32768, "Unknown Error"}};
  for (const Case& c : cases) {
    char buffer[64] = {};
    // The result is the length without the closing zero, for example 11 for "Write Error".
    EXPECT_EQ(explain(c.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(c.text))) << c.code;
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(DwfEntryPoints, WriteSavesThroughATemporaryFile) {
  Plugin p;
  auto write = p.Get<int32_t (*)(const char*, void*, GraphicRecord*, DrawingRecord*, AppRecord*, uint32_t)>("DWFWRITE");
  ASSERT_NE(write, nullptr);
  Drawing d;
  AddLine(d, d.Root(), 0, 0, 100, 50, "0", 0x0000FF);
  const std::string dir = qvtest::NewTempDir("dwf_save");
  const std::string path = dir + "/out.dwf";
  // Default options: WHIP 0.25, compressed after the header line.
  ASSERT_EQ(write(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), 0);
  const std::string file = ReadAll(path);
  // The length 21 is given because the expected bytes contain zeros, at which a plain literal
  // would end: 14 for the header line, one brace, four zeros and two more bytes.
  EXPECT_EQ(file.compare(0, 21, std::string("(DWF V00.25)\r\n{\0\0\0\0\x23\x01", 21)), 0);
  EXPECT_NE(dwftest::Expand(file, 0.25f).find("(EndOfDWF)\r\n"), std::string::npos);
  // Nothing else is left in the folder.
  std::string before = file;
  // The folder does not exist, so the save ends with the code that DWFEXPLAIN calls "File not
  // open".
  EXPECT_EQ(write((dir + "/missing/out.dwf").c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -32765);
  // A cancelled save keeps the earlier file.
  HostCallbacks callbacks{};
  // A progress step that returns 0 cancels the save. It is installed only now, after the first
  // save has made the file that must survive.
  callbacks.progress_step = [](int32_t, const char*) -> int16_t { return 0; };
  AppSetHostCallbacks(d.app, &callbacks);
  EXPECT_EQ(write(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -32758);
  EXPECT_EQ(ReadAll(path), before);
  std::remove(path.c_str());
  // Removing a folder works only when it is empty, so this also fails if a save left anything
  // behind.
  EXPECT_EQ(std::remove(dir.c_str()), 0) << "a temporary file was left";
}

TEST(DwfSaveTest, RefusedBytesGiveWriteError) {
  Drawing d;
  AddLine(d, d.Root(), 0, 0, 100, 50, "0", 0x123456);
  // The block and its insert make the writers pass through their symbol code as well as plain
  // lines.
  AddBlock(d, "B1", 0);
  Insert(d, d.Root(), "B1", 10);
  for (const auto& o : {Options(0, 1, 0), Options(0, 0, 0), Options(0, 0, 1), Options(1, 0, 1)}) {
    std::string whole;
    ASSERT_EQ(WriteToMemory(d, o, &whole), 0);
    // The number of bytes taken before the file refuses more: none, inside the header line, right
    // after its 14 bytes, further in, halfway, and all but the last byte, whose loss must be
    // reported too.
    for (size_t n : {size_t{0}, size_t{5}, size_t{14}, size_t{40}, whole.size() / 2, whole.size() - 1}) {
      std::string out;
      EXPECT_EQ(WriteToMemory(d, o, &out, n), -32766) << n << " of " << whole.size();
      // What was taken must be the exact start of the full file, so writing the same drawing twice
      // has to give the same bytes.
      EXPECT_EQ(out, whole.substr(0, n));
    }
  }
  // A file that could not be opened.
  std::string out;
  // An unopened file has its own code, apart from the -32766 of a file that opens and then refuses
  // bytes.
  EXPECT_EQ(dwf::WriteDwfTo(std::make_unique<dwftest::MemoryFile>(&out, 0), 0, "x", d.Root(), d.drawing, d.app, 1,
                            Options(1, 0, 1)),
            -32765);
}

TEST(DwfSaveTest, OptionsTable) {
  const std::string dir = qvtest::NewTempDir("dwf_options");
  struct Case {
    std::vector<std::pair<const char*, const char*>> keys;
    // The rows show how keys act on each other: readable output turns compression off, but is
    // ignored while WHIP is on. IgnoreInvis is the reverse of invisible, so "0" there gives 1
    // here.
    int whip, readable, compress, invisible;
    // Matches 32767 doubled for each Precision step above 16: 17 gives 65534 and 31 gives
    // 1073709056. Larger numbers are held at 31, while negative ones and plain text give 32767.
    uint32_t limit;
    float version;
  } cases[] = {
      {{}, 1, 0, 1, 0, 32767, 0.25f},
      {{{"Whip01", "0"}}, 0, 0, 1, 0, 32767, 1.0f},
      {{{"Whip01", "0"}, {"ReadableOutput", "1"}}, 0, 1, 0, 0, 32767, 1.0f},
      {{{"Whip01", "1"}, {"ReadableOutput", "1"}}, 1, 0, 1, 0, 32767, 0.25f},
      {{{"Whip01", "0"}, {"CompressOutput", "0"}, {"IgnoreInvis", "0"}}, 0, 0, 0, 1, 32767, 1.0f},
      {{{"Precision", "17"}}, 1, 0, 1, 0, 65534, 0.25f},
      {{{"Precision", "31"}}, 1, 0, 1, 0, 1073709056, 0.25f},
      {{{"Precision", "40"}}, 1, 0, 1, 0, 1073709056, 0.25f},
      {{{"Precision", "-5"}}, 1, 0, 1, 0, 32767, 0.25f},
      {{{"Precision", "text"}}, 1, 0, 1, 0, 32767, 0.25f},
      {{{"Precision", "99999999999999"}}, 1, 0, 1, 0, 1073709056, 0.25f},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has a file of its own, so no key carries over. The first case writes no key and so
    // checks the defaults without a file.
    const std::string ini = dir + "/case" + std::to_string(n++) + ".ini";
    for (const auto& [k, v] : c.keys) WritePrivateProfileString("DWF_Export", k, v, ini.c_str());
    const dwf::DwfOptions o = dwf::ReadDwfOptions(ini.c_str());
    SCOPED_TRACE(ini);
    EXPECT_EQ(o.whip != 0, c.whip != 0);
    EXPECT_EQ(o.readable, c.readable);
    EXPECT_EQ(o.compress != 0, c.compress != 0);
    EXPECT_EQ(o.export_invisible, c.invisible);
    EXPECT_EQ(o.limit, c.limit);
    EXPECT_EQ(o.version, c.version);
  }
}

TEST(DwfSaveTest, LinePatternsAndHostileNumbers) {
  for (const char* name : {"CONTINUOUS", "DASHED", "DOT", "DASHDOT", "DIVIDE", "DASH3DOT", "BORDER", "CENTER", "PHANTOM"})
    EXPECT_STREQ(dwf::DwfPatternToLineStyle(dwf::LineStyleToDwfPattern(name)), name);
  EXPECT_STREQ(dwf::LineStyleToDwfPattern("dashed"), "----");
  // The two fallbacks differ: an unknown style becomes dashes, while an unknown pattern becomes
  // CONTINUOUS.
  EXPECT_STREQ(dwf::LineStyleToDwfPattern("MINE"), "----");
  EXPECT_STREQ(dwf::DwfPatternToLineStyle("nope"), "CONTINUOUS");
  // Saturation, NaN as 0, angles modulo a turn.
  EXPECT_EQ(dwf::DwfRadius(1e300, 1.0), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot be
  // written directly.
  EXPECT_EQ(dwf::DwfRadius(-1e300, 1.0), -2147483647 - 1);
  EXPECT_EQ(dwf::DwfRadius(std::nan(""), 1.0), 0);
  EXPECT_EQ(dwf::DwfSize(-5.0), 0u);
  // A turn has 65536 steps, so a full turn and a quarter leaves 16384, and minus a quarter wraps
  // round to 49152.
  EXPECT_EQ(dwf::DwfAngle(2 * 3.141592653589793 + 1.5707963267948966), 16384);
  EXPECT_EQ(dwf::DwfAngle(-1.5707963267948966), 49152);
  EXPECT_EQ(dwf::DwfAngle(std::nan("")), 0);
  EXPECT_EQ(dwf::DwfAngle(1e300), 0);
  // A drawing far away and with a non-finite point still gives a file.
  Drawing d;
  AddLine(d, d.Root(), -1e300, 0, 1e300, 5);
  AddLine(d, d.Root(), 0, 0, 1, 1);
  for (const auto& o : {Options(0, 1, 0), Options(0, 0, 1), Options(1, 0, 1)}) {
    // Only success is asked for here; where such points end up in the file is not checked.
    std::string out;
    EXPECT_EQ(WriteToMemory(d, o, &out), 0);
  }
}

TEST(DwfSaveTest, SelfInsertingBlockEnds) {
  Drawing d;
  GraphicRecord* b = AddBlock(d, "SELF", 0);
  // The block contains an insert of itself, so a writer that followed inserts without a stop would
  // never return.
  Insert(d, b, "SELF", 5);
  Insert(d, d.Root(), "SELF", 1);
  std::string out;
  EXPECT_EQ(WriteToMemory(d, Options(0, 1, 0), &out), 0);
  // The readable form is plain text, so the glyph can be searched for directly.
  EXPECT_NE(out.find("(Glyph 6"), std::string::npos);
}

}  // namespace

// The exports of DXFPORT40: the descriptor through the loaded plug-in, the
// check, the read's refusals and progress through the host's callbacks,
// and the explain texts with the line count of the last read of a load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dxf_exports.h"
#include "dxf_test_support.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"

namespace {

// Calls the plug-in's exports the way a host does and compares return codes, explain texts and
// recorded callbacks. SetUp registers three progress callbacks that write through g_progress, so
// that pointer must name a live Progress during a read. Read drives DXFREAD on a path, often one
// written by File; it returns the number of entities or a negative code. DXFEXPLAIN turns a code
// into text, adds the line count of the read before it and shows a message box, which the recorder
// keeps; SetUp and TearDown clear the recorder.
struct Progress {
  std::vector<std::string> begins;
  int steps = 0;
  int ends = 0;
  int cancel_at = 0;
};
Progress* g_progress = nullptr;

void Begin(int32_t total, const char* text) { g_progress->begins.push_back(std::to_string(total) + " " + text); }
// The counter is raised before the comparison, so cancel_at 1 returns 0, the cancel answer, on the
// first step. The default cancel_at of 0 never matches and lets the read run through.
int16_t Step(int32_t, const char*) { return ++g_progress->steps == g_progress->cancel_at ? 0 : 1; }
void End() { ++g_progress->ends; }

class DxfEntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(d_.app, nullptr);
    HostCallbacks cb{};
    cb.progress_begin = &Begin;
    cb.progress_step = &Step;
    cb.progress_end = &End;
    AppSetHostCallbacks(d_.app, &cb);
    g_progress = &progress_;
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    g_progress = nullptr;
    qv::win::ClearRecorded();
  }
  int32_t Read(const std::string& path) {
    return DXFREAD(path.c_str(), nullptr, d_.Root(), d_.drawing, d_.app, 0, 0);
  }
  std::string File(const std::string& text) { return dxftest::WriteFile(d_.dir, "in.dxf", text); }
  dxftest::Drawing d_;
  Progress progress_;
};

const std::string kThreeEntities = dxftest::Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "0", "POINT", "0",
                                                   "CIRCLE", "0", "ENDSEC", "0", "EOF"});

TEST_F(DxfEntryPoints, FilterInitThroughTheLoadedPlugin) {
  HMODULE m = LoadLibraryPath(DXF_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  for (const char* name : {"DXFCHECK", "DXFREAD", "DXFEXPLAIN"}) EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(init(&array), 1);
  ASSERT_NE(array, nullptr);
  BSTR item = nullptr;
  LONG index = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &item), S_OK);
  EXPECT_EQ(qv::ole::AnsiFromBstr(item), "NORVAX.DXF.4,Drawing eXchange Format,0,100,DXF,DXF");
  // SafeArrayGetElement hands out a copy of the string, so it is freed apart from the array.
  SysFreeString(item);
  SafeArrayDestroy(array);
  // A fresh load has read nothing: its explain reports line 0.
  using Explain = int32_t (*)(int32_t, char*, int32_t);
  EXPECT_EQ(Read(File(kThreeEntities)), 3);
  auto explain = reinterpret_cast<Explain>(GetProcAddress(m, "DXFEXPLAIN"));
  char text[128];
  explain(-7, text, sizeof text);
  EXPECT_STREQ(text, "File format error   Line 0");
  // The interchange model library's texts travel in the plug-in.
  char model_text[64] = "";
  EXPECT_GT(LoadString(m, 20008, model_text, sizeof model_text), 0);
  EXPECT_STREQ(model_text, "OLE error");
  FreeLibrary(m);
}

TEST_F(DxfEntryPoints, CheckAcceptsAnyPathAndRefusesStreams) {
  EXPECT_EQ(DXFCHECK("/no/such/file.dxf", nullptr), 0);
  EXPECT_EQ(DXFCHECK(nullptr, nullptr), 0);
  // Progress is no stream: the non-null pointer has to be refused without a call through it.
  EXPECT_EQ(DXFCHECK("x.dxf", reinterpret_cast<IStream*>(&progress_)), -1);
  EXPECT_EQ(DXFREAD("x.dxf", reinterpret_cast<IStream*>(&progress_), d_.Root(), d_.drawing, d_.app, 0, 0), -1);
}

TEST_F(DxfEntryPoints, ReadCountsAndReportsProgress) {
  const std::string path = File(kThreeEntities);
  EXPECT_EQ(Read(path), 3);
  const std::string length = std::to_string(kThreeEntities.size());
  // Both begins carry the file's length in bytes as their total, and a single End closes the read.
  EXPECT_EQ(progress_.begins, (std::vector<std::string>{length + " Beginning",
                                                        length + " Importing file " + path + " ..."}));
  EXPECT_EQ(progress_.steps, 6);
  EXPECT_EQ(progress_.ends, 1);
  // Cancelled at the first object: nothing read.
  Progress again;
  again.cancel_at = 1;
  g_progress = &again;
  EXPECT_EQ(Read(path), -10);
  EXPECT_EQ(again.steps, 1);
  EXPECT_EQ(again.ends, 1);
}

TEST_F(DxfEntryPoints, RefusalsOfTheRead) {
  EXPECT_EQ(Read(d_.dir + "/missing.dxf"), -2);
  const std::string path = File(kThreeEntities);
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d_.Root(), nullptr, d_.app, 0, 0), -3);
  // bare lends its application to a drawing made without a root graphic; with the root argument
  // null as well, the read gives -4.
  dxftest::Drawing bare;
  DrawingRecord* no_root = AppDrawingNewEx(bare.app, 0, nullptr, nullptr);
  ASSERT_NE(no_root, nullptr);
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, nullptr, no_root, bare.app, 0, 0), -4);
  DrawingDispose(&no_root);
  // The container alone is enough without a root graphic.
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d_.Root(), d_.drawing, nullptr, 0, 0), 3);
  // The text stops after ENDSEC with no EOF pair. That gives -6, File read error, and not -5,
  // Unexpected end of file.
  EXPECT_EQ(Read(File(dxftest::Pairs({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC"}))), -6);
}

TEST_F(DxfEntryPoints, ExplainEveryCodeWithTheLineCount) {
  EXPECT_EQ(Read(d_.dir + "/missing.dxf"), -2);
  char text[128];
  EXPECT_EQ(DXFEXPLAIN(-2, text, sizeof text), 33);
  EXPECT_STREQ(text, "File open error or file not found   Line 0");
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {{-1, "Unknown error"},
               {-2, "File open error or file not found"},
               {-3, "NULL Drawing"},
               {-4, "NULL Root Graphic"},
               {-5, "Unexpected end of file"},
               {-6, "File read error"},
               {-7, "File format error"},
               {-8, "Entity can't transformed to QVAD data base"},
               {-9, "Not enough memory"},
               {-10, "Canceled by user"},
               {-11, "Unknown error"},
               {5, "Unknown error"},
               {0, "Unknown error"}};
  ASSERT_EQ(Read(File(kThreeEntities)), 3);
  // Drops the box of the missing-file explain, so that boxes and cases share their index: boxes[9]
  // is the case with code -10.
  qv::win::ClearRecorded();
  for (const Case& c : cases) {
    const std::string full = std::string(c.text) + "   Line 14";
    EXPECT_EQ(DXFEXPLAIN(c.code, text, sizeof text), static_cast<int32_t>(std::strlen(c.text))) << c.code;
    EXPECT_EQ(text, full) << c.code;
  }
  const auto& boxes = qv::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  EXPECT_EQ(boxes[9].text, "Canceled by user   Line 14");
  EXPECT_EQ(boxes[9].caption, "Reading Complete");
  EXPECT_EQ(boxes[9].type, static_cast<UINT>(MB_OK));
}

TEST_F(DxfEntryPoints, ExplainCutsToTheBuffer) {
  char text[16];
  std::memset(text, 'x', sizeof text);
  // The size includes the terminator: 0 leaves the x untouched, 1 stores an empty string, and 10
  // stores the 9 characters of File form, which is also the result.
  EXPECT_EQ(DXFEXPLAIN(-7, text, 0), 0);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(DXFEXPLAIN(-7, text, 1), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(DXFEXPLAIN(-7, text, 10), 9);
  EXPECT_STREQ(text, "File form");
  EXPECT_EQ(DXFEXPLAIN(-7, nullptr, 10), 0);
  // The box shows the whole text whatever the buffer.
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 4u);
  // Only the prefix is checked, because the line number depends on whichever read came before this
  // test.
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text.rfind("File format error   Line ", 0), 0u);
}

}  // namespace

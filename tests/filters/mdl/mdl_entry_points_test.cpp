// The exports of MDLPORT40: the descriptor through the loaded plug-in,
// MDLCHECK's versions, MDLEXPLAIN's texts, lengths and box, MDLREAD's and
// MDLWRITE's results (the options from the INI file, the stream refusal,
// a failed save keeping the file there).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mdl_exports.h"
#include "mdl_test_support.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/ui.h"

namespace {

using mdltest::Children;
using mdltest::Drawing;
using mdltest::ModelFile;

// Goes through the built plug-in and its export table instead of linked functions, so an export
// missing under its plain name is caught here.
TEST(MdlEntryPoints, FilterInitThroughTheLoadedPlugin) {
  HMODULE m = LoadLibraryPath(MDL_PLUGIN_PATH);
  ASSERT_NE(m, nullptr);
  using Init = int32_t (*)(SAFEARRAY**);
  auto init = reinterpret_cast<Init>(GetProcAddress(m, "FilterInit"));
  ASSERT_NE(init, nullptr);
  for (const char* name : {"MDLCHECK", "MDLREAD", "MDLWRITE", "MDLEXPLAIN", "MDLSETUP", "ImpDlgP", "ExpDlgP"})
    EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  // FilterInit creates the array and the caller destroys it. Access has to be ended before that,
  // since a locked array cannot be destroyed.
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(init(&array), 1);
  BSTR* items = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&items)), S_OK);
  // The element is typed BSTR but carries single-byte characters, hence the cast before the
  // comparison.
  EXPECT_STREQ(reinterpret_cast<const char*>(items[0]),
               "NORVAX.MDL.4,Quovalen for Windows 3D Model File,0,100,MDL,MDL");
  SafeArrayUnaccessData(array);
  SafeArrayDestroy(array);
  FreeLibrary(m);
}

TEST(MdlEntryPoints, CheckAcceptsVersionsOneTo150) {
  Drawing d;
  struct Case {
    std::string bytes;
    int32_t result;
  };
  // 42 bytes are enough: the version is the two bytes at offset 40, low byte first. The check must
  // therefore work without the rest of the header.
  auto with_version = [](int version) {
    ModelFile f;
    f.version = version;
    return f.Bytes().substr(0, 42);
  };
  // 0 accepts and 1 refuses. With 40 or 41 bytes the version is missing or cut in half. The last
  // row gives both bytes, 05 00, and passes as version 5 although the 40 bytes before it are only
  // filler, so the identification plays no part. Its explicit length of 2 keeps the zero byte that
  // a plain literal would lose.
  for (const Case& c : {Case{with_version(150), 0}, Case{with_version(1), 0}, Case{with_version(100), 0},
                        Case{with_version(151), 1}, Case{with_version(0), 1}, Case{with_version(-3), 1},
                        Case{std::string(40, 'x'), 1}, Case{std::string(41, 'x'), 1},
                        Case{std::string(40, 'x') + "\x05", 1}, Case{std::string(40, 'x') + std::string("\x05\0", 2), 0}}) {
    EXPECT_EQ(MDLCHECK(d.Write("check.mdl", c.bytes).c_str(), nullptr), c.result) << c.bytes.size();
  }
  EXPECT_EQ(MDLCHECK(d.Path("missing.mdl").c_str(), nullptr), 1);
}

TEST(MdlEntryPoints, ExplainTextsLengthsAndOneBoxEach) {
  struct Case {
    int32_t code;
    const char* text;
  };
  for (const Case& c : {Case{-1, "Loading MDL Error"}, Case{-2, "Unexpected EOF"}, Case{-3, "Read Error"},
                        Case{-4, "Write Error"}, Case{-5, "Not Enough Memory"}, Case{-6, "File not open"},
                        Case{-7, "Unknown Error"}, Case{-9, "Unknown Error"}, Case{0, "Unknown Error"}}) {
    // The recorded boxes pile up across calls, so they are cleared before each one to make the
    // count of 1 meaningful.
    qv::win::ClearRecorded();
    char buffer[64] = {};
    EXPECT_EQ(MDLEXPLAIN(c.code, buffer, sizeof buffer), static_cast<int32_t>(std::strlen(c.text))) << c.code;
    EXPECT_STREQ(buffer, c.text);
    const auto& boxes = qv::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.code;
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Read-Write Complete");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  }
  // A short buffer takes what fits; the box still shows the whole text.
  qv::win::ClearRecorded();
  // Six bytes hold five characters and the closing zero, so "Write Error" is cut to "Write". The
  // result is the 5 characters copied, not the 11 of the whole text.
  char small[6] = {};
  EXPECT_EQ(MDLEXPLAIN(-4, small, sizeof small), 5);
  EXPECT_STREQ(small, "Write");
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text, "Write Error");
  qv::win::ClearRecorded();
}

TEST(MdlEntryPoints, ReadResultsAndTheOptionsOfTheIniFile) {
  ModelFile f;
  f.Poly(1, {{1, 2, 3}, {4, 5, 6}}).End();
  struct Case {
    const char* ini;
    double x;    // of the first point as placed
    bool block;  // kept in "$MODEL_SPACE"
  };
  // View 2 turns (1, 2, 3) into (3, 2, -1); CreatModSpaceView is not read
  // without AdjustViewpoint.
  for (const Case& c : {Case{"", 1, false}, Case{"[MDL_Import]\nAdjustViewpoint=2\n", 3, false},
                        Case{"[MDL_Import]\nAdjustViewpoint=\nCreatModSpaceView=1\n", 1, false},
                        Case{"[MDL_Import]\nAdjustViewpoint=0\nCreatModSpaceView=1\n", 1, true}}) {
    // Each row gets its own drawing and INI file, so neither graphics nor options carry over from
    // one row to the next.
    Drawing d(c.ini);
    const std::string path = d.Write("m.mdl", f.Bytes());
    ASSERT_EQ(MDLREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0) << c.ini;
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    // With the model-space flag the root receives an insertion instead of the polyline, so the
    // point is compared only where the polyline itself was placed.
    EXPECT_EQ(GraphicGetKind(made[0]) == GRAPHIC_KIND_INSERT, c.block) << c.ini;
    if (!c.block) {
      EXPECT_NEAR(mdltest::Points(made[0])[0].x, c.x, 1e-9) << c.ini;
    }
  }
  Drawing d;
  // The three failures differ in where the read stops: -6 when the file cannot be opened, -3 when
  // it ends before the header is complete, and -5 when there is no drawing.
  EXPECT_EQ(MDLREAD(d.Path("none.mdl").c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -6);
  EXPECT_EQ(MDLREAD(d.Write("bad.mdl", "not a model").c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), -3);
  EXPECT_EQ(MDLREAD(d.Write("m.mdl", f.Bytes()).c_str(), nullptr, d.Root(), nullptr, d.app, 0, 0), -5);
}

TEST(MdlEntryPoints, WriteResultsAndAFailedSaveKeepsTheFile) {
  Drawing d;
  mdltest::AddPolyline(d.app, d.Root(), {{0, 0, 0}, {1, 1, 0}});
  // The file has contents of its own beforehand, so any failed save that truncated or replaced it
  // would show in the comparisons below.
  const std::string path = d.Write("kept.mdl", "what was there");
  // A stream: refused without touching the path.
  EXPECT_EQ(MDLWRITE(path.c_str(), reinterpret_cast<IStream*>(&d), d.Root(), d.drawing, d.app, 1), -1);
  EXPECT_EQ(qvtest::ReadFile(path), "what was there");
  // A graphic of a kind the writer does not know fails the save.
  GraphicRecord* odd = GraphicNewEx(d.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  GraphicAdd(d.Root(), odd);
  EXPECT_EQ(MDLWRITE(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -7);
  EXPECT_EQ(qvtest::ReadFile(path), "what was there");
  // Disposing of the odd graphic lets the same save succeed. Success is 1 here, whereas MDLREAD
  // answers 0.
  GraphicDispose(&odd);
  EXPECT_EQ(MDLWRITE(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 1), 1);
  EXPECT_EQ(MDLCHECK(path.c_str(), nullptr), 0);
  // The body is one polyline and the end byte: a head of 6 bytes, two points of three 8-byte
  // doubles and 1 byte make 6 + 48 + 1 = 55.
  EXPECT_EQ(qvtest::ReadFile(path).size(), static_cast<size_t>(mdl::kHeaderSize) + 55);
  // No temporary file stays beside it.
  EXPECT_EQ(qvtest::ReadFile(path + ".~" + std::to_string(getpid()) + ".tmp"), "");
  // A folder that does not exist gives the code for a file that cannot be opened, and a missing
  // drawing gives -5 as in MDLREAD.
  EXPECT_EQ(MDLWRITE(d.Path("no/such/folder.mdl").c_str(), nullptr, d.Root(), d.drawing, d.app, 1), -6);
  EXPECT_EQ(MDLWRITE(path.c_str(), nullptr, d.Root(), nullptr, d.app, 1), -5);
}

}  // namespace

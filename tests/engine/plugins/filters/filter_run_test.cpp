// Drawing open, save and preview through fixture filter libraries: the
// candidates and their order, CHECK before READ, the texts left in the
// caller's buffer, and what a failed read leaves behind.
#include "filter_test_util.h"

#include <cstring>

#include "gdi/gdi.h"

namespace filtertest {
namespace {

using FilterRun = FilterTest;

constexpr int32_t kAll = 0;  // no selector flags: every filter, by priority

std::string Text(uint32_t id) { return qv::engine::LoadEngineString(id); }

// The fill lets a test tell bytes the engine wrote from bytes it left alone. No NUL is in it, so
// the text may be read as a string only after a call has written one.
struct Buffer {
  char text[256];
  Buffer() { std::memset(text, '#', sizeof text); }
};

// CHECK answering 1 declines the file without an error, so the run goes on to the next candidate
// and the log shows the whole order: Top (FV), then HighA (FX) and HighB (FV), tied at 100 and
// kept in table order, then Low (FX) at 50.
TEST_F(FilterRun, TriesByPriorityWithTiesInTableOrder) {
  Folder f;
  f.Library("a.so",
            "D Low,Low,0,50,FX,QVW\nD HighA,High A,0,100,FX,QVW\nD HighB,High B,0,100,FV,QVW\n"
            "D Top,Top,0,-1,FV,QVW\nV FXCHECK 1\nV FVCHECK 1\n");
  Scan(f);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  // The priority -1 is the highest as unsigned.
  EXPECT_EQ(f.Calls("CHECK"), (std::vector<std::string>{"a.so FVCHECK /d/x.qvw -", "a.so FXCHECK /d/x.qvw -",
                                                         "a.so FVCHECK /d/x.qvw -", "a.so FXCHECK /d/x.qvw -"}));
  // Declined by all without text: the driver's own message.
  EXPECT_EQ(std::string(b.text), Text(filters::kTextNoFilter));
  EXPECT_EQ(Text(filters::kTextNoFilter), "No filter matching this file.");
}

// All 45 entries have the same priority and decline, so nothing but the limit can end the run: 40
// are asked and the last 5 are not.
TEST_F(FilterRun, AtMostFortyCandidates) {
  std::string control;
  for (int i = 0; i < 45; ++i) control += "D F" + std::to_string(i) + ",d,0,10,FX,QVW\n";
  control += "V FXCHECK 1\n";
  Folder f;
  f.Library("a.so", control);
  Scan(f);
  ASSERT_EQ(Names().size(), 45u);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_EQ(f.Calls("FXCHECK").size(), 40u);
}

// A negative CHECK is an error, not a refusal. Its code and the caller's buffer size go to
// EXPLAIN, whose text then stands in place of the "no filter" message, and READ is not called.
TEST_F(FilterRun, CheckErrorKeepsTheExplanation) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\nV FXCHECK -5\nT FXEXPLAIN Bad header\n");
  Scan(f);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_STREQ(b.text, "Bad header");
  EXPECT_EQ(f.Calls("EXPLAIN"), std::vector<std::string>{"a.so FXEXPLAIN -5 size=256"});
  EXPECT_TRUE(f.Calls("FXREAD").empty());
}

// FY can read but has no CHECK export. The candidate is not skipped quietly: it counts as failed
// with the code -9999, which is what EXPLAIN is given.
TEST_F(FilterRun, LibraryWithoutCheckIsNeverRead) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FY,QVW\nT FYEXPLAIN Never asked\n");
  Scan(f);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_TRUE(f.Calls("FYREAD").empty());
  EXPECT_EQ(f.Calls("EXPLAIN"), std::vector<std::string>{"a.so FYEXPLAIN -9999 size=256"});
  EXPECT_STREQ(b.text, "Never asked");
}

TEST_F(FilterRun, SuccessWritesTheLibraryPathAndPassesTheReadArguments) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\nV FXADD 2\n");
  Scan(f);
  Buffer b;
  // The last argument, 42, reaches READ as its value, and FILTER_SELECT_OPTION as option=1.
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, FILTER_SELECT_OPTION, 0, 42),
            1);
  EXPECT_EQ(std::string(b.text), f.path + "a.so");
  EXPECT_EQ(f.Calls("FXREAD"), std::vector<std::string>{"a.so FXREAD value=42 option=1"});
  // Counted before the second open below, which reads into the same root.
  EXPECT_EQ(Children(), 2);
  // The path is cut to the buffer.
  char small[8];
  // Eight bytes hold seven characters of the path and the NUL. A path too long for the buffer does
  // not make the open fail.
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, small, 8, kAll, 0, 0), 1);
  EXPECT_EQ(std::string(small), (f.path + "a.so").substr(0, 7));
  EXPECT_FALSE(IsLoaded(f.path + "a.so"));
}

TEST_F(FilterRun, FailedReadLeavesNoPartialGraphics) {
  // Put in before the open, so that the clean-up after a failed read can be told from emptying the
  // whole root.
  GraphicRecord* existing = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAdd(root_, existing);
  Folder f;
  // Bad has the higher priority and so runs first: it adds its graphics and then fails with -3.
  // Good, at 50, is tried after it and adds one, which makes the open a success.
  f.Library("a.so", "D Bad,d,0,100,FX,QVW\nV FXADD 3\nV FXOLE 1\nV FXREAD -3\nT FXEXPLAIN Broken\n")
      .Library("b.so", "D Good,d,0,50,FV,QVW\nV FVADD 1\n");
  Scan(f);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 1);
  EXPECT_EQ(f.Calls("READ").size(), 2u);
  // The existing child and the good filter's one; none of the bad one's.
  EXPECT_EQ(Children(), 2);
  uintptr_t it = 0;
  EXPECT_EQ(GraphicFirst(root_, &it, 0, -1), existing);
  // The drawing's OLE graphics are looked up apart from the root's children, so the count above
  // would not show one left over there.
  EXPECT_EQ(DrawingGetFirstOleGraphic(drawing_), nullptr);
  // The failure's text stays although a later filter succeeded.
  EXPECT_STREQ(b.text, "Broken");
}

// FV has CHECK and READ but no EXPLAIN. CHECK lets the file through, READ fails with -1, and with
// no library text to use the engine writes its own.
TEST_F(FilterRun, LibraryWithoutExplainGivesTheCorruptText) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FV,QVW\nV FVREAD -1\n");
  Scan(f);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_EQ(std::string(b.text), Text(filters::kTextCorrupt));
}

TEST_F(FilterRun, ExplanationIsCutAndTerminated) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\nV FXCHECK -2\nV FXFILL 1\n");
  Scan(f);
  Buffer b;
  // A size of 6 leaves room for five characters and the NUL at index 5. Index 6 is the first byte
  // beyond the size given and must keep its fill.
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 6, kAll, 0, 0), 0);
  EXPECT_STREQ(b.text, "xxxxx");
  EXPECT_EQ(b.text[6], '#');
}

TEST_F(FilterRun, RootOutsideTheDrawingIsRefused) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\n");
  Scan(f);
  // The scan calls into the library too, so the log is emptied here. If it is still empty at the
  // end, both refusals came before any filter was called.
  f.ClearLog();
  GraphicRecord* loose = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  Buffer b;
  EXPECT_EQ(GraphicFileOpenEx(loose, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_EQ(std::string(b.text), Text(filters::kTextBadRoot));
  EXPECT_EQ(GraphicFileSaveEx(loose, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0), 0);
  EXPECT_EQ(std::string(b.text), Text(filters::kTextBadRoot));
  EXPECT_TRUE(f.Log().empty());
  // The root was never added to the drawing, so the test has to dispose of it itself.
  GraphicDispose(&loose);
}

TEST_F(FilterRun, SaveModesAndStorage) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\n");
  Scan(f);
  Buffer b;
  // Only the address matters: a pointer that is not null stands for an open storage, and the CHECK
  // log then ends in "storage" where it otherwise has "-".
  int storage = 0;
  EXPECT_EQ(GraphicFileSaveEx(root_, drawing_, app_, "/d/x.qvw", &storage, b.text, 256,
                              FILTER_SELECT_OPTION | FILTER_SELECT_WRITE_HIGH_BIT, 0),
            1);
  EXPECT_EQ(GraphicFileSaveEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0), 1);
  // The two saves differ both in the flags and in the storage, so the log pins each whole mode
  // word. The top bit is there only for the save that asked for FILTER_SELECT_WRITE_HIGH_BIT.
  EXPECT_EQ(f.Calls("WRITE"), (std::vector<std::string>{"a.so FXWRITE mode=0x80000004", "a.so FXWRITE mode=0x00000001"}));
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", &storage, b.text, 256, kAll, 0, 0), 1);
  EXPECT_EQ(f.Calls("FXCHECK"), std::vector<std::string>{"a.so FXCHECK /d/x.qvw storage"});
}

// Each filter declines, so the number of CHECK calls equals the number of candidates the flags
// picked. The opened file is x.dxf, and three of the four filters have the extension DXF.
TEST_F(FilterRun, SelectorFlagsPickTheCandidates) {
  Folder f;
  f.Library("a.so",
            "D Dxf,d,1,100,FX,DXF\nD Plt,d,2,90,FX,PLT\nD Both,d,3,80,FX,DXF\nD Zero,d,0,70,FX,DXF\n"
            "V FXCHECK 1\n");
  Scan(f);
  struct Case {
    uint32_t flags;
    // Holds a number or the address of a text, depending on the flags, so a wrong pairing of the
    // two would make the engine read a number as an address.
    intptr_t selector;
    int checks;
  };
  const char* name = "plt";
  const char* typed = "pattern.plt";
  // A filter passes the type mask when its own mask is not zero and has no bit outside the
  // selector: with 1 only Dxf passes, as Both (3) also has bit 2, and with 3 all but Zero pass.
  // The priority limit includes its own value, so 90 keeps Dxf (100) and Plt (90), and adding the
  // extension DXF leaves only Dxf.
  const Case cases[] = {
      {FILTER_SELECT_BY_EXTENSION, 0, 3},                                          // the file's DXF
      {FILTER_SELECT_BY_EXTENSION, reinterpret_cast<intptr_t>(typed), 1},          // the selector's PLT
      {FILTER_SELECT_BY_EXTENSION | FILTER_SELECT_OWN_EXTENSION, reinterpret_cast<intptr_t>(typed), 3},
      {FILTER_SELECT_TYPE_MASK, 1, 1},                                             // mask within 1
      {FILTER_SELECT_TYPE_MASK, 3, 3},                                             // not the zero mask
      {FILTER_SELECT_MIN_PRIORITY, 90, 2},
      {FILTER_SELECT_MIN_PRIORITY | FILTER_SELECT_BY_EXTENSION, 90, 1},            // a number, not a text
      {FILTER_SELECT_ID, 2, 1},
      {FILTER_SELECT_ID, 99, 0},
      {FILTER_SELECT_NAME, reinterpret_cast<intptr_t>(name), 1},
      {FILTER_SELECT_NAME, 0, 4},                                                  // no name: every filter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " selector " << c.selector);
    // The log belongs to the folder shared by all the cases, so each one has to start from an
    // empty log for its count to hold.
    f.ClearLog();
    Buffer b;
    EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.dxf", nullptr, b.text, 256, c.flags, c.selector, 0), 0);
    EXPECT_EQ(f.Calls("FXCHECK").size(), static_cast<size_t>(c.checks));
    // The message is the same whether all candidates declined or, as with the id 99, there were
    // none.
    EXPECT_EQ(std::string(b.text), Text(filters::kTextNoFilter));
  }
}

TEST_F(FilterRun, AutomationFiltersOnlyWithoutStorage) {
  qv::engine::EngineSeamsGuard guard;
  // Static because the lambda below captures nothing. It is set again on the next line since a
  // static keeps its value if the test is run twice in one process.
  static int tried = 0;
  tried = 0;
  filters::FilterServerSeams s = filters::GetFilterServerSeams();
  s.try_candidate = [](filters::FilterRun&, uint16_t, FilterRecord*, bool*) {
    ++tried;
    return false;
  };
  filters::SetFilterServerSeams(s);
  int32_t dispids[filters::kMemberCount];
  // A member at -1 is one the server lacks. With ReadFlat alone given an id, the record can read
  // and nothing else.
  for (int32_t& d : dispids) d = -1;
  dispids[filters::kReadFlat] = 5;
  FilterRecord* r = filters::FilterRecordNew(FILTER_KIND_SERVER, "Auto,Server,0,10,,QVW", nullptr, nullptr,
                                             nullptr, dispids);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, FILTER_CAN_READ);
  ASSERT_NE(TableEntryNew(table_, "Auto", reinterpret_cast<intptr_t>(r)), 0);
  Buffer b;
  int storage = 0;
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", &storage, b.text, 256, kAll, 0, 0), 0);
  // With a storage given, the automation filter is passed over before the seam is reached. The
  // same open without one reaches it once, and the seam's false makes that open fail as well.
  EXPECT_EQ(tried, 0);
  EXPECT_EQ(GraphicFileOpenEx(root_, drawing_, app_, "/d/x.qvw", nullptr, b.text, 256, kAll, 0, 0), 0);
  EXPECT_EQ(tried, 1);
}

TEST_F(FilterRun, PreviewRendersAtLeastTwoByTwo) {
  Folder f;
  f.Library("a.so", "D A,d,0,10,FX,QVW\nV FXADD 1\n");
  Scan(f);
  int32_t drawings = AppDrawingCount(app_);
  // One side is too small here, and neither asked side is kept: the bitmap comes back 32 by 32.
  // The 40 by 20 asked for further down is used as it is.
  SIZE tiny{1, 200};
  HBITMAP bitmap = nullptr;
  Buffer b;
  EXPECT_EQ(GraphicFilePreview(app_, "/d/x.qvw", 0, &tiny, &bitmap, b.text, 256), 1)
      << testing::PrintToString(f.Log()) << b.text;
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 32);
  EXPECT_EQ(info.bmHeight, 32);
  DeleteObject(bitmap);
  // No path in preview mode, and the temporary drawing is gone.
  EXPECT_STREQ(b.text, "");
  EXPECT_EQ(AppDrawingCount(app_), drawings);
  // Checked before the second preview, which reads the file again. A preview passes neither a
  // value nor an option.
  EXPECT_EQ(f.Calls("FXREAD"), std::vector<std::string>{"a.so FXREAD value=0 option=0"});
  SIZE wide{40, 20};
  // Set back to null so that the check below cannot pass on the old handle, which was deleted
  // above.
  bitmap = nullptr;
  EXPECT_EQ(GraphicFilePreview(app_, "/d/x.qvw", 0, &wide, &bitmap, b.text, 256), 1);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 20);
  DeleteObject(bitmap);
}

}  // namespace
}  // namespace filtertest

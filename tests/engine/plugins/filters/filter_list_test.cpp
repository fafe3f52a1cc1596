// File-type lists, setups and storage questions of the filter registry.
#include "filter_test_util.h"

namespace filtertest {
namespace {

using FilterList = FilterTest;

// The bytes of an engine string up to its double NUL, the NULs as '|'.
std::string ListBytes(const char* list) {
  std::string out;
  for (const char* p = list;; ++p) {
    // A single NUL between two pieces turns into '|', and only two NULs in a row end the walk, so
    // the closing "||" stands for the end of the list.
    if (*p == 0 && p[1] == 0) return out + "||";
    out += *p ? *p : '|';
  }
}

// The extension is compared ignoring case, and only with the entry listed just before. The open
// list leaves out the write-only W1, while the save list has it after the FX entries, which do
// both.
TEST_F(FilterList, FileFilterBytesFollowTheAdjacentExtensionRule) {
  Folder f;
  f.Library("a.so",
            "D D1,Drawing one,0,1,FX,DXF\n"
            "D D2,Drawing two,0,1,FX,dxf\n"   // same extension as the entry before: left out
            "D P1,Plot,0,1,FX,PLT\n"
            "D D3,Drawing three,0,1,FX,DXF\n"  // separated by PLT: listed again
            "D H1,*Hidden,0,1,FX,HID\n"
            "D W1,Write only,0,1,FZ,WRT\n"
            "D N1,Nothing,0,1,NO,NON\n");
  Scan(f);
  char* open = AppGetFileFilter(app_, 1, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(ListBytes(open),
            "Drawing one (*.DXF)|*.DXF|Plot (*.PLT)|*.PLT|Drawing three (*.DXF)|*.DXF||");
  // The three pairs take 26 + 19 + 28 bytes with their NULs, and the closing NUL makes 74. The
  // block is expected to hold one byte more.
  EXPECT_EQ(qv::engine::heap::BlockSize(open), 75);
  MODLXDisposeEx(open);
  char* save = AppGetFileFilter(app_, 0, "All files|*.*");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(ListBytes(save),
            "Drawing one (*.DXF)|*.DXF|Plot (*.PLT)|*.PLT|Drawing three (*.DXF)|*.DXF|"
            "Write only (*.WRT)|*.WRT|All files|*.*||");
  MODLXDisposeEx(save);

  // Asking for one filter by its id passes over the hidden mark, and the star is gone from the
  // text.
  char* one = FilterGetFilterString(app_, Id("H1"));
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one, "Hidden (*.HID)|*.HID||");
  MODLXDisposeEx(one);
  EXPECT_EQ(FilterGetFilterString(app_, 999), nullptr);
}

TEST_F(FilterList, NoListWithoutAListedFilter) {
  Folder f;
  f.Library("a.so", "D H1,*Hidden,0,1,FX,HID\nD N1,Nothing,0,1,NO,NON\n");
  Scan(f);
  // The caller's extra text does not make a list by itself: with nothing to list, the answer is
  // null.
  EXPECT_EQ(AppGetFileFilter(app_, 1, "All files|*.*"), nullptr);
  EXPECT_EQ(AppGetFileFilter(nullptr, 1, nullptr), nullptr);
}

TEST_F(FilterList, SetupQuestionsAndRuns) {
  Folder f;
  f.Library("a.so", "D H1,*Hidden,0,1,FX,HID\nD V1,Visible,0,1,FX,vis\nD R1,Read only,0,1,FY,RO\nV FXSETUP 7\n");
  Scan(f);
  EXPECT_EQ(AppHasSetupFilter(app_, 1, "HID"), 0);  // hidden
  EXPECT_EQ(AppHasSetupFilter(app_, 1, "VIS"), 1);
  EXPECT_EQ(AppHasSetupFilter(app_, 0, "VIS"), 1);
  EXPECT_EQ(AppHasSetupFilter(app_, 1, "RO"), 0);   // no SETUP export
  // Hidden filters run their setups too.
  EXPECT_EQ(AppSetupFilter(app_, 1, "hid"), 7);
  EXPECT_EQ(AppSetupFilter(app_, 0, "VIS"), 7);
  // Only the two runs are in the log, so the questions above never called the library's setup. The
  // second argument reaches it unchanged.
  EXPECT_EQ(f.Calls("FXSETUP"), (std::vector<std::string>{"a.so FXSETUP 1", "a.so FXSETUP 0"}));
  EXPECT_EQ(AppSetupFilter(app_, 1, "RO"), 0);
  EXPECT_EQ(AppSetupFilter(app_, 1, "XYZ"), 0);
  EXPECT_FALSE(IsLoaded(f.path + "a.so"));
}

TEST_F(FilterList, SetupStopsAtTheFirstLibraryThatRanOne) {
  Folder f;
  f.Library("a.so", "D A1,One,0,1,FX,EXT\nV FXSETUP 3\n").Library("b.so", "D B1,Two,0,1,FX,EXT\nV FXSETUP 4\n");
  Scan(f);
  EXPECT_EQ(AppSetupFilter(app_, 1, "EXT"), 3);
  // The answer 3 comes from a.so, and the single call shows that b.so, with the same extension,
  // was not run after it.
  EXPECT_EQ(f.Calls("FXSETUP").size(), 1u);
}

TEST_F(FilterList, StorageQuestionGoesToTheExtensionsLibraries) {
  Folder f;
  f.Library("a.so", "D A1,One,0,1,FX,QVW\nV FXISSTORAGEFILE 1\n")
      .Library("b.so", "D B1,Two,0,1,FY,QVW\nD B2,Three,0,1,FX,TXT\nV FXISSTORAGEFILE 5\n");
  Scan(f);
  EXPECT_EQ(AppIsStorageFile(app_, "/x/drawing.qvw"), 1);
  EXPECT_EQ(f.Calls("FXISSTORAGEFILE"), std::vector<std::string>{"a.so FXISSTORAGEFILE /x/drawing.qvw"});
  EXPECT_EQ(AppIsStorageFile(app_, "/x/notes.txt"), 5);
  EXPECT_EQ(AppIsStorageFile(app_, "/x/other.abc"), 0);
  // Cleared so that the count below covers only the path without an extension.
  f.ClearLog();
  // Without an extension only the first entry is asked.
  EXPECT_EQ(AppIsStorageFile(app_, "/x/noext"), 1);
  EXPECT_EQ(f.Calls("FXISSTORAGEFILE").size(), 1u);
  EXPECT_EQ(AppIsStorageFile(app_, nullptr), 0);
}

}  // namespace
}  // namespace filtertest

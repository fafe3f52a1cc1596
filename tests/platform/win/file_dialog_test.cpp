// The file dialogs answered from the answer queue: the record's request
// read and logged, the chosen path written back with its offsets, several
// files of one folder, the default extension of a save, a buffer too small,
// a bad record, cancels, and strict mode counting a dialog that met an
// empty queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/answers.h"
#include "win/commdlg.h"

namespace {

// Label and pattern alternate, each ended by a NUL. The literal's implicit NUL follows the last
// written one and forms the empty string that ends the list.
const char kFilter[] = "Drawings (*.qvw)\0*.qvw\0All files (*.*)\0*.*\0";

// Fields not set here stay zero. The record only borrows the buffer, which must outlive the dialog
// call, and struct_size lets a test pass another record size.
OPENFILENAMEA Record(char* buffer, DWORD size, DWORD flags, DWORD struct_size = sizeof(OPENFILENAMEA)) {
  OPENFILENAMEA o{};
  o.lStructSize = struct_size;
  o.lpstrFilter = kFilter;
  o.nFilterIndex = 1;
  o.lpstrFile = buffer;
  o.nMaxFile = size;
  o.lpstrTitle = "Open a drawing";
  o.Flags = flags;
  return o;
}

class FileDialogTest : public ::testing::Test {
 protected:
  // The record of calls outlives a single test, so it is emptied for the size checks to count from
  // zero.
  void SetUp() override { qv::win::ClearRecordedFileDialogs(); }
};

}  // namespace

TEST_F(FileDialogTest, AnOpenAnsweredFromTheQueue) {
  qv::win::AnswerQueue answers(true);
  answers.PushFile({"/data/plans/house.qvw"}, 2);
  char file[260] = "start.qvw";
  char title[64] = {};
  OPENFILENAMEA o = Record(file, sizeof file, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                           OPENFILENAME_SIZE_VERSION_400A);
  o.lpstrFileTitle = title;
  o.nMaxFileTitle = sizeof title;
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_STREQ(file, "/data/plans/house.qvw");
  // "/data/plans/" has 12 characters, so the name starts at index 12; "house." adds 6, putting the
  // extension at 18, just past the dot.
  EXPECT_EQ(o.nFileOffset, 12);
  EXPECT_EQ(o.nFileExtension, 18);
  EXPECT_STREQ(title, "house.qvw");
  EXPECT_EQ(o.nFilterIndex, 2u);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const qv::win::FileDialogCall& c = qv::win::RecordedFileDialogs()[0];
  EXPECT_FALSE(c.save);
  EXPECT_EQ(c.title, "Open a drawing");
  EXPECT_EQ(c.initial_file, "start.qvw");
  // OFN_EXPLORER 0x80000, OFN_FILEMUSTEXIST 0x1000 and OFN_PATHMUSTEXIST 0x800 add up to this
  // value.
  EXPECT_EQ(c.flags, 0x81800u);
  ASSERT_EQ(c.filters.size(), 2u);
  EXPECT_EQ(c.filters[0], (std::pair<std::string, std::string>{"Drawings (*.qvw)", "*.qvw"}));
  EXPECT_EQ(c.filters[1].second, "*.*");
  EXPECT_EQ(answers.Misses(), 0);
}

TEST_F(FileDialogTest, SeveralFilesTheDefaultExtensionAndSmallBuffers) {
  qv::win::AnswerQueue answers(true);
  answers.PushFile({"/d/a.qvw", "/d/b.qvw"});
  char file[64] = {};
  OPENFILENAMEA o = Record(file, sizeof file, OFN_EXPLORER | OFN_ALLOWMULTISELECT);
  ASSERT_TRUE(GetOpenFileNameA(&o));
  // The folder comes first, then the bare names, each with its NUL, and one more NUL ends the
  // list: 3 + 6 + 6 + 1 = 16 bytes. The length is given explicitly because a plain C string would
  // stop after "/d".
  EXPECT_EQ(std::string(file, 16), std::string("/d\0a.qvw\0b.qvw\0\0", 16));
  EXPECT_EQ(o.nFileOffset, 3);

  answers.PushFile({"/d/plan"});
  char save[64] = {};
  OPENFILENAMEA s = Record(save, sizeof save, 0x82802);
  // Given without a dot; it is appended because the answered name "plan" has no extension.
  s.lpstrDefExt = "qvw";
  ASSERT_TRUE(GetSaveFileNameA(&s));
  EXPECT_STREQ(save, "/d/plan.qvw");
  EXPECT_TRUE(qv::win::RecordedFileDialogs().back().save);

  answers.PushFile({"/a/rather/long/path/name.qvw"});
  char tiny[8] = {};
  OPENFILENAMEA t = Record(tiny, sizeof tiny, OFN_EXPLORER);
  EXPECT_FALSE(GetOpenFileNameA(&t));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On FNERR_BUFFERTOOSMALL the first two bytes of the buffer hold the size needed: 28 characters
  // of path plus the NUL make 29.
  WORD need = 0;
  std::memcpy(&need, tiny, sizeof need);
  EXPECT_EQ(need, 29);

  // The queue is empty by now, yet the miss count stays 0 below: a record of the wrong size is
  // refused without counting as a miss.
  OPENFILENAMEA bad = Record(file, sizeof file, 0, 76);
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  EXPECT_EQ(answers.Misses(), 0);
}

TEST_F(FileDialogTest, CancelsAndStrictMisses) {
  char file[64] = {};
  {
    // The default responder cancels.
    OPENFILENAMEA o = Record(file, sizeof file, 0);
    EXPECT_FALSE(GetOpenFileNameA(&o));
    // A zero extended error is what tells a cancel from a failure, as both return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
  qv::win::AnswerQueue answers(true);
  std::vector<std::string> missed;
  answers.SetMissHandler([&](const std::string& what) { missed.push_back(what); });
  // A queued cancel is an answer like any other, so the open below uses it up without a miss; the
  // save after it finds nothing left.
  answers.PushFileCancel();
  OPENFILENAMEA o = Record(file, sizeof file, 0);
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(answers.Misses(), 0);
  EXPECT_FALSE(GetSaveFileNameA(&o));
  EXPECT_EQ(answers.Misses(), 1);
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0], "save file dialog \"Open a drawing\" met an empty answer queue");
  // Cancelled dialogs are recorded too: the one before the queue existed, the queued cancel and
  // the miss.
  EXPECT_EQ(qv::win::RecordedFileDialogs().size(), 3u);
  EXPECT_TRUE(qv::win::RecordedFileDialogs().back().chosen.empty());
}

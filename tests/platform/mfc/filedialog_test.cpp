// CFileDialog: the filter pairs, flags, default name, extension and folder
// handed to the platform's file dialogs, and the chosen paths taken back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/filedialog.h"
#include "win/answers.h"

namespace {

// The list of recorded dialog calls outlives a single test, so it is cleared before and after. The
// tests read their own call at index 0 and would otherwise see one left by an earlier test.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { qv::win::ClearRecordedFileDialogs(); }
  void TearDown() override { qv::win::ClearRecordedFileDialogs(); }
};

TEST_F(FileDialogTest, OpenHandsOverTheFilterAndAnswersThePath) {
  qv::win::AnswerQueue answers(true);
  // The answer must be queued before DoModal, which takes it in place of a user's choice. The 2 is
  // the chosen filter, counted from one, and comes back in m_ofn.nFilterIndex.
  answers.PushFile({"/work/scans/plan.tif"}, 2);
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "All (*.*)|*.*|TIFF (*.tif)|*.tif|CALS (*.cal)|*.cal||");
  dlg.m_ofn.lpstrInitialDir = "/work/scans";
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const qv::win::FileDialogCall& call = qv::win::RecordedFileDialogs()[0];
  EXPECT_FALSE(call.save);
  EXPECT_EQ(call.initial_dir, "/work/scans");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The filter string is cut at its bars and taken two pieces at a time, label then pattern, so
  // six pieces make three pairs and the closing "||" adds none.
  EXPECT_EQ(call.filters, (Pairs{{"All (*.*)", "*.*"}, {"TIFF (*.tif)", "*.tif"}, {"CALS (*.cal)", "*.cal"}}));
  EXPECT_TRUE(call.flags & OFN_FILEMUSTEXIST);
  EXPECT_STREQ(dlg.GetPathName(), "/work/scans/plan.tif");
  EXPECT_STREQ(dlg.GetFileName(), "plan.tif");
  EXPECT_STREQ(dlg.GetFileTitle(), "plan");
  EXPECT_STREQ(dlg.GetFileExt(), "tif");
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, SaveTakesTheDefaultNameAndExtension) {
  qv::win::AnswerQueue answers(true);
  // The answered path has no extension, so the default one is joined on: "/tmp/out/script" and
  // "bas" give "/tmp/out/script.bas".
  answers.PushFile({"/tmp/out/script"});
  CFileDialog dlg(FALSE, "bas", "script.bas", OFN_OVERWRITEPROMPT, "Scripts (*.bas)|*.bas");  // no closing "||"
  ASSERT_EQ(dlg.DoModal(), IDOK);
  const qv::win::FileDialogCall& call = qv::win::RecordedFileDialogs().at(0);
  EXPECT_TRUE(call.save);
  EXPECT_EQ(call.initial_file, "script.bas");
  EXPECT_EQ(call.default_ext, "bas");
  EXPECT_EQ(call.filters.size(), 1u);
  EXPECT_STREQ(dlg.GetPathName(), "/tmp/out/script.bas");
  EXPECT_STREQ(dlg.GetFileExt(), "bas");
}

TEST_F(FileDialogTest, CancelAndSeveralFiles) {
  qv::win::AnswerQueue answers(true);
  // Answers are used in the order queued: the first DoModal gets the cancel, the second the two
  // files.
  answers.PushFileCancel();
  answers.PushFile({"/d/a.txt", "/d/b.txt"});
  CFileDialog cancelled(TRUE);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_STREQ(cancelled.GetPathName(), "");
  EXPECT_EQ(cancelled.GetStartPosition(), nullptr);

  CFileDialog several(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  ASSERT_EQ(several.DoModal(), IDOK);
  std::vector<std::string> got;
  // GetNextPathName moves pos on through its reference and leaves it null after the last path,
  // which ends the loop. GetPathName still gives the first path.
  for (POSITION pos = several.GetStartPosition(); pos;) got.push_back(std::string(several.GetNextPathName(pos)));
  EXPECT_EQ(got, (std::vector<std::string>{"/d/a.txt", "/d/b.txt"}));
  EXPECT_STREQ(several.GetPathName(), "/d/a.txt");
}

}  // namespace

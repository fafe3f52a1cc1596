// AfxMessageBox by text and by string id, answered by the responder.
#include "mfc/afxmsg.h"

#include <gtest/gtest.h>

namespace {

// Checks that message boxes raised by text or by string id reach the installed responder and leave
// a record of their caption, text, type, help id and answer. The fixture installs its responder
// and empties the shared record before each test, so the counts and indexes checked later cover
// that test's own calls.
class Answering : public qv::win::Responder {
 public:
  int OnMessageBox(HWND, const std::string& text, const std::string&, UINT type) override {
    last_text = text;
    // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION |
    // MB_DEFBUTTON2 still answers IDNO, while MB_OKCANCEL answers IDOK.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
  }
  std::string last_text;
};

class AfxMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qv::win::SetResponder(&responder_);
    qv::mfc::ClearRecordedAfxMessageBoxes();
  }
  // responder_ dies with the fixture, so the previous responder must be back before then.
  void TearDown() override { qv::win::SetResponder(previous_); }
  Answering responder_;
  qv::win::Responder* previous_ = nullptr;
};

TEST_F(AfxMessageBoxTest, ByTextAndById) {
  EXPECT_EQ(AfxMessageBox("Plain", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 77), IDNO);
  EXPECT_EQ(AfxMessageBox(300u, MB_OKCANCEL), IDOK);
  // Checked before the next box, which overwrites last_text.
  EXPECT_EQ(responder_.last_text, "Save the changes?");
  AfxMessageBox(302u, MB_OK, 12);
  AfxMessageBox("Default");
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, "Plain");
  EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(calls[0].help_id, 77u);
  EXPECT_EQ(calls[0].answer, IDNO);
  EXPECT_EQ(calls[1].help_id, 300u);  // the string id is the default help id
  EXPECT_EQ(calls[1].type, MB_OKCANCEL);
  EXPECT_EQ(calls[2].text, "Short");
  EXPECT_EQ(calls[2].help_id, 12u);
  EXPECT_EQ(calls[3].type, MB_OK);
  EXPECT_EQ(calls[3].help_id, 0u);
  // Captioned with the application's name, here the program's.
  for (const auto& c : calls) EXPECT_EQ(c.caption, AfxGetAppName());
  EXPECT_EQ(std::string(AfxGetAppName()).find('/'), std::string::npos);
  EXPECT_FALSE(std::string(AfxGetAppName()).empty());
}

TEST_F(AfxMessageBoxTest, MissingStringShowsEmptyText) {
  AfxMessageBox(39998u);
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "");
}

}  // namespace

// Message boxes answered from a test's queue, and strict mode.
#include <gtest/gtest.h>

#include "win/answers.h"

namespace {

// Checks that message boxes take their answers from a queue, first in first out, while an
// AnswerQueue is in scope. Once it is empty, the plain mode gives the default button and the
// strict mode counts a miss. The record of boxes outlives the queue, so the tests clear it
// themselves.
TEST(AnswerQueueTest, AnswersInOrderThenTheDefaultButton) {
  qv::win::ClearRecorded();
  {
    qv::win::AnswerQueue q;
    q.Push(IDNO);
    q.Push(IDRETRY);
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Q", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "Q", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(q.Pending(), 0u);
    // MB_DEFBUTTON2 makes No the default, and falling back to it is not a miss.
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Q", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(q.Misses(), 0);
  }
  // Every box was logged with its answer.
  const auto& log = qv::win::RecordedMessageBoxes();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, "Save?");
  EXPECT_EQ(log[0].answer, IDNO);
  EXPECT_EQ(log[1].answer, IDRETRY);
  qv::win::ClearRecorded();
}

TEST(AnswerQueueTest, StrictModeFailsOnAnEmptyQueue) {
  // SetResponder returns the one it replaces, so swapping in null and back reads the current
  // responder.
  qv::win::Responder* before = qv::win::SetResponder(nullptr);
  qv::win::SetResponder(before);
  std::vector<std::string> missed;
  {
    qv::win::AnswerQueue q(true);
    q.SetMissHandler([&](const std::string& what) { missed.push_back(what); });
    q.Push(IDYES);
    EXPECT_EQ(MessageBox(nullptr, "One", "Q", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "Two", "Q", MB_YESNO), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Three", "Q", MB_OK), IDOK);
    EXPECT_EQ(q.Misses(), 2);
  }
  ASSERT_EQ(missed.size(), 2u);
  EXPECT_NE(missed[0].find("Two"), std::string::npos);
  // The previous responder is back.
  EXPECT_EQ(qv::win::SetResponder(before), before);
  qv::win::ClearRecorded();
}

}  // namespace

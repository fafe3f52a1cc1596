// The progress meter on an injected clock: when it estimates, when it
// shows progress, how often it steps and how a cancel comes back.
#include <deque>
#include <string>
#include <vector>

#include "cmdlib_fixture.h"
#include "progress.h"
#include "win/system.h"

namespace cmdlib_test {
namespace {

// Drives the progress meter with a clock that moves only when a test adds to it, and records each
// host callback as a line of text. Tests set the meter up, begin, step and end it, then compare
// the recorded lines, the interval and the shown flag. Answers for the step callback are queued
// beforehand, which is how a cancel is played.
class ProgressTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The callbacks are plain function pointers and cannot capture the fixture, so they reach it
    // through this static pointer. It must be set before they are installed.
    current_ = this;
    previous_clock_ = qv::win::SetTickCountSource([this] { return now_; });
    HostCallbacks callbacks{};
    // The host's own callbacks have to be read before they are replaced below, or TearDown could
    // not give them back.
    AppGetHostCallbacks(host_->app, &saved_);
    callbacks.progress_begin = [](int32_t total, const char* text) {
      current_->calls_.push_back("begin " + std::to_string(total) + " " + text);
    };
    callbacks.progress_step = [](int32_t position, const char*) -> int16_t {
      current_->calls_.push_back("step " + std::to_string(position));
      // With nothing queued the answer is 1, meaning go on; a queued 0 cancels.
      if (current_->answers_.empty()) return 1;
      const int16_t a = current_->answers_.front();
      current_->answers_.pop_front();
      return a;
    };
    callbacks.progress_end = [] { current_->calls_.push_back("end"); };
    AppSetHostCallbacks(host_->app, &callbacks);
  }
  void TearDown() override {
    // The recording callbacks go before the static pointer is cleared, because they use it without
    // a check.
    AppSetHostCallbacks(host_->app, &saved_);
    qv::win::SetTickCountSource(previous_clock_);
    current_ = nullptr;
    CommandTest::TearDown();
  }
  static inline ProgressTest* current_ = nullptr;
  uint32_t now_ = 5000;
  std::vector<std::string> calls_;
  std::deque<int16_t> answers_;
  HostCallbacks saved_{};
  std::function<DWORD()> previous_clock_;
};

TEST_F(ProgressTest, AFirstStepOfNoTimeEstimatesAtTheNext) {
  cmdlib::ProgressMeter m;
  m.Setup(host_->app, 100000, 2, 40961);
  m.Begin();
  EXPECT_EQ(m.Step(), 1);  // 0 ms: no estimate yet
  EXPECT_FALSE(m.shown());
  EXPECT_EQ(m.interval(), 1u);
  now_ += 1;
  EXPECT_EQ(m.Step(), 1);  // 100000 / 2 > 3000 / 1
  EXPECT_TRUE(m.shown());
  // The total is divided by 100 / granularity: 100000 / (100 / 2) = 2000. Two steps are far below
  // that, so only the begin line is recorded.
  EXPECT_EQ(m.interval(), 2000u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"begin 100000 Explode (Ungroup to graphics)"}));
  m.End();
  EXPECT_EQ(calls_.back(), "end");
}

TEST_F(ProgressTest, AShortRunNeverShowsProgress) {
  cmdlib::ProgressMeter m;
  m.Setup(host_->app, 10, 1, 40961);
  m.Begin();
  now_ += 1;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.Step(), 1);  // 10 / 1 is not above 3000 / 1
  EXPECT_FALSE(m.shown());
  m.End();
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ProgressTest, ALongRunStepsEveryIntervalAndCancels) {
  cmdlib::ProgressMeter m;
  m.Setup(host_->app, 1000, 2, 40962);
  m.Begin();
  now_ += 5;  // 1000 / 1 > 3000 / 5
  EXPECT_EQ(m.Step(), 1);
  ASSERT_TRUE(m.shown());
  EXPECT_EQ(m.interval(), 20u);  // 1000 / (100 / 2)
  // One step was taken above, so this loop ends at step 60, exactly on the third interval.
  for (int i = 2; i <= 60; ++i) ASSERT_EQ(m.Step(), 1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"begin 1000 Explode (Multiline to segments)", "step 20", "step 40",
                                              "step 60"}));
  answers_.push_back(0);  // the user cancels at the next step callback
  int32_t result = 1;
  // Steps 61 to 79 make no callback, so the queued 0 is not used until step 80, where the meter
  // returns it and the loop stops.
  for (int i = 61; i <= 80 && result; ++i) result = m.Step();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(calls_.back(), "step 80");
  m.End();
  EXPECT_EQ(calls_.back(), "end");
}

TEST_F(ProgressTest, WithoutCallbacksTheRunGoesOn) {
  AppSetHostCallbacks(host_->app, nullptr);
  cmdlib::ProgressMeter m;
  m.Setup(host_->app, 1000, 0, 40961);  // granularity 0 becomes 1
  m.Begin();
  now_ += 5;
  // The interval is 1000 / (100 / 1) = 10, so 30 steps pass three reporting points with no
  // callback to call, and each must still answer 1.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(m.Step(), 1);
  EXPECT_TRUE(m.shown());
  EXPECT_EQ(m.interval(), 10u);
  m.End();
}

}  // namespace
}  // namespace cmdlib_test

// The application-side record accessors of modlx/records.h as a plug-in
// sees them: the host callback slots and a drawing's application.
#include <gtest/gtest.h>

#include <string>

#include "modlx40.h"
#include "support/test_env.h"

namespace {

// Stores callback slots in an application record and reads them back by address, then follows a
// drawing to the application it was made from; the stubs serve only as recognizable addresses.
void Begin(int32_t, const char*) {}
int16_t Step(int32_t, const char*) { return 1; }

TEST(AppRecordsTest, HostCallbacksAndTheDrawingsApplication) {
  const std::string ini = qvtest::NewTempDir("apprec") + "/apprec.ini";
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "apprec", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  HostCallbacks got{};
  // Filled beforehand so that the null expected below shows the getter overwrote the slot.
  got.progress_begin = &Begin;
  EXPECT_EQ(AppGetHostCallbacks(app, &got), 1);
  EXPECT_EQ(got.progress_begin, nullptr) << "a new application has no callbacks";
  HostCallbacks set{};
  set.progress_begin = &Begin;
  set.progress_step = &Step;
  ASSERT_EQ(AppSetHostCallbacks(app, &set), 1);
  ASSERT_EQ(AppGetHostCallbacks(app, &got), 1);
  EXPECT_EQ(got.progress_begin, &Begin);
  EXPECT_EQ(got.progress_step, &Step);
  EXPECT_EQ(got.progress_end, nullptr);
  got.progress_begin = &Begin;
  // The call answers 0 yet still clears the slots, so old contents do not survive a failure.
  EXPECT_EQ(AppGetHostCallbacks(nullptr, &got), 0);
  EXPECT_EQ(got.progress_begin, nullptr) << "a null record answers empty slots";

  DrawingRecord* drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(DrawingGetApp(drawing), app);
  EXPECT_EQ(DrawingGetApp(nullptr), nullptr);
  // Made without an application, so its null answer matches that of a null drawing.
  DrawingRecord* loose = DrawingNewEx(nullptr, nullptr);
  EXPECT_EQ(DrawingGetApp(loose), nullptr);
  DrawingDispose(&loose);
  // Goes before the application it still refers to.
  DrawingDispose(&drawing);
  AppDispose(&app);
}

}  // namespace

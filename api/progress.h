// The progress meter of long command runs: it times the first steps, shows
// the application's progress only for runs expected to take more than
// about three seconds, and lets the user cancel through the step callback.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

class ProgressMeter {
 public:
  ProgressMeter() = default;
  // The application whose callbacks report, the steps expected, the percent
  // per step callback (below 1: 1) and the text's string id.
  void Setup(AppRecord* application, uint32_t total, uint32_t granularity, uint32_t string_id);
  // Shows the wait cursor and starts the clock.
  void Begin();
  // One step done; 0 when the user cancelled.
  int32_t Step();
  // Ends the progress shown and puts the cursor back.
  void End();

  bool shown() const { return shown_; }
  uint32_t interval() const { return interval_; }
  const char* text() const { return text_; }

 private:
  AppRecord* application_ = nullptr;
  bool estimated_ = false;
  bool shown_ = false;
  uint32_t total_ = 0;
  uint32_t start_ = 0;
  uint32_t interval_ = 1;
  uint32_t steps_ = 0;
  char text_[128] = {};
  HCURSOR cursor_ = nullptr;
  uint32_t granularity_ = 1;
};

}  // namespace cmdlib

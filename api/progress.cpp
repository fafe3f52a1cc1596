// The progress meter over the application's progress callbacks and the
// platform's tick count.
#include "progress.h"

#include "apidraw.h"
#include "win/system.h"
#include "win/ui.h"

namespace cmdlib {
namespace {

// Counts steps and decides once per run, on the first step where the tick count has moved, whether
// to show progress. Setup comes first, then Begin, a Step per unit of work, and End, which needs
// the cursor that Begin saved. The callbacks are fetched again at each use, and a null one is
// passed over.
HostCallbacks CallbacksOf(AppRecord* application) {
  HostCallbacks callbacks{};
  if (application) AppGetHostCallbacks(application, &callbacks);
  return callbacks;
}

}  // namespace

void ProgressMeter::Setup(AppRecord* application, uint32_t total, uint32_t granularity, uint32_t string_id) {
  application_ = application;
  total_ = total;
  // The clamp keeps 100 / granularity_ between 1 and 100, so Step never divides by zero there.
  granularity_ = granularity < 1 ? 1 : granularity > 100 ? 100 : granularity;
  LoadApiString(string_id, text_, sizeof text_);
  estimated_ = false;
  shown_ = false;
  start_ = GetTickCount();
  steps_ = 0;
}

void ProgressMeter::Begin() {
  cursor_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  start_ = GetTickCount();
  steps_ = 0;
  estimated_ = false;
  shown_ = false;
}

int32_t ProgressMeter::Step() {
  ++steps_;
  if (!estimated_) {
    const uint32_t elapsed = GetTickCount() - start_;
    if (elapsed != 0) {
      estimated_ = true;
      // A total of 250 at granularity 10 gives 250 / 10 = 25 steps; a result of 0 becomes 1
      // because it is a divisor below.
      const uint32_t interval = total_ / (100 / granularity_);
      interval_ = interval < 1 ? 1 : interval;
      // Expected to take longer than about three seconds.
      if (total_ / steps_ > 3000 / elapsed) {
        // For example, 1000 steps with 5 done in 16 ms: 200 > 187, so progress shows.
        shown_ = true;
        const HostCallbacks callbacks = CallbacksOf(application_);
        if (callbacks.progress_begin) callbacks.progress_begin(static_cast<int32_t>(total_), text_);
      }
    }
  }
  if (shown_ && steps_ % interval_ == 0) {
    const HostCallbacks callbacks = CallbacksOf(application_);
    if (!callbacks.progress_step) return 1;
    return static_cast<uint16_t>(callbacks.progress_step(static_cast<int32_t>(steps_), text_));
  }
  return 1;
}

void ProgressMeter::End() {
  if (shown_) {
    const HostCallbacks callbacks = CallbacksOf(application_);
    if (callbacks.progress_end) callbacks.progress_end();
  }
  SetCursor(cursor_);
}

}  // namespace cmdlib

// The counting import context, the progress wrappers over the host's
// callbacks and the extended-data collector.
#include "counting_context.h"

#include <cfloat>
#include <cmath>

#include "dxf_objects.h"
#include "dxf_text.h"

namespace dxf {

// The three progress wrappers look the host's callbacks up afresh on each call. The slots start
// zeroed, so a missing application, a failed lookup or an empty slot simply makes the call do
// nothing.
void DxfProgressBegin(AppRecord* app, int32_t total, const char* text) {
  HostCallbacks slots{};
  if (app && AppGetHostCallbacks(app, &slots) && slots.progress_begin) slots.progress_begin(total, text);
}

int16_t DxfProgressStep(AppRecord* app, int32_t position, const char* text) {
  HostCallbacks slots{};
  if (app && AppGetHostCallbacks(app, &slots) && slots.progress_step) return slots.progress_step(position, text);
  // Without a host callback each step answers 1.
  return 1;
}

void DxfProgressEnd(AppRecord* app) {
  HostCallbacks slots{};
  if (app && AppGetHostCallbacks(app, &slots) && slots.progress_end) slots.progress_end();
}

namespace {

// The single-precision value of a real; beyond float's range an infinity.
double ToSingle(double d) {
  // Only a NaN differs from itself, and it passes through. The range is tested first because
  // casting a double beyond float's range is undefined; within it 0.1 comes back as about
  // 0.10000000149.
  if (d != d) return d;
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

}  // namespace

void DxfExtDataCollector::Add(int32_t code, const char* text) {
  DxfExtItem item;
  item.code = code;
  // Strings come back as written: the writer escapes control characters.
  item.text = text ? (code == 1000 ? DxfDecodeCarets(text) : std::string(text)) : "";
  // The text is kept for each code; numbers are parsed in addition, reals for 1010 to 1042 and
  // integers for 1070 and 1071.
  if ((code >= 1010 && code <= 1042) && code != 1005) item.real = ToSingle(DxfParseReal(text));
  if (code == 1070 || code == 1071) item.integer = DxfParseInt(text);
  items_.push_back(std::move(item));
}

DxfCountingContext::DxfCountingContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing)
    : app_(app), container_(container), drawing_(drawing) {
  HostCallbacks slots{};
  if (app_ && AppGetHostCallbacks(app_, &slots)) step_ = slots.progress_step;
  if (!drawing_) {
    // A constructor has no result, so the fault is kept in failure_. The drawing is tested first
    // because the default container comes from it.
    failure_ = kContextNoDrawing;
    return;
  }
  if (!container_) container_ = DrawingGetRootGraphic(drawing_);
  if (!container_) failure_ = kContextNoRoot;
}

DxfCountingContext::~DxfCountingContext() { FreeDxfMlineStyles(styles_); }

// The entity is only counted, and neither argument is looked at.
int32_t DxfCountingContext::AddDxfEntity(DxfEntityHead*, int32_t) {
  ++entities_;
  return 1;
}

// The context takes over the list and frees the one it held, so pointers into the earlier list end
// here.
void DxfCountingContext::KeepMlineStyles(DxfMlineStyleRecord* first) {
  FreeDxfMlineStyles(styles_);
  styles_ = first;
}

}  // namespace dxf

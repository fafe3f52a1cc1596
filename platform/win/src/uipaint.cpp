// The painter the controls draw with: installed by platform/gdi when it
// loads (win/uipaint.h).
#include "win/uipaint.h"

namespace qv::win {

namespace {
const UiPainter* g_painter = nullptr;
}  // namespace

const UiPainter* SetUiPainter(const UiPainter* painter) {
  const UiPainter* old = g_painter;
  g_painter = painter;
  return old;
}

const UiPainter* GetUiPainter() { return g_painter; }

}  // namespace qv::win

// The view script functions: pick and count the current drawing's
// viewports, redraw the active one, send it the host's zoom commands, set
// its world window and read that window's bounds.  Viewports are
// handle-table values; each function clears the global record first.
#include "scriptfn.h"
#include "results.h"
#include "win/message.h"
#include "win/window.h"

namespace {

using namespace cmdlib;

// Each script function clears the error record, then resolves what it needs in a fixed order:
// application, drawing, root graphic where required, viewport. The first one missing is reported
// and ends the call. Drawing and ActiveView are the shared steps and can be chained, while Zoom
// and ExtentsBound hold the whole body of the one-line functions built on them. Drawing happens
// either directly through Redraw or by sending a command to the viewport's window.
constexpr int32_t kMsgNoActiveViewport = 25;
// The host's zoom commands.
constexpr WPARAM kZoomExtents = 38057, kZoom = 38058, kZoomPage = 38059, kZoomIn = 38106, kZoomOut = 38107;


// The current drawing (checks of application and drawing reported), and
// with `root` its root graphic too.
DrawingRecord* Drawing(bool root = false) {
  // The comma runs Fail for its report and then makes the null pointer the returned value.
  if (!AppGetCurrentApp()) return Fail(1, kMsgUnknownGraphic), nullptr;
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing), nullptr;
  if (root && !DrawingGetRootGraphic(d)) return Fail(1, kMsgNoRootGraphic), nullptr;
  return d;
}

// A null drawing gives null without a second report, so the failure Drawing has already recorded
// is kept.
Viewport* ActiveView(DrawingRecord* d) {
  Viewport* v = d ? DrawingGetActiveViewport(d) : nullptr;
  if (d && !v) Fail(1, kMsgUnknownGraphic);
  return v;
}

// Invalidates the view's window and redraws the drawing into it, clipped
// to the client rectangle; nothing when the window is gone.
void Redraw(DrawingRecord* d, Viewport* v) {
  HWND w = ViewportGetWindow(v);
  if (!IsWindow(w)) return;
  RECT client{};
  GetClientRect(w, &client);
  InvalidateRect(w, nullptr, TRUE);
  DrawingRedraw(d, v, &client, 1);
}

// SendMessage returns only after the window has handled the command. With answer set, the window's
// reply becomes the script's result; otherwise the result is 0 once the message was sent. The
// command numbers fit in the low word, so the high word is 0, as for a menu choice.
HRESULT Zoom(WPARAM command, bool answer) {
  QVWClearError();
  DrawingRecord* d = Drawing(true);
  if (!d) return E_FAIL;
  Viewport* v = ActiveView(d);
  if (!v) return E_FAIL;
  const LRESULT r = SendMessage(ViewportGetWindow(v), WM_COMMAND, command, 0);
  return answer ? static_cast<HRESULT>(r) : 0;
}

template <typename Bound>
double ExtentsBound(Bound bound) {
  QVWClearError();
  DrawingRecord* d = Drawing();
  if (!d) return kFailedDouble;
  // The viewport is fetched directly rather than through ActiveView, so a missing viewport and
  // missing extents give the same message. The extents belong to the viewport and are not disposed
  // here.
  Viewport* v = DrawingGetActiveViewport(d);
  Extents* e = v ? ViewportGetExtents(v) : nullptr;
  if (!e) {
    Fail(1, kMsgNoActiveViewport);
    return kFailedDouble;
  }
  return bound(e);
}

}  // namespace

// Positions count from 1, and finding a viewport also makes it the active one. With position 2 the
// first viewport is passed over and the second is activated. The active viewport is read back to
// confirm the change before a handle is given out. Zero, a negative position or one past the end
// is failure 10 and leaves the active viewport alone.
CMDLIB_API uint32_t CMDLIB_CALL QVWViewAt(int32_t position) {
  QVWClearError();
  DrawingRecord* d = Drawing();
  if (!d) return 0;
  if (position >= 1) {
    uintptr_t it = 0;
    int32_t i = 1;
    for (Viewport* v = DrawingViewportFirst(d, &it); v; v = DrawingViewportNext(d, &it), ++i) {
      if (i != position) continue;
      DrawingSetActiveViewport(d, v);
      if (DrawingGetActiveViewport(d) != v) return FailHandle(1, kMsgUnknownGraphic);
      return HandleFromViewport(v);
    }
  }
  return FailHandle(10, kMsgInvalidArguments);
}

// Zero can mean a missing drawing as well as a drawing with no viewports; only the first leaves a
// failure in the error record.
CMDLIB_API int32_t CMDLIB_CALL QVWViewCount() {
  QVWClearError();
  DrawingRecord* d = Drawing();
  if (!d) return 0;
  int32_t n = 0;
  uintptr_t it = 0;
  for (Viewport* v = DrawingViewportFirst(d, &it); v; v = DrawingViewportNext(d, &it)) ++n;
  return n;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWViewActive() {
  QVWClearError();
  Viewport* v = ActiveView(Drawing());
  return v ? HandleFromViewport(v) : 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWViewRedraw() {
  QVWClearError();
  DrawingRecord* d = Drawing();
  Viewport* v = ActiveView(d);
  // A missing drawing also ends here, because ActiveView then gives null; Redraw thus gets both
  // pointers valid.
  if (!v) return E_FAIL;
  Redraw(d, v);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWViewUpdateWindow() {
  QVWClearError();
  Viewport* v = ActiveView(Drawing());
  if (!v) return E_FAIL;
  HWND w = ViewportGetWindow(v);
  // UpdateWindow paints only what is already invalid and adds no area of its own. A window that is
  // gone counts as success.
  if (IsWindow(w)) UpdateWindow(w);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoom() { return Zoom(kZoom, true); }
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomIn() { return Zoom(kZoomIn, true); }
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomOut() { return Zoom(kZoomOut, true); }
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomPage() { return Zoom(kZoomPage, true); }
// The one zoom command whose reply is dropped: the script gets 0 whatever the window answers.
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomExtents() { return Zoom(kZoomExtents, false); }

CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomWindow(double x1, double y1, double z1, double x2, double y2, double z2) {
  QVWClearError();
  DrawingRecord* d = Drawing(true);
  if (!d) return E_FAIL;
  Viewport* v = ActiveView(d);
  if (!v) return E_FAIL;
  Extents* e = ExtentsNewEx();
  if (!e) return Fail(1, kMsgOutOfMemory);
  ExtentsSet(e, x1, y1, z1, x2, y2, z2);
  ViewportSetExtents(v, e, 2);
  // The extents were made here only to carry the six bounds, so they are released here, before the
  // redraw that shows the new window.
  ExtentsDispose(&e);
  Redraw(d, v);
  return 0;
}

CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetX1() { return ExtentsBound(ExtentsGetX1); }
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetY1() { return ExtentsBound(ExtentsGetY1); }
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetZ1() { return ExtentsBound(ExtentsGetZ1); }
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetX2() { return ExtentsBound(ExtentsGetX2); }
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetY2() { return ExtentsBound(ExtentsGetY2); }
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetZ2() { return ExtentsBound(ExtentsGetZ2); }

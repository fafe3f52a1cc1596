// Point input and snapping for scripts: QVWGetPoint runs its own message
// loop under the prompt bar "CMDLIBPROMPT" until the user picks a point in
// the active view or cancels; QVWVertexFindVertex and QVWVertexFindGraphic
// move a point onto the nearest point of the current drawing within ten
// pixels.  None of them clears the global record first.
#include "modlx/distance.h"
#include "modlx/pick.h"
#include "ole/bstr.h"
#include "scriptfn.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/ui.h"
#include "win/window.h"

namespace {

using namespace cmdlib;

constexpr int32_t kMsgNoActiveViewport = 25;
constexpr int32_t kMsgNoViewWindow = 26;
constexpr int kPromptText = 101;
constexpr int kPromptHeight = 44;
constexpr double kAperturePixels = 10.0;

// Snap flags of the scripts and the engine's search flags they select.
constexpr int32_t kSnapNearest = 0x08, kSnapMidpoint = 0x20, kSnapCenter = 0x40, kSnapQuadrant = 0x80,
                  kSnapEntity = 0x100;
constexpr uint32_t kSearchAll = PICK_ALL_KINDS | PICK_SNAP_VERTICES;

uint32_t SearchFlags(int32_t snap) {
  uint32_t f = kSearchAll;
  if (snap & kSnapNearest) f |= SNAP_END_POINTS;
  if (snap & kSnapMidpoint) f |= SNAP_MIDDLE_POINTS;
  if (snap & kSnapCenter) f |= SNAP_CENTRES;
  if (snap & kSnapQuadrant) f |= SNAP_QUADRANTS;
  return f;
}

double Aperture(DrawingRecord* d) {
  Viewport* v = DrawingGetActiveViewport(d);
  return v ? ViewportDistanceWtoE(v, kAperturePixels, 'X') : 0.0;
}

// The search of both find functions: the nearest point within the
// aperture moved into `found`; the top-level graphic hit, or null.
GraphicRecord* Search(DrawingRecord* d, GraphicRecord* root, VertexRecord* point, VertexRecord* found,
                      uint32_t flags) {
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!scratch) return nullptr;
  GraphicVertexAdd(scratch, found);
  GraphicVertexAdd(scratch, found);
  GraphicRecord* hit = nullptr;
  GraphicGetDistanceEx(root, nullptr, point, nullptr, found, scratch, &hit, Aperture(d), flags, 0, 0);
  GraphicDispose(&scratch);
  return hit;
}

// The current drawing's root for the find functions, after reporting.
GraphicRecord* FindRoot(VertexRecord* point, DrawingRecord** drawing, bool* failed) {
  *failed = true;
  if (!point) return Fail(10, kMsgInvalidArguments), nullptr;
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing), nullptr;
  *failed = false;
  GraphicRecord* root = DrawingGetRootGraphic(d);
  if (!root) Fail(2, kMsgNoRootGraphic);
  *drawing = d;
  return root;
}

uint32_t FindGraphic(VertexRecord* point) {
  DrawingRecord* d = nullptr;
  bool failed = false;
  GraphicRecord* root = FindRoot(point, &d, &failed);
  if (!root) return 0;
  VertexRecord* found = VertexCopy(point, nullptr);
  if (!found) return FailHandle(2, kMsgOutOfMemory);
  GraphicRecord* hit = Search(d, root, point, found, kSearchAll);
  if (hit) VertexSet(point, VertexGetX(found), VertexGetY(found), VertexGetZ(found));
  VertexDispose(&found);
  return hit ? HandleFromGraphic(hit) : 0;
}

HRESULT FindVertex(VertexRecord* point, int32_t snap) {
  DrawingRecord* d = nullptr;
  bool failed = false;
  GraphicRecord* root = FindRoot(point, &d, &failed);
  if (failed) return E_FAIL;
  if (!root) return 0;
  if ((snap & kSnapEntity) && FindGraphic(point)) return 0;
  if (snap == 0) return 0;
  VertexRecord* found = VertexCopy(point, nullptr);
  if (!found) return Fail(2, kMsgOutOfMemory);
  Search(d, root, point, found, SearchFlags(snap));
  // Nothing within reach leaves the point where it was.
  VertexSet(point, VertexGetX(found), VertexGetY(found), VertexGetZ(found));
  VertexDispose(&found);
  return 0;
}

INT_PTR CALLBACK PromptProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

LPCSTR CursorOf(int32_t type) { return type == 2 ? IDC_CROSS : type == 3 ? IDC_IBEAM : IDC_ARROW; }

// The rubber band while the point moves: taken out of its parent, so that
// the view's repaint leaves it out, and linked back afterwards.
class RubberBand {
 public:
  RubberBand(GraphicRecord* g, Viewport* view) : g_(g), view_(view) {
    parent_ = g && GraphicGetKind(g) != GRAPHIC_KIND_ROOT ? GraphicGetParent(g) : nullptr;
  }
  void Unlink() {
    if (parent_) GraphicDelete(parent_, g_);
  }
  void Link() {
    if (parent_) GraphicAdd(parent_, g_);
  }
  // Exclusive-or in the drag colour: a second draw erases it.
  void Xor() {
    if (g_) GraphicDrawEx2(g_, nullptr, view_, 4, -1);
  }
  void Invalidate() {
    if (g_) GraphicDrawEx2(g_, nullptr, view_, 3, -1);
  }

 private:
  GraphicRecord* g_;
  Viewport* view_;
  GraphicRecord* parent_ = nullptr;
};

// A window point to world coordinates (z 0) into the vertex.
void ToWorld(Viewport* view, LPARAM lparam, VertexRecord* out) {
  VertexRecord* p = VertexNewEx(LOWORD(lparam), HIWORD(lparam), 0);
  if (!p) return;
  ViewportWVtoEV(view, p, p, 0);
  VertexSet(out, VertexGetX(p), VertexGetY(p), 0);
  VertexDispose(&p);
}

bool Inside(const RECT& r, LPARAM lparam) {
  const int x = LOWORD(lparam), y = HIWORD(lparam);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL QVWVertexFindVertex(uint32_t vertex, int32_t snap_flags) {
  return FindVertex(VertexFromHandle(vertex), snap_flags);
}

CMDLIB_API uint32_t CMDLIB_CALL QVWVertexFindGraphic(uint32_t vertex) { return FindGraphic(VertexFromHandle(vertex)); }

CMDLIB_API HRESULT CMDLIB_CALL QVWGetPoint(uint32_t result, BSTR prompt, uint32_t rubber_band, uint32_t moving_vertex,
                                          int32_t snap_flags, int32_t cursor_type) {
  VertexRecord* out = VertexFromHandle(result);
  if (!out) return Fail(10, kMsgInvalidArguments);
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  Viewport* view = DrawingGetActiveViewport(d);
  if (!view) return Fail(1, kMsgNoActiveViewport);
  HWND window = ViewportGetWindow(view);
  if (!IsWindow(window)) return Fail(1, kMsgNoViewWindow);
  VertexRecord* moving = VertexFromHandle(moving_vertex);

  HCURSOR previous_cursor = SetCursor(LoadCursor(nullptr, CursorOf(cursor_type)));

  // The prompt bar under the view, as wide as it; the Cancel button's
  // rectangle in the view's coordinates.
  HWND bar = CreateDialog(LibraryInstance(), "CMDLIBPROMPT", window, PromptProc);
  RECT view_rect{}, cancel{}, client{};
  GetWindowRect(window, &view_rect);
  GetClientRect(window, &client);
  if (bar) {
    MoveWindow(bar, view_rect.left, view_rect.bottom, view_rect.right - view_rect.left, kPromptHeight, TRUE);
    ShowWindow(bar, SW_SHOW);
    SetDlgItemText(bar, kPromptText, qv::ole::AnsiFromBstr(prompt).c_str());
    if (HWND button = GetDlgItem(bar, IDCANCEL)) {
      GetWindowRect(button, &cancel);
      POINT corners[2] = {{cancel.left, cancel.top}, {cancel.right, cancel.bottom}};
      ScreenToClient(window, &corners[0]);
      ScreenToClient(window, &corners[1]);
      cancel = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    UpdateWindow(bar);
  }
  UpdateWindow(window);

  RubberBand band(GraphicFromHandle(rubber_band), view);
  if (GraphicFromHandle(rubber_band)) {
    band.Unlink();
    band.Invalidate();
    UpdateWindow(window);
    if (snap_flags && moving) FindVertex(moving, snap_flags);
    band.Link();
    band.Xor();
  }
  HWND previous_capture = SetCapture(window);

  bool picked = false;
  MSG msg{};
  for (;;) {
    // A view closed meanwhile ends the pick, cancelled.
    if (!IsWindow(window)) break;
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0 || msg.message == WM_QUIT) {
      // The host's own loop must see the quit too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (msg.hwnd != window) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    const UINT m = msg.message;
    if (m == WM_COMMAND || m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
        m == WM_RBUTTONDBLCLK)
      continue;
    if (m == WM_MOUSEMOVE) {
      if (!Inside(client, msg.lParam)) continue;
      band.Xor();
      if (moving) {
        band.Unlink();
        ToWorld(view, msg.lParam, moving);
        if (snap_flags) FindVertex(moving, snap_flags);
        band.Link();
      }
      band.Xor();
      continue;
    }
    if (m == WM_LBUTTONUP) {
      if (Inside(cancel, msg.lParam)) break;
      if (!Inside(client, msg.lParam)) continue;
      band.Unlink();
      ToWorld(view, msg.lParam, out);
      if (snap_flags) FindVertex(out, snap_flags);
      band.Link();
      picked = true;
      break;
    }
    if (m == WM_RBUTTONUP) break;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }

  if (IsWindow(window)) band.Xor();
  ReleaseCapture();
  if (previous_capture && IsWindow(previous_capture)) SetCapture(previous_capture);
  if (bar) DestroyWindow(bar);
  SetCursor(previous_cursor);
  return picked ? 0 : E_FAIL;
}

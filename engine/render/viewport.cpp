// Viewports: life cycle, binding to a drawing, the world window and its
// mapping onto the client rectangle, and the conversions between world and
// device coordinates.
#include "render/viewport.h"

#include <cmath>

#include "core/drawing.h"
#include "core/extents.h"
#include "core/heap_internal.h"
#include "core/wrapper.h"
#include "core/handles.h"
#include "geometry/camera.h"
#include "geometry/matrix.h"
#include "gdi/gdi.h"
#include "modlx/csystem.h"
#include "modlx/graphic.h"
#include "modlx/numeric.h"
#include "modlx/variables.h"

namespace {

using qv::engine::HeaderOf;
using qv::engine::kGeometryEpsilon;

// Drawing variables of the previous view.
constexpr uint16_t kVarVpXMin = 20582;
constexpr uint16_t kVarVpXMax = 20583;
constexpr uint16_t kVarVpYMin = 20584;
constexpr uint16_t kVarVpYMax = 20585;

// The extents limits of a world window: device units per world unit.
constexpr double kMinScale = 1e-7;
// ViewportSetExtentsEx needs one axis above the lower limit and one below the upper; they may be
// different axes.
constexpr double kMaxScale = 5e6;

// Zoom factors.
constexpr double kZoomInScale = 1.5;
// The reciprocal of kZoomInScale: each factor scales the mapping in one direction and the world
// window in the other.
constexpr double kZoomOutScale = 2.0 / 3.0;

// The flags ViewportCopy carries over.
constexpr uint16_t kCopiedFlags = VIEWPORT_ACTIVE | VIEWPORT_PAPER_SPACE | VIEWPORT_MODEL_SPACE;

// This and the next three accessors read the stored bound directly; the viewport must have a world
// record.
double X1(const Viewport* v) { return HeaderOf(v->world)->x1; }
double X2(const Viewport* v) { return HeaderOf(v->world)->x2; }
double Y1(const Viewport* v) { return HeaderOf(v->world)->y1; }
double Y2(const Viewport* v) { return HeaderOf(v->world)->y2; }

// Stores x and y bounds as they are (no reordering); z is kept.  Bounds
// beyond the float range become unset.
void StoreXY(Viewport* v, double x1, double x2, double y1, double y2) {
  qv::engine::RecordHeader* h = HeaderOf(v->world);
  h->x1 = qv::engine::NarrowBound(x1);
  h->x2 = qv::engine::NarrowBound(x2);
  h->y1 = qv::engine::NarrowBound(y1);
  h->y2 = qv::engine::NarrowBound(y2);
  // The bounds were just set by hand, so they must not stay marked as out of date.
  h->flags &= ~qv::engine::kFlagExtentsDirty;
}

// The magnitude of a with the sign of a negative device span.
double Signed(double magnitude, double device_span) {
  // For example, magnitude 4 with a span of -200 gives -4. A zero span counts as positive.
  return device_span < 0 ? -std::fabs(magnitude) : std::fabs(magnitude);
}

// Whether |size / span| passes the scale limit test on some axis whose span
// exceeds 1e-7 (x first, then y).
bool SomeAxis(double width, double dx, double height, double dy, bool (*test)(double)) {
  // An axis too flat to divide by is skipped. If both are flat, no test passes and the window is
  // refused.
  if (std::fabs(dx) > kGeometryEpsilon && test(std::fabs(width / dx))) return true;
  if (std::fabs(dy) > kGeometryEpsilon && test(std::fabs(height / dy))) return true;
  return false;
}
bool AboveMin(double scale) { return AbsDoubleVsDouble(&scale, &kMinScale) > 0; }
bool BelowMax(double scale) { return AbsDoubleVsDouble(&scale, &kMaxScale) < 0; }

// The drawing's previous-view extents take the last window's variables, and
// the variables take the viewport's current window.
void RecordPreviousView(Viewport* v) {
  // Does nothing for a detached viewport or one without a drawing.
  DrawingRecord* d = v->drawing;
  if (v->detached || !d) return;
  TableRecord* vars = d->variables;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (vars) {
    // The old variables must be read before the block below overwrites them, or the previous
    // window would be lost. A variable that yields no value leaves its zero.
    TableGetNumericVar(vars, kVarVpXMin, &xmin);
    TableGetNumericVar(vars, kVarVpXMax, &xmax);
    TableGetNumericVar(vars, kVarVpYMin, &ymin);
    TableGetNumericVar(vars, kVarVpYMax, &ymax);
  }
  // Created on first use and then reused; if that fails, the variables are still updated.
  if (!d->previous_view) d->previous_view = ExtentsNewEx();
  if (d->previous_view) ExtentsSet(d->previous_view, xmin, ymin, 0, xmax, ymax, 0);
  if (vars) {
    TableSetNumericVar(vars, kVarVpXMin, X1(v));
    TableSetNumericVar(vars, kVarVpXMax, X2(v));
    TableSetNumericVar(vars, kVarVpYMin, Y1(v));
    TableSetNumericVar(vars, kVarVpYMax, Y2(v));
  }
}

// Scales the mapping by factor and brings the world point under device (x, y) to the centre of the
// rectangle. The window size changes by extents_factor, the reciprocal of factor.
void Zoom(Viewport* v, int32_t x, int32_t y, double factor, double extents_factor) {
  // Without a mapping (a zero scale) there is nothing to zoom.
  if (!v || v->scale_x == 0 || v->scale_y == 0) return;
  const int32_t cx = (v->rect.left + v->rect.right) / 2;
  const int32_t cy = (v->rect.top + v->rect.bottom) / 2;
  const double old_sx = v->scale_x, old_sy = v->scale_y;
  const double width = X2(v) - X1(v), height = Y2(v) - Y1(v);
  v->scale_x = old_sx * factor;
  v->scale_y = old_sy * factor;
  // The world point under x is origin + x / old scale, and the new origin puts it at cx. With
  // origin 0, scale 2, x 100, cx 200 and factor 1.5, world 50 is kept: the origin becomes 50 - 200
  // / 3 = -16.67.
  v->origin_x += x / old_sx - cx / v->scale_x;
  v->origin_y += y / old_sy - cy / v->scale_y;
  // The extents assume a rectangle that starts at device (0, 0).
  const double x1 = v->origin_x, y2 = v->origin_y;
  // The origin is the left and upper world edge, so the window extends right from x1 and down from
  // y2.
  StoreXY(v, x1, x1 + width * extents_factor, y2 - height * extents_factor, y2);
}

// Copies the fields that ViewportCopy and ViewportCopyFrom carry over, with
// fresh copies of matrix and camera (which the caller has made room for).
bool CopyFields(const Viewport* s, Viewport* d) {
  d->rect = s->rect;
  ExtentsCopyFrom(d->world, s->world);
  // The copied bounds start with no header flags, whatever the source's extents carried.
  HeaderOf(d->world)->flags = 0;
  // A copy for a live window starts without a device context. Without one, an outside context is
  // shared by handle, and a context of the source's own is not taken over.
  if (s->window && IsWindow(s->window)) {
    d->window = s->window;
    d->dc = nullptr;
    d->outside_dc = 0;
  } else {
    d->window = nullptr;
    d->dc = s->outside_dc ? s->dc : nullptr;
    d->outside_dc = s->outside_dc;
  }
  d->map_mode = s->map_mode;
  d->origin_x = s->origin_x;
  d->origin_y = s->origin_y;
  d->scale_x = s->scale_x;
  d->scale_y = s->scale_y;
  // Just the three listed flags come from the source; the other bits of the destination stay as
  // they were.
  d->flags = static_cast<uint16_t>((d->flags & ~kCopiedFlags) | (s->flags & kCopiedFlags));
  // These assignments overwrite the old pointers without freeing them, so an existing destination
  // needs FreeMatrixAndCamera first.
  d->matrix = s->matrix ? MatrixCopyEx(s->matrix) : nullptr;
  d->camera = s->camera ? CameraCopyEx(s->camera) : nullptr;
  // A missing matrix or camera in the source is no failure; a copy that could not be made is.
  return (!s->matrix || d->matrix) && (!s->camera || d->camera);
}

void FreeMatrixAndCamera(Viewport* v) {
  MatrixDispose(&v->matrix);
  CameraDispose(&v->camera);
}

}  // namespace

namespace qv::engine {

// Copies the world window, matrix and camera into a new viewport and marks it as model space. The
// rectangle, scales, device context and drawing are not carried over. Returns null if an
// allocation fails, after disposing of the partial copy.
Viewport* ViewportCopyView(const Viewport* source) {
  if (!source) return nullptr;
  Viewport* v = ViewportNewEx();
  if (!v) return nullptr;
  if (source->matrix && !(v->matrix = MatrixCopyEx(source->matrix))) {
    ViewportDispose(&v);
    return nullptr;
  }
  if (source->camera && !(v->camera = CameraCopyEx(source->camera))) {
    ViewportDispose(&v);
    return nullptr;
  }
  ExtentsCopyFrom(v->world, source->world);
  v->flags = static_cast<uint16_t>((v->flags | VIEWPORT_MODEL_SPACE) & ~VIEWPORT_PAPER_SPACE);
  return v;
}

// Intersects box with by in place, in x and y only. Returns 0 if nothing changed or an argument is
// null, 2 if it shrank and 3 if nothing is left. Box x 0 to 10 against 20 to 30 becomes 20 to 10,
// hence 3. A box left unchanged gives 0 without being tested for emptiness.
int32_t ClipExtentsRecord(Extents* box, const Extents* by) {
  if (!box || !by) return 0;
  RecordHeader* h = HeaderOf(box);
  const RecordHeader* b = HeaderOf(by);
  bool changed = false;
  if (b->x1 > h->x1) h->x1 = b->x1, changed = true;
  if (b->y1 > h->y1) h->y1 = b->y1, changed = true;
  if (b->x2 < h->x2) h->x2 = b->x2, changed = true;
  if (b->y2 < h->y2) h->y2 = b->y2, changed = true;
  if (!changed) return 0;
  // Equal bounds count as empty too, so a box reduced to a line gives 3.
  if (FloatVsFloat(&h->x1, &h->x2) >= 0 || FloatVsFloat(&h->y1, &h->y2) >= 0) return 3;
  return 2;
}

}  // namespace qv::engine

// ---------------------------------------------------------------- life cycle

MODLX_API Viewport* MODLX_CALL ViewportNewEx() {
  auto* v = static_cast<Viewport*>(MODLXNewEx(sizeof(Viewport)));
  if (!v) return nullptr;
  // Later code reads the bounds through this record, so a viewport without it is not handed out.
  v->world = ExtentsNewEx();
  if (!v->world) {
    MODLXDisposeEx(v);
    return nullptr;
  }
  v->flags = qv::engine::kViewportNewFlags;
  // In MM_TEXT one logical unit is one device pixel and y grows downwards.
  v->map_mode = MM_TEXT;
  v->pen.colour = -2;
  v->pen.dash_scale = 1.0;
  return v;
}

// Frees the viewport with its world window, matrix and camera, and clears the caller's pointer.
// The handle, wrapper and list links go first, while the record is still valid.
MODLX_API void MODLX_CALL ViewportDispose(Viewport** viewport) {
  if (!viewport || !*viewport) return;
  Viewport* v = *viewport;
  qv::engine::HandleDrop(v);
  // The wrapper may outlive the viewport, so its link is cut before the memory is released.
  qv::engine::WrapperAttach(v->wrapper, nullptr);
  v->wrapper = nullptr;
  // Leaves the list that holds it (a drawing disposed meanwhile has already
  // let go of it); a viewport in no list touches no drawing.
  if (v->list_drawing) DrawingViewportDelete(v->list_drawing, v);
  ExtentsDispose(&v->world);
  if (v->window)
    while (v->attach_count > 0) ViewportDetachDC(v);
  FreeMatrixAndCamera(v);
  MODLXDisposeEx(v);
  *viewport = nullptr;
}

// Makes an independent viewport through CopyFields. The drawing, wrapper, list membership and pen
// state are not copied, so the copy belongs to no drawing yet.
MODLX_API Viewport* MODLX_CALL ViewportCopy(const Viewport* viewport) {
  if (!viewport) return nullptr;
  Viewport* v = ViewportNewEx();
  if (!v) return nullptr;
  // ViewportDispose also sets v to null, so a failed copy returns null.
  if (!CopyFields(viewport, v)) ViewportDispose(&v);
  return v;
}

// Overwrites an existing viewport but leaves its drawing, wrapper and pen alone. Copying onto
// itself returns early, because the next step would free the matrix and camera about to be read.
MODLX_API Viewport* MODLX_CALL ViewportCopyFrom(const Viewport* source, Viewport* destination) {
  if (!source || !destination || source == destination) return destination;
  FreeMatrixAndCamera(destination);
  CopyFields(source, destination);
  return destination;
}

MODLX_API DrawingRecord* MODLX_CALL ViewportGetDrawing(const Viewport* viewport) {
  return viewport ? viewport->drawing : nullptr;
}

// Moving to another drawing marks the viewport as detached, after which its windows are no longer
// recorded as previous views. Setting the same drawing again leaves the mark as it is.
MODLX_API Viewport* MODLX_CALL ViewportSetDrawing(Viewport* viewport, DrawingRecord* drawing) {
  if (!viewport) return nullptr;
  if (viewport->drawing != drawing) viewport->detached = 1;
  viewport->drawing = drawing;
  return viewport;
}

// Reports the mark made by ViewportSetDrawing, not whether a drawing is present.
MODLX_API int32_t MODLX_CALL ViewportGetIsSet(const Viewport* viewport) {
  return viewport ? viewport->detached : 0;
}

MODLX_API IWrapperLink* MODLX_CALL ViewportGetWrapper(const Viewport* viewport) {
  return viewport ? viewport->wrapper : nullptr;
}

// Just stores the pointer; the wrapper itself is not told.
MODLX_API Viewport* MODLX_CALL ViewportSetWrapper(Viewport* viewport, IWrapperLink* wrapper) {
  if (viewport) viewport->wrapper = wrapper;
  return viewport;
}

// ---------------------------------------------------------------- world window and mapping

MODLX_API void MODLX_CALL ViewportGetRect(const Viewport* viewport, RECT* out) {
  if (viewport && out) *out = viewport->rect;
}

// Changes the device rectangle while keeping the scales and the window's x1 and y1; the far corner
// follows from the new size. At scale 2, a width of 400 gives a window 200 wide.
MODLX_API void MODLX_CALL ViewportSetRect(Viewport* viewport, const RECT* rect) {
  if (!viewport || !rect) return;
  Viewport* v = viewport;
  v->rect = *rect;
  // An empty side is widened to one unit, since ViewportSetExtentsEx refuses a rectangle of zero
  // width or height.
  if (v->rect.right == v->rect.left) v->rect.right = v->rect.left + 1;
  if (v->rect.bottom == v->rect.top) v->rect.bottom = v->rect.top + 1;
  if (!v->world) return;
  const double x1 = X1(v), y1 = Y1(v);
  // A window that is flat in both directions has not been set up, so only the rectangle is stored.
  if (!(std::fabs(X2(v) - x1) > kGeometryEpsilon || std::fabs(Y2(v) - y1) > kGeometryEpsilon)) return;
  // Without a mapping yet (a zero scale) the extents stay as they are.
  if (v->scale_x == 0 || v->scale_y == 0) return;
  const double width = static_cast<double>(v->rect.right) - v->rect.left;
  const double height = static_cast<double>(v->rect.bottom) - v->rect.top;
  // The scales may be negative, so the absolute value keeps x2 and y2 above x1 and y1.
  const double x2 = x1 + std::fabs(width / v->scale_x);
  const double y2 = y1 + std::fabs(height / v->scale_y);
  StoreXY(v, x1, x2, y1, y2);
  // Chosen so that y2 lands on the top edge: (y2 - origin_y) * scale_y gives rect.top.
  v->origin_y = y2 - v->rect.top / v->scale_y;
}

// Hands out the viewport's own record, not a copy. Changing it does not adjust the scales or
// origins.
MODLX_API Extents* MODLX_CALL ViewportGetExtents(Viewport* viewport) {
  return viewport ? viewport->world : nullptr;
}

// Sets the world window and derives scales and origins from it. Returns 1 if accepted. If the
// rectangle is empty, the world record is missing or the scale limits fail, it returns 0 and the
// mapping stays.
MODLX_API int32_t MODLX_CALL ViewportSetExtentsEx(Viewport* viewport, double x1, double y1,
                                                  double z1, double x2, double y2, double z2,
                                                  int32_t flags) {
  if (!viewport) return 0;
  Viewport* v = viewport;
  const double width = static_cast<double>(v->rect.right) - v->rect.left;
  const double height = static_cast<double>(v->rect.bottom) - v->rect.top;
  bool accepted = v->world && width != 0 && height != 0;
  double dx = x2 - x1, dy = y2 - y1;
  if (accepted && (flags & VIEWPORT_EXTENTS_MARGIN)) {
    // Adds one percent on each side: 0 to 100 becomes -1 to 101. Both x steps use the dx from
    // before the change; the spans are then taken again.
    x1 -= 0.01 * dx;
    x2 += 0.01 * dx;
    y1 -= 0.01 * dy;
    y2 += 0.01 * dy;
    dx = x2 - x1;
    dy = y2 - y1;
  }
  // For example, 1000 device units over a world span of 1e-5 give 1e8, above the upper limit; the
  // window is refused unless the other axis passes.
  accepted = accepted && SomeAxis(width, dx, height, dy, AboveMin) &&
             SomeAxis(width, dx, height, dy, BelowMax);
  if (accepted) {
    ExtentsSet(v->world, x1, y1, z1, x2, y2, z2);
    // The low byte is replaced by the given flags and the high byte stays. The margin bit is left
    // out because the margin is already in the bounds.
    v->flags = static_cast<uint16_t>((v->flags & 0xFF00) |
                                     (flags & 0xFF & ~VIEWPORT_EXTENTS_MARGIN));
    if (flags & VIEWPORT_FIT_ASPECT) {
      qv::engine::ExtentsFitToRect(v->world, v->rect.left, v->rect.top, v->rect.right,
                                   v->rect.bottom);
      // The scales come from the fitted window, so that a box of another
      // shape than the rectangle is not stretched.
      dx = X2(v) - X1(v);
      dy = Y2(v) - Y1(v);
    }
    // Top minus bottom is negative for a normal rectangle, which gives the y scale the sign that
    // turns world y upwards.
    const double device_dy = static_cast<double>(v->rect.top) - v->rect.bottom;
    double sx = std::fabs(dx) > kGeometryEpsilon ? width / dx : 0.0;
    // A flat axis borrows the other one's scale with its own sign: height 0 and sx 2 give sy -2.
    // The next line does the same for x.
    double sy = std::fabs(dy) > kGeometryEpsilon ? device_dy / dy : Signed(sx, device_dy);
    if (std::fabs(sx) <= kGeometryEpsilon) sx = Signed(sy, width);
    if (v->flags & VIEWPORT_SAME_SCALE) {
      const double ax = std::fabs(sx), ay = std::fabs(sy);
      // The smaller magnitude wins so that the whole window still fits: sx 4 and sy -2 become 2
      // and -2.
      if (DoubleVsDouble(&ax, &ay) >= 0)
        sx = Signed(ay, width);
      else
        sy = Signed(ax, device_dy);
    }
    v->scale_x = sx;
    v->scale_y = sy;
    RECT own = v->rect;
    // Passing the same rectangle again makes ViewportSetRect recompute the far corner from the
    // scales just stored, so this has to follow them. The origins come afterwards, as they use the
    // window's near corner.
    ViewportSetRect(v, &own);
    v->origin_x = X1(v) - v->rect.left / v->scale_x;
    // Puts y1 on the bottom edge. A 400 by 200 rectangle at (0, 0) showing 100 by 50 from world
    // (0, 0) has scales 4 and -4 and origin_y 50, so world y 0 maps to device 200.
    v->origin_y = Y1(v) - v->rect.bottom / v->scale_y;
  }
  // Runs for a refused window too; the unchanged window is then recorded.
  if (v->world) RecordPreviousView(v);
  return accepted ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL ViewportSetExtents(Viewport* viewport, const Extents* extents,
                                                int32_t flags) {
  if (!viewport || !extents) return 0;
  const auto* h = HeaderOf(extents);
  return ViewportSetExtentsEx(viewport, h->x1, h->y1, h->z1, h->x2, h->y2, h->z2, flags);
}

// Clips the stored window and returns the code of ClipExtentsRecord. Scales and origins stay, so
// the mapping itself does not change.
MODLX_API int32_t MODLX_CALL ViewportClipExtents(Viewport* viewport, const Extents* extents) {
  return viewport ? qv::engine::ClipExtentsRecord(viewport->world, extents) : 0;
}

// The scale grows by 1.5 while the window shrinks to two thirds: 300 units wide becomes 200.
MODLX_API void MODLX_CALL ViewportZoomIn(Viewport* viewport, int32_t x, int32_t y) {
  Zoom(viewport, x, y, kZoomInScale, kZoomOutScale);
}

MODLX_API void MODLX_CALL ViewportZoomOut(Viewport* viewport, int32_t x, int32_t y) {
  Zoom(viewport, x, y, kZoomOutScale, kZoomInScale);
}

// Folds a matrix into the mapping, so that points in the matrix's source coordinates can be
// converted directly. The old coefficients are stored in the non-null outputs first, in the order
// ViewportResetCoeffs takes them.
MODLX_API int32_t MODLX_CALL ViewportTransform(Viewport* viewport, const Matrix* matrix,
                                               double* origin_x, double* scale_x,
                                               double* origin_y, double* scale_y) {
  if (!viewport) return 0;
  Viewport* v = viewport;
  if (origin_x) *origin_x = v->origin_x;
  if (scale_x) *scale_x = v->scale_x;
  if (origin_y) *origin_y = v->origin_y;
  if (scale_y) *scale_y = v->scale_y;
  // The image of the origin is the shift, and the difference to the image of (1, 1) is the scale
  // per axis. This describes a matrix that scales and moves; rotation or shear would mix x and y
  // into both factors.
  const qv::engine::Point3 t = qv::engine::TransformPoint(matrix, 0, 0, 0);
  const qv::engine::Point3 one = qv::engine::TransformPoint(matrix, 1, 1, 0);
  const double kx = one.x - t.x, ky = one.y - t.y;
  // A matrix that flattens x or y cannot be folded in: the mapping stays.
  if (kx == 0 || ky == 0) return 1;
  // With scale 5, origin 30, factor 2 and shift 10, the result is scale 10 and origin 10. Source x
  // 15 then maps to 50, as world 40 did before.
  v->scale_x *= kx;
  v->origin_x = (v->origin_x - t.x) / kx;
  v->scale_y *= ky;
  v->origin_y = (v->origin_y - t.y) / ky;
  if (v->world) {
    qv::engine::RecordHeader* h = HeaderOf(v->world);
    // The window moves into source coordinates by the inverse. A mirroring factor swaps the order
    // of the bounds, which StoreXY keeps as it is.
    StoreXY(v, (h->x1 - t.x) / kx, (h->x2 - t.x) / kx, (h->y1 - t.y) / ky, (h->y2 - t.y) / ky);
    h->z1 = 0;
    h->z2 = 0;
  }
  // A mirroring matrix has kx * ky < 0; the greeking size stays a size.
  v->pen.greeking = static_cast<float>(v->pen.greeking / std::sqrt(std::fabs(kx * ky)));
  return 1;
}

// Sets the four coefficients as given, without checks. The world window and the greeking size are
// not touched.
MODLX_API void MODLX_CALL ViewportResetCoeffs(Viewport* viewport, double origin_x, double scale_x,
                                              double origin_y, double scale_y) {
  if (!viewport) return;
  viewport->origin_x = origin_x;
  viewport->scale_x = scale_x;
  viewport->origin_y = origin_y;
  viewport->scale_y = scale_y;
}

MODLX_API Matrix* MODLX_CALL ViewportGetMatrix(const Viewport* viewport) {
  return viewport ? viewport->matrix : nullptr;
}

// Stores the pointer without copying it or freeing the old one. The viewport later disposes of the
// matrix it holds, so the caller must not free it as well.
MODLX_API Viewport* MODLX_CALL ViewportSetMatrix(Viewport* viewport, Matrix* matrix) {
  if (viewport) viewport->matrix = matrix;
  return viewport;
}

MODLX_API Camera* MODLX_CALL ViewportGetCamera(const Viewport* viewport) {
  return viewport ? viewport->camera : nullptr;
}

// The same ownership as in ViewportSetMatrix: the stored camera is freed with the viewport, and a
// replaced one is left to the caller.
MODLX_API Viewport* MODLX_CALL ViewportSetCamera(Viewport* viewport, Camera* camera) {
  if (viewport) viewport->camera = camera;
  return viewport;
}

// ---------------------------------------------------------------- conversions

MODLX_API void MODLX_CALL ViewportEVtoWV(const Viewport* viewport, const VertexRecord* in,
                                         VertexRecord* out, int32_t work_plane) {
  if (!viewport || !in || !out) return;
  // Working on a copy lets in and out be the same vertex, as ViewportExtentsToLP uses it.
  VertexRecord p = *in;
  if (work_plane && viewport->drawing)
    WorkPlaneToWorld(viewport->drawing, in, &p, viewport->matrix);
  // The origin is the world point that maps to device (0, 0). The result is not rounded, and z is
  // always 0.
  VertexSet(out, (p.x - viewport->origin_x) * viewport->scale_x,
            (p.y - viewport->origin_y) * viewport->scale_y, 0.0);
}

// The inverse of ViewportEVtoWV, with the steps reversed: first the mapping is undone, then the
// work plane is applied. Both scales must be non-zero, as they are divisors here.
MODLX_API void MODLX_CALL ViewportWVtoEV(const Viewport* viewport, const VertexRecord* in,
                                         VertexRecord* out, int32_t work_plane) {
  if (!viewport || !in || !out) return;
  const double x = in->x / viewport->scale_x + viewport->origin_x;
  const double y = in->y / viewport->scale_y + viewport->origin_y;
  VertexSet(out, x, y, 0.0);
  if (work_plane && viewport->drawing) {
    // The conversion reads from a copy because its result goes into out.
    VertexRecord p = *out;
    WorldToWorkPlane(viewport->drawing, &p, out, viewport->matrix);
  }
}

// Converts a length, so the origin plays no part and the result is never negative. Any axis other
// than X or x uses the y scale.
MODLX_API double MODLX_CALL ViewportDistanceEtoW(const Viewport* viewport, double distance,
                                                 int32_t axis) {
  if (!viewport) return 0;
  const double s = (axis == 'X' || axis == 'x') ? viewport->scale_x : viewport->scale_y;
  return std::fabs(distance * s);
}

MODLX_API double MODLX_CALL ViewportDistanceWtoE(const Viewport* viewport, double distance,
                                                 int32_t axis) {
  if (!viewport) return 0;
  const double s = (axis == 'X' || axis == 'x') ? viewport->scale_x : viewport->scale_y;
  // A zero scale gives a very large length instead of a division by zero: 2 becomes 2e10.
  if (s == 0) return std::fabs(distance * 1e10);
  return std::fabs(distance / s);
}

// Converts a world box to a whole-number device rectangle, held within clip or, without one,
// within 32000 either way. Returns 1 if all four edges fitted and 0 if one was cut; out is filled
// in both cases.
MODLX_API int32_t MODLX_CALL ViewportExtentsToLP(const Viewport* viewport, const Extents* extents,
                                                 RECT* out, const RECT* clip) {
  if (!viewport || !extents || !out) return 0;
  const auto* h = HeaderOf(extents);
  VertexRecord a{}, b{};
  a.x = h->x1;
  a.y = h->y1;
  b.x = h->x2;
  b.y = h->y2;
  ViewportEVtoWV(viewport, &a, &a, 0);
  ViewportEVtoWV(viewport, &b, &b, 0);
  constexpr double kLimit = 32000;
  const double lo_x = clip ? clip->left : -kLimit, hi_x = clip ? clip->right : kLimit;
  const double lo_y = clip ? clip->top : -kLimit, hi_y = clip ? clip->bottom : kLimit;
  bool clipped = false;
  auto convert = [&clipped](double value, double lo, double hi, double round) -> LONG {
    if (!(value >= lo)) {  // a NaN counts as below
      clipped = true;
      return static_cast<LONG>(lo);
    }
    if (value > hi) {
      clipped = true;
      return static_cast<LONG>(hi);
    }
    return static_cast<LONG>(std::trunc(value + round));
  };
  // Top comes from the lower world bound, so with a negative y scale it is the larger number.
  out->left = convert(a.x, lo_x, hi_x, 0.5);
  out->top = convert(a.y, lo_y, hi_y, 0.5);
  // The far edges get one unit more than rounding: 20.4 becomes 21, whereas a near edge of 10.4
  // becomes 10.
  out->right = convert(b.x, lo_x, hi_x, 1.5);
  out->bottom = convert(b.y, lo_y, hi_y, 1.5);
  return clipped ? 0 : 1;
}

// Gives the device rectangle of a graphic, optionally moved by a matrix. Returns 0 with out
// untouched if the extents are missing or not valid, or if the transformation fails; a cut
// rectangle also gives 0, but is filled in.
MODLX_API int32_t MODLX_CALL ViewportGraphicToLP(const Viewport* viewport, GraphicRecord* graphic,
                                                 const Matrix* matrix, RECT* out) {
  if (!viewport || !graphic || !out) return 0;
  Extents* own = GraphicGetExtentsSel(graphic, 0);
  if (!own || !ExtentsValid(own)) return 0;
  Extents* box = ExtentsNewEx();
  if (!box) return 0;
  // The matrix is applied to a copy, so the graphic's own extents stay as they are.
  ExtentsCopyFrom(box, own);
  int32_t result = 0;
  if (!matrix || ExtentsTransform(box, matrix)) result = ViewportExtentsToLP(viewport, box, out, nullptr);
  ExtentsDispose(&box);
  return result;
}

MODLX_API int32_t MODLX_CALL ViewportGetLOGPIXELSX(const Viewport* viewport) {
  return viewport ? viewport->logpixelsx : 0;
}

MODLX_API void MODLX_CALL ViewportSetLOGPIXELSX(Viewport* viewport, int32_t value) {
  if (viewport) viewport->logpixelsx = value;
}

// ---------------------------------------------------------------- flags

namespace {

// Returns the bit itself, not 1, so callers should test for non-zero instead of comparing with 1.
int32_t FlagOf(const Viewport* v, uint16_t bit) { return v ? (v->flags & bit) : 0; }
// Any non-zero value sets the bit and 0 clears it; the other bits stay.
Viewport* SetFlag(Viewport* v, uint16_t bit, int32_t on) {
  if (!v) return nullptr;
  v->flags = static_cast<uint16_t>(on ? (v->flags | bit) : (v->flags & ~bit));
  return v;
}

}  // namespace

MODLX_API int32_t MODLX_CALL ViewportIsActive(const Viewport* viewport) {
  return FlagOf(viewport, VIEWPORT_ACTIVE);
}
MODLX_API Viewport* MODLX_CALL ViewportSetActive(Viewport* viewport, int32_t on) {
  return SetFlag(viewport, VIEWPORT_ACTIVE, on);
}
MODLX_API int32_t MODLX_CALL ViewportIsMultiView(const Viewport* viewport) {
  return FlagOf(viewport, VIEWPORT_MULTI_VIEW);
}
// This bit is not among kCopiedFlags, so ViewportCopy does not pass it on.
MODLX_API Viewport* MODLX_CALL ViewportSetMultiView(Viewport* viewport, int32_t on) {
  return SetFlag(viewport, VIEWPORT_MULTI_VIEW, on);
}
MODLX_API int32_t MODLX_CALL ViewportIsPaperSpace(const Viewport* viewport) {
  return FlagOf(viewport, VIEWPORT_PAPER_SPACE);
}
// Paper space and model space are separate bits: setting one does not clear the other, so a caller
// changing over has to set both.
MODLX_API Viewport* MODLX_CALL ViewportSetPaperSpace(Viewport* viewport, int32_t on) {
  return SetFlag(viewport, VIEWPORT_PAPER_SPACE, on);
}
MODLX_API int32_t MODLX_CALL ViewportIsModelSpace(const Viewport* viewport) {
  return FlagOf(viewport, VIEWPORT_MODEL_SPACE);
}
MODLX_API Viewport* MODLX_CALL ViewportSetModelSpace(Viewport* viewport, int32_t on) {
  return SetFlag(viewport, VIEWPORT_MODEL_SPACE, on);
}

// The Graphics members of the Layer object that work on the layer's
// graphics as a collection, in type-library order: the direct children of
// the drawing's root graphic whose layer is this one.  Items, adding,
// editing, selection, the query set and the 28 creation members (each a
// drawing command with the layer's id in its context) work; the Layer
// answers 61 of the 108 members with E_NOTIMPL (Application, Drawing,
// Parent and _NewEnum are in layer.cpp).
#include "convert.h"
#include "drawing.h"
#include "graphic_object.h"
#include "graphic_walks.h"
#include "graphics_owner.h"
#include "index_argument.h"
#include "layer.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "query_library.h"

namespace norvax {
namespace {

// The layer's id as its own _TableEntryID reads it (a stale layer's
// failure comes back as it is).
HRESULT LayerIdOf(LayerObject* layer, uint16_t* id) {
  // Goes through the member because LayerId() answers 0 for a stale layer without failing, and 0
  // would then be used as a filter. The id is written even on failure, so callers must check the
  // result before using it.
  LONG value = 0;
  HRESULT hr = layer->get__TableEntryID(&value);
  *id = static_cast<uint16_t>(value);
  return hr;
}

// The layer's id and the drawing's root (and its Graphic object when
// asked); no root reports E_UNEXPECTED.
HRESULT LayerScope(LayerObject* layer, uint16_t* id, GraphicRecord** root, CGraphicObject** root_object = nullptr) {
  *root = nullptr;
  // The id comes first, so a stale layer's own error wins over a missing root.
  HRESULT hr = LayerIdOf(layer, id);
  if (FAILED(hr)) return hr;
  // The root lookup reports nothing itself; its E_FAIL and E_UNEXPECTED both become one reported
  // E_UNEXPECTED here.
  if (FAILED(layer->RootGraphic(root, root_object)) || !*root) return layer->Report(kMsgUnexpected, E_UNEXPECTED);
  return S_OK;
}

// The creation members' steps: the out value, the layer's command context
// (no root: E_UNEXPECTED without error information), the command.
template <class Command>
HRESULT RunLayerCommand(LayerObject* layer, IDispatch** out, Command command) {
  // The shared path of the creation members. The context says where the new graphic belongs:
  // layer, parent and drawing. It is filled only as far as each check succeeds, and the command
  // does not run after a failed one.
  if (!out) return layer->Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  DwgContext context{};
  HRESULT hr = LayerIdOf(layer, &context.layer);
  if (FAILED(hr)) return hr;
  // The parent is the drawing's root, so graphics made through a layer are top-level and can be
  // found again by Item and Count.
  if (FAILED(layer->RootGraphic(&context.parent, nullptr)) || !context.parent) return E_UNEXPECTED;
  context.drawing = layer->EngineDrawing();
  context.reserved = 0;
  // RunCreationCommand gets the context, the application and the caller's out pointer, and calls
  // the command with a place for the new graphic and one for an error record.
  return RunCreationCommand(context, layer->App(), out, command);
}

// The engine graphic of PerpTo or ParallelTo: none E_POINTER, a failing
// _Handle E_UNEXPECTED (both reported).
HRESULT ReferenceOf(LayerObject* layer, IDispatch* reference, GraphicRecord** out) {
  *out = nullptr;
  if (!reference) return layer->Report(kMsgBadPointer, E_POINTER);
  // A handle call that succeeds but yields no graphic counts as a failure, so a command is never
  // handed a null reference.
  if (FAILED(GetGraphicHandle(reference, out)) || !*out) return layer->Report(kMsgUnexpected, E_UNEXPECTED);
  return S_OK;
}

// Sets or clears the mark of every normal root child on the layer, then
// asks the host to refresh (its answer is not used).
HRESULT MarkLayer(LayerObject* layer, int32_t on) {
  // Works on the marks directly and leaves graphics on other layers as they are. An empty layer
  // still succeeds and still sends the notification.
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  HRESULT hr = LayerScope(layer, &id, &root);
  if (FAILED(hr)) return hr;
  uintptr_t it = 0;
  // The cursor carries the walk's place between the two calls, and both must get the same filter
  // arguments. The cast in the loop matters for high ids: layer 40000 held as a signed 16-bit
  // value is -25536, which would never equal the unsigned id.
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1))
    if (static_cast<uint16_t>(GraphicGetLayer(g)) == id) GraphicSetSelected(g, on);
  // Sent once after the loop, not per graphic. Without an application the marks still stand and
  // the result is still S_OK.
  if (ApplicationObject* app = layer->App()) app->NotifySelectionChanged();
  return S_OK;
}

// A construction member on a Layer: E_FAIL without error information.
HRESULT ConstructionRefused(LayerObject* layer, IDispatch** out) {
  // A null out pointer is the one case with error information; the refusal itself has none.
  if (!out) return layer->Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return E_FAIL;
}

// Asked for at each use and not kept, so a command comes from the table that is current when it
// runs.
const DrawingCommands& Cmd() { return CurrentDrawingCommands(); }

}  // namespace

// ---- 8 to 14 (7, 9, 11 and 12 are in layer.cpp) ----------------------------------

HRESULT LayerObject::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  // The out value is already 0 here, so a stale layer or a missing root leaves a count of 0 beside
  // the error.
  HRESULT hr = LayerScope(this, &id, &root);
  if (FAILED(hr)) return hr;
  *out = ChildCount(root, ChildFilter{-1, id});  // whatever their flags
  return S_OK;
}

HRESULT LayerObject::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  CGraphicObject* root_object = nullptr;
  // The root's object is fetched too, since it supplies the application and the stamp used further
  // down.
  HRESULT hr = LayerScope(this, &id, &root, &root_object);
  if (FAILED(hr)) return hr;
  IndexArgument arg;
  hr = ReadIndexArgument(index, &arg);
  // Only a wrong type gets error information here; other failures of the index go back as they
  // came.
  if (hr == DISP_E_TYPEMISMATCH) return Report(kMsgTypeMismatch, hr);
  if (FAILED(hr)) return hr;
  // Used for positions and names alike, and _FindIndex builds the same one, so positions agree
  // between the two members.
  const ChildFilter filter{1, id};
  // The root's object is the drawing's: its application is the layer's.
  ApplicationObject* app = root_object->App();
  // By position, the walk can resume from an earlier call, which spares a client looping over Item
  // a fresh start each time.
  if (!arg.by_name) {
    // The root's object holding the root vouches for it between calls.
    const uint64_t stamp = root_object->Held() && root_object->Resolve() == root ? root_object->Binding() : 0;
    // The stamp is the object's binding only while that object holds and resolves to this very
    // root; in other cases 0 is passed, so an old place is not tied to a different root.
    GraphicRecord* g = ChildAtResuming(root, stamp, filter, arg.position);
    // A bad position and an unknown name share DISP_E_BADINDEX; only the message tells them apart.
    if (!g) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    return GetGraphicDispatch(g, out, true, app);
  }
  GraphicRecord* g = ChildNamed(root, filter, arg.name, false, app);
  if (!g) return Report(kMsgNotFound, DISP_E_BADINDEX);
  return GetGraphicDispatch(g, out, true, app);
}

// The order gives a simple way back: the graphic is made, then its automation object, and only
// then does it get its layer and join the root. A failure before the last two steps leaves the
// root's children as they were.
HRESULT LayerObject::Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT, VARIANT,
                         IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  HRESULT hr = LayerScope(this, &id, &root);
  if (FAILED(hr)) return hr;
  GraphicRecord* made = nullptr;
  hr = CreateGraphicForAdd(App(), Owner(), graphic_type, regen_method, inherit, style, root, &made);
  if (FAILED(hr)) return hr;
  hr = GetGraphicDispatch(made, out, true, App());
  if (FAILED(hr)) {
    // The graphic has not been added to the root yet, so disposing of it is all the undoing
    // needed.
    GraphicDispose(&made);
    return hr;
  }
  // Set before the graphic is added, so it joins the root already on this layer. The signed cast
  // keeps the 16 bits: id 40000 is passed as -25536 and reads back as 40000.
  GraphicSetLayer(made, static_cast<int16_t>(id));
  GraphicAdd(root, made);
  return S_OK;
}

// The graphic moves onto the layer; its place in the tree stays.
HRESULT LayerObject::AddGraphic(IDispatch* graphic, VARIANT, VARIANT) {
  if (!graphic) return Report(kMsgBadPointer, E_POINTER);
  GraphicRecord* g = nullptr;
  // The graphic's handle and the layer's id are both settled before anything changes, so a failure
  // leaves the graphic on its old layer. These failures go back without a report from here.
  HRESULT hr = GetGraphicHandle(graphic, &g);
  if (FAILED(hr)) return hr;
  uint16_t id = 0;
  hr = LayerIdOf(this, &id);
  if (FAILED(hr)) return hr;
  GraphicSetLayer(g, static_cast<int16_t>(id));
  return S_OK;
}

// ---- 15 to 28 -------------------------------------------------------------------

HRESULT LayerObject::CalcBoundingBox(VARIANT, IDispatch** out) { return NotImplementedOut(out); }

// The matching graphics of the layer on the root are disposed, each taken
// out of the undo ring first.
HRESULT LayerObject::Clear(VARIANT cosmetic_only) {
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  HRESULT hr = LayerScope(this, &id, &root);
  if (FAILED(hr)) return hr;
  ClearTest test;
  // Decoded before anything is disposed, so an argument of the wrong type leaves the layer whole.
  if (!DecodeClearTest(cosmetic_only, false, &test)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  DisposeMatchingChildren(EngineDrawing(), root, test, id);
  return S_OK;
}

// The graphic leaves the root (it is not disposed) and its object is
// returned.
HRESULT LayerObject::Remove(VARIANT index, IDispatch** out) {
  // get_Item checks the out pointer and clears it, so a failure here needs no clean-up. On success
  // the caller's pointer already holds a reference, which each later failure must give back.
  HRESULT hr = get_Item(index, out);
  if (FAILED(hr)) return hr;
  GraphicRecord* g = nullptr;
  GraphicRecord* root = nullptr;
  hr = GetGraphicHandle(*out, &g);
  // Reached only when the handle was found; the root is needed because the graphic is taken out of
  // it by name of its parent.
  if (SUCCEEDED(hr) && (FAILED(RootGraphic(&root, nullptr)) || !root)) hr = Report(kMsgUnexpected, E_UNEXPECTED);
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
    return hr;
  }
  // Comes last, after everything that can fail, so an error never leaves the graphic detached. The
  // reference in the out pointer passes to the caller.
  GraphicDelete(root, g);
  return S_OK;
}

HRESULT LayerObject::Select() { return MarkLayer(this, 1); }
HRESULT LayerObject::Unselect() { return MarkLayer(this, 0); }

// Defines a group of the members declared in layer.h. Writing one of them by hand in this file as
// well would be a second definition and would not compile.
NORVAX_GRAPHICS_NOT_IMPLEMENTED_CLIPBOARD(LayerObject)

// ---- 29 to 91: the construction members and the drawing commands --------------

// A Layer draws no construction graphics.
HRESULT LayerObject::AddConstructionAngularLine(double, double, double, double, double, double, IDispatch** out) {
  // The coordinates are left unnamed because nothing reads them; the out pointer is all the
  // refusal needs.
  return ConstructionRefused(this, out);
}
HRESULT LayerObject::AddConstructionHorizontalLine(double, double, double, IDispatch** out) {
  return ConstructionRefused(this, out);
}
HRESULT LayerObject::AddConstructionVerticalLine(double, double, double, IDispatch** out) {
  return ConstructionRefused(this, out);
}
HRESULT LayerObject::AddConstructionCenterAndPointCircle(double, double, double, double, double, double,
                                                         IDispatch** out) {
  return ConstructionRefused(this, out);
}
HRESULT LayerObject::AddConstructionDoublePointCircle(double, double, double, double, double, double,
                                                      IDispatch** out) {
  return ConstructionRefused(this, out);
}
HRESULT LayerObject::AddConstructionTriplePointCircle(double, double, double, double, double, double, double, double,
                                                      double, IDispatch** out) {
  return ConstructionRefused(this, out);
}

// Relies on a parameter called out in the member that uses it, and gives the call three names: c
// for the context, g for the new graphic, e for the error record. Capture is by reference, so the
// command must run before the member returns. Cmd() sits inside the call and is evaluated only
// once the layer's checks have passed.
#define NORVAX_LAYER_COMMAND(call) \
  RunLayerCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) { return call; })

HRESULT LayerObject::AddDot(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().dot(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddStar(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().star(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddSquare(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().square(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddCross(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().cross(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddCircle(double x0, double y0, double z0, IDispatch** out) {
  // With a single point this is a marker like the dot and star above; circles with a size come
  // from the AddCircle members that take more points.
  return NORVAX_LAYER_COMMAND(Cmd().circle_marker(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().line_single(c, x0, y0, z0, x1, y1, z1, g, e));
}
HRESULT LayerObject::AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides,
                                    IDispatch** out) {
  // The number of sides is passed on unchecked, so any limit is the command's to apply.
  return NORVAX_LAYER_COMMAND(Cmd().line_polygon(c, x0, y0, z0, x1, y1, z1, nsides, g, e));
}
HRESULT LayerObject::AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1,
                                      IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().line_rectangle(c, x0, y0, z0, x1, y1, z1, g, e));
}
HRESULT LayerObject::AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1,
                                             double angle, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().line_rotated_rectangle(c, x0, y0, z0, x1, y1, z1, angle, g, e));
}
// X1, Y1 and Z1 are not passed on.
HRESULT LayerObject::AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double, double, double,
                                          IDispatch** out) {
  // Checked here as well as in the shared helper, because the reference is examined first. A null
  // out pointer is therefore reported as such even when the reference is null too.
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* reference = nullptr;
  HRESULT hr = ReferenceOf(this, perp_to, &reference);
  if (FAILED(hr)) return hr;
  return NORVAX_LAYER_COMMAND(Cmd().line_perpendicular(c, reference, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* reference = nullptr;
  // Resolved before the command context is built, so with a bad reference and a stale layer the
  // caller sees the reference's error.
  HRESULT hr = ReferenceOf(this, parallel_to, &reference);
  if (FAILED(hr)) return hr;
  return NORVAX_LAYER_COMMAND(Cmd().line_parallel(c, reference, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddLineMultiline(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().line_multiline(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().line_irregular_polygon(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddCurveBezier(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().curve_bezier(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddCurveSpline(double x0, double y0, double z0, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().curve_spline(c, x0, y0, z0, g, e));
}
HRESULT LayerObject::AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1,
                                             IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().circle_center_and_point(c, x0, y0, z0, x1, y1, z1, g, e));
}
HRESULT LayerObject::AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1,
                                          IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().circle_double_point(c, x0, y0, z0, x1, y1, z1, g, e));
}
HRESULT LayerObject::AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                                          double y2, double z2, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().circle_triple_point(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e));
}
HRESULT LayerObject::AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  // Uses the two-point command; the rotated and fixed-ratio forms below have commands of their
  // own.
  return NORVAX_LAYER_COMMAND(Cmd().ellipse_double_point(c, x0, y0, z0, x1, y1, z1, g, e));
}
HRESULT LayerObject::AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1,
                                              double x2, double y2, double z2, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().ellipse_rotated(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e));
}
HRESULT LayerObject::AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1,
                                          double xto_yratio, IDispatch** out) {
  // The ratio is handed on as given, zero and negative values included.
  return NORVAX_LAYER_COMMAND(Cmd().ellipse_fixed_ratio(c, x0, y0, z0, x1, y1, z1, xto_yratio, g, e));
}
HRESULT LayerObject::AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1,
                                          double start_angle, double end_angle, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().arc_center_and_point(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e));
}
HRESULT LayerObject::AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1,
                                       double start_angle, double end_angle, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().arc_double_point(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e));
}
HRESULT LayerObject::AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                                       double y2, double z2, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().arc_triple_point(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e));
}
HRESULT LayerObject::AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1,
                                      double start_angle, double end_angle, IDispatch** out) {
  return NORVAX_LAYER_COMMAND(Cmd().arc_elliptical(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e));
}
HRESULT LayerObject::AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1,
                                             double x2, double y2, double z2, double start_angle, double end_angle,
                                             IDispatch** out) {
  return NORVAX_LAYER_COMMAND(
      Cmd().arc_rotated_elliptical(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, start_angle, end_angle, g, e));
}
HRESULT LayerObject::AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1,
                                                double xto_yratio, double start_angle, double end_angle,
                                                IDispatch** out) {
  return NORVAX_LAYER_COMMAND(
      Cmd().arc_elliptical_fixed_ratio(c, x0, y0, z0, x1, y1, z1, xto_yratio, start_angle, end_angle, g, e));
}
// Angle and Justification decoded as the Graphics collection decodes them;
// Width and Offset are not read.
HRESULT LayerObject::AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle, VARIANT,
                             VARIANT, VARIANT justification, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  double a = 0.0;
  int16_t j = 0;
  // Runs before the command, so an angle or justification that cannot be decoded creates no text.
  // The class id passed matches the source of the layer's own reports.
  HRESULT hr = DecodeAddTextOptions(angle, justification, &a, &j, CLSID_XDrawing);
  if (FAILED(hr)) return hr;
  // The command takes the address of the string parameter, which stays valid as the lambda runs
  // inside this call. Justification is widened without its sign: -1 arrives as 65535.
  return NORVAX_LAYER_COMMAND(
      Cmd().text(c, x0, y0, z0, &text, height, a, g, e, static_cast<int32_t>(static_cast<uint16_t>(j))));
}

#undef NORVAX_LAYER_COMMAND

// ---- 21 to 112: the members no owner implements ----------------------------------

NORVAX_GRAPHICS_NOT_IMPLEMENTED_EDITS(LayerObject)

// ---- 113, 114 -------------------------------------------------------------------

HRESULT LayerObject::_FindIndex(LONG graphic, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  // Refused before the layer is looked at, and without error information, so a zero handle gives
  // E_INVALIDARG even on a stale layer.
  if (graphic == 0) return E_INVALIDARG;
  uint16_t id = 0;
  GraphicRecord* root = nullptr;
  HRESULT hr = LayerScope(this, &id, &root);
  if (FAILED(hr)) return hr;
  // A handle with its top bit set arrives as a negative LONG; the cast restores it, so -2147483648
  // becomes 2147483648. A graphic that is not among this layer's filtered children gives a
  // negative position, and 0 is a valid answer.
  const int32_t position = ChildPosition(root, ChildFilter{1, id}, GraphicFromHandle(static_cast<uint32_t>(graphic)));
  if (position < 0) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  *out = position;
  return S_OK;
}

// The layer's normal root children through the query library into a
// temporary set of the drawing's GraphicSets.
HRESULT LayerObject::QuerySet(BSTR query, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // LayerScope fills the layer and parent fields directly, which is what confines the query to
  // this layer. The query text is not looked at until the scope has been settled.
  QueryCandidates candidates;
  HRESULT hr = LayerScope(this, &candidates.layer, &candidates.parent);
  if (FAILED(hr)) return hr;
  return QueryIntoSet(query, candidates, Owner(), App(), out);
}

}  // namespace norvax

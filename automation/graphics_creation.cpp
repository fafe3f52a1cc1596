// The creation members of the Graphics collection: each fills a command
// context with the owner graphic and calls one drawing command of the
// command library (through the swappable command table), handing its new
// graphic back as IGraphic; AddText decodes its options first.  Also the
// members that answer E_NOTIMPL, the table itself and the helpers other
// owners of the Graphics interface share.
#include <cmath>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/heap.h"
#include "modlx/records.h"
#include "modlx/undo.h"

namespace norvax {
namespace {

// Builds the table that binds each slot to its command library function. The value-initialisation
// leaves a slot that is not assigned here as a null pointer, and the members below call through
// their slots without a null test, so a new slot needs its line here before any member uses it.
DrawingCommands MakeRealCommands() {
  DrawingCommands c{};
  c.construction_angular_line = &DwgConstructionAngularLine;
  c.construction_horizontal_line = &DwgConstructionHorizontalLine;
  c.construction_vertical_line = &DwgConstructionVerticalLine;
  c.construction_center_and_point = &DwgConstructionCenterAndPoint;
  c.construction_double_point = &DwgConstructionDoublePoint;
  c.construction_triple_point = &DwgConstructionTriplePoint;
  c.dot = &DwgDot;
  c.star = &DwgStar;
  c.square = &DwgSquare;
  c.cross = &DwgCross;
  // The marker slot takes DwgCircle, which AddCircle reaches with a single point. Circles defined
  // by two or three points have their own slots further down.
  c.circle_marker = &DwgCircle;
  c.line_single = &DwgLineSingle;
  c.line_polygon = &DwgLinePolygon;
  c.line_rectangle = &DwgLineRectangle;
  c.line_rotated_rectangle = &DwgLineRotatedRectangle;
  c.line_perpendicular = &DwgLinePerpendicular;
  c.line_parallel = &DwgLineParallel;
  c.line_multiline = &DwgLineMultiline;
  c.line_irregular_polygon = &DwgLineIrregularPolygon;
  c.curve_bezier = &DwgCurveBezier;
  c.curve_spline = &DwgCurveSpline;
  c.circle_center_and_point = &DwgCircleCenterAndPoint;
  c.circle_double_point = &DwgCircleDoublePoint;
  c.circle_triple_point = &DwgCircleTriplePoint;
  // Slot and member names differ here: AddEllipse is the member that calls ellipse_double_point.
  c.ellipse_double_point = &DwgEllipseDoublePoint;
  c.ellipse_rotated = &DwgEllipseRotated;
  c.ellipse_fixed_ratio = &DwgEllipseFixedRatio;
  c.arc_center_and_point = &DwgArcCenterAndPoint;
  c.arc_double_point = &DwgArcDoublePoint;
  c.arc_triple_point = &DwgArcTriplePoint;
  c.arc_elliptical = &DwgArcElliptical;
  c.arc_rotated_elliptical = &DwgArcRotatedElliptical;
  c.arc_elliptical_fixed_ratio = &DwgArcEllipticalFixedRatio;
  c.text = &DwgText;
  c.graphic_close = &DwgGraphicClose;
  return c;
}

// Holds the one live table for the process. It is built on the first call, which avoids any
// dependence on static initialisation order between source files, and it is returned by reference
// so that SetDrawingCommands can overwrite it in place.
DrawingCommands& Commands() {
  static DrawingCommands commands = MakeRealCommands();
  return commands;
}

// The common steps of the collection's creation members: the result
// pointer, the context of the owner graphic, the command.
template <class Command>
HRESULT RunOwnCommand(CGraphicsCollection* self, IDispatch** out, Command command) {
  // The null test comes before the context is built and before the command runs, so a caller that
  // gives no place for the result gets E_POINTER and no graphic is created. Members that go
  // straight to this helper rely on this test and have none of their own.
  if (!out) return self->Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The context starts value-initialised and lives on this stack frame, so a command may use it
  // during the call but must not keep a pointer to it.
  DwgContext context{};
  HRESULT hr = self->BuildCommandContext(&context);
  // A failed context ends the call with the code from BuildCommandContext unchanged. The result
  // pointer is already null by then, so the caller has nothing to release.
  if (FAILED(hr)) return hr;
  CGraphicObject* owner = self->Owner();
  // RunCreationCommand receives the context, the application object, the result pointer and the
  // callable. The application pointer may be null, as a collection without an owner passes nullptr
  // instead of calling App on it.
  return RunCreationCommand(context, owner ? owner->App() : nullptr, out, command);
}

// The engine graphic of a reference argument (PerpTo, ParallelTo).
HRESULT ReferenceGraphic(CGraphicsCollection* self, IDispatch* reference, GraphicRecord** out) {
  *out = nullptr;
  // Three cases end in the same E_UNEXPECTED: a null reference, an object that GetGraphicHandle
  // refuses, and a successful call that still yields no handle. The order of the tests matters,
  // because the handle is only looked at after the call has succeeded.
  if (!reference || FAILED(GetGraphicHandle(reference, out)) || !*out)
    return self->Report(kMsgUnexpected, E_UNEXPECTED);
  // On success the handle in out is non-null, which is why the two callers pass it to their
  // commands without testing it again. The caller must supply a valid out pointer, since it is
  // written before any check.
  return S_OK;
}

}  // namespace

// Keeps a second table, separate from the live one, so its entries stay the library functions even
// after SetDrawingCommands has replaced the live table. Use it to get back to the defaults or to
// forward from a replacement command.
const DrawingCommands& RealDrawingCommands() {
  static const DrawingCommands real = MakeRealCommands();
  return real;
}
// The reference follows the live table, so a later SetDrawingCommands shows through it. Take a
// copy if the present entries have to be kept.
const DrawingCommands& CurrentDrawingCommands() { return Commands(); }
// Replaces the whole table and returns the former one by value, so a caller can restore it with a
// second call. To change a single slot, copy the current table, alter that slot and pass the copy;
// starting from an empty table would leave the other slots null.
DrawingCommands SetDrawingCommands(const DrawingCommands& commands) {
  // The copy must be made before the assignment, as Commands returns a reference to the very
  // object that is about to be overwritten.
  DrawingCommands old = Commands();
  Commands() = commands;
  return old;
}

// Frees the text a command left in its error record and resets the fields that describe it. A null
// record is accepted, and a second call on the same record does nothing harmful, because the first
// one sets text_buffer to null.
void ReleaseCommandErrorText(ApiErrorRecord* record) {
  if (!record) return;
  // Only text_buffer is handed to the heap. The text pointer is merely cleared, so it must not be
  // the sole holder of an allocation. Clearing it and the length together with the buffer leaves
  // the record describing no text at all.
  if (record->text_buffer) MODLXDisposeEx(record->text_buffer);
  record->text_buffer = nullptr;
  record->text = nullptr;
  record->text_length = 0;
}

// Turns a freshly created graphic into the IDispatch the caller receives. It takes charge of the
// graphic on failure: when no dispatch object can be made, the graphic is disposed of here, so the
// caller must not use or dispose of its own pointer after a failed return. The out pointer must be
// valid.
HRESULT WrapNewGraphic(GraphicRecord* graphic, ApplicationObject* app, IDispatch** out) {
  *out = nullptr;
  // A command that claimed success but produced no graphic ends here, before anything tries to
  // wrap or dispose of a null record.
  if (!graphic) return ReportError(CLSID_XGraphic, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  // The failure code from this call is returned as it is, after the cleanup below; only the null
  // graphic case above goes through ReportError.
  HRESULT hr = GetGraphicDispatch(graphic, out, true, app);
  if (FAILED(hr)) {
    // The command recorded the graphic: it leaves the undo ring first.
    if (DrawingRecord* d = GraphicGetDrawing(graphic)) UndoForgetGraphic(d, graphic);
    // Disposal comes last because both GraphicGetDrawing and UndoForgetGraphic still need the
    // record. With the order reversed they would work on a graphic that no longer exists.
    GraphicDispose(&graphic);
  }
  return hr;
}

// Decodes the two optional arguments independently, angle first, each starting from zero. A
// missing, empty or null option keeps that zero. If both have a wrong type, the angle is the one
// that ends the call. When the justification fails, the angle has already been written, so callers
// must go by the returned code and not by the outputs. Both output pointers must be valid.
HRESULT DecodeAddTextOptions(const VARIANT& angle, const VARIANT& justification, double* angle_out,
                             int16_t* justification_out, REFCLSID clsid) {
  *angle_out = 0.0;
  *justification_out = 0;
  // The missing test comes before the copy, since an omitted optional argument arrives in
  // Automation as an error variant, and VT_ERROR would otherwise fall into the type mismatch
  // branch.
  if (!IsMissing(angle)) {
    VARIANT v;
    // VariantCopyInd clears its destination before copying, so the local variant has to be
    // initialised first; random stack bytes could be taken for a string or object to free.
    VariantInit(&v);
    // The copy follows one level of VT_BYREF, so a script variable passed by reference is judged
    // by the type of its value. It also leaves the caller's variant untouched by the conversions
    // below.
    HRESULT hr = VariantCopyInd(&v, &angle);
    if (FAILED(hr)) return hr;
    switch (v.vt) {
      // Empty and null count as not given: the break leads to the common VariantClear with the
      // angle still at 0.0.
      case VT_EMPTY:
      case VT_NULL:
        break;
      // Integers go through VT_I4 and are then widened, so a VT_I2 of 30 gives 30.0. A VT_UI4 of
      // 3000000000 exceeds the signed range, and VariantChangeType returns DISP_E_OVERFLOW.
      case VT_I2:
      case VT_I4:
      case VT_UI2:
      case VT_UI4:
        hr = VariantChangeType(&v, &v, 0, VT_I4);
        // Returning without VariantClear leaks nothing, because the variant holds a plain number
        // in this branch and owns no string or object.
        if (FAILED(hr)) return hr;
        *angle_out = static_cast<double>(v.lVal);
        break;
      // Floating types keep their fraction: a VT_R8 of 22.5 is delivered as 22.5. No rounding,
      // range limit or change of unit is applied.
      case VT_R4:
      case VT_R8:
        hr = VariantChangeType(&v, &v, 0, VT_R8);
        if (FAILED(hr)) return hr;
        *angle_out = v.dblVal;
        break;
      // Other types are refused, even ones Automation could convert: the string "45" gives a type
      // mismatch, not 45.0. The copy may own a string or an object reference here, so it is
      // cleared before the error is reported.
      default:
        VariantClear(&v);
        return ReportError(clsid, kMsgTypeMismatch, IID_NULL, DISP_E_TYPEMISMATCH);
    }
    VariantClear(&v);
  }
  // The same steps as for the angle, but the target is a 16-bit integer and floating values are
  // not accepted, so a VT_R8 of 1.0 is a type mismatch here while it is valid as an angle.
  if (!IsMissing(justification)) {
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantCopyInd(&v, &justification);
    if (FAILED(hr)) return hr;
    switch (v.vt) {
      case VT_EMPTY:
      case VT_NULL:
        break;
      case VT_I2:
      case VT_I4:
      case VT_UI2:
      case VT_UI4:
        // The narrowing is checked by VariantChangeType: a VT_I4 of 2 gives 2, while 70000, or a
        // VT_UI2 of 40000, lies above 32767 and returns DISP_E_OVERFLOW with the output still at
        // 0.
        hr = VariantChangeType(&v, &v, 0, VT_I2);
        if (FAILED(hr)) return hr;
        *justification_out = v.iVal;
        break;
      default:
        VariantClear(&v);
        return ReportError(clsid, kMsgTypeMismatch, IID_NULL, DISP_E_TYPEMISMATCH);
    }
    VariantClear(&v);
  }
  // Reached with both outputs set, either to a decoded value or to the zero default.
  return S_OK;
}

// ---- Creation members ------------------------------------------------------

HRESULT CGraphicsCollection::AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double,
                                                  double, double, IDispatch** out) {
  // The result pointer is tested here as well as in RunOwnCommand, because the reference is
  // resolved first: a null out pointer must give E_POINTER even when the reference is bad too, and
  // the result must be null if the reference fails.
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* reference = nullptr;
  // The reference is resolved before any context is built, so an unusable object ends the call
  // without running the command.
  HRESULT hr = ReferenceGraphic(this, perp_to, &reference);
  if (FAILED(hr)) return hr;
  // The lambda captures the arguments and the resolved handle by reference, as do those in the
  // members below. It must therefore run before the member returns and must never be stored for
  // later.
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    // The table is looked up when the command runs, so a replaced entry takes effect at once. Only
    // the first point goes to the command; the three unnamed coordinates of the signature are not
    // passed on.
    return CurrentDrawingCommands().line_perpendicular(c, reference, x0, y0, z0, g, e);
  });
}

// Works like AddLinePerpendicular: result pointer, then reference, then command. The single point
// is forwarded after the reference handle.
HRESULT CGraphicsCollection::AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0,
                                             IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* reference = nullptr;
  HRESULT hr = ReferenceGraphic(this, parallel_to, &reference);
  if (FAILED(hr)) return hr;
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_parallel(c, reference, x0, y0, z0, g, e);
  });
}

// Decodes the options before touching the drawing, so a wrong type for angle or justification
// creates no text. The two unnamed variants between them are not read, and a value passed there
// changes nothing.
HRESULT CGraphicsCollection::AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle,
                                     VARIANT, VARIANT, VARIANT justification, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // These defaults are also what the command receives when the options are omitted: an angle of
  // 0.0 and a justification of 0.
  double a = 0.0;
  int16_t j = 0;
  HRESULT hr = DecodeAddTextOptions(angle, justification, &a, &j, CLSID_XGraphic);
  if (FAILED(hr)) return hr;
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    // The command takes the address of the string parameter, not the string itself, and its
    // justification comes after the error record. The cast through uint16_t stops sign extension:
    // 2 stays 2, but -1 arrives as 65535 and not as -1.
    return CurrentDrawingCommands().text(c, x0, y0, z0, &text, height, a, g, e,
                                         static_cast<int32_t>(static_cast<uint16_t>(j)));
  });
}

// Two points define the line. No angle is computed here, and equal points are passed on unchecked,
// so handling a degenerate line is left to the command.
HRESULT CGraphicsCollection::AddConstructionAngularLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_angular_line(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

HRESULT CGraphicsCollection::AddConstructionHorizontalLine(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_horizontal_line(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddConstructionVerticalLine(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_vertical_line(c, x0, y0, z0, g, e);
  });
}

// The member name ends in Circle while the slot does not; the points go through in the order
// given, centre first.
HRESULT CGraphicsCollection::AddConstructionCenterAndPointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_center_and_point(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

HRESULT CGraphicsCollection::AddConstructionDoublePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_double_point(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

// The three points are passed without a test for collinear or equal ones, so a command has to
// report such input through its error record.
HRESULT CGraphicsCollection::AddConstructionTriplePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().construction_triple_point(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e);
  });
}

// The markers from here to AddCircle take a position and nothing else; the signature offers no
// size, so none can be set through these calls.
HRESULT CGraphicsCollection::AddDot(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().dot(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddStar(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().star(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddSquare(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().square(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddCross(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().cross(c, x0, y0, z0, g, e);
  });
}

// Despite the plain name, this draws the marker slot and takes no radius. For a circle with a
// given size use AddCircleCenterAndPoint or its two and three point relatives.
HRESULT CGraphicsCollection::AddCircle(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().circle_marker(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_single(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

// The side count is forwarded unchecked, so zero, negative or very large values reach the command
// as they are.
HRESULT CGraphicsCollection::AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_polygon(c, x0, y0, z0, x1, y1, z1, nsides, g, e);
  });
}

HRESULT CGraphicsCollection::AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_rectangle(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

// The angle is a required double here, not an optional variant as in AddText, so it needs no
// decoding and is passed on in whatever unit the caller used.
HRESULT CGraphicsCollection::AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_rotated_rectangle(c, x0, y0, z0, x1, y1, z1, angle, g, e);
  });
}

// Only one point travels with this call, and likewise for the irregular polygon, Bezier and spline
// members below; neither a vertex list nor a count is part of the signature.
HRESULT CGraphicsCollection::AddLineMultiline(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_multiline(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().line_irregular_polygon(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddCurveBezier(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().curve_bezier(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddCurveSpline(double x0, double y0, double z0, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().curve_spline(c, x0, y0, z0, g, e);
  });
}

HRESULT CGraphicsCollection::AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().circle_center_and_point(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

HRESULT CGraphicsCollection::AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().circle_double_point(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

HRESULT CGraphicsCollection::AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().circle_triple_point(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e);
  });
}

// Takes two points only. The rotated form below adds a third point, and the fixed ratio form adds
// a number in its place.
HRESULT CGraphicsCollection::AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().ellipse_double_point(c, x0, y0, z0, x1, y1, z1, g, e);
  });
}

HRESULT CGraphicsCollection::AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().ellipse_rotated(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e);
  });
}

// The ratio follows the second point and is not checked, so zero or a negative ratio reaches the
// command.
HRESULT CGraphicsCollection::AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().ellipse_fixed_ratio(c, x0, y0, z0, x1, y1, z1, xto_yratio, g, e);
  });
}

// The start angle comes before the end angle, and both are forwarded without being ordered or
// normalised: 350 and 10 arrive as 350 and 10. Swapping them would change which arc is requested.
HRESULT CGraphicsCollection::AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_center_and_point(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e);
  });
}

HRESULT CGraphicsCollection::AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_double_point(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e);
  });
}

// Three points fix the arc completely, which is why this is the one arc member without a pair of
// angles.
HRESULT CGraphicsCollection::AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_triple_point(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, g, e);
  });
}

HRESULT CGraphicsCollection::AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_elliptical(c, x0, y0, z0, x1, y1, z1, start_angle, end_angle, g, e);
  });
}

// Three points and then the two angles. All eleven numbers are doubles, so the compiler cannot
// catch a swapped pair; keep the order identical in the signature and in the call.
HRESULT CGraphicsCollection::AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double start_angle, double end_angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_rotated_elliptical(c, x0, y0, z0, x1, y1, z1, x2, y2, z2, start_angle, end_angle, g, e);
  });
}

// The ratio stands between the points and the angles. As a double beside other doubles, it would
// be silently taken for an angle if the order changed.
HRESULT CGraphicsCollection::AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, double start_angle, double end_angle, IDispatch** out) {
  return RunOwnCommand(this, out, [&](const DwgContext* c, GraphicRecord** g, ApiErrorRecord* e) {
    return CurrentDrawingCommands().arc_elliptical_fixed_ratio(c, x0, y0, z0, x1, y1, z1, xto_yratio, start_angle, end_angle, g, e);
  });
}

// ---- Members not implemented ------------------------------------------------

HRESULT CGraphicsCollection::ApplyStyle(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

// Members without a result pointer have nothing to reset and only report the code. The variants
// passed by value still belong to the caller and are not cleared here.
HRESULT CGraphicsCollection::CheckSpelling(VARIANT, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::ClearConstruction() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::Copy() { return Report(kMsgNotImplemented, E_NOTIMPL); }

// Members with a result pointer set it to null before they fail, so a caller that releases
// whatever it received does not touch a stray value. A null pointer is tolerated and still gives
// E_NOTIMPL, unlike the E_POINTER of the creation members.
HRESULT CGraphicsCollection::AddHatch(VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::CreateStyle(BSTR, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::Cut() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::Draw(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::AddObject(BSTR, VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The reference object is not looked at, so a null one gives E_NOTIMPL here, where AddLineParallel
// would answer E_UNEXPECTED.
HRESULT CGraphicsCollection::AddLineTanArcPoint(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddLineTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddLineTanFromArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddLineTan2Arcs(IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// When one of these double line members gains a body, RunOwnCommand can take over both the pointer
// test and the reset of the result; the table would first need a slot for the command.
HRESULT CGraphicsCollection::AddDoubleLineMultiline(double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLineIrregularPolygon(double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionLeader(double, double, double, double, double, double, VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionBaseline(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionContinuous(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLineSingle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLinePolygon(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLineRectangle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLineRotatedRectangle(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLinePerpendicular(IDispatch*, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDoubleLineParallel(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddCircleTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddCircleTanToLine(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The incoming references are borrowed for the length of the call; they are neither retained nor
// released.
HRESULT CGraphicsCollection::AddCircleTan3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddArcTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddArcTanToLine(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddArcTanTo3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The dimension members leave the drawing untouched: no context is built and no command is called
// before the code is returned.
HRESULT CGraphicsCollection::AddDimensionHorizontal(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionVertical(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionParallel(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionRotated(double, double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionDatum(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionAngular(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionRadius(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddDimensionDiameter(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The name string stays with the caller, as usual for an incoming BSTR, so returning early frees
// nothing and leaks nothing.
HRESULT CGraphicsCollection::CreateBlock(BSTR, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddBlockInsertion(BSTR, double, double, double, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::AddGroup(IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::Explode(IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The copy count is not examined, so zero or a negative number gives the same answer as a valid
// one.
HRESULT CGraphicsCollection::LinearCopyAbsolute(double, double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::LinearCopyRelative(double, double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::LinearCopyAngle(double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::RadialCopyAbsolute(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::RadialCopyAngle(double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::ArrayCopyAbsolute(double, double, double, LONG, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::ArrayCopyRelative(double, double, double, LONG, LONG, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::MirrorCopyLine(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::MirrorCopyAngle(double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The optional variants are not decoded, so a wrong type here gives E_NOTIMPL and not a type
// mismatch.
HRESULT CGraphicsCollection::Scale(double, double, double, double, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::RotateAxis(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::RotateAbsolute(double, double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// The graphic stays where it is, and the null result tells the caller that there is no moved
// object to work with.
HRESULT CGraphicsCollection::MoveAbsolute(double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicsCollection::MoveRelative(double, double, double, IDispatch** out) {
  if (out) *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// No result pointer exists in this signature, nor in the two members that follow, so the returned
// code is the only sign that nothing was changed.
HRESULT CGraphicsCollection::Transform(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::Align(LONG, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicsCollection::AlignAlongLine(double, double, double, double, double, double, LONG) { return Report(kMsgNotImplemented, E_NOTIMPL); }

}  // namespace norvax

// What the three other owners of the Graphics interface (Layer, GraphicSet,
// Selection) share: the declarations of its 108 members in type-library
// order (slots 7 to 114), and the members none of them implements, which
// answer E_NOTIMPL "Method not implemented." (XDrawing as source) with the
// out value cleared.  Each owner lists its 108 members in its own members
// file in the same order, these groups standing for the rows they name.
#pragma once

#include "errors.h"
#include "graphics_collection.h"
#include "module.h"

namespace norvax {

// Supplies the shared body for Graphics members an owner leaves unimplemented, plus macros that
// stamp out an owner's declarations and stub definitions. NORVAX_GRAPHICS_MEMBERS_DECLARED belongs
// inside the class body. The other macros expand to ordinary non-inline definitions of
// Class::member, so each belongs in one source file per owner, at namespace scope where these
// helpers are found. The three stub groups do not overlap, so an owner can combine them, but must
// not also define a member a chosen group covers. Stubs with an out pointer go through
// NotImplementedOut, the rest come straight here, and both paths end in ReportError.
inline HRESULT NotImplemented() { return ReportError(CLSID_XDrawing, kMsgNotImplemented, IID_NULL, E_NOTIMPL); }
// T is deduced from the pointer the stub passes on. In the stub macros that is IDispatch**, so T
// is IDispatch* and the cleared value is a null interface pointer; a LONG* would give 0. The
// result is whatever NotImplemented returns, so a member with an out value reports the same error
// as one without. None of the other arguments reach this function: the stubs leave them unnamed,
// so a bad index, name or coordinate gets the same answer as a good one.
template <class T>
HRESULT NotImplementedOut(T* out) {
  // A null out is accepted and merely skips the store, and the error is still reported. Otherwise
  // the store matters even though the call fails: COM callers may expect an interface out value to
  // be null after a failure, and one holding an uninitialised pointer could go on to release it.
  // The old value is overwritten without a Release, as is usual for a pure out parameter, so a
  // caller must not pass in a variable that still owns a reference.
  if (out) *out = T{};
  return NotImplemented();
}

}  // namespace norvax

// The 108 members as overrides, in slot order.
#define NORVAX_GRAPHICS_MEMBERS_DECLARED \
  HRESULT get_Application(IDispatch** out) override; \
  HRESULT get_Count(LONG* out) override; \
  HRESULT get_Drawing(IDispatch** out) override; \
  HRESULT get_Item(VARIANT index, IDispatch** out) override; \
  HRESULT get_Parent(IDispatch** out) override; \
  HRESULT get__NewEnum(IUnknown** out) override; \
  HRESULT Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT before, VARIANT after, IDispatch** out) override; \
  HRESULT AddGraphic(IDispatch* graphic, VARIANT before, VARIANT after) override; \
  HRESULT ApplyStyle(VARIANT style) override; \
  HRESULT CalcBoundingBox(VARIANT transform, IDispatch** out) override; \
  HRESULT CheckSpelling(VARIANT custom_dictionary, VARIANT ignore_uppercase) override; \
  HRESULT Clear(VARIANT cosmetic_only) override; \
  HRESULT ClearConstruction() override; \
  HRESULT Copy() override; \
  HRESULT AddHatch(VARIANT brush_style, IDispatch** out) override; \
  HRESULT CreateStyle(BSTR name, IDispatch** out) override; \
  HRESULT Cut() override; \
  HRESULT Draw(VARIANT view) override; \
  HRESULT AddObject(BSTR class_name, VARIANT file_name, IDispatch** out) override; \
  HRESULT Remove(VARIANT index, IDispatch** out) override; \
  HRESULT Select() override; \
  HRESULT Unselect() override; \
  HRESULT AddConstructionAngularLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddConstructionHorizontalLine(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddConstructionVerticalLine(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddConstructionCenterAndPointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddConstructionDoublePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddConstructionTriplePointCircle(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddDot(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddStar(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddSquare(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCross(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCircle(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override; \
  HRESULT AddLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override; \
  HRESULT AddLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineMultiline(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineTanArcPoint(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineTanFromArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddLineTan2Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch** out) override; \
  HRESULT AddDoubleLineMultiline(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddDoubleLineIrregularPolygon(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCurveBezier(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCurveSpline(double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddDimensionLeader(double x0, double y0, double z0, double x1, double y1, double z1, VARIANT text, IDispatch** out) override; \
  HRESULT AddDimensionBaseline(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddDimensionContinuous(IDispatch* dimension, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddDoubleLineSingle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddDoubleLinePolygon(double x0, double y0, double z0, double x1, double y1, double z1, LONG nsides, IDispatch** out) override; \
  HRESULT AddDoubleLineRectangle(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddDoubleLineRotatedRectangle(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override; \
  HRESULT AddDoubleLinePerpendicular(IDispatch* perp_to, double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddDoubleLineParallel(IDispatch* parallel_to, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCircleCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddCircleDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddCircleTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddCircleTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCircleTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddCircleTan3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override; \
  HRESULT AddEllipse(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddEllipseRotatedEllipse(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddEllipseFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, IDispatch** out) override; \
  HRESULT AddArcCenterAndPoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override; \
  HRESULT AddArcDoublePoint(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override; \
  HRESULT AddArcTriplePoint(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddArcTanToArc(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddArcTanToLine(IDispatch* line, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddArcTanTo3Arcs(IDispatch* arc0, IDispatch* arc1, IDispatch* arc2, IDispatch** out) override; \
  HRESULT AddArcElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double start_angle, double end_angle, IDispatch** out) override; \
  HRESULT AddArcRotatedElliptical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double start_angle, double end_angle, IDispatch** out) override; \
  HRESULT AddArcEllipticalFixedRatio(double x0, double y0, double z0, double x1, double y1, double z1, double xto_yratio, double start_angle, double end_angle, IDispatch** out) override; \
  HRESULT AddDimensionHorizontal(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddDimensionVertical(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddDimensionParallel(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddDimensionRotated(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, double angle, IDispatch** out) override; \
  HRESULT AddDimensionDatum(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT AddDimensionAngular(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2, IDispatch** out) override; \
  HRESULT AddDimensionRadius(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddDimensionDiameter(IDispatch* arc, double x0, double y0, double z0, IDispatch** out) override; \
  HRESULT AddText(BSTR text, double x0, double y0, double z0, double height, VARIANT angle, VARIANT width, VARIANT offset, VARIANT justification, IDispatch** out) override; \
  HRESULT CreateBlock(BSTR name, VARIANT x, VARIANT y, VARIANT z, IDispatch** out) override; \
  HRESULT AddBlockInsertion(BSTR name, double x0, double y0, double z0, VARIANT xscale, VARIANT yscale, VARIANT angle, IDispatch** out) override; \
  HRESULT AddGroup(IDispatch** out) override; \
  HRESULT Explode(IDispatch** out) override; \
  HRESULT LinearCopyAbsolute(double x, double y, double z, LONG copies, IDispatch** out) override; \
  HRESULT LinearCopyRelative(double dx, double dy, double dz, LONG copies, IDispatch** out) override; \
  HRESULT LinearCopyAngle(double angle, double distance, LONG copies, IDispatch** out) override; \
  HRESULT RadialCopyAbsolute(double xcenter, double ycenter, double zcenter, double x, double y, double z, LONG copies, IDispatch** out) override; \
  HRESULT RadialCopyAngle(double xcenter, double ycenter, double zcenter, double angle, LONG copies, IDispatch** out) override; \
  HRESULT ArrayCopyAbsolute(double x, double y, double z, LONG rows, LONG columns, IDispatch** out) override; \
  HRESULT ArrayCopyRelative(double dx, double dy, double dz, LONG rows, LONG columns, IDispatch** out) override; \
  HRESULT MirrorCopyLine(double x0, double y0, double z0, double x1, double y1, double z1, IDispatch** out) override; \
  HRESULT MirrorCopyAngle(double x0, double y0, double z0, double angle, IDispatch** out) override; \
  HRESULT Scale(double xcenter, double ycenter, double zcenter, double xscale, VARIANT yscale, VARIANT zscale, IDispatch** out) override; \
  HRESULT RotateAxis(double x0, double y0, double z0, double x1, double y1, double z1, double angle, IDispatch** out) override; \
  HRESULT RotateAbsolute(double xcenter, double ycenter, double zcenter, double angle, IDispatch** out) override; \
  HRESULT MoveAbsolute(double x, double y, double z, IDispatch** out) override; \
  HRESULT MoveRelative(double dx, double dy, double dz, IDispatch** out) override; \
  HRESULT Transform(IDispatch* matrix) override; \
  HRESULT Align(LONG alignment, VARIANT reference) override; \
  HRESULT AlignAlongLine(double x0, double y0, double z0, double x1, double y1, double z1, LONG alignment) override; \
  HRESULT _FindIndex(LONG graphic, LONG* out) override; \
  HRESULT QuerySet(BSTR query, IDispatch** out) override;

// The members no owner implements, CheckSpelling, Copy and Cut aside (the
// Selection checks its drawing first): 56 rows.
#define NORVAX_GRAPHICS_NOT_IMPLEMENTED_EDITS(Class) \
  HRESULT Class::ApplyStyle(VARIANT) { return NotImplemented(); } \
  HRESULT Class::ClearConstruction() { return NotImplemented(); } \
  HRESULT Class::AddHatch(VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::CreateStyle(BSTR, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::Draw(VARIANT) { return NotImplemented(); } \
  HRESULT Class::AddObject(BSTR, VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineTanArcPoint(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineTanToArc(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineTanFromArc(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineTan2Arcs(IDispatch*, IDispatch*, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineMultiline(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineIrregularPolygon(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionLeader(double, double, double, double, double, double, VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionBaseline(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionContinuous(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineSingle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLinePolygon(double, double, double, double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineRectangle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineRotatedRectangle(double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLinePerpendicular(IDispatch*, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDoubleLineParallel(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleTanToArc(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleTanToLine(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleTan3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcTanToArc(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcTanToLine(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcTanTo3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionHorizontal(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionVertical(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionParallel(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionRotated(double, double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionDatum(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionAngular(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionRadius(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDimensionDiameter(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::CreateBlock(BSTR, VARIANT, VARIANT, VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddBlockInsertion(BSTR, double, double, double, VARIANT, VARIANT, VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddGroup(IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::Explode(IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::LinearCopyAbsolute(double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::LinearCopyRelative(double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::LinearCopyAngle(double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::RadialCopyAbsolute(double, double, double, double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::RadialCopyAngle(double, double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::ArrayCopyAbsolute(double, double, double, LONG, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::ArrayCopyRelative(double, double, double, LONG, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::MirrorCopyLine(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::MirrorCopyAngle(double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::Scale(double, double, double, double, VARIANT, VARIANT, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::RotateAxis(double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::RotateAbsolute(double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::MoveAbsolute(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::MoveRelative(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::Transform(IDispatch*) { return NotImplemented(); } \
  HRESULT Class::Align(LONG, VARIANT) { return NotImplemented(); } \
  HRESULT Class::AlignAlongLine(double, double, double, double, double, double, LONG) { return NotImplemented(); }

// CheckSpelling, Copy and Cut on an owner that has no check before them.
#define NORVAX_GRAPHICS_NOT_IMPLEMENTED_CLIPBOARD(Class) \
  HRESULT Class::CheckSpelling(VARIANT, VARIANT) { return NotImplemented(); } \
  HRESULT Class::Copy() { return NotImplemented(); } \
  HRESULT Class::Cut() { return NotImplemented(); }

// The 34 creation members (the 28 drawing commands and the six
// construction members) on an owner that draws nothing.
#define NORVAX_GRAPHICS_NOT_IMPLEMENTED_CREATION(Class) \
  HRESULT Class::AddConstructionAngularLine(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddConstructionHorizontalLine(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddConstructionVerticalLine(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddConstructionCenterAndPointCircle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddConstructionDoublePointCircle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddConstructionTriplePointCircle(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddDot(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddStar(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddSquare(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCross(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircle(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineSingle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLinePolygon(double, double, double, double, double, double, LONG, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineRectangle(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineRotatedRectangle(double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLinePerpendicular(IDispatch*, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineParallel(IDispatch*, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineMultiline(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddLineIrregularPolygon(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCurveBezier(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCurveSpline(double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleCenterAndPoint(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleDoublePoint(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddCircleTriplePoint(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddEllipse(double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddEllipseRotatedEllipse(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddEllipseFixedRatio(double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcCenterAndPoint(double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcDoublePoint(double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcTriplePoint(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcElliptical(double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcRotatedElliptical(double, double, double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddArcEllipticalFixedRatio(double, double, double, double, double, double, double, double, double, IDispatch** out) { return NotImplementedOut(out); } \
  HRESULT Class::AddText(BSTR, double, double, double, double, VARIANT, VARIANT, VARIANT, VARIANT, IDispatch** out) { return NotImplementedOut(out); }

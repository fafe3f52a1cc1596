// The Graphics members of the Layer object that work on the layer's
// graphics as a collection (items, adding, editing, selection, the query
// and the creation members); they answer E_NOTIMPL, clearing their out
// value, until they are built.
#include "layer.h"

namespace norvax {

HRESULT LayerObject::get_Count(LONG* out) {
  if (out) *out = 0;
  return NotImplemented();
}

HRESULT LayerObject::get_Item(VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Add(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddGraphic(IDispatch*, VARIANT, VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::ApplyStyle(VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::CalcBoundingBox(VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::CheckSpelling(VARIANT, VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::Clear(VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::ClearConstruction() {
  return NotImplemented();
}

HRESULT LayerObject::Copy() {
  return NotImplemented();
}

HRESULT LayerObject::AddHatch(VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::CreateStyle(BSTR, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Cut() {
  return NotImplemented();
}

HRESULT LayerObject::Draw(VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::AddObject(BSTR, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Remove(VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Select() {
  return NotImplemented();
}

HRESULT LayerObject::Unselect() {
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionAngularLine(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionHorizontalLine(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionVerticalLine(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionCenterAndPointCircle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionDoublePointCircle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddConstructionTriplePointCircle(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDot(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddStar(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddSquare(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCross(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircle(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineSingle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLinePolygon(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineRectangle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineRotatedRectangle(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLinePerpendicular(IDispatch*, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineParallel(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineMultiline(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineIrregularPolygon(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineTanArcPoint(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineTanFromArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddLineTan2Arcs(IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineMultiline(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineIrregularPolygon(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCurveBezier(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCurveSpline(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionLeader(double, double, double, double, double, double, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionBaseline(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionContinuous(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineSingle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLinePolygon(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineRectangle(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineRotatedRectangle(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLinePerpendicular(IDispatch*, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDoubleLineParallel(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleCenterAndPoint(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleDoublePoint(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleTriplePoint(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleTanToLine(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddCircleTan3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddEllipse(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddEllipseRotatedEllipse(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddEllipseFixedRatio(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcCenterAndPoint(double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcDoublePoint(double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcTriplePoint(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcTanToArc(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcTanToLine(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcTanTo3Arcs(IDispatch*, IDispatch*, IDispatch*, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcElliptical(double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcRotatedElliptical(double, double, double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddArcEllipticalFixedRatio(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionHorizontal(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionVertical(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionParallel(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionRotated(double, double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionDatum(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionAngular(double, double, double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionRadius(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddDimensionDiameter(IDispatch*, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddText(BSTR, double, double, double, double, VARIANT, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::CreateBlock(BSTR, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddBlockInsertion(BSTR, double, double, double, VARIANT, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::AddGroup(IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Explode(IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::LinearCopyAbsolute(double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::LinearCopyRelative(double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::LinearCopyAngle(double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::RadialCopyAbsolute(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::RadialCopyAngle(double, double, double, double, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::ArrayCopyAbsolute(double, double, double, LONG, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::ArrayCopyRelative(double, double, double, LONG, LONG, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::MirrorCopyLine(double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::MirrorCopyAngle(double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Scale(double, double, double, double, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::RotateAxis(double, double, double, double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::RotateAbsolute(double, double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::MoveAbsolute(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::MoveRelative(double, double, double, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

HRESULT LayerObject::Transform(IDispatch*) {
  return NotImplemented();
}

HRESULT LayerObject::Align(LONG, VARIANT) {
  return NotImplemented();
}

HRESULT LayerObject::AlignAlongLine(double, double, double, double, double, double, LONG) {
  return NotImplemented();
}

HRESULT LayerObject::_FindIndex(LONG, LONG* out) {
  if (out) *out = 0;
  return NotImplemented();
}

HRESULT LayerObject::QuerySet(BSTR, IDispatch** out) {
  if (out) *out = nullptr;
  return NotImplemented();
}

}  // namespace norvax

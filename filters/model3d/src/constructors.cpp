// Constructors of model objects from a given attribute record (group,
// dimension, arc) and the polyline's deep copy, for readers that build
// their objects from one record each.
#include "model3d/dimension.h"
#include "model3d/shapes.h"
#include "model3d/structure.h"

CGroup3D::CGroup3D(const CCommonAttr& attributes) : CCommonAttr(attributes) {}

CDimension3D::CDimension3D(const CCommonAttr& attributes) : CCommonAttr(attributes), m_type(0) {}

CArc3D::CArc3D(const CFillAttr& attributes) : CFillAttr(attributes) {}

CPolyLine3D::CPolyLine3D(const CPolyLine3D& other) : CCommonGr(), CFillAttr() {
  if (&other == this) return;
  m_closed = other.m_closed;
  m_vertices.CopyFrom(other.m_vertices);
  CFillAttr::operator=(other);
}

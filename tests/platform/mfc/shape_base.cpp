// Test library with a run-time class derived from the class library's base.
#include "shapes.h"

IMPLEMENT_DYNAMIC(CShape, CObject)
CShape::CShape() = default;
CShape::~CShape() = default;

// Test library with classes derived from the first library's CShape.
#include "shapes.h"

IMPLEMENT_DYNCREATE(CCircle, CShape)
CCircle::CCircle() = default;
CCircle::~CCircle() = default;

IMPLEMENT_DYNAMIC(CSquare, CShape)
CSquare::CSquare() = default;
CSquare::~CSquare() = default;

CObject* NewShapeInDerivedLibrary(int square) {
  if (square) return new CSquare;
  return new CCircle;
}

int IsExactlyShape(const CObject* o) { return o->GetRuntimeClass() == RUNTIME_CLASS(CShape); }

// Run-time classes spread over two helper libraries: CShape in the first,
// CCircle (creatable) and CSquare derived from it in the second.
#pragma once

#include "mfc/object.h"

#define SHAPE_API __attribute__((visibility("default")))

class SHAPE_API CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
 public:
  CShape();
  ~CShape() override;
};

class SHAPE_API CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  CCircle();
  ~CCircle() override;
};

class SHAPE_API CSquare : public CShape {
  DECLARE_DYNAMIC(CSquare)
 public:
  CSquare();
  ~CSquare() override;
};

// Made in the second library.
extern "C" SHAPE_API CObject* NewShapeInDerivedLibrary(int square);
// Answers in the second library whether the object's class is exactly CShape.
extern "C" SHAPE_API int IsExactlyShape(const CObject* o);

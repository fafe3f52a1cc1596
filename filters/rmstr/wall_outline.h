// The model operations the plan import adds: a duplicate of any model
// object, a vertex turned about the z axis, and the outline of a wall as
// pieces (quads in wall coordinates, x along the wall) from which door
// and window openings are cut.
#pragma once

#include "mfc/collections.h"
#include "model3d/base.h"

namespace rmstr {

// A new object of the same class with the same values (members deeply).
CCommonGr* Duplicate(const CCommonGr& object);

// Turns the vertex in place by the angle (radians) about the z axis
// through the origin; z and the flag word stay.
void RotateAboutZ(CVertex3D& vertex, double angle);

// One piece of wall: A and B on its start edge, C and D on its end edge.
struct WallQuad {
  WallQuad() = default;
  WallQuad(const CVertex3D& a, const CVertex3D& b, const CVertex3D& c, const CVertex3D& d)
      : A(a), B(b), C(c), D(d) {}
  CVertex3D A, B, C, D;
};

// The pieces of one wall in order along it.
class CWallOutline {
 public:
  CWallOutline(const CVertex3D& a, const CVertex3D& b, const CVertex3D& c, const CVertex3D& d);
  // Removes the wall between x = from and x = to from every piece: a piece
  // the interval lies inside splits in two, one it overlaps at an end is
  // shortened, one it covers is removed; an interval that only touches a
  // piece leaves it.
  void CutOpening(double from, double to);
  WallQuad GetQuad(int index) const { return m_quads.GetAt(index); }
  int GetCount() const { return m_quads.GetSize(); }

 private:
  CArray<WallQuad> m_quads;
};

}  // namespace rmstr

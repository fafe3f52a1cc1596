// The wall outline's cuts, the duplicate and the rotation about z.
#include "wall_outline.h"

#include <algorithm>
#include <cmath>

namespace rmstr {

// Cuts openings out of a wall held as a row of quads, each cut working on the pieces earlier ones
// left, and adds two small model helpers.
CCommonGr* Duplicate(const CCommonGr& object) { return CloneModel(object); }

void RotateAboutZ(CVertex3D& vertex, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = vertex.x, y = vertex.y;
  vertex.x = c * x - s * y;
  vertex.y = s * x + c * y;
}

CWallOutline::CWallOutline(const CVertex3D& a, const CVertex3D& b, const CVertex3D& c, const CVertex3D& d) {
  m_quads.Add(WallQuad(a, b, c, d));
}

void CWallOutline::CutOpening(double from, double to) {
  int i = 0;
  while (i < m_quads.GetSize()) {
    WallQuad& q = m_quads.ElementAt(i);
    const double e = std::max(q.A.x, q.B.x);  // where the piece's inside starts
    const double h = std::min(q.C.x, q.D.x);  // and ends
    if (!(to > e && from < h)) {
      ++i;
    } else if (from > e && to < h) {
      // q refers into the array, so it is copied and trimmed before InsertAt can move the
      // elements. Cutting 3 to 5 from a piece 0 to 10 leaves 0 to 3 and 5 to 10.
      WallQuad after = q;
      q.C.x = q.D.x = from;
      after.A.x = after.B.x = to;
      m_quads.InsertAt(i + 1, after);
      i += 2;
    } else if (from > e) {
      q.C.x = q.D.x = from;
      ++i;
    } else if (to < h) {
      q.A.x = q.B.x = to;
      ++i;
    } else {
      m_quads.RemoveAt(i);
    }
  }
}

}  // namespace rmstr

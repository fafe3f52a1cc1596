// The builders of the plan's structure: a wall becomes one polyline whose
// pieces leave gaps at its doors and windows; a symbol the group of its
// children; a door or window its symbol's group, scaled to the opening and
// the wall and placed into the wall.
#include <cmath>
#include <memory>

#include "plan_reader.h"
#include "wall_outline.h"

namespace rmstr {

namespace {
constexpr double kSmall = 1e-7;

// Into wall coordinates (origin o, direction a) and back.
CVertex3D ToWall(const PlanPoint& p, double x0, double y0, double a) {
  CVertex3D v(p.x - x0, p.y - y0, 0.0, 0);
  RotateAboutZ(v, -a);
  return v;
}
CVertex3D FromWall(CVertex3D v, double x0, double y0, double a, int32_t flag) {
  RotateAboutZ(v, a);
  return CVertex3D(v.x + x0, v.y + y0, 0.0, flag);
}
}  // namespace

CPolyLine3D* BuildWall(PlanReader& reader, const PlanWallRecord& wall) {
  auto polyline = std::make_unique<CPolyLine3D>();
  const int32_t colour = PlanColour(wall.style.colour);
  polyline->m_pen_color = colour;
  polyline->m_line_style = PlanLineStyle(wall.style.line_style);
  polyline->m_brush_style = PlanFillPattern(wall.style.fill);
  polyline->m_brush_color = colour;
  polyline->m_pen_width = kPlanPenWidth;

  const double a = wall.angle;
  const CVertex3D c1 = ToWall(wall.corners[0], wall.x0, wall.y0, a);
  const CVertex3D c2 = ToWall(wall.corners[1], wall.x0, wall.y0, a);
  const CVertex3D c3 = ToWall(wall.corners[2], wall.x0, wall.y0, a);
  const CVertex3D c4 = ToWall(wall.corners[3], wall.x0, wall.y0, a);
  CWallOutline outline(c1, c4, c3, c2);
  // Walls kept from an earlier level are never cut by this level's openings.
  if (!wall.other_level) {
    for (int i = reader.FindNextOpeningOfWall(wall.id, 0); i >= 0;
         i = reader.FindNextOpeningOfWall(wall.id, static_cast<size_t>(i) + 1)) {
      const auto* opening = static_cast<const PlanOpeningRecord*>(reader.BuildList().At(static_cast<size_t>(i)));
      outline.CutOpening(opening->position, opening->position + opening->style.width);
    }
  }
  // Every piece is closed by its own first corner, drawn, so that a wall of
  // one piece shows its start edge as a cut wall's pieces do.
  for (int q = 0; q < outline.GetCount(); ++q) {
    const WallQuad piece = outline.GetQuad(q);
    polyline->AddVertex(new CVertex3D(FromWall(piece.A, wall.x0, wall.y0, a, 1)));
    polyline->AddVertex(new CVertex3D(FromWall(piece.D, wall.x0, wall.y0, a, 0)));
    polyline->AddVertex(new CVertex3D(FromWall(piece.C, wall.x0, wall.y0, a, 0)));
    polyline->AddVertex(new CVertex3D(FromWall(piece.B, wall.x0, wall.y0, a, 0)));
    polyline->AddVertex(new CVertex3D(FromWall(piece.A, wall.x0, wall.y0, a, 0)));
  }
  polyline->m_closed = 1;
  return polyline.release();
}

CGroup3D* BuildSymbol(PlanReader& reader, PlanSymbolRecord& symbol, int category) {
  auto group = std::make_unique<CGroup3D>(CCommonAttr());
  group->m_line_style = "CONTINUOUS";
  const int e = category != -1 ? category : symbol.type;
  symbol.children.cursor = 0;
  for (int i = 0; i < symbol.child_count; ++i) {
    CCommonGr* child = reader.BuildNext(symbol.children, e);
    if (!child) break;  // fewer buildable children than the count
    group->AddMember(child);
  }
  group->m_info = symbol.style.name.c_str();
  return group.release();
}

void PlaceWindow(const PlanOpeningRecord& window, const PlanSymbolRecord& symbol, const PlanWallRecord& wall,
                 CMatrixHolder& matrix) {
  const double w = symbol.Width(), d = symbol.Depth();
  const double sx = w > kSmall ? window.style.width / w : 1.0;
  double sy = d > kSmall ? wall.style.thickness / d : 1.0;
  if (wall.side == 0) sy = -sy;
  matrix.Scale(CVertex3D(sx, sy, 1.0), CVertex3D());
}

void PlaceDoor(const PlanOpeningRecord& door, const PlanSymbolRecord& symbol, const PlanWallRecord& wall,
               CMatrixHolder& matrix) {
  const double w = symbol.Width(), d = symbol.Depth();
  const double t = wall.style.thickness;
  const double sx = w > kSmall ? door.style.width / w : 1.0;
  double sy = 1.0;
  if (door.style.depth_fit && d > kSmall) sy = t / d;
  if (wall.side == 0) sy = -sy;
  const double h = wall.side ? t / 2 : -t / 2;
  matrix.Scale(CVertex3D(sx, sy, 1.0), CVertex3D());
  if (!door.style.depth_fit) matrix.Offset(CVertex3D(0.0, h, 0.0));
  const uint8_t code = door.style.mirror;
  const double mx = code == 1 || code == 3 ? -1.0 : 1.0;
  const double my = code == 2 || code == 3 ? -1.0 : 1.0;
  matrix.Scale(CVertex3D(mx, my, 1.0), CVertex3D(0.0, h, 0.0));
}

CGroup3D* BuildOpening(PlanReader& reader, PlanRecordList& list, const PlanOpeningRecord& opening) {
  // The symbol that follows the opening in its list (the build list, or the
  // child list of the symbol that holds the opening).
  if (list.cursor >= list.Size()) return nullptr;
  auto* symbol = dynamic_cast<PlanSymbolRecord*>(list.At(list.cursor));
  if (!symbol) return nullptr;
  ++list.cursor;
  std::unique_ptr<CGroup3D> group(BuildSymbol(reader, *symbol, opening.type));
  if (opening.wall_id == 0) return group.release();
  const PlanWallRecord* wall = reader.FindWallRecord(opening.wall_id);
  if (!wall) return group.release();  // no wall to place it in: the symbol as drawn

  CMatrixHolder matrix;
  if (opening.type == 2)
    PlaceDoor(opening, *symbol, *wall, matrix);
  else
    PlaceWindow(opening, *symbol, *wall, matrix);
  const double m00 = matrix.Get() ? MatrixGetElement(matrix.Get(), 0, 0) : 1.0;
  // A mirrored or negatively scaled symbol is moved back over the opening.
  if (m00 < 0) matrix.Offset(CVertex3D(-symbol->Width() * m00, 0.0, 0.0));
  matrix.Offset(CVertex3D(opening.position, 0.0, 0.0));
  matrix.RotateZ(opening.style.angle, CVertex3D());
  matrix.Offset(CVertex3D(wall->x0, wall->y0, 0.0));
  group->SetMatrix(matrix.Get());
  group->m_info = opening.style.name.c_str();
  return group.release();
}

}  // namespace rmstr

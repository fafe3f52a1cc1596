// The builders of the plan's drawing records: outlines of floors, areas,
// rails, wires and lines as polylines; texts; linear dimensions; and the
// straight and circular stairs drawn from their parameters.
#include <cmath>
#include <memory>

#include "plan_reader.h"
#include "wall_outline.h"

namespace rmstr {

namespace {

// Turns plan records into new drawing objects that pass to the caller, who owns them. Polylines,
// texts and dimensions are single objects; a stair is a group whose members share one set of
// attributes. The straight stair is drawn at the origin and then placed by a matrix, while the
// circular one is drawn directly around its centre in the plan. Both use MakeArrowHead to mark the
// end of the walking line. Unfinished objects are mostly held in unique_ptr and released when
// handed over.
constexpr double kPi = 3.14159265358979323846;

// What every member of a stair is drawn with.
CFillAttr StairMemberAttributes(int type, uint8_t colour, uint8_t line_style) {
  CFillAttr a;
  a.m_pen_color = PlanColour(colour);
  a.m_line_style = PlanLineStyle(line_style);
  a.m_dash_scale = 1.0;
  a.m_pen_width = kPlanPenWidth;
  a.m_scale_system = 0;
  a.m_layer = CategoryName(type).c_str();
  a.m_visible = 1;
  return a;
}

// The new line is open and belongs to the caller, who passes it to a group or holds it.
CPolyLine3D* Line(const CFillAttr& a, double x1, double y1, double x2, double y2) {
  auto* p = new CPolyLine3D(a, 0);
  p->AddVertex(new CVertex3D(x1, y1, 0.0, 0));
  p->AddVertex(new CVertex3D(x2, y2, 0.0, 0));
  return p;
}

}  // namespace

CPolyLine3D* BuildPlanPolyline(PlanReader&, const PlanPolylineRecord& r) {
  auto p = std::make_unique<CPolyLine3D>();
  for (const PlanPoint& point : r.points) p->AddVertex(new CVertex3D(point.x, point.y, 0.0, 0));
  p->m_line_style = PlanLineStyle(r.style.line_style);
  p->m_pen_width = kPlanPenWidth;
  p->m_closed = r.style.closed;
  // A fill index beyond the table fills nothing, as the empty pattern does.
  if (r.style.closed && r.style.fill != 6 && PlanFillPattern(r.style.fill)[0]) {
    p->m_brush_style = PlanFillPattern(r.style.fill);
    p->m_brush_color = PlanColour(r.style.colour);
    p->m_pen_color = 0;
  } else {
    p->m_pen_color = PlanColour(r.style.colour);
  }
  return p.release();
}

CText3D* BuildText(PlanReader&, const PlanTextRecord& r) {
  auto t = std::make_unique<CText3D>();
  t->m_pen_color = PlanColour(r.style.colour);
  t->m_text = r.text.c_str();
  t->m_font = r.font.c_str();
  t->m_height = r.style.height;
  t->m_angle = r.angle;
  t->m_insertion = CVertex3D(r.x, r.y, 0.0, 0);
  t->m_line_style = "CONTINUOUS";
  t->m_justification = 8;
  return t.release();
}

// The dimension's end mark for the plan's code: 2 "Filled 45", 3 "Open 45",
// any other "Tick".
int16_t DimensionEndMark(uint8_t code) { return code == 2 ? 7 : code == 3 ? 8 : 10; }

CDimension3D* BuildDimension(PlanReader& reader, const PlanDimensionRecord& r) {
  CCommonAttr a;
  a.m_pen_color = PlanColour(r.style.colour);
  a.m_line_style = PlanLineStyle(r.style.line_style);
  a.m_pen_width = kPlanPenWidth;
  auto d = std::make_unique<CDimension3D>(a);
  d->m_first = CVertex3D(r.x1, r.y1, 0.0, 0);
  d->m_second = CVertex3D(r.x2, r.y2, 0.0, 0);
  // The third point is the middle of the measured line, so the dimension line gets no offset:
  // (0,0) to (10,0) gives (5,0).
  d->m_third = CVertex3D((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, 0.0, 0);
  d->m_type = 1;
  d->m_text_height = r.style.height;
  const std::vector<std::string>& fonts = reader.Fonts();
  // A font number beyond the list falls back to the first font; with an empty list the object's
  // own font stays.
  const size_t i = r.style.font < fonts.size() ? r.style.font : 0;
  if (!fonts.empty()) d->m_font = fonts[i].c_str();
  // The flags are joined as bits: flag_a and flag_c together give 0x101.
  d->m_text_style = static_cast<int16_t>((r.style.flag_a ? 0x001 : 0) | (r.style.flag_b ? 0x002 : 0) |
                                         (r.style.flag_c ? 0x100 : 0));
  d->m_angular_units = 1;
  d->m_arrow_block = DimensionEndMark(r.style.end_mark);
  return d.release();
}

// The tip lies at position, and angle points from the tip back towards the open ends, against the
// direction the arrow shows. Only the attributes of model are used, not its vertices.
CPolyLine3D* MakeArrowHead(const CPolyLine3D& model, const CVertex3D& position, double angle, double length,
                           double width) {
  auto arrow = std::make_unique<CPolyLine3D>(static_cast<const CFillAttr&>(model), 0);
  for (CVertex3D v : {CVertex3D(length, width / 2, 0.0, 0), CVertex3D(0.0, 0.0, 0.0, 0),
                      CVertex3D(length, -width / 2, 0.0, 0)}) {
    // Turned while the tip is still at the origin, then moved, so the tip lands exactly on
    // position.
    RotateAboutZ(v, angle);
    arrow->AddVertex(new CVertex3D(v.x + position.x, v.y + position.y, v.z + position.z, 0));
  }
  return arrow.release();
}

CGroup3D* BuildStraightStair(PlanReader&, const PlanStraightStairRecord& r) {
  auto group = std::make_unique<CGroup3D>(CCommonAttr());
  group->m_line_style = "CONTINUOUS";
  const CFillAttr a = StairMemberAttributes(r.type, r.style.colour, r.style.line_style);
  const double W = r.style.width, L = r.style.run;
  const int n = r.style.steps;
  auto outline = std::make_unique<CPolyLine3D>(a, 1);
  const double corners[4][2] = {{0.0, 0.0}, {L, 0.0}, {L, W}, {0.0, W}};
  for (const auto& corner : corners) outline->AddVertex(new CVertex3D(corner[0], corner[1], 0.0, 0));
  group->AddMember(outline.release());
  // One step or fewer leaves just the outline, which also keeps n = 0 out of the division below.
  if (n > 1) {
    // A run of 3 with 12 steps gives 0.25, and the loop draws 11 treads, since the two ends belong
    // to the outline.
    const double s = L / n;
    std::unique_ptr<CPolyLine3D> walking(Line(a, 0.0, W / 2, L, W / 2));
    // The angle kPi sends the open ends back from the far end, to x = L - s, so the arrow points
    // along the run.
    std::unique_ptr<CPolyLine3D> arrow(MakeArrowHead(*walking, CVertex3D(L, W / 2, 0.0, 0), kPi, s, 0.2 * W));
    auto treads = std::make_unique<CPolyLine3D>(a, 0);
    for (int i = 1; i < n; ++i) {
      // Flag 1 begins a new piece, so the treads stay separate lines within one polyline; with 0
      // they would be joined into a zigzag.
      treads->AddVertex(new CVertex3D(i * s, W, 0.0, 1));
      treads->AddVertex(new CVertex3D(i * s, 0.0, 0.0, 0));
    }
    group->AddMember(walking.release());
    group->AddMember(arrow.release());
    group->AddMember(treads.release());
  }
  CMatrixHolder matrix;
  // Rotate first, about the stair's own corner, then move. The other order would swing the stair
  // around the plan's origin.
  matrix.RotateZ(r.angle, CVertex3D());
  matrix.Offset(CVertex3D(r.x, r.y, 0.0));
  group->SetMatrix(matrix.Get());
  group->m_info = r.style.name.c_str();
  return group.release();
}

CGroup3D* BuildCircularStair(PlanReader&, const PlanCircularStairRecord& r) {
  auto group = std::make_unique<CGroup3D>(CCommonAttr());
  group->m_line_style = "CONTINUOUS";
  const CFillAttr a = StairMemberAttributes(r.type, r.style.colour, r.style.line_style);
  const CVertex3D c(r.cx, r.cy, 0.0, 0);
  const double r1 = r.style.d1 / 2, r2 = r.style.d2 / 2;
  const double e = r.style.end_angle;
  // The arc runs from a1 to a2, and turn picks the other part of the circle. With start 0 and end
  // 3/2 pi it covers 0 to 3/2 pi without turn, and -pi/2 to 0 with it.
  const double a1 = r.style.turn ? e - 2 * kPi : r.style.start_angle;
  const double a2 = r.style.turn ? r.style.start_angle : e;
  for (double radius : {r2, r1}) {
    auto circle = std::make_unique<CArc3D>(a);
    circle->SetCircle(c, radius);
    group->AddMember(circle.release());
  }
  auto walking = std::make_unique<CArc3D>(a);
  walking->SetArc(c, r2 / 2, a1, a2);
  group->AddMember(walking.release());
  // Subtracting a full circle does not move a point, so these two edge lines fall in the same
  // places for either turn.
  for (double angle : {a1, a2})
    group->AddMember(Line(a, c.x + r1 * std::cos(angle), c.y + r1 * std::sin(angle), c.x + r2 * std::cos(angle),
                          c.y + r2 * std::sin(angle)));
  const CPolyLine3D model(a, 0);
  const CVertex3D tip(c.x + r2 / 2 * std::cos(e), c.y + r2 / 2 * std::sin(e), 0.0, 0);
  // The tip sits on the walking arc at the end angle. Without turn the arc arrives there with
  // growing angle, so the open ends point back at e - pi/2; with turn the arc begins there, so
  // they point to e + pi/2.
  group->AddMember(MakeArrowHead(model, tip, r.style.turn ? e + kPi / 2 : e - kPi / 2, 0.2 * r2, 0.4 * r2));
  group->m_info = r.style.name.c_str();
  return group.release();
}

}  // namespace rmstr

// The conversion of the simple entity kinds into engine graphics: points,
// lines, circles, arcs, ellipses, rays and construction lines.  Lengths are
// scaled by the unit factor after the elevation is added to z; a number
// that is not finite makes its entity degenerate (dropped).
#include <cmath>
#include <vector>

#include "dxf_extrusion.h"
#include "import_context.h"

namespace dxf {

namespace {

bool Finite(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The elevation is in file units, so it is added before scaling: z 1 at elevation 2 with unit 10
// gives 30.
DxfPoint3 Placed(DxfPoint3 p, double elevation, double unit) {
  return {p.x * unit, p.y * unit, (p.z + elevation) * unit};
}

}  // namespace

// The new graphic has no parent until Place succeeds; current_ holds it meanwhile, also when a
// converter returns early. If it cannot be made, current_ becomes null.
GraphicRecord* DxfImportContext::NewGraphic(int32_t kind) {
  GraphicRecord* g =
      GraphicNewEx(app_, -1, kind, nullptr, kind == GRAPHIC_KIND_ARC || kind == GRAPHIC_KIND_TEXT ? 1 : 0);
  if (!g) failure_ |= kContextOutOfMemory;
  current_ = g;
  return g;
}

// Through the scratch vertex: the graphic keeps a copy.
bool DxfImportContext::AddVertex(GraphicRecord* g, double x, double y, double z, uint32_t set_bits, uint32_t mask) {
  if (!scratch_vertex_) scratch_vertex_ = VertexNewEx(0, 0, 0);
  VertexRecord* v = scratch_vertex_;
  if (!v) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  VertexSet(v, x, y, z);
  // The scratch vertex still carries the flags of the previous call, so they are reset before new
  // bits go in.
  prVertexSetFlags(v, VERTEX_FLAGS_DEFAULT);
  // Without a mask, set_bits is its own mask: bits are added and no default is cleared. A wider
  // mask also clears the bits it covers that set_bits lacks, which the closing vertex of a thick
  // circle needs.
  if (set_bits || mask) prVertexSetSomeFlags(v, set_bits, mask ? mask : set_bits);
  VertexRecord* added = GraphicVertexAdd(g, v);
  if (!added) failure_ |= kContextOutOfMemory;
  return added != nullptr;
}

bool DxfImportContext::Place(GraphicRecord* g, GraphicRecord* parent) {
  if (!parent || !GraphicAdd(parent, g)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  return true;
}

bool DxfImportContext::ConvertPoint(const DxfEntityHead& head) {
  const auto* p = static_cast<const DxfPointRecord*>(head.body);
  if (!p || !Finite(p->position) || !std::isfinite(head.elevation)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 at = Placed(p->position, head.elevation, unit_);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g || !AddVertex(g, at.x, at.y, at.z, 0) || !Place(g, target_)) return false;
  const int32_t method = app_ ? RegenMethodFromName(app_, "QVW30POINT") : 0;
  // Without the point kind, no property is written (base id 0 would reach
  // the engine's own properties).
  if (method) {
    GraphicSetRegenMethod(g, method);
    GraphicSetDirty(g, 1);
    GraphicSetExtentsDirty(g, 1);
    const int32_t base = RegenMethodGetBaseID(app_, method);
    // These defaults stand when there is no header, when its size is not finite, or when a
    // relative size has no viewport to refer to.
    double size = 0.25;
    uint16_t type = 0;
    if (header_ && std::isfinite(header_->pdsize)) {
      if (header_->pdsize < 0) {
        if (vport_) {
          // A negative PDSIZE is a percentage of the view, taken here from its shorter side: -5
          // with height 10 and aspect 1.5 is 5% of min(10, 15), so 0.5.
          const double h = vport_->view_height, w = vport_->view_height * vport_->aspect_ratio;
          const double s = -header_->pdsize * std::fmin(h, w) * 0.01;
          if (std::isfinite(s)) size = s;
        }
      } else {
        size = header_->pdsize * unit_;
      }
    }
    if (header_) {
      // In PDMODE, 32 adds a circle and 64 a square around the basic figure. The enclosing shape
      // decides the type, and a square wins over a circle: 34 gives 4, while 66 and 98 (64 + 32 +
      // 2) give 2. Modes not listed stay at 0.
      const int16_t m = header_->pdmode;
      if (m == 2) type = 3;
      else if (m == 3) type = 1;
      else if (m >= 32 && m <= 36) type = 4;
      else if ((m >= 64 && m <= 68) || (m >= 96 && m <= 100)) type = 2;
    }
    if (base) {
      RegenMethodSetProperty(app_, method, g, base + 2, VT_R8, &size);
      RegenMethodSetProperty(app_, method, g, base + 1, VT_UI2, &type);
    }
  }
  return true;
}

bool DxfImportContext::ConvertLine(const DxfEntityHead& head) {
  const auto* l = static_cast<const DxfLineRecord*>(head.body);
  if (!l || !Finite(l->start) || !Finite(l->end) || !std::isfinite(head.elevation) ||
      !std::isfinite(head.thickness)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 a = Placed(l->start, head.elevation, unit_), b = Placed(l->end, head.elevation, unit_);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g || !AddVertex(g, a.x, a.y, a.z, 0xF0) || !AddVertex(g, b.x, b.y, b.z, 0xF0)) return false;
  // A LINE's points are world points, so unlike a circle it gets no ApplyExtrusion; the extrusion
  // only tells which way the thickness goes. A thickness within 1e-7 of zero counts as flat.
  if (std::fabs(head.thickness) > 1e-7 && !ExtrudeByThickness(g, head.extrusion, head.thickness)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  return Place(g, target_);
}

// Circles and arcs, in their object coordinate system; a thick circle is a
// closed outline of two half circles, extruded.
bool DxfImportContext::ConvertCircle(const DxfEntityHead& head) {
  const auto* c = static_cast<const DxfCircleRecord*>(head.body);
  if (!c || !Finite(c->centre) || !std::isfinite(c->radius) || !std::isfinite(head.elevation) ||
      !Finite(head.extrusion) || !std::isfinite(head.thickness) || !(c->radius * unit_ > 1e-7)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 at = Placed(c->centre, head.elevation, unit_);
  if (std::fabs(head.thickness) > 1e-7) {
    const double r = c->radius * unit_;
    // The ends of a diameter along x, still in the object system. The outline runs left, half
    // circle, right, half circle, left, with the ends added here around the points of the two
    // arcs.
    const DxfPoint3 left{at.x - r, at.y, at.z}, right{at.x + r, at.y, at.z};
    GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
    if (!g || !AddVertex(g, left.x, left.y, left.z, 0xF0)) return false;
    std::vector<DxfPoint3> arc;
    // Bulge 1 is a half circle: the bulge is the tangent of a quarter of the swept angle, and a
    // quarter of 180 degrees is 45.
    BulgeArcPoints(left, right, 1, arc);
    for (const DxfPoint3& p : arc)
      if (!AddVertex(g, p.x, p.y, p.z, 0xF1)) return false;
    if (!AddVertex(g, right.x, right.y, right.z, 0xF1)) return false;
    BulgeArcPoints(right, left, 1, arc);
    for (const DxfPoint3& p : arc)
      if (!AddVertex(g, p.x, p.y, p.z, 0xF1)) return false;
    // The closing vertex draws without the marker bits.
    if (!AddVertex(g, left.x, left.y, left.z, VERTEX_PEN_DOWN, 0xF1)) return false;
    GraphicSetClosed(g, 1);
    // The outline is taken to its world position first and then extruded along the extrusion
    // vector, which is a world direction. In the other order the added thickness would be turned
    // as well.
    if (!ApplyExtrusion(g, head.extrusion)) {
      failure_ |= kFailDegenerate;
      return false;
    }
    if (!ExtrudeByThickness(g, head.extrusion, head.thickness)) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
    return Place(g, target_);
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
  if (!g) return false;
  if (!ArcSetXYR(g, at.x, at.y, at.z, c->radius * unit_)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  return Place(g, target_);
}

bool DxfImportContext::ConvertArc(const DxfEntityHead& head) {
  const auto* a = static_cast<const DxfArcRecord*>(head.body);
  // An arc is also dropped when its angles coincide within a tolerance that grows with the end
  // angle: 100 and 100.000005 are closer than 1.01e-5 and count as equal, 0 and 360 do not.
  if (!a || !Finite(a->centre) || !std::isfinite(a->radius) || !std::isfinite(a->start_angle) ||
      !std::isfinite(a->end_angle) || !std::isfinite(head.elevation) || !Finite(head.extrusion) ||
      !(a->radius * unit_ > 1e-7) ||
      std::fabs(a->end_angle - a->start_angle) <= std::fabs(a->end_angle) * 1e-7 + 1e-7) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 at = Placed(a->centre, head.elevation, unit_);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
  if (!g) return false;
  if (!ArcSetXYRSE(g, at.x, at.y, at.z, a->radius * unit_, a->start_angle, a->end_angle)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  return Place(g, target_);
}

// The ellipse's centre and axis are world points: they are taken into the
// object system, where the arc is made, and the arc is moved back.
bool DxfImportContext::ConvertEllipse(const DxfEntityHead& head) {
  const auto* e = static_cast<const DxfEllipseRecord*>(head.body);
  if (!e || !Finite(e->centre) || !Finite(e->major_axis) || !std::isfinite(e->ratio) ||
      !std::isfinite(e->start_parameter) || !std::isfinite(e->end_parameter) || !std::isfinite(head.elevation) ||
      !Finite(head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  DxfPoint3 c = Placed(e->centre, head.elevation, unit_);
  DxfPoint3 axis = {e->major_axis.x * unit_, e->major_axis.y * unit_, e->major_axis.z * unit_};
  const bool plain = IsPlainExtrusion(head.extrusion);
  if (!plain) {
    DxfPoint3 ax, ay, az;
    if (ExtrusionAxes(head.extrusion, ax, ay, az)) {
      // Dot products with the three axes undo the turn that ApplyExtrusion makes at the end. If ax
      // is (-1,0,0) and ay is (0,1,0), a centre at x 5, y 2 becomes -5, 2 here and is turned back
      // to 5, 2 with the finished arc.
      auto in = [&](const DxfPoint3& p) {
        return DxfPoint3{p.x * ax.x + p.y * ax.y + p.z * ax.z, p.x * ay.x + p.y * ay.y + p.z * ay.z,
                         p.x * az.x + p.y * az.y + p.z * az.z};
      };
      c = in(c);
      axis = in(axis);
    }
  }
  const double major = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const double minor = major * e->ratio;
  const double rotation = axis.x == 0 && axis.y == 0 ? 0 : std::atan2(axis.y, axis.x);
  if (!(major > 1e-7) || !(minor > 1e-7) || !std::isfinite(major)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  // The engine's arc takes the angles of its end points from the major
  // axis; the file gives the ellipse's parameters.
  const auto polar = [&](double t) {
    // atan2 answers within half a turn of zero; the remainder keeps the result in the same turn as
    // t. With major 2 and minor 1, pi/4 becomes about 0.464, while 2 pi stays 2 pi. Without this,
    // a full ellipse from 0 to 2 pi would start and end at the same angle.
    return t + std::remainder(std::atan2(minor * std::sin(t), major * std::cos(t)) - t, 2 * M_PI);
  };
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
  if (!g) return false;
  if (!ArcSetXYRRSERot(g, c.x, c.y, c.z, major, minor, polar(e->start_parameter), polar(e->end_parameter),
                       rotation)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (!plain && !ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  return Place(g, target_);
}

uint16_t DxfImportContext::ConstructionLayer() {
  // The layer is made on first need and found by name afterwards. A result of 0 means it could not
  // be made, and ConvertRay then leaves the graphic's layer unset.
  uint16_t layer = LayerGetID(drawing_, "$CONSTRUCTION");
  if (layer) return layer;
  int16_t style = line_styles_ ? LineStyleGetID(line_styles_, "$CONSTRUCTION") : 0;
  if (!style && line_styles_) {
    // In a dash list a positive number is a dash, a negative one a gap and zero a dot, so this
    // reads dash, gap, dot, gap.
    const double dashes[4] = {0.2, -0.05, 0, -0.05};
    style = LineStyleNew(line_styles_, "$CONSTRUCTION", 0, 1, 4, dashes);
  }
  return LayerNew(drawing_, "$CONSTRUCTION", 1, 0, 0, 0, static_cast<uint16_t>(style), 0);
}

// Rays and construction lines go to the container, never into a block or
// the model space, on layer "$CONSTRUCTION".
bool DxfImportContext::ConvertRay(const DxfEntityHead& head) {
  const auto* r = static_cast<const DxfRayRecord*>(head.body);
  // A zero direction would put both vertices on the base point and leave the line without a
  // course.
  if (!r || !Finite(r->base) || !Finite(r->direction) || !std::isfinite(head.elevation) ||
      (r->direction.x == 0 && r->direction.y == 0 && r->direction.z == 0)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const DxfPoint3 b = Placed(r->base, head.elevation, unit_);
  const DxfPoint3 d = r->direction;
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return false;
  GraphicSetUnlimited(g, 1);
  // The direction is added unscaled: the graphic is unlimited, so the second vertex fixes its
  // course and not a length.
  if (!AddVertex(g, b.x, b.y, b.z, 0x20) || !AddVertex(g, b.x + d.x, b.y + d.y, b.z + d.z, 0x20)) return false;
  GraphicSetPenColor(g, -3);
  GraphicSetPenStyle(g, MODLX_LINESTYLE_BYLAYER);
  if (const uint16_t layer = ConstructionLayer()) GraphicSetLayer(g, static_cast<int16_t>(layer));
  GraphicSetScaleSystem(g, 2);
  GraphicSetPenWidth(g, 0);
  GraphicSetPenScale(g, 1);
  GraphicSetBrushStyle(g, 0);
  return Place(g, container_);
}

}  // namespace dxf

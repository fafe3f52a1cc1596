// Paper-space viewports on export: viewport graphics and insertions that
// show a view become VIEWPORT records, the first of them preceded by the
// overall paper-space viewport, each with its "MVIEW" data; `ViewFromFrame`
// turns a placement frame into the view values.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dxf_objects.h"
#include "export_builder.h"

namespace dxf {

namespace {

// Fills VIEWPORT records and their MVIEW data. FillViewport can answer twice for one graphic: the
// first call may write a stored record or the overall paper-space viewport and set
// viewport_repeat_, and the next call then writes the graphic's own viewport. Ids and status
// numbers count up from one viewport to the next through last_viewport_id_ and
// last_viewport_status_. ViewFromFrame derives centre, direction, target and twist from an origin
// and three axis tips, and FrameScale gives the size that turns paper height into view height.
constexpr double kSmall = 1e-7;

struct V3 {
  double x, y, z;
};
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
V3 Of(const VertexRecord* v) { return v ? V3{VertexGetX(v), VertexGetY(v), VertexGetZ(v)} : V3{0, 0, 0}; }
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// Bounds come as x, y and z pairs, lowest first; a box that is not finite or is reversed in x or y
// is refused.
bool Box(GraphicRecord* g, float* box) {
  Extents* e = g ? GraphicGetExtentsSel(g, 0) : nullptr;
  if (!e || !ExtentsGetBounds(e, box)) return false;
  for (int k = 0; k < 6; ++k)
    if (!std::isfinite(box[k])) return false;
  return box[0] <= box[1] && box[2] <= box[3];
}

}  // namespace

// No number written is NaN or infinite: an axis of length 0 gives the view
// centre 0, direction (0, 0, 1) and twist 0.
void ViewFromFrame(const double origin[3], const double ex[3], const double ey[3], const double ez[3],
                   const double centre[3], DxfViewportRecord* r) {
  const V3 o{origin[0], origin[1], origin[2]}, c{centre[0], centre[1], centre[2]};
  const V3 X = Sub({ex[0], ex[1], ex[2]}, o), Y = Sub({ey[0], ey[1], ey[2]}, o), Z = Sub({ez[0], ez[1], ez[2]}, o);
  double lx = Len(X), ly = Len(Y), lz = Len(Z);
  // The tests are written as negations so that a NaN length fails them too.
  if (!(lx > kSmall) || !(ly > kSmall) || !(lz > kSmall) || !std::isfinite(lx + ly + lz)) {
    r->view_centre_x = r->view_centre_y = 0;
    r->view_direction = {0, 0, 1};
    r->view_target = {0, 0, 0};
    r->view_twist = 0;
    return;
  }
  // A left-handed frame gets a negative z length, which turns z round and leaves x, y, z
  // right-handed.
  if (Dot(X, Cross(Y, Z)) < 0) lz = -lz;
  r->view_centre_x = Finite((c.x - o.x) / lx);
  r->view_centre_y = Finite((c.y - o.y) / ly);
  const V3 x{X.x / lx, X.y / lx, X.z / lx}, y{Y.x / ly, Y.y / ly, Y.z / ly}, z{Z.x / lz, Z.y / lz, Z.z / lz};
  // The z parts of the three unit axes are the world Z axis seen from the frame, so an unrotated
  // frame gives (0,0,1).
  r->view_direction = {Finite(x.z), Finite(y.z), Finite(z.z)};
  const double t = (o.z - c.z) / lz;
  r->view_target = {Finite(t * x.z), Finite(t * y.z), Finite(t * z.z)};
  // The twist comes from the tilt of z; below 1/64 in both x and y that tilt is too small to give
  // a steady angle, so y is used. An unrotated frame gives 0, one with y = (1,0,0) and z upright
  // gives -pi/2.
  r->view_twist = Finite(std::fabs(z.x) >= 0.015625 || std::fabs(z.y) >= 0.015625 ? -std::atan2(z.x, z.y)
                                                                                      : -std::atan2(y.x, y.y));
}

// Takes the longest axis, so a single collapsed axis does not bring the scale to 0.
double CDxfExportBuilder::FrameScale(const double origin[3], const double ex[3], const double ey[3],
                                     const double ez[3]) {
  double scale = 0;
  for (const double* e : {ex, ey, ez})
    scale = std::max(scale, std::sqrt((e[0] - origin[0]) * (e[0] - origin[0]) + (e[1] - origin[1]) * (e[1] - origin[1]) +
                                      (e[2] - origin[2]) * (e[2] - origin[2])));
  return std::isfinite(scale) ? scale : 0;
}

// The values carry no names, only their position, so the order here is the format itself. The
// empty inner pair of braces is the list of frozen layers.
bool CDxfExportBuilder::PrepareViewportXData(DxfViewportRecord* r) {
  if (!StartXData(0, nullptr)) return false;
  bool ok = AddXDataText(1001, "ACAD") && AddXDataText(1000, "MVIEW") && AddXDataText(1002, "{") &&
            AddXDataShort(r->data_version) && AddXDataPoint(r->view_target.x, r->view_target.y, r->view_target.z) &&
            AddXDataPoint(r->view_direction.x, r->view_direction.y, r->view_direction.z);
  for (double v : {r->view_twist, r->view_height, r->view_centre_x, r->view_centre_y, r->lens_length, r->front_clip,
                   r->back_clip})
    ok = ok && AddXDataReal(v);
  for (int16_t v : {r->view_mode, r->circle_zoom, r->fast_zoom, r->ucs_icon, r->snap, r->grid, r->snap_style,
                    r->snap_isopair})
    ok = ok && AddXDataShort(v);
  for (double v : {r->snap_angle, r->snap_base_x, r->snap_base_y, r->snap_spacing_x, r->snap_spacing_y,
                   r->grid_spacing_x, r->grid_spacing_y})
    ok = ok && AddXDataReal(v);
  return ok && AddXDataShort(r->hidden_in_plot) && AddXDataText(1002, "{") && AddXDataText(1002, "}") &&
         AddXDataText(1002, "}");
}

bool CDxfExportBuilder::FillViewport(DxfEntityHead* head, DxfViewportRecord* r, bool& common) {
  GraphicRecord* g = current_;
  const int16_t kind = head->kind;
  common = true;
  if (!g || !r) return false;
  if (!viewport_repeat_) {
    GraphicRecord* data = nullptr;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c && !data; c = GraphicNext(g, &it, 0, -1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) data = c;
    // The size must match exactly, since the bytes are copied straight over the record.
    if (data && GraphicGetKindDataLength(data) == static_cast<int32_t>(sizeof(DxfViewportRecord))) {
      // A stored record of an earlier import, written as it was.
      std::memcpy(r, GraphicGetKindDataBytes(data), sizeof *r);
      r->frozen_layers = 0;
      // Later viewports are numbered on from the stored id and status.
      last_viewport_id_ = r->id;
      last_viewport_status_ = r->status;
      viewport_graphic_ = g;
      viewport_repeat_ = kind;
      first_viewport_written_ = true;
      common = false;
      return true;
    }
    if (!data && !first_viewport_written_) {
      // The overall paper-space viewport, once, before the first other one.
      float box[6] = {0, 1, 0, 1, 0, 0};
      if (!Box(drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr, box)) {
        // Box may have failed after writing some values, so the whole unit box is put back.
        const float unit[6] = {0, 1, 0, 1, 0, 0};
        std::memcpy(box, unit, sizeof box);
      }
      r->width = box[1] - box[0];
      r->height = box[3] - box[2];
      r->centre = {box[0] + r->width / 2, box[2] + r->height / 2, (box[4] + box[5]) / 2.0};
      // The overall viewport shows paper space at its own size: view centre and height equal those
      // on paper.
      r->view_centre_x = r->centre.x;
      r->view_centre_y = r->centre.y;
      r->view_height = r->height;
      r->status = 1;
      r->id = 1;
      last_viewport_id_ = 1;
      last_viewport_status_ = 1;
      viewport_graphic_ = g;
      viewport_repeat_ = kind;
      first_viewport_written_ = true;
      common = false;
      return PrepareViewportXData(r);
    }
  } else {
    viewport_repeat_ = 0;
  }
  GraphicRecord* view = kind == kKindViewport ? InsertGetViewGraphic(g) : g;
  bool mview = kind == kKindViewport2;
  if (view && GraphicVertexCount(view, 0, -1) >= 4) {
    // a is the corner both sizes are measured from, b lies across the height and c across the
    // width; the two kinds number these corners differently.
    VertexRecord* a = GraphicVertexAt(view, kind == kKindViewport ? 0 : 1);
    VertexRecord* b = GraphicVertexAt(view, kind == kKindViewport ? 1 : 0);
    VertexRecord* c = GraphicVertexAt(view, kind == kKindViewport ? 3 : 2);
    const V3 pa = Of(a), pb = Of(b), pc = Of(c);
    r->width = Finite(pc.x - pa.x);
    r->height = Finite(pb.y - pa.y);
    r->centre = {Finite(pa.x + r->width / 2), Finite(pa.y + r->height / 2), Finite(pa.z)};
    // In DXF a positive status is the stacking order of an active viewport, 0 is off and -1 is on
    // but not active.
    if (VertexGetFlags(a) & 0x40)
      r->status = static_cast<int16_t>((prGraphicGetFlags(g) & 0x2) ? ++last_viewport_status_ : 0);
    else
      r->status = -1;
    // From here current_ is the view graphic, and it stays so when FillRecord continues after this
    // call.
    if (kind == kKindViewport) current_ = view;
  } else {
    float box[6] = {0, 0, 0, 0, 0, 0};
    Box(g, box);
    r->width = box[1] - box[0];
    r->height = box[3] - box[2];
    r->centre = {box[0] + r->width / 2, box[2] + r->height / 2, 0};
    r->status = static_cast<int16_t>((prGraphicGetFlags(g) & 0x2) ? ++last_viewport_status_ : 0);
    mview = true;
  }
  r->id = ++last_viewport_id_;
  if (!mview) return true;
  double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
  const double centre[3] = {r->centre.x, r->centre.y, r->centre.z};
  if (kind == kKindViewport2) {
    Viewport* port = ViewportGraphicGetViewport(g);
    const Matrix* m = port ? ViewportGetMatrix(port) : nullptr;
    if (m) {
      for (int k = 0; k < 3; ++k) {
        o[k] = MatrixGetElement(m, 3, k);
        // ViewFromFrame expects axis tips, not directions, so the origin is added to each matrix
        // row.
        ex[k] = o[k] + MatrixGetElement(m, 0, k);
        ey[k] = o[k] + MatrixGetElement(m, 1, k);
        ez[k] = o[k] + MatrixGetElement(m, 2, k);
      }
    }
    const double world[3] = {0, 0, 0};
    ViewFromFrame(o, ex, ey, ez, world, r);
    float window[6] = {0, 0, 0, 0, 0, 0};
    if (Extents* e = port ? ViewportGetExtents(port) : nullptr) ExtentsGetBounds(e, window);
    // These values replace the centre just set by ViewFromFrame. A window from 10 to 30 in x and 0
    // to 20 in y gives height 20 and centre (20, 10).
    r->view_height = Finite(window[3] - window[2]);
    r->view_centre_x = Finite(window[0] + (window[1] - window[0]) / 2);
    r->view_centre_y = Finite(window[2] + r->view_height / 2);
  } else {
    if (GraphicVertexCount(g, 0, -1) >= 4) {
      const V3 p[4] = {Of(GraphicVertexAt(g, 0)), Of(GraphicVertexAt(g, 1)), Of(GraphicVertexAt(g, 2)),
                       Of(GraphicVertexAt(g, 3))};
      double* q[4] = {o, ex, ey, ez};
      for (int k = 0; k < 4; ++k) {
        q[k][0] = p[k].x;
        q[k][1] = p[k].y;
        q[k][2] = p[k].z;
      }
    }
    ViewFromFrame(o, ex, ey, ez, centre, r);
    const double scale = FrameScale(o, ex, ey, ez);
    // Paper height divided by scale: 200 at scale 2 shows 100 units. A collapsed frame leaves
    // view_height alone.
    if (scale > kSmall) r->view_height = Finite(r->height / scale);
  }
  return PrepareViewportXData(r);
}

}  // namespace dxf

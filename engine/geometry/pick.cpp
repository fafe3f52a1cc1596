// Picking: the depth-first search of a graphic tree for the piece nearest
// to a point within an aperture (pick mode) or for every piece near it
// (collect mode), with the measurements of outlines, arcs, meshes, surface
// facets and block contents, the intersection snap and the intersections
// of two graphics.
#include "geometry/pick.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry/intersect.h"
#include "geometry/region_grid.h"
#include "modlx/app.h"
#include "modlx/block.h"
#include "modlx/distance.h"
#include "modlx/extents.h"
#include "modlx/graphic_style.h"
#include "modlx/heap.h"
#include "modlx/kinds.h"
#include "modlx/layer.h"
#include "modlx/matrix.h"
#include "modlx/numeric.h"
#include "modlx/pick.h"
#include "modlx/records.h"
#include "modlx/regen.h"
#include "modlx/table.h"

namespace qv::engine {
namespace {

// While this is false, RegionQuery reports no culling, so a search descends into each child that
// IsNormal accepts instead of only those near the aperture box.
bool g_region_culling = true;

// These modes ask for particular points instead of the nearest place on a curve. SNAP_INTERSECTION
// is left out because GraphicGetDistanceEx2 handles it in a second pass of its own.
constexpr uint32_t kSnapBits = SNAP_END_POINTS | SNAP_CENTRES | SNAP_MIDDLE_POINTS | SNAP_QUADRANTS;
// The low byte is 0xFF, which makes KindAllowed accept every kind of graphic.
constexpr uint32_t kIntersectionFlags = 0x2AFF;
constexpr uint16_t kVertexSnapEnd = 0x20;
constexpr uint16_t kVertexSelectable = 0x10;

// State of one query, shared by the whole recursion. With a hit pointer the measurements work in
// pick mode: best shrinks and nearest follows it. Without one they work in collect mode: best
// stays untouched and pieces are added to the result graphic.
struct PickContext {
  DrawingRecord* drawing = nullptr;
  AppRecord* application = nullptr;
  // Records that the lookup was made, so that a null answer is remembered too and not looked up
  // again.
  bool application_known = false;
  GraphicRecord* result = nullptr;
  TableRecord* layers = nullptr;
  bool layers_known = false;
  // The starting pair of layer 0 and true answers for layer 0 before any table has been read.
  uint16_t cached_layer = 0;
  bool cached_answer = true;
  // How many seed vertices PickContextInit added to the result. PickContextRelease trims nothing
  // when this is zero.
  int32_t appended = 0;
  VertexRecord point{};
  VertexRecord* out = nullptr;
  // Borrowed pointers to the first two vertices of the result graphic, into which the ends of the
  // hit segment are written.
  VertexRecord* result1 = nullptr;
  VertexRecord* result2 = nullptr;
  uint16_t vertex_mask = 0;
  double aperture = 0;
  double aperture_squared = 0;
  uint32_t flags = 0;
  // Keeps the caller's aperture while OwnGeometry sets the other field to infinity for a filled
  // outline. The half-aperture tests must read this one.
  double aperture_copy = 0;
  VertexRecord nearest{};
  // A squared distance, like the values passed between the measuring methods. Starting at infinity
  // lets the first piece within the aperture win.
  double best = HUGE_VAL;
  // Collect mode: the piece the last collected segment went into.
  GraphicRecord* collect_piece = nullptr;
  // The graphic that collect_piece came from. Without it, touching segments of two different
  // graphics would be joined into one piece.
  GraphicRecord* collect_source = nullptr;
  // Block graphics being searched (a block met again inside itself counts
  // as nothing).
  std::vector<GraphicRecord*> blocks;
};

// The flags travel with the mapped copy because the pen-down test and the result vertices read
// them from there.
VertexRecord Mapped(const VertexRecord* v, const Matrix* m) {
  Point3 p = TransformPoint(m, v->x, v->y, v->z);
  return StackVertex(p.x, p.y, p.z, v->flags);
}

// Only the coordinates are written, so a target that is linked into a graphic's vertex ring keeps
// its links and flags.
void Copy(VertexRecord* to, const VertexRecord& from) {
  to->x = from.x;
  to->y = from.y;
  to->z = from.z;
}

// Squared distance in x and y alone; a difference in z does not count.
double Dist2(const VertexRecord& a, const VertexRecord& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

template <typename F>
void ForEachVertex(GraphicRecord* g, F f) {
  RingForEach(g->first_vertex, [&](VertexRecord* v) { f(v); });
}

// Prepares the context and makes sure that the result graphic has room for a hit: a segment needs
// two vertices, an arc four (centre, start, end, axis).
void PickContextInit(PickContext* c, GraphicRecord* graphic, const VertexRecord* point, VertexRecord* out,
                     GraphicRecord* result, double aperture, uint32_t flags) {
  c->drawing = GraphicGetDrawing(graphic);
  c->result = result;
  c->point = StackVertex(point->x, point->y, point->z, point->flags);
  c->out = out;
  c->aperture = aperture;
  c->aperture_copy = aperture;
  c->aperture_squared = aperture * aperture;
  c->flags = flags;
  // The snap, frame and selectable bits choose which vertices count. The pen-down bit is no
  // filter: it makes the polyline measurement treat each counted vertex as pen-down.
  c->vertex_mask = static_cast<uint16_t>(((flags & PICK_SNAP_VERTICES) ? kVertexSnapEnd : 0) |
                                         ((flags & PICK_FRAME_VERTICES) ? VERTEX_FRAME : 0) |
                                         ((flags & PICK_SELECTABLE) ? kVertexSelectable : 0) |
                                         ((flags & PICK_ALL_PEN_DOWN) ? VERTEX_PEN_DOWN : 0));
  if (result) {
    VertexRecord seed = out ? StackVertex(out->x, out->y, out->z) : StackVertex(point->x, point->y, point->z);
    // Seeds are added up to four vertices because the kind of the coming hit is not known yet. A
    // failed add ends the loop, and later code copes with fewer.
    while (result->vertex_count < 4) {
      if (!GraphicVertexAdd(result, &seed)) break;
      ++c->appended;
    }
    c->result1 = result->first_vertex;
    c->result2 = result->first_vertex ? result->first_vertex->next : nullptr;
  }
}

// Trims the result back to two vertices when the hit was no arc. An empty result graphic gets four
// seeds, and two of them go again here. An arc hit has set the kind to arc and keeps all four.
void PickContextRelease(PickContext* c) {
  GraphicRecord* r = c->result;
  if (r && c->appended > 0 && r->kind != GRAPHIC_KIND_ARC && r->vertex_count == 4) {
    for (int i = 0; i < 2; ++i) {
      // The vertices form a ring, so the one before the first is the last.
      VertexRecord* last = r->first_vertex->prev;
      GraphicVertexDelete(r, last);
      VertexDispose(&last);
    }
  }
}

AppRecord* ContextApp(PickContext* c) {
  if (!c->application_known) {
    c->application_known = true;
    c->application = c->drawing ? c->drawing->app : nullptr;
    if (!c->application) c->application = AppGetCurrentApp();
  }
  return c->application;
}

// A graphic without a drawing, or flagged as always visible, passes at once. Otherwise the answer
// for the last layer is kept, so a run of graphics on one layer costs a single table lookup.
bool PickContextLayerVisible(PickContext* c, GraphicRecord* g) {
  if (!c->drawing || HasFlag(g, GRAPHIC_ALWAYS_VISIBLE)) return true;
  const uint16_t id = g->layer;
  if (id == 0xFFFF) return false;  // the marker: the layer comes from the style tree
  if (id == c->cached_layer) return c->cached_answer;
  if (id == 0) return true;
  c->cached_layer = id;
  if (!c->layers_known) {
    c->layers_known = true;
    c->layers = LayerGetHandle(c->drawing);
  }
  // The layer record starts with its flag word: 1 visible, 2 frozen.
  const auto* record = c->layers ? reinterpret_cast<const uint16_t*>(TableEntryGetData(c->layers, id)) : nullptr;
  // A layer without a record counts as visible. A flag word of 1 passes, while 0 (not visible) and
  // 3 (visible but frozen) do not.
  c->cached_answer = !record || ((*record & 0x1) && !(*record & 0x2));
  return c->cached_answer;
}

// Decides about a graphic's own geometry only; its children are searched whatever this answers. A
// kind without a bit of its own is allowed.
bool KindAllowed(uint32_t flags, uint8_t kind) {
  const uint32_t low = flags & 0xFF;
  if (low == 0xFF) return true;
  switch (kind) {
    case GRAPHIC_KIND_VERTEX: return low & PICK_VERTEX_GRAPHICS;
    case GRAPHIC_KIND_ARC: return low & PICK_ARCS;
    case GRAPHIC_KIND_TEXT: return low & PICK_TEXT;
    case GRAPHIC_KIND_INSERT: return low & PICK_INSERTS;
    case GRAPHIC_KIND_OLE: return low & PICK_OLE;
    case GRAPHIC_KIND_VIEWPORT: return low & PICK_VIEWPORTS;
    case GRAPHIC_KIND_SURFACE: return low & PICK_SURFACES;
    case GRAPHIC_KIND_MESH: return low & PICK_MESHES;
    default: return true;
  }
}

bool HasVertexWith(GraphicRecord* g, uint16_t bits) {
  bool found = false;
  ForEachVertex(g, [&](VertexRecord* v) { found = found || (v->flags & bits); });
  return found;
}

// With the full set of classes requested no vertex is looked at. Otherwise one matching class is
// enough, by a vertex flag or by the graphic itself being selectable or unlimited.
bool Accepted(uint32_t flags, GraphicRecord* g) {
  if ((flags & PICK_ALL_GRAPHICS) == PICK_ALL_GRAPHICS) return true;
  if ((flags & PICK_SNAP_VERTICES) && HasVertexWith(g, kVertexSnapEnd)) return true;
  if ((flags & PICK_FRAME_VERTICES) && HasVertexWith(g, VERTEX_FRAME)) return true;
  if ((flags & PICK_SELECTABLE) && (GraphicIsSelectable(g) || HasFlag(g, GRAPHIC_UNLIMITED))) return true;
  return false;
}

// The result graphic takes over what names the hit graphic.
void MarkResult(PickContext* c, GraphicRecord* g) {
  GraphicRecord* r = c->result;
  if (!r) return;
  GraphicSetUnlimited(r, HasFlag(g, GRAPHIC_UNLIMITED) ? 1 : 0);
  r->layer = g->layer;
  r->kind = g->kind;
  r->id = g->id;
}

// Collect mode: a segment joins the piece of the previous one when it
// continues it, else starts a new two-vertex piece in the result graphic.
void CollectSegment(PickContext* c, GraphicRecord* g, const VertexRecord& a, const VertexRecord& b) {
  if (!c->result) return;
  GraphicRecord* piece = c->collect_piece;
  // The last vertex of the piece must equal the new start. A pen-down run A, B, C thus becomes one
  // piece of three vertices, and a gap in the run starts another piece.
  if (piece && c->collect_source == g && piece->first_vertex && VertexEqual(piece->first_vertex->prev, &a)) {
    GraphicVertexAdd(piece, &b);
    return;
  }
  piece = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!piece) return;
  GraphicSetUnlimited(piece, HasFlag(g, GRAPHIC_UNLIMITED) ? 1 : 0);
  piece->layer = g->layer;
  piece->id = g->id;
  GraphicVertexAdd(piece, &a);
  GraphicVertexAdd(piece, &b);
  // From here on the piece hangs in the result graphic; the context keeps only a borrowed pointer
  // for the next segment.
  GraphicAdd(c->result, piece);
  c->collect_piece = piece;
  c->collect_source = g;
}

// A measured segment (or point, a == b): a hit when within the aperture
// and, in pick mode, nearer than the best so far.
double MeasureSegment(PickContext* c, GraphicRecord* g, const VertexRecord& a, const VertexRecord& b,
                      GraphicRecord** hit, bool as_line) {
  VertexRecord near = StackVertex(0, 0, 0);
  double d;
  if (as_line) {
    d = LineGetDistance(&a, &b, &c->point, &near, c->aperture);
    // Lets a limited segment win over an unlimited line at the same distance, whichever comes
    // first. At distance 2 the line scores 2.0000002, squared about 4.0000008, and the segment's 4
    // is smaller.
    if (d > 0) d *= 1.0000001;
  } else {
    d = SegmentGetDistance(&a, &b, &c->point, &near, c->aperture, c->flags);
  }
  // This test must come before the squaring, which would turn the -1 of a miss into a distance of
  // 1.
  if (d < 0) return -1;
  d *= d;
  // Collect mode takes each piece within the aperture and leaves best alone, so the order of the
  // pieces does not matter.
  if (!hit) {
    CollectSegment(c, g, a, b);
    return d;
  }
  // The comparison is strict: of two equally near pieces the first one found stays the hit.
  if (!(d < c->best)) return -1;
  *hit = g;
  c->best = d;
  c->nearest = near;
  if (c->result1 && c->result2) {
    Copy(c->result1, a);
    c->result1->flags = a.flags;
    Copy(c->result2, b);
    c->result2->flags = b.flags;
  }
  MarkResult(c, g);
  return d;
}

// Walks the counted vertices once. Pen-down vertices close a segment from the previous vertex, and
// a vertex that belongs to no segment is measured as a point. Returns the squared distance of the
// last accepted piece, or -1.
double PickContextPolylineDistance(PickContext* c, GraphicRecord* g, const Matrix* m, GraphicRecord** hit) {
  const uint16_t counted = c->vertex_mask & ~VERTEX_PEN_DOWN;
  const bool all_down = c->vertex_mask & VERTEX_PEN_DOWN;
  const bool unlimited = HasFlag(g, GRAPHIC_UNLIMITED);
  // An unlimited line has no end or middle to snap to.
  if (unlimited && (c->flags & kSnapBits)) return -1;
  c->collect_piece = nullptr;
  double result = -1;
  // In pick mode each accepted piece is nearer than the one before, so the last value is also the
  // smallest. In collect mode it only tells that something was found.
  auto take = [&](double d) {
    if (d >= 0) result = d;
  };
  VertexRecord prev{};
  bool have_prev = false, prev_was_end = false;
  ForEachVertex(g, [&](VertexRecord* raw) {
    // A vertex that does not count is passed over as if absent: with A, X, C and X not counted,
    // the segment measured is A to C.
    if (!(raw->flags & counted)) return;
    VertexRecord v = Mapped(raw, m);
    bool is_end = false;
    if (have_prev) {
      // The pen-down flag sits on the end vertex of a segment, not on its start.
      if ((v.flags & VERTEX_PEN_DOWN) || all_down) {
        take(MeasureSegment(c, g, prev, v, hit, unlimited));
        is_end = true;
      } else if (!prev_was_end && !unlimited) {
        // The previous vertex ended no segment and starts none, so it stands alone. With P0 up, P1
        // up and P2 down, P0 is measured as a point here and then P1 to P2 as a segment.
        take(MeasureSegment(c, g, prev, prev, hit, false));
      }
    }
    prev = v;
    have_prev = true;
    prev_was_end = is_end;
  });
  // The same rule for the last vertex, which has no successor to trigger it inside the loop.
  if (have_prev && !prev_was_end && !unlimited) take(MeasureSegment(c, g, prev, prev, hit, false));
  return result;
}

// t is the parameter of the ellipse, not the direction seen from the centre. With major 2, minor
// 1, a rotation of 90 degrees and t = 0, the point lies 2 above the centre.
VertexRecord EllipsePoint(const ArcGeometryRecord& r, double t, double z) {
  const double ct = std::cos(r.rotation), st = std::sin(r.rotation);
  const double x = r.major * std::cos(t), y = r.minor * std::sin(t);
  return StackVertex(r.center_x + ct * x - st * y, r.center_y + st * x + ct * y, z);
}

// Used as a tolerant equality test: the result is 0 when both values fall into the same bucket of
// DoubleVsDouble.
double DvD(double a, double b) { return DoubleVsDouble(&a, &b); }

}  // namespace

// Turns the point into the axes of the ellipse and compares its distance from the centre with the
// distance of the outline in the same direction.
bool PointInFilledArc(const VertexRecord* point, GraphicRecord* arc, const Matrix* m) {
  ArcGeometryRecord r{};
  if (!point || !ArcGetCRRSERotF(arc, m, &r)) return false;
  const double ct = std::cos(r.rotation), st = std::sin(r.rotation);
  const double dx = point->x - r.center_x, dy = point->y - r.center_y;
  const double xp = ct * dx + st * dy, yp = -st * dx + ct * dy;
  const double a = r.major, b = r.minor;
  // Dividing a * b * (xp, yp) by v gives the outline point on the ray through the point. For a =
  // 2, b = 1 and the point (1, 0), v is 1 and the outline point is (2, 0), so 1 <= 4 and the point
  // is inside.
  const double v = std::sqrt(b * b * xp * xp + a * a * yp * yp);
  // A zero v would make the division below undefined.
  if (v == 0) {
    MODLXSetResult(2);
    return false;
  }
  if (!r.complete) return false;
  VertexRecord centre = StackVertex(0, 0, 0);
  ArcGetXCenterVertex(arc, m, &centre);
  const double ex = a * b * xp / v, ey = a * b * yp / v;
  // The difference in height to the mapped centre is counted as well, so a point well above or
  // below the arc's plane is not inside.
  const double pz = point->z - centre.z;
  return dx * dx + dy * dy + pz * pz <= ex * ex + ey * ey;
}

// Brings an angle into the range from 0 up to but not including a full turn: -90 degrees becomes
// 270, and 360 becomes 0. Infinities and NaNs are returned as they are, since the loops could
// never bring an infinity into range.
double AngleToOneTurn(double angle) {
  if (!std::isfinite(angle)) return angle;
  // Beyond a million radians the loops would need about 160,000 steps or more. fmod keeps the
  // sign, so the loops are still needed afterwards.
  if (std::fabs(angle) > 1e6) angle = std::fmod(angle, kTwoPi);
  while (angle < 0) angle += kTwoPi;
  while (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

namespace {

// Finds the squared distance to an elliptic arc, or -1. A circle is solved directly where
// possible; otherwise coarse samples find a bracket that is then narrowed. Under the snap modes
// the nearest requested point counts instead. q is the squared aperture, or infinity for a point
// inside a filled arc.
double PickContextArcDistance(PickContext* c, GraphicRecord* g, const Matrix* m, GraphicRecord** hit,
                              double q) {
  if (!(c->flags & PICK_ARCS)) return -1;
  ArcGeometryRecord r{};
  if (!ArcGetCRRSERotF(g, m, &r)) return -1;
  const double a = r.major, b = r.minor, s = r.start;
  // Keeps the range from s to e rising. An arc from 270 to 90 degrees runs from 270 to 450, and
  // equal start and end angles give a full turn.
  const double e = r.end <= s ? r.end + kTwoPi : r.end;
  const double ct = std::cos(r.rotation), st = std::sin(r.rotation);
  const double px = c->point.x - r.center_x, py = c->point.y - r.center_y;
  // The point in the arc's own axes, where the outline is simply (a cos t, b sin t).
  const double u = ct * px + st * py, v = -st * px + ct * py;
  auto offset2 = [&](double t) {
    const double ex = u - a * std::cos(t), ey = v - b * std::sin(t);
    return ex * ex + ey * ey;
  };
  // Twice the squared aperture is the cut-off for the search, so a coarse sample slightly outside
  // the aperture can still lead to the refinement.
  double best = 2 * q, t = 0, lo = s, hi = e;
  bool candidate = false, settled = false;
  // On a circle the nearest point lies on the ray from the centre, so no search is needed. An
  // angle beyond e falls into the gap of the arc; the sampling below, which includes both ends,
  // then decides.
  if (DvD(a, b) == 0) {
    const double len = std::sqrt(px * px + py * py);
    // At the centre each direction is equally near and atan2 has none to offer, so 0 is taken.
    double angle = (px == 0 && py == 0 ? 0.0 : std::atan2(py, px)) - r.rotation;
    angle = RaiseToAtLeast(angle, s);
    if (angle <= e) {
      best = (len - a) * (len - a);
      t = angle;
      candidate = settled = true;
    }
  }
  if (!candidate) {
    const double step = (e - s) / 128;
    double pex = 0, pey = 0, pxe = 0, pye = 0;
    // 128 steps give 129 samples, with both ends of the arc among them.
    for (int k = 0; k <= 128; ++k) {
      const double tk = s + k * step;
      const double ox = a * std::cos(tk), oy = b * std::sin(tk);
      const double ex = u - ox, ey = v - oy;
      const double d = ex * ex + ey * ey;
      if (d < best) {
        best = d;
        t = tk;
        // The offsets to two neighbouring samples point in opposing directions, so the point lies
        // between them. With a radius of 1000 the samples of a full circle are about 49 apart; a
        // point on the curve midway is about 24 from both and would be missed with a small
        // aperture.
        candidate = true;
      } else if (k > 0 && ex * pex + ey * pey < 0) {
        // The point lies beside the chord between the two samples.
        const double cx = ox - pxe, cy = oy - pye, cc = cx * cx + cy * cy;
        // The position of the foot on the chord, held between its ends; samples that coincide give
        // 0.
        double f = cc > 0 ? ((u - pxe) * cx + (v - pye) * cy) / cc : 0;
        f = std::fmax(0.0, std::fmin(1.0, f));
        const double fx = u - (pxe + f * cx), fy = v - (pye + f * cy);
        const double dc = fx * fx + fy * fy;
        if (dc < best) {
          best = dc;
          t = tk;
          candidate = true;
        }
      }
      pex = ex, pey = ey, pxe = ox, pye = oy;
    }
    if (!candidate) return -1;
    // One step to either side also covers a hit on the chord, whose t is that of the later sample.
    lo = std::fmax(t - step, s);
    hi = std::fmin(t + step, e);
  }
  if (best > 2 * q) return -1;

  VertexRecord centre = StackVertex(0, 0, 0), start = StackVertex(0, 0, 0), end = StackVertex(0, 0, 0), axis = StackVertex(0, 0, 0);
  ArcGetXCenterVertex(g, m, &centre);
  ArcGetXStartVertex(g, m, &start);
  ArcGetXEndVertex(g, m, &end);
  ArcGetXAxisVertex(g, m, &axis);

  VertexRecord near = StackVertex(0, 0, centre.z);
  double d = -1;
  if (!(c->flags & kSnapBits)) {
    if (!settled) {
      double step = (hi - lo) / 16;
      // Each round keeps 0.55 of a step on either side of the best sample, so the bracket shrinks
      // to at most 1.1 / 16, about 7 percent. The round limit ends the loop if the two bounds
      // never compare equal.
      for (int round = 0; round < 200 && DvD(lo, hi) != 0; ++round) {
        double least = 100 * q;
        for (int k = 0; k <= 16; ++k) {
          const double tk = lo + k * step;
          const double dk = offset2(tk);
          if (dk <= least) {
            least = dk;
            t = tk;
          }
        }
        lo = std::fmax(t - 0.55 * step, lo);
        hi = std::fmin(t + 0.55 * step, hi);
        step = (hi - lo) / 16;
      }
      // Half the derivative of offset2: negative before the nearest point, zero at it and positive
      // after it.
      auto gfun = [&](double x) {
        return (u - a * std::cos(x)) * a * std::sin(x) - (v - b * std::sin(x)) * b * std::cos(x);
      };
      const double glo = gfun(lo), ghi = gfun(hi);
      // One linear step to the zero of the derivative, taken only when the signs enclose it. With
      // values of -1 at lo and 3 at hi, t lands a quarter of the way along.
      if (glo < 0 && 0 < ghi) t = lo - (hi - lo) * glo / (ghi - glo);
    }
    near = EllipsePoint(r, t, centre.z);
    d = Dist2(near, c->point);
  } else {
    bool taken = false;
    // Keeps the nearest of the points offered so far. The first one is taken whatever its
    // distance.
    auto consider = [&](const VertexRecord& p, bool always) {
      const double dp = Dist2(p, c->point);
      if (always || !taken || dp < d) {
        near = p;
        d = dp;
        taken = true;
      }
    };
    if (c->flags & SNAP_CENTRES) consider(centre, true);
    // A complete arc has no ends to snap to.
    if ((c->flags & SNAP_END_POINTS) && !ArcIsComplete(g)) {
      consider(start, false);
      consider(end, false);
    }
    if (c->flags & SNAP_QUADRANTS) {
      for (double p : {0.0, kPi / 2, kPi, -kPi / 2}) {
        // Lifts a quadrant angle into the range of the arc. With s at 270 and e at 450 degrees, 0
        // becomes 360 and is used, while 180 becomes 540 and is dropped. The margin of 1e-6 keeps
        // quadrants that coincide with an end.
        if (!(p > s - 1e-6)) p += kTwoPi;
        if (p >= s - 1e-6 && p <= e + 1e-6) {
          consider(EllipsePoint(r, p, centre.z), false);
        }
      }
    }
    // None of the requested points exists on this arc, so it is no hit however near its curve is.
    if (!taken) return -1;
  }
  if (hit && !(d < c->best)) return -1;
  if (c->out) {
    if (m) {
      VertexRecord plane = StackVertex(0, 0, 0);
      // The point is taken back to the arc's own plane, given the z of the first vertex and mapped
      // forward again, so that out gets the height this plane has under the matrix.
      VertexTransformToPlane(&near, &plane, m, g->first_vertex->z);
      plane.z = g->first_vertex->z;
      VertexTransform(&plane, m);
      VertexSet(c->out, plane.x, plane.y, plane.z);
    } else {
      VertexSet(c->out, near.x, near.y, near.z);
    }
  }
  if (hit) {
    c->best = d;
    if (GraphicRecord* res = c->result) {
      // Copy writes straight into the vertices, so the graphic has to be marked here.
      GraphicSetDirty(res, 1);
      GraphicSetExtentsDirty(res, 1);
      VertexRecord* v = res->first_vertex;
      // The order is fixed: centre, start, end, axis. A result graphic with fewer vertices
      // receives only the first of them.
      for (const VertexRecord* src : {&centre, &start, &end, &axis}) {
        if (!v) break;
        Copy(v, *src);
        v = v->next;
      }
      // Existing kind data is kept. The length is set only after the allocation succeeded, so it
      // does not describe a missing block.
      if (!res->data) {
        res->data = MODLXNewEx(static_cast<int32_t>(sizeof(ArcKindData)));
        if (res->data) res->data_length = static_cast<int32_t>(sizeof(ArcKindData));
      }
      GraphicSetUnlimited(res, HasFlag(g, GRAPHIC_UNLIMITED) ? 1 : 0);
      res->layer = g->layer;
      // This kind also tells PickContextRelease to leave all four vertices in place.
      res->kind = GRAPHIC_KIND_ARC;
    }
    *hit = g;
  } else if (c->result) {
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
    if (copy) {
      // m already contains the graphic's own matrix, so the copy must lose its own before m is
      // applied, or that matrix would act twice.
      GraphicSetMatrix(copy, nullptr);
      if (m) GraphicTransform(copy, m, 0, 0);
      GraphicAdd(c->result, copy);
    }
  }
  return d;
}

// Segments of the copied vertex list measured for meshes and surfaces.
void MeasurePieces(PickContext* c, GraphicRecord* g, const std::vector<VertexRecord>& v,
                   const std::vector<std::pair<int32_t, int32_t>>& edges, GraphicRecord** hit, double* result) {
  for (const auto& [i, j] : edges) {
    const double d = MeasureSegment(c, g, v[i], v[j], hit, false);
    if (d >= 0) {
      *result = d;
      c->collect_piece = nullptr;  // every piece of a mesh or surface stands alone
    }
  }
}

// For a mesh or a surface the flags of the first vertex decide for the whole graphic; the other
// vertices are not asked.
bool FirstVertexCounts(PickContext* c, GraphicRecord* g) {
  VertexRecord* f = g->first_vertex;
  if (!f || !(f->flags & (c->vertex_mask & ~VERTEX_PEN_DOWN))) return false;
  return (f->flags & VERTEX_PEN_DOWN) || (c->vertex_mask & VERTEX_PEN_DOWN);
}

std::vector<VertexRecord> CopyVertices(GraphicRecord* g, const Matrix* m) {
  std::vector<VertexRecord> v;
  v.reserve(static_cast<size_t>(g->vertex_count > 0 ? g->vertex_count : 0));
  ForEachVertex(g, [&](VertexRecord* raw) { v.push_back(Mapped(raw, m)); });
  // The first vertex's flags go to all copies, so the result vertices carry the flags that made
  // the graphic count.
  const uint16_t first_flags = v.empty() ? 0 : v.front().flags;
  for (VertexRecord& x : v) x.flags = first_flags;
  return v;
}

double PickContextMeshDistance(PickContext* c, GraphicRecord* g, const Matrix* m, GraphicRecord** hit) {
  if (!FirstVertexCounts(c, g)) return -1;
  std::vector<VertexRecord> v = CopyVertices(g, m);
  const int64_t cols = g->words.mesh.horizontal, rows = g->words.mesh.vertical;
  // A grid larger than the vertex list is refused, because the edge indices below would run past
  // the copied vertices.
  if (cols <= 0 || rows <= 0 || rows * cols > static_cast<int64_t>(v.size())) return -1;
  // The closure flags as the mesh drawing reads them: 2 along the rows, 1
  // along the columns.
  const bool closed_rows = (g->text_flags & 2) != 0, closed_cols = (g->text_flags & 1) != 0;
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (int32_t r = 0; r < rows; ++r) {
    // Vertices are stored row by row. With 3 columns and 2 rows the row edges are 0-1, 1-2, 3-4
    // and 4-5, and closed rows add 2-0 and 5-3.
    for (int32_t k = 0; k + 1 < cols; ++k) edges.emplace_back(r * cols + k, r * cols + k + 1);
    if (closed_rows && cols > 1) edges.emplace_back(r * cols + cols - 1, r * cols);
  }
  for (int32_t k = 0; k < cols; ++k) {
    // The edges across the rows: in the same 3 by 2 grid 0-3, 1-4 and 2-5.
    for (int32_t r = 0; r + 1 < rows; ++r) edges.emplace_back(r * cols + k, (r + 1) * cols + k);
    if (closed_cols && rows > 1) edges.emplace_back((rows - 1) * cols + k, k);
  }
  double result = -1;
  c->collect_piece = nullptr;
  MeasurePieces(c, g, v, edges, hit, &result);
  return result;
}

double PickContextSurfaceDistance(PickContext* c, GraphicRecord* g, const Matrix* m, GraphicRecord** hit) {
  if (!FirstVertexCounts(c, g)) return -1;
  std::vector<VertexRecord> v = CopyVertices(g, m);
  const int32_t n = static_cast<int32_t>(v.size());
  std::vector<std::pair<int32_t, int32_t>> edges;
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) {
    // A negative fourth index marks a triangle, whose third edge then leads back to index 0 of the
    // facet.
    const int32_t sides = FacetGetIndex(f, 3) < 0 ? 3 : 4;
    for (int32_t k = 0; k < sides; ++k) {
      const int32_t i = FacetGetIndex(f, k), j = FacetGetIndex(f, (k + 1) % sides);
      // An absent or out-of-range index ends the facet's edges.
      if (i < 0 || i >= n || j < 0 || j >= n) break;
      // Hidden edges cannot be picked. An edge shared by two facets may be listed twice; in pick
      // mode the second loses the tie, in collect mode it gives a second piece.
      if (EdgeGetIsVisible(f, k)) edges.emplace_back(i, j);
    }
  }
  double result = -1;
  c->collect_piece = nullptr;
  MeasurePieces(c, g, v, edges, hit, &result);
  return result;
}

// Declared ahead because a block's contents are searched by the same recursion that calls the
// insert measurement.
double PickContextGraphicDistance(PickContext* c, GraphicRecord* g, const Matrix* acc, GraphicRecord** hit,
                                  int32_t regen_id);

double PickContextInsertDistance(PickContext* c, GraphicRecord* g, const Matrix* acc, GraphicRecord** hit) {
  if (!(c->flags & PICK_INSERTS)) return -1;
  // The block lookup is supplied from outside; while none is set, inserts are never hit.
  GraphicRecord* block = KindSeams().insert_block_graphic ? KindSeams().insert_block_graphic(g) : nullptr;
  if (!block) return -1;
  for (GraphicRecord* b : c->blocks)
    if (b == block) return -1;
  Matrix* own = InsertGetMatrix(g, block);
  Matrix* product = acc && own ? MatrixMatrixMultiplyEx(acc, own) : nullptr;
  const Matrix* m = product ? product : (own ? own : acc);
  // A stack of the blocks now open, not a list of those visited: two inserts of one block side by
  // side are both searched.
  c->blocks.push_back(block);
  GraphicRecord* local = nullptr;
  // The piece found inside the block is dropped, and the insert itself is reported as the hit.
  const double d = PickContextGraphicDistance(c, block, m, hit ? &local : nullptr, 0);
  c->blocks.pop_back();
  // Only now may the matrices go, since m points to one of them during the search.
  MatrixDispose(&product);
  MatrixDispose(&own);
  if (d >= 0 && hit) *hit = g;
  return d;
}

// Steps shared by the search and the continuation walk: the layer test,
// the extents under the matrix, the aperture test and the regen method.
// Returns true to go on; *done holds the answer otherwise.
struct Entry {
  // Owned by the caller of Enter, which must dispose it whether Enter returned true or false.
  Matrix* product = nullptr;
  const Matrix* matrix = nullptr;  // handed on to children
  // The regen method passed on to the children, or 0 for none.
  int32_t child_regen = 0;
};

bool Enter(PickContext* c, GraphicRecord* g, const Matrix* acc, GraphicRecord** hit, int32_t regen_id,
           Entry* entry, double* done) {
  *done = -1;
  if (g->kind == GRAPHIC_KIND_DATA || g->kind == GRAPHIC_KIND_EED) return false;
  if (!PickContextLayerVisible(c, g)) return false;
  const Matrix* own = GraphicGetMatrix(g);
  if (acc && own) {
    entry->product = MatrixMatrixMultiplyEx(acc, own);
    entry->matrix = entry->product;
  } else {
    entry->matrix = own ? own : acc;
  }
  // An unlimited line reaches beyond its extents, and the root is not judged by its box, so both
  // skip the test.
  if (!HasFlag(g, GRAPHIC_UNLIMITED | GRAPHIC_ROOT)) {
    bool inside;
    if (!acc) {
      inside = VertexInExtentsAtAll(&c->point, GraphicGetExtentsSel(g, 0), c->aperture) != 0;
    } else {
      Extents* box = ExtentsNewEx();
      // A failed allocation or missing extents count as outside.
      inside = box && GraphicGetExtentsExSel(g, acc, 1, box, 0) &&
               VertexInExtentsAtAll(&c->point, box, c->aperture) != 0;
      ExtentsDispose(&box);
    }
    if (!inside) return false;
  }
  entry->child_regen = regen_id;
  if ((c->flags & PICK_REGEN_FIRST) && regen_id != 0) {
    double d = RegenMethodGetDistance(ContextApp(c), regen_id, g, &c->point, const_cast<Matrix*>(acc), c->out,
                                      c->result, hit, c->aperture, c->flags, 0);
    // Squared to match the other distances; the guard keeps negative answers as they are.
    if (d > 0) d *= d;
    // -1 means no hit and ends this branch, a value from 0 up is the answer, and other negative
    // values let the normal search go on.
    if (d == -1) return false;
    if (d >= 0) {
      *done = d;
      return false;
    }
    // The graphic that carries this method has been asked, so its children are searched without
    // it.
    if (g->regen_id == regen_id) entry->child_regen = 0;
  }
  return true;
}

// The query mask of the aperture box in the drawing's main tree; false when
// every child counts.
bool RegionQuery(PickContext* c, GraphicRecord* g, const Matrix* acc, uint16_t* query) {
  // The grid describes the main tree in its own coordinates. Under a matrix, in a side tree or
  // below the root its masks would not fit.
  if (!g_region_culling || acc || !HasFlag(g, GRAPHIC_ROOT) || HasFlag(g, GRAPHIC_SIDE_TREE)) return false;
  DrawingRecord* d = c->drawing;
  RegionGrid* grid = d && DrawingSeams().region_grid ? DrawingSeams().region_grid(d) : nullptr;
  if (!grid || !DrawingSeams().root || DrawingSeams().root(d) != g) return false;
  // The grid is rebuilt at the first query that needs it. The masks are reset because the old ones
  // refer to the old grid, and the state changes last, so a failed build is tried again next time.
  if (grid->state == kRegionGridRebuild) {
    if (!RegionGridBuild(grid, GraphicGetExtentsSel(g, 0))) return false;
    DrawingResetRegionMasks(d);
    grid->state = kRegionGridBuilt;
  }
  if (grid->state != kRegionGridBuilt) return false;
  Extents* box = ExtentsNewEx();
  if (!box) return false;
  const double a = c->aperture;
  ExtentsSet(box, c->point.x - a, c->point.y - a, c->point.z - a, c->point.x + a, c->point.y + a, c->point.z + a);
  *query = RegionMaskOfRect(grid, box);
  ExtentsDispose(&box);
  return true;
}

// The mask is only a first filter: a child that passes still meets the extents test in Enter.
// Unlimited lines are kept whatever their mask, as they run through the whole drawing.
bool ChildCounts(GraphicRecord* child, bool culled, uint16_t query) {
  if (!IsNormal(child)) return false;
  return !culled || HasFlag(child, GRAPHIC_UNLIMITED) || GraphicInRegion(child, query);
}

// Tells whether being inside a closed filled outline or a text frame may count as a hit. It
// applies in pick mode only, while nothing within half the aperture was found: with an aperture of
// 10, best must be above 25.
bool InsideRuleApplies(PickContext* c, GraphicRecord* g, const Matrix* m, GraphicRecord** hit) {
  if (!hit || !(c->best > c->aperture_copy * c->aperture_copy / 4)) return false;
  if (g->kind == GRAPHIC_KIND_VERTEX)
    return GraphicGetBrushStyle(g) > 0 && GraphicGetClosed(g) && VertexInMappedPolyline(&c->point, m, g);
  if (g->kind == GRAPHIC_KIND_TEXT) return VertexInTextFrame(&c->point, m, g) != 0;
  return false;
}

// Places a hit by the inside rule just beyond half the aperture. With an aperture of 10 and a
// squared distance of 400 the value becomes 25.0000000004, so an outline closer than 5 still wins
// over the fill. Snapping keeps the true distance.
double InsideRemap(PickContext* c, double d) {
  const double a2 = c->aperture_copy * c->aperture_copy;
  if (d >= 0 && d > a2 / 4 && !(c->flags & kSnapBits) && a2 > 0) {
    d = a2 / 4 + 1e-10 * d / a2;
    c->best = d;
  }
  return d;
}

double OwnGeometry(PickContext* c, GraphicRecord* g, const Matrix* m, const Matrix* acc, GraphicRecord** hit) {
  double d = -1;
  switch (g->kind) {
    case GRAPHIC_KIND_ARC: {
      // An arc offers no middle point, so a request for middle points alone cannot match it.
      if ((c->flags & kSnapBits) == SNAP_MIDDLE_POINTS) return -1;
      GraphicRecord* local = nullptr;
      GraphicRecord** h = hit ? &local : nullptr;
      // Inside a filled arc the outline may be farther away than the aperture, so the distance is
      // measured without a limit and then remapped.
      if (hit && GraphicGetBrushStyle(g) > 0 && c->best > c->aperture_copy * c->aperture_copy / 4 &&
          ArcIsComplete(g) && PointInFilledArc(&c->point, g, m)) {
        d = InsideRemap(c, PickContextArcDistance(c, g, m, h, HUGE_VAL));
      } else {
        d = PickContextArcDistance(c, g, m, h, c->aperture_squared);
      }
      if (d >= 0 && hit) {
        *hit = g;
        // The arc measurement writes its point to out. Copying it to nearest keeps it when the
        // entry point finally writes nearest to out.
        if (c->out) Copy(&c->nearest, *c->out);
        if (c->result) c->result->id = g->id;
      }
      return d;
    }
    case GRAPHIC_KIND_MESH: return PickContextMeshDistance(c, g, m, hit);
    // An insert gets the incoming matrix instead of m, because it multiplies in its insertion
    // matrix itself.
    case GRAPHIC_KIND_INSERT: return PickContextInsertDistance(c, g, acc, hit);
    case GRAPHIC_KIND_SURFACE: return PickContextSurfaceDistance(c, g, m, hit);
    default:
      if (InsideRuleApplies(c, g, m, hit)) {
        const double saved = c->aperture;
        // The inside of a large outline can lie far from its edges, so the limit is lifted for
        // this one measurement. It must be restored at once, as the extents tests of later
        // graphics use it.
        c->aperture = HUGE_VAL;
        d = PickContextPolylineDistance(c, g, m, hit);
        c->aperture = saved;
        d = InsideRemap(c, d);
      } else {
        d = PickContextPolylineDistance(c, g, m, hit);
      }
      return d;
  }
}

// Searches the children first and then the graphic's own geometry. The hit reported is the graphic
// itself or its direct child, not the deeper piece: for a line in a group below the root, the call
// on the root names the group.
double PickContextGraphicDistance(PickContext* c, GraphicRecord* g, const Matrix* acc, GraphicRecord** hit,
                                  int32_t regen_id) {
  Entry entry;
  double done;
  if (!Enter(c, g, acc, hit, regen_id, &entry, &done)) {
    // The product may exist already when the extents test or the regen method ends the visit.
    MatrixDispose(&entry.product);
    return done;
  }
  const Matrix* m = entry.matrix;
  uint16_t query = 0;
  const bool culled = RegionQuery(c, g, acc, &query);
  double result = -1;
  if (GraphicRecord* first = g->first_child) {
    GraphicRecord* child = first;
    do {
      GraphicRecord* next = child->next;
      if (ChildCounts(child, culled, query)) {
        GraphicRecord* local = nullptr;
        const double d = PickContextGraphicDistance(c, child, m, hit ? &local : nullptr, entry.child_regen);
        if (d >= 0) {
          // The built-in measurements accept in pick mode only what beats best, so a later child
          // that answers is nearer than the earlier ones.
          result = d;
          if (hit) *hit = child;
        }
      }
      child = next;
    } while (child != first);
  }
  double own = -1;
  // This stands after the loop over the children, so a graphic of an excluded kind still leads to
  // its contents.
  if (KindAllowed(c->flags, g->kind) && Accepted(c->flags, g)) {
    GraphicRecord* local = nullptr;
    own = OwnGeometry(c, g, m, acc, hit ? &local : nullptr);
    if (own >= 0 && hit) *hit = g;
  }
  MatrixDispose(&entry.product);
  // The graphic's own geometry was measured last and had to beat the children, so its answer goes
  // first.
  return own >= 0 ? own : result;
}

// Intersections of two collected pieces (or of one with itself), each
// point near the pick point replacing *best and the out vertex; appended
// to the collector when one is given.
struct Meeting {
  // A squared distance; a negative value means that no meeting has been found yet.
  double* best;
  const VertexRecord* point;
  VertexRecord* out;
  GraphicRecord* collector;
  void Take(const VertexRecord& p) {
    const double d = Dist2(p, *point);
    if (*best < 0 || d < *best) {
      *best = d;
      if (out) VertexSet(out, p.x, p.y, p.z);
    }
    // The collector receives each meeting point, not just the nearest.
    if (collector) {
      VertexRecord v = StackVertex(p.x, p.y, p.z);
      GraphicVertexAdd(collector, &v);
    }
  }
};

std::vector<VertexRecord*> VertexList(GraphicRecord* g) {
  std::vector<VertexRecord*> v;
  ForEachVertex(g, [&](VertexRecord* x) { v.push_back(x); });
  return v;
}

bool SegmentsMeet(const VertexRecord* a1, const VertexRecord* a2, const VertexRecord* b1, const VertexRecord* b2) {
  return SegmentsIntersection(a1, a2, b1, b2, nullptr, nullptr, nullptr) != 0;
}

// Tests each segment of a against each segment of b. When both are the same graphic, it finds
// where the polyline crosses itself.
void PolylineIntersections(GraphicRecord* a, GraphicRecord* b, Meeting& meet) {
  const std::vector<VertexRecord*> va = VertexList(a), vb = VertexList(b);
  const bool self = a == b;
  const bool ua = HasFlag(a, GRAPHIC_UNLIMITED), ub = HasFlag(b, GRAPHIC_UNLIMITED);
  // The number of segments. Fewer than two vertices give none, which also keeps the unsigned
  // subtraction from wrapping.
  const size_t na = va.size() < 2 ? 0 : va.size() - 1, nb = vb.size() < 2 ? 0 : vb.size() - 1;
  auto within = [](double t, bool unlimited) { return unlimited || (t > -1e-10 && t < 1.0000000001); };
  auto near_end = [](double t) { return std::fabs(t) < 1e-10 || std::fabs(t - 1) < 1e-10; };
  for (size_t i = 0; i < na; ++i) {
    // Within one polyline, a segment is not tested against itself or the next one, which shares a
    // vertex with it.
    for (size_t j = self ? i + 2 : 0; j < nb; ++j) {
      const VertexRecord *a1 = va[i], *a2 = va[i + 1], *b1 = vb[j], *b2 = vb[j + 1];
      double t = 0, u = 0;
      VertexRecord p = StackVertex(0, 0, 0);
      bool counts = SegmentsIntersection(a1, a2, b1, b2, &t, &u, &p) != 0;
      if (!counts) {
        // The cross product of the two directions. Nearly parallel segments are given up; for the
        // others the parameters decide, so that an unlimited line can also meet beyond its two
        // vertices.
        const double o = (a2->y - a1->y) * (b2->x - b1->x) - (a2->x - a1->x) * (b2->y - b1->y);
        if (std::fabs(o) > 1e-12) {
          SegmentsIntersection(a1, a2, b1, b2, &t, &u, &p);
          counts = within(t, ua) && within(u, ub);
        }
      }
      if (!counts) continue;
      // Where both segments meet at an end, the segment beyond that end, on a or else on b, must
      // meet the other one too. Two free ends need no such support.
      if (near_end(t) && near_end(u)) {
        const bool a_start = std::fabs(t) < 1e-10, b_start = std::fabs(u) < 1e-10;
        const bool a_has = a_start ? i > 0 : i + 1 < na;
        const bool b_has = b_start ? j > 0 : j + 1 < nb;
        if (a_has) {
          const size_t k = a_start ? i - 1 : i + 1;
          if (!SegmentsMeet(va[k], va[k + 1], b1, b2)) continue;
        } else if (b_has) {
          const size_t k = b_start ? j - 1 : j + 1;
          if (!SegmentsMeet(vb[k], vb[k + 1], a1, a2)) continue;
        }
      }
      meet.Take(p);
    }
  }
}

void PolylineArcIntersections(GraphicRecord* poly, GraphicRecord* arc, Meeting& meet) {
  ArcGeometryRecord r{};
  if (!ArcGetCRRSERotF(arc, GraphicGetMatrix(arc), &r)) return;
  const std::vector<VertexRecord*> v = VertexList(poly);
  const bool limit = !HasFlag(poly, GRAPHIC_UNLIMITED);
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    VertexRecord* points[2] = {nullptr, nullptr};
    // A straight line meets an ellipse in at most two points. The returned vertices belong to this
    // method and are disposed after use.
    const int32_t n = SegmentEllipseArcIntersection(v[i], v[i + 1], limit, &r, nullptr, nullptr, points);
    for (int32_t k = 0; k < n && k < 2; ++k)
      if (points[k]) meet.Take(*points[k]);
    for (VertexRecord*& p : points) VertexDispose(&p);
  }
}

void ArcArcIntersections(GraphicRecord* a, GraphicRecord* b, Meeting& meet) {
  ArcGeometryRecord ra{}, rb{};
  if (!ArcGetCRRSERotF(a, GraphicGetMatrix(a), &ra) || !ArcGetCRRSERotF(b, GraphicGetMatrix(b), &rb)) return;
  // Two different ellipses meet in at most four points.
  VertexRecord* points[4] = {nullptr, nullptr, nullptr, nullptr};
  const int32_t n = EllipseArcsIntersection(&ra, &rb, points);
  for (int32_t k = 0; k < n && k < 4; ++k)
    if (points[k]) meet.Take(*points[k]);
  for (VertexRecord*& p : points) VertexDispose(&p);
}

// Picks the method by kind. The polyline goes first into the mixed case, so the arguments are
// swapped when a is the arc. An arc paired with itself gives nothing.
void PieceIntersections(GraphicRecord* a, GraphicRecord* b, Meeting& meet) {
  const bool arc_a = a->kind == GRAPHIC_KIND_ARC, arc_b = b->kind == GRAPHIC_KIND_ARC;
  if (!arc_a && !arc_b)
    PolylineIntersections(a, b, meet);
  else if (!arc_a)
    PolylineArcIntersections(a, b, meet);
  else if (!arc_b)
    PolylineArcIntersections(b, a, meet);
  else if (a != b)
    ArcArcIntersections(a, b, meet);
}

// A snapshot of the ring in order. The callers compare its size before and after a collecting
// pass, which relies on new pieces standing at the end.
std::vector<GraphicRecord*> Children(GraphicRecord* g) {
  std::vector<GraphicRecord*> out;
  if (g) RingForEach(g->first_child, [&](GraphicRecord* c) { out.push_back(c); });
  return out;
}

// The searches work with squared distances and take the root only here; 0 and the negative answer
// for nothing found pass unchanged.
double Answer(double d, int32_t square_root) { return d > 0 && square_root ? std::sqrt(d) : d; }

}  // namespace

void SetPickRegionCulling(bool on) { g_region_culling = on; }
bool PickRegionCulling() { return g_region_culling; }

}  // namespace qv::engine

using namespace qv::engine;

// Runs a pick pass when a hit pointer is given. For intersection snapping it runs a second,
// collecting pass over the same tree and intersects the collected pieces. Returns -1 when nothing
// is found or the low flag byte requests no kind.
MODLX_API double MODLX_CALL GraphicGetDistanceEx2(GraphicRecord* graphic, VertexRecord* point,
                                                  const Matrix* matrix, VertexRecord* out,
                                                  GraphicRecord* result, GraphicRecord** hit,
                                                  double aperture, uint32_t flags, int32_t regen_id,
                                                  int32_t square_root) {
  if ((flags & 0xFF) == 0 || !graphic || !point) return -1;
  PickContext c;
  PickContextInit(&c, graphic, point, out, result, aperture, flags);
  double d = -1;
  if (hit) {
    *hit = nullptr;
    d = PickContextGraphicDistance(&c, graphic, matrix, hit, regen_id);
    if (d >= 0 && out) VertexSet(out, c.nearest.x, c.nearest.y, c.nearest.z);
  }
  if ((flags & SNAP_INTERSECTION) && result) {
    const std::vector<GraphicRecord*> before = Children(result);
    const double d2 = PickContextGraphicDistance(&c, graphic, matrix, nullptr, regen_id);
    if (d2 >= 0 && (d < 0 || d2 < d)) {
      std::vector<GraphicRecord*> pieces = Children(result);
      // Drops the children that the caller's result graphic already had, so only pieces of this
      // pass are intersected.
      pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(before.size()));
      // d itself serves as the best value, so a meeting point replaces the picked point only when
      // it is nearer.
      Meeting meet{&d, &c.point, out, nullptr};
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i]->kind != GRAPHIC_KIND_ARC) PieceIntersections(pieces[i], pieces[i], meet);
        for (size_t j = i + 1; j < pieces.size(); ++j) PieceIntersections(pieces[i], pieces[j], meet);
      }
    }
  }
  PickContextRelease(&c);
  return Answer(d, square_root);
}

// With a continuation, each call returns the next direct child that is hit, in ring order and not
// by distance. The caller passes the same continuation again to go on. The graphic's own geometry
// is not measured in this mode.
MODLX_API double MODLX_CALL GraphicGetDistanceEx(GraphicRecord* graphic, GraphicRecord** continuation,
                                                 VertexRecord* point, const Matrix* matrix,
                                                 VertexRecord* out, GraphicRecord* result,
                                                 GraphicRecord** hit, double aperture, uint32_t flags,
                                                 int32_t regen_id, int32_t square_root) {
  if (!continuation)
    return GraphicGetDistanceEx2(graphic, point, matrix, out, result, hit, aperture, flags, regen_id, square_root);
  if ((flags & 0xFF) == 0 || !graphic || !point || !hit) return -1;
  PickContext c;
  PickContextInit(&c, graphic, point, out, result, aperture, flags);
  Entry entry;
  double d = -1;
  *hit = nullptr;
  if (Enter(&c, graphic, matrix, hit, regen_id, &entry, &d)) {
    d = -1;
    uint16_t query = 0;
    const bool culled = RegionQuery(&c, graphic, matrix, &query);
    GraphicRecord* first = graphic->first_child;
    GraphicRecord* child = *continuation ? (*continuation)->next : first;
    // A continuation that is no longer a child of this graphic ends the walk.
    if (*continuation && (*continuation)->parent != graphic) child = nullptr;
    // Having come back to the first child after a continuation means that the ring is used up.
    if (first && child && (!*continuation || child != first)) {
      do {
        if (ChildCounts(child, culled, query)) {
          GraphicRecord* local = nullptr;
          // Each call has a fresh context, so a child has to be within the aperture but not nearer
          // than those returned before.
          const double dc = PickContextGraphicDistance(&c, child, entry.matrix, &local, entry.child_regen);
          if (dc >= 0) {
            d = dc;
            *hit = child;
            *continuation = child;
            break;
          }
        }
        child = child->next;
      } while (child != first);
    }
    if (d >= 0 && out) VertexSet(out, c.nearest.x, c.nearest.y, c.nearest.z);
  }
  MatrixDispose(&entry.product);
  PickContextRelease(&c);
  return Answer(d, square_root);
}

// Collects the pieces of both graphics near the point and intersects those of the first with those
// of the second. Returns the distance to the nearest meeting point, or -1 if there is none.
MODLX_API double GetIntersections(GraphicRecord* first, GraphicRecord* second, VertexRecord* point,
                                  const Matrix* matrix, VertexRecord* out, GraphicRecord* result,
                                  double aperture) {
  if (!first || !second || !point) return -1;
  // Replacements for what the caller left out; they belong to this method and are disposed at the
  // end.
  VertexRecord* own_out = out ? nullptr : VertexNewEx(point->x, point->y, point->z);
  GraphicRecord* own_result = result ? nullptr : GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* o = out ? out : own_out;
  GraphicRecord* r = result ? result : own_result;
  double best = -1;
  if (o && r) {
    PickContext c;
    PickContextInit(&c, first, point, o, r, aperture, kIntersectionFlags);
    const size_t before = Children(r).size();
    const double d1 = PickContextGraphicDistance(&c, first, matrix, nullptr, 0);
    // The child counts split the list: pieces from before up to middle come from the first
    // graphic, those from middle on from the second.
    const size_t middle = Children(r).size();
    const double d2 = PickContextGraphicDistance(&c, second, matrix, nullptr, 0);
    PickContextRelease(&c);
    // The seed vertices are removed, as are any the caller had, so that the vertices of the result
    // are the meeting points alone. This has to follow PickContextRelease, which works on the
    // seeds.
    while (r->first_vertex) {
      VertexRecord* v = r->first_vertex;
      GraphicVertexDelete(r, v);
      VertexDispose(&v);
    }
    const std::vector<GraphicRecord*> pieces = Children(r);
    if (d1 >= 0 && d2 >= 0 && pieces.size() > middle) {
      // The collector is the caller's graphic, or null when none was given; points in the own
      // graphic would be thrown away with it.
      Meeting meet{&best, &c.point, o, result};
      for (size_t i = before; i < middle; ++i)
        for (size_t j = middle; j < pieces.size(); ++j) PieceIntersections(pieces[i], pieces[j], meet);
    }
  }
  VertexDispose(&own_out);
  if (own_result) GraphicDispose(&own_result);
  // -1 and 0 pass as they are; other values are squared distances.
  return best <= 0 ? best : std::sqrt(best);
}

// Searches without a distance limit, with option serving as the pick flags. An option whose low
// byte is zero therefore gives -1.
MODLX_API double MODLX_CALL GraphicGetNearestPoint(GraphicRecord* graphic, VertexRecord* point,
                                                   VertexRecord* nearest, intptr_t, uint32_t option) {
  GraphicRecord* scratch = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!scratch) return -1;
  GraphicRecord* hit = nullptr;
  // The square of DBL_MAX overflows to infinity. No finite distance exceeds that limit, and the
  // inside rule never applies, so outlines are measured at their true distance.
  const double d = GraphicGetDistanceEx2(graphic, point, nullptr, nearest, scratch, &hit, DBL_MAX, option, 0, 1);
  GraphicDispose(&scratch);
  return d;
}

// Model polylines and their curve and double-line kinds: vertices, the
// closing rule, pen-up breaks, and the convexity test writers use.
#include <cmath>

#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/shapes.h"
#include "model3d/support.h"

// Builds vertex graphics from lists of model vertices. AddVerticesTo does the common work of
// passing the vertices to the engine; MakeGraphic adds attributes and the closing rule for plain
// polylines and curves, while double lines call AddVerticesTo directly. Curves and double lines
// then hand the graphic to a named regeneration method, if the application has it, and otherwise
// remain plain vertex graphics. IsConvex works on the model vertices alone and needs no graphic.
IMPLEMENT_DYNAMIC(CPolyLine3D, CCommonGr)
IMPLEMENT_DYNAMIC(CCurve3D, CPolyLine3D)
IMPLEMENT_DYNAMIC(CDoublePolyLine3D, CPolyLine3D)

namespace model3d {
// Defined in points.cpp; both declarations must keep the same signature.
GraphicRecord* NewGraphic(int32_t kind);
}

namespace {
// Coordinates differ beyond the relative tolerance (b is the later value).
bool Differs(double a, double b) { return std::fabs(a - b) > std::fabs(b) * 1e-7 + 1e-7; }
}  // namespace

CPolyLine3D::CPolyLine3D() = default;
CPolyLine3D::CPolyLine3D(const CFillAttr& attributes, int32_t closed) : CFillAttr(attributes), m_closed(closed) {}
CPolyLine3D::~CPolyLine3D() = default;

void CPolyLine3D::Assign(const CCommonGr& other) {
  const auto* p = dynamic_cast<const CPolyLine3D*>(&other);
  if (!p || p == this) return;
  m_closed = p->m_closed;
  m_vertices.CopyFrom(p->m_vertices);
  CFillAttr::operator=(*p);
}

CCommonGr* CPolyLine3D::NewInstance() const { return new CPolyLine3D; }
uint8_t CPolyLine3D::GetGraphicKind() const { return GRAPHIC_KIND_VERTEX; }
CCommonAttr* CPolyLine3D::GetAttributes() { return this; }

// Loads each model vertex in turn into the one scratch record and adds it to the graphic. The
// result is the number of flagged vertices, which MakeGraphic needs to choose the pen state of its
// closing vertex.
int CPolyLine3D::AddVerticesTo(GraphicRecord* graphic, VertexRecord* scratch) const {
  int breaks = 0;
  for (int i = 0; i < VertexCount(); ++i) {
    const CVertex3D* v = Vertex(i);
    const uint32_t flags = VertexGetFlags(scratch);
    if (v->flag) ++breaks;
    // Only the pen bit changes here; the other flag bits of the scratch record carry over from
    // vertex to vertex.
    prVertexSetFlags(scratch, v->flag ? (flags & ~uint32_t{VERTEX_PEN_DOWN}) : (flags | VERTEX_PEN_DOWN));
    VertexSet(scratch, v->x, v->y, v->z);
    if (!GraphicVertexAdd(graphic, scratch)) AfxThrowMemoryException();
  }
  return breaks;
}

// The graphic comes back without a parent, so the caller has to add it to one.
GraphicRecord* CPolyLine3D::MakeGraphic(DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  try {
    CFillAttr::ApplyTo(graphic, drawing);
    CVertexHolder scratch;
    const int breaks = AddVerticesTo(graphic, scratch.Get());
    if (m_closed) {
      const int n = VertexCount();
      if (n > 0) {
        const CVertex3D* a = Vertex(0);
        const CVertex3D* b = Vertex(n - 1);
        // The ends are compared in x and y only. Vertices (0,0), (10,0), (10,10) get a fourth at
        // (0,0); if the last one already lies on the first within the tolerance, or is the only
        // one, none is added.
        if (Differs(a->x, b->x) || Differs(a->y, b->y)) {
          const uint32_t flags = VertexGetFlags(scratch.Get());
          // With pen-up breaks the closing vertex is also pen-up, so no line is drawn from the
          // last piece back to the start of the first.
          prVertexSetFlags(scratch.Get(),
                           breaks == 0 ? (flags | VERTEX_PEN_DOWN) : (flags & ~uint32_t{VERTEX_PEN_DOWN}));
          VertexSet(scratch.Get(), a->x, a->y, a->z);
          if (!GraphicVertexAdd(graphic, scratch.Get())) AfxThrowMemoryException();
        }
      }
      GraphicSetClosed(graphic, 1);
    } else {
      GraphicSetClosed(graphic, 0);
    }
  } catch (CException*) {
    GraphicDispose(&graphic);
    throw;
  }
  return graphic;
}

GraphicRecord* CPolyLine3D::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord* drawing) {
  // An empty polyline adds nothing to the parent, so callers must accept a null result.
  if (VertexCount() <= 0) return nullptr;
  GraphicRecord* graphic = MakeGraphic(drawing);
  GraphicAdd(parent, graphic);
  return graphic;
}

// Follows the corners round the ring and compares their turning directions: one left turn and one
// right turn make the outline not convex. Up to three vertices count as convex without a test.
int32_t CPolyLine3D::IsConvex() const {
  const int n = VertexCount();
  if (n <= 3) return 1;
  auto same = [](const CVertex3D* a, const CVertex3D* later) {
    return !Differs(a->x, later->x) && !Differs(a->y, later->y);
  };
  const CVertex3D* q = Vertex(0);
  int k = 1;
  while (k < n - 1 && same(q, Vertex(k))) ++k;
  // Everything before the last vertex lies on one point, so there is no first edge to start from.
  if (k >= n - 1) return 0;
  const CVertex3D* r = Vertex(k);
  int sign = 0;
  // Walk on round the ring, back to the first vertex and the second point.
  for (int step = k + 1; step <= n + k; ++step) {
    const CVertex3D* s = Vertex(step % n);
    // Skipping repeated points keeps q and r apart, so each product is taken over a real edge.
    if (same(r, s)) continue;
    // Cross product of the edges q-r and r-s, positive for a left turn: (0,0), (1,0), (1,1) gives
    // 1.
    const double c = s->y * (r->x - q->x) + r->y * (q->x - s->x) + (s->x - r->x) * q->y;
    // Nearly straight corners neither set the sign nor contradict it.
    if (std::fabs(c) > 1e-7) {
      const int this_sign = c > 0 ? 1 : -1;
      if (sign == 0) {
        sign = this_sign;
      } else if (this_sign != sign) {
        return 0;
      }
    }
    q = r;
    r = s;
  }
  return 1;
}

// --- CCurve3D -------------------------------------------------------------------

CCurve3D::CCurve3D() = default;
CCurve3D::CCurve3D(const CFillAttr& attributes, int32_t closed, int16_t spline_type)
    : CPolyLine3D(attributes, closed), m_spline_type(spline_type) {}
CCurve3D::~CCurve3D() = default;

// Unlike the base method this has no test for an empty vertex list, so a curve without vertices
// still yields a graphic.
GraphicRecord* CCurve3D::CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = MakeGraphic(drawing);
  const int32_t regen = RegenMethodFromName(app, "QVW30CURVE");
  // Without the kind its property ids would reach the engine's own properties.
  if (regen != 0) {
    GraphicAttach(graphic, drawing);
    GraphicSetRegenMethod(graphic, regen);
    int16_t type = m_spline_type;
    // Property ids count from the method's base id, and the pointer must lead to a value of the
    // size the VT tag names.
    RegenMethodSetProperty(app, regen, graphic, RegenMethodGetBaseID(app, regen) + 3, VT_I2, &type);
  }
  GraphicAdd(parent, graphic);
  return graphic;
}

// --- CDoublePolyLine3D ----------------------------------------------------------

CDoublePolyLine3D::CDoublePolyLine3D() = default;
CDoublePolyLine3D::~CDoublePolyLine3D() = default;

// Neither a closing vertex nor the closed state is set here, as MakeGraphic is not used.
GraphicRecord* CDoublePolyLine3D::CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GRAPHIC_KIND_VERTEX);
  try {
    CFillAttr::ApplyTo(graphic, drawing);
    CVertexHolder scratch;
    AddVerticesTo(graphic, scratch.Get());
  } catch (CException*) {
    GraphicDispose(&graphic);
    throw;
  }
  const int32_t regen = RegenMethodFromName(app, "QVW25DblLine");
  GraphicAdd(parent, graphic);
  if (regen != 0) {
    const int32_t base = RegenMethodGetBaseID(app, regen);
    GraphicSetRegenMethod(graphic, regen);
    // The values go by address, so each is first brought to the exact type of its tag: a double
    // for VT_R8, 16 bits for VT_UI2.
    double width = m_width;
    uint16_t alignment = static_cast<uint16_t>(m_alignment);
    uint16_t start_cap = static_cast<uint16_t>(m_start_cap);
    uint16_t end_cap = static_cast<uint16_t>(m_end_cap);
    RegenMethodSetProperty(app, regen, graphic, base + 1, VT_R8, &width);
    RegenMethodSetProperty(app, regen, graphic, base + 2, VT_UI2, &alignment);
    RegenMethodSetProperty(app, regen, graphic, base + 3, VT_UI2, &start_cap);
    RegenMethodSetProperty(app, regen, graphic, base + 4, VT_UI2, &end_cap);
  }
  return graphic;
}

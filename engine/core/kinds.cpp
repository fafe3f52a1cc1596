// Viewport graphics, OLE graphics and surfaces: their kind data, frames,
// the requests to the host's OLE handler, and facets.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/kinds.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "render/viewport.h"

// Keeps the kind data and default frames of viewport and OLE graphics, passes OLE work to a
// handler found through that data, and manages the facets of surfaces. Both frame kinds share one
// path: the vertices are fetched, and made first when too few, then written as an upright box. OLE
// graphics form a singly linked list per drawing, and a side map records which drawing holds each,
// so list and map must change together. Facets form a circular list headed in the surface, whose
// facet counter follows each link and unlink.
struct FacetRecord {
  GraphicRecord* owner;  // the surface, null while free
  FacetRecord* prev;
  FacetRecord* next;
  // Zero-based positions in the owner's vertex ring. The first negative entry ends the list, so a
  // triangle is stored as 0, 1, 2, -1.
  int32_t index[4];
  // Entry i holds the flags of the edge that leaves corner i; the last used corner's edge leads
  // back to corner 0.
  uint16_t edge[4];
  // Belongs to the facet: FacetNewEx makes it and FacetDispose releases it.
  VertexRecord* normal;
};

namespace qv::engine {

// Kind data of a viewport graphic: the table and the entry in it under which the viewport is
// looked up. The graphic holds no pointer to the viewport itself.
struct ViewportGraphicData {
  TableRecord* views;
  uint16_t view_id;
};

namespace {

constexpr uint16_t kEdgeVisible = 2;
// Includes kEdgeVisible (3 & 2 is 2), so each edge of a new facet starts out visible.
constexpr uint16_t kNewEdgeFlags = 3;

// Checks the kind before the cast, because the data pointer has another layout in other kinds.
// Null tells the callers that there is no viewport data.
ViewportGraphicData* ViewData(GraphicRecord* g) {
  return g && g->kind == GRAPHIC_KIND_VIEWPORT && g->data ? static_cast<ViewportGraphicData*>(g->data) : nullptr;
}

// The first n vertices of the ring (fewer when the ring is shorter).
int32_t Vertices(GraphicRecord* g, VertexRecord** out, int32_t n) {
  int32_t k = 0;
  VertexRecord* v = g->first_vertex;
  while (v && k < n) {
    out[k++] = v;
    v = v->next;
    // The vertices are a ring, so coming back to the first one ends the walk; without this test a
    // short ring would be returned with repeated vertices.
    if (v == g->first_vertex) break;
  }
  return k;
}

// Makes the default frame when the graphic has too few vertices: the
// point list with its flags.
struct FramePoint {
  double x, y;
  uint16_t flags;
};
// Counts vertices only: a graphic that already has enough keeps them, whatever their position.
// Adding can fail midway, and the ring then stays short, so the next call starts again from an
// empty one.
bool EnsureFrame(GraphicRecord* g, int32_t count, const FramePoint* pts) {
  if (g->vertex_count >= count) return true;
  // The frame replaces whatever the graphic had.
  while (g->first_vertex) GraphicVertexDelete(g, g->first_vertex);
  for (int32_t i = 0; i < count; ++i) {
    VertexRecord v{};
    v.x = pts[i].x;
    v.y = pts[i].y;
    v.flags = pts[i].flags;
    VertexRecord* made = GraphicVertexAdd(g, &v);
    if (!made) return false;
    // Written again on the vertex in the ring, so the frame's flags hold whatever GraphicVertexAdd
    // did with those passed in.
    made->flags = pts[i].flags;
  }
  return true;
}

const FramePoint kViewFrame[5] = {
    {0, 0, 0x83}, {-0.5, 0.5, 0x73}, {-0.5, -0.5, 0x73}, {0.5, -0.5, 0x73}, {0.5, 0.5, 0x73}};
// The first point is the centre; the box follows as top left, bottom left, bottom right, top right
// and top left again, which closes it. Callers pass the frame plus one to skip the centre.
const FramePoint kOleFrame[6] = {{0, 0, 0x82},      {-0.5, 0.5, 0x72}, {-0.5, -0.5, 0x73},
                                 {0.5, -0.5, 0x73}, {0.5, 0.5, 0x73},  {-0.5, 0.5, 0x73}};

// Fills n frame vertices starting at `first` of the ring.
int32_t GetFrame(GraphicRecord* g, int32_t count, const FramePoint* pts, VertexRecord** frame) {
  if (!g || !EnsureFrame(g, count, pts)) return 0;
  // Six slots fit the larger of the two frames; a longer point list needs a larger array here.
  VertexRecord* all[6] = {};
  // Counts the vertices really reached in the ring, so a null slot never gets into the caller's
  // frame.
  if (Vertices(g, all, count) < count) return 0;
  if (frame)
    for (int32_t i = 0; i < count; ++i) frame[i] = all[i];
  return 1;
}

// Writes the box into the corners TL, BL, BR, TR, TL (after the centre for
// an OLE frame), each keeping its z.
void PlaceFrame(VertexRecord** corners, int32_t n, double x1, double y1, double x2, double y2) {
  // Working from the centre and absolute half sizes makes the order of the two given corners
  // irrelevant. For (4,0) and (0,2) the centre is (2,1) and the halves are 2 and 1, so top left is
  // (0,2) and bottom right is (4,0).
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double hw = std::fabs(x2 - x1) / 2, hh = std::fabs(y2 - y1) / 2;
  const double xs[5] = {cx - hw, cx - hw, cx + hw, cx + hw, cx - hw};
  const double ys[5] = {cy + hh, cy - hh, cy - hh, cy + hh, cy + hh};
  for (int32_t i = 0; i < n && i < 5; ++i) VertexSet(corners[i], xs[i], ys[i], corners[i]->z);
}

double Distance3(const VertexRecord* a, const VertexRecord* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Squaring up: corners TL, BL, BR, TR.
bool NeedsSquaring(VertexRecord** c, double* x1, double* y1, double* x2, double* y2) {
  VertexRecord *tl = c[0], *bl = c[1], *br = c[2], *tr = c[3];
  const bool right_of = DoubleVsDouble(&bl->x, &tr->x) > 0;
  const bool above = DoubleVsDouble(&bl->y, &tr->y) > 0;
  const bool aligned = DoubleVsDouble(&bl->x, &tl->x) == 0 && DoubleVsDouble(&bl->y, &br->y) == 0;
  // A box passes as it is only when bottom left is neither right of nor above top right, the left
  // side is vertical and the bottom side is horizontal. The first two tests catch a mirrored box
  // whose sides are still aligned.
  if (!right_of && !above && aligned) return false;
  // The centre is the middle of the bottom left to top right diagonal, and the sides keep their
  // measured lengths. With bottom left (0,0), bottom right (4,0), top left (-3,4) and top right
  // (1,4), the centre is (0.5,2) and the halves are 2 and 2.5, giving (-1.5,-0.5) to (2.5,4.5).
  const double mx = (bl->x + tr->x) / 2, my = (bl->y + tr->y) / 2;
  const double hw = Distance3(bl, br) / 2, hh = Distance3(bl, tl) / 2;
  *x1 = mx - hw;
  *y1 = my - hh;
  *x2 = mx + hw;
  *y2 = my + hh;
  return true;
}

// The drawing whose OLE list holds a graphic (the graphic may have left
// the drawing's tree by the time it is released).
std::unordered_map<GraphicRecord*, DrawingRecord*>& OleListOwners() {
  // Allocated once and not destroyed, so a graphic released while the program exits still finds
  // the map.
  static auto* m = new std::unordered_map<GraphicRecord*, DrawingRecord*>;
  return *m;
}

// Besides OLE graphics, a vertex graphic flagged GRAPHIC_HAS_OLE carries this data. Code that
// walks the OLE list relies on this test, since such a list may hold both sorts.
OleGraphicData* OleData(GraphicRecord* g) {
  return g && g->data && (g->kind == GRAPHIC_KIND_OLE || (g->kind == GRAPHIC_KIND_VERTEX && HasFlag(g, GRAPHIC_HAS_OLE)))
             ? static_cast<OleGraphicData*>(g->data)
             : nullptr;
}

// Sends one request to the graphic's handler. The last argument is the answer when there is no
// handler, which lets each caller choose its own failure value, such as -1 or 0.
int32_t Ask(GraphicRecord* g, int32_t code, void* block, int32_t without) {
  OleHandler* h = OleHandlerOf(g);
  return h ? h->request(h, code, block) : without;
}

FacetRecord* FirstFacet(GraphicRecord* s) { return static_cast<FacetRecord*>(s->words.surface.first_facet); }

void MarkSurfaceChanged(GraphicRecord* s, bool modified) {
  MarkExtentsDirtyUp(s);
  s->header.flags |= GRAPHIC_NEEDS_REGEN;
  // A graphic in a side tree is marked for regeneration but does not make the drawing count as
  // modified. The seam is optional and is tested before the call.
  if (modified && !HasFlag(s, GRAPHIC_SIDE_TREE)) {
    DrawingRecord* d = GraphicGetDrawing(s);
    if (d && DrawingSeams().set_modified) DrawingSeams().set_modified(d);
  }
}

// The edges of a facet as index pairs, in order; a negative index ends them.
int32_t Edges(const FacetRecord* f, int32_t (*pairs)[2]) {
  int32_t n = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (f->index[i] < 0) break;
    n = i + 1;
  }
  if (n < 2) return 0;
  for (int32_t i = 0; i < n; ++i) {
    pairs[i][0] = f->index[i];
    pairs[i][1] = f->index[(i + 1) % n];
  }
  return n;
}

// Takes a facet out of its surface's ring and leaves it allocated, with no owner and no links. A
// facet that is already free is left untouched, so a second call does no harm.
void Unlink(FacetRecord* f) {
  GraphicRecord* s = f->owner;
  if (!s) return;
  // A facet that follows itself is the last of the ring, so the head becomes null instead of
  // moving on.
  if (f->next == f) {
    s->words.surface.first_facet = nullptr;
  } else {
    f->prev->next = f->next;
    f->next->prev = f->prev;
    if (FirstFacet(s) == f) s->words.surface.first_facet = f->next;
  }
  f->prev = f->next = nullptr;
  f->owner = nullptr;
  if (s->words.surface.facet_count > 0) --s->words.surface.facet_count;
}

}  // namespace

// The parts the graphic tree's kind seams call.
OleHandler* OleHandlerOf(GraphicRecord* g) {
  OleGraphicData* d = OleData(g);
  if (!d) return nullptr;
  // The app field is read only when the data block is long enough to contain it; a shorter block
  // can still name a handler of its own.
  const bool has_app = g->data_length >= static_cast<int32_t>(sizeof(OleGraphicData));
  OleHandler* h = d->handler ? d->handler : has_app ? AppGetOleHandler(d->app) : nullptr;
  // A handler without a request function counts as none, which is why Ask can call it without a
  // further test.
  return h && h->request ? h : nullptr;
}

// Every kind other than the viewport gets OLE data here. The data is attached before the frame is
// made, so after a failure of the frame the graphic still carries it.
bool KindsMakeData(GraphicRecord* g, bool with_vertices) {
  if (g->kind == GRAPHIC_KIND_VIEWPORT) {
    auto* d = static_cast<ViewportGraphicData*>(MODLXNewEx(sizeof(ViewportGraphicData)));
    if (!d) return false;
    d->views = nullptr;
    // A first view id is set, but with no table yet ViewportGraphicGetViewport returns null until
    // ViewportGraphicSetData supplies one.
    d->view_id = 1;
    g->data = d;
    g->data_length = sizeof *d;
    return !with_vertices || ViewportGraphicGetVertices(g, nullptr);
  }
  auto* d = static_cast<OleGraphicData*>(MODLXNewEx(sizeof(OleGraphicData)));
  if (!d) return false;
  std::memset(d, 0, sizeof *d);
  g->data = d;
  g->data_length = sizeof *d;
  return !with_vertices || OleGraphicGetVertices(g, nullptr);
}

void KindsRelease(GraphicRecord* g) {
  if (g->kind == GRAPHIC_KIND_SURFACE) {
    while (FacetRecord* f = FirstFacet(g)) FacetDispose(&f);
    g->words.surface.facet_count = 0;
    return;
  }
  // The handler is asked to release while the kind data and the list entry are still in place,
  // because the handler is found through that data. The data block itself is not freed here.
  if (OleData(g)) {
    OleGraphicRelease(g);
    // Out of the drawing's OLE list.
    OleGraphicData* d = OleData(g);
    // The map entry goes even when the list walk below finds nothing; a stale key would make a
    // later graphic at the same address look as if it were already listed.
    auto owner = OleListOwners().find(g);
    DrawingRecord* drawing = owner == OleListOwners().end() ? nullptr : owner->second;
    if (owner != OleListOwners().end()) OleListOwners().erase(owner);
    if (drawing) {
      // Walks the links rather than the graphics, so removing the head and removing a later entry
      // are the same assignment.
      for (GraphicRecord** at = &drawing->ole_list; *at;) {
        OleGraphicData* od = OleData(*at);
        if (*at == g) {
          *at = d->next;
          break;
        }
        // Without OLE data an entry has no next link to follow, so the search ends there.
        if (!od) break;
        at = &od->next;
      }
    }
  }
}

void KindsForgetOleList(DrawingRecord* d) {
  for (GraphicRecord* g = d->ole_list; g;) {
    OleGraphicData* data = OleData(g);
    OleListOwners().erase(g);
    // The next link is read before it is cleared; in the other order the walk would stop after one
    // graphic.
    g = data ? data->next : nullptr;
    if (data) data->next = nullptr;
  }
  d->ole_list = nullptr;
}

bool KindsSetOleList(DrawingRecord* d, GraphicRecord* first) {
  // The old members must lose their map entries first, since the loop below stops at any graphic
  // that still has one.
  KindsForgetOleList(d);
  if (!first) return true;
  if (!OleData(first)) return false;
  // A graphic already in a list, or met twice, ends the chain there.
  GraphicRecord** at = &d->ole_list;
  for (GraphicRecord* g = first; g;) {
    OleGraphicData* data = OleData(g);
    // Each graphic is entered in the map as it is linked, so a chain that loops back meets its own
    // entry and ends. For A, B, A the list becomes A, B, and the closing null cuts B's link to A.
    if (!data || OleListOwners().count(g)) break;
    *at = g;
    OleListOwners()[g] = d;
    at = &data->next;
    g = data->next;
  }
  *at = nullptr;
  return true;
}

}  // namespace qv::engine

using namespace qv::engine;

// ---- viewport graphics ----

MODLX_API Viewport* MODLX_CALL ViewportGraphicGetViewport(GraphicRecord* graphic) {
  ViewportGraphicData* d = ViewData(graphic);
  // View id 0 stands for no view and is not looked up.
  if (!d || !d->views || !d->view_id) return nullptr;
  return reinterpret_cast<Viewport*>(TableEntryGetData(d->views, d->view_id));
}

MODLX_API int32_t MODLX_CALL ViewportGraphicGetViewID(GraphicRecord* graphic) {
  ViewportGraphicData* d = ViewData(graphic);
  return d ? d->view_id : 0;
}

MODLX_API Camera* MODLX_CALL ViewportGraphicGetCamera(GraphicRecord* graphic) {
  Viewport* v = ViewportGraphicGetViewport(graphic);
  return v ? ViewportGetCamera(v) : nullptr;
}

// Stores the table pointer as given and keeps only the low 16 bits of the id. The result is the
// table, so a null can mean either a graphic of another kind or a null table that was stored.
MODLX_API TableRecord* MODLX_CALL ViewportGraphicSetData(GraphicRecord* graphic, TableRecord* views,
                                                         int32_t view_id) {
  ViewportGraphicData* d = ViewData(graphic);
  if (!d) return nullptr;
  d->views = views;
  d->view_id = static_cast<uint16_t>(view_id);
  return views;
}

MODLX_API int32_t MODLX_CALL ViewportGraphicGetVertices(GraphicRecord* graphic, VertexRecord** frame) {
  return GetFrame(graphic, 5, kViewFrame, frame);
}

// The first five vertices become the closed box, each with its old z. A graphic with too few
// vertices gets the default frame first.
MODLX_API int32_t MODLX_CALL ViewportGraphicSetVertices(GraphicRecord* graphic, double x1, double y1,
                                                        double x2, double y2) {
  VertexRecord* c[5];
  if (!ViewportGraphicGetVertices(graphic, c)) return 0;
  PlaceFrame(c, 5, x1, y1, x2, y2);
  GraphicSetExtentsDirty(graphic, 1);
  return 1;
}

// Straightens the frame only when NeedsSquaring asks for it, and otherwise leaves coordinates and
// extents alone. It still makes a missing frame, so it can change the graphic even when it returns
// 1 at once.
MODLX_API int32_t MODLX_CALL ViewportGraphicUpdateVertices(GraphicRecord* graphic) {
  VertexRecord* c[5];
  if (!ViewportGraphicGetVertices(graphic, c)) return 0;
  double x1, y1, x2, y2;
  if (NeedsSquaring(c, &x1, &y1, &x2, &y2)) return ViewportGraphicSetVertices(graphic, x1, y1, x2, y2);
  return 1;
}

MODLX_API int32_t MODLX_CALL ViewportGraphicUpdate(GraphicRecord* graphic) {
  int32_t r = ViewportGraphicUpdateVertices(graphic);
  if (r) {
    // Marked dirty before the extents are asked for, because the step above does not mark them
    // when the frame was already square.
    GraphicSetExtentsDirty(graphic, 1);
    GraphicGetExtentsSel(graphic, 0);
  }
  return r;
}

// Searches depth first. The mask only selects which children are visited; the graphic passed in is
// tested whatever its state.
MODLX_API int32_t MODLX_CALL ViewportGraphicFind(GraphicRecord* graphic, int32_t view_id, int32_t mask) {
  if (!graphic) return 0;
  if (ViewData(graphic) && ViewData(graphic)->view_id == view_id) return 1;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, mask); c; c = GraphicNext(graphic, &it, 0, mask))
    if (ViewportGraphicFind(c, view_id, mask)) return 1;
  return 0;
}

// The same search as ViewportGraphicFind, but it returns the graphic and visits only children
// selected by GRAPHIC_NORMAL.
MODLX_API GraphicRecord* MODLX_CALL ViewportGraphicGetGraphic(GraphicRecord* graphic, int32_t view_id) {
  if (!graphic) return nullptr;
  if (ViewData(graphic) && ViewData(graphic)->view_id == view_id) return graphic;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, GRAPHIC_NORMAL); c;
       c = GraphicNext(graphic, &it, 0, GRAPHIC_NORMAL))
    if (GraphicRecord* found = ViewportGraphicGetGraphic(c, view_id)) return found;
  return nullptr;
}

// ---- OLE graphics ----

MODLX_API int32_t MODLX_CALL OleGraphicFilterConstruct(GraphicRecord* graphic, DrawingRecord* drawing,
                                                       int32_t item) {
  if (!graphic) return 0;
  if (!graphic->data) {
    auto* d = static_cast<OleGraphicData*>(MODLXNewEx(sizeof(OleGraphicData)));
    if (!d) return 0;
    std::memset(d, 0, sizeof *d);
    graphic->data = d;
    graphic->data_length = sizeof *d;
  }
  auto* d = static_cast<OleGraphicData*>(graphic->data);
  d->item = item;
  // A graphic can be in one drawing's list only, because it has a single next link. If it is
  // already listed, the call updates the item and leaves the lists as they are.
  if (drawing && !OleListOwners().count(graphic)) {
    d->next = drawing->ole_list;
    drawing->ole_list = graphic;
    OleListOwners()[graphic] = drawing;
  }
  return 1;
}

// Returns -1 without asking anyone when both identity words are zero or no handler serves the
// graphic; otherwise the handler's answer is passed on.
MODLX_API int32_t MODLX_CALL OleGraphicRelease(GraphicRecord* graphic) {
  OleGraphicData* d = OleData(graphic);
  if (!d || (!d->identity[0] && !d->identity[1]) || !OleHandlerOf(graphic)) return -1;
  OleReleaseRequest r{graphic, 0};
  return Ask(graphic, OLE_REQUEST_RELEASE, &r, -1);
}

// The source's handler does the copying, since the target may not have OLE data yet. Only an
// answer above zero counts as success and returns the target.
MODLX_API GraphicRecord* MODLX_CALL OleGraphicCopy(GraphicRecord* target, GraphicRecord* source,
                                                   int32_t flags) {
  if (!OleHandlerOf(source)) return nullptr;
  OleCopyRequest r{target, source, static_cast<int16_t>(flags)};
  return Ask(source, OLE_REQUEST_COPY, &r, 0) > 0 ? target : nullptr;
}

MODLX_API int32_t MODLX_CALL OleGraphicDraw(GraphicRecord* graphic, HDC dc, Viewport* viewport) {
  OleDrawRequest r{graphic, viewport, dc};
  return Ask(graphic, OLE_REQUEST_DRAW, &r, 0);
}

MODLX_API int32_t MODLX_CALL OleGraphicGetType(GraphicRecord* graphic, int16_t form, char* buffer,
                                               int16_t size) {
  OleTypeRequest r{graphic, buffer, form, size};
  return Ask(graphic, OLE_REQUEST_TYPE, &r, 0);
}

MODLX_API int32_t MODLX_CALL OleGraphicSetBitmap(GraphicRecord* graphic, void* picture, double x1,
                                                 double y1, double x2, double y2) {
  // The box is placed before the handler is asked, so the handler sees the new frame. The request
  // goes out even if the box could not be placed.
  OleGraphicSetVertices(graphic, x1, y1, x2, y2);
  OleBitmapRequest r{graphic, picture};
  return Ask(graphic, OLE_REQUEST_BITMAP, &r, 0);
}

MODLX_API int32_t MODLX_CALL OleGraphicSetApp(GraphicRecord* graphic, AppRecord* app) {
  OleGraphicData* d = OleData(graphic);
  // The length test keeps the write inside a data block that may be too short to have the app
  // field.
  if (!d || graphic->data_length < static_cast<int32_t>(sizeof(OleGraphicData))) return 0;
  d->app = app;
  return 1;
}

MODLX_API AppRecord* MODLX_CALL OleGraphicGetApp(const GraphicRecord* graphic) {
  OleGraphicData* d = OleData(const_cast<GraphicRecord*>(graphic));
  return d && graphic->data_length >= static_cast<int32_t>(sizeof(OleGraphicData)) ? d->app : nullptr;
}

MODLX_API int32_t MODLX_CALL OleGraphicGetItemNumber(GraphicRecord* graphic) {
  OleItemRequest r{graphic};
  return Ask(graphic, OLE_REQUEST_ITEM, &r, -1);
}

MODLX_API int32_t MODLX_CALL OleGraphicGetVertices(GraphicRecord* graphic, VertexRecord** frame) {
  return GetFrame(graphic, 6, kOleFrame, frame);
}

MODLX_API int32_t MODLX_CALL OleGraphicSetVertices(GraphicRecord* graphic, double x1, double y1,
                                                   double x2, double y2) {
  VertexRecord* c[6];
  if (!graphic || !graphic->data || !OleGraphicGetVertices(graphic, c)) return 0;
  // The centre vertex is set separately; PlaceFrame then gets the five corners after it.
  VertexSet(c[0], (x1 + x2) / 2, (y1 + y2) / 2, c[0]->z);
  PlaceFrame(c + 1, 5, x1, y1, x2, y2);
  GraphicSetExtentsDirty(graphic, 1);
  return 1;
}

MODLX_API int32_t MODLX_CALL OleGraphicUpdateVertices(GraphicRecord* graphic) {
  VertexRecord* c[6];
  if (!OleGraphicGetVertices(graphic, c)) return 0;
  double x1, y1, x2, y2;
  // Skips the centre, so that top left comes first as NeedsSquaring expects.
  if (NeedsSquaring(c + 1, &x1, &y1, &x2, &y2)) return OleGraphicSetVertices(graphic, x1, y1, x2, y2);
  return 1;
}

MODLX_API int32_t MODLX_CALL OleGraphicUpdate(GraphicRecord* graphic) { return OleGraphicUpdateVertices(graphic); }

// ---- facets ----

MODLX_API FacetRecord* MODLX_CALL FacetNewEx(int32_t i0, int32_t i1, int32_t i2, int32_t i3) {
  auto* f = static_cast<FacetRecord*>(MODLXNewEx(sizeof(FacetRecord)));
  if (!f) return nullptr;
  std::memset(f, 0, sizeof *f);
  f->normal = VertexNewEx(0, 0, 0);
  if (!f->normal) {
    MODLXDisposeEx(f);
    return nullptr;
  }
  f->index[0] = i0;
  f->index[1] = i1;
  f->index[2] = i2;
  f->index[3] = i3;
  for (uint16_t& e : f->edge) e = kNewEdgeFlags;
  return f;
}

MODLX_API FacetRecord* MODLX_CALL FacetSet(FacetRecord* facet, int32_t i0, int32_t i1, int32_t i2,
                                           int32_t i3) {
  if (!facet) return nullptr;
  const int32_t want[4] = {i0, i1, i2, i3};
  // Unchanged indices return early, which spares the surface a regeneration and the drawing a
  // modified mark. Edge flags are kept even when the indices change.
  if (std::memcmp(want, facet->index, sizeof want) == 0) return facet;
  std::memcpy(facet->index, want, sizeof want);
  if (facet->owner) MarkSurfaceChanged(facet->owner, true);
  return facet;
}

MODLX_API uint16_t MODLX_CALL prFacetGetFlags(const FacetRecord* facet, int32_t edge) {
  return facet && edge >= 0 && edge < 4 ? facet->edge[edge] : 0;
}

MODLX_API FacetRecord* MODLX_CALL prFacetSetFlags(FacetRecord* facet, int32_t edge, uint16_t flags) {
  if (facet && edge >= 0 && edge < 4) facet->edge[edge] = flags;
  return facet;
}

// Returns the flag bit itself, so a visible edge gives 2, not 1; test the result against zero.
MODLX_API int32_t MODLX_CALL EdgeGetIsVisible(const FacetRecord* facet, int32_t edge) {
  return prFacetGetFlags(facet, edge) & kEdgeVisible;
}

MODLX_API FacetRecord* MODLX_CALL EdgeSetIsVisible(FacetRecord* facet, int32_t edge, int32_t on) {
  if (facet && edge >= 0 && edge < 4) {
    if (on) facet->edge[edge] |= kEdgeVisible;
    else facet->edge[edge] &= static_cast<uint16_t>(~kEdgeVisible);
  }
  return facet;
}

// Clears the caller's pointer, then takes the facet out of any ring before freeing it, so no
// neighbour is left pointing at freed memory.
MODLX_API void MODLX_CALL FacetDispose(FacetRecord** facet) {
  if (!facet || !*facet) return;
  FacetRecord* f = *facet;
  *facet = nullptr;
  VertexDispose(&f->normal);
  Unlink(f);
  MODLXDisposeEx(f);
}

// Both outputs are optional, and those given are set to 0 when the graphic is not a mesh, so they
// never stay unset.
MODLX_API int32_t MODLX_CALL GraphicGetMeshCounts(const GraphicRecord* mesh, int32_t* horizontal,
                                                  int32_t* vertical) {
  const bool is_mesh = mesh && mesh->kind == GRAPHIC_KIND_MESH;
  if (horizontal) *horizontal = is_mesh ? mesh->words.mesh.horizontal : 0;
  if (vertical) *vertical = is_mesh ? mesh->words.mesh.vertical : 0;
  return is_mesh ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL GraphicSetMeshCounts(GraphicRecord* mesh, int32_t horizontal, int32_t vertical) {
  if (!mesh || mesh->kind != GRAPHIC_KIND_MESH || horizontal < 0 || vertical < 0) return 0;
  mesh->words.mesh.horizontal = horizontal;
  mesh->words.mesh.vertical = vertical;
  mesh->header.flags |= GRAPHIC_NEEDS_REGEN;
  return 1;
}

// Adds a copy, so the facet passed in stays with the caller. The copy's indices are not checked
// against the vertices of the surface.
MODLX_API FacetRecord* MODLX_CALL GraphicFacetAdd(GraphicRecord* surface, const FacetRecord* facet) {
  if (!surface || !facet) return nullptr;
  FacetRecord* c = FacetNewEx(facet->index[0], facet->index[1], facet->index[2], facet->index[3]);
  if (!c) return nullptr;
  std::memcpy(c->edge, facet->edge, sizeof c->edge);
  if (facet->normal) VertexSet(c->normal, facet->normal->x, facet->normal->y, facet->normal->z);
  c->owner = surface;
  if (FacetRecord* first = FirstFacet(surface)) {
    // Linking in just before the first facet of a ring puts the copy at its end, so walks meet
    // facets in the order they were added.
    c->next = first;
    c->prev = first->prev;
    first->prev->next = c;
    first->prev = c;
  } else {
    c->next = c->prev = c;
    surface->words.surface.first_facet = c;
  }
  ++surface->words.surface.facet_count;
  surface->header.flags |= GRAPHIC_NEEDS_REGEN;
  // Must come after linking: it reads the owner and compares the new facet with the others in the
  // ring.
  SetVisibleEdgesOfSurfaseFacet(c);
  return c;
}

// Takes the facet out of the surface without freeing it. The facet is then free, and FacetDispose
// can still release it; a facet of another surface is refused.
MODLX_API void MODLX_CALL GraphicFacetDelete(GraphicRecord* surface, FacetRecord* facet) {
  if (!surface || !facet || facet->owner != surface) return;
  Unlink(facet);
  MarkSurfaceChanged(surface, false);
}

// The iterator holds the facet to return next, not the current one. In a ring A, B, C this returns
// A and stores B.
MODLX_API FacetRecord* MODLX_CALL SurfaceFacetFirst(GraphicRecord* surface, uintptr_t* iterator) {
  FacetRecord* first = surface ? FirstFacet(surface) : nullptr;
  if (iterator) *iterator = first ? reinterpret_cast<uintptr_t>(first->next) : 0;
  return first;
}

MODLX_API FacetRecord* MODLX_CALL SurfaceFacetNext(GraphicRecord* surface, uintptr_t* iterator, intptr_t) {
  if (!surface || !iterator || !*iterator) return nullptr;
  auto* f = reinterpret_cast<FacetRecord*>(*iterator);
  // Reaching the first facet again ends the walk. If the first facet is removed while it is being
  // visited, the head moves to the one the iterator holds, and the walk stops there.
  if (f == FirstFacet(surface)) {
    *iterator = 0;
    return nullptr;
  }
  *iterator = reinterpret_cast<uintptr_t>(f->next);
  return f;
}

MODLX_API int32_t MODLX_CALL SurfaceFacetCount(GraphicRecord* surface, int32_t mask) {
  if (!surface) return 0;
  // With -1 the answer is the kept counter, which costs no walk.
  if (mask == -1) return surface->words.surface.facet_count;
  int32_t n = 0;
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(surface, &it); f; f = SurfaceFacetNext(surface, &it, 0)) ++n;
  return n;
}

MODLX_API VertexRecord* MODLX_CALL GraphicGetVertexOfIndex(GraphicRecord* graphic, int32_t index) {
  if (!graphic || index < 0 || index >= graphic->vertex_count) return nullptr;
  VertexRecord* v = graphic->first_vertex;
  for (int32_t i = 0; v && i < index; ++i) {
    v = v->next;
    // Guards against a ring shorter than vertex_count, which would otherwise wrap round and return
    // the wrong vertex.
    if (v == graphic->first_vertex) return nullptr;
  }
  return v;
}

MODLX_API VertexRecord* MODLX_CALL FacetSetNormal(FacetRecord* facet) {
  if (!facet || !facet->owner) return nullptr;
  for (int32_t i = 0; i < 4; ++i) (void)GraphicGetVertexOfIndex(facet->owner, facet->index[i]);
  return facet->normal;
}

// Hides those edges of the facet that another facet of the surface already shows, so a shared edge
// is drawn once. Beside 0, 1, 2, a new facet 2, 1, 3 has its edge (2,1) match (1,2), and its flags
// go from 3 to 1.
MODLX_API void MODLX_CALL SetVisibleEdgesOfSurfaseFacet(FacetRecord* facet) {
  if (!facet || !facet->owner || facet->owner->kind != GRAPHIC_KIND_SURFACE) return;
  int32_t mine[4][2];
  const int32_t n = Edges(facet, mine);
  uintptr_t it = 0;
  for (FacetRecord* q = SurfaceFacetFirst(facet->owner, &it); q; q = SurfaceFacetNext(facet->owner, &it, 0)) {
    if (q == facet) continue;
    int32_t theirs[4][2];
    const int32_t m = Edges(q, theirs);
    bool shared = false;
    // At most one edge is hidden for each other facet: the search ends at the first match and
    // moves on to the next facet.
    for (int32_t i = 0; i < n && !shared; ++i) {
      for (int32_t k = 0; k < m; ++k) {
        // Only a visible edge of the other facet counts; hiding against an already hidden one
        // could leave the shared edge with nobody to show it.
        if (!(q->edge[k] & kEdgeVisible)) continue;
        if ((theirs[k][0] == mine[i][0] && theirs[k][1] == mine[i][1]) ||
            (theirs[k][0] == mine[i][1] && theirs[k][1] == mine[i][0])) {
          facet->edge[i] &= static_cast<uint16_t>(~kEdgeVisible);
          shared = true;
          break;
        }
      }
    }
  }
}

// A corner out of range gives -1, which is also a usual value for an unused corner of a triangle.
MODLX_API int32_t MODLX_CALL FacetGetIndex(const FacetRecord* facet, int32_t corner) {
  return facet && corner >= 0 && corner < 4 ? facet->index[corner] : -1;
}

MODLX_API GraphicRecord* MODLX_CALL FacetGetOwner(const FacetRecord* facet) { return facet ? facet->owner : nullptr; }

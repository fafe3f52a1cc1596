// Links between subject graphics and their associates (dimensions): the
// drawing's "_Links_" table (entry name: the subject's id in eight hex
// digits, datum: the associate's id), the link flags of graphics, the
// collection of subjects under an associate's attach points, and the
// updates that make associates follow an edited subject.  Also the
// depth-first id search shared with the undo engine, and the seams that
// selection, undo, the drawing record and arcs reach the links through.
#include "core/links.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/undo.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "modlx/app.h"
#include "modlx/extents.h"
#include "modlx/graphic_style.h"
#include "modlx/link.h"
#include "modlx/numeric.h"
#include "modlx/pick.h"
#include "modlx/records.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "modlx/undo.h"

namespace qv::engine {
namespace {

// Pairs subjects with associates by id and keeps two header flags on the graphics in step with the
// table. The collectors search the drawing at an attach point, go down to the graphic with a
// vertex there and call LinkNew. After an edit, LinkUpdateAssociates needs the old and the new
// subject together, because an attach vertex is matched to an old vertex and then moved to the new
// vertex at the same ring position. Ids are resolved among normal graphics, so a link carries over
// to a copy that keeps its id.
constexpr int32_t kLinkNameLength = 9;
// Marks the associate's vertices that are tied to a subject; only these are collected at, checked
// or moved.
constexpr uint16_t kAttachVertex = 0x40;
// Marks the subject's vertices that LinkCollectAtPoint may link at.
constexpr uint16_t kLinkableVertex = 0x80;
// Asked of a subject's vertex when LinkRelinkAssociate decides whether a link still holds; text
// subjects are exempt.
constexpr uint16_t kSnapVertex = 0x20;
constexpr double kCoincident = 1e-7;

TableRecord* Table(DrawingRecord* d) { return d ? static_cast<TableRecord*>(d->link_table) : nullptr; }

// Eight digits and the terminating zero fill the nine characters: id 18 becomes "00000012".
void SubjectName(int32_t id, char name[9]) { DwordToHex(static_cast<uint32_t>(id), name); }

int32_t SubjectOf(TableRecord* t, uint16_t link) {
  char name[16] = "";
  if (!TableEntryGetName(t, link, name, sizeof name)) return 0;
  return static_cast<int32_t>(HexToDword(name));
}

int32_t AssociateOf(TableRecord* t, uint16_t link) { return static_cast<int32_t>(TableEntryGetData(t, link)); }

GraphicRecord* Find(DrawingRecord* d, int32_t id) { return DrawingGetGraphicFromID(d, id); }

template <typename F>
void ForEachVertex(GraphicRecord* g, F f) {
  if (g) RingForEach(g->first_vertex, [&](VertexRecord* v) { f(v); });
}

// A snapshot in ring order from first_vertex, which lets two graphics be compared by index. It
// holds pointers, so the graphic must keep its vertices meanwhile.
std::vector<VertexRecord*> Vertices(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  ForEachVertex(g, [&](VertexRecord* v) { out.push_back(v); });
  return out;
}

std::vector<GraphicRecord*> NormalChildren(GraphicRecord* g) {
  std::vector<GraphicRecord*> out;
  if (g) RingForEach(g->first_child, [&](GraphicRecord* c) {
    if (IsNormal(c)) out.push_back(c);
  });
  return out;
}

// Links of the subject (by name) or of the associate (every entry), in
// table order; collected first so that the caller may delete them.
std::vector<uint16_t> LinksOf(DrawingRecord* d, GraphicRecord* subject, GraphicRecord* associate) {
  std::vector<uint16_t> out;
  uintptr_t it = 0;
  for (uint16_t l = LinkGetFirst(d, &it, subject, associate); l; l = LinkGetNext(d, &it, subject, associate))
    out.push_back(l);
  return out;
}

// The name is looked up in the graphic's own app, or in the current app if it has none. An unknown
// name gives 0, which is kept from matching.
bool IsMethod(GraphicRecord* g, const char* name) {
  if (!g || !g->regen_id) return false;
  AppRecord* app = GraphicGetApp(g);
  if (!app) app = AppGetCurrentApp();
  const int32_t id = app ? RegenMethodFromName(app, name) : 0;
  return id != 0 && id == g->regen_id;
}

// With bits 0 any vertex at the place counts; otherwise one of the given bits is enough.
bool HasVertexAt(GraphicRecord* g, const VertexRecord* p, uint16_t bits) {
  bool found = false;
  ForEachVertex(g, [&](VertexRecord* v) { found = found || ((bits == 0 || (v->flags & bits)) && VertexEqual(v, p)); });
  return found;
}

void MoveVertex(VertexRecord* v, double x, double y, double z) {
  VertexSet(v, x, y, z);
  prVertexSetFlags(v, v->flags);
}

// Every link vertex of the arc (from the fifth on) that sat on the old
// arc's start or end follows it; others leave a place that is neither the
// centre nor on the arc for the nearer end.
void LinkUpdateArcAttachments(GraphicRecord* o, GraphicRecord* n) {
  VertexRecord os = {}, oe = {}, ns = {}, ne = {};
  // If an end of either arc cannot be computed, no vertex is moved.
  if (!ArcGetXStartVertex(o, nullptr, &os) || !ArcGetXEndVertex(o, nullptr, &oe) ||
      !ArcGetXStartVertex(n, nullptr, &ns) || !ArcGetXEndVertex(n, nullptr, &ne))
    return;
  std::vector<VertexRecord*> v = Vertices(n);
  for (size_t i = 4; i < v.size(); ++i) {
    VertexRecord* p = v[i];
    // The test is against the old arc's ends, the move goes to the new one's: with a start moved
    // from (5,0) to (0,5), a vertex at (5,0) goes to (0,5).
    if (VertexEqual(p, &os)) {
      MoveVertex(p, ns.x, ns.y, ns.z);
    } else if (VertexEqual(p, &oe)) {
      MoveVertex(p, ne.x, ne.y, ne.z);
    } else if (!VertexEqual(p, n->first_vertex) && !ArcIsVertexOnArc(n, p)) {
      // Only x and y decide which end is nearer, and a tie goes to the start.
      const double ds = std::hypot(p->x - ns.x, p->y - ns.y), de = std::hypot(p->x - ne.x, p->y - ne.y);
      const VertexRecord& to = ds <= de ? ns : ne;
      MoveVertex(p, to.x, to.y, to.z);
    }
  }
}

// The vertex of n nearest to the point other than the excluded one (an
// arc's centre is skipped).
VertexRecord* GraphicNearestOtherVertex(GraphicRecord* n, const VertexRecord* point, const VertexRecord* other) {
  VertexRecord* best = nullptr;
  double best_d = HUGE_VAL;
  bool first = true;
  // Null comes back when no vertex qualifies. The excluded vertex is ruled out by address and by
  // place, so a duplicate at the same point is not chosen either.
  ForEachVertex(n, [&](VertexRecord* v) {
    const bool skip = first && n->kind == GRAPHIC_KIND_ARC;
    first = false;
    if (skip || v == other || VertexEqual(v, other)) return;
    const double d = std::hypot(v->x - point->x, v->y - point->y);
    // The strict comparison keeps the earlier vertex in the ring when two are equally near.
    if (d < best_d) {
      best_d = d;
      best = v;
    }
  });
  return best;
}

// Shifts the first vertex of a linear dimension by the step from n to q, if its second vertex
// stands on q. A second vertex moved from (2,0) to (5,1) takes a first vertex at (2,3) to (5,4).
void LinkFollowDimensionLine(GraphicRecord* d, const VertexRecord* q, const VertexRecord* n) {
  if (!IsMethod(d, "QVW25DimLin") || d->vertex_count < 2) return;
  VertexRecord* v0 = d->first_vertex;
  if (!VertexEqual(v0->next, q)) return;
  MoveVertex(v0, v0->x + q->x - n->x, v0->y + q->y - n->y, v0->z);
}

// Moves each attach vertex of d from its place on the old subject o to the matching place on the
// new subject n. With fallback set, two attach vertices are kept from landing on the same vertex
// where n offers another.
void LinkMoveAttachVertices(GraphicRecord* o, GraphicRecord* n, GraphicRecord* d, bool fallback) {
  const std::vector<VertexRecord*> ov = Vertices(o), nv = Vertices(n);
  if (ov.empty() || nv.empty()) return;
  for (VertexRecord* v : Vertices(d)) {
    if (!(v->flags & kAttachVertex)) continue;
    // A vertex that already lies on the new subject needs no move, and one that was not on the old
    // subject belongs to something else.
    if (HasVertexAt(n, v, 0) || !HasVertexAt(o, v, 0)) continue;
    // O's and N's rings side by side (N's wrapping round) until O's vertex
    // coincides with v.
    size_t k = 0;
    while (k < ov.size() && !VertexEqual(ov[k], v)) ++k;
    if (k == ov.size()) continue;
    const VertexRecord old = *ov[k];
    // The position in the ring is the match. If O has four vertices and N three, O's index 3 wraps
    // to N's index 0.
    VertexRecord* w = nv[k % nv.size()];
    bool taken = false;
    if (fallback) {
      // Looks for another attach vertex already standing on the chosen one, which would shrink the
      // dimension to a point; the vertex nearest to the old place is then preferred.
      ForEachVertex(d, [&](VertexRecord* a) { taken = taken || (a != v && (a->flags & kAttachVertex) && VertexEqual(a, w)); });
    }
    const VertexRecord* to = w;
    if (taken)
      if (VertexRecord* other = GraphicNearestOtherVertex(n, &old, w)) to = other;
    const VertexRecord target = *to;
    VertexSet(v, target.x, target.y, target.z);
    // Must follow the move of v, because the call acts only if the dimension's second vertex
    // already stands on the target.
    LinkFollowDimensionLine(d, &target, &old);
    prVertexSetFlags(v, v->flags);
  }
}

// With six vertices the general move is enough. Otherwise the four attach vertices form two legs,
// and only the legs that lie on the old subject are moved, both ends together.
void LinkMoveAngularAttachVertices(GraphicRecord* o, GraphicRecord* n, GraphicRecord* d) {
  if (d->vertex_count == 6) {
    LinkMoveAttachVertices(o, n, d, false);
    return;
  }
  std::vector<VertexRecord*> att;
  ForEachVertex(d, [&](VertexRecord* v) {
    if ((v->flags & kAttachVertex) && att.size() < 4) att.push_back(v);
  });
  if (att.size() < 4) return;
  VertexRecord *a = att[0], *b = att[1], *c = att[2], *e = att[3];
  // One tested point per leg (a, c) and (b, e).
  const VertexRecord *t1, *t2;
  // Picks the end of each leg that the other leg does not share, since a shared apex would match
  // either line. For legs (0,0)-(4,0) and (0,0)-(0,3), a equals b, so (4,0) and (0,3) are tested
  // and an edit of one line leaves the other leg alone.
  if (VertexEqual(a, b))
    t1 = c, t2 = e;
  else if (VertexEqual(c, e))
    t1 = a, t2 = b;
  else if (VertexEqual(a, e))
    t1 = c, t2 = b;
  else
    t1 = a, t2 = e;
  // The legs are moved as copies in a scratch graphic, so the general move sees only the chosen
  // legs and not the dimension's other attach vertices.
  GraphicRecord* scratch = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!scratch) return;
  std::vector<std::pair<VertexRecord*, VertexRecord*>> legs;
  if (HasVertexAt(o, t1, 0)) legs.emplace_back(a, c);
  if (HasVertexAt(o, t2, 0)) legs.emplace_back(b, e);
  std::vector<VertexRecord*> copies;
  for (auto& [p, q] : legs)
    for (VertexRecord* x : {p, q}) copies.push_back(GraphicVertexAdd(scratch, x));
  // The search for another vertex is allowed only when the vertex counts differ; with equal counts
  // the match by index stands alone.
  LinkMoveAttachVertices(o, n, scratch, o->vertex_count != n->vertex_count);
  // The legs are walked in the order in which they were copied, so k finds the copy of each
  // vertex. A copy that could not be made uses its turn and leaves its vertex in place.
  size_t k = 0;
  for (auto& [p, q] : legs)
    for (VertexRecord* x : {p, q}) {
      if (VertexRecord* from = copies[k++]) MoveVertex(x, from->x, from->y, from->z);
    }
  GraphicDispose(&scratch);
}

GraphicRecord* PickScratch() { return GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0); }

// The nearest-graphic walk from the root at the point, calling visit for
// each hit with its squared distance from the point.
template <typename F>
void ForEachHitAt(DrawingRecord* d, GraphicRecord* associate, const VertexRecord* p, double reach, F visit) {
  GraphicRecord* root = d->root;
  if (!root) return;
  const uint32_t mode = IsMethod(associate, "QVW25DimDia") || IsMethod(associate, "QVW25DimRad") ? 2 : 7;
  const uint32_t flags = mode | 0xC700;
  GraphicRecord* scratch = PickScratch();
  VertexRecord* nearest = VertexNewEx(p->x, p->y, p->z);
  // The search and the visitor get a detached copy, so the caller's vertex and its owner are not
  // involved.
  VertexRecord point = *p;
  point.owner = nullptr;
  point.wrapper = nullptr;
  // Carries the state of the walk from one call to the next; starting it afresh each round would
  // begin the search again.
  GraphicRecord* cont = nullptr;
  // Each child is visited at most once; the bound only guards the walk.
  for (int32_t guard = root->child_count + 1; scratch && nearest && guard >= 0; --guard) {
    GraphicRecord* hit = nullptr;
    const double r = GraphicGetDistanceEx(root, &cont, &point, nullptr, nearest, scratch, &hit, reach, flags, 0, 0);
    // The distance -1 or a missing hit ends the walk.
    if (r == -1 || !hit) break;
    const double dx = nearest->x - p->x, dy = nearest->y - p->y, dz = nearest->z - p->z;
    visit(hit, dx * dx + dy * dy + dz * dz, &point);
  }
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
}

// Returns the number of links made at the point. Children of a graphic without a regeneration
// method are tried first, and the graphic itself is considered only if none of them was linked, so
// the link goes to the innermost graphic.
int32_t LinkCollectAtPoint(DrawingRecord* d, GraphicRecord* g, GraphicRecord* a, const VertexRecord* p) {
  int32_t count = 0;
  if (!g->regen_id)
    for (GraphicRecord* c : NormalChildren(g))
      if (!HasFlag(c, GRAPHIC_GENERATED)) count += LinkCollectAtPoint(d, c, a, p);
  // An associate is linked neither to itself nor as the subject of another associate.
  if (count || g == a || HasFlag(g, GRAPHIC_UNLIMITED | GRAPHIC_LINK_ASSOCIATE)) return count;
  // Arcs leave the choice of place to ArcAddAssociate instead of asking for a linkable vertex at
  // the point.
  if (g->kind == GRAPHIC_KIND_ARC) return count + ArcAddAssociate(g, a, d);
  bool done = false;
  ForEachVertex(g, [&](VertexRecord* v) {
    if (done || !(v->flags & kLinkableVertex) || !VertexEqual(v, p)) return;
    // A pair that is already linked gets neither a second entry nor an undo record.
    if (LinkGetFirst(d, nullptr, g, a)) return;
    if (LinkNew(d, g, a)) {
      UndoEngineAddLink(d, UNDO_LINK_EXISTS, g->id, a->id);
      ++count;
    }
    // One matching vertex settles the graphic, even if the link could not be made.
    done = true;
  });
  return count;
}

// The search distance is the larger side of the drawing's extents: 200 for a drawing of 200 by 80,
// and 0 without valid extents.
double Reach(DrawingRecord* d) {
  Extents* box = d->root ? GraphicGetExtentsSel(d->root, 0) : nullptr;
  if (!box || !ExtentsValid(box)) return 0;
  return std::fmax(ExtentsGetX2(box) - ExtentsGetX1(box), ExtentsGetY2(box) - ExtentsGetY1(box));
}

void CollectAt(DrawingRecord* d, GraphicRecord* a, const VertexRecord* p, bool measure_arcs) {
  const double reach = Reach(d);
  ForEachHitAt(d, a, p, reach, [&](GraphicRecord* hit, double d2, VertexRecord* point) {
    // For an arc the distance is measured again on the arc alone. A failed allocation gives -1,
    // which the test below rejects.
    if (measure_arcs && hit->kind == GRAPHIC_KIND_ARC) {
      GraphicRecord* scratch = PickScratch();
      VertexRecord* near = VertexNewEx(0, 0, 0);
      GraphicRecord* h = nullptr;
      d2 = scratch && near ? GraphicGetDistanceEx(hit, nullptr, point, nullptr, near, scratch, &h, 1e38, 0xE02, 0, 0)
                           : -1;
      VertexDispose(&near);
      GraphicDispose(&scratch);
    }
    if (d2 >= 0 && d2 <= kCoincident && !HasFlag(hit, GRAPHIC_GENERATED) && GraphicIsChangable(hit))
      LinkCollectAtPoint(d, hit, a, point);
  });
}

// One depth-first id search for the links and the undo engine.
GraphicRecord* FindForUndo(DrawingRecord* d, int32_t id) { return id ? DrawingGetGraphicFromID(d, id) : nullptr; }

}  // namespace

// The graphic passed in is compared whatever its flags; the mask filters its descendants, and a
// child that fails it hides its whole subtree. This tells apart graphics that share an id, such as
// a replaced dimension and its copy.
GraphicRecord* GraphicFindByID(GraphicRecord* g, int32_t id, int32_t mask) {
  if (!g) return nullptr;
  if (g->id == id) return g;
  GraphicRecord* found = nullptr;
  RingFind(g->first_child, [&](GraphicRecord* c) {
    return (c->header.flags & static_cast<uint32_t>(mask)) && (found = GraphicFindByID(c, id, mask)) != nullptr;
  });
  return found;
}

// Each group of hooks is read, changed in part and written back, so members set elsewhere survive.
// The hooks must be installed before the other modules can reach the links through them.
void InstallLinkSeams() {
  DrawingLifecycleHooks hooks = GetDrawingLifecycleHooks();
  hooks.links_new = [](DrawingRecord* d) { return LinkTableNew(d) != nullptr; };
  hooks.links_dispose = [](DrawingRecord* d) { LinkTableDispose(d); };
  SetDrawingLifecycleHooks(hooks);

  GraphicLinkSeams links = LinkSeams();
  links.for_each_associate = [](GraphicRecord* s, void (*visit)(GraphicRecord*, void*), void* context) {
    DrawingRecord* d = GraphicGetDrawing(s);
    TableRecord* t = Table(d);
    if (!t) return;
    // The links are gathered before the first visit, so the walk itself does not depend on the
    // visitor leaving the table alone.
    for (uint16_t l : LinksOf(d, s, nullptr))
      if (GraphicRecord* a = Find(d, AssociateOf(t, l))) visit(a, context);
  };
  links.any_subject_selected = [](GraphicRecord* a) {
    DrawingRecord* d = GraphicGetDrawing(a);
    TableRecord* t = Table(d);
    if (!t) return false;
    for (uint16_t l : LinksOf(d, nullptr, a)) {
      GraphicRecord* s = Find(d, SubjectOf(t, l));
      if (s && GraphicGetSelected(s)) return true;
    }
    return false;
  };
  SetGraphicLinkSeams(links);

  undo::UndoSeams u = undo::GetUndoSeams();
  u.find = &FindForUndo;
  // Undo names the link by its two graphics, not by a table id, since a link made again may have
  // another id.
  u.link_delete = [](DrawingRecord* d, GraphicRecord* s, GraphicRecord* a) {
    if (s && a)
      if (uint16_t l = LinkGetFirst(d, nullptr, s, a)) LinkDelete(d, l);
  };
  u.link_new = [](DrawingRecord* d, GraphicRecord* s, GraphicRecord* a) { LinkNew(d, s, a); };
  undo::SetUndoSeams(u);

  ArcLinkSeams arcs = GetArcLinkSeams();
  arcs.exists = [](DrawingRecord* d, GraphicRecord* s, GraphicRecord* a) { return LinkGetFirst(d, nullptr, s, a) != 0; };
  arcs.make = [](DrawingRecord* d, GraphicRecord* s, GraphicRecord* a) { return LinkNew(d, s, a) != 0; };
  SetArcLinkSeams(arcs);
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API TableRecord* MODLX_CALL LinkTableNew(DrawingRecord* drawing) {
  if (!drawing) return nullptr;
  const std::string name = std::string(drawing->owner_prefix ? drawing->owner_prefix : "") + kLinksSuffix;
  TableRecord* t = TableNewEx(name.c_str(), kLinkNameLength, 0, drawing);
  // A failed creation stores null, and the functions here then treat the drawing as one without
  // links.
  drawing->link_table = t;
  return t;
}

MODLX_API void MODLX_CALL LinkTableDispose(DrawingRecord* drawing) {
  if (!drawing || !drawing->link_table) return;
  TableRecord* t = Table(drawing);
  TableDispose(&t);
  // Cleared so that later calls find no table and a second disposal does nothing.
  drawing->link_table = nullptr;
}

MODLX_API uint16_t MODLX_CALL LinkNew(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) {
  TableRecord* t = Table(drawing);
  if (!t || !subject || !associate) return 0;
  // Keeps one link for each pair: asking again returns the existing id and changes no flags.
  if (uint16_t l = LinkGetFirst(drawing, nullptr, subject, associate)) return l;
  char name[16];
  SubjectName(subject->id, name);
  // Entry names repeat: a subject with two dimensions has two entries of the same name that differ
  // in their datum.
  const uint16_t l = TableEntryNew(t, name, associate->id);
  if (!l) return 0;
  // The flags are set only once the entry exists, so a failed insertion leaves both graphics as
  // they were.
  subject->header.flags |= GRAPHIC_LINK_SUBJECT;
  associate->header.flags |= GRAPHIC_LINK_ASSOCIATE;
  // A link made to a selected subject brings its associate into the selection at once, as if it
  // had been there when the subject was selected.
  if (GraphicGetSelected(subject)) GraphicSetSelectedByAssoc(associate, 1);
  return l;
}

MODLX_API int32_t MODLX_CALL LinkDelete(DrawingRecord* drawing, uint16_t link) {
  TableRecord* t = Table(drawing);
  if (!t || !link) return 0;
  char name[16] = "";
  if (TableEntryGetName(t, link, name, sizeof name) <= 0) return 0;
  // Both ids must be read now, because the entry that holds them is gone after the deletion.
  const int32_t sid = SubjectOf(t, link), aid = AssociateOf(t, link);
  TableEntryDelete(t, link);
  GraphicRecord* s = Find(drawing, sid);
  GraphicRecord* a = Find(drawing, aid);
  // The flags are worked out again rather than cleared, since either graphic may have other links.
  // This has to follow the deletion, or the dying link would still count.
  if (a) LinkUpdateGraphicFlags(drawing, a);
  if (s) LinkUpdateGraphicFlags(drawing, s);
  if (s && a && GraphicGetSelected(s)) GraphicSetSelectedByAssoc(a, 0);
  return 1;
}

MODLX_API void MODLX_CALL LinkUpdateGraphicFlags(DrawingRecord* drawing, GraphicRecord* graphic) {
  TableRecord* t = Table(drawing);
  if (!t || !graphic) return;
  // Scans the whole table for both roles. A subject that loses one of two dimensions keeps its
  // flag; it goes with the last link.
  bool subject = false, associate = false;
  uintptr_t it = 0;
  for (uint16_t l = TableEntryFirst(t, &it); l; l = TableEntryNext(t, &it)) {
    subject = subject || SubjectOf(t, l) == graphic->id;
    associate = associate || AssociateOf(t, l) == graphic->id;
  }
  // Replaces the two link bits and leaves the other header flags as they are.
  graphic->header.flags = (graphic->header.flags & ~(GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE)) |
                          (subject ? GRAPHIC_LINK_SUBJECT : 0) | (associate ? GRAPHIC_LINK_ASSOCIATE : 0);
}

MODLX_API uint16_t MODLX_CALL LinkGetFirst(DrawingRecord* drawing, uintptr_t* iterator, GraphicRecord* subject,
                                           GraphicRecord* associate) {
  TableRecord* t = Table(drawing);
  uintptr_t local = 0;
  uintptr_t* it = iterator ? iterator : &local;
  *it = 0;
  if (!t) return 0;
  // A subject alone is found by entry name, without comparing every datum.
  if (subject && !associate) {
    char name[16];
    SubjectName(subject->id, name);
    return TableEntryGetIDFirst(t, it, name);
  }
  // With an associate the walk is in table order, as LinkGetNext goes on.
  for (uint16_t l = TableEntryFirst(t, it); l; l = TableEntryNext(t, it)) {
    if (associate && AssociateOf(t, l) != associate->id) continue;
    if (subject && SubjectOf(t, l) != subject->id) continue;
    return l;
  }
  return 0;
}

// Continues from the iterator that LinkGetFirst left and needs the same arguments: a subject alone
// is walked by name, the other cases in table order.
MODLX_API uint16_t MODLX_CALL LinkGetNext(DrawingRecord* drawing, uintptr_t* iterator, GraphicRecord* subject,
                                          GraphicRecord* associate) {
  TableRecord* t = Table(drawing);
  if (!t || !iterator) return 0;
  if (associate) {
    for (uint16_t l = TableEntryNext(t, iterator); l; l = TableEntryNext(t, iterator))
      if (AssociateOf(t, l) == associate->id) return l;
    return 0;
  }
  if (subject) {
    char name[16];
    SubjectName(subject->id, name);
    return TableEntryGetIDNext(t, iterator, name);
  }
  return TableEntryNext(t, iterator);
}

MODLX_API int32_t MODLX_CALL LinkGetAssociateID(DrawingRecord* drawing, uint16_t link) {
  TableRecord* t = Table(drawing);
  return t && link ? AssociateOf(t, link) : 0;
}

MODLX_API int32_t MODLX_CALL LinkGetSubjectID(DrawingRecord* drawing, uint16_t link) {
  TableRecord* t = Table(drawing);
  return t && link ? SubjectOf(t, link) : 0;
}

// Graphics that are not normal, such as a dimension already replaced by its copy, are passed over
// below the root.
MODLX_API GraphicRecord* MODLX_CALL DrawingGetGraphicFromID(DrawingRecord* drawing, int32_t id) {
  return drawing && drawing->root ? GraphicFindByID(drawing->root, id, GRAPHIC_NORMAL) : nullptr;
}

MODLX_API void MODLX_CALL LinkCollectSubjects(DrawingRecord* drawing, GraphicRecord* associate,
                                              const VertexRecord* point) {
  if (!Table(drawing) || !associate || !point) return;
  // Works on a copy, because the work plane's matrix is applied to the point before the search.
  VertexRecord p = *point;
  p.owner = nullptr;
  p.wrapper = nullptr;
  if (drawing->work_plane)
    if (const Matrix* m = GraphicGetMatrix(drawing->work_plane)) VertexTransform(&p, m);
  CollectAt(drawing, associate, &p, false);
}

MODLX_API void MODLX_CALL LinkCollectAllSubjects(DrawingRecord* drawing, GraphicRecord* associate) {
  if (!Table(drawing) || !associate) return;
  // The attach points are copied out, with their ring pointers cleared, before any search starts,
  // so linking cannot disturb the walk round the ring.
  std::vector<VertexRecord> points;
  ForEachVertex(associate, [&](VertexRecord* v) {
    if (v->flags & kAttachVertex) {
      VertexRecord p = *v;
      p.owner = nullptr;
      p.wrapper = nullptr;
      p.next = p.prev = nullptr;
      points.push_back(p);
    }
  });
  // Unlike in LinkCollectSubjects, the points are used without the work plane's matrix, and arcs
  // are measured again.
  for (const VertexRecord& p : points) CollectAt(drawing, associate, &p, true);
}

// Drops the links whose subject no longer has a vertex under any attach vertex. It makes no new
// ones; LinkCollectAllSubjects does that.
MODLX_API int32_t MODLX_CALL LinkRelinkAssociate(GraphicRecord* associate) {
  DrawingRecord* d = GraphicGetDrawing(associate);
  TableRecord* t = Table(d);
  if (!t || !associate) return 0;
  // The removals are recorded inside a record of their own, or inside the
  // caller's when one is open.
  UndoEngineStartRecord(d, "Links");
  for (uint16_t l : LinksOf(d, nullptr, associate)) {
    // Read before the deletion, as the undo record below still needs it.
    const int32_t sid = SubjectOf(t, l);
    GraphicRecord* s = Find(d, sid);
    bool holds = false;
    if (s) {
      const bool text = s->kind == GRAPHIC_KIND_TEXT;
      ForEachVertex(associate, [&](VertexRecord* v) {
        // For text any vertex at the place keeps the link; other subjects need one with the snap
        // bit.
        holds = holds || ((v->flags & kAttachVertex) && HasVertexAt(s, v, text ? 0 : kSnapVertex));
      });
    }
    // A link whose subject cannot be found is dropped as well.
    if (!holds) {
      LinkDelete(d, l);
      UndoEngineAddLink(d, UNDO_LINK_GONE, sid, associate->id);
    }
  }
  UndoEngineEndRecord(d);
  return 0;
}

MODLX_API void MODLX_CALL LinkUpdateAssociates(DrawingRecord* drawing, GraphicRecord* old_subject,
                                               GraphicRecord* new_subject, int32_t in_place, GraphicRecord* group) {
  TableRecord* t = Table(drawing);
  if (!t || !old_subject || !new_subject) return;
  {
    auto subjects = [](GraphicRecord* g) {
      std::vector<GraphicRecord*> out;
      RingForEach(g->first_child, [&](GraphicRecord* c) {
        if (HasFlag(c, GRAPHIC_LINK_SUBJECT)) out.push_back(c);
      });
      return out;
    };
    const std::vector<GraphicRecord*> oc = subjects(old_subject), nc = subjects(new_subject);
    // Nested subjects are paired by position among the flagged children, so both versions must
    // list them in the same order; a surplus on either side is left out.
    for (size_t i = 0; i < oc.size() && i < nc.size(); ++i)
      LinkUpdateAssociates(drawing, oc[i], nc[i], in_place, group);
  }
  if (!HasFlag(old_subject, GRAPHIC_LINK_SUBJECT)) return;
  // Comes before the dimensions are moved, because they take their new places from the new arc's
  // vertices.
  if (new_subject->kind == GRAPHIC_KIND_ARC) LinkUpdateArcAttachments(old_subject, new_subject);
  // The links are looked up under the new subject's id, so it must carry the id that the old one
  // was linked with.
  for (uint16_t l : LinksOf(drawing, new_subject, nullptr)) {
    GraphicRecord* dim = Find(drawing, AssociateOf(t, l));
    if (!dim) continue;
    // When not in place, the dimension is replaced by a copy with the same id, and the original
    // stays in the ring as not normal, both recorded for undo. From then on the id resolves to the
    // copy.
    if (!in_place) {
      GraphicRecord* copy = GraphicCopyEx(dim, nullptr, 0, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES);
      GraphicRecord* parent = group ? group : ParentGraphic(dim);
      if (copy && parent) {
        GraphicInsert(parent, dim, copy);
        UndoEngineAddGraphic(drawing, copy);
        if (undo::GetUndoSeams().invalidate) undo::GetUndoSeams().invalidate(drawing, dim);
        GraphicSetNormal(dim, 0);
        UndoEngineAddGraphic(drawing, dim);
        dim = copy;
      } else if (copy) {
        // Without a parent to insert into, the copy is dropped and the dimension itself is moved.
        GraphicDispose(&copy);
      }
    }
    if (IsMethod(dim, "QVW25DimAng"))
      LinkMoveAngularAttachVertices(old_subject, new_subject, dim);
    else
      LinkMoveAttachVertices(old_subject, new_subject, dim, true);
    // Runs after all attach vertices have moved, so the dimension is redrawn from its final
    // points.
    if (KindSeams().redraw) KindSeams().redraw(dim);
    if (IsMethod(dim, "QVW25DimDia") || IsMethod(dim, "QVW25DimRad")) ArcAddAssociate(new_subject, dim, drawing);
  }
}

MODLX_API void MODLX_CALL LinkReplaceSubjectsForAssociates(DrawingRecord* drawing, GraphicRecord* graphic) {
  TableRecord* t = Table(drawing);
  if (!t || !graphic || !HasFlag(graphic, GRAPHIC_LINK_SUBJECT)) return;
  // Ids are kept instead of link numbers, because relinking and collecting below delete and add
  // entries.
  std::vector<int32_t> associates;
  for (uint16_t l : LinksOf(drawing, graphic, nullptr)) associates.push_back(AssociateOf(t, l));
  for (int32_t aid : associates) {
    if (aid == 0) {
      if (uint16_t l = LinkGetFirst(drawing, nullptr, graphic, nullptr)) {
        // The first such link: a link without associate ends the work.
        if (AssociateOf(t, l) == 0) {
          LinkDelete(drawing, l);
          UndoEngineAddLink(drawing, UNDO_LINK_GONE, graphic->id, 0);
          return;
        }
      }
      continue;
    }
    GraphicRecord* a = Find(drawing, aid);
    if (a) {
      // Stale links go first, then other graphics under the attach points are linked. If a second
      // line also ends at (4,0), the dimension is linked to it before it loses this graphic.
      LinkRelinkAssociate(a);
      LinkCollectAllSubjects(drawing, a);
    }
    // Every link between the two goes (one the collection made again too).
    for (uint16_t l : LinksOf(drawing, graphic, nullptr)) {
      if (AssociateOf(t, l) != aid) continue;
      LinkDelete(drawing, l);
      // The removal is recorded only if the associate still exists, as a normal or a deleted
      // graphic; otherwise undo would have nothing to link to.
      if (a || (drawing->root && GraphicFindByID(drawing->root, aid, GRAPHIC_DELETED)))
        UndoEngineAddLink(drawing, UNDO_LINK_GONE, graphic->id, aid);
    }
  }
}

// The hatch boundary wizard: the drawn pieces of picked graphics (vertex
// graphics, text frames, arcs as chords, block contents) are collected as
// separate chains, joined where they share end points, bridged where a
// graphic links them, closed by their nearest ends and appended to the
// target graphic, one pen-up start per closed chain.
#include <cmath>
#include <cstdint>

#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "modlx/app.h"
#include "modlx/arc.h"
#include "modlx/block.h"
#include "modlx/drawing.h"
#include "modlx/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/hatch_wizard.h"
#include "modlx/heap.h"
#include "modlx/matrix.h"
#include "modlx/records.h"
#include "modlx/regen.h"
#include "modlx/vertex.h"

namespace {

constexpr int32_t kMaxEntries = 999;
constexpr int32_t kMaxVertices = 30000;
constexpr double kTwoPi = 6.283185307179586;
// Chords per radian (60 / pi, so that no chord spans more than 3 degrees).
constexpr double kChordsPerRadian = 19.098593171027442;
constexpr double kAngleTolerance = 1e-7;
// The flags of every boundary vertex written to the target.
constexpr uint16_t kBoundaryFlags = 0x10 | 0x20 | 0x40 | 0x80;
constexpr const char* kBrushKind = "QVW25Brush";
// Block insertions nested deeper than this add nothing (cycles).
constexpr int32_t kMaxDepth = 64;

struct PieceEntry {
  GraphicRecord* piece;  // null once merged or output
  VertexRecord* first;
  VertexRecord* last;
  int32_t start_link;  // 0, +k: to entry k's start, -k: to its end
  int32_t end_link;
};

}  // namespace

struct HatchWizardRecord {
  DrawingRecord* drawing;
  GraphicRecord* target;
  int32_t limit;
  int32_t total;          // vertices of the closed-off pieces
  int32_t current_count;  // vertices of the current piece
  GraphicRecord* current;
  VertexRecord* current_last;
  int32_t count;  // entries 1 .. count in use
  int32_t overflow;
  int32_t failed;  // memory ran out while joining or writing the boundary
  PieceEntry entries[kMaxEntries + 1];  // entry 0 unused
};

namespace qv::engine {
namespace {

using Wizard = HatchWizardRecord;

enum End { kStart, kEnd };

VertexRecord* FirstOf(GraphicRecord* g) { return g ? g->first_vertex : nullptr; }
VertexRecord* LastOf(GraphicRecord* g) { return g && g->first_vertex ? g->first_vertex->prev : nullptr; }

void Refresh(PieceEntry* e) {
  e->first = FirstOf(e->piece);
  e->last = LastOf(e->piece);
}

int32_t& LinkOf(PieceEntry* e, End end) { return end == kStart ? e->start_link : e->end_link; }

// The signed name of entry k's end as a link value.
int32_t Name(int32_t k, End end) { return end == kStart ? k : -k; }

bool Valid(const Wizard* w, int32_t k) { return k >= 1 && k <= w->count && w->entries[k].piece; }

// Clears the partner's link back to entry k's end, and k's own link.
void Unlink(Wizard* w, int32_t k, End end) {
  int32_t& link = LinkOf(&w->entries[k], end);
  if (link) {
    const int32_t p = link > 0 ? link : -link;
    if (p >= 1 && p <= kMaxEntries) {
      int32_t& back = LinkOf(&w->entries[p], link > 0 ? kStart : kEnd);
      if (back == Name(k, end)) back = 0;
    }
  }
  link = 0;
}

void Link(Wizard* w, int32_t i, End ei, int32_t j, End ej) {
  Unlink(w, i, ei);
  Unlink(w, j, ej);
  LinkOf(&w->entries[i], ei) = Name(j, ej);
  LinkOf(&w->entries[j], ej) = Name(i, ei);
}

void FreeEntry(Wizard* w, int32_t k) {
  PieceEntry& e = w->entries[k];
  GraphicDispose(&e.piece);
  e = PieceEntry{};
  while (w->count > 0 && !w->entries[w->count].piece) --w->count;
}

// --- feeding -------------------------------------------------------------------

void CloseOff(Wizard* w) {
  if (!w->current) return;
  const int32_t k = w->count;
  PieceEntry& e = w->entries[k];
  e.last = w->current_last;
  w->total += w->current_count;
  if (w->current_count < 2) {
    if (k > 1 && w->entries[k - 1].end_link == k) w->entries[k - 1].end_link = 0;
    GraphicDispose(&e.piece);
    e = PieceEntry{};
    w->count = k - 1;
  }
  w->current = nullptr;
  w->current_last = nullptr;
  w->current_count = 0;
}

// Starts a piece with the vertex and registers it; linked to the previous
// entry when `linked`.
void StartPiece(Wizard* w, const VertexRecord& v, bool linked) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  VertexRecord* added = g ? GraphicVertexAdd(g, &v) : nullptr;
  if (!added || w->count + 1 >= kMaxEntries + 1 || w->total > kMaxVertices) {
    if (!added) MODLXSetResult(1);
    GraphicDispose(&g);
    w->overflow = 1;
    w->current = nullptr;
    return;
  }
  const int32_t k = ++w->count;
  PieceEntry& e = w->entries[k];
  e = PieceEntry{g, added, added, 0, 0};
  if (linked && k > 1) {
    w->entries[k - 1].end_link = k;
    e.start_link = -(k - 1);
  }
  w->current = g;
  w->current_last = added;
  w->current_count = 1;
}

void Feed(Wizard* w, const VertexRecord& v) {
  if (w->overflow || w->count > kMaxEntries) return;
  if (!w->current) {
    StartPiece(w, v, false);
    return;
  }
  if (v.flags & VERTEX_PEN_DOWN) {
    if (VertexRecord* added = GraphicVertexAdd(w->current, &v)) {
      w->current_last = added;
      ++w->current_count;
    } else {
      MODLXSetResult(1);
      w->overflow = 1;
    }
    return;
  }
  if (w->current_count == 1) {
    VertexSet(w->current_last, v.x, v.y, v.z);
    return;
  }
  CloseOff(w);
  StartPiece(w, v, true);
}

void FeedPoint(Wizard* w, const Matrix* m, const VertexRecord* source) {
  const Point3 p = TransformPoint(m, source->x, source->y, source->z);
  Feed(w, StackVertex(p.x, p.y, p.z, source->flags));
}

void FeedArc(Wizard* w, GraphicRecord* g, const Matrix* m) {
  VertexRecord centre = StackVertex(0, 0, 0, 0), end_point = StackVertex(0, 0, 0, 0);
  if (!ArcGetXCenterVertex(g, m, &centre) || !ArcGetXEndVertex(g, m, &end_point)) return;
  const double major = ArcGetXMajor(g, m), minor = ArcGetXMinor(g, m);
  const double rotation = ArcGetXRotation(g, m);
  double start = ArcGetXStartAngle(g, m), end = ArcGetXEndAngle(g, m);
  if (ArcGetXFlipped(g, m)) std::swap(start, end);
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(major) || !std::isfinite(minor)) return;
  if (end < start || std::fabs(start - end) <= kAngleTolerance) end += kTwoPi;
  if (end - start > kTwoPi) end = start + kTwoPi;
  double cr = 1, sr = 0;
  if (std::isfinite(rotation) && std::fabs(rotation) > kAngleTolerance) cr = std::cos(rotation), sr = std::sin(rotation);
  const int32_t n = static_cast<int32_t>(std::fabs(end - start) * kChordsPerRadian + 1);
  const double delta = (end - start) / n;
  const double cd = std::cos(delta), sd = std::sin(delta);
  double ca = std::cos(start), sa = std::sin(start);
  for (int32_t i = 0; i <= n && !w->overflow; ++i) {
    const double ex = major * ca, ey = minor * sa;
    Feed(w, StackVertex(centre.x + cr * ex - sr * ey, centre.y + sr * ex + cr * ey, end_point.z, VERTEX_FLAGS_DEFAULT));
    const double next_c = ca * cd - sa * sd;
    sa = sa * cd + ca * sd;
    ca = next_c;
  }
  CloseOff(w);
}

void FeedVertices(Wizard* w, GraphicRecord* g, const Matrix* m) {
  const int32_t before = w->count;
  RingForEach(g->first_vertex, [&](VertexRecord* v) {
    FeedPoint(w, m, v);
    return !w->overflow;
  });
  CloseOff(w);
  if (w->overflow || g->kind != GRAPHIC_KIND_VERTEX || !GraphicGetClosed(g)) return;
  const int32_t first_entry = before + 1, last_entry = w->count;
  if (last_entry < first_entry || !Valid(w, first_entry) || !Valid(w, last_entry)) return;
  PieceEntry& f = w->entries[first_entry];
  PieceEntry& l = w->entries[last_entry];
  if (VertexEqual(f.first, l.last)) return;
  Link(w, last_entry, kEnd, first_entry, kStart);
}

bool IsExistingHatch(GraphicRecord* g) {
  if (!GraphicGetRegenMethod(g) || GraphicGetBrushStyle(g) == 0) return false;
  const bool closed_vertices = g->kind == GRAPHIC_KIND_VERTEX && GraphicGetClosed(g);
  const bool complete_arc = g->kind == GRAPHIC_KIND_ARC && ArcIsComplete(g);
  if (!closed_vertices && !complete_arc) return false;
  AppRecord* app = GraphicGetApp(g);
  if (!app) app = AppGetCurrentApp();
  return app && GraphicGetRegenMethod(g) == RegenMethodFromName(app, kBrushKind);
}

void AddGraphic(Wizard* w, GraphicRecord* g, const Matrix* m, int32_t depth) {
  if (!g || w->overflow || depth > kMaxDepth) return;
  const bool hatch = IsExistingHatch(g);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c && !w->overflow; c = GraphicNext(g, &it, 0, 1)) {
    if (hatch && (prGraphicGetFlags(c) & GRAPHIC_GENERATED)) continue;
    AddGraphic(w, c, m, depth + 1);
  }
  if (w->overflow) return;
  switch (g->kind) {
    case GRAPHIC_KIND_ARC:
      FeedArc(w, g, m);
      break;
    case GRAPHIC_KIND_TEXT:
    case GRAPHIC_KIND_VERTEX:
      FeedVertices(w, g, m);
      break;
    case GRAPHIC_KIND_INSERT: {
      TableRecord* blocks = w->drawing ? BlocksFromDrawing(w->drawing) : nullptr;
      GraphicRecord* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(g)) : nullptr;
      if (!block) break;
      Matrix* own = InsertGetMatrix(g, block);
      Matrix* both = own && m ? MatrixMatrixMultiplyEx(m, own) : nullptr;
      AddGraphic(w, block, both ? both : own ? own : m, depth + 1);
      MatrixDispose(&both);
      MatrixDispose(&own);
      break;
    }
    default:
      break;
  }
}

// --- joining -------------------------------------------------------------------

double Distance2(const VertexRecord* a, const VertexRecord* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

void Append(Wizard* w, GraphicRecord* g, const VertexRecord* v) {
  if (!GraphicVertexAdd(g, v)) w->failed = 1;
}
void Prepend(Wizard* w, GraphicRecord* g, const VertexRecord* v) {
  if (!GraphicVertexInsert(g, nullptr, v)) w->failed = 1;
}

// Joins entry a into entry b where a's end `ea` meets b's end `eb` (the
// points are equal and kept once); a's other end and its link become b's
// new end there.
void Join(Wizard* w, int32_t a, End ea, int32_t b, End eb) {
  PieceEntry& A = w->entries[a];
  PieceEntry& B = w->entries[b];
  Unlink(w, a, ea);
  Unlink(w, b, eb);
  const End far = ea == kStart ? kEnd : kStart;
  const int32_t far_link = LinkOf(&A, far);
  GraphicRecord* ga = A.piece;
  GraphicRecord* gb = B.piece;
  VertexRecord* first = ga->first_vertex;
  if (eb == kEnd) {
    // b followed by a (from its meeting end on).
    if (ea == kStart) {
      for (VertexRecord* v = first->next; v != first; v = v->next) Append(w, gb, v);
    } else {
      for (VertexRecord* v = first->prev->prev; v != first->prev; v = v->prev) Append(w, gb, v);
    }
  } else {
    // a (up to its meeting end) followed by b: insert at b's front in reverse.
    if (ea == kEnd) {
      for (VertexRecord* v = first->prev->prev; v != first->prev; v = v->prev) Prepend(w, gb, v);
    } else {
      for (VertexRecord* v = first->next; v != first; v = v->next) Prepend(w, gb, v);
    }
  }
  Refresh(&B);
  // The far link passes to b's new end at the meeting side.
  LinkOf(&A, far) = 0;
  int32_t& target = LinkOf(&B, eb);
  target = 0;
  if (far_link) {
    const int32_t p = far_link > 0 ? far_link : -far_link;
    const End pe = far_link > 0 ? kStart : kEnd;
    if (p == a) {
      // a's far end named a's meeting end, whose link is gone.
    } else if (p >= 1 && p <= kMaxEntries) {
      int32_t& back = LinkOf(&w->entries[p], pe);
      if (back == Name(a, far)) {
        target = far_link;
        back = Name(b, eb);
      }
    }
  }
  A.start_link = A.end_link = 0;
  FreeEntry(w, a);
}

void Output(Wizard* w, int32_t k) {
  Unlink(w, k, kStart);
  Unlink(w, k, kEnd);
  GraphicRecord* target = w->target;
  GraphicRecord* piece = w->entries[k].piece;
  const bool had_vertices = target && target->first_vertex;
  VertexRecord* last_added = nullptr;
  if (target && piece && piece->first_vertex) {
    VertexRecord* first = piece->first_vertex;
    RingForEach(first, [&](VertexRecord* v) {
      VertexRecord copy = StackVertex(v->x, v->y, v->z, v->flags);
      copy.flags = static_cast<uint16_t>(copy.flags | kBoundaryFlags);
      copy.flags = static_cast<uint16_t>(v == first ? (copy.flags & ~VERTEX_PEN_DOWN) : (copy.flags | VERTEX_PEN_DOWN));
      if (VertexRecord* added = GraphicVertexAdd(target, &copy))
        last_added = added;
      else
        w->failed = 1;
    });
    if (had_vertices && last_added && !VertexEqual(last_added, target->first_vertex)) {
      const VertexRecord* t = target->first_vertex;
      VertexRecord copy = StackVertex(t->x, t->y, t->z, static_cast<uint16_t>(t->flags & ~VERTEX_PEN_DOWN));
      if (!GraphicVertexAdd(target, &copy)) w->failed = 1;
    }
  }
  FreeEntry(w, k);
}

// The join by links of entry i: closes a self-linked chain, or bridges
// the linked end (the start link first unless one is named) to the
// partner that names it back.  False when nothing was done.
bool JoinByLink(Wizard* w, int32_t i, const End* which = nullptr) {
  PieceEntry& e = w->entries[i];
  if (!e.piece) return false;
  if (e.end_link == i && e.start_link == -i) {
    Append(w, e.piece, e.piece->first_vertex);
    Refresh(&e);
    Output(w, i);
    return true;
  }
  const End end = which ? *which : e.start_link ? kStart : kEnd;
  const int32_t link = LinkOf(&e, end);
  if (!link) return false;
  const int32_t k = link > 0 ? link : -link;
  const End ke = link > 0 ? kStart : kEnd;
  if (k == i || !Valid(w, k) || LinkOf(&w->entries[k], ke) != Name(i, end)) return false;
  PieceEntry& p = w->entries[k];
  const VertexRecord* meet = ke == kStart ? p.first : p.last;
  if (end == kStart)
    Prepend(w, e.piece, meet);
  else
    Append(w, e.piece, meet);
  Refresh(&e);
  Join(w, i, end, k, ke);
  return true;
}

void Finish(Wizard* w) {
  // Join by end points.
  for (int32_t i = 1; i <= w->count; ++i) {
    PieceEntry& e = w->entries[i];
    if (!e.piece) continue;
    if (VertexEqual(e.first, e.last)) {
      Output(w, i);
      continue;
    }
    for (int32_t j = i + 1; j <= w->count; ++j) {
      PieceEntry& o = w->entries[j];
      if (!o.piece) continue;
      if (VertexEqual(e.first, o.first)) {
        Join(w, i, kStart, j, kStart);
      } else if (VertexEqual(e.first, o.last)) {
        Join(w, i, kStart, j, kEnd);
      } else if (VertexEqual(e.last, o.first)) {
        Join(w, i, kEnd, j, kStart);
      } else if (VertexEqual(e.last, o.last)) {
        Join(w, i, kEnd, j, kEnd);
      } else {
        continue;
      }
      break;
    }
  }
  // Join by links, until a pass joins nothing (a link passed on to an
  // entry already visited is followed on the next pass).
  int32_t open = 0;
  for (bool joined = true; joined;) {
    joined = false;
    open = 0;
    for (int32_t i = 1; i <= w->count; ++i) {
      if (!w->entries[i].piece) continue;
      if (JoinByLink(w, i))
        joined = true;
      else
        ++open;
    }
  }
  // Close by nearest ends.
  for (int32_t round = 0; round < open; ++round) {
    double best = 1e38;
    int32_t bi = 0, bj = 0;
    End be = kStart, bf = kStart;
    for (int32_t i = 1; i <= w->count; ++i) {
      PieceEntry& e = w->entries[i];
      if (!e.piece) continue;
      double d = Distance2(e.first, e.last);
      if (d < best) best = d, bi = i, bj = i, be = kStart, bf = kEnd;
      for (int32_t j = i + 1; j <= w->count; ++j) {
        PieceEntry& o = w->entries[j];
        if (!o.piece) continue;
        const struct {
          const VertexRecord* p;
          End pe;
          const VertexRecord* q;
          End qe;
        } pairs[4] = {{e.first, kStart, o.last, kEnd},
                      {e.first, kStart, o.first, kStart},
                      {e.last, kEnd, o.last, kEnd},
                      {e.last, kEnd, o.first, kStart}};
        for (const auto& c : pairs) {
          d = Distance2(c.p, c.q);
          if (d < best) best = d, bi = i, bj = j, be = c.pe, bf = c.qe;
        }
      }
    }
    if (!bi) break;
    if (bi == bj) {
      Unlink(w, bi, kStart);
      Unlink(w, bi, kEnd);
      w->entries[bi].start_link = -bi;
      w->entries[bi].end_link = bi;
    } else {
      Link(w, bi, be, bj, bf);
    }
    JoinByLink(w, bi, &be);
  }
}

void FreeAll(Wizard* w) {
  if (w->current && (w->count < 1 || w->entries[w->count].piece != w->current)) GraphicDispose(&w->current);
  const int32_t n = w->count < kMaxEntries ? w->count : kMaxEntries;
  for (int32_t k = 1; k <= n; ++k) GraphicDispose(&w->entries[k].piece);
  MODLXDisposeEx(w);
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API HatchWizardRecord* MODLX_CALL HatchWizardNew(GraphicRecord* target, DrawingRecord* drawing,
                                                       int32_t limit) {
  auto* w = static_cast<HatchWizardRecord*>(MODLXNewEx(static_cast<int32_t>(sizeof(HatchWizardRecord))));
  if (!w) {
    MODLXSetResult(1);
    return nullptr;
  }
  w->target = target;
  w->drawing = drawing;
  w->limit = limit;
  return w;
}

MODLX_API void MODLX_CALL HatchWizardAddGraphic(HatchWizardRecord* wizard, GraphicRecord* graphic,
                                                const Matrix* matrix) {
  if (!wizard || wizard->overflow) return;
  AddGraphic(wizard, graphic, matrix, 0);
}

MODLX_API void MODLX_CALL HatchWizardFinish(HatchWizardRecord** wizard) {
  if (!wizard || !*wizard) return;
  HatchWizardRecord* w = *wizard;
  *wizard = nullptr;
  CloseOff(w);
  if (!w->overflow) {
    GraphicRecord* target = w->target;
    const int32_t kept = target ? target->vertex_count : 0;
    Finish(w);
    if (w->failed) {
      // Out of memory on the way: the target keeps only what it had.
      while (target && target->vertex_count > kept && target->first_vertex) {
        VertexRecord* v = target->first_vertex->prev;
        GraphicVertexDelete(target, v);
        VertexDispose(&v);
      }
      MODLXSetResult(1);
    }
  }
  FreeAll(w);
}

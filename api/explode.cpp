// Explode: the selected graphics of a drawing broken into simpler ones (a
// group into its members, a polyline into segments or pieces, a hatched
// outline into fill and outline, an insertion into the block's graphics, a
// text into its outline, a mesh into a surface, a surface into polygons),
// each undoable and with progress for long runs.  A graphic's replacements
// are inserted as they are made but recorded only once the graphic is done,
// so a cancelled graphic leaves no trace in any undo record.
#include <cstdint>
#include <vector>

#include "apidraw.h"
#include "explode.h"
#include "progress.h"
#include "scriptfn.h"
#include "selection.h"

namespace cmdlib {
namespace {

constexpr uint32_t kUngroupUndo = 40961;      // "Explode (Ungroup to graphics)"
constexpr uint32_t kSegmentsUndo = 40962;     // "Explode (Multiline to segments)"
constexpr uint32_t kInsertUndo = 40963;       // "Explode (Insert to graphics)"
constexpr uint32_t kTextUndo = 40964;         // "Explode (Text to multiline)"
constexpr uint32_t kDropLinksUndo = 40965;    // "Explode (Drop Association Links)"
constexpr uint32_t kSurfaceUndo = 40966;      // "Explode (Surface to polygons)"
constexpr uint32_t kMeshUndo = 40967;         // "Explode (Mesh to surface)"
constexpr uint32_t kProgressGranularity = 2;  // percent per progress step
// Marks graphics as generated. Explode clears this bit on the copies and outlines it keeps.
constexpr uint32_t kTemporary = GRAPHIC_GENERATED;
constexpr uint32_t kPieceVertexFlags = 0xB0;

// What exploding one graphic came to.
enum class Outcome { kNothing, kReplaced, kCancelled };

// The graphic's own undo record, when it has one (not inside a shared one).
class OwnRecord {
 public:
  // With own false the pointer stays null, so neither the constructor nor the destructor touches
  // the undo engine and the caller's shared record stays open. The explode functions declare this
  // object before their Replacements, so on the way out a discard runs before the record is
  // closed.
  OwnRecord(DrawingRecord* drawing, uint32_t id, bool own) : drawing_(own ? drawing : nullptr) {
    if (drawing_) StartUndo(drawing_, id);
  }
  ~OwnRecord() {
    if (drawing_) UndoEngineEndRecord(drawing_);
  }
  OwnRecord(const OwnRecord&) = delete;
  OwnRecord& operator=(const OwnRecord&) = delete;

 private:
  DrawingRecord* drawing_;
};

// The replacements of one graphic, inserted one after the other behind it
// and selected; recorded when the graphic is complete, removed and freed
// when it is cancelled.
class Replacements {
 public:
  // last_ starts at the exploded graphic itself, so the first replacement goes right behind it.
  Replacements(DrawingRecord* drawing, GraphicRecord* graphic)
      : drawing_(drawing), graphic_(graphic), parent_(GraphicGetParent(graphic)), last_(graphic) {}
  // Any exit without Complete takes the inserted graphics out again. After Complete the list is
  // empty and nothing happens here.
  ~Replacements() { Discard(); }
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;

  // Takes over the graphic until Complete or a discard. Moving last_ along keeps the order of the
  // calls: inserting A, B and C gives graphic, A, B, C. A null graphic is ignored, so a failed
  // copy may be passed in.
  void Insert(GraphicRecord* g, bool select = true) {
    if (!g) return;
    if (select) GraphicSetSelected(g, 1);
    GraphicInsert(parent_, last_, g);
    last_ = g;
    made_.push_back(g);
  }
  bool empty() const { return made_.empty(); }
  // Records every replacement, then the graphic made not normal.
  Outcome Complete(Viewport* viewport, bool invalidate) {
    for (GraphicRecord* g : made_) UndoEngineAddGraphic(drawing_, g);
    // Emptying the list hands the replacements over to the drawing; otherwise the destructor would
    // delete and free them.
    made_.clear();
    if (invalidate) Invalidate(graphic_, viewport);
    // The exploded graphic is not freed. It stays in its parent as not normal and is recorded in
    // that state, which is what lets undo bring it back.
    GraphicSetNormal(graphic_, 0);
    UndoEngineAddGraphic(drawing_, graphic_);
    return Outcome::kReplaced;
  }
  Outcome Cancel() {
    Discard();
    return Outcome::kCancelled;
  }

 private:
  void Discard() {
    // Removal runs backwards, so the graphic inserted last goes first and the one each was placed
    // behind is still there.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      GraphicRecord* g = *it;
      GraphicDelete(parent_, g);
      GraphicDispose(&g);
    }
    made_.clear();
  }

  DrawingRecord* drawing_;
  GraphicRecord* graphic_;
  GraphicRecord* parent_;
  GraphicRecord* last_;
  std::vector<GraphicRecord*> made_;
};

// A progress run over the application's callbacks.
class Progress {
 public:
  // The total should match the number of Step calls the caller will make. The End in the
  // destructor also covers cancelled runs and early returns.
  Progress(DrawingRecord* drawing, uint32_t total, uint32_t text_id) {
    meter_.Setup(DrawingGetApp(drawing), total, kProgressGranularity, text_id);
    meter_.Begin();
  }
  ~Progress() { meter_.End(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // False means the run is to stop; the callers then undo their work on the current graphic and
  // report kCancelled.
  bool Step() { return meter_.Step() != 0; }

 private:
  ProgressMeter meter_;
};

// Collects the vertex pointers up front so that callers can index them and look at neighbours. The
// vertices still belong to the graphic, so the list is good only as long as they are.
std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1)) out.push_back(v);
  return out;
}

bool PenDown(const VertexRecord* v) { return (VertexGetFlags(v) & VERTEX_PEN_DOWN) != 0; }

// The first vertex's pen state is ignored because no line leads to it. A graphic whose later
// vertices are all pen up has no line to explode.
bool PenDownAfterFirst(GraphicRecord* g) {
  uintptr_t it = 0;
  if (!GraphicVertexFirst(g, &it, 0, -1)) return false;
  for (VertexRecord* v = GraphicVertexNext(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
    if (PenDown(v)) return true;
  return false;
}

void OrVertexFlags(VertexRecord* v, uint32_t bits) { prVertexSetFlags(v, VertexGetFlags(v) | bits); }

// Closed when the first and last vertex are equal.
void CloseWhenEndsMeet(GraphicRecord* g) {
  uintptr_t a = 0, b = 0;
  VertexRecord* first = GraphicVertexFirst(g, &a, 0, -1);
  VertexRecord* last = GraphicVertexLast(g, &b, 0, -1);
  // The pointer test keeps a graphic with a single vertex, which is both first and last, from
  // being marked closed.
  if (first && last && first != last && VertexEqual(first, last)) GraphicSetClosed(g, 1);
}

// A copy takes the exploded graphic's layer, pen colour and pen style
// (with width, scale and scale system) where its own are unset.
void InheritUnset(GraphicRecord* copy, GraphicRecord* from) {
  if (GraphicGetLayer(copy) == 0) GraphicSetLayer(copy, GraphicGetLayer(from));
  if (GraphicGetPenColor(copy) == -2) GraphicSetPenColor(copy, GraphicGetPenColor(from));
  // Width, scale and scale system depend on the style: a copy with a pen style of its own keeps
  // all four, even if its width differs from the group's.
  if (GraphicGetPenStyle(copy) == 0) {
    GraphicSetPenStyle(copy, GraphicGetPenStyle(from));
    GraphicSetPenWidth(copy, GraphicGetPenWidth(from));
    GraphicSetPenScale(copy, GraphicGetPenScale(from));
    GraphicSetScaleSystem(copy, GraphicGetScaleSystem(from));
  }
}

// The attributes a mesh's surface and a surface's polygons take over.
void CopyAttributes(GraphicRecord* to, GraphicRecord* from) {
  GraphicSetPenStyle(to, GraphicGetPenStyle(from));
  GraphicSetScaleSystem(to, GraphicGetScaleSystem(from));
  GraphicSetPenScale(to, GraphicGetPenScale(from));
  GraphicSetPenWidth(to, GraphicGetPenWidth(from));
  GraphicSetPenColor(to, GraphicGetPenColor(from));
  GraphicSetBrushWinding(to, GraphicGetBrushWinding(from));
  GraphicSetBrushStyle(to, GraphicGetBrushStyle(from));
  GraphicSetLayer(to, GraphicGetLayer(from));
}

void ClearTemporary(GraphicRecord* g) { prGraphicSetFlags(g, prGraphicGetFlags(g) & ~kTemporary); }

// A new vertex graphic shaped like the template, with its matrix.
GraphicRecord* NewPiece(GraphicRecord* templ) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, templ, 0);
  if (!g) return nullptr;
  // The template may be closed, but a segment or piece cut from it is open until the caller
  // decides otherwise.
  GraphicSetClosed(g, 0);
  if (Matrix* m = GraphicGetMatrix(templ)) GraphicSetMatrix(g, m);
  return g;
}

// Graphics of these kinds get no copy when a group or block is exploded, though they still count
// as a progress step.
bool IsSkippedKind(GraphicRecord* g) {
  const int32_t kind = GraphicGetKind(g);
  return kind == GRAPHIC_KIND_DATA || kind == GRAPHIC_KIND_EED;
}

// --- Vertex graphics ---------------------------------------------------------

Outcome DropSubjectLinks(GraphicRecord* g, DrawingRecord* drawing, bool own) {
  // Removes the links in which the graphic is the subject and leaves the graphic itself as it is.
  // The result is still kReplaced when there were links, so that the callers treat the drawing as
  // changed.
  OwnRecord record(drawing, kDropLinksUndo, own);
  const std::vector<uint16_t> links = LinksOf(drawing, g, nullptr);
  for (uint16_t k : links) {
    if (GraphicRecord* a = DrawingGetGraphicFromID(drawing, LinkGetAssociateID(drawing, k)))
      GraphicSetSelectedByAssoc(a, 0);
    RemoveLink(drawing, k);
  }
  return links.empty() ? Outcome::kNothing : Outcome::kReplaced;
}

// The links of an associate whose attach vertices meet the subject.
Outcome DropAssociateLinks(GraphicRecord* g, DrawingRecord* drawing, bool own) {
  OwnRecord record(drawing, kDropLinksUndo, own);
  const std::vector<uint16_t> links = LinksOf(drawing, nullptr, g);
  std::vector<VertexRecord*> attach;
  for (VertexRecord* v : VerticesOf(g))
    if (VertexGetFlags(v) & 0x40) attach.push_back(v);
  bool dropped = false;
  for (uint16_t k : links) {
    GraphicRecord* s = DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, k));
    // A link whose subject cannot be found is left in place.
    if (!s) continue;
    // Any vertex of a text can meet an attach vertex, while other subjects take part only with
    // vertices that carry the 0x20 flag.
    const bool any_vertex = GraphicGetKind(s) == GRAPHIC_KIND_TEXT;
    bool meets = false;
    for (VertexRecord* sv : VerticesOf(s)) {
      if (!any_vertex && !(VertexGetFlags(sv) & 0x20)) continue;
      for (VertexRecord* a : attach)
        if (VertexEqual(a, sv)) meets = true;
    }
    if (meets) {
      RemoveLink(drawing, k);
      dropped = true;
    }
  }
  return dropped ? Outcome::kReplaced : Outcome::kNothing;
}

Outcome ExplodeGroup(GraphicRecord* group, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kUngroupUndo, own);
  // Counts with the same mask as the loop over the children, which steps once per child whether or
  // not it is copied, so the steps add up to the total.
  const int32_t count = GraphicCount(group, 0, kMaskNormal);
  Progress progress(drawing, static_cast<uint32_t>(count), kUngroupUndo);
  Replacements made(drawing, group);
  Matrix* group_matrix = GraphicGetMatrix(group);
  for (GraphicRecord* child : ChildrenOf(group, kMaskNormal)) {
    if (!IsSkippedKind(child)) {
      if (GraphicRecord* copy = GraphicCopyEx(child, nullptr, 0, 7)) {
        if (group_matrix) {
          Matrix* own_matrix = GraphicGetMatrix(copy);
          // A child's matrix works inside the group's, so the copy gets group times own. A child
          // without a matrix gets the group's alone. Without this step the copies would lose the
          // group's transformation once they stand outside it.
          Matrix* combined = own_matrix ? MatrixMatrixMultiplyEx(group_matrix, own_matrix) : nullptr;
          GraphicSetMatrix(copy, combined ? combined : group_matrix);
          MatrixDispose(&combined);
          // The extents copied from the child were worked out without the group's matrix.
          GraphicSetExtentsDirty(copy, 1);
        }
        const bool has_children = GraphicCount(copy, 0, kMaskNormal) > 0;
        if (prGraphicGetFlags(copy) & kTemporary) {
          ClearTemporary(copy);
          if (!has_children) {
            const std::vector<VertexRecord*> v = VerticesOf(copy);
            if (GraphicGetKind(copy) == GRAPHIC_KIND_VERTEX) {
              for (VertexRecord* x : v) OrVertexFlags(x, 0xF0);
            } else if (GraphicGetKind(copy) == GRAPHIC_KIND_TEXT) {
              for (size_t i = 0; i < v.size(); ++i)
                prVertexSetSomeFlags(v[i], i == 0 ? 0xA0 : 0x50, 0xF0);
            }
          }
        }
        InheritUnset(copy, group);
        // Texts and nested groups are kept as they are. Any other copy needs a pen-down vertex
        // after its first, or it is freed here, before Replacements has taken it over.
        if (GraphicGetKind(copy) == GRAPHIC_KIND_TEXT || has_children) {
          made.Insert(copy);
        } else if (PenDownAfterFirst(copy)) {
          CloseWhenEndsMeet(copy);
          made.Insert(copy);
        } else {
          GraphicDispose(&copy);
        }
      }
    }
    if (!progress.Step()) return made.Cancel();
  }
  // The group's own outline, when it has one, as a graphic of its own.
  bool outline = false;
  // Unlike PenDownAfterFirst, this test counts the first vertex too.
  for (VertexRecord* v : VerticesOf(group)) outline = outline || PenDown(v);
  if (outline) {
    if (GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, group, 0)) {
      GraphicSetID(g, GraphicGetID(group));
      GraphicSetBrushStyle(g, 0);
      GraphicSetClosed(g, 0);
      for (VertexRecord* v : VerticesOf(group))
        if (VertexRecord* added = GraphicVertexAdd(g, v)) OrVertexFlags(added, kPieceVertexFlags);
      CloseWhenEndsMeet(g);
      made.Insert(g);
    }
  }
  // The group keeps its selection, so that undo gives it back selected.
  return made.Complete(viewport, false);
}

Outcome ExplodeHatched(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kUngroupUndo, own);
  Replacements made(drawing, g);
  GraphicRecord* fill = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, g, 0);
  GraphicRecord* outline = fill ? GraphicCopyEx(g, nullptr, 0, 7) : nullptr;
  // Both graphics are needed. If the copy fails the fill is freed, and the hatched graphic stays
  // untouched because nothing has been inserted yet.
  if (!outline) {
    GraphicDispose(&fill);
    return Outcome::kNothing;
  }
  // Clearing pen down on the fill's vertices leaves its border undrawn; the border comes from the
  // outline copy, whose brush style is set to 0 below.
  for (VertexRecord* v : VerticesOf(g))
    if (VertexRecord* added = GraphicVertexAdd(fill, v)) prVertexSetFlags(added, VertexGetFlags(added) & ~VERTEX_PEN_DOWN);
  GraphicSetClosed(fill, GraphicGetClosed(g));
  if (Matrix* m = GraphicGetMatrix(g)) GraphicSetMatrix(fill, m);
  GraphicSetPenStyle(fill, DrawingGetHatchStyle(drawing));
  GraphicSetBrushStyle(outline, 0);
  // The fill is selected only if the hatched graphic was, while the outline is selected in any
  // case.
  made.Insert(fill, GraphicGetSelected(g) != 0);
  made.Insert(outline);
  return made.Complete(viewport, false);
}

// The runs of a polyline with pen-up vertices: a piece opens at a pen-up
// vertex and takes the pen-down vertices after it.  With exactly one pen-up
// vertex away from the start the walk begins there and wraps, so that on a
// closed path the run across the end is one piece.
std::vector<std::vector<VertexRecord*>> PolylinePieces(const std::vector<VertexRecord*>& v) {
  const size_t n = v.size();
  std::vector<size_t> up;
  // The first vertex counts as pen down.
  for (size_t i = 1; i < n; ++i)
    if (!PenDown(v[i])) up.push_back(i);
  // Take five vertices with only number 2 pen up and away from vertex 0. The walk is 2, 3, 4, 0,
  // 1. If 4 and 0 are equal, the result is one piece 2, 3, 4, 1; if not, it is 2, 3, 4 and 0, 1.
  const bool wrap = up.size() == 1 && !VertexEqual(v[up[0]], v[0]);
  const size_t start = wrap ? up[0] : 0;
  std::vector<std::vector<VertexRecord*>> pieces;
  std::vector<VertexRecord*> piece;
  auto end_piece = [&]() {
    // A piece with fewer than two vertices has no line and is dropped. With vertices 2 and 4 of
    // five pen up, the pieces are 0, 1 and 2, 3, and the lone 4 disappears.
    if (piece.size() >= 2) pieces.push_back(piece);
    piece.clear();
  };
  for (size_t step = 0; step < n; ++step) {
    const size_t i = (start + step) % n;
    // On a wrapped walk, reaching vertex 0 means crossing from the end of the path to its start.
    // Unless the two points are equal no line joins them, so the piece ends here.
    if (wrap && step > 0 && i == 0 && !VertexEqual(v[n - 1], v[0])) end_piece();
    // Vertex 0 counts as pen down whatever its flag says, as it does in the search above.
    if (i != 0 && !PenDown(v[i])) {
      end_piece();
      piece.push_back(v[i]);
    } else if (piece.empty() || !VertexEqual(piece.back(), v[i])) {
      piece.push_back(v[i]);
    }
    if (!wrap && step + 1 == n) break;
  }
  end_piece();
  return pieces;
}

Outcome ExplodePolyline(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kSegmentsUndo, own);
  const std::vector<VertexRecord*> v = VerticesOf(g);
  Progress progress(drawing, static_cast<uint32_t>(v.size()), kUngroupUndo);
  Replacements made(drawing, g);
  bool all_down = true;
  for (size_t i = 1; i < v.size(); ++i) all_down = all_down && PenDown(v[i]);
  if (all_down) {
    // A line of n vertices has n - 1 segments but a progress total of n; this step makes up the
    // difference. With four vertices it is one step here and three in the loop.
    if (!v.empty() && !progress.Step()) return made.Cancel();
    for (size_t i = 1; i < v.size(); ++i) {
      if (GraphicRecord* s = NewPiece(g)) {
        // Each segment gets its own pair of vertices, so inner points of the polyline occur twice:
        // vertices 0, 1, 2 give the segments 0-1 and 1-2.
        for (VertexRecord* end : {v[i - 1], v[i]})
          if (VertexRecord* added = GraphicVertexAdd(s, end)) OrVertexFlags(added, kPieceVertexFlags);
        made.Insert(s);
      }
      if (!progress.Step()) return made.Cancel();
    }
  } else {
    for (const std::vector<VertexRecord*>& piece : PolylinePieces(v)) {
      if (GraphicRecord* p = NewPiece(g)) {
        for (VertexRecord* x : piece)
          if (VertexRecord* added = GraphicVertexAdd(p, x)) OrVertexFlags(added, kPieceVertexFlags);
        if (VertexEqual(piece.back(), v[0])) GraphicSetClosed(p, 1);
        made.Insert(p);
      }
      // Steps once per vertex rather than per piece, because the total was given in vertices.
      for (size_t k = 0; k < piece.size(); ++k)
        if (!progress.Step()) return made.Cancel();
    }
  }
  // A graphic with fewer than two vertices, or whose pieces were all too short, ends here and
  // stays normal.
  if (made.empty()) return Outcome::kNothing;
  return made.Complete(viewport, false);
}

Outcome ExplodeVertexGraphic(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  // The order of the tests matters. A linked graphic only loses links in this pass and needs
  // another explode to be broken up. Children are tested before the brush, so a hatched group is
  // taken apart as a group. What remains is treated as a polyline.
  const uint32_t flags = prGraphicGetFlags(g);
  if (flags & GRAPHIC_LINK_SUBJECT) return DropSubjectLinks(g, drawing, own);
  if (flags & GRAPHIC_LINK_ASSOCIATE) return DropAssociateLinks(g, drawing, own);
  if (GraphicCount(g, 0, kMaskNormal) > 0) return ExplodeGroup(g, drawing, viewport, own);
  if (GraphicGetBrushStyle(g) != 0) return ExplodeHatched(g, drawing, viewport, own);
  return ExplodePolyline(g, drawing, viewport, own);
}

// --- Insertions, texts, meshes and surfaces ------------------------------------

Outcome ExplodeInsertion(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kInsertUndo, own);
  TableRecord* blocks = BlocksFromDrawing(drawing);
  GraphicRecord* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(g)) : nullptr;
  if (!block) return Outcome::kNothing;
  // This matrix is freed on both ways out below, after the loop and on cancelling.
  Matrix* m = InsertGetMatrix(g, block);
  Progress progress(drawing, static_cast<uint32_t>(GraphicCount(block, 0, kMaskNormal)), kInsertUndo);
  Replacements made(drawing, g);
  for (GraphicRecord* child : ChildrenOf(block, kMaskNormal)) {
    if (!IsSkippedKind(child))
      if (GraphicRecord* copy = GraphicCopyEx(child, m, 0, 13)) {
        ClearTemporary(copy);
        InheritUnset(copy, g);
        made.Insert(copy);
      }
    if (!progress.Step()) {
      MatrixDispose(&m);
      return made.Cancel();
    }
  }
  MatrixDispose(&m);
  return made.Complete(viewport, false);
}

Outcome ExplodeText(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kTextUndo, own);
  // A text without outline (an empty one) stays as it is.
  GraphicRecord* outline = TextOutLine(g, viewport);
  // An outline may hold vertices of its own or child graphics; it counts as empty only when it has
  // neither.
  if (outline && GraphicVertexCount(outline, 0, -1) == 0 && GraphicCount(outline, 0, -1) == 0)
    GraphicDispose(&outline);
  if (!outline) return Outcome::kNothing;
  Replacements made(drawing, g);
  ClearTemporary(outline);
  if (Matrix* m = GraphicGetMatrix(g)) GraphicSetMatrix(outline, m);
  made.Insert(outline);
  return made.Complete(viewport, true);
}

Outcome ExplodeMesh(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  int32_t m = 0, n = 0;
  GraphicGetMeshCounts(g, &m, &n);
  const int32_t closed = GraphicGetClosedFlags(g);
  // Bit 0 closes the mesh in the m direction and bit 1 in the n direction.
  const int32_t closed_m = closed & 1, closed_n = (closed >> 1) & 1;
  const std::vector<VertexRecord*> v = VerticesOf(g);
  // Counts that do not give the vertex count (a damaged file) would name
  // vertices the mesh does not have.
  if (m < 1 || n < 1 || static_cast<int64_t>(m) * n != static_cast<int64_t>(v.size())) return Outcome::kNothing;
  // A closed direction has one more strip of facets, from the last line back to the first. With m
  // = 3, n = 4 and only n closed there are 2 rows and 4 columns, so 8 facets.
  const int32_t rows = m - 1 + closed_m, columns = n - 1 + closed_n;
  // This test and the one above come before the undo record is opened, so a mesh that cannot be
  // converted leaves no empty record.
  if (rows < 1 || columns < 1) return Outcome::kNothing;
  OwnRecord record(drawing, kMeshUndo, own);
  Progress progress(drawing, static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns), kMeshUndo);
  GraphicRecord* surface = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_SURFACE, g, 0);
  FacetRecord* facet = surface ? FacetNewEx(0, 0, 0, 0) : nullptr;
  if (!facet) {
    GraphicDispose(&surface);
    return Outcome::kNothing;
  }
  if (Matrix* matrix = GraphicGetMatrix(g)) GraphicSetMatrix(surface, matrix);
  ClearTemporary(surface);
  CopyAttributes(surface, g);
  for (VertexRecord* x : v) GraphicVertexAdd(surface, x);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      // Vertices are numbered row by row from 0, and the remainders wrap a closed direction. With
      // m = 3, n = 4 and n closed, the facet at i = 1, j = 3 gets the corners 7, 4, 8, 11.
      const int32_t below = ((i + 1) % m) * n;
      FacetSet(facet, i * n + j, i * n + (j + 1) % n, below + (j + 1) % n, below + j);
      GraphicFacetAdd(surface, facet);
      if (!progress.Step()) {
        FacetDispose(&facet);
        // The surface is not in the drawing yet and Replacements does not know of it, so
        // cancelling has to free it here along with the facet.
        GraphicDispose(&surface);
        return Outcome::kCancelled;
      }
    }
  FacetDispose(&facet);
  Replacements made(drawing, g);
  made.Insert(surface);
  return made.Complete(viewport, true);
}

Outcome ExplodeSurface(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  OwnRecord record(drawing, kSurfaceUndo, own);
  Progress progress(drawing, static_cast<uint32_t>(SurfaceFacetCount(g, 0)), kSurfaceUndo);
  Replacements made(drawing, g);
  std::vector<FacetRecord*> facets;
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) facets.push_back(f);
  for (FacetRecord* f : facets) {
    if (GraphicRecord* p = NewPiece(g)) {
      CopyAttributes(p, g);
      VertexRecord* first = nullptr;
      for (int32_t corner = 0; corner < 4; ++corner) {
        // A facet may use fewer than four corners: a negative index, or one without a vertex, is
        // left out. Indices 0, 1, 2, -1 give a triangle.
        const int32_t index = FacetGetIndex(f, corner);
        VertexRecord* x = index >= 0 ? GraphicGetVertexOfIndex(g, index) : nullptr;
        if (!x) continue;
        if (VertexRecord* added = GraphicVertexAdd(p, x)) {
          OrVertexFlags(added, VERTEX_PEN_DOWN);
          if (!first) first = added;
        }
      }
      // Repeats the first corner at the end so that the last side is there as a segment too; a
      // triangle ends up with four vertices.
      if (first) GraphicVertexAdd(p, first);
      GraphicSetClosed(p, 1);
      made.Insert(p);
    }
    if (!progress.Step()) return made.Cancel();
  }
  return made.Complete(viewport, true);
}

Outcome Explode(GraphicRecord* g, DrawingRecord* drawing, Viewport* viewport, bool own) {
  // Tested here as well as in CanExplode, because ExplodeGraphic comes here without asking
  // CanExplode.
  if (!Changeable(g)) return Outcome::kNothing;
  switch (GraphicGetKind(g)) {
    case GRAPHIC_KIND_VERTEX: return ExplodeVertexGraphic(g, drawing, viewport, own);
    case GRAPHIC_KIND_INSERT: return ExplodeInsertion(g, drawing, viewport, own);
    case GRAPHIC_KIND_TEXT: return ExplodeText(g, drawing, viewport, own);
    case GRAPHIC_KIND_MESH: return ExplodeMesh(g, drawing, viewport, own);
    case GRAPHIC_KIND_SURFACE: return ExplodeSurface(g, drawing, viewport, own);
    default: return Outcome::kNothing;
  }
}

}  // namespace

// A quick test without side effects. A yes does not promise a result: a text without an outline or
// a mesh with counts that do not fit passes here, and Explode still returns kNothing.
int32_t CanExplode(GraphicRecord* g) {
  if (!Changeable(g)) return 0;
  switch (GraphicGetKind(g)) {
    case GRAPHIC_KIND_VERTEX: return GraphicCount(g, 0, -1) > 0 || PenDownAfterFirst(g) ? 1 : 0;
    case GRAPHIC_KIND_INSERT:
    case GRAPHIC_KIND_MESH:
    case GRAPHIC_KIND_SURFACE:
    case GRAPHIC_KIND_TEXT: return 1;
    default: return 0;
  }
}

// The second graphic is not used. A result of 0 covers both a cancelled run and a graphic with
// nothing to explode, so callers cannot tell them apart.
int32_t ExplodeGraphic(GraphicRecord* g, GraphicRecord*, DrawingRecord* drawing, Viewport* viewport, int32_t own) {
  return Explode(g, drawing, viewport, own != 0) == Outcome::kReplaced ? 1 : 0;
}

int32_t ExplodeSelectionInRoot(GraphicRecord* root, DrawingRecord* drawing, Viewport* viewport) {
  if (!root) return 0;
  // With more than one graphic selected, a single record spans the whole run and the graphics open
  // none of their own, so one undo takes everything back. The count includes selected graphics
  // that turn out not to be explodable.
  const bool shared = GraphicCount(root, 0, kMaskSelected) > 1;
  if (shared) StartUndo(drawing, kUngroupUndo);
  int32_t result = 0;
  uintptr_t it = 0;
  GraphicRecord* next = GraphicFirst(root, &it, 0, kMaskSelected);
  while (GraphicRecord* g = next) {
    // The next graphic is fetched before this one is exploded. The replacements are inserted right
    // behind it and selected, so a later fetch would find them and explode them again.
    next = GraphicNext(root, &it, 0, kMaskSelected);
    if (!CanExplode(g)) continue;
    const Outcome outcome = Explode(g, drawing, viewport, !shared);
    if (outcome == Outcome::kReplaced) result = 1;
    // Cancelling ends the whole run but keeps what is finished. With three graphics and a cancel
    // in the second, the first stays exploded, the second is put back, the third is not touched,
    // and the result is 1.
    if (outcome == Outcome::kCancelled) break;
  }
  if (shared) UndoEngineEndRecord(drawing);
  return result;
}

// One read-only graphic in the selection rules out the whole command. Whether anything selected
// can be exploded is left to HasExplodableSelection.
int32_t CanExplodeSelection(DrawingRecord* drawing) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  return root && !HasReadOnlySelection(root, kMaskSelected) && GraphicCount(root, 0, kMaskSelected) > 0 ? 1 : 0;
}

int32_t HasExplodableSelection(GraphicRecord* root) {
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kMaskSelected); g; g = GraphicNext(root, &it, 0, kMaskSelected))
    if (CanExplode(g)) return 1;
  return 0;
}

}  // namespace cmdlib

using namespace cmdlib;

// Returns 1 whatever happened; a change shows only in the drawing's modified flag. The read-only
// test is left to the caller, as DwgExplode does through CanExplodeSelection. A null drawing gives
// a null root, which ends the run before the drawing is used.
CMDLIB_API int32_t CMDLIB_CALL SelectionExplode(DrawingRecord* drawing, Viewport* viewport) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (ExplodeSelectionInRoot(drawing ? DrawingGetRootGraphic(drawing) : nullptr, drawing, viewport))
    DrawingSetModified(drawing, 1);
  SetCursor(previous);
  return 1;
}

CMDLIB_API HRESULT CMDLIB_CALL DwgExplode(const DwgContext*, ApiErrorRecord* error) {
  DrawingRecord* drawing = ActiveDrawing();
  if (!drawing) return ReportFailure(error, 1, kMsgNoActiveDrawing);
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  // The order counts: CanExplodeSelection also establishes that there is a root for
  // HasExplodableSelection to walk. A selection with nothing to explode is not an error and
  // returns 0 like a successful run.
  if (CanExplodeSelection(drawing) && HasExplodableSelection(root)) {
    SelectionExplode(drawing, DrawingGetActiveViewport(drawing));
    AskHostRefresh(1);
  }
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWExplode() {
  // Clears the global error record first, so that what it holds afterwards comes from this call.
  QVWClearError();
  return DwgExplode(nullptr, &GlobalError());
}

// Blocks (named graphic trees of a drawing's blocks table) and block
// insertions (kind-17 graphics placing a block through four vertices), and
// the search for uses of a block.
#include "core/block.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/metrics.h"
#include "core/record_header.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/block.h"
#include "modlx/extents.h"
#include "modlx/heap.h"
#include "modlx/matrix.h"
#include "modlx/table.h"
#include "modlx/vertex.h"
#include "render/draw.h"

namespace qv::engine {
namespace {

// The innermost mark of the walks under way (each mark links the one
// outside it).
BlockWalkMark* g_innermost_mark = nullptr;

// The struct is laid directly over the graphic's data block, so growing it past 32 bytes must stop
// the build.
static_assert(sizeof(BlockInsertData) <= 32, "fits the insertion's kind data block");

constexpr uint16_t kBaseVertexKeep = 0x2;

// The gate for the insertion's kind data: null for a null graphic, another kind, or a data block
// that is absent or too short. The insertion functions below rely on this test instead of checking
// the kind themselves.
BlockInsertData* Data(GraphicRecord* g) {
  if (!g || g->kind != GRAPHIC_KIND_INSERT || !g->data ||
      g->data_length < static_cast<int32_t>(sizeof(BlockInsertData)))
    return nullptr;
  return static_cast<BlockInsertData*>(g->data);
}

// The drawing that owns a table (null when its owner is something else).
DrawingRecord* OwnerDrawing(TableRecord* table) {
  auto* h = static_cast<RecordHeader*>(TableGetOwner(table));
  return h && h->tag == kTagDrawing ? reinterpret_cast<DrawingRecord*>(h) : nullptr;
}

// A table whose owner is not a drawing is legal; its graphics are then simply left unattached.
void AttachToOwner(TableRecord* table, GraphicRecord* g) {
  if (g) {
    if (DrawingRecord* d = OwnerDrawing(table)) GraphicAttach(g, d);
  }
}

// Does one lookup and has no guard against blocks that insert themselves; a walk that descends
// into the result needs a BlockWalkMark, as in InsertBox.
GraphicRecord* InsertedGraphic(GraphicRecord* insertion) {
  BlockInsertData* data = Data(insertion);
  return data ? BlockGetGraphic(data->table, data->block_id) : nullptr;
}

bool InsertBox(GraphicRecord* insertion, Extents* box) {
  // The mark must outlive the extents call below, which can come back here for nested insertions.
  // If block A holds an insertion of A, the inner call finds A marked, gets no block and returns
  // false, so the recursion ends.
  BlockWalkMark mark(BlockWalk::kExtents, InsertedGraphic(insertion));
  GraphicRecord* block = mark.block();
  if (!block) return false;
  Matrix* m = InsertGetMatrix(insertion, block);
  if (!m) return false;
  int32_t valid = GraphicGetExtentsExSel(block, m, GRAPHIC_NORMAL, box, 0);
  MatrixDispose(&m);
  return valid != 0;
}

bool InsertMetrics(GraphicRecord* insertion, metrics::Report& report) {
  BlockInsertData* data = Data(insertion);
  if (!data || !data->table || !GraphicGetDrawing(insertion)) return false;
  report.Caption(metrics::kBlockInsertion);
  if (report.Detailed()) {
    char name[128] = "";
    TableEntryGetName(data->table, data->block_id, name, sizeof name);
    report.Field(metrics::kName);
    report.Name(name);
  }
  return true;
}

// A use of the block in the graphic's tree: an insertion of it, or of a
// block whose graphic holds a use.  Each block's graphic is searched once.
bool UsedInTree(GraphicRecord* g, TableRecord* table, uint16_t id, int32_t mask,
                std::unordered_set<GraphicRecord*>& visited) {
  // The set both ends cycles and saves repeated searches. Returning false for a graphic seen
  // before is right because a use found there would already have ended the whole search.
  if (!g || !visited.insert(g).second) return false;
  if (BlockInsertData* data = Data(g)) {
    // Ids are only meaningful within their table, so both must match.
    if (data->table == table && data->block_id == id) return true;
    if (UsedInTree(BlockGetGraphic(data->table, data->block_id), table, id, mask, visited)) return true;
  }
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, mask); c; c = GraphicNext(g, &it, 0, mask))
    if (UsedInTree(c, table, id, mask, visited)) return true;
  return false;
}

}  // namespace

BlockWalkMark::BlockWalkMark(BlockWalk walk, GraphicRecord* block)
    : walk_(walk), block_(block), outer_(g_innermost_mark) {
  if (!block_) return;
  // Looks through all enclosing marks, not just the nearest: in A inserting B inserting A, the
  // second A is found two marks out. Marks of another kind of walk do not count.
  for (const BlockWalkMark* m = outer_; m; m = m->outer_)
    if (m->marked_ && m->walk_ == walk_ && m->block_ == block_) {
      block_ = nullptr;
      return;
    }
  // Only a mark that really guards a block joins the chain; the destructor tests this flag so that
  // an empty or refused mark leaves the chain alone.
  marked_ = true;
  g_innermost_mark = this;
}

BlockWalkMark::~BlockWalkMark() {
  // Restoring the outer mark is right only if marks end in the reverse order of their making, so
  // keep them as local variables.
  if (marked_) g_innermost_mark = outer_;
}

void InstallBlockSeams() {
  // Each group of seams is read, changed and written back, so that entries installed by others
  // survive.
  GraphicKindSeams kinds = KindSeams();
  kinds.insert_box = &InsertBox;
  kinds.insert_block_graphic = &InsertedGraphic;
  SetGraphicKindSeams(kinds);
  DrawingLifecycleHooks hooks = GetDrawingLifecycleHooks();
  // The hook receives the table by value, so BlocksDispose clears only the lambda's own pointer;
  // the holder's pointer still has to be reset by its owner.
  hooks.blocks_dispose = [](TableRecord* table) { BlocksDispose(&table); };
  SetDrawingLifecycleHooks(hooks);
  metrics::MetricsSeams m = metrics::GetMetricsSeams();
  m.insert = &InsertMetrics;
  metrics::SetMetricsSeams(m);
  // The redraw draws an insertion's block through its insertion matrix.
  RenderSeams render = GetRenderSeams();
  render.insert_block = &InsertedGraphic;
  render.insert_matrix = [](GraphicRecord* insertion) { return InsertGetMatrix(insertion, InsertedGraphic(insertion)); };
  SetRenderSeams(render);
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API uint16_t MODLX_CALL BlocksFindBlock(TableRecord* table, const char* name) {
  if (!table || !name) return 0;
  uintptr_t it = 0;
  return TableEntryGetIDFirst(table, &it, name);
}

// A name already in the table keeps its id and gets the new graphic, so insertions that refer to
// the id now show the new content.
MODLX_API uint16_t MODLX_CALL BlocksAddBlock(TableRecord* table, const char* name, GraphicRecord* graphic) {
  if (!table) return 0;
  uint16_t id = BlocksFindBlock(table, name);
  if (id) {
    GraphicRecord* old = BlockGetGraphic(table, id);
    // Adding the same graphic again must not dispose of it, since it is stored once more just
    // below.
    if (old != graphic) GraphicDispose(&old);
    BlockSetGraphic(table, id, graphic);
    return id;
  }
  id = TableEntryNew(table, name, reinterpret_cast<intptr_t>(graphic));
  // When no entry could be made the graphic is not attached to the drawing, and 0 is returned.
  if (id) AttachToOwner(table, graphic);
  return id;
}

MODLX_API int32_t MODLX_CALL BlocksDispose(TableRecord** table) {
  if (!table || !*table) return 1;
  TableRecord* t = *table;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
    auto* g = reinterpret_cast<GraphicRecord*>(TableEntryGetData(t, id));
    GraphicDumpAll(&g);
    // Clears the entry at once, so that no entry holds a freed graphic when the table itself is
    // disposed of.
    TableEntrySetData(t, id, 0);
  }
  TableDispose(&t);
  *table = nullptr;
  return 1;
}

MODLX_API GraphicRecord* MODLX_CALL BlockGetGraphic(TableRecord* table, uint16_t id) {
  if (!table || !id) return nullptr;
  return reinterpret_cast<GraphicRecord*>(TableEntryGetData(table, id));
}

// The graphic stored before is not freed here; a caller replacing one must deal with it first, as
// BlocksAddBlock does.
MODLX_API void MODLX_CALL BlockSetGraphic(TableRecord* table, uint16_t id, GraphicRecord* graphic) {
  if (!table || !id) return;
  if (TableEntrySetData(table, id, reinterpret_cast<intptr_t>(graphic))) AttachToOwner(table, graphic);
}

// The base point is the first vertex of the block's graphic. The result is that vertex itself, not
// a copy, so changing it moves the base point.
MODLX_API VertexRecord* MODLX_CALL BlockGetBasePoint(TableRecord* table, uint16_t id) {
  GraphicRecord* g = BlockGetGraphic(table, id);
  return g ? g->first_vertex : nullptr;
}

MODLX_API void MODLX_CALL BlockSetBasePoint(TableRecord* table, uint16_t id, const VertexRecord* point) {
  GraphicRecord* g = BlockGetGraphic(table, id);
  if (!g || !point) return;
  VertexRecord* base = g->first_vertex;
  // An existing base vertex is moved in place, which keeps its position at the head of the vertex
  // ring; a vertex is added only when the graphic has none.
  if (base)
    VertexSet(base, point->x, point->y, point->z);
  else
    base = GraphicVertexAdd(g, point);
  if (base) base->flags &= kBaseVertexKeep;
}

MODLX_API void MODLX_CALL BlockSetLayer(TableRecord* table, uint16_t id, uint16_t layer) {
  if (GraphicRecord* g = BlockGetGraphic(table, id)) g->layer = layer;
}

// Removes the entry only; the graphic lives on, for a caller that still holds it. BlockDispose
// frees both.
MODLX_API int32_t MODLX_CALL BlockDelete(TableRecord* table, uint16_t id) {
  return table && id ? TableEntryDelete(table, id) : 0;
}

MODLX_API int32_t MODLX_CALL BlockDispose(TableRecord* table, uint16_t id) {
  GraphicRecord* g = BlockGetGraphic(table, id);
  if (g) {
    GraphicDispose(&g);
    // The entry is cleared before it is deleted, so it holds no freed graphic even if the deletion
    // fails.
    TableEntrySetData(table, id, 0);
  }
  return BlockDelete(table, id);
}

// Placement is stored as four vertices: the origin, then the tips of the three axes. They are
// appended, while InsertGetMatrix reads the first four, so the insertion must have no vertices
// beforehand.
MODLX_API int32_t MODLX_CALL InsertSetData(GraphicRecord* insertion, TableRecord* table, uint16_t id,
                                           const Matrix* matrix) {
  BlockInsertData* data = Data(insertion);
  if (!data) return 0;
  data->table = table;
  data->block_id = id;
  data->flags = 0;
  static const double kUnit[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return 0;
  for (int i = 0; i < 4; ++i) {
    if (matrix) {
      const auto& m = matrix->m;
      double x = m[3][0], y = m[3][1], z = m[3][2];
      // Row 3 holds the offset and rows 0 to 2 the axes, so each tip is offset plus axis. Unit
      // axes with offset (5,0,0) give (5,0,0), (6,0,0), (5,1,0) and (5,0,1).
      if (i > 0) x += m[i - 1][0], y += m[i - 1][1], z += m[i - 1][2];
      VertexSet(v, x, y, z);
    } else {
      VertexSet(v, kUnit[i][0], kUnit[i][1], kUnit[i][2]);
    }
    GraphicVertexAdd(insertion, v);
  }
  VertexDispose(&v);
  return 0;
}

// Points the insertion at another block while its flags and its four placing vertices stay as they
// are.
MODLX_API void MODLX_CALL InsertSetDataEx(GraphicRecord* insertion, TableRecord* table, uint16_t id) {
  if (BlockInsertData* data = Data(insertion)) {
    data->table = table;
    data->block_id = id;
  }
}

MODLX_API uint16_t MODLX_CALL InsertGetBlockID(GraphicRecord* insertion) {
  BlockInsertData* data = Data(insertion);
  return data ? data->block_id : 0;
}

MODLX_API uint16_t MODLX_CALL InsertGetFlags(GraphicRecord* insertion) {
  BlockInsertData* data = Data(insertion);
  return data ? data->flags : 0;
}

MODLX_API void MODLX_CALL InsertSetFlags(GraphicRecord* insertion, uint16_t flags) {
  BlockInsertData* data = Data(insertion);
  if (!data) return;
  data->flags = flags;
  if (flags & INSERT_VIEW) insertion->header.flags |= GRAPHIC_ALWAYS_VISIBLE;
}

MODLX_API int32_t MODLX_CALL InsertIsView(GraphicRecord* insertion) {
  return (InsertGetFlags(insertion) & INSERT_VIEW) ? 1 : 0;
}

MODLX_API GraphicRecord* MODLX_CALL InsertGetViewGraphic(GraphicRecord* insertion) {
  // InsertIsView is 0 for a null graphic or one that is no insertion, so the child is read only
  // from a real view.
  if (!InsertIsView(insertion) || !insertion->first_child) return nullptr;
  return RingFind(insertion->first_child, [](GraphicRecord* c) { return c->kind == GRAPHIC_KIND_VERTEX; });
}

// Returns a new box that the caller must dispose of, or null when the insertion has no view
// graphic with vertices.
MODLX_API Extents* MODLX_CALL InsertGetViewExtents(GraphicRecord* insertion) {
  GraphicRecord* view = InsertGetViewGraphic(insertion);
  if (!view || !view->first_vertex) return nullptr;
  Extents* box = ExtentsNewEx();
  if (!box) return nullptr;
  VertexRecord* v = view->first_vertex;
  double lo[3] = {v->x, v->y, v->z}, hi[3] = {v->x, v->y, v->z};
  // Reads at most four vertices and stops early when the ring comes round to the first, so a
  // shorter outline still gives a box.
  for (int i = 1; i < 4 && v->next != view->first_vertex; ++i) {
    v = v->next;
    const double p[3] = {v->x, v->y, v->z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  ExtentsSet(box, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  return box;
}

// Builds a new matrix, owned by the caller, from the four placing vertices and the block's base
// point.
MODLX_API Matrix* MODLX_CALL InsertGetMatrix(GraphicRecord* insertion, GraphicRecord* block_graphic) {
  if (!insertion) return nullptr;
  Matrix* a = MatrixSingle();
  if (!a) return nullptr;
  // With fewer than four vertices there is no placement to read, and the matrix stays as
  // MatrixSingle made it.
  if (insertion->vertex_count >= 4) {
    VertexRecord* o = insertion->first_vertex;
    MatrixSet(a, o, o->next, o->next->next, o->next->next->next);
  }
  VertexRecord* base = block_graphic ? block_graphic->first_vertex : nullptr;
  if (!base) return a;
  // The offset takes the base point to zero: a base of (2,3,0) gives (-2,-3,0). A block without
  // vertices needs none and returned above.
  VertexRecord* back = VertexNewEx(-base->x, -base->y, -base->z);
  Matrix* t = back ? MatrixOffsetEx(nullptr, back) : nullptr;
  // If any step fails the result is null rather than a placement that ignores the base point; the
  // partial objects are disposed of either way.
  Matrix* result = t ? MatrixMatrixMultiplyEx(a, t) : nullptr;
  VertexDispose(&back);
  MatrixDispose(&t);
  MatrixDispose(&a);
  return result;
}

MODLX_API int32_t MODLX_CALL DrawingIsBlockUsed(DrawingRecord* drawing, const char* name, int32_t mask) {
  TableRecord* blocks = BlocksFromDrawing(drawing);
  uint16_t id = BlocksFindBlock(blocks, name);
  if (!id) return 0;
  std::unordered_set<GraphicRecord*> visited;
  if (UsedInTree(drawing->root, blocks, id, mask, visited)) return 1;
  uintptr_t it = 0;
  // Blocks not reached from the drawing's root can hold uses too, so the rest of the table is
  // searched, sharing the visited set. The block's own entry is skipped: inserting itself does not
  // make it used.
  for (uint16_t other = TableEntryFirst(blocks, &it); other; other = TableEntryNext(blocks, &it))
    if (other != id && UsedInTree(BlockGetGraphic(blocks, other), blocks, id, mask, visited)) return 1;
  return 0;
}

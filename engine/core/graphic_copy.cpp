// Deep copies of graphic trees (with an optional matrix, and the scaled or
// exploded copies of parametric graphics) and their transformation in
// place.
#include <cstring>

#include "core/eed.h"
#include "core/extents.h"
#include "core/graphic.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "core/wrapper.h"
#include "geometry/matrix.h"
#include "modlx/extents.h"
#include "modlx/heap.h"
#include "modlx/kinds.h"
#include "modlx/numeric.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "plugins/regen.h"

namespace qv::engine {
namespace {

// The flag bits a copy takes over from its source (0x200 goes through
// GraphicSetUnlimited).
constexpr uint32_t kTakenFlags = GRAPHIC_ROOT | GRAPHIC_GENERATED | GRAPHIC_LINK_SUBJECT |
                                 GRAPHIC_LINK_ASSOCIATE | GRAPHIC_NOT_CHANGEABLE | GRAPHIC_KIND_FLAG;
// Both bits are also in kTakenFlags, so TakeFlags first takes them over and then clears them again
// on a copy that gets no id from its source.
constexpr uint32_t kLinkFlags = GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE;
// The locale the engine passes to plug-ins' name lookups.
constexpr uint32_t kPlugInLocale = 0x400;

// Bits outside kTakenFlags keep the value the new record was made with. This runs before any
// content is added.
void TakeFlags(GraphicRecord* copy, GraphicRecord* source, int32_t options) {
  copy->header.flags = (copy->header.flags & ~kTakenFlags) | (source->header.flags & kTakenFlags);
  GraphicSetUnlimited(copy, HasFlag(source, GRAPHIC_UNLIMITED) ? 1 : 0);
  // Bit 0 alone comes from the source; the other text flags of the copy stay as they are.
  copy->text_flags = static_cast<uint16_t>((copy->text_flags & ~1u) | (source->text_flags & 1u));
  if (options & GRAPHIC_COPY_KEEP_ID)
    copy->id = source->id;
  else
    copy->header.flags &= ~kLinkFlags;
}

// A source without a reference point counts as success; false means that VertexCopy gave nothing.
bool CopyReferencePoint(GraphicRecord* copy, GraphicRecord* source, const Matrix* matrix) {
  if (!source->reference_point) return true;
  copy->reference_point = VertexCopy(source->reference_point, matrix);
  return copy->reference_point != nullptr;
}

bool CopyVertices(GraphicRecord* copy, GraphicRecord* source, const Matrix* matrix) {
  bool ok = true;
  // The callback's result steers the walk: the first vertex that can't be added ends it, and an
  // empty ring leaves ok true.
  RingForEach(source->first_vertex, [&](VertexRecord* v) {
    if (matrix) {
      VertexRecord* moved = VertexCopy(v, matrix);
      ok = moved && GraphicVertexAdd(copy, moved);
      // The moved vertex is a temporary of this step, so it is disposed whether or not the add
      // succeeded.
      VertexDispose(&moved);
    } else {
      ok = GraphicVertexAdd(copy, v) != nullptr;
    }
    return ok;
  });
  return ok;
}

void CopyTextWords(GraphicRecord* copy, GraphicRecord* source, const Matrix* matrix) {
  if (copy->kind != GRAPHIC_KIND_TEXT) return;
  copy->words.text.justification = source->words.text.justification;
  // The source's width factor holds only while the matrix is absent or orthogonal; under any other
  // matrix the copy gets -1.0 instead.
  copy->words.text.width_factor =
      !matrix || MatrixIsOrtho(matrix) ? source->words.text.width_factor : -1.0;
  copy->text_flags &= static_cast<uint16_t>(~kTextLayoutPending);
}

// The kind data: the facets of a surface, the items of extended data, the
// handler's copy of an OLE object, a copy of any other block.
bool CopyKindData(GraphicRecord* copy, GraphicRecord* source, const Matrix* matrix, int32_t options) {
  if (copy->kind == GRAPHIC_KIND_SURFACE) {
    uintptr_t it = 0;
    // The facets are added without the matrix, which reaches a surface through its vertices and
    // reference point.
    for (FacetRecord* f = SurfaceFacetFirst(source, &it); f; f = SurfaceFacetNext(source, &it, 0))
      if (!GraphicFacetAdd(copy, f)) return false;
    return true;
  }
  if (copy->kind == GRAPHIC_KIND_OLE) {
    // A block too short to be read as OleGraphicData counts as nothing to copy: the result is
    // success and the handler is not called.
    if (!source->data || source->data_length < static_cast<int32_t>(sizeof(OleGraphicData))) return true;
    // A block of the right length is reused. Otherwise the new one is allocated before the old one
    // is disposed, so on failure the copy's pointer and length still agree.
    if (!copy->data || copy->data_length != source->data_length) {
      void* block = MODLXNewEx(source->data_length);
      if (!block) return false;
      MODLXDisposeEx(copy->data);
      copy->data = block;
      copy->data_length = source->data_length;
    }
    // The whole block comes over, including the source's identity and list link, so both must be
    // cleared after this and before the handler is called.
    std::memcpy(copy->data, source->data, static_cast<size_t>(source->data_length));
    // The copy has no object of its own until the handler gives it one,
    // and is in no drawing's OLE list.
    auto* d = static_cast<OleGraphicData*>(copy->data);
    d->identity[0] = d->identity[1] = 0;
    d->next = nullptr;
    return OleGraphicCopy(copy, source, (options & GRAPHIC_COPY_KEEP_ID) ? 0 : 1) != nullptr;
  }
  // Extended data is a table rather than a flat block, so it must leave before the byte copy
  // below. It is the one kind whose data takes the matrix here.
  if (copy->kind == GRAPHIC_KIND_EED)
    return eed::CopyItems(static_cast<TableRecord*>(source->data), static_cast<TableRecord*>(copy->data), matrix);
  if (source->data_length <= 0 || !source->data) return true;
  if (!copy->data || copy->data_length != source->data_length) {
    void* block = MODLXNewEx(source->data_length);
    if (!block) return false;
    MODLXDisposeEx(copy->data);
    copy->data = block;
    copy->data_length = source->data_length;
  }
  std::memcpy(copy->data, source->data, static_cast<size_t>(source->data_length));
  return true;
}

// Copies the children of the mask, each with 0x80 cleared when asked;
// generated children are skipped or taken as asked.
enum class Generated { kKeep, kSkip, kOnly };
// Each child goes back through GraphicCopyEx2, so the copy descends the whole tree. The caller's
// mask picks children at this level only; deeper levels use mask 1. On failure the children
// already added stay in the copy, and the caller disposes of it.
bool CopyChildren(GraphicRecord* copy, GraphicRecord* source, const Matrix* matrix, intptr_t pass_on,
                  int32_t options, int32_t mask, Generated generated) {
  // kOnly ignores the caller's mask and walks the generated children alone.
  int32_t walk = generated == Generated::kOnly ? GRAPHIC_GENERATED : mask;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(source, &it, 0, walk); c; c = GraphicNext(source, &it, 0, walk)) {
    if (generated == Generated::kSkip && HasFlag(c, GRAPHIC_GENERATED)) continue;
    // Vertices are forced on for children, so leaving GRAPHIC_COPY_VERTICES out affects only the
    // topmost graphic.
    GraphicRecord* child = GraphicCopyEx2(c, matrix, pass_on, options | GRAPHIC_COPY_VERTICES, 1);
    if (!child) return false;
    // TakeFlags carried the generated bit over. Clearing it turns the pieces of an exploded
    // graphic into ordinary children.
    if (generated != Generated::kKeep) child->header.flags &= ~GRAPHIC_GENERATED;
    GraphicAdd(copy, child);
  }
  return true;
}

// The last step of both copy functions: the regen method may refuse the finished copy. A refusal,
// or no current application, disposes of it and gives null.
GraphicRecord* Accepted(GraphicRecord* copy, GraphicRecord* source) {
  AppRecord* app = CurrentApp();
  if (!app || !regen::RegenMethodOnCopyGraphic(app, copy->regen_id, copy, source)) {
    GraphicDispose(&copy);
    return nullptr;
  }
  return copy;
}

GraphicRecord* Failed(GraphicRecord* copy) {
  GraphicDispose(&copy);
  return nullptr;
}

// Sets the copy's "ExplodeScale" property when its kind knows one.
void SetExplodeScale(GraphicRecord* copy, double scale) {
  AppRecord* app = CurrentApp();
  if (!app) return;
  char name[] = "ExplodeScale";
  char* names[] = {name};
  int32_t id = -1;
  RegenMethodGetIDsOfNames(app, copy->regen_id, copy, names, 1, kPlugInLocale, &id);
  if (id == -1 || id == 0) return;
  if (RegenMethodGetPropertyType(app, copy->regen_id, copy, id, 0) == VT_EMPTY) return;
  RegenMethodSetProperty(app, copy->regen_id, copy, id, VT_R8, &scale);
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API GraphicRecord* MODLX_CALL GraphicCopyEx(GraphicRecord* graphic, const Matrix* matrix,
                                                  intptr_t pass_on, int32_t options) {
  return GraphicCopyEx2(graphic, matrix, pass_on, options, 1);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicCopyEx2(GraphicRecord* source, const Matrix* matrix,
                                                   intptr_t pass_on, int32_t options, int32_t mask) {
  if (!source) return nullptr;
  bool identity = MatrixIsIdentity(matrix) != 0;
  // With the parametric option, a graphic with a regen id is copied here only when the XY scale
  // compares equal to 1. A scale of 2 goes to GraphicCopyScaled and stays parametric there, while
  // 0 is exploded. The options are passed down, so nested parametric children make the same
  // choice.
  if ((options & GRAPHIC_COPY_PARAMETRIC) && source->regen_id != 0 && !identity) {
    double s = MatrixGetScaleXY(matrix), one = 1.0;
    if (DoubleVsDouble(&s, &one) != 0) return GraphicCopyScaled(source, matrix, pass_on, options, mask, s);
  }
  GraphicRecord* copy = GraphicNewEx(nullptr, -1, source->kind, source, 0);
  if (!copy) return nullptr;
  TakeFlags(copy, source, options);

  // The cached box is reusable only if it is clean, independent of the view, not moved by a
  // matrix, and the vertices it encloses are copied too.
  bool box_copied = !HasFlag(source, kFlagExtentsDirty) && !GraphicIsFlexiExtents(source) && identity &&
                    (options & GRAPHIC_COPY_VERTICES);
  if (box_copied) {
    RecordHeader& to = copy->header;
    const RecordHeader& from = source->header;
    to.x1 = from.x1, to.x2 = from.x2, to.y1 = from.y1, to.y2 = from.y2, to.z1 = from.z1, to.z2 = from.z2;
  }
  // The box stays dirty while the copy is being filled, even when its bounds were just taken over.
  ExtentsSetDirtyOnly(reinterpret_cast<Extents*>(copy), 1);

  // The source's own matrix is copied unchanged; the matrix argument is applied to the points
  // instead.
  if (source->matrix && !(copy->matrix = MatrixCopyEx(source->matrix))) return Failed(copy);
  if (!CopyReferencePoint(copy, source, matrix)) return Failed(copy);
  if ((options & GRAPHIC_COPY_VERTICES) && !CopyVertices(copy, source, matrix)) return Failed(copy);
  if (!CopyChildren(copy, source, matrix, pass_on, options, mask, Generated::kKeep)) return Failed(copy);
  CopyTextWords(copy, source, matrix);
  if (!CopyKindData(copy, source, matrix, options)) return Failed(copy);
  // Only now is the content complete and the copied box valid. An arc's box stays dirty and is
  // measured when next asked for.
  if (box_copied && copy->kind != GRAPHIC_KIND_ARC) ExtentsSetDirtyOnly(reinterpret_cast<Extents*>(copy), 0);
  return Accepted(copy, source);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicCopyScaled(GraphicRecord* source, const Matrix* matrix,
                                                      intptr_t pass_on, int32_t options, int32_t mask,
                                                      double scale) {
  if (!source) return nullptr;
  // Written as a negation so that NaN explodes as well: 2.0 keeps the graphic parametric, while 0,
  // -1 and NaN explode it.
  bool explode = !(scale > 0);
  // Exploding copies only the generated children, so they must be brought up to date first.
  if (explode) GraphicRegen(source);
  GraphicRecord* copy = GraphicNewEx(nullptr, explode ? 0 : -1, source->kind, source, 0);
  if (!copy) return nullptr;
  TakeFlags(copy, source, options);
  if (options & GRAPHIC_COPY_KEEP_ID)
    WrapperNotify(source->header.wrapper, kWrapperCopyMade, reinterpret_cast<intptr_t>(copy));
  if (!CopyReferencePoint(copy, source, matrix)) return Failed(copy);
  ExtentsSetDirtyOnly(reinterpret_cast<Extents*>(copy), 1);
  // An exploded graphic of the vertex kind leaves out its own vertices and is represented by its
  // generated children.
  bool vertices = (options & GRAPHIC_COPY_VERTICES) && !(explode && copy->kind == GRAPHIC_KIND_VERTEX);
  if (vertices && !CopyVertices(copy, source, matrix)) return Failed(copy);
  if (!CopyChildren(copy, source, matrix, pass_on, options, mask, explode ? Generated::kOnly : Generated::kSkip))
    return Failed(copy);
  CopyTextWords(copy, source, matrix);
  if (!CopyKindData(copy, source, matrix, options)) return Failed(copy);
  if (!explode) {
    // A source in no drawing leaves the copy unattached, but the scale is still set.
    if (DrawingRecord* d = GraphicGetDrawing(source)) GraphicAttach(copy, d);
    SetExplodeScale(copy, scale);
  }
  return Accepted(copy, source);
}

// Works in place and down the tree, giving each level the same matrix. The graphics' own matrices
// are not changed, and a and b are only handed on.
MODLX_API GraphicRecord* MODLX_CALL GraphicTransform(GraphicRecord* graphic, const Matrix* matrix, intptr_t a,
                                                     intptr_t b) {
  if (!graphic || !matrix) return graphic;
  VertexTransform(graphic->reference_point, matrix);
  RingForEach(graphic->first_child, [&](GraphicRecord* c) {
    // Children that are not normal are skipped with their subtrees and keep their old coordinates.
    if (IsNormal(c)) GraphicTransform(c, matrix, a, b);
  });
  RingForEach(graphic->first_vertex, [&](VertexRecord* v) { VertexTransform(v, matrix); });
  // Points held in extended data move along with the graphic, as they do in CopyKindData; the data
  // of other kinds is left alone.
  if (graphic->kind == GRAPHIC_KIND_EED) eed::TransformItems(static_cast<TableRecord*>(graphic->data), matrix);
  return graphic;
}

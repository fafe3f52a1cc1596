// The record-field accessors of the public interface: plain reads and
// stores of drawing, graphic, vertex and matrix fields for callers that see
// only the exported handles.
#include <cstring>

#include "core/app.h"
#include "core/drawing.h"
#include "core/kinds.h"
#include "core/graphic.h"
#include "core/host_interface.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/app.h"
#include "modlx/heap.h"
#include "modlx/records.h"

using namespace qv::engine;

namespace {

// Lets callers that hold only opaque handles read and store record fields. A null handle is
// accepted: getters then answer 0 or null, except that a null matrix reads as the identity. Most
// setters hand back the handle they were given, so a returned handle does not prove that the value
// was accepted. Several calls do more than touch a field: the active drawing is checked against
// the application's list, the OLE list goes through the kinds code, matrix indices are
// range-checked, and replacing kind data manages heap blocks.
constexpr uint16_t kClosedMark = 0x1;
// The closed mark and a mesh's closed mark along its rows.
constexpr uint16_t kClosedFlags = 0x3;

// Shared by both matrix accessors: indices 0 to 3 pass, while -1 or 4 sets the not-found result
// before any element is touched.
bool ValidIndex(int32_t row, int32_t column) {
  if (row >= 0 && row < 4 && column >= 0 && column < 4) return true;
  MODLXSetResult(MODLX_RESULT_NOT_FOUND);
  return false;
}

}  // namespace

// --- Application --------------------------------------------------------------

MODLX_API int32_t MODLX_CALL AppGetHostCallbacks(const AppRecord* app, HostCallbacks* callbacks) {
  HostCallbacks* slots = qv::engine::host::Callbacks(const_cast<AppRecord*>(app));
  // The caller gets a copy, so changing it does not alter the application's slots. Without slots
  // the copy is zeroed, which keeps stale function pointers from being called.
  if (callbacks) *callbacks = slots ? *slots : HostCallbacks{};
  return slots ? 1 : 0;
}

namespace {
// Compares addresses only and does not dereference the drawing passed in, so a pointer to a
// drawing that is already gone can be tested. The cost grows with the number of drawings.
bool IsDrawingOf(AppRecord* app, const DrawingRecord* drawing) {
  uintptr_t it = 0;
  for (DrawingRecord* d = AppDrawingFirst(app, &it); d; d = AppDrawingNext(app, &it))
    if (d == drawing) return true;
  return false;
}
}  // namespace

MODLX_API DrawingRecord* MODLX_CALL AppGetActiveDrawing(const AppRecord* app) {
  if (!app || !app->active_drawing) return nullptr;
  auto* a = const_cast<AppRecord*>(app);
  // Membership is checked again on each read because the drawing may have left the list since it
  // was stored. A failed check gives null but leaves the stored pointer as it is.
  return IsDrawingOf(a, app->active_drawing) ? app->active_drawing : nullptr;
}

MODLX_API AppRecord* MODLX_CALL AppSetActiveDrawing(AppRecord* app, DrawingRecord* drawing) {
  // A drawing that is not in this application's list clears the active drawing instead of keeping
  // the previous one, and no result code is set.
  if (app) app->active_drawing = drawing && IsDrawingOf(app, drawing) ? drawing : nullptr;
  return app;
}

MODLX_API HPALETTE MODLX_CALL AppGetPalette(const AppRecord* app) {
  return app ? static_cast<HPALETTE>(app->palette) : nullptr;
}

MODLX_API AppRecord* MODLX_CALL AppSetPalette(AppRecord* app, HPALETTE palette) {
  // Only the handle is stored. The previous palette is neither deleted nor returned, so a caller
  // that still needs it must fetch it first.
  if (app) app->palette = palette;
  return app;
}

// --- Drawing ------------------------------------------------------------------

MODLX_API AppRecord* MODLX_CALL DrawingGetApp(const DrawingRecord* drawing) {
  return drawing ? drawing->app : nullptr;
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetRootGraphic(const DrawingRecord* drawing) {
  return drawing ? drawing->root : nullptr;
}

MODLX_API int32_t MODLX_CALL DrawingGetModified(const DrawingRecord* drawing) {
  return drawing ? drawing->modified : 0;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingSetModified(DrawingRecord* drawing, int32_t modified) {
  if (drawing) drawing->modified = modified;
  return drawing;
}

MODLX_API int32_t MODLX_CALL DrawingGetNextGraphicID(const DrawingRecord* drawing) {
  return drawing ? drawing->next_graphic_id : 0;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingSetNextGraphicID(DrawingRecord* drawing, int32_t id) {
  if (drawing) drawing->next_graphic_id = id;
  return drawing;
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetFirstOleGraphic(const DrawingRecord* drawing) {
  return drawing ? drawing->ole_list : nullptr;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingSetFirstOleGraphic(DrawingRecord* drawing, GraphicRecord* first) {
  if (!drawing) return nullptr;
  // A refused list head shows only in the result code 3; the drawing is returned either way.
  if (!KindsSetOleList(drawing, first)) MODLXSetResult(3);
  return drawing;
}

// --- Graphic ------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetKind(const GraphicRecord* graphic) {
  return graphic ? graphic->kind : 0;
}

MODLX_API int32_t MODLX_CALL GraphicGetRegenMethod(const GraphicRecord* graphic) {
  return graphic ? graphic->regen_id : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicGetParent(const GraphicRecord* graphic) {
  return graphic ? ParentGraphic(graphic) : nullptr;
}

MODLX_API int32_t MODLX_CALL GraphicGetClosed(const GraphicRecord* graphic) {
  // Tests bit 0 alone, so a graphic with only the mesh row mark (flags value 2) reports 0 here but
  // 2 from GraphicGetClosedFlags.
  return graphic && (graphic->text_flags & kClosedMark) ? 1 : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetClosed(GraphicRecord* graphic, int32_t closed) {
  if (!graphic) return graphic;
  if (closed)
    graphic->text_flags |= kClosedMark;
  else
    graphic->text_flags &= static_cast<uint16_t>(~kClosedMark);
  return graphic;
}

MODLX_API int32_t MODLX_CALL GraphicGetClosedFlags(const GraphicRecord* graphic) {
  return graphic ? graphic->text_flags & kClosedFlags : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetClosedFlags(GraphicRecord* graphic, int32_t flags) {
  if (!graphic) return graphic;
  // Replaces the two closed bits and keeps the rest of the field. With text_flags 0x0105 and flags
  // 6, the kept part is 0x0104 and the new bits are 2, giving 0x0106.
  graphic->text_flags = static_cast<uint16_t>((graphic->text_flags & ~kClosedFlags) |
                                              (static_cast<uint16_t>(flags) & kClosedFlags));
  return graphic;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextSt(const GraphicRecord* graphic) {
  return graphic ? graphic->text_attributes : 0;
}

MODLX_API void* MODLX_CALL GraphicGetKindData(const GraphicRecord* graphic) {
  return graphic ? graphic->data : nullptr;
}

MODLX_API int32_t MODLX_CALL GraphicGetKindDataLength(const GraphicRecord* graphic) {
  // Without a block the length is reported as 0, whatever the length field holds.
  return graphic && graphic->data ? graphic->data_length : 0;
}

// Stores the pointer itself, not a copy, and hands the previous block back without disposing it,
// so the caller becomes responsible for that block.
MODLX_API void* MODLX_CALL GraphicSetKindData(GraphicRecord* graphic, void* data, int32_t length) {
  if (!graphic) return nullptr;
  void* previous = graphic->data;
  // Null data or a negative length stores null and 0 together, so pointer and length stay
  // consistent. In the negative case the block passed in was not taken over and remains the
  // caller's.
  bool keep = data && length >= 0;
  graphic->data = keep ? data : nullptr;
  graphic->data_length = keep ? length : 0;
  return previous;
}

MODLX_API const void* MODLX_CALL GraphicGetKindDataBytes(const GraphicRecord* graphic) {
  // A block held with length 0 gives null here, though GraphicGetKindData still returns its
  // pointer.
  return graphic && graphic->data_length > 0 ? graphic->data : nullptr;
}

MODLX_API int32_t MODLX_CALL GraphicReplaceKindData(GraphicRecord* graphic, const void* bytes, int32_t length) {
  if (!graphic) return 0;
  // These kinds are refused before anything is changed, so their data stays as it was.
  switch (graphic->kind) {
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_OLE:
    case GRAPHIC_KIND_EED:
    case GRAPHIC_KIND_INSERT:
    case GRAPHIC_KIND_SURFACE:
      MODLXSetResult(MODLX_RESULT_NOT_FOUND);
      return 0;
    default:
      break;
  }
  // Null bytes are valid only with length 0, which clears the data.
  if (length < 0 || (length > 0 && !bytes)) {
    MODLXSetResult(MODLX_RESULT_NOT_FOUND);
    return 0;
  }
  void* block = nullptr;
  if (length > 0) {
    // The new block is allocated and filled before the old one is disposed. A failed allocation
    // therefore leaves the graphic unchanged, and the bytes may even point into its present block.
    block = MODLXNewEx(length);
    if (!block) {
      MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
      return 0;
    }
    std::memcpy(block, bytes, static_cast<size_t>(length));
  }
  // The old block must come from the same heap, which also binds blocks stored through
  // GraphicSetKindData. A pointer held with length 0 is replaced without being disposed.
  if (graphic->data_length != 0 && graphic->data) MODLXDisposeEx(graphic->data);
  graphic->data = block;
  graphic->data_length = length;
  return 1;
}

// --- Extents ------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL ExtentsGetBounds(const Extents* extents, float* box) {
  if (!box) return 0;
  if (!extents) {
    // The box must have room for six floats. Null extents zero it and return 0, while an unset
    // bound in a real record is passed on as FLT_MAX.
    for (int i = 0; i < 6; ++i) box[i] = 0;
    return 0;
  }
  const RecordHeader& h = extents->header;
  box[0] = h.x1;
  box[1] = h.x2;
  box[2] = h.y1;
  box[3] = h.y2;
  box[4] = h.z1;
  box[5] = h.z2;
  return 1;
}

// --- Vertex -------------------------------------------------------------------

MODLX_API double MODLX_CALL VertexGetX(const VertexRecord* vertex) { return vertex ? vertex->x : 0.0; }
MODLX_API double MODLX_CALL VertexGetY(const VertexRecord* vertex) { return vertex ? vertex->y : 0.0; }
MODLX_API double MODLX_CALL VertexGetZ(const VertexRecord* vertex) { return vertex ? vertex->z : 0.0; }

MODLX_API uint32_t MODLX_CALL VertexGetFlags(const VertexRecord* vertex) { return vertex ? vertex->flags : 0; }

// --- Matrix -------------------------------------------------------------------

MODLX_API double MODLX_CALL MatrixGetElement(const Matrix* matrix, int32_t row, int32_t column) {
  // The index check comes first, so a bad index is reported even for a null matrix.
  if (!ValidIndex(row, column)) return 0.0;
  // A null matrix stands for the identity: element (2,2) reads 1 and element (0,2) reads 0.
  if (!matrix) return row == column ? 1.0 : 0.0;
  return matrix->m[row][column];
}

MODLX_API int32_t MODLX_CALL MatrixSetElement(Matrix* matrix, int32_t row, int32_t column, double value) {
  // The identity behind a null matrix has no storage, so the store is refused, without setting a
  // result code.
  if (!matrix) return 0;
  if (!ValidIndex(row, column)) return 0;
  matrix->m[row][column] = value;
  return 1;
}

MODLX_API int32_t MODLX_CALL GraphicGetLastPropPage(const GraphicRecord* graphic) {
  return graphic ? graphic->last_page : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetLastPropPage(GraphicRecord* graphic, int32_t template_id) {
  // Only the low 16 bits are kept, so 65537 is stored as 1.
  if (graphic) graphic->last_page = static_cast<uint16_t>(template_id);
  return graphic;
}

// --- Application: message bar -------------------------------------------------

MODLX_API HWND MODLX_CALL AppGetMessageBar(const AppRecord* app) { return app ? app->message_bar : nullptr; }

// --- Automation: vertex owner, undo references, child changes ---------------

MODLX_API GraphicRecord* MODLX_CALL VertexGetOwner(const VertexRecord* vertex) {
  return vertex ? vertex->owner : nullptr;
}
MODLX_API int32_t MODLX_CALL GraphicGetUndoRefs(const GraphicRecord* graphic) {
  return graphic ? graphic->undo_refs : 0;
}
// Reading does not reset the value, so repeated calls give the same answer until other code
// changes it.
MODLX_API uint32_t MODLX_CALL GraphicGetChildChanges(const GraphicRecord* graphic) {
  return graphic ? graphic->child_changes : 0;
}

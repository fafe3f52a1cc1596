// Graphics: the nodes of a drawing's graphic tree.  Every graphic has a
// kind, a 32-bit flag word, cached extents, a ring of vertices, a ring of
// child graphics, style references and an optional own matrix.
//
// Handles are taken as given: the linking, iteration and disposal exports
// expect live records.  Not thread-safe: the user-interface thread only.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct Extents;
struct Viewport;
struct IWrapperLink;

// Graphic kinds (the kind byte).
#define GRAPHIC_KIND_ROOT 1
#define GRAPHIC_KIND_ARC 2
#define GRAPHIC_KIND_MESH 3
#define GRAPHIC_KIND_VIEWPORT 4
#define GRAPHIC_KIND_TEXT 6
#define GRAPHIC_KIND_VERTEX 11
#define GRAPHIC_KIND_DATA 14
#define GRAPHIC_KIND_OLE 15
#define GRAPHIC_KIND_EED 16
#define GRAPHIC_KIND_INSERT 17
#define GRAPHIC_KIND_SURFACE 18

// Graphic flag bits.
#define GRAPHIC_NORMAL 0x1
#define GRAPHIC_DRAWN 0x2
#define GRAPHIC_SELECTED 0x4
#define GRAPHIC_DELETED 0x8
#define GRAPHIC_EXTENTS_DIRTY 0x10
#define GRAPHIC_NEEDS_REGEN 0x20
#define GRAPHIC_KIND_FLAG 0x40
#define GRAPHIC_GENERATED 0x80
#define GRAPHIC_ROOT 0x100
#define GRAPHIC_UNLIMITED 0x200
#define GRAPHIC_NOT_CHANGEABLE 0x400
#define GRAPHIC_LINK_ASSOCIATE 0x800
#define GRAPHIC_LINK_SUBJECT 0x1000
#define GRAPHIC_SIDE_TREE 0x2000
#define GRAPHIC_HAS_OLE 0x8000
#define GRAPHIC_SHEET_MARK 0x10000
#define GRAPHIC_ALWAYS_VISIBLE 0x20000
#define GRAPHIC_NO_DEFAULT_VERTICES 0x40000
#define GRAPHIC_SELECTED_BY_ASSOC 0x400000
#define GRAPHIC_TREE_FIXED 0x2000000
#define GRAPHIC_SEGMENTS_ONLY 0x4000000
#define GRAPHIC_PROPERTY_HOLDER 0x08000000
#define GRAPHIC_2D 0x10000000
#define GRAPHIC_PAPER_SPACE 0x20000000
#define GRAPHIC_MODEL_SPACE 0x40000000

// The callback of GraphicForEach: a result of 0 stops the walk.
typedef int32_t(MODLX_CALL* GraphicForEachProc)(GraphicRecord* graphic, intptr_t user_data);

// --- Creation and destruction ---------------------------------------------

// A new unattached graphic, or 0.  The regen id -1 (or 0xFFFF) keeps the
// template's; without the with-vertices flag no default vertices are made.
MODLX_API GraphicRecord* MODLX_CALL GraphicNewEx(AppRecord* app, int32_t regen_id, int32_t kind,
                                                 GraphicRecord* template_graphic,
                                                 int32_t with_vertices);
// Unlinks the graphic and frees it with its subtree and vertices; clears
// the handle.
MODLX_API void MODLX_CALL GraphicDispose(GraphicRecord** graphic);
// Frees the graphic, its subtree and vertices without unlinking anything.
MODLX_API void MODLX_CALL GraphicDumpAll(GraphicRecord** graphic);
// An estimate in bytes of the memory of the graphic and its subtree.
MODLX_API int32_t MODLX_CALL GraphicSize(GraphicRecord* graphic);

// --- Linking ----------------------------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicAdd(GraphicRecord* parent, GraphicRecord* child);
MODLX_API GraphicRecord* MODLX_CALL GraphicInsert(GraphicRecord* parent, GraphicRecord* after,
                                                  GraphicRecord* child);
// Unlinks the child; it is not freed.
MODLX_API void MODLX_CALL GraphicDelete(GraphicRecord* parent, GraphicRecord* child);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetFirstChild(GraphicRecord* parent,
                                                         GraphicRecord* child);
// Makes the graphic the root of a side tree of the drawing, or detaches it.
MODLX_API void MODLX_CALL GraphicAttach(GraphicRecord* graphic, DrawingRecord* drawing);
MODLX_API int32_t MODLX_CALL GraphicAttachTree(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicDetachTree(GraphicRecord* graphic);

// --- Iteration (masks: 0x1 added unless 0x8 is in it; -1 every child) ----

MODLX_API GraphicRecord* MODLX_CALL GraphicFirst(GraphicRecord* parent, uintptr_t* iterator,
                                                 intptr_t ignored, int32_t mask);
MODLX_API GraphicRecord* MODLX_CALL GraphicNext(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t ignored, int32_t mask);
MODLX_API GraphicRecord* MODLX_CALL GraphicLast(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t ignored, int32_t mask);
MODLX_API GraphicRecord* MODLX_CALL GraphicPrev(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t ignored, int32_t mask);
MODLX_API int32_t MODLX_CALL GraphicCount(GraphicRecord* parent, intptr_t ignored, int32_t mask);
MODLX_API int32_t MODLX_CALL GraphicForEach(GraphicRecord* parent, int32_t recursive,
                                            int32_t mask, GraphicForEachProc callback,
                                            intptr_t user_data);

// --- Ids, drawing and application ---------------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetID(GraphicRecord* graphic);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetID(GraphicRecord* graphic, int32_t id);
MODLX_API void MODLX_CALL GraphicSetTreeIDs(GraphicRecord* graphic, DrawingRecord* drawing);
MODLX_API DrawingRecord* MODLX_CALL GraphicGetDrawing(GraphicRecord* graphic);
MODLX_API AppRecord* MODLX_CALL GraphicGetApp(GraphicRecord* graphic);

// --- Regeneration and styles ----------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicSetRegenMethod(GraphicRecord* graphic, int32_t id);
// The entry table of the graphic's regen kind (22 entries).
MODLX_API void** MODLX_CALL GraphicGetVtbl(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicRegen(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetStyles(GraphicRecord* graphic, GraphicRecord* template_graphic);
// Store a shared record id in the slot, counting one more use of it (the
// use held through the previous id is not given back).
MODLX_API void MODLX_CALL GraphicSetPen(GraphicRecord* graphic, uint16_t pen);
MODLX_API void MODLX_CALL GraphicSetBrush(GraphicRecord* graphic, uint16_t brush);
MODLX_API void MODLX_CALL GraphicSetTextSt(GraphicRecord* graphic, uint16_t text);

// --- Wrappers ---------------------------------------------------------------

MODLX_API IWrapperLink* MODLX_CALL GraphicGetWrapper(GraphicRecord* graphic);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetWrapper(GraphicRecord* graphic,
                                                      IWrapperLink* wrapper);

// --- Selection, state flags and predicates --------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetSelected(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetSelected(GraphicRecord* graphic, int32_t on);
MODLX_API void MODLX_CALL GraphicSetSelectedByAssoc(GraphicRecord* graphic, int32_t on);
// Returns the new flag word.
MODLX_API uint32_t MODLX_CALL GraphicSetNormal(GraphicRecord* graphic, int32_t normal);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetDirty(GraphicRecord* graphic, int32_t on);
MODLX_API void MODLX_CALL GraphicSetExtentsDirty(GraphicRecord* graphic, int32_t on);
MODLX_API void MODLX_CALL GraphicSetUnlimited(GraphicRecord* graphic, int32_t on);
MODLX_API int32_t MODLX_CALL GraphicGetSegmentsOnly(GraphicRecord* graphic);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetSegmentsOnly(GraphicRecord* graphic, int32_t on);
MODLX_API uint32_t MODLX_CALL prGraphicGetFlags(GraphicRecord* graphic);
MODLX_API void MODLX_CALL prGraphicSetFlags(GraphicRecord* graphic, uint32_t flags);
MODLX_API void MODLX_CALL GraphicCopyFlags(GraphicRecord* graphic, GraphicRecord* source);
MODLX_API int32_t MODLX_CALL GraphicIsShowable(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicIsSelectable(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicIsChangable(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicIsChangableOrUnlimited(GraphicRecord* graphic);
MODLX_API uint32_t MODLX_CALL GraphicIs2D(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicIsFlexiExtents(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicGetIsGroup(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL GraphicGetSubjectRecursive(GraphicRecord* graphic);

// --- Vertex ring ------------------------------------------------------------

MODLX_API VertexRecord* MODLX_CALL GraphicVertexAdd(GraphicRecord* graphic,
                                                    const VertexRecord* vertex);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexInsert(GraphicRecord* graphic, VertexRecord* after,
                                                       const VertexRecord* vertex);
MODLX_API void MODLX_CALL GraphicVertexDelete(GraphicRecord* graphic, VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL GraphicVertexCount(GraphicRecord* graphic, intptr_t ignored,
                                                int32_t mask);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexAt(GraphicRecord* graphic, int32_t index);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexFirst(GraphicRecord* graphic, uintptr_t* iterator,
                                                      intptr_t ignored, int32_t mask);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexNext(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t ignored, int32_t mask);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexLast(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t ignored, int32_t mask);
MODLX_API VertexRecord* MODLX_CALL GraphicVertexPrev(GraphicRecord* graphic, uintptr_t* iterator,
                                                     intptr_t ignored, int32_t mask);
// Appends copies of `count` vertices of the source graphic, from its vertex
// at index `first` on (a negative count: up to its last), in one pass: each
// copy moved by the matrix when one is given and with the flag bits of
// `mask` replaced by those of `bits`.  The graphic may be the source.  The
// graphic, its box and its ancestors' boxes end as after adding the copies
// one by one with GraphicVertexAdd.  All or nothing: the number appended
// (0 when the range is empty), or -1 with result code 1 when a copy cannot
// be made, the graphic then as it was.
MODLX_API int32_t MODLX_CALL GraphicVertexAddCopies(GraphicRecord* graphic, GraphicRecord* source,
                                                    int32_t first, int32_t count, const Matrix* matrix,
                                                    uint32_t bits, uint32_t mask);

// --- Extents, area and preview count --------------------------------------

// The graphic itself as an up-to-date extents record (0 for null).
MODLX_API Extents* MODLX_CALL GraphicGetExtentsSel(GraphicRecord* graphic, int32_t selected_only);
// 1 when the computed extents written to out are valid.
MODLX_API int32_t MODLX_CALL GraphicGetExtentsExSel(GraphicRecord* graphic, const Matrix* matrix,
                                                    int32_t mask, Extents* out,
                                                    int32_t selected_only);
MODLX_API Extents* MODLX_CALL GraphicGet2DExtentsSel(GraphicRecord* graphic,
                                                     int32_t selected_only);
// Out-code of the graphic against the box (mode 1: where it sticks out;
// other modes: where it lies wholly outside); 0 when its extents are
// invalid.
MODLX_API uint16_t MODLX_CALL GraphicInExtents(GraphicRecord* graphic, const Matrix* matrix,
                                               const Extents* box, int32_t mode);
// GraphicInExtentsEx against the viewport's world window: 0 when the
// graphic lies entirely inside (mode 1) or touches it (mode 0).
MODLX_API uint32_t MODLX_CALL GraphicInViewport(GraphicRecord* graphic, const Matrix* matrix,
                                                Viewport* viewport, int32_t mode);
MODLX_API int32_t MODLX_CALL GraphicGetAreaPerim(GraphicRecord* graphic, double* area,
                                                 double* perimeter);
MODLX_API int32_t MODLX_CALL GraphicPreviewCount(GraphicRecord* graphic, int32_t limit);

// --- Extents recomputation over graphics ----------------------------------

MODLX_API void MODLX_CALL ExtentsAddGraphic(Extents* extents, GraphicRecord* graphic);
MODLX_API void MODLX_CALL ExtentsAddGraphicSel(Extents* extents, GraphicRecord* graphic,
                                               int32_t selected_only);
MODLX_API void MODLX_CALL ExtentsDeleteGraphicSel(Extents* extents, GraphicRecord* graphic,
                                                  int32_t selected_only);
MODLX_API void MODLX_CALL ExtentsRegenSelEx(GraphicRecord* graphic, int32_t force,
                                            int32_t selected_only, void* viewport,
                                            const Matrix* matrix, Extents* result);
MODLX_API void MODLX_CALL ExtentsRegen(GraphicRecord* graphic, int32_t force);
MODLX_API void MODLX_CALL ExtentsRegenSelectorEx(Extents* extents, GraphicRecord* graphic,
                                                 int32_t pen_width, int32_t own_matrix);
MODLX_API void MODLX_CALL ExtentsRegenSelector(Extents* extents, GraphicRecord* group,
                                               int32_t associated, int32_t own_matrix);
MODLX_API void MODLX_CALL ExtentsRegenSelectorInCS(Extents* extents, GraphicRecord* group,
                                                   const Matrix* matrix, int32_t force);

// --- Copy and transform -----------------------------------------------------

// Copy options.
#define GRAPHIC_COPY_KEEP_ID 0x2      // the source's id and link flags
#define GRAPHIC_COPY_VERTICES 0x4     // vertices (and an unchanged box)
#define GRAPHIC_COPY_PARAMETRIC 0x8   // scaled parametric graphics specially

// A new unlinked copy of the graphic and its children of mask 1, under the
// matrix when one is given; 0 when a record cannot be made or the copy is
// refused.  The pass-on argument goes unchanged to the children's copies.
MODLX_API GraphicRecord* MODLX_CALL GraphicCopyEx(GraphicRecord* graphic, const Matrix* matrix,
                                                  intptr_t pass_on, int32_t options);
MODLX_API GraphicRecord* MODLX_CALL GraphicCopyEx2(GraphicRecord* graphic, const Matrix* matrix,
                                                   intptr_t pass_on, int32_t options, int32_t mask);
// The copy of a parametric graphic under a uniform scaling by the factor
// (regen method kept, "ExplodeScale" set), or exploded into its generated
// children when the factor is not above 0.
MODLX_API GraphicRecord* MODLX_CALL GraphicCopyScaled(GraphicRecord* graphic, const Matrix* matrix,
                                                      intptr_t pass_on, int32_t options, int32_t mask,
                                                      double scale);
// Moves the reference point, the normal children, the vertices and the
// extended data by the matrix; the graphic's own matrix stays.  Returns
// the graphic.
MODLX_API GraphicRecord* MODLX_CALL GraphicTransform(GraphicRecord* graphic, const Matrix* matrix,
                                                     intptr_t a, intptr_t b);

// --- Metrics ------------------------------------------------------------------

// Metrics flags.
#define GRAPHIC_METRICS_CHILDREN 0x1  // describe the children (selection summary)
#define GRAPHIC_METRICS_FIRST 0x2     // with 0x1: the first matching child only
#define GRAPHIC_METRICS_DETAIL 0x4    // detailed report (0x8 too)
#define GRAPHIC_METRICS_TAGS 0x10     // tagged output
#define GRAPHIC_METRICS_BARS 0x20     // "|" after each item (without 0x10)

// A new engine text describing the graphic (or its children matching the
// mask); the caller frees it with MODLXDisposeEx.  0 for a graphic outside
// a drawing, an empty report or a failed allocation.
MODLX_API char* MODLX_CALL GraphicGetMetrics(GraphicRecord* graphic, int32_t mask, int32_t flags);

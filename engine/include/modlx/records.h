// Record fields that plug-ins, filters and tools read and write: small
// accessors over the drawing, graphic, vertex and matrix records, whose
// layouts stay private to the engine.  Every accessor takes a null handle:
// a getter then answers 0 (a matrix element: the identity's), a setter does
// nothing.  Other setters of these fields live with their families:
// `DrawingSetGraphic` (drawing.h), `GraphicSetKindEx` (graphic_style.h),
// `GraphicSetRegenMethod` and `GraphicSetTextSt` (graphic.h), `VertexSet` and `prVertexSetFlags`
// (vertex.h).
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "modlx/api.h"

struct Matrix;
struct Extents;
struct HostCallbacks;

// --- Application --------------------------------------------------------------

// Copies the application's five host callback slots (set with
// AppSetHostCallbacks) into `callbacks`; 1, or 0 (all slots null) for a
// null or unknown record.
MODLX_API int32_t MODLX_CALL AppGetHostCallbacks(const AppRecord* app, HostCallbacks* callbacks);
// The application's active drawing; null when none was set or when the drawing
// set is no longer one of the application's drawings.
MODLX_API DrawingRecord* MODLX_CALL AppGetActiveDrawing(const AppRecord* app);
// Makes the drawing (one of the application's, or null) the active one; returns the application.
MODLX_API AppRecord* MODLX_CALL AppSetActiveDrawing(AppRecord* app, DrawingRecord* drawing);
// The application's colour palette, selected into palette devices when
// colour swatches and previews are painted; null when the host set none.
MODLX_API HPALETTE MODLX_CALL AppGetPalette(const AppRecord* app);
// Stores the host's palette (the host keeps it and deletes it); returns the application.
MODLX_API AppRecord* MODLX_CALL AppSetPalette(AppRecord* app, HPALETTE palette);

// --- Drawing ------------------------------------------------------------------

// The application that owns the drawing; null for a drawing made outside one.
MODLX_API AppRecord* MODLX_CALL DrawingGetApp(const DrawingRecord* drawing);
// The drawing's root graphic (set with DrawingSetGraphic), null while it has none.
MODLX_API GraphicRecord* MODLX_CALL DrawingGetRootGraphic(const DrawingRecord* drawing);
// The modified flag: 1 once anything in the graphic tree changed, 0 when clean.
MODLX_API int32_t MODLX_CALL DrawingGetModified(const DrawingRecord* drawing);
// Stores the modified flag as given (readers save and put back the value); returns the drawing.
MODLX_API DrawingRecord* MODLX_CALL DrawingSetModified(DrawingRecord* drawing, int32_t modified);
// The id the next numbered graphic of the drawing receives (1 in a new drawing).
MODLX_API int32_t MODLX_CALL DrawingGetNextGraphicID(const DrawingRecord* drawing);
// Sets the id the next numbered graphic receives (file readers raise it past the ids they read).
MODLX_API DrawingRecord* MODLX_CALL DrawingSetNextGraphicID(DrawingRecord* drawing, int32_t id);
// The head of the drawing's list of OLE graphics, newest first (linked through their kind data).
MODLX_API GraphicRecord* MODLX_CALL DrawingGetFirstOleGraphic(const DrawingRecord* drawing);
// Makes first, with the OLE graphics its list link reaches, the drawing's OLE list (null empties
// the list; the graphics themselves stay where they are).  A graphic that is no OLE graphic
// leaves the list empty with result code 3.
MODLX_API DrawingRecord* MODLX_CALL DrawingSetFirstOleGraphic(DrawingRecord* drawing, GraphicRecord* first);

// --- Graphic ------------------------------------------------------------------

// The kind byte (GRAPHIC_KIND_ROOT ... GRAPHIC_KIND_SURFACE).
MODLX_API int32_t MODLX_CALL GraphicGetKind(const GraphicRecord* graphic);
// The graphic's regen-method id, 0 when it has none (set with GraphicSetRegenMethod).
MODLX_API int32_t MODLX_CALL GraphicGetRegenMethod(const GraphicRecord* graphic);
// The parent graphic; null for a root (GraphicGetDrawing answers its drawing) and when unlinked.
MODLX_API GraphicRecord* MODLX_CALL GraphicGetParent(const GraphicRecord* graphic);
// The text flags of a graphic (the layout-pending flags of a text are
// bits 12 to 14; bit 0 is cleared by the text regen kind).
MODLX_API uint16_t MODLX_CALL GraphicGetTextFlags(const GraphicRecord* graphic);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextFlags(GraphicRecord* graphic, uint16_t flags);
// The closed mark: 1 when a vertex graphic is closed (the brush fills it; a mesh: closed in M), else 0.
MODLX_API int32_t MODLX_CALL GraphicGetClosed(const GraphicRecord* graphic);
// Sets (non-zero) or clears (0) the closed mark, leaving every other bit of its word; returns the graphic.
MODLX_API GraphicRecord* MODLX_CALL GraphicSetClosed(GraphicRecord* graphic, int32_t closed);
// The closed flags: bit 0 the closed mark, bit 1 a mesh's closed mark in its
// second direction (along its rows); 0 for null.
MODLX_API int32_t MODLX_CALL GraphicGetClosedFlags(const GraphicRecord* graphic);
// Stores bits 0 and 1 of `flags` as the closed flags, leaving every other bit
// of their word (a text's layout flags); returns the graphic.
MODLX_API GraphicRecord* MODLX_CALL GraphicSetClosedFlags(GraphicRecord* graphic, int32_t flags);
// The graphic's text record id as stored (set with GraphicSetTextSt): 0 when
// it has no text attributes of its own, 0xFFFF while it follows its template.
MODLX_API int32_t MODLX_CALL GraphicGetTextSt(const GraphicRecord* graphic);

// The kind data: the parameter block of a data graphic (kind 14), the block of an
// arc, viewport, OLE graphic or insertion; null when the graphic has none.
MODLX_API void* MODLX_CALL GraphicGetKindData(const GraphicRecord* graphic);
// The kind data's length in bytes (0 without kind data).
MODLX_API int32_t MODLX_CALL GraphicGetKindDataLength(const GraphicRecord* graphic);
// Gives the graphic an engine block (MODLXNewEx) of the length as its kind data;
// the graphic owns it from then on and frees it when disposed.  A null block or
// a negative length stores null and 0.  Returns the previous block, which
// passes to the caller (free it with MODLXDisposeEx); null for a null graphic.
MODLX_API void* MODLX_CALL GraphicSetKindData(GraphicRecord* graphic, void* data, int32_t length);
// The graphic's kind data, null when it has none; valid until it is replaced.
MODLX_API const void* MODLX_CALL GraphicGetKindDataBytes(const GraphicRecord* graphic);
// Replaces the kind data of a graphic whose data is a plain block (not a
// viewport, OLE, extended-data, insertion or surface graphic) by a copy of
// `length` bytes; 1 when stored, 0 (result code 3) for such a kind, 0 (result
// code 1) without memory; the old data is kept then.
MODLX_API int32_t MODLX_CALL GraphicReplaceKindData(GraphicRecord* graphic, const void* bytes, int32_t length);

// --- Extents ------------------------------------------------------------------

// Copies the six bounds of an extents record (or a graphic's cached box) in
// the order x1, x2, y1, y2, z1, z2 into `box`; 1, or 0 (box zeroed) for null.
MODLX_API int32_t MODLX_CALL ExtentsGetBounds(const Extents* extents, float* box);

// --- Vertex -------------------------------------------------------------------

// The vertex's x coordinate.
MODLX_API double MODLX_CALL VertexGetX(const VertexRecord* vertex);
// The vertex's y coordinate.
MODLX_API double MODLX_CALL VertexGetY(const VertexRecord* vertex);
// The vertex's z coordinate.
MODLX_API double MODLX_CALL VertexGetZ(const VertexRecord* vertex);
// The vertex's 16-bit flag word (VERTEX_PEN_DOWN, VERTEX_HANDLE, ...).
MODLX_API uint32_t MODLX_CALL VertexGetFlags(const VertexRecord* vertex);

// --- Matrix -------------------------------------------------------------------

// Element (row, column), both 0..3 (the translation is row 3); a null matrix
// reads as the identity; an index outside 0..3 answers 0 with result code 3.
MODLX_API double MODLX_CALL MatrixGetElement(const Matrix* matrix, int32_t row, int32_t column);
// Stores element (row, column); 1 when stored, 0 for a null matrix or (result code 3) a bad index.
MODLX_API int32_t MODLX_CALL MatrixSetElement(Matrix* matrix, int32_t row, int32_t column, double value);

// --- Graphic: last property page ------------------------------------------------

// The template id of the property page that saved the graphic last (0 when none did).
MODLX_API int32_t MODLX_CALL GraphicGetLastPropPage(const GraphicRecord* graphic);
// Stores the low 16 bits of `template_id` as the last property page; returns the graphic.
MODLX_API GraphicRecord* MODLX_CALL GraphicSetLastPropPage(GraphicRecord* graphic, int32_t template_id);

// --- Facets -------------------------------------------------------------------

struct FacetRecord;
// The surface a facet belongs to; null for a free facet (and for null).
MODLX_API GraphicRecord* MODLX_CALL FacetGetOwner(const FacetRecord* facet);

// --- Undo ring ------------------------------------------------------------------

// The drawing's current undo record (the one undo would revert), as the
// value UndoEngineStartRecord returned for it; 0 when none or for null.
MODLX_API intptr_t MODLX_CALL DrawingGetUndoCurrent(const DrawingRecord* drawing);

// --- Application: message bar -------------------------------------------------

// The application's message-bar window (set with AppNewEx or AppSetMessageBar); null for null.
MODLX_API HWND MODLX_CALL AppGetMessageBar(const AppRecord* app);

// --- Automation: vertex owner, undo references, child changes ---------------

// The graphic whose ring holds the vertex; null for a free vertex (and null).
MODLX_API GraphicRecord* MODLX_CALL VertexGetOwner(const VertexRecord* vertex);
// How many undo items hold the graphic (0 for null).
MODLX_API int32_t MODLX_CALL GraphicGetUndoRefs(const GraphicRecord* graphic);
// A counter raised whenever the graphic's child ring or a child's normal
// flag changes: equal values mean the normal children are the same, in the
// same order (0 for null).
MODLX_API uint32_t MODLX_CALL GraphicGetChildChanges(const GraphicRecord* graphic);

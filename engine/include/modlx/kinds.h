// Viewport graphics (kind 4: a frame showing one of the drawing's named
// views), OLE graphics (kind 15: a frame holding an object served by the
// host's OLE handler) and surfaces (kind 18: triangular and quadrilateral
// facets over the vertex ring, shared edges drawn once).
//
// The engine asks the host's OLE support through the handler's request
// entry with a request code and a block that begins with the graphic;
// requests without kind data, object or handler are not sent.
//
// No export sets the result code.  Not thread-safe.
#pragma once

#include "gdi/gdi.h"
#include "modlx/api.h"

struct Viewport;
struct Camera;
struct TableRecord;
struct FacetRecord;

// The host's OLE handler: the engine calls its request entry.
struct OleHandler {
  int32_t (*request)(OleHandler* self, int32_t code, void* block);
};

// The kind data of an OLE graphic.
struct OleGraphicData {
  uint32_t identity[2];  // set by the host; both 0 = no object
  int32_t item;          // the item number read from a file
  OleHandler* handler;
  GraphicRecord* next;   // the drawing's OLE list
  // The application whose OLE handler (AppSetOleHandler) serves the graphic
  // while `handler` is null; filters store the parent's application here.
  AppRecord* app;
};

// Request codes and blocks.
#define OLE_REQUEST_RELEASE 2
#define OLE_REQUEST_COPY 3
#define OLE_REQUEST_DRAW 4
#define OLE_REQUEST_TYPE 6
#define OLE_REQUEST_BITMAP 7
#define OLE_REQUEST_ITEM 8
#define OLE_REQUEST_SELECTED 9
struct OleReleaseRequest {
  GraphicRecord* graphic;
  int32_t zero;
};
struct OleCopyRequest {
  GraphicRecord* target;
  GraphicRecord* source;
  int16_t flags;
};
struct OleDrawRequest {
  GraphicRecord* graphic;
  Viewport* viewport;
  HDC dc;
};
struct OleTypeRequest {
  GraphicRecord* graphic;
  char* buffer;
  int16_t form;
  int16_t size;
};
struct OleBitmapRequest {
  GraphicRecord* graphic;
  void* picture;
};
struct OleItemRequest {
  GraphicRecord* graphic;
};
struct OleSelectedRequest {
  GraphicRecord* graphic;
  int16_t flag;
};

// Viewport graphics.
MODLX_API Viewport* MODLX_CALL ViewportGraphicGetViewport(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL ViewportGraphicGetViewID(GraphicRecord* graphic);
MODLX_API Camera* MODLX_CALL ViewportGraphicGetCamera(GraphicRecord* graphic);
MODLX_API TableRecord* MODLX_CALL ViewportGraphicSetData(GraphicRecord* graphic, TableRecord* views,
                                                         int32_t view_id);
// Makes the default frame when needed and fills the five corners (top
// left, bottom left, bottom right, top right, top left); 0 when a vertex
// cannot be made.
MODLX_API int32_t MODLX_CALL ViewportGraphicGetVertices(GraphicRecord* graphic, VertexRecord** frame);
MODLX_API int32_t MODLX_CALL ViewportGraphicSetVertices(GraphicRecord* graphic, double x1, double y1,
                                                        double x2, double y2);
MODLX_API int32_t MODLX_CALL ViewportGraphicUpdateVertices(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL ViewportGraphicUpdate(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL ViewportGraphicFind(GraphicRecord* graphic, int32_t view_id, int32_t mask);
MODLX_API GraphicRecord* MODLX_CALL ViewportGraphicGetGraphic(GraphicRecord* graphic, int32_t view_id);

// OLE graphics.
MODLX_API int32_t MODLX_CALL OleGraphicFilterConstruct(GraphicRecord* graphic, DrawingRecord* drawing,
                                                       int32_t item);
MODLX_API int32_t MODLX_CALL OleGraphicRelease(GraphicRecord* graphic);
MODLX_API GraphicRecord* MODLX_CALL OleGraphicCopy(GraphicRecord* target, GraphicRecord* source,
                                                   int32_t flags);
MODLX_API int32_t MODLX_CALL OleGraphicDraw(GraphicRecord* graphic, HDC dc, Viewport* viewport);
MODLX_API int32_t MODLX_CALL OleGraphicGetType(GraphicRecord* graphic, int16_t form, char* buffer,
                                               int16_t size);
MODLX_API int32_t MODLX_CALL OleGraphicSetBitmap(GraphicRecord* graphic, void* picture, double x1,
                                                 double y1, double x2, double y2);
MODLX_API int32_t MODLX_CALL OleGraphicGetItemNumber(GraphicRecord* graphic);
// The application field of an OLE graphic's kind data (the handler is found
// through it when the graphic has none of its own).  The setter answers 0
// when the graphic has no OLE kind data, else 1; the getter null then.
MODLX_API int32_t MODLX_CALL OleGraphicSetApp(GraphicRecord* graphic, AppRecord* app);
MODLX_API AppRecord* MODLX_CALL OleGraphicGetApp(const GraphicRecord* graphic);
// Six vertices: the centre, then the corners as for viewport graphics.
MODLX_API int32_t MODLX_CALL OleGraphicGetVertices(GraphicRecord* graphic, VertexRecord** frame);
MODLX_API int32_t MODLX_CALL OleGraphicSetVertices(GraphicRecord* graphic, double x1, double y1,
                                                   double x2, double y2);
MODLX_API int32_t MODLX_CALL OleGraphicUpdateVertices(GraphicRecord* graphic);
MODLX_API int32_t MODLX_CALL OleGraphicUpdate(GraphicRecord* graphic);

// Meshes (kind 3): the vertex grid's counts along and across; 0 (and
// zeros) for a graphic that is no mesh or, when setting, negative counts.
MODLX_API int32_t MODLX_CALL GraphicGetMeshCounts(const GraphicRecord* mesh, int32_t* horizontal,
                                                  int32_t* vertical);
MODLX_API int32_t MODLX_CALL GraphicSetMeshCounts(GraphicRecord* mesh, int32_t horizontal, int32_t vertical);

// Surfaces and facets.  Edge i runs from vertex index i to i + 1, the last
// one back to index 0 (a negative fourth index makes a triangle); edge
// flag 2 is the visible bit.
MODLX_API FacetRecord* MODLX_CALL FacetNewEx(int32_t i0, int32_t i1, int32_t i2, int32_t i3);
MODLX_API FacetRecord* MODLX_CALL FacetSet(FacetRecord* facet, int32_t i0, int32_t i1, int32_t i2,
                                           int32_t i3);
MODLX_API uint16_t MODLX_CALL prFacetGetFlags(const FacetRecord* facet, int32_t edge);
MODLX_API FacetRecord* MODLX_CALL prFacetSetFlags(FacetRecord* facet, int32_t edge, uint16_t flags);
MODLX_API int32_t MODLX_CALL EdgeGetIsVisible(const FacetRecord* facet, int32_t edge);
MODLX_API FacetRecord* MODLX_CALL EdgeSetIsVisible(FacetRecord* facet, int32_t edge, int32_t on);
MODLX_API void MODLX_CALL FacetDispose(FacetRecord** facet);
MODLX_API FacetRecord* MODLX_CALL GraphicFacetAdd(GraphicRecord* surface, const FacetRecord* facet);
MODLX_API void MODLX_CALL GraphicFacetDelete(GraphicRecord* surface, FacetRecord* facet);
MODLX_API FacetRecord* MODLX_CALL SurfaceFacetFirst(GraphicRecord* surface, uintptr_t* iterator);
MODLX_API FacetRecord* MODLX_CALL SurfaceFacetNext(GraphicRecord* surface, uintptr_t* iterator,
                                                   intptr_t ignored);
MODLX_API int32_t MODLX_CALL SurfaceFacetCount(GraphicRecord* surface, int32_t mask);
MODLX_API VertexRecord* MODLX_CALL GraphicGetVertexOfIndex(GraphicRecord* graphic, int32_t index);
MODLX_API VertexRecord* MODLX_CALL FacetSetNormal(FacetRecord* facet);
MODLX_API void MODLX_CALL SetVisibleEdgesOfSurfaseFacet(FacetRecord* facet);
// The facet's vertex index of a corner 0-3 (-1 for a bad corner).
MODLX_API int32_t MODLX_CALL FacetGetIndex(const FacetRecord* facet, int32_t corner);

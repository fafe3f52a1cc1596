// Internal side of drawing: the draw context of a redraw, pen selection,
// the stroke engine (clipped, dashed move-to and line-to in world units),
// polygon fills, point markers, vertex graphics and meshes, and the seams
// through which kinds drawn elsewhere (arcs, text, OLE objects, surfaces,
// block insertions, paper-space views, regen kinds that draw themselves)
// take part.
//
// Not thread-safe: drawing belongs to the user-interface thread.
#pragma once

#include <cstdint>

#include "gdi/gdi.h"
#include "modlx/graphic.h"
#include "render/viewport.h"

struct Matrix;
struct TableRecord;
struct ArcGeometryRecord;

namespace qv::engine {

struct LineStyleRecord;

// Draw modes.
constexpr int32_t kDrawAuto = 0;
constexpr int32_t kDrawNormal = 1;
constexpr int32_t kDrawHighlight = 2;
constexpr int32_t kDrawInvalidate = 3;
constexpr int32_t kDrawDrag1 = 4;
constexpr int32_t kDrawDrag2 = 5;
constexpr int32_t kDrawSelection = 6;
constexpr int32_t kDrawXor = 7;
constexpr int32_t kDrawMonochrome = 0x100;

// Regen detail bits.
constexpr uint16_t kDetailTextFrames = 0x1;
constexpr uint16_t kDetailSolidLines = 0x2;
constexpr uint16_t kDetailSimpleHatch = 0x4;
constexpr uint16_t kDetailSingleDraws = 0x8;

// Line-style ids with a meaning of their own (as 16-bit values).
constexpr uint16_t kStyleByLayer = 0xFFFE;  // -2
constexpr uint16_t kStyleByBlock = 0xFFFD;  // -3
constexpr uint16_t kStyleDotted = 0xFFFC;   // -4: every other pixel
constexpr uint16_t kStyleDashed = 0xFFFB;   // -5: three pixels of four

// Colours with a meaning of their own.
constexpr int32_t kColourNone = -2;
constexpr int32_t kColourByLayer = -3;
constexpr int32_t kColourByBlock = -4;
constexpr int32_t kColourByPen = -5;
constexpr int32_t kColourWhite = 0xFFFFFF;

// Vertex flag of a pen-down segment from the previous vertex.
constexpr uint16_t kVertexPenDown = 0x1;

// Batch of device points handed to one Polyline call.
constexpr int32_t kPointBatch = 1000;
// Outlines with more vertices are not filled.
constexpr int32_t kMaxFillVertices = 3000;

struct DrawContext {
  Viewport* viewport;  // current viewport
  Viewport* top;       // viewport of the level being drawn
  Extents* clip;       // world box of the redraw rectangle, else == view
  Extents* view;       // the viewport's own extents
  uint16_t detail;
  bool monochrome;
  AppRecord* app;
  DrawingRecord* drawing;
  TableRecord* layers;
  TableRecord* line_styles;
  TableRecord* brush_styles;
  bool brush_styles_looked_up;
  TableRecord* pens;
  TableRecord* brushes;
  TableRecord* texts;
  uint16_t brush_kind;  // regen id of "QVW25Brush", 0 = none
  uint16_t layer0;      // id of layer "0"
  uint16_t continuous;  // id of line style "CONTINUOUS"
  // One-entry caches.
  int32_t layer_id;
  int32_t layer_colour;
  uint16_t layer_style;
  bool layer_visible;
  int32_t line_style_id;
  const LineStyleRecord* line_style;
  int32_t brush_style_id;
  double hatch_spacing;
  bool pen_selected;
  RECT old_clip;
  bool clip_selected;
  bool no_clip_box;
  double view_width;
  bool metafile;
  double standard_width;  // pixels
  int32_t ppi;
  int32_t pen_kind;  // 1 geometric pen, 0 CreatePen pen
  bool stopped;      // a progress step asked to stop
  uint32_t pen_selections;  // pens selected so far (SelectGraphicPen's successes)
};

// Makes the context (drawing, viewport, device rectangle or none, drawing
// extents or none) and attaches the viewport's DC; Release undoes it.
void DrawContextBuild(DrawContext* ctx, DrawingRecord* drawing, Viewport* viewport,
                      const RECT* rect, const Extents* drawing_extents);
void DrawContextRelease(DrawContext* ctx);

// The cached layer state of an id (fills the one-entry cache).
void DrawContextLayer(DrawContext* ctx, uint16_t id);

// Pen selection of a draw context for a graphic; false when the viewport has
// no DC or the mode is 3.
bool SelectGraphicPen(DrawContext* ctx, Viewport* v, GraphicRecord* g, int32_t mode);
// Creates and selects a pen when colour, device width or style differ from
// the shared cache: 1 a geometric pen, 0 a CreatePen pen, -1 nothing made.
// SetROP2 is called when the viewport's raster operation differs.
int32_t CreateViewportPen(Viewport* v, bool monochrome);
// Whether the device draws in one colour only: a 1-bit plotter, display or
// printer (other devices by their bits per pixel).  A metafile is never
// monochrome; it is reported through the flag when one is given.
bool MonochromeDevice(HDC dc, bool* metafile = nullptr);
// The raster operation of a draw mode; 0 for mode 3.
int32_t DrawModeRop(int32_t mode, int32_t keep);
// The pen record of an id; the default record when the id has none.
const struct PenAttributes* PenOrDefault(uint16_t id);

// Prepares the shared pixel pattern of line style -4 or -5.
void PreparePixelPattern(HDC dc, uint16_t style, COLORREF colour);

// World to device (rounded to nearest).
POINT WorldToDevice(const Viewport* v, double x, double y);
// The same without a matrix of the viewport, as the fast paths of lines
// work it out: trunc(value + 0.5) by the conversion itself, which
// truncates toward zero.
inline POINT FastDevicePoint(const Viewport* v, double x, double y) {
  return POINT{static_cast<LONG>((x - v->origin_x) * v->scale_x + 0.5),
               static_cast<LONG>((y - v->origin_y) * v->scale_y + 0.5)};
}

// The stroke engine.
void ViewportStrokeMoveTo(Viewport* v, const VertexRecord* p, uint32_t graphic_flags);
void ViewportStrokeLineTo(Viewport* v, const VertexRecord* p, uint32_t graphic_flags);
// Fills the closed outline with the graphic's brush (the style override,
// when non-zero, replaces the brush style).  The context may be null.
void ViewportFillPolygon(Viewport* v, GraphicRecord* g, const Matrix* matrix, int32_t limit,
                         const DrawContext* ctx = nullptr, int16_t style_override = 0);
// Fills an axis-aligned circle or ellipse (complete arc) or the chord of an
// open one with the graphic's brush, by the same rules.
void ViewportFillEllipse(Viewport* v, GraphicRecord* g, const ArcGeometryRecord* arc,
                         const DrawContext* ctx = nullptr);

// Point markers.
void ViewportDrawPointDP(Viewport* v, int32_t x, int32_t y);
void ViewportDrawPoint(Viewport* v, double x, double y);
// Vertex graphics and meshes.
int32_t ViewportDrawVertexGraphic(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix,
                                  Viewport* v, int32_t clip, int32_t limit);
void ViewportDrawMesh(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v,
                      int32_t clip);

// Seams for what other kinds bring.  A null entry draws nothing.
struct RenderSeams {
  // Draws an arc (kind 2), a text (kind 6), an OLE object (15), a surface
  // outline (18).
  void (*draw_arc)(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) = nullptr;
  void (*draw_text)(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) = nullptr;
  void (*draw_ole)(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) = nullptr;
  void (*draw_surface)(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v,
                       int32_t clip) = nullptr;
  // True when the regen method drew the graphic itself.
  bool (*regen_draw)(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) = nullptr;
  // The block graphic and the insertion matrix of a block insertion (the
  // matrix is a new record the caller frees; null = identity).
  GraphicRecord* (*insert_block)(GraphicRecord* insert) = nullptr;
  Matrix* (*insert_matrix)(GraphicRecord* insert) = nullptr;
  // Draws through a paper-space viewport graphic: the one graphic, or the
  // drawing's root child by child when it is null.
  void (*draw_through_view)(DrawContext* ctx, GraphicRecord* view_graphic, GraphicRecord* graphic,
                            const Matrix* m, Viewport* v, int32_t mode) = nullptr;
};
void SetRenderSeams(const RenderSeams& seams);
const RenderSeams& GetRenderSeams();

// Draws the graphic again, in automatic mode, into its drawing's active
// viewport (nothing without one): the graphic tree's redraw seam.
void RedrawInActiveViewport(GraphicRecord* g);
// Invalidates the graphic's rectangle in its drawing's active view (draw
// mode 3); the undo engine calls it for every graphic an undo or redo changes.
void InvalidateInActiveViewport(DrawingRecord* drawing, GraphicRecord* g);

// Whether whole-drawing redraws gather runs of plain lines (on unless a
// test compares against the redraw without them).
void SetLineRuns(bool on);

// Draws one graphic of a draw context (the recursive step of a redraw).
void DrawGraphic(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v,
                 int32_t mode);

}  // namespace qv::engine

// The viewport record and what the redraw, the stroke engine and the
// drawing's views use of it.
#pragma once

#include <cstdint>

#include "modlx/viewport.h"

namespace qv::engine {

constexpr int32_t kMaxViewportDashes = 8;

// The pen and dash state of a viewport, written by the redraw pipeline, the
// stroke engine and the pen selection while the DC is attached.
struct ViewportPenState {
  int32_t raw_colour;     // the pen colour as the graphic gives it
  int32_t gdi_style;      // 0 solid, 1 dashed, 2 dotted
  int32_t rop;            // R2_* code
  int32_t device_width;   // pen width in device units
  int32_t draw_mode;      // current draw mode
  int32_t colour;         // resolved colour; -2 = none yet
  uint16_t layer;         // current layer id
  uint16_t line_style;    // current line-style id
  double dash_scale;
  uint8_t scale_system;   // scale-system byte of the current pen
  double width;           // pen width in pen units
  TableRecord* blocks;    // the attached drawing's tables
  TableRecord* layers;
  TableRecord* line_styles;
  uint16_t continuous;    // id of line style "CONTINUOUS"
  double stroke_x, stroke_y;  // current stroke point
  uint16_t stroke_flags;      // its vertex flags
  uint8_t stroke_outcode;     // its clip out-code
  double half_width;          // half the pen width in world units
  int32_t styled;
  int32_t alignment;
  uint16_t dash_count;        // at most 8
  double pattern_length;
  double dashes[kMaxViewportDashes];
  double dash_phase;
  uint16_t dash_index;
  int32_t all_layers_visible;
  int32_t all_inside;
  int32_t layer_order;
  DrawingRecord* drawing;     // the drawing being drawn while attached
  float greeking;             // in world units; 0 = greeking off
};

}  // namespace qv::engine

struct Viewport {
  IWrapperLink* wrapper;
  Extents* world;  // the world window; only x and y take part in the mapping
  RECT rect;       // client rectangle, device units
  HDC dc;
  int32_t outside_dc;  // the DC belongs to the caller
  HWND window;         // 0 when drawing into an outside DC
  uint16_t flags;
  int32_t map_mode;
  DrawingRecord* drawing;
  int32_t detached;  // set when ViewportSetDrawing changed the drawing
  int32_t attach_count;
  double origin_x, origin_y;  // world point at device (0, 0)
  double scale_x, scale_y;    // device units per world unit
  qv::engine::ViewportPenState pen;
  Matrix* matrix;  // owned; null = identity
  Viewport* next;  // the drawing's viewport list
  // The drawing whose viewport list holds this viewport (0 when in none) and
  // the serial it got when it joined that list; iterators hold the serial.
  DrawingRecord* list_drawing;
  uint64_t list_serial;
  HPALETTE old_palette;
  int32_t palette_realised;
  int32_t palette_selected;
  HGDIOBJ old_pen;
  HGDIOBJ old_brush;
  int32_t logpixelsx;
  Camera* camera;  // owned; null = none
};

namespace qv::engine {

// Flags of a new viewport.
constexpr uint16_t kViewportNewFlags = VIEWPORT_MULTI_VIEW | VIEWPORT_PAPER_SPACE |
                                       VIEWPORT_MODEL_SPACE;

// The copy that a drawing's named view keeps: a new viewport with copies of
// the source's matrix, camera and extents, model space and not paper space;
// null when out of memory.
Viewport* ViewportCopyView(const Viewport* source);

// Intersects the box with the other one: x1 and y1 raised, x2 and y2
// lowered.  0 unchanged, 2 changed, 3 changed and now empty (x1 >= x2 or
// y1 >= y2 under the float comparison).
int32_t ClipExtentsRecord(Extents* box, const Extents* by);

// The engine's cache of what was last set on a device context, shared by
// every viewport; reset at each first attach.
struct GdiCache {
  int32_t colour;
  int32_t width;
  int32_t style;
  COLORREF text_colour;
  int32_t rop;  // raster operation last set
};
GdiCache& EngineGdiCache();

// The scale-system conversion the graphic extents use (scale system 2).
double ViewportDeviceDistance(void* viewport, double distance);

}  // namespace qv::engine

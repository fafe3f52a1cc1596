// Internal side of the viewport, OLE and surface kinds: what the graphic
// tree's kind seams call.
#pragma once

struct GraphicRecord;
struct DrawingRecord;

namespace qv::engine {

// The kind data (and, with the flag, the frame) of a viewport graphic or
// an OLE graphic; false when it cannot be made.
bool KindsMakeData(GraphicRecord* g, bool with_vertices);
// The OLE release (request 2, and out of the drawing's OLE list) or a
// surface's facets.
void KindsRelease(GraphicRecord* g);
// The OLE handler that serves an OLE graphic: its own, else that of the
// application its kind data names; null when neither has one.
OleHandler* OleHandlerOf(GraphicRecord* g);
// The drawing's OLE graphics forget its list (the drawing is going).
void KindsForgetOleList(DrawingRecord* d);
// Makes first (an OLE graphic, with the graphics its list link reaches) the
// drawing's OLE list in place of the old one; false, with the list left
// empty, when first is no OLE graphic.  A null first empties the list.
bool KindsSetOleList(DrawingRecord* d, GraphicRecord* first);

// Fills the seams of the device output and of these kinds (kind data,
// updates, releases and the OLE selection of the graphic tree; OLE,
// surface and paper-space view drawing; their metrics rows; the
// brush-bitmap reader), keeping every other entry.
void InstallDeviceOutputSeams();

}  // namespace qv::engine

// Graphic styles: the accessors of a graphic's pen, brush and text
// attributes (kept in the shared records of attributes.h), its layer, pen
// alignment and info string; the property-style trees whose template
// graphics supply values to the graphics they govern; each drawing's
// default tree; a few small accessors of the graphic record; two BSTR
// helpers.
//
// Getter rule: the attribute is read from the graphic's record or slot
// (the "no record" value when the slot is 0); when it is the follow marker
// and a tree governs the graphic, the tree template's value is answered.
// Setter rule: on a governed graphic a value different from the template's
// is stored as the follow marker; elsewhere the value is stored as given.
// Text setters act on text (6) and vertex (11) graphics only.
//
// Follow markers: colour -1; line, brush and text styles, format and mode
// 0xFFFF; floats FLT_MAX; scale system 255; two-bit fields and pen
// alignment 3; layer, pen, brush, text and info slots 0xFFFF.
//
// Not thread-safe: the user-interface thread only.
#pragma once

#include "modlx/api.h"
#include "ole/types.h"

struct Matrix;

// On a tree group: its templates are refreshed from the drawing's
// variables before use.  (GRAPHIC_TREE_FIXED, 0x2000000, marks a graphic
// being filled from a template or the variables.)
#define GRAPHIC_TREE_STALE 0x200000

// --- Pen record -----------------------------------------------------------
MODLX_API int32_t MODLX_CALL GraphicGetPenColor(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetPenColor(GraphicRecord* graphic, int32_t color);
MODLX_API int16_t MODLX_CALL GraphicGetPenStyle(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetPenStyle(GraphicRecord* graphic, int16_t style);
MODLX_API double MODLX_CALL GraphicGetPenScale(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetPenScale(GraphicRecord* graphic, double scale);
MODLX_API double MODLX_CALL GraphicGetPenWidth(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetPenWidth(GraphicRecord* graphic, double width);
MODLX_API uint8_t MODLX_CALL GraphicGetScaleSystem(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetScaleSystem(GraphicRecord* graphic, uint8_t system);

// --- Brush record ---------------------------------------------------------
MODLX_API int32_t MODLX_CALL GraphicGetBrushColor(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushColor(GraphicRecord* graphic, int32_t color);
MODLX_API int16_t MODLX_CALL GraphicGetBrushStyle(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushStyle(GraphicRecord* graphic, int16_t style);
MODLX_API double MODLX_CALL GraphicGetBrushScale(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushScale(GraphicRecord* graphic, double scale);
MODLX_API double MODLX_CALL GraphicGetBrushAngle(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushAngle(GraphicRecord* graphic, double angle);
// Two-bit fields of the brush flags (0 to 3; 3 follows the tree).
MODLX_API int32_t MODLX_CALL GraphicGetHatchCross(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetHatchCross(GraphicRecord* graphic, int32_t value);
MODLX_API int32_t MODLX_CALL GraphicGetBrushWinding(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushWinding(GraphicRecord* graphic, int32_t value);
MODLX_API int32_t MODLX_CALL GraphicGetBrushOriginByEntity(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetBrushOriginByEntity(GraphicRecord* graphic, int32_t value);
// No tree rule.  The getter writes x and y into the vertex (z kept) and
// returns it; the setter stores x and y as floats, where a coordinate of
// FLT_MAX keeps the stored one unless both are FLT_MAX.
MODLX_API VertexRecord* MODLX_CALL GraphicGetBrushOriginOffset(GraphicRecord* graphic,
                                                               VertexRecord* vertex);
MODLX_API void MODLX_CALL GraphicSetBrushOriginOffset(GraphicRecord* graphic,
                                                      const VertexRecord* vertex);

// --- Text record ----------------------------------------------------------
MODLX_API int16_t MODLX_CALL GraphicGetTextStyle(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetTextStyle(GraphicRecord* graphic, int16_t flags);
MODLX_API int16_t MODLX_CALL GraphicGetTextFormat(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetTextFormat(GraphicRecord* graphic, int16_t format);
// The setter clamps: FLT_MAX and magnitudes up to 1e-7 become 1e-7 (with
// the value's sign; 0 gives +1e-7).
MODLX_API double MODLX_CALL GraphicGetTextHeight(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetTextHeight(GraphicRecord* graphic, double height);
MODLX_API int16_t MODLX_CALL GraphicGetTextMode(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetTextMode(GraphicRecord* graphic, int16_t mode);
MODLX_API double MODLX_CALL GraphicGetTextGlyphSlant(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetTextGlyphSlant(GraphicRecord* graphic, double slant);
// Copies the face (truncated to size - 1) and returns its length; the
// follow marker gives the one-byte text 0xFF.
MODLX_API int32_t MODLX_CALL GraphicGetTextFont(GraphicRecord* graphic, char* buffer, int32_t size);
// Keeps at most 127 characters; a face that is not an installed TrueType
// face becomes "Times New Roman".
MODLX_API void MODLX_CALL GraphicSetTextFont(GraphicRecord* graphic, const char* face);

// --- Graphic slots --------------------------------------------------------
MODLX_API int16_t MODLX_CALL GraphicGetLayer(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetLayer(GraphicRecord* graphic, int16_t layer);
MODLX_API int32_t MODLX_CALL GraphicGetPenAlignment(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetPenAlignment(GraphicRecord* graphic, int32_t alignment);
// Copies the info string (truncated to size - 1, last byte 0) and returns
// its length; when the out pointer is given and the text does not fit, it
// receives a new engine block with the whole text (MODLXDisposeEx frees it).
MODLX_API int32_t MODLX_CALL GraphicGetInfoString(GraphicRecord* graphic, char* buffer,
                                                  int32_t size, char** out);
// The info string in the engine's info buffer, valid until the next call.
MODLX_API const char* MODLX_CALL prGraphicGetInfoBuffer(GraphicRecord* graphic);
// Stores the text (at most 65534 bytes are kept); returns the new info id.
MODLX_API int16_t MODLX_CALL GraphicSetInfoString(GraphicRecord* graphic, const char* text);

// --- Style trees ----------------------------------------------------------
// The "_PropertyTrees_" id that governs the graphic (0 for none).
MODLX_API uint16_t MODLX_CALL GraphicGetStyleTree(GraphicRecord* graphic);
// The id stored in the graphic's own slot.
MODLX_API uint16_t MODLX_CALL GraphicGetStyleTreeOnly(GraphicRecord* graphic);
// Stores the id in the graphic's own slot, nothing applied (file readers).
MODLX_API void MODLX_CALL prGraphicSetStyleTreeOnly(GraphicRecord* graphic, uint16_t tree);
// Applies the tree's first template to the graphic (the slot stays 0), or,
// for the drawing's defaults graphic, makes the tree the default tree.
MODLX_API void MODLX_CALL GraphicSetStyleTree(GraphicRecord* graphic, uint16_t tree);

// --- Default trees --------------------------------------------------------
MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaults(DrawingRecord* drawing);
// A new tree group: for regen id 0 one plain template of the kind, for
// 0xFFFF also one template per regen method, for another id one template
// of that method.  With the apply flag the drawing's variables are applied.
MODLX_API GraphicRecord* MODLX_CALL DrawingNewDefaultTree(DrawingRecord* drawing, int32_t kind,
                                                          int32_t regen_id, int32_t apply);
MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaultTree(DrawingRecord* drawing);
// Makes the tree (or none) the drawing's default tree.  The drawing owns
// its default tree from then on and frees it at its disposal unless it is
// a "_PropertyTrees_" tree.  Returns the previous default tree, which goes
// back to the caller: the caller frees it (or inserts it again) unless a
// "_PropertyTrees_" entry holds it.
MODLX_API GraphicRecord* MODLX_CALL DrawingInsertDefaultTree(DrawingRecord* drawing,
                                                             GraphicRecord* tree, int32_t notify);
MODLX_API void MODLX_CALL DrawingUpdateDefaultTree(DrawingRecord* drawing);
// Applies the drawing's default variables; 0 when either is missing.
MODLX_API int32_t MODLX_CALL GraphicSetProperties(GraphicRecord* graphic, DrawingRecord* drawing);
// Writes the graphic's styles into the drawing's default variables and
// returns the drawing's default tree.
MODLX_API GraphicRecord* MODLX_CALL GraphicGetProperties(GraphicRecord* graphic, DrawingRecord* drawing);

// --- Graphic record -------------------------------------------------------
MODLX_API Matrix* MODLX_CALL GraphicGetMatrix(GraphicRecord* graphic);
MODLX_API Matrix* MODLX_CALL GraphicSetMatrix(GraphicRecord* graphic, const Matrix* matrix);
MODLX_API VertexRecord* MODLX_CALL GraphicGetReferencePoint(GraphicRecord* graphic);
MODLX_API void MODLX_CALL GraphicSetReferencePoint(GraphicRecord* graphic,
                                                   const VertexRecord* vertex);
// Returns the old kind.
MODLX_API int32_t MODLX_CALL GraphicSetKindEx(GraphicRecord* graphic, int32_t kind);
MODLX_API void MODLX_CALL GraphicSetAlwaysVisibleEx(GraphicRecord* graphic,
                                                    DrawingRecord* drawing);

// --- BSTR helpers ---------------------------------------------------------
// (Re)allocates the BSTR to `length` characters and makes it empty.
MODLX_API BSTR* MODLX_CALL BStringLen(BSTR* bstr, int32_t length);
// Frees the BSTR and clears it.
MODLX_API BSTR* MODLX_CALL BStringNULL(BSTR* bstr);

// --- Several pen fields at once -------------------------------------------
// The same as GraphicSetPenColor, GraphicSetPenStyle, GraphicSetPenWidth and
// GraphicSetScaleSystem in that order (the setter rule for each field), but
// the graphic's pen record is replaced once: no record is made for the
// values in between.
MODLX_API void MODLX_CALL GraphicSetPenAttributes(GraphicRecord* graphic, int32_t color, int16_t style,
                                                  double width, uint8_t system);

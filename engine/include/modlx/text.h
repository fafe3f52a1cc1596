// Text graphics (graphic kind 6): the frame of six vertices kept in step
// with the text, its attributes, justification and width factor; the line
// iteration every text operation shares; measuring; the text engine's
// process-wide device mapping; drawing, greeking and explosion into
// outline polygons; and the text tool's dragger record.
//
// The frame: vertex 1 the reference point, vertices 2 to 5 the corners
// top-left, bottom-left, bottom-right and top-right in text space (x along
// the base line, y up), vertex 6 a copy of vertex 2.  Lines end at one CR
// or LF together with one CR or LF right after it.
//
// Not thread-safe: the text engine's state is process-wide.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct Viewport;

// Justification codes: bits 0-1 horizontal (0 left, 1 centre, 2 right; 3
// counts as left), bits 2-3 vertical (0 top, 4 middle, 8 bottom).
#define TEXT_JUSTIFY_NONE 4096
// Modes of the text record.
#define TEXT_MODE_UNDECIDED 0
#define TEXT_MODE_NATURAL 1
#define TEXT_MODE_STRETCHED 2
#define TEXT_MODE_OBLIQUE 3
// Style flags of the text record.
#define TEXT_STYLE_ITALIC 0x0001
#define TEXT_STYLE_BOLD 0x0002
#define TEXT_STYLE_STRIKEOUT 0x0004
#define TEXT_STYLE_HIDDEN 0x0008
#define TEXT_STYLE_CAPITALS 0x0040
#define TEXT_STYLE_UNDERLINE 0x0100
#define TEXT_STYLE_BOXED 0x1000
// Layout-pending flags of a text graphic's text flags.
#define TEXT_LAYOUT_REPLACE 0x1000
#define TEXT_LAYOUT_HEIGHT 0x2000
#define TEXT_LAYOUT_WIDTH 0x4000

// --- Layout and frame -------------------------------------------------------
MODLX_API void MODLX_CALL TextUpdate(GraphicRecord* text);
MODLX_API int32_t MODLX_CALL TextSetVWHAEx(GraphicRecord* text, const VertexRecord* reference,
                                           double width, double height, double angle,
                                           const char* string, int16_t justification);
MODLX_API void MODLX_CALL TextSetBoxClear(GraphicRecord* text);
MODLX_API void MODLX_CALL TextExternalJustify(GraphicRecord* text, int16_t justification);
MODLX_API int32_t MODLX_CALL TextSetA(GraphicRecord* text, double angle);
MODLX_API int16_t MODLX_CALL GraphicTextGetRefPointJustEx(GraphicRecord* text);
// A new matrix from layout space onto the frame (MatrixDispose frees it).
MODLX_API Matrix* MODLX_CALL GraphicTextGetMapMatrix(GraphicRecord* text, int32_t relayout);

// --- Read-outs --------------------------------------------------------------
MODLX_API double MODLX_CALL TextGetX(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL TextGetY(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL TextGetW(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL TextGetH(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL TextGetSLH(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL GraphicGetTextHeightTE(GraphicRecord* text);
MODLX_API double MODLX_CALL TextGetA(GraphicRecord* text, const Matrix* matrix);
MODLX_API double MODLX_CALL TextGetO(GraphicRecord* text, const Matrix* matrix);
MODLX_API int32_t MODLX_CALL TextGetWHAOR(GraphicRecord* text, const Matrix* matrix, double* width,
                                          double* height, double* angle, double* obliquity,
                                          int32_t* orientation);
MODLX_API double MODLX_CALL TextGetXScale(GraphicRecord* text);
MODLX_API int32_t MODLX_CALL TextGetText(GraphicRecord* text, char* buffer, int32_t size);

// --- Lines and measuring ----------------------------------------------------
MODLX_API int32_t MODLX_CALL TextGetLineFrames(const char* text, int32_t* ends_with_line_end);
// The cursor points into the text; 0 after the last line.
MODLX_API int32_t MODLX_CALL TextGetLineFirst(const char* text, int32_t* length, const char** cursor);
MODLX_API int32_t MODLX_CALL TextGetLineNext(const char** line, int32_t* length, const char** cursor);
MODLX_API int32_t MODLX_CALL TextGetMaxLineLen(const char* text);
MODLX_API double MODLX_CALL TextEngineHeightOf(double line_height, double gap, const char* text);
MODLX_API double MODLX_CALL TextEngineSingleLineHeightOf(double total, double gap, const char* text);
// The width in world units of the widest line (all of every line is
// measured, however long).
MODLX_API double MODLX_CALL TextEngineWidthOf(double height, double angle, double slant,
                                              int32_t unused1, int32_t unused2, int32_t unused3,
                                              int32_t unused4, const char* face, int16_t style,
                                              const char* text, int32_t unused_flag);

// --- Text engine state ------------------------------------------------------
MODLX_API int32_t MODLX_CALL TextEngineInit();
MODLX_API int32_t MODLX_CALL TextEngineDone();
MODLX_API int32_t MODLX_CALL TextEngineSetup(double origin_x, double origin_y, double scale_x,
                                             double scale_y);
MODLX_API void MODLX_CALL TextUpdateBox(intptr_t a, intptr_t b);
MODLX_API void MODLX_CALL TextEngineDrawInBox(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                              intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8,
                                              intptr_t a9, intptr_t a10, intptr_t a11, intptr_t a12,
                                              intptr_t a13, intptr_t a14, intptr_t a15, intptr_t a16,
                                              intptr_t a17, intptr_t a18, intptr_t a19, intptr_t a20,
                                              intptr_t a21, intptr_t a22);
MODLX_API int32_t MODLX_CALL TextEngineGetAveWidth();

// --- Drawing, greeking and explosion ----------------------------------------
// The text tool's caret capture: state 1 arms the graphic, state 2 collects
// the end points of the text's last line from the draw that followed (3
// when they were computed, else 0 with the graphic cleared).  The engine
// makes the two vertices when they are missing; the caller disposes them.
struct TextCaretCapture {
  int16_t state;
  GraphicRecord* graphic;
  int32_t tool_words[2];  // the text tool's own
  VertexRecord* top;
  VertexRecord* bottom;
};
MODLX_API void MODLX_CALL TextDraw(GraphicRecord* text, const Matrix* matrix, Viewport* viewport,
                                   TextCaretCapture* capture);
MODLX_API int32_t MODLX_CALL TextIsGreek(GraphicRecord* text, const Matrix* matrix, Viewport* viewport);
// A new outline group of the text (the caller owns it; not in any tree):
// a vertex graphic whose children are one closed polygon per character,
// the underline and strike-out bars and the frame of boxed text.  A mode-3
// text gives copies of its outline children.  0 for other kinds.
MODLX_API GraphicRecord* MODLX_CALL TextOutLine(GraphicRecord* text, Viewport* viewport);
// Deletes the text's generated children, then returns a new outline group
// (only the frame of boxed text without outlines).
MODLX_API GraphicRecord* MODLX_CALL TextExplode(GraphicRecord* text, int32_t with_outlines);

// The command library CMDLIB40: the placement context and the error record
// of the drawing commands, and the commands' exported prototypes.
//
// Every drawing command takes the context (may be null), its values (a
// point is three doubles x, y, z; angles in radians), an in/out graphic
// (a pointer to null receives the new graphic; a graphic on entry is built
// on) and the caller's error record (never null).  It returns 0, or E_FAIL
// after filling the record.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "ole/types.h"

#define CMDLIB_CALL
#define CMDLIB_API extern "C" __attribute__((visibility("default")))

// Where a command puts its graphic.
struct DwgContext {
  DrawingRecord* drawing;  // receives the undo record; its styles and defaults apply
  GraphicRecord* parent;   // the new graphic goes under it; null: the drawing's root
  uint16_t layer;          // 0 keeps the layer the defaults give
  int32_t reserved;        // copied, never read
};

// A failure: category 1, 2, 3 or 10 with the message of the library's string
// table; failed while result is negative.
struct ApiErrorRecord {
  int32_t category;
  int32_t error_number;  // the message id in every drawing command
  HINSTANCE module_instance;
  int32_t message_id;  // 1 to 28
  void* text_buffer;   // engine block owning the text copy, or null
  char* text;          // the copied text, or null
  int32_t text_length;
  int32_t value;
  int32_t result;
};

// --- Lines ------------------------------------------------------------------
CMDLIB_API HRESULT CMDLIB_CALL DwgLineSingle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                             double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLineRectangle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLineRotatedRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                       double x2, double y2, double z2, double width,
                                                       GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLinePolygon(const DwgContext* context, double cx, double cy, double cz, double px,
                                              double py, double pz, int32_t sides, GraphicRecord** graphic,
                                              ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLineParallel(const DwgContext* context, GraphicRecord* reference, double x, double y,
                                               double z, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLinePerpendicular(const DwgContext* context, GraphicRecord* reference, double x,
                                                    double y, double z, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLineMultiline(const DwgContext* context, double x, double y, double z,
                                                GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgLineIrregularPolygon(const DwgContext* context, double x, double y, double z,
                                                       GraphicRecord** graphic, ApiErrorRecord* error);

// --- Circles, arcs and ellipses --------------------------------------------
CMDLIB_API HRESULT CMDLIB_CALL DwgCircleCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                       double px, double py, double pz, GraphicRecord** graphic,
                                                       ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgCircleDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                    double x2, double y2, double z2, GraphicRecord** graphic,
                                                    ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgCircleTriplePoint(const DwgContext* context, double x1, double y1, double z1,
                                                    double x2, double y2, double z2, double x3, double y3, double z3,
                                                    GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                    double px, double py, double pz, double start, double end,
                                                    GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcDoublePoint(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                 double y2, double z2, double start, double end,
                                                 GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcTriplePoint(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                 double y2, double z2, double x3, double y3, double z3,
                                                 GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                     double x2, double y2, double z2, GraphicRecord** graphic,
                                                     ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseRotated(const DwgContext* context, double cx, double cy, double cz, double mx,
                                                 double my, double mz, double nx, double ny, double nz,
                                                 GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgEllipseFixedRatio(const DwgContext* context, double cx, double cy, double cz,
                                                    double px, double py, double pz, double ratio,
                                                    GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcElliptical(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, double start, double end, GraphicRecord** graphic,
                                                ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcRotatedElliptical(const DwgContext* context, double cx, double cy, double cz,
                                                       double mx, double my, double mz, double nx, double ny, double nz,
                                                       double start, double end, GraphicRecord** graphic,
                                                       ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgArcEllipticalFixedRatio(const DwgContext* context, double cx, double cy, double cz,
                                                          double px, double py, double pz, double ratio, double start,
                                                          double end, GraphicRecord** graphic, ApiErrorRecord* error);

// --- Construction graphics ---------------------------------------------------
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionAngularLine(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, GraphicRecord** graphic,
                                                          ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionHorizontalLine(const DwgContext* context, double x, double y, double z,
                                                             GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionVerticalLine(const DwgContext* context, double x, double y, double z,
                                                           GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                             double px, double py, double pz, GraphicRecord** graphic,
                                                             ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, GraphicRecord** graphic,
                                                          ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionTriplePoint(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, double x3, double y3,
                                                          double z3, GraphicRecord** graphic, ApiErrorRecord* error);

// --- Curves and point-by-point graphics ---------------------------------------
CMDLIB_API HRESULT CMDLIB_CALL DwgCurveSpline(const DwgContext* context, double x, double y, double z,
                                              GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgCurveBezier(const DwgContext* context, double x, double y, double z,
                                              GraphicRecord** graphic, ApiErrorRecord* error);
// The next point of an open graphic (no undo record); the graphic may lie
// in any drawing.
CMDLIB_API HRESULT CMDLIB_CALL DwgGraphicNextPoint(const DwgContext* context, GraphicRecord* graphic, double x,
                                                   double y, double z, ApiErrorRecord* error);
// Appends the first vertex again and marks the graphic closed; the host is
// asked to refresh.
CMDLIB_API HRESULT CMDLIB_CALL DwgGraphicClose(const DwgContext* context, GraphicRecord* graphic,
                                               ApiErrorRecord* error);

// --- Double lines ---------------------------------------------------------------
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineSingle(const DwgContext* context, double x1, double y1, double z1, double x2,
                                                double y2, double z2, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                   double x2, double y2, double z2, GraphicRecord** graphic,
                                                   ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLinePolygon(const DwgContext* context, double cx, double cy, double cz, double px,
                                                 double py, double pz, int32_t sides, GraphicRecord** graphic,
                                                 ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineRotatedRectangle(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, double width,
                                                          GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLinePerpendicular(const DwgContext* context, GraphicRecord* reference, double x,
                                                       double y, double z, GraphicRecord** graphic,
                                                       ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDblLineParallel(const DwgContext* context, GraphicRecord* reference, double x,
                                                  double y, double z, GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDoubleLineMultiline(const DwgContext* context, double x, double y, double z,
                                                      GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgDoubleLineIrregularPolygon(const DwgContext* context, double x, double y, double z,
                                                             GraphicRecord** graphic, ApiErrorRecord* error);

// --- Linear dimensions ----------------------------------------------------------
// Between P1 and P2 with the dimension line through P3; kind 1 horizontal,
// 2 vertical, 3 parallel (another kind fails, the record untouched).  Always
// a new graphic, linked as an associate to the graphics through P1 and P2.
CMDLIB_API HRESULT CMDLIB_CALL DwgDimLinear(const DwgContext* context, double x1, double y1, double z1, double x2,
                                            double y2, double z2, double x3, double y3, double z3,
                                            GraphicRecord** graphic, ApiErrorRecord* error, int32_t kind);
// Over a polyline's end points or any other graphic's extents.
CMDLIB_API HRESULT CMDLIB_CALL DwgDimLinearEntity(const DwgContext* context, GraphicRecord* measured, double x3,
                                                  double y3, double z3, GraphicRecord** graphic, ApiErrorRecord* error,
                                                  int32_t kind);

// --- Point markers and text ---------------------------------------------------
// A marker of the type undo_id - 41020 (0 dot, 1 star, 2 square, 3 cross,
// 4 circle); the marker text is not read.  Always a new graphic.
CMDLIB_API HRESULT CMDLIB_CALL DwgPointUserType(const DwgContext* context, double x, double y, double z,
                                                const char* marker, GraphicRecord** graphic, ApiErrorRecord* error,
                                                int32_t undo_id);
CMDLIB_API HRESULT CMDLIB_CALL DwgDot(const DwgContext* context, double x, double y, double z, GraphicRecord** graphic,
                                      ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgStar(const DwgContext* context, double x, double y, double z, GraphicRecord** graphic,
                                       ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgSquare(const DwgContext* context, double x, double y, double z,
                                         GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgCross(const DwgContext* context, double x, double y, double z,
                                        GraphicRecord** graphic, ApiErrorRecord* error);
CMDLIB_API HRESULT CMDLIB_CALL DwgCircle(const DwgContext* context, double x, double y, double z,
                                         GraphicRecord** graphic, ApiErrorRecord* error);
// A text at the position; a null string (or a pointer to none) keeps the
// graphic's text.  Wide text is stored in the ANSI code page.
CMDLIB_API HRESULT CMDLIB_CALL DwgText(const DwgContext* context, double x, double y, double z, const BSTR* text,
                                       double height, double angle, GraphicRecord** graphic, ApiErrorRecord* error,
                                       int32_t justification);
// The line style of hatch outlines: "$INVISIBLE", made on first use (and
// given to the hatch template), or the hatch template's pen style.
CMDLIB_API int16_t CMDLIB_CALL DrawingGetHatchStyle(DrawingRecord* drawing);

// --- Script wrappers ------------------------------------------------------------
// No context (the active drawing), the global error record (cleared first);
// graphics in and out as handle-table values (0: none, or the command failed).
// QVWGraphicXYZAdd and QVWGraphicClose answer the command's result.
CMDLIB_API uint32_t CMDLIB_CALL QVWCircleCenterAndPoint(double cx, double cy, double cz, double px, double py,
                                                        double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCircleDoublePoint(double ax, double ay, double az, double bx, double by, double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCircleTriplePoint(double ax, double ay, double az, double bx, double by, double bz,
                                                     double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcCenterAndPoint(double cx, double cy, double cz, double px, double py, double pz,
                                                     double start, double end);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcDoublePoint(double ax, double ay, double az, double bx, double by, double bz,
                                                  double start, double end);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcTriplePoint(double ax, double ay, double az, double bx, double by, double bz,
                                                  double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcElliptical(double ax, double ay, double az, double bx, double by, double bz,
                                                 double start, double end);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcRotatedElliptical(double cx, double cy, double cz, double mx, double my,
                                                        double mz, double nx, double ny, double nz, double start,
                                                        double end);
CMDLIB_API uint32_t CMDLIB_CALL QVWArcEllipticalFixedRatio(double cx, double cy, double cz, double px, double py,
                                                           double pz, double ratio, double start, double end);
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipse(double ax, double ay, double az, double bx, double by, double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipseRotatedEllipse(double cx, double cy, double cz, double mx, double my,
                                                         double mz, double nx, double ny, double nz);
CMDLIB_API uint32_t CMDLIB_CALL QVWEllipseFixedRatio(double cx, double cy, double cz, double px, double py, double pz,
                                                     double ratio);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionAngularLine(double ax, double ay, double az, double bx, double by,
                                                           double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionHorizontalLine(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionVerticalLine(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionCenterAndPointCircle(double cx, double cy, double cz, double px,
                                                                    double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionDoublePointCircle(double ax, double ay, double az, double bx, double by,
                                                                 double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWConstructionTriplePointCircle(double ax, double ay, double az, double bx, double by,
                                                                 double bz, double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCurveBezier(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCurveSpline(double px, double py, double pz);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicXYZAdd(uint32_t graphic, double px, double py, double pz);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicClose(uint32_t graphic);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionHorizontal(double ax, double ay, double az, double bx, double by, double bz,
                                                       double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionVertical(double ax, double ay, double az, double bx, double by, double bz,
                                                     double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionParallel(double ax, double ay, double az, double bx, double by, double bz,
                                                     double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionHorizontalEntity(uint32_t graphic, double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionVerticalEntity(uint32_t graphic, double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDimensionParallelEntity(uint32_t graphic, double cx, double cy, double cz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineSingle(double ax, double ay, double az, double bx, double by, double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLinePolygon(double cx, double cy, double cz, double px, double py, double pz,
                                                     int32_t sides);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineRectangle(double ax, double ay, double az, double bx, double by,
                                                       double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineRotatedRectangle(double ax, double ay, double az, double bx, double by,
                                                              double bz, double width);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLinePerpendicular(uint32_t reference, double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineParallel(uint32_t reference, double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineMultiline(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWDoubleLineIrregularPolygon(double px, double py, double pz);

// --- The library's error record for scripts ---------------------------------
// 1 and a new string of the failure's message (ANSI bytes) when the global
// record is failed, else 0 and the argument left alone.  A string already
// in the argument is freed first.
CMDLIB_API int32_t CMDLIB_CALL QVWLastErrorGet(BSTR* message);
// Clears the failed state; category and message stay.
CMDLIB_API void CMDLIB_CALL QVWClearError();

// --- Script functions: graphics ---------------------------------------------
// Graphics, vertices and drawings are handle-table values; a value naming
// no live record of the kind is a null handle.  Each clears the global
// record first and fills it on failure.
// A drawing value stands for the current drawing's root graphic.
CMDLIB_API int32_t CMDLIB_CALL QVWGraphicCount(uint32_t graphic);
CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicAt(uint32_t graphic, int32_t index);
// Deleted inside an undo record; the graphic stays in the tree for undo.
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicDispose(uint32_t graphic);
// Under the parent, or (parent 0) under the current drawing's root.
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicAppend(uint32_t parent, uint32_t graphic);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicVertexAdd(uint32_t graphic, uint32_t vertex);
// Mode 0 invalidates the graphic's area, 1 draws it exclusive-or.
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicDraw(uint32_t graphic, int32_t mode);
// A new graphic outside the tree (recorded, with the drawing's defaults).
CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicCreate(int32_t kind, BSTR regen_method);
CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicCopy(uint32_t graphic);
CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicHandleFromID(int32_t id);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicReferencePointSet(uint32_t graphic, uint32_t vertex);
CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicReferencePointGet(uint32_t graphic);
// The wrappers of the line, text and point marker commands.
CMDLIB_API uint32_t CMDLIB_CALL QVWLineSingle(double ax, double ay, double az, double bx, double by, double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWLineRectangle(double ax, double ay, double az, double bx, double by, double bz);
CMDLIB_API uint32_t CMDLIB_CALL QVWLineRotatedRectangle(double ax, double ay, double az, double bx, double by,
                                                        double bz, double width);
CMDLIB_API uint32_t CMDLIB_CALL QVWLinePolygon(double cx, double cy, double cz, double px, double py, double pz,
                                               int32_t sides);
CMDLIB_API uint32_t CMDLIB_CALL QVWLinePerpendicular(uint32_t reference, double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWLineParallel(uint32_t reference, double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWLineMultiline(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWLineIrregularPolygon(double px, double py, double pz);
// The text's bytes are cp1252.
CMDLIB_API uint32_t CMDLIB_CALL QVWText(double px, double py, double pz, BSTR text, double height, double angle);
CMDLIB_API uint32_t CMDLIB_CALL QVWDot(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWStar(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWSquare(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCross(double px, double py, double pz);
CMDLIB_API uint32_t CMDLIB_CALL QVWCircle(double px, double py, double pz);

// --- The script run -----------------------------------------------------------
// Runs a ".bas" file (any case) or BASIC statements (wrapped into main)
// between the program folder's qvwapi40.h and qvwapi40.app; 0, or E_FAIL
// with (1, 5, 5) when the engine is missing or the program failed.
CMDLIB_API HRESULT CMDLIB_CALL QVWBasicRun(BSTR script);

// --- Script functions: vertices, undo and kept results ------------------------
// These do not clear the global record first.  Doubles answer
// -2147467259.0 for a null vertex.
CMDLIB_API uint32_t CMDLIB_CALL QVWVertexCreate(double x, double y, double z);
// A graphic's reference point is refused.
CMDLIB_API HRESULT CMDLIB_CALL QVWVertexDispose(uint32_t vertex);
CMDLIB_API uint32_t CMDLIB_CALL QVWVertexCopy(uint32_t vertex);
CMDLIB_API HRESULT CMDLIB_CALL QVWSetXYZ(uint32_t vertex, double x, double y, double z);
CMDLIB_API HRESULT CMDLIB_CALL QVWSetX(uint32_t vertex, double x);
CMDLIB_API HRESULT CMDLIB_CALL QVWSetY(uint32_t vertex, double y);
CMDLIB_API HRESULT CMDLIB_CALL QVWSetZ(uint32_t vertex, double z);
CMDLIB_API HRESULT CMDLIB_CALL QVWSetXY(uint32_t vertex, double x, double y);
CMDLIB_API HRESULT CMDLIB_CALL QVWVertexZero(uint32_t vertex);
CMDLIB_API double CMDLIB_CALL QVWGetX(uint32_t vertex);
CMDLIB_API double CMDLIB_CALL QVWGetY(uint32_t vertex);
CMDLIB_API double CMDLIB_CALL QVWGetZ(uint32_t vertex);
// Writes the pen-down bit only; nothing is marked for regeneration.
CMDLIB_API HRESULT CMDLIB_CALL QVWPenDown(uint32_t vertex, int32_t flag);
CMDLIB_API int32_t CMDLIB_CALL QVWVertexCount(uint32_t graphic);
CMDLIB_API uint32_t CMDLIB_CALL QVWVertexAt(uint32_t graphic, int32_t index);
CMDLIB_API HRESULT CMDLIB_CALL QVWVertexAppend(uint32_t graphic, double x, double y, double z);
CMDLIB_API HRESULT CMDLIB_CALL QVWUndo(int32_t count);
CMDLIB_API HRESULT CMDLIB_CALL QVWRedo();
CMDLIB_API HRESULT CMDLIB_CALL QVWUndoClear();
// The kept numbers are reset to 0 once read; the text stays.
CMDLIB_API int16_t CMDLIB_CALL QVWGetIntResult();
CMDLIB_API int32_t CMDLIB_CALL QVWGetLongResult();
CMDLIB_API double CMDLIB_CALL QVWGetDoubleResult();
CMDLIB_API BSTR CMDLIB_CALL QVWGetStringResult(BSTR* handle);

// --- Script functions: views --------------------------------------------------
// Views count from 1; the extents bounds answer -2147467259.0 on failure.
CMDLIB_API uint32_t CMDLIB_CALL QVWViewAt(int32_t position);
CMDLIB_API int32_t CMDLIB_CALL QVWViewCount();
CMDLIB_API uint32_t CMDLIB_CALL QVWViewActive();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewRedraw();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewUpdateWindow();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoom();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomIn();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomOut();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomPage();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomExtents();
CMDLIB_API HRESULT CMDLIB_CALL QVWViewZoomWindow(double x1, double y1, double z1, double x2, double y2, double z2);
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetX1();
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetY1();
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetZ1();
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetX2();
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetY2();
CMDLIB_API double CMDLIB_CALL QVWViewExtentsGetZ2();

// --- Explode, groups and blocks, align, order and the selection ---------------
// Explodes the drawing's selection (wait cursor, modified flag); 1.
CMDLIB_API int32_t CMDLIB_CALL SelectionExplode(DrawingRecord* drawing, Viewport* viewport);
// Explodes the active drawing's selection when it has something to explode
// and nothing read-only, then asks the host to refresh; 0, or E_FAIL with
// (1, 1) without an active drawing.  The context is not read.
CMDLIB_API HRESULT CMDLIB_CALL DwgExplode(const DwgContext* context, ApiErrorRecord* error);
// Moves the selection so that a side or centre line of each graphic meets
// the reference's (ids 38081 left ... 38086 middle; other ids do nothing).
CMDLIB_API void CMDLIB_CALL SelectionAlign(DrawingRecord* drawing, GraphicRecord* reference, int32_t id);
// A new four-vertex graphic outside any drawing around the selection, or null.
CMDLIB_API GraphicRecord* CMDLIB_CALL SelectionExtentsRectangle(DrawingRecord* drawing);
// The selection copied to the start (end) of the drawing order, in its
// order; the cursor that was active before the call.
CMDLIB_API HCURSOR CMDLIB_CALL SelectionSendtoBack(DrawingRecord* drawing);
CMDLIB_API HCURSOR CMDLIB_CALL SelectionBringtoFront(DrawingRecord* drawing);
// Before the selection moves by the matrix: dimensions selected only by
// association move whole, move the attach points on selected subjects, or
// let go of them (copy flag: new copies appended and linked anew).  1; 0
// when a copy cannot be made.
CMDLIB_API int32_t CMDLIB_CALL DrawingTransformTheAssociates(DrawingRecord* drawing, const Matrix* matrix,
                                                            Viewport* viewport, int32_t copy_flag);

// Script functions of these (graphics as handle-table values).
CMDLIB_API HRESULT CMDLIB_CALL QVWExplode();
CMDLIB_API HRESULT CMDLIB_CALL QVWGroupCreate(BSTR* name);
// E_FAIL with (10, 6) for an empty name or one already a block.
CMDLIB_API HRESULT CMDLIB_CALL QVWBlockCreate(BSTR* name);
CMDLIB_API uint32_t CMDLIB_CALL QVWBlockGet(BSTR* name);
CMDLIB_API uint32_t CMDLIB_CALL QVWBlockInsert(BSTR* name, double x, double y, double z);
CMDLIB_API HRESULT CMDLIB_CALL QVWCreateHatch(uint32_t graphic);
// Align the selection to its own box; a new rectangle around it after.
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignLeft();
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignRight();
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignTop();
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignBottom();
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignCenter();
CMDLIB_API uint32_t CMDLIB_CALL QVWAlignMiddle();
CMDLIB_API int32_t CMDLIB_CALL QVWSelectionCount();
CMDLIB_API uint32_t CMDLIB_CALL QVWSelectionAt(int32_t index);
// Through the query library's SDKSelByQuery; the first selected graphic after.
CMDLIB_API uint32_t CMDLIB_CALL QVWSelectByQuery(BSTR query);
CMDLIB_API HRESULT CMDLIB_CALL QVWSelectAll();
CMDLIB_API HRESULT CMDLIB_CALL QVWDeselectAll();
CMDLIB_API HRESULT CMDLIB_CALL QVWClearSelection();
CMDLIB_API HRESULT CMDLIB_CALL QVWClearAll();
CMDLIB_API HRESULT CMDLIB_CALL QVWClearAllConstructions();
CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionScale(double fx, double fy, double fz, double cx, double cy, double cz);
// The axis's first letter X, Y or Z (either case), else (10, 6).
CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionRotate(BSTR axis, double angle, double cx, double cy, double cz);
CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionMove(double ox, double oy, double oz);
CMDLIB_API HRESULT CMDLIB_CALL QVWSendtoBack();
CMDLIB_API HRESULT CMDLIB_CALL QVWBringtoFront();
// ---- drawings, the application and undo records (script functions) ----
// Drawings are handle-table values; new, open and at answer the drawing
// the host made current (0 on failure).  The host counts drawings for
// QVWDrawingAt from 0.
CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingNew();
CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingOpen(BSTR file_name);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingClose(int32_t flag);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingSave();
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingSaveAs(BSTR file_name, int32_t flag);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingName(BSTR* name);
CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingAt(int32_t index);
CMDLIB_API int32_t CMDLIB_CALL QVWDrawingCount();
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPrint(int32_t flag);
CMDLIB_API uint32_t CMDLIB_CALL QVWDrawingActive();
CMDLIB_API HRESULT CMDLIB_CALL QVWAppExit();
CMDLIB_API int32_t CMDLIB_CALL QVWActiveWindow();
CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordStart(uint32_t drawing, BSTR name);
CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordAddGraphic(uint32_t drawing, uint32_t graphic);
CMDLIB_API HRESULT CMDLIB_CALL QVWUndoRecordEnd(uint32_t drawing);

// ---- text files (script functions; they leave the record as it was on success) ----
CMDLIB_API int32_t CMDLIB_CALL QVWOpenInput(BSTR file_path);
CMDLIB_API int32_t CMDLIB_CALL QVWReadInputToken(int32_t file, BSTR* result);
CMDLIB_API int32_t CMDLIB_CALL QVWReadInput(int32_t file, BSTR* result);
CMDLIB_API HRESULT CMDLIB_CALL QVWCloseInput(int32_t file);
CMDLIB_API int32_t CMDLIB_CALL QVWOpenOutput(BSTR file_path);
CMDLIB_API HRESULT CMDLIB_CALL QVWWriteOutput(int32_t file, BSTR text);
CMDLIB_API HRESULT CMDLIB_CALL QVWCloseOutput(int32_t file);

// ---- named properties and layers (script functions) ----
// The readers answer a type code (2, 3, 5, 8, 11, or 0) and keep the value
// for QVWGet...Result.
CMDLIB_API int32_t CMDLIB_CALL QVWAppPropertyGetX(BSTR name);
CMDLIB_API int32_t CMDLIB_CALL QVWDrawingPropertyGetX(BSTR name);
CMDLIB_API int32_t CMDLIB_CALL QVWGraphicPropertyGetX(uint32_t graphic, BSTR name);
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetInt(BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetLong(BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetDbl(BSTR name, double value);
CMDLIB_API HRESULT CMDLIB_CALL QVWAppPropertySetString(BSTR name, BSTR value);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetInt(BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetLong(BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetDbl(BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWDrawingPropertySetString(BSTR name, BSTR value);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetInt(uint32_t graphic, BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetLong(uint32_t graphic, BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetDbl(uint32_t graphic, BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicPropertySetString(uint32_t graphic, BSTR name, BSTR value);
CMDLIB_API int32_t CMDLIB_CALL QVWLayerPropertyGetX(int32_t layer, BSTR name);
CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetInt(int32_t layer, BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetLong(int32_t layer, BSTR name, int32_t value);
CMDLIB_API HRESULT CMDLIB_CALL QVWLayerPropertySetString(int32_t layer, BSTR name, BSTR value);
CMDLIB_API int32_t CMDLIB_CALL QVWLayersCount();
CMDLIB_API int32_t CMDLIB_CALL QVWLayersAt(int32_t position);
CMDLIB_API int32_t CMDLIB_CALL QVWLayerCreate(BSTR name, int32_t visible, int32_t frozen, int32_t read_only,
                                             int32_t colour, int32_t line_style);
CMDLIB_API HRESULT CMDLIB_CALL QVWLayerDispose(int32_t layer);

// ---- point input and snapping (script functions) ----
// Snap flags: 0x08 nearest, 0x20 midpoint, 0x40 centre, 0x80 quadrant,
// 0x100 entity; cursor types 2 cross, 3 I-beam, else the arrow.
CMDLIB_API HRESULT CMDLIB_CALL QVWGetPoint(uint32_t result, BSTR prompt, uint32_t rubber_band, uint32_t moving_vertex,
                                          int32_t snap_flags, int32_t cursor_type);
CMDLIB_API HRESULT CMDLIB_CALL QVWVertexFindVertex(uint32_t vertex, int32_t snap_flags);
CMDLIB_API uint32_t CMDLIB_CALL QVWVertexFindGraphic(uint32_t vertex);

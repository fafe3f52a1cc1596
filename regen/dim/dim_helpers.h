// The geometry the dimension kinds share: arrowheads, extension lines and
// vertex marks, the text block (the measured text with its tolerance texts
// and the box they occupy, which cuts the lines around it), the formatting
// of measured values, and the angular helpers.  Everything here works on
// engine graphics and vertices through modlx40.h only.
#pragma once

#include <cstdint>
#include <vector>

#include "modlx40.h"

namespace qv::rulegen {

constexpr double kDimTiny = 1e-7;

// A point or a direction.
struct DimPoint {
  double x = 0, y = 0, z = 0;
};
inline DimPoint operator+(DimPoint a, DimPoint b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline DimPoint operator-(DimPoint a, DimPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline DimPoint operator*(double k, DimPoint a) { return {k * a.x, k * a.y, k * a.z}; }
double DimLength(DimPoint a);
double DimDot(DimPoint a, DimPoint b);
DimPoint DimPointOf(const VertexRecord* v);
bool DimFinite(DimPoint p);

// Vertex flag bits the kinds set and clear.
constexpr uint32_t kPenDown = 0x1, kMark10 = 0x10, kMark20 = 0x20, kHandle = 0x40, kMark80 = 0x80,
                   kNoExtents = 0x800;

// Arrow kinds 0 ("None") to 12; see the string table 4200 + kind.
enum DimArrowKind : int32_t {
  kArrowNone = 0,
  kArrowFilled15 = 1,
  kArrowFilled30 = 4,
  kArrowFilled45 = 7,
  kArrowTick = 10,
  kArrowHollowDot = 11,
  kArrowSolidDot = 12,
};
inline bool DimArrowFilled(int32_t kind) { return kind == 1 || kind == 4 || kind == 7; }
inline bool DimArrowDot(int32_t kind) { return kind == 11 || kind == 12; }

// Rebuilds the arrow graphic for the kind, its tip at `tip`, pointing along
// from -> tip; returns the attach point (where the dimension line ends).
// Kind 0, a zero-length line and, with `short_line`, a line shorter than
// 1.5 sizes give one vertex at the tip; a kind above 12 (or below 0)
// leaves the graphic as it is.  Both answer the tip.
DimPoint DimDrawArrow(GraphicRecord* arrow, DimPoint from, DimPoint tip, double size, int32_t kind, double tick,
                      bool short_line);
// Exactly `count` vertices (copies added, surplus deleted from the front),
// all at the point, pen up, 0x10 and 0x20 set, 0x40 and 0x80 clear.
int32_t DimSetVertexRun(GraphicRecord* graphic, int32_t count, DimPoint at);
// Deletes vertices from the front until at most `count` remain.
void DimTrimVertices(GraphicRecord* graphic, int32_t count);
// Vertex 0 at A + offset d, vertex 1 at B + extension d (d the unit vector
// A -> B, or B - A itself when that is 1e-7 or shorter); a line whose
// second point would fall behind the first shrinks to that first point.
// The line keeps its other vertices; one with fewer than two does nothing.
void DimExtensionLine(GraphicRecord* line, DimPoint a, DimPoint b, double offset, double extension);
// Every vertex pen up, brush style 0.
void DimHideGraphic(GraphicRecord* graphic);
// Clears 0x80 and pen down, sets 0x10, 0x20 and 0x40.
void DimMarkVertex(VertexRecord* vertex);
// Sets 0x10 on the vertices of the graphic when it is generated (0x80) and
// of every child flagged 0x81 below it.
void DimMarkGeneratedTree(GraphicRecord* graphic);

// The centre cross of a circle: with `show`, the mark's first four vertices
// become the horizontal stroke (centre -+ size/2 in x, the second pen down)
// and the vertical one (pen up with the handle flag, then pen down), the
// drawn ones marked as generated (0x10 and 0x20 set, 0x40 and 0x80 clear);
// without, every vertex loses pen down and the handle flag.
void DimCentreMark(GraphicRecord* mark, DimPoint centre, double size, bool show);

// The measured text with its optional tolerance texts, laid out as one
// block, and the box they occupy (corners 0 to 3 top-left, bottom-left,
// bottom-right, top-right of the turned box, corner 4 = corner 0).  Lives
// for one regeneration; its vertices are its own.
class DimTextBlock {
 public:
  DimTextBlock(GraphicRecord* dimension, GraphicRecord* main, GraphicRecord* upper, GraphicRecord* lower);
  ~DimTextBlock();
  DimTextBlock(const DimTextBlock&) = delete;
  DimTextBlock& operator=(const DimTextBlock&) = delete;

  // False when its vertices could not be had (no memory): every operation
  // then does nothing.
  bool Ok() const { return ok_; }
  void SetGap(double gap, double trim);
  void SetAngle(double angle);
  double Angle() const { return angle_; }
  double Height();
  double Width();
  // Justification j: bits 0-1 1 centred, 2 right, else left; bits 2-3 4
  // middle, 8 bottom, else top.  A null reference keeps the block's.
  void Place(const DimPoint* reference, int16_t justification);
  void ComputeBox();
  DimPoint Corner(int32_t i) const;
  DimPoint Reference() const;
  // Whether the line A-B crosses the box within the segment; the entry and
  // exit parameters along A -> B.
  bool SegmentHit(DimPoint a, DimPoint b, double* first, double* last);
  // Crossings of the arc with the box's edges; angles below the start are
  // raised by a full turn; the smallest and largest crossing angles.
  int32_t ArcHit(DimPoint centre, double radius, double start, double end, double* first, double* last);
  // Hides a graphic (an arrowhead) of which one of its first 20 vertices
  // lies inside the box.
  void HideIfInside(GraphicRecord* graphic);
  // Breaks every drawn segment of a vertex graphic and its vertex-graphic
  // children where it passes through the box.
  void CutLines(GraphicRecord* graphic);
  // Fills the tolerance texts (nothing when the flag is 0).
  void SetTolerance(double plus, double minus, int32_t flag, double height, double factor);

 private:
  bool Hit(const VertexRecord* a, const VertexRecord* b, double* first, double* last);
  GraphicRecord* dimension_;
  GraphicRecord* texts_[3];  // main, upper, lower
  VertexRecord* reference_ = nullptr;
  VertexRecord* corners_[5] = {};
  VertexRecord* scratch_[2] = {};
  std::vector<VertexRecord*> vertices_;  // CutLines' list, kept for its storage
  double angle_ = 0, gap_ = 0, trim_ = 0;
  bool ok_ = false;
  bool angled_ = false;  // the texts stand at angle_
};

// The value rounded to the nearest multiple of the step (halves up); the
// value itself for a zero step.
double DimRoundOff(double value, double step, TableRecord* variables);
// A rounding step made exact in the architectural and fractional systems.
double DimSnapStep(TableRecord* variables, double step);
// The decimal separator of the run time's numeric locale.
char DimDecimalSeparator();
// Pads the decimals of a number text (a buffer of 256 bytes, at most 255
// characters used) with zeros to the drawing's precision, keeping what
// follows the number; 0 (nothing changed) when the flag is 0 or the units
// are architectural or fractional, else the new length.
int32_t DimPadTrailingZeros(char* text, TableRecord* variables, int32_t flag);
// The number of lines of the text times the line height.
double DimTextHeight(const char* text, double line_height);
// The graphic's own replacement text (its kind data): at most size - 1
// bytes, up to the data's length or its first zero byte, terminated; its
// length, 0 when it has none.
int32_t DimGetUserText(GraphicRecord* graphic, char* buffer, int32_t size);

// The angle a chord of length c spans on a circle of radius r (0 to 2 pi;
// 0 when the chord does not fit).
double DimChordAngle(double radius, double chord);
void DimSetPolar(VertexRecord* vertex, DimPoint centre, double radius, double angle);
void DimSwapPoints(VertexRecord* a, VertexRecord* b);

// The kind's run of generated children: ch[0 .. fixed-1] found or made
// (kinds[i] each, the run starting at the first generated child of kinds[0];
// the run is made again when the children found are of other kinds), every other generated child disposed, then `extra` children of
// kinds[fixed ..] made afresh (tolerance texts) in ch[fixed ..].  False when
// a child cannot be made.
bool DimFindChildren(GraphicRecord* g, const int32_t* kinds, int32_t fixed, int32_t extra, GraphicRecord** ch);

// The regeneration of the linear dimension (a graphic of four vertices or
// more; the frame has set its pen and will clear its dirty flag).
void DimLinearRegen(GraphicRecord* graphic);
// The regeneration of the leader (a graphic of four vertices or more).
void DimLeaderRegen(GraphicRecord* graphic);
// The regeneration of the datum dimension (three vertices or more).
void DimDatumRegen(GraphicRecord* graphic);
// The regeneration of the angular dimension (six vertices or more).
void DimAngularRegen(GraphicRecord* graphic);
// The regeneration of a circle's dimension, by its diameter or its radius
// (five vertices or more), and the two kinds' bodies.
void DimRadialBuild(GraphicRecord* graphic, bool diameter);
void DimDiameterRegen(GraphicRecord* graphic);
void DimRadiusRegen(GraphicRecord* graphic);

}  // namespace qv::rulegen

// Internal side of the text engine: its process-wide state, the line
// walk, measuring through GDI fonts (design font in font units, device
// font for drawing), the in-memory layout of a text in font units, the
// frame helpers and MatrixFromFrames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "modlx/text.h"

struct GraphicRecord;
struct Matrix;
struct VertexRecord;

namespace qv::engine::text {

constexpr double kEps = 1e-7;
constexpr double kDegree = 0.017453292519943295;

// Capture state of the text tool's caret protocol.
struct CaptureState {
  GraphicRecord* armed = nullptr;
  int32_t state = 0;  // 0 none, 1 armed, 2 points computed
  VertexRecord* top = nullptr;
  VertexRecord* bottom = nullptr;
};

struct EngineState {
  int32_t users = 0;
  double origin_x = 0, origin_y = 0, scale_x = 0, scale_y = 0;
  bool ready = false;
  double font_width = 0;  // world units; 0 = natural
  double greeking = 0;
  bool xor_mode = false;
  CaptureState capture;
};
EngineState& State();

// --- Lines ------------------------------------------------------------------
struct Line {
  const char* start;
  int32_t length;
};
// The lines of a text (none for a null text).
std::vector<Line> SplitLines(const char* text);
// A line's characters, in capitals when the style asks for them.
std::string LineText(const Line& line, int16_t style);

// --- Fonts and measuring ----------------------------------------------------
// The LOGFONTA of the design font (height -2048) and of the device font.
LOGFONTA FontFor(int32_t height, int32_t width, int32_t escapement, const char* face, int16_t style);
// Creates and selects the design font on the DC, reading its outline
// metrics; one font unit is one design unit.  Null when no font can be
// made.  The previous font is stored for restoring.
HFONT SelectDesignFont(HDC dc, const char* face, int16_t style, HGDIOBJ* previous,
                       std::vector<char>* metrics);
// Deletes a made font unless it is a stock object.
void DeleteFont(HFONT font);

enum class Method { CharWidth, Extent };
// Measures characters (up to the first NUL, CR or LF for the
// character-width method) in device units; false when it failed.
bool MeasureExtent(HDC dc, const char* chars, int32_t count, double slant, Method method,
                   bool fallback, int32_t* width, int32_t* height);

// The device font of the current mapping: cell height from the height in
// world units, the engine's font width, escapement from the angle.
HFONT CreateDeviceFont(double height, double angle, const char* face, int16_t style);

// --- Layout -----------------------------------------------------------------
struct Pt {
  double x = 0, y = 0, z = 0;
};
struct LineFrame {
  Pt tl, bl, br, tr;
  double width = 0, height = 0;
};
struct Layout {
  std::vector<LineFrame> frames;  // frame 0 the whole text, then each line
  int32_t state = 0;
  bool transformed = false;
  Pt reference;
  int16_t justification = 0;
  int32_t lines() const { return static_cast<int32_t>(frames.size()) - 1; }
  double Width() const;
  double Height() const;
  void Transform(const Matrix& m);
};
// Builds the layout of a text (font units); false for no lines or when no
// font can be made.
bool LayoutFromText(const char* text, const char* face, int16_t style, int16_t format,
                    int16_t justification, double slant, Layout* out);
bool LayoutFromGraphic(GraphicRecord* g, Layout* out);

// --- Frames -----------------------------------------------------------------
Pt Get(const VertexRecord* v);
Pt Apply(const Matrix& m, const Pt& p);
// The frame corners TL, BL, BR, TR (vertices 2 to 5), transformed by the
// matrix when given; false below the needed vertex count.
bool Corners(GraphicRecord* g, const Matrix* m, Pt out[4], int32_t need = 5);
bool FrameWHAOR(const Pt c[4], double* w, double* h, double* a, double* o, int32_t* r);
int16_t JustificationOf(const Pt& ref, const Pt c[4]);
// The text of a graphic (its info string).
std::string GraphicText(GraphicRecord* g);
std::string GraphicFace(GraphicRecord* g);
void ResetVertexFlags(GraphicRecord* g);

// Fills the matrix mapping the source frame onto the target frame; false
// when the source basis cannot be inverted.  Null points take the rules of
// the frame mapping (origin, unit axis points).
bool MatrixFromFrames(Matrix* out, const Pt* src_o, const Pt* dst_o, const Pt* src_x,
                      const Pt* dst_x, const Pt* src_y, const Pt* dst_y, const Pt* src_z,
                      const Pt* dst_z);

// The id of the "QVW40TEXT" regen method in the current application (0
// while none is registered).
int32_t TextRegenId();

void InstallTextSeams();

}  // namespace qv::engine::text

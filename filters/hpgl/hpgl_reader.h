// HpglReader: one plot file read into a drawing.  The tokenizer (two-letter
// mnemonics, numbers, separators, ESC sequences skipped), the plotter state
// with its P1/P2 frame and user-unit window, the point lists the strokes and
// polygons are gathered in, the graphics made from them, progress, the page
// set-up at the end and the result codes.  The commands themselves are in
// hpgl_commands.cpp.
//
// Choices where the format leaves room:
// - a label's line feed ends its line; the next line's text starts after it
//   (the line feed is not kept);
// - an arc in polygon mode with a negative sweep is stepped from the start
//   towards start + sweep just like a positive one (so it is tessellated in
//   both directions);
// - line types 1 to 6 use the drawing's "DOT" .. "PHANTOM" styles when it has
//   them; missing ones are not made (the graphic keeps "CONTINUOUS").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "modlx40.h"

namespace hpgl {

// Result codes of the import.
enum Result : int32_t {
  kOk = 0,
  kNotLoading = -2,   // file cannot be opened or sized
  kFormatError = -3,  // bad frame or window, arc or text that cannot be made
  kNoTarget = -4,     // missing container or drawing
  kUnknown = -5,      // a point or graphic that cannot be made, a bad PE number
  kReadError = -6,
  kNoMemory = -7,
  kReadError2 = -8,
  kCancelled = -32758,
};

// Status bits of the reader.
constexpr uint16_t kStatusOpen = 0x02;
constexpr uint16_t kStatusRead1 = 0x04;
constexpr uint16_t kStatusRead2 = 0x08;
constexpr uint16_t kStatusFormat = 0x10;
constexpr uint16_t kStatusMemory = 0x20;
constexpr uint16_t kStatusTarget = 0x40;

// The marker of "no number".
constexpr double kNoNumber = 9.999999e98;

// The import options: palette entries 0 to 15, pen colours 16 to 22.
struct ImportSettings {
  uint32_t colours[23];
};
ImportSettings DefaultImportSettings();
// Loads the options from the INI file (the defaults without a file name).
ImportSettings LoadImportSettings(const char* ini_file);
// The defaults with the palette of the INI file's "Color_Palette" section
// where it has one.
ImportSettings DefaultImportSettingsFor(const char* ini_file);
// A pen colour key's value read as a decimal number: no digits 0, beyond 32
// bits the largest value, a minus sign negating modulo 2^32.
uint32_t ParseUnsigned32(const char* text);
// The result code's string id of the filter's table.
uint32_t ExplainStringId(int32_t code);
// The progress text: `name` (string 8 of the filter's table) and " ..", cut
// to 127 characters; ProgressText() loads the name.
std::string ProgressTextOf(const std::string& name);
std::string ProgressText();

struct Point {
  int32_t x, y;
  bool down;
};
using PointList = std::vector<Point>;

class HpglReader {
 public:
  // Opens the file; `settings` null loads them from the application's INI.
  HpglReader(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
             const ImportSettings* settings = nullptr);
  ~HpglReader();
  HpglReader(const HpglReader&) = delete;
  HpglReader& operator=(const HpglReader&) = delete;

  int32_t Run();
  int32_t ResultCode() const;
  uint16_t status() const { return status_; }

  // Read-outs for tests.
  int32_t created() const { return count_; }
  double rotation() const { return rotation_; }
  int32_t pen() const { return pen_; }
  int32_t line_type() const { return line_type_; }
  double pattern_length() const { return pattern_length_; }
  int16_t brush_style() const { return brush_id_; }
  double cur_x() const { return cur_x_; }
  double cur_y() const { return cur_y_; }
  double p1x() const { return p1x_; }
  double p1y() const { return p1y_; }
  double p2x() const { return p2x_; }
  double p2y() const { return p2y_; }
  void Forward(double x, double y, double* ox, double* oy) const;
  void Inverse(double x, double y, double* ox, double* oy) const;
  const std::vector<double>& params() const { return params_; }
  char terminator() const { return terminator_; }
  double char_width() const { return char_w_; }
  double char_height() const { return char_h_; }
  double label_run() const { return dir_run_; }
  double label_rise() const { return dir_rise_; }
  double extra_x() const { return extra_x_; }
  double extra_y() const { return extra_y_; }
  double sx() const { return sx_; }
  bool absolute() const { return absolute_; }
  bool pen_is_down() const { return pen_down_; }
  int32_t polygon_state() const { return polygon_state_; }
  int32_t fill_pen() const { return fill_pen_; }
  int32_t fill_type() const { return fill_type_; }
  double hatch_angle() const { return hatch_angle_; }
  double chord() const { return chord_; }
  double pen_width() const { return pen_width_; }
  double window_xmax() const { return xmax_; }
  double window_ymax() const { return ymax_; }
  double prev_x() const { return prev_x_; }
  double rotation_centre_x() const { return rcx_; }

 private:
  // --- input (hpgl_reader.cpp)
  bool ReadChar();
  int RawByte();
  int SkipSeparators(const char* set);
  double ReadNumber();
  int32_t ReadParams();
  void SkipToLetter();
  bool IsLetter(int c) const { return c >= 0 && c < 256 && cls_[c] == 1; }
  bool IsNumber(int c) const { return c >= 0 && c < 256 && cls_[c] == 2; }
  void Progress();
  // --- state and transform
  void Defaults(bool keep_frame);
  void Recompute();
  void PlotTo(double x, double y);
  void AddPoint(double x, double y, bool down);
  void Flush();
  void StartPolygon();
  void CloseSubpolygon();
  void EndPolygon();
  // --- graphics
  GraphicRecord* NewGraphic(int32_t kind, bool with_vertices);
  bool AddVertex(GraphicRecord* g, double x, double y, bool down);
  bool EmitList(const PointList& list, bool closed);
  bool EmitPolygons();
  bool EmitArc(double cx, double cy, double sx, double sy, double sweep, double* ex, double* ey);
  bool EmitText(const double corners[8], const std::string& text);
  void SetPenAttribute();
  void PageSetup();
  bool Budget(size_t vertices);
  // --- commands (hpgl_commands.cpp)
  void Execute(int a, int b);
  bool Command(int a, int b);
  void CoordinatePairs();
  void Arc(bool relative);
  void ArcPoints(double cx, double cy, double r, double start, double end);
  void Circle();
  void Rectangle(bool relative, bool filled);
  void Wedge(bool filled);
  void Label();
  void PolylineEncoded();
  void MakeBrush();
  void InputP1P2();
  bool Scale();
  void SelectPen(double p);

  // targets
  GraphicRecord* container_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  AppRecord* app_ = nullptr;
  TableRecord* line_styles_ = nullptr;
  GraphicRecord* template_ = nullptr;
  HostCallbacks callbacks_{};
  bool has_callbacks_ = false;
  ImportSettings settings_{};

  // input
  std::FILE* file_ = nullptr;
  int64_t length_ = 0, last_report_ = 0, position_ = 0;
  int pending_ = -1;  // a byte read ahead by the CR LF folding
  bool ended_ = false;
  int cur_ = 0;
  bool eof_ = false, error_ = false, cancelled_ = false;
  uint16_t status_ = 0;
  uint8_t cls_[256] = {};
  std::string progress_text_;
  int32_t count_ = 0;
  size_t vertex_budget_ = 0;

  std::vector<double> params_;
  int32_t n_ = 0;

  double cur_x_ = 0, cur_y_ = 0, prev_x_ = 0, prev_y_ = 0;
  bool absolute_ = true, pen_down_ = false, polygon_mode_ = false, polyline_open_ = false;
  int32_t polygon_state_ = 0;
  bool fill_now_ = false, fill_pending_ = false;

  double p1x_ = 603, p1y_ = 521, p2x_ = 10603, p2y_ = 7721;
  double xmin_ = 603, xmax_ = 10603, ymin_ = 521, ymax_ = 7721;
  bool scaling_ = false, ip_set_ = false;
  double rcx_ = 0, rcy_ = 0, rotation_ = 0;
  double kx_ = 1, ky_ = 1, cos_ = 1, sin_ = 0;
  double sx_ = 1.0 / 1016, sy_ = 1.0 / 1016, unit_ = 1.0;
  double pw_ = 10000, ph_ = 7200;

  int32_t pen_ = 1, fill_pen_ = 1;
  double pen_width_ = 0.3;
  int32_t line_type_ = 0;
  double pattern_length_ = 0;
  int32_t fill_type_ = 0;
  double hatch_spacing_ = 0, hatch_angle_ = 0;
  int16_t brush_id_ = 0;
  int32_t brush_counter_ = 0;
  double chord_ = 5;
  double dir_run_ = 1, dir_rise_ = 0, char_w_ = 0, char_h_ = 0, extra_x_ = 0, extra_y_ = 0;
  char terminator_ = 3;

  PointList points_;
  std::vector<PointList> polygons_;
};

}  // namespace hpgl

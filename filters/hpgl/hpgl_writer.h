// The plot file export: HpglWriter takes the model objects of the drawing
// walk and writes them as HP-GL/2 fitted onto the paper, with pens chosen
// by colour, line types, widths, circles, arcs, labels, fills and windows;
// every point in the encoded polyline form.  The number formats it writes
// are public for the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "model3d/model3d.h"

namespace hpgl {

// The options of section "EHpgl_Export".
struct ExportOptions {
  int32_t explode_text = 0;
  int32_t portrait = 1;
  int32_t landscape = 0;
};
ExportOptions LoadExportOptions(const char* ini);

// The HP-GL pen of a colour (0x00BBGGRR): the pure colour nearest it, white
// 0 (only exact white; other light colours 1), black 1, red 2, green 3,
// yellow 4, blue 5, magenta and cyan 6.
int32_t PenOfColour(uint32_t colour);
// The line type of an engine line-style name; 99 (solid) for names not
// known, 13 for "$CONSTRUCTION" (never written).
int32_t LineTypeOf(const char* name);
// A fractional parameter as "%g" writes it in the C locale; a value "%g"
// would give an exponent is written in plain decimals to the same six
// significant digits (HP-GL reads an "e" as a command letter).
std::string FormatFraction(double value);
// An integer inside a "PE7" run: the sign in the low bit, base 32, least
// significant digit first, the last digit marked.
std::string EncodeNumber(int64_t value);
// HP-GL/2 coordinates stay within this magnitude.
constexpr int64_t kPlotterLimit = int64_t{1} << 30;

class HpglWriter : public CModelExporter {
 public:
  // Writes to `file` (owned; null: every write fails); `open` says whether
  // the file was opened (a failed write is then -32766, else -32765).
  HpglWriter(AppRecord* app, DrawingRecord* drawing, const CCommonAttr& layer, std::streambuf* file, int32_t open);
  ~HpglWriter() override;

  void BeginDrawing() override;
  void EndDrawing() override;
  int32_t ExportArc(CArc3D* arc) override;
  int32_t ReservedHookA(void*) override { return 0; }
  void ExportPolyline(CPolyLine3D* polyline) override;
  int32_t ReservedFlagC() override { return 1; }
  void ExportText(CText3D* text) override;
  int32_t ExplodesText() override { return m_options.explode_text; }
  void ExportClip(CRect3D* clip) override;

  // Plotter units of a drawing coordinate, clamped to the plotter limit.
  int64_t PlotX(double x) const { return Plot(x + m_offset_x); }
  int64_t PlotY(double y) const { return Plot(y + m_offset_y); }
  double Scale() const { return m_scale; }
  ExportOptions m_options;

 private:
  int64_t Plot(double shifted) const;
  bool Finite(const CVertex3D& v) const;
  void Write(const char* text, size_t n);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Write(const char* text);
  void Flush();
  void WriteInt(int64_t v) { Write(std::to_string(v)); }
  void WriteFraction(double v) { Write(FormatFraction(v)); }
  void EndRun();
  void SetPen(bool up);
  void MoveEncoded(const CVertex3D& v);
  void MovePlain(const CVertex3D& v);
  bool AtCurrent(const CVertex3D& v) const;
  void SetPosition(const CVertex3D& v);
  void SelectPen(int32_t colour);
  bool ApplyAttributes(const CCommonAttr& a);
  void FillAndEdge(int32_t fill_colour, int32_t line_colour);
  void SetUpPage();

  std::unique_ptr<CCheckedOStream> m_stream;
  std::string m_buffer;
  static constexpr size_t kBlock = 1 << 16;
  // The attributes last written.
  int32_t m_colour = -2;
  CString m_style_name;
  double m_pattern_scale = 1.0;
  double m_width = 0.0;
  CVertex3D m_position;
  int64_t m_plot_x = 0, m_plot_y = 0;  // of the position
  std::string m_scratch;
  // Drawing to paper: plotter units are (coordinate + offset) * scale * 1016.
  double m_offset_x = 0.0, m_offset_y = 0.0, m_scale = 1.0, m_dx = 0.0, m_dy = 0.0;
  double m_paper_w = 0.0, m_paper_h = 0.0;  // inches
  double m_margin[4] = {};                  // left, top, right, bottom, inches
  double m_margin_mm[4] = {};
  int32_t m_paper_tenths[2] = {};
  bool m_margins = false;
  int64_t m_window[4] = {};  // left, bottom, right, top inside the margins
  int32_t m_pen = 0;
  bool m_pen_up = true;
  int32_t m_line_type = 99;
  bool m_run = false;
};

// The whole save: a temporary file beside `path`, renamed over it only when
// the export succeeded.  0 or a negative library code.
int32_t WriteHpglFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                      uint32_t flags);
// The walk over the container with a writer on `file`; used by the save and
// the tests.
int32_t WriteHpglTo(std::streambuf* file, int32_t open, const char* path, GraphicRecord* container,
                    DrawingRecord* drawing, AppRecord* app, uint32_t flags);

}  // namespace hpgl

// HpglWriter: the page fitted to the paper and the header, the pen map,
// line types and widths written when they change, polylines in "PE7" runs,
// fills in polygon mode, circles, arcs, labels and input windows; the save
// through a temporary file.
#include "hpgl_writer.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "win/profile.h"

namespace hpgl {

namespace {

constexpr double kMmToInch = 0.03937007874015748;
// 1016 units an inch make 40 a millimetre, the factor BeginDrawing uses for the margin window.
constexpr double kPlotterPerInch = 1016.0;
constexpr double kTiny = 1e-7;

// The top byte is ignored. ExportPolyline and ExportArc treat an exactly white brush as no fill,
// while a near white such as 0xFEFEFE still fills.
bool ExactlyWhite(int32_t colour) { return (static_cast<uint32_t>(colour) & 0xFFFFFF) == 0xFFFFFF; }

// 0, 1 or -1 when the component lies within 1e-7 of it.
double Snapped(double v) {
  // At a quarter turn std::cos gives about 6e-17 instead of 0, which FormatFraction would spell
  // out as a long string of decimals in the DI command.
  for (double target : {0.0, 1.0, -1.0})
    if (std::fabs(v - target) <= kTiny) return target;
  return v;
}

}  // namespace

ExportOptions LoadExportOptions(const char* ini) {
  ExportOptions o;
  const char* file = ini ? ini : "";
  o.explode_text = static_cast<int32_t>(GetPrivateProfileInt("EHpgl_Export", "ExplodeText", 0, file));
  o.portrait = static_cast<int32_t>(GetPrivateProfileInt("EHpgl_Export", "PortraitExport", 1, file));
  o.landscape = static_cast<int32_t>(GetPrivateProfileInt("EHpgl_Export", "LandscapeExport", 0, file));
  return o;
}

// Red is the low byte, and a component counts as set above 127. Pure red, 0x0000FF, gives index 1
// and so pen 2.
int32_t PenOfColour(uint32_t colour) {
  const bool r = (colour & 0xFF) > 127, g = ((colour >> 8) & 0xFF) > 127, b = ((colour >> 16) & 0xFF) > 127;
  // Indexed by red + 2 green + 4 blue.
  static constexpr int32_t kPens[8] = {1, 2, 3, 4, 5, 6, 6, 0};
  const int32_t pen = kPens[(r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0)];
  // Pen 0 is kept for exact white. A light grey such as 0xC0C0C0 also reaches index 7 but is drawn
  // with pen 1.
  return pen == 0 && (colour & 0xFFFFFF) != 0xFFFFFF ? 1 : pen;
}

// 99 stands for a plain LT without a number and is also the answer for a null or unknown name. 13
// makes ApplyAttributes refuse the object, so it is not plotted.
int32_t LineTypeOf(const char* name) {
  static const struct {
    const char* name;
    int32_t type;
  } kTypes[] = {{"CONTINUOUS", 99}, {"DOT", 1},    {"HIDDEN", 2},  {"DASHED", 3},
                {"DASHDOT", 4},     {"CENTER", 5}, {"PHANTOM", 6}, {"$CONSTRUCTION", 13}};
  for (const auto& t : kTypes)
    if (name && std::strcmp(name, t.name) == 0) return t.type;
  return 99;
}

// Gives six significant digits and never an exponent, since an "e" in the plot file would not read
// as part of a number. For example 1234567 becomes "1.23457e+06" and then "1234570", and
// 0.00001234 becomes "0.00001234". Infinities and NaN give "0".
std::string FormatFraction(double value) {
  if (!std::isfinite(value)) return "0";
  char g[64];
  auto r = std::to_chars(g, g + sizeof g, value, std::chars_format::general, 6);
  std::string text(g, r.ptr);
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  // The value "%g" stands for, in plain decimals with six significant digits.
  const int exponent = std::atoi(text.c_str() + e + 1);
  // Parsing the six-digit text back drops the digits beyond the sixth; formatting `value` itself
  // would bring them back for large numbers.
  double rounded = 0.0;
  std::from_chars(g, r.ptr, rounded);
  // The longest results are some 310 digits for the largest doubles and about 330 characters for
  // the smallest, so 400 is enough.
  char f[400];
  r = std::to_chars(f, f + sizeof f, rounded, std::chars_format::fixed, exponent < 5 ? 5 - exponent : 0);
  std::string plain(f, r.ptr);
  // Zeros are stripped only behind a decimal point; without this test "1234570" would lose its
  // last digit.
  if (plain.find('.') != std::string::npos) {
    while (plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
  }
  return plain;
}

namespace {

// The sign goes into the lowest bit: 2v for v >= 0 and 2|v| + 1 for negatives, so -5 becomes 11.
// The number then goes out in base 32, lowest digit first. 100 becomes 200, which is 8 + 6 * 32,
// written as characters 71 and 101, "Ge".
void AppendEncoded(std::string& out, int64_t value) {
  uint64_t v = value < 0 ? 2 * static_cast<uint64_t>(-(value + 1)) + 3 : 2 * static_cast<uint64_t>(value);
  while (v >= 32) {
    out += static_cast<char>(63 + (v & 31));
    v >>= 5;
  }
  // The last digit uses 95 to 126 and the earlier ones 63 to 94, which is how a reader finds the
  // end of a number without a separator.
  out += static_cast<char>(95 + v);
}

}  // namespace

std::string EncodeNumber(int64_t value) {
  std::string out;
  AppendEncoded(out, value);
  return out;
}

HpglWriter::HpglWriter(AppRecord* app, DrawingRecord* drawing, const CCommonAttr& layer, std::streambuf* file,
                       int32_t open)
    : CModelExporter(app, drawing, layer), m_stream(std::make_unique<CCheckedOStream>(file, open)) {
  // The layer's values count as already in force, so ApplyAttributes writes a colour, scale or
  // width when an object differs from them.
  m_colour = layer.m_pen_color;
  m_style_name = layer.m_line_style;
  m_pattern_scale = layer.m_dash_scale;
  m_width = layer.m_pen_width;
  char ini[256] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  m_ini_file = ini;
  m_options = LoadExportOptions(ini);
  double margins[4] = {};  // left, top, right, bottom in millimetres
  if (drawing) DrawingGetPaperMargins(drawing, &margins[0], &margins[1], &margins[2], &margins[3]);
  for (int i = 0; i < 4; ++i) {
    // One finite margin other than zero is enough to make BeginDrawing write an input window; the
    // remaining sides then use their own value, 0 included.
    if (margins[i] != 0.0 && std::isfinite(margins[i])) m_margins = true;
    m_margin_mm[i] = std::isfinite(margins[i]) ? margins[i] : 0.0;
    m_margin[i] = m_margin_mm[i] * kMmToInch;
  }
}

HpglWriter::~HpglWriter() = default;

// --- Output ---------------------------------------------------------------------

// Bytes gather in the writer's buffer and go to the stream in blocks; the
// end of the drawing sends the rest, so a failing file is always noticed.
void HpglWriter::Write(const char* text, size_t n) {
  m_buffer.append(text, n);
  if (m_buffer.size() >= kBlock) Flush();
}

void HpglWriter::Flush() {
  m_stream->write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
  m_buffer.clear();
  CheckStreamState(*m_stream);
}

void HpglWriter::Write(const char* text) { Write(text, std::strlen(text)); }

// Takes a length in drawing units, with the page offset already added for a coordinate. At scale
// 0.5 a value of 3 gives 3 * 0.5 * 1016 = 1524. Fractions are cut towards zero and the result is
// held within kPlotterLimit.
int64_t HpglWriter::Plot(double shifted) const {
  const double v = std::trunc(shifted * m_scale * kPlotterPerInch);
  // The negated comparison also catches NaN, for which every comparison is false, before the cast
  // to an integer, which would be undefined for it.
  if (!(v > -static_cast<double>(kPlotterLimit))) return std::isnan(v) ? 0 : -kPlotterLimit;
  if (v > static_cast<double>(kPlotterLimit)) return kPlotterLimit;
  return static_cast<int64_t>(v);
}

// Tested after offset and scale because two finite numbers can still overflow when combined. z is
// not plotted and not tested.
bool HpglWriter::Finite(const CVertex3D& v) const {
  return std::isfinite((v.x + m_offset_x) * m_scale) && std::isfinite((v.y + m_offset_y) * m_scale);
}

// Closes an open PE run with its semicolon. Inside a run SetPen writes nothing, so the pen state
// is restated here for the commands that follow. Call this before writing any other command, or
// its letters would be read as encoded numbers.
void HpglWriter::EndRun() {
  if (!m_run) return;
  m_run = false;
  Write(m_pen_up ? ";PU" : ";PD");
}

// Within a run only the flag changes; MoveEncoded turns it into a '<' before the next point, or
// EndRun into PU or PD.
void HpglWriter::SetPen(bool up) {
  if (up == m_pen_up) return;
  m_pen_up = up;
  if (!m_run) Write(up ? "PU" : "PD");
}

// Compares whole plotter units, so a step too small to change either of them counts as no move.
bool HpglWriter::AtCurrent(const CVertex3D& v) const { return PlotX(v.x) == m_plot_x && PlotY(v.y) == m_plot_y; }

// The drawing coordinates are kept beside the plotter ones so that BeginDrawing can convert the
// position again once the page scale is known.
void HpglWriter::SetPosition(const CVertex3D& v) {
  m_position = CVertex3D(v.x, v.y, v.z);
  m_plot_x = PlotX(v.x);
  m_plot_y = PlotY(v.y);
}

// Adds one absolute point to the run, opening it if needed. PE reads a pair as relative and pen
// down unless told otherwise, hence '=' for each point and '<' for each pen-up move. A point equal
// to the current one writes nothing and opens no run.
void HpglWriter::MoveEncoded(const CVertex3D& v) {
  const int64_t x = PlotX(v.x), y = PlotY(v.y);
  if (x == m_plot_x && y == m_plot_y) return;
  SetPosition(v);
  m_scratch.clear();
  if (!m_run) {
    m_scratch = "PE7";
    m_run = true;
  }
  if (m_pen_up) m_scratch += '<';
  m_scratch += '=';
  AppendEncoded(m_scratch, x);
  AppendEncoded(m_scratch, y);
  Write(m_scratch);
}

void HpglWriter::MovePlain(const CVertex3D& v) {
  if (AtCurrent(v)) return;
  SetPosition(v);
  // A caller's SetPen(true) inside a run has written nothing yet; EndRun puts out that PU, so it
  // has to come before the PA.
  EndRun();
  Write("PA" + std::to_string(m_plot_x) + "," + std::to_string(m_plot_y));
}

void HpglWriter::SelectPen(int32_t colour) {
  const int32_t pen = PenOfColour(static_cast<uint32_t>(colour));
  // Different colours can share a pen; then nothing is written and an open run goes on.
  if (pen == m_pen) return;
  EndRun();
  m_pen = pen;
  Write("SP" + std::to_string(pen));
}

// Writes what differs from the last object and remembers it. False means the object is not to be
// plotted, and is returned before any state changes.
bool HpglWriter::ApplyAttributes(const CCommonAttr& a) {
  const int32_t type = LineTypeOf(a.m_line_style);
  if (type == 13) return false;
  if (a.m_pen_color != m_colour) {
    m_colour = a.m_pen_color;
    SelectPen(m_colour);
  }
  if (type != m_line_type || a.m_dash_scale != m_pattern_scale) {
    double length = 0.0;
    for (int32_t i = 0; a.m_dash && i < a.m_dash_count; ++i) length += std::fabs(a.m_dash[i]);
    // The pattern length is the sum of dashes and gaps, whose signs are dropped, converted to
    // millimetres on paper. Entries 0.25, -0.125 and 0.125 with dash scale 1 and page scale 0.5
    // give 0.5 * 0.5 * 25.4, so DASHED is written as "LT3,6.35".
    length *= a.m_dash_scale;
    EndRun();
    std::string s = "LT";
    if (type != 99) {
      s += std::to_string(type);
      if (length != 0.0) s += "," + FormatFraction(length * m_scale * 25.4);
    }
    Write(s);
    m_line_type = type;
    m_style_name = a.m_line_style;
    m_pattern_scale = a.m_dash_scale;
  }
  if (a.m_pen_width != m_width) {
    EndRun();
    Write("PW" + FormatFraction(a.m_pen_width * m_scale * 25.4));
    m_width = a.m_pen_width;
  }
  return true;
}

// Polygon mode has been opened and the outline drawn: the fill in the fill
// colour's pen, the edge in the line colour's.
void HpglWriter::FillAndEdge(int32_t fill_colour, int32_t line_colour) {
  SelectPen(fill_colour);
  // SelectPen ends the run only when the pen changes, so the run is ended here for the other case.
  EndRun();
  Write("PM2FP");
  SelectPen(line_colour);
  EndRun();
  Write("EP");
}

// --- Page -------------------------------------------------------------------------

void HpglWriter::SetUpPage() {
  TableRecord* vars = m_drawing ? DrawingGetTable(m_drawing, "_DrawingDefaults_") : nullptr;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  // The throw leaves the method, so the reads below have both vertices.
  if (!a || !b) {
    VertexDispose(&a);
    VertexDispose(&b);
    AfxThrowMemoryException();
  }
  if (vars) {
    TableGetVertexVarEx(vars, "$LIMMIN", a);
    TableGetVertexVarEx(vars, "$LIMMAX", b);
  }
  // The limits may be stored with their corners in any order. Without a defaults table both
  // vertices stay at zero, there is no extent, and the scale becomes 1.
  lo[0] = std::fmin(VertexGetX(a), VertexGetX(b));
  hi[0] = std::fmax(VertexGetX(a), VertexGetX(b));
  lo[1] = std::fmin(VertexGetY(a), VertexGetY(b));
  hi[1] = std::fmax(VertexGetY(a), VertexGetY(b));
  VertexDispose(&a);
  VertexDispose(&b);
  m_dx = hi[0] - lo[0];
  m_dy = hi[1] - lo[1];
  int32_t w = 0, h = 0;
  if (m_drawing) DrawingGetPaperSize(m_drawing, &w, &h);
  m_paper_tenths[0] = w;
  m_paper_tenths[1] = h;
  // Paper sizes come in tenths of a millimetre, 254 to the inch.
  m_paper_w = w / 254.0;
  m_paper_h = h / 254.0;
  // Limits without extent, or a paper without size, plot at scale 1; one
  // axis without extent leaves the scale to the other.
  const bool x_ok = std::isfinite(m_dx) && m_dx > kTiny, y_ok = std::isfinite(m_dy) && m_dy > kTiny;
  // The smaller ratio wins so that the whole limits fit. Limits of 22 by 10 on paper of 11 by 8.5
  // inches give 0.5 and 0.85, and the scale is 0.5.
  const double sx = x_ok ? m_paper_w / m_dx : 0.0, sy = y_ok ? m_paper_h / m_dy : 0.0;
  if (m_paper_w <= 0 || m_paper_h <= 0 || (!x_ok && !y_ok)) m_scale = 1.0;
  else if (!y_ok) m_scale = sx;
  else if (!x_ok) m_scale = sy;
  else m_scale = sy < sx ? sy : sx;
  // Moves the lower left limit to the plotter's origin; it is added before scaling, so it is in
  // drawing units.
  m_offset_x = std::isfinite(lo[0]) ? -lo[0] : 0.0;
  m_offset_y = std::isfinite(lo[1]) ? -lo[1] : 0.0;
  m_page_offset = CVertex3D(m_offset_x, m_offset_y, 0.0);
  m_page_scale = m_scale;
  m_paper_width = m_paper_w;
  m_paper_height = m_paper_h;
}

void HpglWriter::BeginDrawing() {
  SetUpPage();
  SetPosition(m_position);  // its plotter point on this page
  Write("IN;DF;PU;FT2;IP0,0,");
  Write(FormatFraction(m_paper_w * kPlotterPerInch) + "," + FormatFraction(m_paper_h * kPlotterPerInch));
  if (m_margins) {
    // In plotter units straight from millimetres (40 a millimetre, 4 a
    // tenth): through inches 10 mm would come out as 399.99... and
    // truncate to 399.
    auto plot = [](double units) {
      const double v = std::trunc(units);
      return static_cast<int64_t>(std::fmax(std::fmin(v, kPlotterLimit), -kPlotterLimit));
    };
    // The window runs left, bottom, right, top while the margins are stored left, top, right,
    // bottom, hence the order 0, 3, 2, 1. On paper 2100 tenths wide, a right margin of 10 mm gives
    // 8400 - 400 = 8000. ExportClip writes these values again when a clip ends.
    m_window[0] = plot(m_margin_mm[0] * 40.0);
    m_window[1] = plot(m_margin_mm[3] * 40.0);
    m_window[2] = plot(m_paper_tenths[0] * 4.0 - m_margin_mm[2] * 40.0);
    m_window[3] = plot(m_paper_tenths[1] * 4.0 - m_margin_mm[1] * 40.0);
    Write("IW" + std::to_string(m_window[0]) + "," + std::to_string(m_window[1]) + "," +
          std::to_string(m_window[2]) + "," + std::to_string(m_window[3]));
  }
  // SC without parameters switches user scaling off, so the coordinates that follow are plotter
  // units.
  Write("SC;");
  // Each option turns only a page lying the other way: portrait a wide one, landscape a tall one.
  // A square page is not turned.
  if (m_options.portrait && m_paper_w > m_paper_h) Write("RO90;");
  else if (m_options.landscape && m_paper_w < m_paper_h) Write("RO270;");
  m_pen = 1;
  Write("SP1");
}

void HpglWriter::EndDrawing() {
  EndRun();
  Write("PG;");
  // Bytes still buffered must reach the file before the save counts as done.
  Flush();
  m_stream->flush();
  CheckStreamState(*m_stream);
}

// --- Objects --------------------------------------------------------------------------

void HpglWriter::ExportPolyline(CPolyLine3D* p) {
  const int n = p ? p->VertexCount() : 0;
  if (n == 0) return;
  // All vertices are tested before anything is written, so a bad one drops the whole polyline
  // instead of leaving part of it.
  for (int i = 0; i < n; ++i)
    if (!p->Vertex(i) || !Finite(*p->Vertex(i))) return;
  if (!ApplyAttributes(*p)) return;
  SetPen(true);
  MoveEncoded(*p->Vertex(0));
  const bool filled = p->m_closed != 0 && !ExactlyWhite(p->m_brush_color);
  if (filled) {
    // The pen is already at the first vertex, because polygon mode takes the current position as
    // the polygon's first point.
    EndRun();
    Write("PM0");
  }
  for (int i = 1; i < n; ++i) {
    // A vertex flag other than 0 means the step to that vertex is made with the pen up.
    SetPen(p->Vertex(i)->flag != 0);
    MoveEncoded(*p->Vertex(i));
  }
  if (filled) {
    SelectPen(p->m_brush_color);
    const bool back = n > 1;
    const bool was_up = m_pen_up;
    if (back) {
      SetPen(true);
      MoveEncoded(*p->Vertex(0));
    }
    // The way back to the first vertex may have opened a new run, which has to end before PM2.
    EndRun();
    Write("PM2FP");
    SelectPen(p->m_pen_color);
    EndRun();
    Write("EP");
    if (back) {
      SetPen(true);
      // Leaves the tracked position at the last vertex, as for an unfilled polyline.
      MoveEncoded(*p->Vertex(n - 1));
      SetPen(was_up);
    }
  }
  SetPen(true);
}

// Returns 0 to decline the arc, for unequal radii or a partial arc centred outside the limits,
// before anything is written. 1 means it has been dealt with, even if nothing was plotted.
int32_t HpglWriter::ExportArc(CArc3D* arc) {
  if (!arc) return 1;
  double major = arc->m_major_radius, minor = arc->m_minor_radius;
  if (DoubleVsDouble(&major, &minor) != 0) return 0;
  const bool full = arc->m_full_turn != 0 || arc->m_arc_type == CArc3D::kCircle;
  if (!full) {
    // Both sides of the test are in drawing units measured from the lower left limit, before
    // scaling.
    const double cx = arc->m_centre.x + m_offset_x, cy = arc->m_centre.y + m_offset_y;
    if (cx < 0 || cy < 0 || cx > m_dx || cy > m_dy) return 0;
  }
  // A point or radius that is no number is not plotted at all.
  if (!Finite(arc->m_centre) || !std::isfinite(major * m_scale) ||
      (!full && (!Finite(arc->m_start_point) || !Finite(arc->m_end_point) ||
                 !std::isfinite(arc->m_end_angle - arc->m_start_angle))))
    return 1;
  if (!ApplyAttributes(*arc)) return 1;
  if (full) {
    if (!AtCurrent(arc->m_centre)) {
      SetPen(true);
      MovePlain(arc->m_centre);
    }
    EndRun();
    const bool filled = arc->m_filled != 0 && !ExactlyWhite(arc->m_brush_color);
    if (filled) Write("PM0");
    SetPen(false);
    // CI draws around the current position and returns to it, so the tracked position stays at the
    // centre.
    Write("CI" + std::to_string(Plot(major)));
    if (filled) FillAndEdge(arc->m_brush_color, arc->m_pen_color);
    return 1;
  }
  if (!AtCurrent(arc->m_start_point)) {
    SetPen(true);
    MovePlain(arc->m_start_point);
  }
  EndRun();
  SetPen(false);
  double sweep = arc->m_end_angle - arc->m_start_angle;
  // An arc passing through angle 0 has its end below its start. From 270 to 45 degrees the
  // difference is -225, and a full turn makes it 135, counterclockwise.
  if (sweep < 0) sweep += 6.283185307179586;
  Write("AA" + std::to_string(PlotX(arc->m_centre.x)) + "," + std::to_string(PlotY(arc->m_centre.y)) + "," +
        FormatFraction(sweep * 57.29577951308232));
  // AA leaves the pen at the arc's end, so an object starting there needs no move.
  SetPosition(arc->m_end_point);
  return 1;
}

// Each line of a text comes as its own CText3D whose placement is where the
// walk laid that line out (its lower left start); the insertion point is
// the whole text's reference point and would stack the lines.
void HpglWriter::ExportText(CText3D* t) {
  if (!t || !Finite(t->m_placement)) return;
  if (!ApplyAttributes(*t)) return;
  // Width of one character: a width of 6 with a longest line of 12 characters gives 0.5. A count
  // of 0 keeps the whole width and avoids the division.
  const double w = t->m_longest_line > 0 ? t->m_width / t->m_longest_line : t->m_width;
  const double h = t->m_height;
  double c = 1.0, e = 0.0;
  if (std::fabs(t->m_angle) > kTiny) {
    c = Snapped(std::cos(t->m_angle));
    e = Snapped(std::sin(t->m_angle));
  }
  const CVertex3D& origin = t->m_placement;
  // Shifts the start by a fifth of the character width and height along the turned axes. With w
  // 0.5 and h 1 that is (0.1, 0.2) at angle 0 and (-0.2, 0.1) at a quarter turn.
  const CVertex3D at(origin.x + 0.2 * (w * c - h * e), origin.y + 0.2 * (w * e + h * c), origin.z);
  if (!Finite(at) || !std::isfinite(w * m_scale) || !std::isfinite(h * m_scale)) return;
  SetPen(true);
  MoveEncoded(at);
  SetPen(false);
  EndRun();
  // DI uses the ratio of its two numbers, so the factor 10000 does not change the direction.
  std::string s = "DI" + FormatFraction(c * 10000) + "," + FormatFraction(e * 10000);
  // SI takes centimetres. At scale 1 a character 0.5 wide and 1 high is written as
  // "SI0.8128,1.397".
  s += "SI" + FormatFraction(m_scale * w * 1.6256) + "," + FormatFraction(m_scale * h * 1.397);
  s += "LB";
  // The terminator inside the text would end the label early and leave the
  // rest to be read as commands.
  for (const char* p = t->m_text; p && *p; ++p)
    if (*p != 3) s += *p;
  s += '\x03';
  Write(s);
}

// Sets the input window to the clip's corners. A null clip, or one whose corners coincide, brings
// back the margin window, or with no margins a bare IW, which resets the window to the plotter's
// default. Corners that are not finite leave the previous window in force.
void HpglWriter::ExportClip(CRect3D* clip) {
  EndRun();
  std::string s = "IW";
  if (clip && (clip->first.x != clip->second.x || clip->first.y != clip->second.y)) {
    if (!Finite(clip->first) || !Finite(clip->second)) return;
    s += std::to_string(PlotX(clip->first.x)) + "," + std::to_string(PlotY(clip->first.y)) + "," +
         std::to_string(PlotX(clip->second.x)) + "," + std::to_string(PlotY(clip->second.y));
  } else if (m_margins) {
    s += std::to_string(m_window[0]) + "," + std::to_string(m_window[1]) + "," + std::to_string(m_window[2]) + "," +
         std::to_string(m_window[3]);
  }
  Write(s);
}

// --- The whole save -----------------------------------------------------------------------

int32_t WriteHpglTo(std::streambuf* file, int32_t open, const char* path, GraphicRecord* container,
                    DrawingRecord* drawing, AppRecord* app, uint32_t flags) {
  // Holds the buffer until it is handed to the writer, so a throw before that still frees it.
  std::unique_ptr<std::streambuf> owned(file);
  return model3d::GuardedResult([&] {
    CLayer3D layer;  // "0", "CONTINUOUS", no colour, width 0, scale 1
    // Declared before the walker, which keeps a pointer to it, so it is destroyed after it.
    HpglWriter writer(app, drawing, layer, owned.release(), open);
    CDrawingWalker walker(&writer, app, container, drawing, CMatrixHolder(), flags, path ? path : "");
    return walker.ExportDrawingToModel();
  });
}

int32_t WriteHpglFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                      uint32_t flags) {
  if (!path || !*path) return model3d::kFileNotOpen;
  // Written beside the target and renamed over it only when whole.
  const std::string temporary = std::string(path) + ".~" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  auto file = std::make_unique<std::filebuf>();
  const int32_t open = file->open(temporary, std::ios::out | std::ios::binary | std::ios::trunc) ? 1 : 0;
  int32_t result = WriteHpglTo(open ? file.release() : nullptr, open, path, container, drawing, app, flags);
  if (result >= 0 && std::rename(temporary.c_str(), path) != 0) result = model3d::kWriteError;
  // Also reached when the rename failed, so no temporary stays behind and an existing target keeps
  // its old content.
  if (result < 0) std::remove(temporary.c_str());
  return result;
}

}  // namespace hpgl

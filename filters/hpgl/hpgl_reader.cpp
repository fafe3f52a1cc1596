// The plot file reader's input, state and output: characters as a text-mode
// read gives them (CR LF as LF, Ctrl-Z ends the file), separators and
// numbers, the P1/P2 frame and its transform, the point lists, the graphics
// made from them, progress and the page set-up.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "hpgl_reader.h"

#include "filters/drawing_vars.h"

namespace hpgl {

namespace {

constexpr double kTurn = 6.283185307178;  // the range angles are brought into
constexpr double kDegree = 0.01745329251993889;
constexpr char kCommandSeparators[] = " ;\r\n\t";   // and the zero byte
constexpr char kParamSeparators[] = " ,\r\n\t";     // and the zero byte
constexpr uint32_t kPenUpFlags = VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN;

// The range test comes before strchr because strchr converts its argument to char: 256 would
// become zero and match the end of the string.
bool InSet(const char* set, int c) { return c == 0 || (c > 0 && c < 256 && std::strchr(set, c)); }

// Truncation toward zero into the 32-bit point lists, saturating.
int32_t ToPoint(double v) {
  // NaN is the one value unequal to itself. It and values outside 32 bits must be caught here, as
  // casting them to int32_t is undefined. Otherwise 12.9 gives 12 and -12.9 gives -12.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

HpglReader::HpglReader(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                       const ImportSettings* settings)
    : container_(container), drawing_(drawing), app_(app) {
  if (!container_ || !drawing_) {
    error_ = true;
    status_ |= kStatusTarget;
    return;
  }
  // Settings handed in win over those of the application's INI file; without either the built-in
  // ones serve.
  if (settings) {
    settings_ = *settings;
  } else if (app_) {
    char ini[260] = {};
    AppGetINIFileName(app_, ini, sizeof ini);
    settings_ = LoadImportSettings(ini);
  } else {
    settings_ = DefaultImportSettings();
  }
  static const char* const kClasses[3] = {"QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm", ".-+1234567890",
                                          " ,\r\n;\t"};
  // Letters get class 1, number characters 2, separators 3. The loop also marks each string's
  // closing zero byte, so cls_[0] is written three times and ends as 3, a separator.
  for (int k = 0; k < 3; ++k)
    for (const char* s = kClasses[k];; ++s) {
      cls_[static_cast<uint8_t>(*s)] = static_cast<uint8_t>(k + 1);
      if (!*s) break;
    }
  // Opened in binary, since RawByte does the text-mode translation itself and position_ has to
  // count real bytes.
  file_ = path ? std::fopen(path, "rb") : nullptr;
  if (!file_) {
    error_ = true;
    status_ |= kStatusOpen;
    return;
  }
  if (std::fseek(file_, 0, SEEK_END) != 0 || (length_ = std::ftell(file_)) < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    error_ = true;
    status_ |= kStatusOpen;
    length_ = 0;
    return;
  }
  // Room for every point the file could describe, and a floor for the
  // small files that draw big arcs and polygons emitted again.
  vertex_budget_ = (size_t{1} << 20) + static_cast<size_t>(std::min<int64_t>(length_, int64_t{1} << 32)) * 16;
  progress_text_ = ProgressText();
  has_callbacks_ = app_ && AppGetHostCallbacks(app_, &callbacks_);
  // Reached only when the file is open and measured. The constructor's failures return earlier,
  // and Run then leaves before progress_end, so begin and end stay paired.
  if (has_callbacks_ && callbacks_.progress_begin)
    callbacks_.progress_begin(static_cast<int32_t>(std::min<int64_t>(length_, INT32_MAX)), progress_text_.c_str());
}

// The template is still there when an exception left Run before its own clean-up.
HpglReader::~HpglReader() {
  if (template_) GraphicDispose(&template_);
  if (file_) std::fclose(file_);
}

// The order decides which of several failures is reported. Cancelling comes first because Progress
// sets error_ with it. The status bits come before error_, as Defaults clears error_ but not the
// bits; error_ without a bit gives kUnknown.
int32_t HpglReader::ResultCode() const {
  if (cancelled_) return kCancelled;
  if (status_ & kStatusOpen) return kNotLoading;
  if (status_ & kStatusRead1) return kReadError2;
  if (status_ & kStatusRead2) return kReadError;
  if (status_ & kStatusFormat) return kFormatError;
  if (status_ & kStatusMemory) return kNoMemory;
  if (status_ & kStatusTarget) return kNoTarget;
  if (error_) return kUnknown;
  return kOk;
}

// --- input -------------------------------------------------------------------

int HpglReader::RawByte() {
  if (ended_) return -1;
  int c;
  // The byte read ahead after a lone CR; it was counted in position_ when it was read.
  if (pending_ >= 0) {
    c = pending_;
    pending_ = -1;
  } else {
    c = std::getc(file_);
    if (c == EOF) {
      // A failing read ends the file too, with the read error.
      if (std::ferror(file_)) {
        error_ = true;
        status_ |= kStatusRead2;
      }
      ended_ = true;
      return -1;
    }
    ++position_;
  }
  if (c == 26) {  // Ctrl-Z ends a text file
    ended_ = true;
    return -1;
  }
  // CR LF comes out as one LF but counts two bytes. After a lone CR the next byte waits in
  // pending_ and passes through the same tests on the next call, so CR CR LF gives CR, then LF.
  if (c == '\r') {
    const int next = std::getc(file_);
    if (next == '\n') {
      ++position_;
      return '\n';
    }
    if (next != EOF) {
      ++position_;
      pending_ = next;
    }
  }
  return c;
}

// Puts the next plot character into cur_. Escape sequences may follow one another, hence the outer
// loop. At the end of the file cur_ becomes 0 and eof_ is set, so callers test eof_ to tell this
// from a zero byte in the file.
bool HpglReader::ReadChar() {
  int c = RawByte();
  // A device-control sequence: ESC up to and including the next ':'.
  while (c == 27) {
    do c = RawByte();
    while (c >= 0 && c != ':');
    if (c >= 0) c = RawByte();
  }
  if (c < 0) {
    eof_ = true;
    cur_ = 0;
    return false;
  }
  cur_ = c;
  return true;
}

// Stops at once on a letter or number character. The set is tested against the character just
// passed, after the next one was read, so one character outside the set is stepped over and ends
// the skip. With the parameter set, ";PD" stops on P.
int HpglReader::SkipSeparators(const char* set) {
  while (!IsLetter(cur_) && !IsNumber(cur_)) {
    const int passed = cur_;
    if (!ReadChar()) break;
    if (!InSet(set, passed)) break;
  }
  return cur_;
}

// Leaves cur_ on the character after the number: in "10,20" the first call stops on the comma and
// the second skips it. A number that ends the file is still returned; the call after it finds eof_
// with cur_ 0 and gives kNoNumber.
double HpglReader::ReadNumber() {
  SkipSeparators(kParamSeparators);
  if (eof_ && cur_ == 0) return kNoNumber;
  if (!IsNumber(cur_)) return kNoNumber;
  char text[20];
  int n = 0;
  while (n < 19 && IsNumber(cur_)) {
    text[n++] = static_cast<char>(cur_);
    if (!ReadChar()) break;
  }
  text[n] = 0;
  const double v = StringToDouble('.', text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// Up to nine numbers are consumed but eight are kept. n_ 9 thus means too many, and params_ must
// not be indexed by n_ alone.
int32_t HpglReader::ReadParams() {
  params_.clear();
  int32_t count = 0;
  while (count < 9) {
    const double v = ReadNumber();
    if (v == kNoNumber) break;
    if (count < 8) params_.push_back(v);
    ++count;
  }
  n_ = count;
  return count;
}

void HpglReader::SkipToLetter() {
  while (!eof_ && !IsLetter(cur_)) ReadChar();
}

void HpglReader::Progress() {
  // An empty file would divide by zero below.
  if (length_ <= 0) return;
  // Whole percent since the last report: in a file of 1000 bytes, 40 bytes give 4 and are passed
  // over, 50 give 5 and are reported.
  if ((position_ - last_report_) * 100 / length_ < 5) return;
  last_report_ = position_;
  if (has_callbacks_ && callbacks_.progress_step &&
      callbacks_.progress_step(static_cast<int32_t>(std::min<int64_t>(position_, INT32_MAX)),
                               progress_text_.c_str()) == 0) {
    // The callback returned 0. error_ stops the loop in Run, and cancelled_ makes it skip the
    // pending output.
    cancelled_ = true;
    error_ = true;
  }
}

// --- state and transform -------------------------------------------------------

void HpglReader::Defaults(bool keep_frame) {
  // Frame corners and their centre: 5603 is midway between 603 and 10603, 4121 between 521 and
  // 7721. The centre stays when ip_set_ is set.
  if (!keep_frame) {
    p1x_ = 603, p1y_ = 521, p2x_ = 10603, p2y_ = 7721;
    if (!ip_set_) rcx_ = 5603, rcy_ = 4121;
  }
  // The user window starts equal to the frame, so kx_ and ky_ come out as 1.
  xmin_ = p1x_, xmax_ = p2x_, ymin_ = p1y_, ymax_ = p2y_;
  absolute_ = true, pen_down_ = false;
  polygon_state_ = 0;
  pen_ = fill_pen_ = 1;
  line_type_ = 0;
  chord_ = 5;
  fill_type_ = 0, hatch_angle_ = 0;
  cur_x_ = cur_y_ = prev_x_ = prev_y_ = 0;
  dir_run_ = 1, dir_rise_ = 0;
  pen_width_ = 0.3;
  extra_x_ = extra_y_ = 0;
  terminator_ = 3;
  // Cleared before Recompute, which may set it again for a bad window.
  error_ = false;
  Recompute();
}

// Brings every value derived from the frame, window, rotation and unit up to date; it has to run
// after a change to one of them. A frame whose second corner is not above and to the right of the
// first is replaced by the default one.
void HpglReader::Recompute() {
  if (p2x_ <= p1x_ || p2y_ <= p1y_) {
    p1x_ = 603, p1y_ = 521, p2x_ = 10603, p2y_ = 7721;
    if (!ip_set_) rcx_ = 5603, rcy_ = 4121;
  }
  const double ww = xmax_ - xmin_, wh = ymax_ - ymin_;
  pw_ = p2x_ - p1x_, ph_ = p2y_ - p1y_;
  // A window of no height is as bad as one of no width.
  if (ww == 0 || pw_ == 0 || wh == 0 || !std::isfinite(ww) || !std::isfinite(wh)) {
    error_ = true;
    status_ |= kStatusFormat;
    return;
  }
  // Frame units for one user unit: a window 100 wide on a frame 10000 wide gives 100.
  kx_ = pw_ / ww, ky_ = ph_ / wh;
  const double theta = rotation_ * kDegree;
  cos_ = std::cos(theta), sin_ = std::sin(theta);
  sx_ = sy_ = 0.025 / unit_;
  const double diagonal = std::hypot(pw_, ph_);
  // These sizes follow the frame. The default 10000 by 7200 has a diagonal of about 12322, giving
  // a hatch spacing near 123, characters of 75 by 108 and a pattern length near 493.
  hatch_spacing_ = diagonal * 0.01;
  char_w_ = pw_ * 0.0075, char_h_ = ph_ * 0.015;
  pattern_length_ = diagonal * 0.04;
}

// User units to frame units: scale first, then turn about (rcx_, rcy_). Without scaling_ the
// factors still apply, but neither the window's origin nor the frame's is used.
void HpglReader::Forward(double x, double y, double* ox, double* oy) const {
  const double px = scaling_ ? kx_ * (x - xmin_) + p1x_ : kx_ * x;
  const double py = scaling_ ? ky_ * (y - ymin_) + p1y_ : ky_ * y;
  *ox = rcx_ + cos_ * (px - rcx_) - sin_ * (py - rcy_);
  *oy = rcy_ + sin_ * (px - rcx_) + cos_ * (py - rcy_);
}

// Undoes Forward in the opposite order: turn back by the same angle, then unscale. It divides by
// kx_ and ky_, so it needs a Recompute that did not fail.
void HpglReader::Inverse(double x, double y, double* ox, double* oy) const {
  const double px = rcx_ + cos_ * (x - rcx_) + sin_ * (y - rcy_);
  const double py = rcy_ - sin_ * (x - rcx_) + cos_ * (y - rcy_);
  *ox = scaling_ ? (px - p1x_) / kx_ + xmin_ : px / kx_;
  *oy = scaling_ ? (py - p1y_) / ky_ + ymin_ : py / ky_;
}

// Charged when points are stored and again when they are copied or emitted, which bounds files
// that repeat large shapes. After one refusal the rest is 0, so smaller requests fail as well.
bool HpglReader::Budget(size_t vertices) {
  if (vertices > vertex_budget_) {
    error_ = true;
    status_ |= kStatusMemory;
    vertex_budget_ = 0;
    return false;
  }
  vertex_budget_ -= vertices;
  return true;
}

void HpglReader::PlotTo(double x, double y) {
  // Kept for AddPoint, which starts a new polyline from this position.
  prev_x_ = cur_x_, prev_y_ = cur_y_;
  double fx, fy;
  Forward(x, y, &fx, &fy);
  if (absolute_) {
    cur_x_ = fx, cur_y_ = fy;
  } else {
    double ox, oy;
    // A relative move needs a distance, not a place: subtracting the image of (0, 0) removes the
    // origin and the rotation centre. With a factor of 2 and no rotation, x 5 moves cur_x_ by 10.
    Forward(0, 0, &ox, &oy);
    cur_x_ += fx - ox, cur_y_ += fy - oy;
  }
  // A polygon stores pen-up moves too, with their flag; outside a polygon a pen-up move ends the
  // polyline and draws it.
  if (polygon_mode_)
    AddPoint(cur_x_, cur_y_, pen_down_);
  else if (pen_down_)
    AddPoint(cur_x_, cur_y_, true);
  else
    Flush();
}

void HpglReader::AddPoint(double x, double y, bool down) {
  try {
    if (polygon_mode_ || polyline_open_) {
      if (!Budget(1)) return;
      points_.push_back({ToPoint(x), ToPoint(y), down});
      return;
    }
    // The first stroke stores its start as well, so strokes from (0,0) to (10,0) and on to (10,5)
    // give three points.
    polyline_open_ = true;
    points_.clear();
    if (!Budget(2)) return;
    points_.push_back({ToPoint(prev_x_), ToPoint(prev_y_), true});
    points_.push_back({ToPoint(x), ToPoint(y), true});
  } catch (const std::bad_alloc&) {
    error_ = true;
  }
}

// The polyline takes pen_ and the template as they are now, not as they were when it began, so it
// has to be flushed before a pen attribute changes.
void HpglReader::Flush() {
  if (!polyline_open_) return;
  if (!EmitList(points_, false)) error_ = true;
  polyline_open_ = false;
  points_.clear();
}

// Points of an open polyline are dropped here, not drawn; a caller that wants them must Flush
// first. The current position becomes the first vertex.
void HpglReader::StartPolygon() {
  polygon_mode_ = true;
  polygon_state_ = 0;
  polygons_.clear();
  points_.clear();
  polyline_open_ = false;
  try {
    if (Budget(1)) points_.push_back({ToPoint(cur_x_), ToPoint(cur_y_), true});
  } catch (const std::bad_alloc&) {
    error_ = true;
  }
  fill_pending_ = false;
}

void HpglReader::CloseSubpolygon() {
  if (points_.empty()) return;
  try {
    const Point first = points_.front();
    // Adds the first point again unless the list already ends on it: (0,0), (10,0), (10,10) is
    // kept as four points. The position then goes back to that first point.
    if (points_.back().x != first.x || points_.back().y != first.y) {
      if (!Budget(1)) return;
      points_.push_back(first);
    }
    cur_x_ = first.x, cur_y_ = first.y;
    if (!Budget(points_.size())) return;
    polygons_.push_back(points_);
  } catch (const std::bad_alloc&) {
    error_ = true;
  }
  points_.clear();
}

// The position ends at the start of the first subpolygon, not of the last one closed.
void HpglReader::EndPolygon() {
  CloseSubpolygon();
  polygon_mode_ = false;
  if (!polygons_.empty() && !polygons_.front().empty())
    cur_x_ = polygons_.front().front().x, cur_y_ = polygons_.front().front().y;
}

// --- graphics --------------------------------------------------------------------

GraphicRecord* HpglReader::NewGraphic(int32_t kind, bool with_vertices) {
  GraphicRecord* g = GraphicNewEx(app_, -1, kind, template_, with_vertices ? 1 : 0);
  if (g) GraphicSetLayer(g, 1);
  return g;
}

bool HpglReader::AddVertex(GraphicRecord* g, double x, double y, bool down) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return false;
  prVertexSetFlags(v, down ? VERTEX_FLAGS_DEFAULT : kPenUpFlags);
  // Success is judged by the vertex the graphic hands back; the local one is disposed of either
  // way.
  VertexRecord* owned = GraphicVertexAdd(g, v);
  VertexDispose(&v);
  return owned != nullptr;
}

// The graphic belongs to this method until GraphicAdd takes it, so each failure before that
// disposes of it. Points are in frame units and are scaled to drawing units here.
bool HpglReader::EmitList(const PointList& list, bool closed) {
  if (!Budget(list.size())) return true;  // the memory bit ends the read
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX, false);
  if (!g) return false;
  for (const Point& p : list)
    if (!AddVertex(g, sx_ * p.x, sy_ * p.y, p.down)) {
      GraphicDispose(&g);
      return false;
    }
  if (closed) {
    GraphicSetClosed(g, 1);
    if (fill_now_) {
      GraphicSetBrushStyle(g, brush_id_);
      // The inside takes the fill pen's colour; the outline below takes the current pen's.
      GraphicSetBrushColor(g, settings_.colours[16 + fill_pen_]);
      if (fill_type_ == 4) GraphicSetHatchCross(g, 1);
    }
  }
  GraphicSetPenColor(g, settings_.colours[16 + pen_]);
  if (!GraphicAdd(container_, g)) {
    GraphicDispose(&g);
    return false;
  }
  ++count_;
  return true;
}

bool HpglReader::EmitPolygons() {
  for (const PointList& list : polygons_) {
    // EmitList returns true when the budget runs out, so error_ is what stops the remaining lists.
    if (error_) return false;
    if (!EmitList(list, true)) return false;
  }
  return true;
}

// Centre and start point come in user units, sweep in radians. The end point goes back through ex
// and ey in frame units, ready to be the new position.
bool HpglReader::EmitArc(double cx, double cy, double px, double py, double sweep, double* ex, double* ey) {
  const double r = std::hypot(px - cx, py - cy);
  const double start = (px == cx && py == cy) ? 0.0 : std::atan2(py - cy, px - cx);
  double a0 = start, a1 = start + sweep;
  // A negative sweep swaps the ends, so the stored arc runs from a0 up to a1.
  if (sweep < 0) std::swap(a0, a1);
  a0 = std::fmod(a0, kTurn), a1 = std::fmod(a1, kTurn);
  // fmod can put the end below the start: start 3 with sweep 4 gives 3 and about 0.717, and adding
  // a turn makes the end 7 again.
  if (a0 > a1) a1 += kTurn;
  // Uses start + sweep, not a1, because after a swap a1 is where the stroke began.
  Forward(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep), ex, ey);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC, false);
  if (!g) return false;
  // After the centre come the start, the end and a point a quarter turn past the start. Each goes
  // through Forward, so unequal scales and the rotation reach the arc.
  const double angles[3] = {a0, a1, a0 + 1.5707963267945};
  double fx, fy;
  Forward(cx, cy, &fx, &fy);
  bool ok = AddVertex(g, sx_ * fx, sy_ * fy, true);
  for (double a : angles) {
    Forward(cx + r * std::cos(a), cy + r * std::sin(a), &fx, &fy);
    ok = ok && AddVertex(g, sx_ * fx, sy_ * fy, true);
  }
  if (!ok || !GraphicAdd(container_, g)) {
    GraphicDispose(&g);
    return false;
  }
  ++count_;
  return true;
}

bool HpglReader::EmitText(const double c[8], const std::string& text) {
  // c holds corner points as x, y pairs. The first is the origin, the second gives the height and
  // the fourth the width and direction; the third is not used.
  const double x0 = sx_ * c[0], y0 = sy_ * c[1], x1 = sx_ * c[2], y1 = sy_ * c[3];
  const double x3 = sx_ * c[6], y3 = sy_ * c[7];
  const double width = std::hypot(x3 - x0, y3 - y0), u = std::hypot(x1 - x0, y1 - y0);
  const double angle = (x3 == x0 && y3 == y0) ? 0.0 : std::atan2(y3 - y0, x3 - x0);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_TEXT, true);
  if (!g) return false;
  // Moves the reference point 0.24 of the height at right angles to the text direction. At angle 0
  // and height 10 it lies 2.4 lower, and the height passed on is 12.
  VertexRecord* ref = VertexNewEx(x0 + 0.24 * u * std::sin(angle), y0 - 0.24 * u * std::cos(angle), 0);
  if (!ref) {
    GraphicDispose(&g);
    return false;
  }
  GraphicSetTextMode(g, 2);
  GraphicSetTextStyle(g, 0);
  TextSetVWHAEx(g, ref, width, 1.2 * u, angle, text.c_str(), 8);
  VertexDispose(&ref);
  if (!GraphicAdd(container_, g)) {
    GraphicDispose(&g);
    return false;
  }
  return true;
}

// Writes the pen state into template_, which NewGraphic passes to GraphicNewEx. line_type_ indexes
// the seven names and must stay within 0 to 6.
void HpglReader::SetPenAttribute() {
  if (!template_) return;
  static const char* const kStyles[7] = {"CONTINUOUS", "DOT", "HIDDEN", "DASHED", "DASHDOT", "CENTER", "PHANTOM"};
  GraphicSetPenWidth(template_, pen_width_ / unit_);
  GraphicSetPenColor(template_, settings_.colours[16 + pen_]);
  const int16_t id = LineStyleGetID(line_styles_, kStyles[line_type_]);
  GraphicSetPenStyle(template_, id);
  const double length = LineStyleGetPatternLength(line_styles_, id);
  // Stretches the style so that one repeat has pattern_length_: 12 over a style length of 4 gives
  // 3. A style without a pattern has length 0 and keeps scale 1.
  GraphicSetPenScale(template_, length != 0 ? pattern_length_ / length : 1.0);
}

void HpglReader::PageSetup() {
  // An empty container has nothing to fit the frame to.
  if (container_ && GraphicCount(container_, 0, 1) > 0) {
    if (Extents* e = GraphicGetExtentsSel(container_, 0); e && ExtentsValid(e)) {
      const bool wide = ExtentsGetX2(e) - ExtentsGetX1(e) > ExtentsGetY2(e) - ExtentsGetY1(e);
      const bool tall = ph_ > pw_;
      // Equal flags mean that drawing and frame disagree: a wide drawing on a tall frame, or one
      // that is not wide on a frame that is not tall. The default 10000 by 7200 frame with a
      // drawing of 50 by 200 becomes 7200 by 10000.
      if (wide == tall) {
        std::swap(pw_, ph_);
        std::swap(p1x_, p1y_);
        std::swap(p2x_, p2y_);
      }
    }
  }
  DrawingSetScale(drawing_, 1.0);
  const double x1 = std::min(sx_ * p1x_, sx_ * p2x_), x2 = std::max(sx_ * p1x_, sx_ * p2x_);
  const double y1 = std::min(sy_ * p1y_, sy_ * p2y_), y2 = std::max(sy_ * p1y_, sy_ * p2y_);
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  if (!vars) return;
  const bool page = pw_ != 0 && ph_ != 0;
  qv::filters::SetViewportVars(vars, x1, y1, x2, y2, false);
  if (page) {
    const double w = std::fabs(pw_) * 0.25, h = std::fabs(ph_) * 0.25;
    // A frame of 10000 by 7200 gives a paper size of 2500 by 1800. The limit also keeps the casts
    // in range; beyond it the paper size is left alone.
    if (w < 32000 && h < 32000) DrawingSetPaperSize(drawing_, static_cast<int32_t>(w), static_cast<int32_t>(h));
    qv::filters::SetViewportVars(vars, x1, y1, x2, y2, true);
  }
}

// --- the main loop ------------------------------------------------------------

int32_t HpglReader::Run() {
  if (error_) return ResultCode();
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  unit_ = 1.0;
  // The unit is a divisor later on; the negated test also catches NaN.
  if (!UnitsGetLUnitValue(vars, 0, &unit_) || !(unit_ > 0) || !std::isfinite(unit_)) unit_ = 1.0;
  sx_ = sy_ = 0.025 / unit_;
  count_ = 0;
  line_styles_ = DrawingGetTable(drawing_, "_LineStyles_");
  template_ = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!template_) return ResultCode();
  GraphicSetRegenMethod(template_, 0);
  GraphicSetPenColor(template_, settings_.colours[16]);
  GraphicSetPenWidth(template_, 0);
  GraphicSetLayer(template_, 1);
  GraphicSetPenStyle(template_, LineStyleGetID(line_styles_, "CONTINUOUS"));
  GraphicSetPenScale(template_, 1.0);
  // Comes after unit_ is known, because Recompute divides by it.
  Defaults(false);
  // Leading zero bytes and ETX characters.
  while (ReadChar() && (cur_ == 0 || cur_ == 3)) {
  }
  while (!eof_ && !error_) {
    const int a = IsLetter(cur_) ? cur_ : SkipSeparators(kCommandSeparators);
    if (eof_) break;
    // Marks the first letter as used; a zero counts as a separator, so SkipSeparators reads on and
    // "P D" is taken like "PD". The same after the second letter lets the command's first
    // ReadNumber start on a fresh character.
    cur_ = 0;
    const int b = SkipSeparators(kCommandSeparators);
    if (eof_) break;
    cur_ = 0;
    Progress();
    if (error_) break;
    // Lower case becomes upper case, so Execute sees P and D for "pd".
    Execute(a >= 'a' && a <= 'z' ? a - 32 : a, b >= 'a' && b <= 'z' ? b - 32 : b);
  }
  // A polyline still open at the end of the file would otherwise be lost; after a cancel it is
  // dropped on purpose.
  if (!cancelled_) {
    Flush();
    CloseSubpolygon();
  }
  PageSetup();
  GraphicDispose(&template_);
  if (has_callbacks_ && callbacks_.progress_end) callbacks_.progress_end();
  const int32_t result = ResultCode();
  // A negative code wins even when graphics were already added; otherwise the caller gets count_.
  return result < 0 ? result : count_;
}

}  // namespace hpgl

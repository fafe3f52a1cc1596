// The plot file commands: the dispatch on the two letters of a mnemonic, and
// the geometric ones (arcs, circles, rectangles, wedges, labels, encoded
// polylines), the fill brushes, the frame (IP) and the scaling (SC).
#include <cmath>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "hpgl_reader.h"

namespace hpgl {

namespace {

constexpr double kDegree = 0.01745329251993889;
constexpr double kFullTurn = 6.283185307179586;
// Slightly less than kFullTurn, so a tiny negative angle passed through Positive still ends below
// a full turn.
constexpr double kTurn = 6.283185307178;
constexpr char kCommandSeparators[] = " ;\r\n\t";

// Into [0, 2π).
double Positive(double a) { return a < 0 ? a + kTurn : a; }

// Whole values of a parameter, checked as a double first.
bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }
// Mnemonics read and discarded, and those with nothing to read.
bool DiscardsParams(int a, int b) {
  static const char* const kList[] = {"AC", "AP", "AS", "CC", "CM", "CT", "CV", "DC", "DL", "DP", "DS",
                                      "EC", "FS", "GC", "GP", "IC", "IM", "IV", "KY", "LA", "LO", "PC",
                                      "PG", "PS", "RP", "SG", "TL", "UC", "UF", "VS"};
  // Every mnemonic that starts with O is discarded, whatever its second letter.
  if (a == 'O') return true;
  for (const char* m : kList)
    if (m[0] == a && m[1] == b) return true;
  return false;
}
bool ReadsNothing(int a, int b) {
  static const char* const kList[] = {"AF", "AH", "BF", "DV", "FR", "GM", "NR", "PB", "VA", "VN"};
  for (const char* m : kList)
    if (m[0] == a && m[1] == b) return true;
  return false;
}

}  // namespace

// When Command returns false, the input is skipped to the next letter, where reading can pick up
// again.
void HpglReader::Execute(int a, int b) {
  if (!Command(a, b)) SkipToLetter();
}

// Fractions are dropped and a pen outside 0 to 6 becomes pen 1: 2.7 selects 2 and 8 selects 1.
// While a fill is pending between FP and EP, fill_pen_ keeps its pen, so the edge can be drawn
// with another one.
void HpglReader::SelectPen(double p) {
  const double f = std::floor(p);
  pen_ = InRange(f, 0, 6) ? static_cast<int32_t>(f) : 1;
  if (!fill_pending_) fill_pen_ = pen_;
}

// True means the command was dealt with, false that its parameters did not suit or the mnemonic is
// unknown. Commands that read their own input must stand before the common ReadParams call, which
// would otherwise consume it. After that call, p(i) may be used only once n has been checked.
bool HpglReader::Command(int a, int b) {
  const auto m = [&](const char* s) { return s[0] == a && s[1] == b; };
  const auto p = [&](int i) { return params_[static_cast<size_t>(i)]; };
  if (DiscardsParams(a, b)) {
    ReadParams();
    return true;
  }
  if (ReadsNothing(a, b)) return true;
  if (m("PA") || m("PD") || m("PR") || m("PU")) {
    if (b == 'A') absolute_ = true;
    if (b == 'R') absolute_ = false;
    if (b == 'D') pen_down_ = true;
    if (b == 'U') {
      pen_down_ = false;
      // Lifting the pen ends the current line, so it is flushed before the coordinates that follow
      // are plotted.
      Flush();
    }
    CoordinatePairs();
    return true;
  }
  if (m("IN")) {
    SkipSeparators(kCommandSeparators);
    Defaults(false);
    return true;
  }
  if (m("DF")) {
    Defaults(true);
    return true;
  }
  if (m("BL") || m("WD")) {
    while (!eof_ && cur_ != terminator_) ReadChar();
    // Steps past the terminator that ended the loop.
    ReadChar();
    return true;
  }
  if (m("DT")) {
    // The character after the mnemonic becomes the label terminator. A separator there means none
    // was given and restores character 3, so "DT;" resets it. At the end of the input it becomes
    // 0.
    if (ReadChar())
      terminator_ = (cur_ == ' ' || cur_ == ',' || cur_ == ';' || cur_ == '\r' || cur_ == '\n' || cur_ == '\t' ||
                     cur_ == 0)
                        ? char{3}
                        : static_cast<char>(cur_);
    else
      terminator_ = 0;
    ReadChar();
    return true;
  }
  if (m("SM")) {
    // The first read takes the symbol character, the second moves past it, so a letter used as a
    // symbol is not taken for a command.
    ReadChar();
    ReadChar();
    return true;
  }
  if (m("LB")) {
    Flush();
    Label();
    ReadChar();
    return true;
  }
  if (m("PE")) {
    PolylineEncoded();
    return true;
  }
  if (m("EP")) {
    if (polygon_state_ == 2) {
      // After an FP the polygon goes out again with its fill; without one only the edge is asked
      // for. Both flags are then cleared, so the next polygon starts without a fill.
      fill_now_ = fill_pending_;
      EmitPolygons();
      fill_now_ = fill_pending_ = false;
    } else {
      fill_pending_ = false;
    }
    // With the fill no longer pending, the fill pen follows the current pen again.
    fill_pen_ = pen_;
    return true;
  }
  if (m("FP")) {
    if (polygon_state_ == 2) {
      fill_now_ = true;
      EmitPolygons();
      fill_now_ = false;
      // Remembered for a following EP, and until then SelectPen leaves the fill pen alone.
      fill_pending_ = true;
    }
    return true;
  }
  const int32_t n = ReadParams();
  if (m("AA") || m("AR")) {
    if (n < 3) return false;
    Flush();
    Arc(b == 'R');
    return true;
  }
  if (m("CI")) {
    if (n != 1 && n != 2) return false;
    // The chord angle is a member and stays in force for later arcs in polygon mode.
    if (n == 2) chord_ = p(1);
    Flush();
    Circle();
    return true;
  }
  if (m("CP")) {
    if (n == 2) {
      cur_x_ += char_w_ * p(0);
      cur_y_ += char_h_ * p(1) * 2;
      return true;
    }
    return n == 0;
  }
  if (m("DI") || m("DR")) {
    if (n == 0) {
      dir_run_ = 1, dir_rise_ = 0;
      return true;
    }
    if (n != 2) return false;
    // DI gives the direction itself, DR gives it in percent of pw_ and ph_: with 2000 and 1000, DR
    // 1,1 becomes a run of 20 and a rise of 10. Label uses only the angle of the two, not their
    // length.
    if (b == 'I')
      dir_run_ = p(0), dir_rise_ = p(1);
    else
      dir_run_ = pw_ * p(0) * 0.01, dir_rise_ = p(1) * ph_ * 0.01;
    return true;
  }
  if (m("EA") || m("ER") || m("RA") || m("RR")) {
    if (n != 2) return false;
    Flush();
    // A second letter R means relative coordinates, a first letter R means filled.
    Rectangle(b == 'R', a == 'R');
    return true;
  }
  if (m("ES")) {
    if (n == 0) {
      extra_x_ = extra_y_ = 0;
      return true;
    }
    if (n != 2) return false;
    extra_x_ = char_w_ * p(0) * 0.0033, extra_y_ = char_h_ * p(1) * 0.0033;
    return true;
  }
  if (m("EW") || m("WG")) {
    if (n < 3) return false;
    Flush();
    Wedge(a == 'W');
    return true;
  }
  if (m("FT")) {
    if (n > 3) return false;
    // The defaults are set first, so each parameter left out keeps its own: type 1, a spacing of
    // one percent of the frame's diagonal, angle 0. With pw_ 3000 and ph_ 4000 the spacing is 50.
    // A type outside 1 to 5 also stays 1.
    fill_type_ = 1;
    hatch_spacing_ = std::hypot(pw_, ph_) * 0.01;
    hatch_angle_ = 0;
    if (n >= 1) {
      const double t = std::floor(p(0));
      if (InRange(t, 1, 5)) fill_type_ = static_cast<int32_t>(t);
      if (n >= 2) hatch_spacing_ = p(1);
      if (n == 3) hatch_angle_ = p(2) * kDegree;
    }
    MakeBrush();
    return true;
  }
  if (m("IP")) {
    InputP1P2();
    return n == 2 || n == 4;
  }
  if (m("LT")) {
    if (n > 2) return false;
    line_type_ = 0;
    if (n >= 1) {
      const double t = std::floor(p(0));
      line_type_ = InRange(t, 0, 6) ? static_cast<int32_t>(t) : 0;
    }
    if (n == 2) pattern_length_ = p(1) * 0.03937007874015748;
    SetPenAttribute();
    return true;
  }
  if (m("PM")) {
    if (n == 1) {
      const double s = std::trunc(p(0));
      // The value is checked as a double because converting one that does not fit an int32_t is
      // undefined; such a value becomes -1, which matches none of the states tested here.
      polygon_state_ = InRange(s, -2147483648.0, 2147483647.0) ? static_cast<int32_t>(s) : -1;
      if (polygon_state_ == 1) CloseSubpolygon();
      if (polygon_state_ == 2) EndPolygon();
    }
    if (n == 0 || polygon_state_ == 0) {
      Flush();
      StartPolygon();
    }
    return true;
  }
  if (m("PT") || m("PW")) {
    if (n == 1) {
      pen_width_ = p(0);
      SetPenAttribute();
    }
    return true;
  }
  if (m("RO")) {
    if (n > 1) return false;
    double r = n == 1 ? std::trunc(p(0)) : 0;
    // Whole turns are removed from 360 upwards, so 450 becomes 90.
    if (r >= 360) r = std::fmod(r, 360.0);
    rotation_ = r;
    Recompute();
    return true;
  }
  if (m("SC")) {
    const bool ok = Scale();
    Recompute();
    return ok;
  }
  // A size that is given is in centimetres, at 400 plotter units each: 0.3,0.4 becomes 120 by 160.
  if (m("SI")) {
    if (n == 0)
      char_w_ = 74.8 * 400, char_h_ = 107.6 * 400;
    else if (n == 2)
      char_w_ = p(0) * 400, char_h_ = p(1) * 400;
    else
      return false;
    return true;
  }
  if (m("SP")) {
    if (n > 1) return false;
    if (n == 1) SelectPen(p(0));
    SetPenAttribute();
    return true;
  }
  if (m("SR")) {
    if (n == 0)
      char_w_ = pw_ * 0.0075, char_h_ = ph_ * 0.015;
    else if (n == 2)
      char_w_ = pw_ * p(0) * 0.01, char_h_ = p(1) * ph_ * 0.01;
    else
      return false;
    return true;
  }
  if (m("XT") || m("YT")) {
    if (n != 0) return false;
    Flush();
    return true;
  }
  // State no drawing operation uses.
  if (m("CA") || m("CS") || m("SL")) return n <= 1;
  if (m("SA") || m("SS")) return n == 0;
  if (m("IW")) return n == 0 || n == 4;
  return false;
}

// Reads pairs until a number is missing, so a command without coordinates plots nothing and a last
// x without its y is dropped. The pen and the absolute mode must be set before the call, because
// PlotTo works from them.
void HpglReader::CoordinatePairs() {
  while (!error_) {
    const double x = ReadNumber();
    if (x == kNoNumber) break;
    const double y = ReadNumber();
    if (y == kNoNumber) break;
    PlotTo(x, y);
  }
}

// Two values move the frame and keep its size, four set both corners. From 0,0 and 1000,800, the
// values 100,50 give a second corner of 1100,850. With any other count the corners are only put in
// order and the window is reset to them.
void HpglReader::InputP1P2() {
  const auto p = [&](int i) { return params_[static_cast<size_t>(i)]; };
  if (n_ == 2 || n_ == 4) {
    // The size must be taken before the first corner is overwritten.
    const double w = p2x_ - p1x_, h = p2y_ - p1y_;
    p1x_ = std::trunc(p(0)), p1y_ = std::trunc(p(1));
    if (n_ == 2)
      p2x_ = p1x_ + w, p2y_ = p1y_ + h;
    else
      p2x_ = std::trunc(p(2)), p2y_ = std::trunc(p(3));
    // Only the first IP sets this centre; later ones leave it where it is.
    if (!ip_set_) {
      rcx_ = (p1x_ + p2x_) * 0.5, rcy_ = (p2y_ + p1y_) * 0.5;
      ip_set_ = true;
    }
  }
  // Puts the corners in ascending order, then widens a side of no length by 1, so the frame always
  // has some width and height.
  if (!(p1x_ < p2x_)) std::swap(p1x_, p2x_);
  if (!(p2y_ > p1y_)) std::swap(p1y_, p2y_);
  if (p1x_ == p2x_) p2x_ += 1;
  if (p2y_ == p1y_) p2y_ += 1;
  xmin_ = p1x_, xmax_ = p2x_, ymin_ = p1y_, ymax_ = p2y_;
  Recompute();
}

// The parameters are cut to whole numbers. Without any, the window is the frame itself and scaling
// is off. A count or type that does not fit returns false and leaves the window unchanged.
bool HpglReader::Scale() {
  const auto p = [&](int i) { return std::trunc(params_[static_cast<size_t>(i)]); };
  if (n_ == 0) {
    xmin_ = p1x_, xmax_ = p2x_, ymin_ = p1y_, ymax_ = p2y_;
    scaling_ = false;
    return true;
  }
  if (n_ == 4 || (n_ == 5 && p(4) == 1)) {
    xmin_ = p(0), xmax_ = p(1), ymin_ = p(2), ymax_ = p(3);
    scaling_ = true;
    return true;
  }
  if (n_ == 5 && p(4) == 2) {
    xmin_ = p(0);
    xmax_ = xmin_ != 0 ? p(1) * xmin_ : p(1);
    ymin_ = p(2);
    ymax_ = ymin_ != 0 ? p(3) * ymin_ : p(3);
    scaling_ = true;
    return true;
  }
  return false;
}

// Points along an arc in user units, at most one turn of them.
void HpglReader::ArcPoints(double cx, double cy, double r, double start, double end) {
  // A chord below one degree is replaced by 5 degrees, and the replacement is kept. This bounds
  // the number of points and keeps the step from being 0.
  if (chord_ < 1) chord_ = 5;
  const double step = chord_ * kDegree;
  // A negative span is stepped backwards the same way.
  double span = end - start;
  const double sign = span < 0 ? -1.0 : 1.0;
  if (std::fabs(span) > kFullTurn) span = sign * kFullTurn, end = start + span;
  double fx, fy;
  Forward(cx + r * std::cos(start), cy + r * std::sin(start), &fx, &fy);
  AddPoint(fx, fy, true);
  // One step fewer than fits is taken, because the end point is added separately. An arc of 92
  // degrees in steps of 5 has 17 inner points, the last at 85, and then the end at 92. A span
  // shorter than two steps may have only its two ends.
  const double steps = std::floor(std::fabs(span) / step) - 1;
  for (int32_t i = 1; i <= steps && !error_; ++i) {
    const double a = start + sign * i * step;
    Forward(cx + r * std::cos(a), cy + r * std::sin(a), &fx, &fy);
    AddPoint(fx, fy, true);
  }
  Forward(cx + r * std::cos(end), cy + r * std::sin(end), &fx, &fy);
  AddPoint(fx, fy, true);
}

void HpglReader::Arc(bool relative) {
  const auto p = [&](int i) { return params_[static_cast<size_t>(i)]; };
  double sx, sy;
  // The current position is in plotter units, while the centre and radius are in user units, so it
  // is converted back first.
  Inverse(cur_x_, cur_y_, &sx, &sy);
  double cx, cy, r, start;
  if (!relative) {
    cx = p(0), cy = p(1);
    r = std::hypot(sx - cx, sy - cy);
    start = (sx == cx && sy == cy) ? 0.0 : Positive(std::atan2(sy - cy, sx - cx));
  } else {
    cx = sx + p(0), cy = sy + p(1);
    r = std::hypot(p(0), p(1));
    // The start angle looks from the centre back to the current position, hence the negated
    // offset. An offset of 0,10 gives -90 degrees, which Positive turns into 270.
    start = Positive(std::atan2(-p(1), -p(0)));
  }
  // One turn at most, the sweep's sign kept.
  const double sweep = std::fmax(-360.0, std::fmin(360.0, p(2))) * kDegree;
  // In polygon mode the arc becomes points of the polygon and the end position is worked out here;
  // otherwise EmitArc supplies it.
  if (polygon_mode_) {
    const double end = start + sweep;
    ArcPoints(cx, cy, r, start, end);
    Forward(cx + r * std::cos(end), cy + r * std::sin(end), &cur_x_, &cur_y_);
    return;
  }
  double ex, ey;
  if (!EmitArc(cx, cy, cx + r * std::cos(start), cy + r * std::sin(start), sweep, &ex, &ey)) {
    error_ = true;
    status_ |= kStatusFormat;
    return;
  }
  cur_x_ = ex, cur_y_ = ey;
}

void HpglReader::Circle() {
  const double r = params_[0];
  if (polygon_mode_) {
    // Closing before and after makes the circle a subpolygon of its own, not joined to the points
    // around it.
    CloseSubpolygon();
    double cx, cy;
    Inverse(cur_x_, cur_y_, &cx, &cy);
    ArcPoints(cx, cy, r, 0, kFullTurn);
    CloseSubpolygon();
    // The current position returns to the centre, where CI leaves it. Outside polygon mode the end
    // point from EmitArc is simply not used.
    Forward(cx, cy, &cur_x_, &cur_y_);
    return;
  }
  double cx, cy, ex, ey;
  Inverse(cur_x_, cur_y_, &cx, &cy);
  if (!EmitArc(cx, cy, cx + r, cy, kFullTurn, &ex, &ey)) {
    error_ = true;
    status_ |= kStatusFormat;
  }
}

void HpglReader::Rectangle(bool relative, bool filled) {
  const double x = params_[0], y = params_[1];
  StartPolygon();
  const double ax = cur_x_, ay = cur_y_;
  double bx, by, cx, cy, dx, dy;
  if (!relative) {
    Forward(x, y, &cx, &cy);
    bx = ax, by = cy, dx = cx, dy = ay;
  } else {
    double fx, fy, ox, oy;
    Forward(x, y, &fx, &fy);
    // An offset must not take on the shift of the mapping, so the image of the origin is
    // subtracted. If x maps to 10x + 500, an offset of 3 gives 530 - 500 = 30.
    Forward(0, 0, &ox, &oy);
    const double ddx = fx - ox, ddy = fy - oy;
    bx = ax, by = ay + ddy, cx = ax + ddx, cy = ay + ddy, dx = ax + ddx, dy = ay;
  }
  AddPoint(bx, by, true);
  AddPoint(cx, cy, true);
  AddPoint(dx, dy, true);
  CloseSubpolygon();
  polygon_mode_ = false;
  // The fill is switched on for this one call only, so it does not leak into the polygons that
  // follow.
  fill_now_ = filled;
  EmitPolygons();
  fill_now_ = false;
}

void HpglReader::Wedge(bool filled) {
  const auto p = [&](int i) { return params_[static_cast<size_t>(i)]; };
  const double r = p(0);
  double start = p(1) * kDegree;
  const double sweep = p(2);
  double end = start + sweep * kDegree;
  // A negative sweep is turned round so that the arc runs forwards: start 90 with sweep -30
  // becomes 60 to 90.
  if (sweep < 0) std::swap(start, end);
  // Angles into range by a remainder.
  const double shift = std::fmod(start, kFullTurn) - start;
  // Both angles move by the same amount, which keeps the sweep: 450 to 480 degrees becomes 90 to
  // 120.
  start += shift, end += shift;
  double cx, cy;
  Inverse(cur_x_, cur_y_, &cx, &cy);
  chord_ = n_ == 4 ? p(3) : 5;
  StartPolygon();
  ArcPoints(cx, cy, r, start, end);
  CloseSubpolygon();
  polygon_mode_ = false;
  fill_now_ = filled;
  EmitPolygons();
  fill_now_ = false;
}

// Collects characters until a line end or the terminator, then emits them as one text in a box
// turned to the DI or DR direction. A line end continues with the next line, the terminator
// finishes the label. Nothing is emitted for a piece that neither of them ends.
void HpglReader::Label() {
  double theta = std::atan2(dir_rise_, dir_run_);
  if (theta < 0) theta += kFullTurn;
  const double c = std::cos(theta), s = std::sin(theta);
  std::string text;
  while (!error_ && ReadChar()) {
    const char ch = static_cast<char>(cur_);
    if (ch != '\n' && ch != terminator_) {
      try {
        text.push_back(ch);
      } catch (const std::bad_alloc&) {
        error_ = true;
        status_ |= kStatusMemory;
      }
      continue;
    }
    // The width is reckoned from the number of characters, not from a font: four characters of
    // width 100 without extra space give 4 * 100 * 1.5 = 600.
    const double w = (1 + extra_x_) * char_w_ * static_cast<double>(text.size()) * 1.5;
    const double h = (1 + extra_y_) * char_h_ * 1.5;
    double ux, uy;
    Inverse(cur_x_, cur_y_, &ux, &uy);
    const double rel[3][2] = {{0, h}, {w, h}, {w, 0}};
    double corners[8];
    Forward(ux, uy, &corners[0], &corners[1]);
    for (int i = 0; i < 3; ++i)
      Forward(ux + rel[i][0] * c - rel[i][1] * s, uy + rel[i][0] * s + rel[i][1] * c, &corners[2 + 2 * i],
              &corners[3 + 2 * i]);
    if (ch == '\n') {
      // Mirrors the upper left corner through the origin of the box, which moves one box height
      // down, also when the label is turned. An origin at y 0 with the upper corner at 150 gives
      // -150.
      cur_x_ = 2 * corners[0] - corners[2], cur_y_ = 2 * corners[1] - corners[3];
    } else {
      // The lower right corner, so that a following label continues on the same line.
      cur_x_ = corners[6], cur_y_ = corners[7];
    }
    if (!EmitText(corners, text)) {
      error_ = true;
      status_ |= kStatusFormat;
      return;
    }
    text.clear();
    if (ch == terminator_) return;
  }
}

void HpglReader::PolylineEncoded() {
  bool base32 = false;
  if (!ReadChar()) return;
  // A leading 7 selects base 32, which needs only 7-bit characters; otherwise the numbers are in
  // base 64.
  if (cur_ == '7') {
    base32 = true;
    if (!ReadChar()) return;
  }
  // Digits start at 63 in both bases. The last digit of a number comes from a higher range of its
  // own, and that is what ends the number.
  const int lo_term = base32 ? 95 : 191, hi_term = base32 ? 126 : 254, hi_digit = base32 ? 94 : 190;
  const double base = base32 ? 32 : 64;
  double fraction_scale = 1.0;
  int32_t fraction_bits = 0;
  pen_down_ = true;
  absolute_ = false;
  // One number from the current character on; false when it is not valid.
  const auto number = [&](double* out) {
    const int a = cur_;
    if (a < 63 || eof_) return false;
    // The lowest bit of an encoded number is its sign, so the weights start at one half. In base
    // 64 the character 201 is 10 above 191 and gives 10 * 0.5 = 5.
    double weight = fraction_bits > 0 ? 0.5 * fraction_scale : 0.5;
    double sum = 0;
    while (cur_ >= 63 && cur_ <= hi_digit) {
      sum += weight * (cur_ - 63);
      weight *= base;
      if (!std::isfinite(weight) || !ReadChar()) return false;
    }
    if (cur_ < lo_term || cur_ > hi_term) return false;
    double value = (cur_ - lo_term) * weight + sum;
    ReadChar();
    if (!std::isfinite(value)) return false;
    // An even first character means that the sign bit is set. Character 202 sums to 5.5, and 0.5 -
    // 5.5 = -5 removes the bit and negates the value.
    if (a % 2 == 0) value = 0.5 * fraction_scale - value;
    *out = value;
    return true;
  };
  bool pen_up_next = false, absolute_next = false;
  while (!eof_ && !error_ && cur_ != ';') {
    if (cur_ == '<') {
      pen_up_next = true;
      ReadChar();
    } else if (cur_ == '=') {
      absolute_next = true;
      ReadChar();
    } else if (cur_ == ':') {
      ReadChar();
      double v;
      if (!number(&v)) break;
      // What was drawn so far is flushed before the pen changes, so it keeps its own pen.
      Flush();
      SelectPen(std::trunc(v));
      SetPenAttribute();
    } else if (cur_ == '>') {
      ReadChar();
      double v;
      if (!number(&v)) break;
      const double bits = std::trunc(v);
      // The limit of 1000 keeps the scale above zero, since a much higher power of one half would
      // underflow. Three bits give a scale of 0.125.
      fraction_bits = InRange(bits, 0, 1000) ? static_cast<int32_t>(bits) : (bits > 0 ? 1000 : 0);
      fraction_scale = std::pow(0.5, fraction_bits);
    } else {
      double x, y;
      if (!number(&x) || !number(&y)) {
        error_ = true;
        break;
      }
      if (pen_up_next) pen_down_ = false, Flush();
      if (absolute_next) absolute_ = true;
      PlotTo(x, y);
      // The pen-up and absolute marks hold for one pair only; after it, plotting is pen down and
      // relative again.
      pen_down_ = true, absolute_ = false;
      pen_up_next = absolute_next = false;
    }
  }
  if (error_) return;
  if (cur_ == ';') ReadChar();
}

// Types 1 and 2 share brush 1, and types 3 and 4 get a new brush on every call, named by a running
// number. Other types leave the id at 0.
void HpglReader::MakeBrush() {
  brush_id_ = 0;
  if (fill_type_ == 1 || fill_type_ == 2) {
    brush_id_ = 1;
    return;
  }
  if (fill_type_ != 3 && fill_type_ != 4) return;
  TableRecord* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
  const std::string name = "HPGL_BRUSH_" + std::to_string(brush_counter_++);
  brush_id_ = BrushStyleNew(brushes, name.c_str(), 3);
  if (hatch_spacing_ == 0) hatch_spacing_ = 100;
  // Without a line-style table the brush has no pattern line.
  if (!line_styles_) return;
  const int16_t style = LineStyleGetID(line_styles_, "CONTINUOUS");
  double items[16] = {};
  // At most eight dash items are passed on to the pattern line.
  const int32_t count = std::min<int32_t>(LineStyleGetDLItems(line_styles_, style), 8);
  if (count > 0) LineStyleGetPattern(line_styles_, style, items);
  BrushPatternRecord* line = BrushPatternNew(hatch_angle_, 0, 0, 0, hatch_spacing_, count, items);
  // If the pattern line cannot be made or added, the id returns to 0, as for a type without a
  // brush.
  if (!line || !BrushStyleAddPattern(brushes, brush_id_, line)) brush_id_ = 0;
}

}  // namespace hpgl

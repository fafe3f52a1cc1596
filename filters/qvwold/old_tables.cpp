// The 2.x conversion of tables and the drawing set-up: the unit table, the
// template graphic, the header's units and scales, the drawing set-up
// (limits, paper, unit names, scale string, grid, point size), the line
// styles of 2.x pens, the brush patterns, layers by name or number, and the
// applying of pens, brushes and layers to the pending graphics.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "old_import.h"

namespace qvwold {

// Turns the header of a 2.x drawing and its pen, brush and layer numbers into settings and styles
// of the open drawing. The constructor readies the template graphic; ConvertHeader has to accept
// the unit numbers before ApplySetUp runs, because ApplySetUp indexes this table unchecked.
// ApplyAttributes then walks the pending graphics and hands them on for pen, brush and layer, in
// that order. Line style and layer ids are found by name, created when missing and cached in the
// Import; brush styles are only looked up.
const Unit kUnits[kUnitCount] = {
    {"mm", 0.03937007874}, {"cm", 0.3937007874}, {"m", 39.37007874}, {"km", 39370.07874},
    {"in", 1},             {"ft", 12},           {"in", 1},          {"ft", 12},
    {"yd", 36},            {"mi", 63360},        {"u", 0.000039370079}, {"A", 0.00000003937},
};

namespace {

// count says how many of the eight slots in dashes are used; with 0, LineStyleOf passes a null
// dash pointer.
struct StyleRow {
  const char* name;
  int count;
  double dashes[8];
};
// The row number is the 2.x pen style, so rows cannot be moved or inserted. LineStyleOf also
// relies on row 6 being the invisible style.
const StyleRow kLineStyles[13] = {
    {"CONTINUOUS", 0, {}},
    {"CONTINUOUS", 0, {}},
    {"QVW20_2", 2, {0.1875, -0.0625}},
    {"QVW20_3", 8, {0.05, -0.05, 0.05, -0.05, 0.05, -0.05, 0.05, -0.05}},
    {"QVW20_4", 4, {0.125, -0.075, 0.0375, -0.075}},
    {"QVW20_5", 6, {0.125, -0.0375, 0.0375, -0.0375, 0.0375, -0.0375}},
    {"$INVISIBLE", 2, {-100, -100}},
    {"QVW20_7", 2, {0.375, -0.125}},
    {"QVW20_8", 8, {0.1, -0.05, 0.1, -0.05, 0.05, -0.05, 0.05, -0.05}},
    {"QVW20_9", 4, {0.1875, -0.0625, 0.0625, -0.0625}},
    {"QVW20_10", 6, {0.15, -0.05, 0.05, -0.05, 0.05, -0.05}},
    {"QVW20_11", 6, {0.15, -0.025, 0.15, -0.05, 0.025, -0.05}},
    {"QVW20_12", 8, {0.15, -0.025, 0.15, -0.025, 0.025, -0.025, 0.025, -0.025}},
};

// Indexed by the 2.x brush pattern. ApplyBrush handles 1 and 2 before it reads the table, and
// sends numbers from 50 up to 1, so the names at 1 and 2 are not looked up.
const char* const kPatterns[50] = {
    "NULL",          "Solid",        "INVISIBLE",    "Solid",        "Solid",        "Solid",
    "Solid",         "Solid",        "Solid",        "WH_HORIZONTAL", "WH_HORIZONTAL", "WH_VERTICAL",
    "WH_VERTICAL",   "WH_BDIAGONAL", "WH_BDIAGONAL", "WH_CROSS",     "WH_CROSS",     "SQUAREGRID",
    "CEILINGGRID",   "VBRICK",       "ASTERISKS",    "VBRICK",       "CEILINGGRID",  "CHECKERPLATE",
    "CONCRETE",      "EARTH",        "HERRINGBONE",  "HONEYCOMB",    "LINES",        "SOLIDFILL",
    "SQUAREGRID",    "STEEL",        "TRIANGLEGRID", "LINES",        "bp_User1",     "bp_User2",
    "bp_User3",      "bp_User4",     "bp_User5",     "bp_User6",     "bp_User7",     "bp_User8",
    "bp_User9",      "bp_User10",    "WH_BDIAGONAL", "WH_FDIAGONAL", "WH_HORIZONTAL", "WH_VERTICAL",
    "WH_CROSS",      "WH_DIAGCROSS",
};

// Paper sizes in tenths of a millimetre.
const int32_t kPaper[20][2] = {
    {2794, 2159},  {2159, 2794}, {4318, 2794}, {2794, 4318}, {5588, 4318},  {4318, 5588}, {8636, 5588},
    {5588, 8636},  {11176, 8636}, {8636, 11176}, {2970, 2100}, {2100, 2970}, {4200, 2970}, {2970, 4200},
    {5940, 4200},  {4200, 5940}, {8400, 5940}, {5940, 8400}, {11880, 8400}, {8400, 11880},
};

constexpr int32_t kDimColourLines = 6;       // $DIMCLRD
constexpr int32_t kDimColourExtension = 7;   // $DIMCLRE
// A brush style value that marks a double line whose brush has to wait; ApplyAttributes replaces
// it with 0 the first time it meets it.
constexpr int16_t kBrushHeld = -2;

}  // namespace

// The drawing is touched only when both drawing and container were given. A null app leaves the
// host callbacks as they were initialised.
Import::Import(AppRecord* app, DrawingRecord* drawing, GraphicRecord* container)
    : app_(app), drawing_(drawing), container_(container), parent_(container) {
  if (!drawing_) errors_ |= kErrorNoDrawing;
  if (!container_) errors_ |= kErrorNoRoot;
  if (app_) AppGetHostCallbacks(app_, &host_);
  if (!errors_) PrepareDrawing();
}

// Members are tested one by one because the constructor can stop before it has made them. The
// host's progress is ended even if no import was run.
Import::~Import() {
  if (host_.progress_end) host_.progress_end();
  if (progress_text_) MODLXDisposeEx(progress_text_);
  if (template_) GraphicDispose(&template_);
  if (scratch_) VertexDispose(&scratch_);
}

TableRecord* Import::Variables() const { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }

void Import::PrepareDrawing() {
  template_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!template_) {
    errors_ |= kErrorOutOfMemory;
    return;
  }
  GraphicSetScaleSystem(template_, 2);
  GraphicSetPenColor(template_, 0);
  GraphicSetPenWidth(template_, 0);
  TableRecord* styles = LineStyleGetHandle(drawing_);
  // Look up first and create only if missing, so a drawing that already has the style keeps its
  // own. Without a style table the id stays 0.
  int16_t continuous = LineStyleGetID(styles, "CONTINUOUS");
  if (!continuous && styles) continuous = LineStyleNew(styles, "CONTINUOUS", 0, 0, 0, nullptr);
  GraphicSetPenStyle(template_, continuous);
  uint16_t layer = LayerGetID(drawing_, "0");
  if (!layer) layer = LayerNew(drawing_, "0", 1, 0, 0, 0, 1, 0);
  GraphicSetLayer(template_, static_cast<int16_t>(layer));
  GraphicSetBrushStyle(template_, 0);
}

// Returns false, with nothing changed, when either unit number lies outside the unit table.
bool Import::ConvertHeader() {
  if (header_.drawing_unit >= kUnitCount || header_.paper_unit >= kUnitCount) return false;
  unit_inches_ = kUnits[header_.drawing_unit].inches;
  // The scale ApplyBrush uses when a brush carries none. Inches get 0.08333, a twelfth of the 1.0
  // that feet (5 and 7) take from the default, as do units 10 and 11.
  switch (header_.drawing_unit) {
    case 0: default_brush_scale_ = 0.003; break;
    case 1: default_brush_scale_ = 0.03; break;
    case 2: default_brush_scale_ = 0.333; break;
    case 3:
    case 9: default_brush_scale_ = 2000; break;
    case 4:
    case 6: default_brush_scale_ = 0.08333; break;
    case 8: default_brush_scale_ = 3.0; break;
    default: default_brush_scale_ = 1.0; break;
  }
  // The size of 5 points at 72 to the inch, enlarged by the drawing's scale: paper 1 to drawing 48
  // gives 48 / 72 * 5 = 3.33.
  point_size_ = header_.drawing_scale / (header_.paper_scale * 72.0) * 5.0;
  return true;
}

void Import::ApplySetUp(const SetUpData& s) {
  TableRecord* vars = Variables();
  landscape_ = false;
  if (vars && s.limits.present) {
    // The two corners may come in any order, so they are sorted into minimum and maximum after
    // conversion.
    const Pt a = Convert(s.limits.a), b = Convert(s.limits.b);
    const double xmin = std::fmin(a.x, b.x), xmax = std::fmax(a.x, b.x);
    const double ymin = std::fmin(a.y, b.y), ymax = std::fmax(a.y, b.y);
    TableSetNumericVar(vars, 20582, xmin);
    TableSetNumericVar(vars, 20583, xmax);
    TableSetNumericVar(vars, 20584, ymin);
    TableSetNumericVar(vars, 20585, ymax);
    VertexRecord* v = VertexNewEx(xmin, ymin, 0);
    if (v) {
      TableSetVertexVar(vars, 20485, v);
      VertexSet(v, xmax, ymax, 0);
      TableSetVertexVar(vars, 20486, v);
      VertexDispose(&v);
    }
    const double w = xmax - xmin, h = ymax - ymin;
    // ApplyBrush draws line hatches finer than this as solid. Limits of 1000 by 800 give 0.0005 *
    // 800 = 0.4.
    fill_threshold_ = 0.0005 * std::fmin(w, h);
    // Square limits count as portrait. The flag matters below only when the drawing's own paper
    // size is kept.
    landscape_ = w > h;
  }
  // Paper.
  int32_t width = 0, height = 0;
  if (header_.paper_index < 20) {
    width = kPaper[header_.paper_index][0];
    height = kPaper[header_.paper_index][1];
  } else if (header_.paper_index == 20) {
    // Custom sizes are in inches, and 254 tenths of a millimetre make an inch: 8.5 becomes 2159. A
    // size that is not positive, or reaches 32000, becomes 0 and so leaves the paper unset.
    const double w = header_.custom_width * 254, h = header_.custom_height * 254;
    width = w > 0 && w < 32000 ? static_cast<int32_t>(w) : 0;
    height = h > 0 && h < 32000 ? static_cast<int32_t>(h) : 0;
  } else if (DrawingGetPaperSize(drawing_, &width, &height)) {
    // For other paper numbers the drawing keeps its paper, turned to suit the limits: 2159 by 2794
    // becomes 2794 by 2159 for landscape limits.
    if ((landscape_ && height >= width) || (!landscape_ && height < width)) std::swap(width, height);
  }
  if (width && height) DrawingSetPaperSize(drawing_, width, height);
  const char* unit = kUnits[header_.drawing_unit].name;
  const char* paper = kUnits[header_.paper_unit].name;
  if (vars) {
    TableSetStringVar(vars, 20531, unit);
    TableSetStringVar(vars, 20533, unit);
    TableSetStringVar(vars, 20532, paper);
    TableSetStringVar(vars, 20534, "in");
  }
  char a[40] = {}, b[40] = {};
  DoubleToString('.', header_.paper_scale, 6, a, nullptr, 0, 1);
  DoubleToString('.', header_.drawing_scale, 6, b, nullptr, 0, 1);
  // Paper comes before drawing, in the form "1 in = 4 ft".
  const std::string scale = std::string(a) + " " + paper + " = " + b + " " + unit;
  DrawingSetScaleString(drawing_, scale.c_str());
  if (vars) {
    // The second inch and foot entries, 6 and 7, are stored as 3 and 4; other units leave the
    // variable alone.
    if (header_.drawing_unit == 6 || header_.drawing_unit == 7) TableSetIntVar(vars, 20528, header_.drawing_unit - 3);
    const Pt origin = Convert(s.origin), step = Convert(s.step);
    VertexRecord* v = VertexNewEx(origin.x, origin.y, 0);
    if (v) {
      TableSetVertexVar(vars, 20611, v);
      VertexSet(v, step.x, step.y, 0);
      TableSetVertexVar(vars, 20601, v);
      VertexDispose(&v);
    }
    TableSetIntVar(vars, 20529, header_.precision);
    TableSetIntVar(vars, 20598, header_.grid);
    // Millimetres to kilometres (0 to 3) give 2; the units after them give 1.
    TableSetIntVar(vars, 20530, header_.drawing_unit > 3 ? 1 : 2);
  }
  point_size_ = header_.drawing_scale / (header_.paper_scale * 72.0) * 5.0;
}

// Gives the drawing's id for a 2.x pen style, with numbers outside the table taken as continuous.
// A cached 0 means not yet found, so a failed creation is tried again at the next call.
int16_t Import::LineStyleOf(int32_t index) {
  if (index < 0 || index >= 13) index = 0;
  if (line_style_ids_[index]) return line_style_ids_[index];
  const StyleRow& row = kLineStyles[index];
  TableRecord* styles = LineStyleGetHandle(drawing_);
  int16_t id = LineStyleGetID(styles, row.name);
  if (!id && styles) id = LineStyleNew(styles, row.name, 0, 8, row.count, row.count ? row.dashes : nullptr);
  line_style_ids_[index] = id;
  // Refreshes the shared invisible id as well. An earlier search may have found nothing and been
  // remembered, and ApplyPen would then fail to recognise graphics drawn in the style just
  // created.
  if (index == 6) invisible_id_ = id, invisible_looked_up_ = true;
  return id;
}

// Creates the style when the drawing lacks it, whereas ApplyPen and ApplyBrush only search for it.
// Returns 0 if it can be neither found nor made.
int16_t Import::InvisibleStyle() {
  if (invisible_id_) return invisible_id_;
  TableRecord* styles = LineStyleGetHandle(drawing_);
  int16_t id = LineStyleGetID(styles, "$INVISIBLE");
  if (!id && styles) {
    const double dashes[2] = {-100, -100};
    id = LineStyleNew(styles, "$INVISIBLE", 0, 0, 2, dashes);
  }
  invisible_id_ = id;
  invisible_looked_up_ = true;
  return id;
}

// May run repeatedly over the same list: the marks in Pending let unchanged pens and layers be
// skipped. The pen goes before the brush because ApplyBrush reads the pen style for pattern 2.
void Import::ApplyAttributes() {
  for (Pending& p : pending_) {
    if (!p.graphic) continue;
    ApplyPen(p);
    // An open outline never takes a brush: it is not looked at again.
    if (p.brush >= 0 && static_cast<size_t>(p.brush) < brushes_.size() && !p.takes_no_brush) {
      GraphicRecord* g = p.graphic;
      const int32_t kind = GraphicGetKind(g);
      const BrushData& b = brushes_[static_cast<size_t>(p.brush)].brush;
      if (p.double_line) {
        const int16_t style = GraphicGetBrushStyle(g);
        // A held double line spends this pass losing its mark, and takes a brush in a later pass,
        // when its style is 0. Any other style means it is already filled and is left alone.
        if (style == kBrushHeld) GraphicSetBrushStyle(g, 0);
        else if (style == 0) ApplyBrush(g, b, true);
      } else if ((kind == GRAPHIC_KIND_VERTEX && GraphicGetClosed(g)) ||
                 (kind == GRAPHIC_KIND_ARC && ArcIsComplete(g))) {
        ApplyBrush(g, b, false);
      } else {
        p.takes_no_brush = true;
      }
    } else if (p.double_line && GraphicGetBrushStyle(p.graphic) == kBrushHeld) {
      // The hold is also released when there is no valid brush, so the marker value does not stay
      // on the graphic.
      GraphicSetBrushStyle(p.graphic, 0);
    }
    ApplyLayer(p);
  }
}

void Import::ApplyPen(Pending& p) {
  if (p.pen < 0 || static_cast<size_t>(p.pen) >= pens_.size()) return;
  const PenData& pen = pens_[static_cast<size_t>(p.pen)].pen;
  // Compares the pen's values and not its number, so a changed entry in pens_ is applied again
  // under the same number.
  if (p.pen_applied && p.last_pen.colour == pen.colour && p.last_pen.style == pen.style &&
      p.last_pen.width == pen.width)
    return;
  p.pen_applied = true;
  p.last_pen = pen;
  GraphicRecord* g = p.graphic;
  if (!invisible_looked_up_) {
    invisible_id_ = LineStyleGetID(LineStyleGetHandle(drawing_), "$INVISIBLE");
    invisible_looked_up_ = true;
  }
  const int16_t invisible = invisible_id_;
  // A graphic already drawn invisible keeps that style; giving it the pen would make it show.
  if (invisible && GraphicGetPenStyle(g) == invisible) return;
  const int16_t style = LineStyleOf(pen.style);
  // Pen widths are stored in 240ths: 24 becomes 0.1.
  const double width = pen.width == 0 ? 0.0 : pen.width / 240.0;
  // A dimension takes its colour through two properties of its regen method, one for its lines and
  // one for its extension lines, so the plain pen colour is not set.
  if (p.dimension) {
    const int32_t method = GraphicGetRegenMethod(g);
    const uint32_t colour = static_cast<uint32_t>(pen.colour);
    SetProperty(g, method, kDimColourExtension, VT_UI4, &colour);
    SetProperty(g, method, kDimColourLines, VT_UI4, &colour);
    GraphicSetPenStyle(g, style);
    GraphicSetPenWidth(g, width);
    GraphicSetScaleSystem(g, 2);
  } else {
    // One pen record for the four fields.
    GraphicSetPenAttributes(g, pen.colour, style, width, 2);
  }
}

void Import::ApplyBrush(GraphicRecord* g, const BrushData& b, bool double_line) {
  (void)double_line;
  // Unknown pattern numbers fall back to solid.
  int pattern = b.pattern >= 50 ? 1 : b.pattern;
  // With a threshold of 0.4, a line hatch of scale 0.25 turns solid. A scale of 0 does too, so it
  // does not reach the default scale below while the threshold is positive.
  if (pattern == 33 && b.scale < fill_threshold_) pattern = 1;
  if (pattern == 1) {
    GraphicSetBrushStyle(g, 1);
    GraphicSetBrushColor(g, b.colour);
    return;
  }
  if (pattern == 2) {
    if (!invisible_looked_up_) {
    invisible_id_ = LineStyleGetID(LineStyleGetHandle(drawing_), "$INVISIBLE");
    invisible_looked_up_ = true;
  }
    const int16_t invisible = invisible_id_;
    // Pattern 2 removes the brush, except on an invisible graphic that is a root or has no parent,
    // which keeps what it has.
    const bool keeps = invisible && GraphicGetPenStyle(g) == invisible &&
                       (GraphicGetKind(g) == GRAPHIC_KIND_ROOT || !GraphicGetParent(g));
    if (!keeps) GraphicSetBrushStyle(g, 0);
    return;
  }
  const int16_t id = BrushStyleGetID(BrushStyleGetHandle(drawing_), kPatterns[pattern]);
  // A pattern name the drawing does not know leaves the present brush untouched.
  if (!id) return;
  GraphicSetBrushStyle(g, id);
  GraphicSetBrushColor(g, b.colour);
  GraphicSetBrushScale(g, std::fabs(b.scale) <= 1e-7 ? default_brush_scale_ : b.scale);
  GraphicSetBrushAngle(g, b.angle);
  if (pattern == 33 && b.cross) GraphicSetHatchCross(g, 1);
}

// Gives the graphic its layer, resolving a layer number once and then answering from layer_ids_. A
// negative number leaves the template's or present layer.
void Import::ApplyLayer(Pending& p) {
  if (p.layer < 0) return;
  if (const auto known = layer_ids_.find(p.layer); known != layer_ids_.end()) {
    // The same layer again changes nothing.
    if (p.layer_applied == known->second) return;
    GraphicSetLayer(p.graphic, static_cast<int16_t>(known->second));
    p.layer_applied = known->second;
    return;
  }
  std::string name;
  for (const NamedLayer& l : layers_)
    if (l.index == p.layer) {
      name = l.name;
      break;
    }
  // A layer without a name is called by its number, so 12 becomes layer "12".
  if (name.empty()) name = std::to_string(p.layer);
  uint16_t id = LayerGetID(drawing_, name.c_str());
  if (!id) id = LayerNew(drawing_, name.c_str(), 1, 0, 0, 0, 1, 0);
  // A failure is not cached, so the next graphic on this layer tries again.
  if (!id) return;
  bool hidden = false;
  // The header holds one hidden bit per layer from byte 70, lowest bit first: layer 19 is bit 3 of
  // byte 72. Layers from 2048 up have no bit and are shown.
  if (p.layer < 2048) hidden = (header_.bytes[70 + p.layer / 8] >> (p.layer % 8)) & 1;
  LayerSetVisible(drawing_, id, hidden ? 0 : 1);
  layer_ids_[p.layer] = id;
  GraphicSetLayer(p.graphic, static_cast<int16_t>(id));
  p.layer_applied = id;
}

}  // namespace qvwold

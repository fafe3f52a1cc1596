// qvhost: the reference host program.
//
// Loads the engine library by its Windows name, as the real host does, binds
// the exports it uses by name and reports what the engine made: an
// application over the host's INI file (qvhost.ini beside the program, or
// the file named on the command line) and a drawing with its tables loaded
// from it; then it builds a small drawing (lines, a dashed polyline, a
// filled polygon on two layers), redraws it into a headless window through
// a viewport and writes the picture as a PNG file (qvhost.png in the
// current folder, or the file named as the second argument), and the same
// drawing printed as a PDF page and as a Windows metafile beside it
// (qvhost.pdf, qvhost.wmf); the drawing is also saved natively
// (qvhost.qvw, and as text, qvhost.qvx) through the engine's filters, each
// opened again into a new drawing
// and redrawn, which must give the same pixels.  The drawing also holds a
// horizontal and an aligned dimension of its lines, and a circle with a
// diameter and a radial dimension.  It also lists the regen kinds the engine bound
// and a new dimension's properties.  With `--open <drawing> [<png>]` it
// opens the file through the engine's filters instead and writes the
// picture of it, fitted to its extents; with `--open <drawing> --save
// <file> [<png>]` it also saves the opened drawing through the engine's
// filters, chosen by the file's extension; `--save <file> [<ini>]` alone
// saves the sample drawing so.  With `--tools <script> [<png>]`
// it runs a tool script (host/toolhost/script.h) and writes the drawing's
// picture after it; with `--basic <script> [<png>]` it runs a BASIC script
// (host/toolhost/basic.h) the same way.  With `--summary <drawing> [<png>]`
// it saves the sample drawing natively, stores its summary information with
// a thumbnail through the property sheet library, reads it back and draws
// the thumbnail.
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"
#include "ole/storage.h"
#include "propsheet/summary.h"
#include "automation_host.h"
#include "basic.h"
#include "script.h"
#include "win/win.h"

namespace {

template <typename F>
F Bind(HMODULE engine, const char* name) {
  auto f = reinterpret_cast<F>(GetProcAddress(engine, name));
  if (!f) {
    std::fprintf(stderr, "qvhost: the engine lacks %s\n", name);
    std::exit(2);
  }
  return f;
}

struct Engine {
  HMODULE module;
  decltype(&TableCount) count;
  decltype(&TableEntryFirst) first;
  decltype(&TableEntryNext) next;
  decltype(&TableEntryGetName) name;
  decltype(&TableEntryGetData) data;
  decltype(&DrawingGetTable) drawing_table;
  decltype(&AppGetTable) app_table;
};

std::string EntryName(const Engine& e, TableRecord* t, uint16_t id) {
  char name[256];
  e.name(t, id, name, sizeof name);
  return name;
}

// Lists a table whose data are texts.
void PrintTextTable(const Engine& e, const char* title, TableRecord* t) {
  std::printf("%s: %d\n", title, t ? e.count(t) : 0);
  uintptr_t it = 0;
  for (uint16_t id = e.first(t, &it); id; id = e.next(t, &it)) {
    const char* text = reinterpret_cast<const char*>(e.data(t, id));
    std::printf("  %4d %s = %s\n", id, EntryName(e, t, id).c_str(), text ? text : "");
  }
}

void PrintDrawing(const Engine& e, DrawingRecord* d) {
  auto layer_visible = Bind<decltype(&LayerGetVisible)>(e.module, "LayerGetVisible");
  auto layer_frozen = Bind<decltype(&LayerGetFrozen)>(e.module, "LayerGetFrozen");
  auto layer_colour = Bind<decltype(&LayerGetColor)>(e.module, "LayerGetColor");
  auto layer_type = Bind<decltype(&LayerGetType)>(e.module, "LayerGetType");
  auto layer_order = Bind<decltype(&LayerGetOrder)>(e.module, "LayerGetOrder");
  auto style_name = Bind<decltype(&LineStyleGetName)>(e.module, "LineStyleGetName");
  auto style_items = Bind<decltype(&LineStyleGetDLItems)>(e.module, "LineStyleGetDLItems");
  auto style_length = Bind<decltype(&LineStyleGetPatternLength)>(e.module, "LineStyleGetPatternLength");
  auto paper_size = Bind<decltype(&DrawingGetPaperSize)>(e.module, "DrawingGetPaperSize");

  TableRecord* styles = e.drawing_table(d, "_LineStyles_");
  std::printf("line styles: %d\n", e.count(styles));
  uintptr_t it = 0;
  for (uint16_t id = e.first(styles, &it); id; id = e.next(styles, &it))
    std::printf("  %4d %s: %u dashes, pattern length %g\n", id, EntryName(e, styles, id).c_str(),
                style_items(styles, static_cast<int16_t>(id)), style_length(styles, static_cast<int16_t>(id)));
  TableRecord* layers = e.drawing_table(d, "_Layers_");
  std::printf("layers: %d\n", e.count(layers));
  for (uint16_t id = e.first(layers, &it); id; id = e.next(layers, &it)) {
    char style[64];
    style_name(styles, static_cast<int16_t>(layer_type(d, id)), style, sizeof style);
    std::printf("  %4d layer %s: %s%s, colour %06X, line style %s, order %u\n", id,
                EntryName(e, layers, id).c_str(), layer_visible(d, id) ? "visible" : "hidden",
                layer_frozen(d, id) ? ", frozen" : "", static_cast<unsigned>(layer_colour(d, id)), style,
                layer_order(d, id));
  }
  TableRecord* brushes = e.drawing_table(d, "_BrushStyles_");
  std::printf("brush styles: %d\n", e.count(brushes));
  for (uint16_t id = e.first(brushes, &it); id; id = e.next(brushes, &it))
    std::printf("  %4d %s\n", id, EntryName(e, brushes, id).c_str());
  TableRecord* views = e.drawing_table(d, "_Views_");
  std::printf("views: %d\n", e.count(views));
  for (uint16_t id = e.first(views, &it); id; id = e.next(views, &it))
    std::printf("  %4d %s\n", id, EntryName(e, views, id).c_str());
  for (const char* suffix : {"_PropertyStyles_", "_TemplateMacros_", "_AppIDs_", "_Blocks_", "_PropertyTrees_"}) {
    TableRecord* t = e.drawing_table(d, suffix);
    std::printf("%s: %d\n", suffix, t ? e.count(t) : -1);
  }
  std::printf("drawing variables: %d\n", e.count(e.drawing_table(d, "_DrawingDefaults_")));
  int32_t w = 0, h = 0;
  paper_size(d, &w, &h);
  std::printf("sheet: %d x %d (tenths of a millimetre)\n", w, h);
}

// Lists the regen kinds the engine bound, then the properties of a new
// linear dimension by name with their values.
void PrintRegenKinds(const Engine& e, AppRecord* app, DrawingRecord* drawing) {
  auto method_name = Bind<decltype(&RegenMethodName)>(e.module, "RegenMethodName");
  auto description = Bind<decltype(&RegenMethodDescription)>(e.module, "RegenMethodDescription");
  auto base_id = Bind<decltype(&RegenMethodGetBaseID)>(e.module, "RegenMethodGetBaseID");
  auto count = Bind<decltype(&RegenMethodPropertyCount)>(e.module, "RegenMethodPropertyCount");
  auto from_name = Bind<decltype(&RegenMethodFromName)>(e.module, "RegenMethodFromName");
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(e.module, "GraphicNewEx");
  auto graphic_dispose = Bind<decltype(&GraphicDispose)>(e.module, "GraphicDispose");
  auto property_name = Bind<decltype(&GraphicPropertyName)>(e.module, "GraphicPropertyName");
  auto property_type = Bind<decltype(&GraphicPropertyType)>(e.module, "GraphicPropertyType");
  auto get_property = Bind<decltype(&GraphicGetPropertyEx)>(e.module, "GraphicGetPropertyEx");
  auto set_active = Bind<decltype(&AppSetActiveDrawing)>(e.module, "AppSetActiveDrawing");

  TableRecord* methods = e.app_table(app, "_RegenMethods_");
  std::printf("regen kinds: %d\n", methods ? e.count(methods) : 0);
  uintptr_t it = 0;
  for (uint16_t id = e.first(methods, &it); id; id = e.next(methods, &it)) {
    char name[64] = "", text[256] = "";
    method_name(app, id, name, sizeof name);
    description(app, id, text, sizeof text);
    std::printf("  %4d %s (%s): ids %d to %d\n", id, name, text, base_id(app, id) + 1,
                base_id(app, id) + count(app, id, nullptr));
  }
  const int32_t linear = from_name(app, "QVW25DimLin");
  if (!linear) return;
  set_active(app, drawing);  // the new dimension takes this drawing's settings
  GraphicRecord* dim = graphic_new(app, linear, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!dim) return;
  const int32_t base = base_id(app, linear);
  const int32_t n = count(app, linear, nullptr);
  std::printf("new linear dimension: %d properties\n", n);
  for (int32_t id = base + 1; id <= base + n; ++id) {
    char name[64] = "";
    property_name(dim, id, name, sizeof name);
    if (property_type(dim, id, 0) == VT_R8) {
      double v = 0;
      get_property(dim, id, 0, VT_R8, &v);
      std::printf("  %s = %g\n", name, v);
    } else {
      uint32_t v = 0;
      get_property(dim, id, 0, VT_UI4, &v);
      std::printf("  %s = %u\n", name, v);
    }
  }
  graphic_dispose(&dim);
  set_active(app, nullptr);
}

}  // namespace

// Walls: a closed double line with a gap cut through it, and a double line
// meeting it, its end trimmed to the cut line along the other's face.
void AddWalls(HMODULE engine, AppRecord* app, GraphicRecord* root, uint16_t layer) {
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_add = Bind<decltype(&GraphicVertexAdd)>(engine, "GraphicVertexAdd");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_property = Bind<decltype(&GraphicSetProperty)>(engine, "GraphicSetProperty");
  auto from_name = Bind<decltype(&RegenMethodFromName)>(engine, "RegenMethodFromName");
  auto base_id = Bind<decltype(&RegenMethodGetBaseID)>(engine, "RegenMethodGetBaseID");
  auto set_cut = Bind<decltype(&DoubleLineSetCutLine)>(engine, "DoubleLineSetCutLine");
  auto set_gap = Bind<decltype(&DoubleLineSetGap)>(engine, "DoubleLineSetGap");
  const int32_t kind = from_name(app, "QVW25DblLine");
  if (!kind) return;
  const int32_t base = base_id(app, kind);
  // A graphic of the kind through the points; the last vertex is answered.
  auto path = [&](GraphicRecord* g, std::initializer_list<std::pair<double, double>> pts) {
    VertexRecord* last = nullptr;
    for (const auto& p : pts) {
      VertexRecord* v = vertex_new(p.first, p.second, 0);
      last = vertex_add(g, v);
      vertex_dispose(&v);
    }
    return last;
  };
  auto wall = [&](std::initializer_list<std::pair<double, double>> pts, VertexRecord** last) {
    GraphicRecord* g = graphic_new(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    *last = path(g, pts);
    double width = 0.6;
    uint16_t caps = 1;
    set_property(g, base + 1, VT_R8, &width);
    set_property(g, base + 3, VT_UI2, &caps);
    set_property(g, base + 4, VT_UI2, &caps);
    set_layer(g, static_cast<int16_t>(layer));
    graphic_add(root, g);
    return g;
  };
  VertexRecord* end = nullptr;
  GraphicRecord* room = wall({{26, 17}, {36, 17}, {36, 26}, {26, 26}, {26, 17}}, &end);
  GraphicRecord* gap = graphic_new(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  path(gap, {{29, 16}, {31, 16}, {31, 18}, {29, 18}, {29, 16}});
  set_gap(room, gap);
  GraphicRecord* spur = wall({{33, 9}, {33, 16}}, &end);
  VertexRecord* k1 = vertex_new(32, 16.7, 0);
  VertexRecord* k2 = vertex_new(34, 16.7, 0);
  set_cut(spur, end, k1, k2);
  vertex_dispose(&k1);
  vertex_dispose(&k2);
}

// Points of the point kind above the frame: the five markers (dot, star,
// square, cross, circle) in a row.
void AddMarkers(HMODULE engine, AppRecord* app, GraphicRecord* root, uint16_t layer) {
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_add = Bind<decltype(&GraphicVertexAdd)>(engine, "GraphicVertexAdd");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_pen_color = Bind<decltype(&GraphicSetPenColor)>(engine, "GraphicSetPenColor");
  auto set_property = Bind<decltype(&GraphicSetProperty)>(engine, "GraphicSetProperty");
  auto from_name = Bind<decltype(&RegenMethodFromName)>(engine, "RegenMethodFromName");
  auto base_id = Bind<decltype(&RegenMethodGetBaseID)>(engine, "RegenMethodGetBaseID");
  const int32_t kind = from_name(app, "QVW30POINT");
  if (!kind) return;
  const int32_t base = base_id(app, kind);
  for (uint16_t type = 0; type < 5; ++type) {
    GraphicRecord* g = graphic_new(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = vertex_new(4 + 4.0 * type, 29, 0);
    vertex_add(g, v);
    vertex_dispose(&v);
    double size = 1.2;
    set_property(g, base + 1, VT_UI2, &type);
    set_property(g, base + 2, VT_R8, &size);
    set_layer(g, static_cast<int16_t>(layer));
    set_pen_color(g, RGB(0, 0, 160));
    graphic_add(root, g);
  }
}

// Dimensions of the drawing's lines: a horizontal one of the frame's bottom
// edge, below it, and an aligned one of the long diagonal line; a leader
// with a two-line note; a datum dimension of a polygon corner; the angle
// between the bottom edge and the diagonal; and a circle's diameter and
// radius.
void AddDimensions(HMODULE engine, AppRecord* app, GraphicRecord* root, uint16_t layer) {
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_add = Bind<decltype(&GraphicVertexAdd)>(engine, "GraphicVertexAdd");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_property = Bind<decltype(&GraphicSetProperty)>(engine, "GraphicSetProperty");
  auto from_name = Bind<decltype(&RegenMethodFromName)>(engine, "RegenMethodFromName");
  auto base_id = Bind<decltype(&RegenMethodGetBaseID)>(engine, "RegenMethodGetBaseID");
  const int32_t kind = from_name(app, "QVW25DimLin");
  if (!kind) return;
  const int32_t base = base_id(app, kind);
  // Vertices: the direction point, the two measured points, the line point.
  const double horizontal[4][2] = {{3, 2}, {2, 2}, {38, 2}, {20, 0.8}};
  const double aligned[4][2] = {{36, 26}, {4, 4}, {36, 26}, {37.13, 24.35}};
  for (const double(*points)[2] : {horizontal, aligned}) {
    GraphicRecord* g = graphic_new(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
      VertexRecord* v = vertex_new(points[i][0], points[i][1], 0);
      vertex_add(g, v);
      vertex_dispose(&v);
    }
    double text = 1.2, arrow = 0.6;
    uint32_t colour = RGB(160, 0, 0);
    set_property(g, base + 31, VT_R8, &text);      // $DIMTXT
    set_property(g, base + 2, VT_R8, &arrow);      // $DIMASZ
    set_property(g, base + 37, VT_UI4, &colour);   // PenColor
    set_layer(g, static_cast<int16_t>(layer));
    graphic_add(root, g);
  }
  // A leader with a two-line text (its own kind data), pointing at the
  // dashed polyline.
  auto set_kind_data = Bind<decltype(&GraphicSetKindData)>(engine, "GraphicSetKindData");
  auto heap_new = Bind<decltype(&MODLXNewEx)>(engine, "MODLXNewEx");
  auto heap_dispose = Bind<decltype(&MODLXDisposeEx)>(engine, "MODLXDisposeEx");
  auto vertex_flags = Bind<decltype(&prVertexSetFlags)>(engine, "prVertexSetFlags");
  const int32_t leader_kind = from_name(app, "QVW25DimLead");
  if (!leader_kind) return;
  const int32_t leader_base = base_id(app, leader_kind);
  GraphicRecord* leader = graphic_new(app, leader_kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // The text handle and last text position (together), the arrow tip and
  // the bend; the leader's own points are not drawn.
  const double points[4][2] = {{0, 0}, {0, 0}, {10, 26}, {13, 24.5}};
  for (const auto& p : points) {
    VertexRecord* v = vertex_new(p[0], p[1], 0);
    vertex_flags(v, 0xF2);
    vertex_add(leader, v);
    vertex_dispose(&v);
  }
  static const char kNote[] = "DASHED\r\nZIGZAG";
  void* note = heap_new(sizeof kNote);
  if (note) std::memcpy(note, kNote, sizeof kNote);
  heap_dispose(set_kind_data(leader, note, note ? static_cast<int32_t>(sizeof kNote) : 0));
  double text = 1.0, arrow = 0.6;
  uint32_t colour = RGB(160, 0, 0);
  set_property(leader, leader_base + 31, VT_R8, &text);
  set_property(leader, leader_base + 2, VT_R8, &arrow);
  set_property(leader, leader_base + 37, VT_UI4, &colour);
  set_layer(leader, static_cast<int16_t>(layer));
  graphic_add(root, leader);
  // A datum dimension: the y distance of the polygon's corner (32, 8) from
  // the frame's corner (2, 2), its leader running down more than across.
  const int32_t datum_kind = from_name(app, "QVW25DimDat");
  if (!datum_kind) return;
  const int32_t datum_base = base_id(app, datum_kind);
  GraphicRecord* datum = graphic_new(app, datum_kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const double datum_points[3][2] = {{2, 2}, {32, 8}, {35, 4}};
  for (const auto& p : datum_points) {
    VertexRecord* v = vertex_new(p[0], p[1], 0);
    vertex_flags(v, 0xF2);
    vertex_add(datum, v);
    vertex_dispose(&v);
  }
  set_property(datum, datum_base + 31, VT_R8, &text);
  set_property(datum, datum_base + 2, VT_R8, &arrow);
  set_property(datum, datum_base + 37, VT_UI4, &colour);
  set_layer(datum, static_cast<int16_t>(layer));
  graphic_add(root, datum);
  // An angular dimension between the frame's bottom edge and the long
  // diagonal line, in the two-line form: the centre (recomputed as the
  // lines' crossing), the first points of the two lines, their second
  // points, the arc point, the text handle and the last text position.
  const int32_t angular_kind = from_name(app, "QVW25DimAng");
  if (!angular_kind) return;
  const int32_t angular_base = base_id(app, angular_kind);
  GraphicRecord* angular = graphic_new(app, angular_kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const double angular_points[8][2] = {{0, 0},     {2, 2},       {4, 4},       {38, 2},
                                       {36, 26},   {14.46, 6.14}, {14.46, 6.14}, {14.46, 6.14}};
  for (const auto& p : angular_points) {
    VertexRecord* v = vertex_new(p[0], p[1], 0);
    vertex_flags(v, 0xF2);
    vertex_add(angular, v);
    vertex_dispose(&v);
  }
  set_property(angular, angular_base + 31, VT_R8, &text);
  set_property(angular, angular_base + 2, VT_R8, &arrow);
  set_property(angular, angular_base + 37, VT_UI4, &colour);
  set_layer(angular, static_cast<int16_t>(layer));
  graphic_add(root, angular);
  // A circle on the left with a diameter dimension, its text below on the
  // left, and a radial one, its text above: the centre, the circle point,
  // the leader end, the last text position and the text handle.
  auto arc_circle = Bind<decltype(&ArcSetXYR)>(engine, "ArcSetXYR");
  GraphicRecord* round = graphic_new(app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
  arc_circle(round, 6.5, 12, 0, 1.8);
  set_layer(round, static_cast<int16_t>(layer));
  graphic_add(root, round);
  const char* const circle_kinds[2] = {"QVW25DimDia", "QVW25DimRad"};
  const double leader_ends[2][2] = {{3.5, 7.5}, {4, 16.5}};
  for (int k = 0; k < 2; ++k) {
    const int32_t circle_kind = from_name(app, circle_kinds[k]);
    if (!circle_kind) return;
    const int32_t circle_base = base_id(app, circle_kind);
    GraphicRecord* g = graphic_new(app, circle_kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const double* end = leader_ends[k];
    const double circle_points[5][2] = {{6.5, 12}, {8.3, 12}, {end[0], end[1]}, {end[0], end[1]}, {end[0], end[1]}};
    for (const auto& p : circle_points) {
      VertexRecord* v = vertex_new(p[0], p[1], 0);
      vertex_flags(v, 0xF2);
      vertex_add(g, v);
      vertex_dispose(&v);
    }
    set_property(g, circle_base + 31, VT_R8, &text);
    set_property(g, circle_base + 2, VT_R8, &arrow);
    set_property(g, circle_base + 37, VT_UI4, &colour);
    set_layer(g, static_cast<int16_t>(layer));
    graphic_add(root, g);
  }
}

// A text whose frame leans: laid out upright first, its frame then sheared,
// so that the engine takes it for an oblique (mode-3) text and the text
// kind shows it through its glyph outlines.
void AddObliqueText(HMODULE engine, AppRecord* app, GraphicRecord* root, uint16_t layer) {
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto vertex_at = Bind<decltype(&GraphicVertexAt)>(engine, "GraphicVertexAt");
  auto vertex_set = Bind<decltype(&VertexSet)>(engine, "VertexSet");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_font = Bind<decltype(&GraphicSetTextFont)>(engine, "GraphicSetTextFont");
  auto set_height = Bind<decltype(&GraphicSetTextHeight)>(engine, "GraphicSetTextHeight");
  auto set_text = Bind<decltype(&TextSetVWHAEx)>(engine, "TextSetVWHAEx");
  auto set_mode = Bind<decltype(&GraphicSetTextMode)>(engine, "GraphicSetTextMode");
  auto set_flags = Bind<decltype(&GraphicSetTextFlags)>(engine, "GraphicSetTextFlags");
  auto text_update = Bind<decltype(&TextUpdate)>(engine, "TextUpdate");
  auto text_width = Bind<decltype(&TextGetW)>(engine, "TextGetW");
  auto set_dirty = Bind<decltype(&GraphicSetDirty)>(engine, "GraphicSetDirty");
  const double x = 25, y = 6, height = 2, shear = 1;
  GraphicRecord* g = graphic_new(app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  if (!g) return;
  graphic_add(root, g);
  set_font(g, "Arial");
  set_height(g, height);
  VertexRecord* ref = vertex_new(x, y, 0);
  set_text(g, ref, 0, height, 0, "Oblique", 0);
  vertex_dispose(&ref);
  set_mode(g, 1);
  text_update(g);
  const double w = text_width(g, nullptr);
  const double xs[5] = {0, shear, 0, w, w + shear}, ys[5] = {0, 0, -height, -height, 0};
  for (int i = 0; i < 5; ++i) vertex_set(vertex_at(g, i), x + xs[i], y + ys[i], 0);
  vertex_set(vertex_at(g, 5), x + shear, y, 0);
  set_mode(g, 0);
  set_flags(g, 0);
  set_layer(g, static_cast<int16_t>(layer));
  set_dirty(g, 1);
}

// Curves: an open and a closed spline, and a Bezier curve with its frame
// through its knots.
void AddCurves(HMODULE engine, AppRecord* app, GraphicRecord* root, uint16_t layer) {
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_add = Bind<decltype(&GraphicVertexAdd)>(engine, "GraphicVertexAdd");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_closed = Bind<decltype(&GraphicSetClosed)>(engine, "GraphicSetClosed");
  auto set_property = Bind<decltype(&GraphicSetProperty)>(engine, "GraphicSetProperty");
  auto from_name = Bind<decltype(&RegenMethodFromName)>(engine, "RegenMethodFromName");
  auto base_id = Bind<decltype(&RegenMethodGetBaseID)>(engine, "RegenMethodGetBaseID");
  const int32_t kind = from_name(app, "QVW30CURVE");
  if (!kind) return;
  const int32_t base = base_id(app, kind);
  auto curve = [&](std::initializer_list<std::pair<double, double>> pts, uint16_t type, uint16_t frame,
                   bool closed) {
    GraphicRecord* g = graphic_new(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (const auto& p : pts) {
      VertexRecord* v = vertex_new(p.first, p.second, 0);
      vertex_add(g, v);
      vertex_dispose(&v);
    }
    uint16_t segments = 20;
    set_property(g, base + 1, VT_UI2, &segments);
    set_property(g, base + 2, VT_UI2, &frame);
    set_property(g, base + 3, VT_UI2, &type);
    set_closed(g, closed ? 1 : 0);
    set_layer(g, static_cast<int16_t>(layer));
    graphic_add(root, g);
  };
  curve({{3, 20}, {5, 26}, {8, 21}, {11, 27}}, 0, 0, false);
  curve({{3, 4}, {7, 5}, {6, 11}, {3, 9}, {3, 4}}, 0, 0, true);
  curve({{13, 23}, {17, 27}, {21, 22}, {24, 26}}, 1, 1, false);
}

// Saves the drawing as stem.qvw or stem.qvx (the text exchange file)
// through the engine's filters, opens the file into a new drawing, redraws
// that into the window and compares its pixels with the picture already
// there.
bool SaveAndReopen(HMODULE engine, AppRecord* app, DrawingRecord* d, Viewport* view, HWND window,
                   const std::string& stem, const char* extension) {
  auto save = Bind<decltype(&GraphicFileSaveEx)>(engine, "GraphicFileSaveEx");
  auto open = Bind<decltype(&GraphicFileOpenEx)>(engine, "GraphicFileOpenEx");
  auto drawing_new = Bind<decltype(&AppDrawingNewEx)>(engine, "AppDrawingNewEx");
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto set_root = Bind<decltype(&DrawingSetGraphic)>(engine, "DrawingSetGraphic");
  auto get_root = Bind<decltype(&DrawingGetRootGraphic)>(engine, "DrawingGetRootGraphic");
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto view_drawing = Bind<decltype(&ViewportSetDrawing)>(engine, "ViewportSetDrawing");
  auto redraw = Bind<decltype(&DrawingRedraw)>(engine, "DrawingRedraw");

  const std::string file = stem + extension;
  char message[512] = {};
  if (save(get_root(d), d, app, file.c_str(), nullptr, message, sizeof message, FILTER_SELECT_BY_EXTENSION, 0) != 1) {
    std::fprintf(stderr, "qvhost: saving %s failed: %s\n", file.c_str(), message);
    return false;
  }
  HDC dc = GetDC(window);
  RECT client{};
  GetClientRect(window, &client);
  std::vector<COLORREF> before;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) before.push_back(GetPixel(dc, x, y));

  DrawingRecord* back = drawing_new(app, 0, nullptr, nullptr);
  bool ok = back != nullptr;
  if (ok) {
    set_root(back, graphic_new(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    message[0] = 0;
    ok = open(get_root(back), back, app, file.c_str(), nullptr, message, sizeof message, FILTER_SELECT_BY_EXTENSION,
              0, 0) == 1;
    if (!ok) std::fprintf(stderr, "qvhost: opening %s failed: %s\n", file.c_str(), message);
  }
  if (ok) {
    // Cleared to the window's white first, so that nothing of the first
    // picture can remain.
    PatBlt(dc, 0, 0, client.right, client.bottom, WHITENESS);
    view_drawing(view, back);
    redraw(back, view, nullptr, 1);
    size_t differ = 0, i = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) differ += GetPixel(dc, x, y) != before[i++];
    std::printf("reopened %s: %s\n", file.c_str(), differ ? "differs" : "identical picture");
    if (differ) std::fprintf(stderr, "qvhost: %zu pixels differ after reopening\n", differ);
    ok = differ == 0;
    view_drawing(view, d);
  }
  ReleaseDC(window, dc);
  if (back) drawing_dispose(&back);
  return ok;
}

// The picture: two layers, a red frame and a blue dashed zig-zag on
// "Outline", a filled green polygon on "Fill" under them, a cross-hatched
// rectangle and a hatched circle, walls and curves on "Outline", the five
// point markers above the frame, an oblique text at the bottom right; 400
// by 300 pixels over the world window (0, 0) to (40, 30).
// The sample drawing: layers, pens, a filled polygon, hatches, walls,
// markers, curves, texts and dimensions; null when the engine makes none.
DrawingRecord* MakeSampleDrawing(HMODULE engine, AppRecord* app) {
  auto drawing_new = Bind<decltype(&AppDrawingNewEx)>(engine, "AppDrawingNewEx");
  auto set_root = Bind<decltype(&DrawingSetGraphic)>(engine, "DrawingSetGraphic");
  auto get_table = Bind<decltype(&DrawingGetTable)>(engine, "DrawingGetTable");
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_add = Bind<decltype(&GraphicAdd)>(engine, "GraphicAdd");
  auto vertex_add = Bind<decltype(&GraphicVertexAdd)>(engine, "GraphicVertexAdd");
  auto set_pen = Bind<decltype(&GraphicSetPen)>(engine, "GraphicSetPen");
  auto set_brush = Bind<decltype(&GraphicSetBrush)>(engine, "GraphicSetBrush");
  auto set_layer = Bind<decltype(&GraphicSetLayer)>(engine, "GraphicSetLayer");
  auto set_closed = Bind<decltype(&GraphicSetClosed)>(engine, "GraphicSetClosed");
  auto vertex_new = Bind<decltype(&VertexNewEx)>(engine, "VertexNewEx");
  auto vertex_set = Bind<decltype(&VertexSet)>(engine, "VertexSet");
  auto vertex_flags = Bind<decltype(&prVertexSetFlags)>(engine, "prVertexSetFlags");
  auto vertex_dispose = Bind<decltype(&VertexDispose)>(engine, "VertexDispose");
  auto pen_attributes = Bind<decltype(&PenSetAttributes)>(engine, "PenSetAttributes");
  auto brush_attributes = Bind<decltype(&BrushSetAttributes)>(engine, "BrushSetAttributes");
  auto layer_new = Bind<decltype(&LayerNew)>(engine, "LayerNew");
  auto line_style_new = Bind<decltype(&LineStyleNew)>(engine, "LineStyleNew");

  DrawingRecord* d = drawing_new(app, 0, nullptr, nullptr);
  if (!d) return nullptr;
  GraphicRecord* root = graphic_new(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  set_root(d, root);
  const uint16_t fill = layer_new(d, "Fill", 1, 0, 0, RGB(0, 160, 0), 1, 1);
  const uint16_t outline = layer_new(d, "Outline", 1, 0, 0, RGB(220, 0, 0), 1, 2);
  const double dashes[] = {1.5, -0.75};
  const int16_t dashed = line_style_new(get_table(d, "_LineStyles_"), "DASHED", 0, 0, 2, dashes);

  // A graphic through the points; every vertex after the first pen-down.
  auto add = [&](std::initializer_list<std::pair<double, double>> pts, uint16_t layer,
                 uint16_t pen) {
    GraphicRecord* g = graphic_new(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = vertex_new(0, 0, 0);
    for (const auto& p : pts) {
      vertex_set(v, p.first, p.second, 0);
      vertex_add(g, v);
    }
    vertex_flags(v, 0xF3);
    vertex_dispose(&v);
    set_pen(g, pen);
    set_layer(g, static_cast<int16_t>(layer));
    graphic_add(root, g);
    return g;
  };
  float width = 0.3f, thin = 0, scale = 1;
  int32_t by_layer = MODLX_COLOR_BYLAYER, blue = RGB(0, 0, 200), dark = RGB(0, 90, 0);
  int16_t layer_style = MODLX_LINESTYLE_BYLAYER;
  uint8_t world = 0;
  const uint16_t frame_pen = pen_attributes(0, &scale, &width, &by_layer, &layer_style, &world);
  const uint16_t dash_pen = pen_attributes(0, &scale, &thin, &blue, &dashed, &world);
  const uint16_t fill_pen = pen_attributes(0, &scale, &thin, &dark, &layer_style, &world);
  GraphicRecord* polygon = add({{8, 6}, {32, 8}, {26, 24}, {12, 20}, {8, 6}}, fill, fill_pen);
  set_closed(polygon, 1);  // closed: the brush fills it
  int16_t solid = 1;
  int32_t green = RGB(120, 220, 120);
  set_brush(polygon, brush_attributes(0, nullptr, nullptr, &green, nullptr, nullptr, nullptr, &solid));
  add({{2, 2}, {38, 2}, {38, 28}, {2, 28}, {2, 2}}, outline, frame_pen);
  add({{4, 14}, {10, 26}, {16, 4}, {22, 26}, {28, 4}, {34, 26}, {37, 14}}, outline, dash_pen);
  add({{4, 4}, {36, 26}}, fill, frame_pen);
  // Hatches of the brush kind: a cross-hatched rectangle and a hatched
  // circle (a 45-degree pattern line every 0.8 units).
  auto style_new = Bind<decltype(&BrushStyleNew)>(engine, "BrushStyleNew");
  auto pattern_new = Bind<decltype(&BrushPatternNew)>(engine, "BrushPatternNew");
  auto add_pattern = Bind<decltype(&BrushStyleAddPattern)>(engine, "BrushStyleAddPattern");
  auto method_from_name = Bind<decltype(&RegenMethodFromName)>(engine, "RegenMethodFromName");
  auto arc_circle = Bind<decltype(&ArcSetXYR)>(engine, "ArcSetXYR");
  auto set_dirty = Bind<decltype(&GraphicSetDirty)>(engine, "GraphicSetDirty");
  TableRecord* brush_styles = get_table(d, "_BrushStyles_");
  const int16_t lines = style_new(brush_styles, "ANSI31", MODLX_BRUSHSTYLE_VECTOR);
  add_pattern(brush_styles, lines, pattern_new(0.785398163, 0, 0, 0, 0.8, 0, nullptr));
  const int32_t brush_kind = method_from_name(app, "QVW25Brush");
  int32_t hatch_blue = RGB(0, 0, 200);
  uint16_t cross = 1;
  GraphicRecord* crossed = add({{28, 17}, {36, 17}, {36, 24}, {28, 24}, {28, 17}}, outline, frame_pen);
  set_closed(crossed, 1);
  set_brush(crossed, brush_attributes(0, nullptr, nullptr, &hatch_blue, nullptr, nullptr, &cross, &lines));
  GraphicRecord* circle = graphic_new(app, brush_kind, GRAPHIC_KIND_ARC, nullptr, 1);
  arc_circle(circle, 32, 9, 0, 3.5);
  set_pen(circle, frame_pen);
  set_layer(circle, static_cast<int16_t>(outline));
  set_brush(circle, brush_attributes(0, nullptr, nullptr, &hatch_blue, nullptr, nullptr, nullptr, &lines));
  graphic_add(root, circle);
  for (GraphicRecord* g : {crossed, circle}) set_dirty(g, 1);
  AddWalls(engine, app, root, outline);
  AddMarkers(engine, app, root, outline);
  AddCurves(engine, app, root, outline);
  AddObliqueText(engine, app, root, outline);
  AddDimensions(engine, app, root, outline);
  return d;
}

// A plain visible popup window of its own class whose client area is the
// given size, for the pictures the host writes.
HWND PictureWindow(const char* class_name, const char* title, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = class_name;
  RegisterClass(&wc);
  return CreateWindowEx(0, class_name, title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                        nullptr);
}

bool DrawPicture(HMODULE engine, AppRecord* app, const std::string& path) {
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto root_of = Bind<decltype(&DrawingGetRootGraphic)>(engine, "DrawingGetRootGraphic");
  auto view_new = Bind<decltype(&ViewportNewEx)>(engine, "ViewportNewEx");
  auto view_dispose = Bind<decltype(&ViewportDispose)>(engine, "ViewportDispose");
  auto view_rect = Bind<decltype(&ViewportSetRect)>(engine, "ViewportSetRect");
  auto view_extents = Bind<decltype(&ViewportSetExtentsEx)>(engine, "ViewportSetExtentsEx");
  auto view_gdi = Bind<decltype(&ViewportSetGDIStuff)>(engine, "ViewportSetGDIStuff");
  auto view_drawing = Bind<decltype(&ViewportSetDrawing)>(engine, "ViewportSetDrawing");
  auto view_multi = Bind<decltype(&ViewportSetMultiView)>(engine, "ViewportSetMultiView");
  auto redraw = Bind<decltype(&DrawingRedraw)>(engine, "DrawingRedraw");
  DrawingRecord* d = MakeSampleDrawing(engine, app);
  if (!d) return false;
  GraphicRecord* root = root_of(d);

  // The picture's window: a plain popup whose client area is 400 by 300.
  HWND window = PictureWindow("QvHostPicture", "Picture", 400, 300);
  if (!window) {
    drawing_dispose(&d);
    return false;
  }
  UpdateWindow(window);
  Viewport* view = view_new();
  RECT r{0, 0, 400, 300};
  view_rect(view, &r);
  view_extents(view, 0, 0, 0, 40, 30, 0, 0);
  view_gdi(view, window, nullptr, MM_TEXT, 0);
  view_drawing(view, d);
  view_multi(view, 0);
  redraw(d, view, nullptr, 1);
  bool ok = qv::gdi::SaveWindowPng(window, path) != FALSE;
  const std::string stem = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0
                               ? path.substr(0, path.size() - 4)
                               : path;

  // The drawing saved natively, opened again into a new drawing and
  // redrawn: the picture must come back pixel for pixel.
  ok = SaveAndReopen(engine, app, d, view, window, stem, ".qvw") && ok;
  ok = SaveAndReopen(engine, app, d, view, window, stem, ".qvx") && ok;

  // The same drawing printed (a PDF page) and as a Windows metafile.
  auto draw_dc = Bind<decltype(&GraphicDrawDC)>(engine, "GraphicDrawDC");
  auto metafile = Bind<decltype(&GraphicMakeMetaFilePictDirect)>(engine, "GraphicMakeMetaFilePictDirect");
  HDC printer = CreateDCA("WINSPOOL", "PDF", (stem + ".pdf").c_str(), nullptr);
  if (printer && StartDocA(printer, nullptr) > 0 && StartPage(printer) > 0) {
    // The picture fitted into the page less a one-inch margin.
    const int dpi = GetDeviceCaps(printer, LOGPIXELSX);
    RECT page{0, 0, GetDeviceCaps(printer, HORZRES) - 2 * dpi, GetDeviceCaps(printer, VERTRES) - 2 * dpi};
    SetViewportOrgEx(printer, dpi, dpi, nullptr);
    draw_dc(root, d, 1, 1, printer, &page, nullptr, 0);
    ok = EndPage(printer) > 0 && ok;
    ok = EndDoc(printer) > 0 && ok;
  } else {
    ok = false;
  }
  if (printer) DeleteDC(printer);
  int32_t length = 0;
  if (HGLOBAL picture = metafile(root, d, 400, 300, 0, &length)) {
    // The metafile bits follow the picture's 8-byte header.
    const auto* bytes = static_cast<const char*>(GlobalLock(picture));
    std::FILE* f = std::fopen((stem + ".wmf").c_str(), "wb");
    ok = f && std::fwrite(bytes + 8, 1, static_cast<size_t>(length - 8), f) == static_cast<size_t>(length - 8) && ok;
    if (f) std::fclose(f);
    GlobalUnlock(picture);
    GlobalFree(picture);
  } else {
    ok = false;
  }
  view_dispose(&view);
  DestroyWindow(window);
  drawing_dispose(&d);
  return ok;
}

// `qvhost --save <file> [<ini>]`: the sample drawing saved through the
// engine's filters by the file's extension (the filter's options from the
// INI file, qvhost.ini beside the program when none is given).
int SaveSample(HMODULE engine, AppRecord* app, const std::string& save_path) {
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto root_of = Bind<decltype(&DrawingGetRootGraphic)>(engine, "DrawingGetRootGraphic");
  auto save_file = Bind<decltype(&GraphicFileSaveEx)>(engine, "GraphicFileSaveEx");
  DrawingRecord* d = MakeSampleDrawing(engine, app);
  if (!d) return 1;
  char message[512] = {};
  const bool saved = save_file(root_of(d), d, app, save_path.c_str(), nullptr, message, sizeof message,
                               FILTER_SELECT_BY_EXTENSION, 0) == 1;
  std::printf("%s %s%s%s\n", saved ? "saved" : "not saved", save_path.c_str(), saved ? "" : ": ", saved ? "" : message);
  drawing_dispose(&d);
  return saved ? 0 : 1;
}

// `qvhost --summary <drawing> [<png>]`: the sample drawing saved natively,
// its summary information (title, author, keywords, creation time and a
// metafile thumbnail of 400 by 300) stored into the file through the
// property sheet library, read back with GetFileSummaryInfo and the
// thumbnail drawn into a 200 by 150 window, written as the PNG
// (thumbnail.png when no path is given).  Prints what it read.
int SummarySample(HMODULE engine, AppRecord* app, const std::string& file, const std::string& png) {
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto root_of = Bind<decltype(&DrawingGetRootGraphic)>(engine, "DrawingGetRootGraphic");
  auto save_file = Bind<decltype(&GraphicFileSaveEx)>(engine, "GraphicFileSaveEx");
  auto metafile = Bind<decltype(&GraphicMakeMetaFilePictDirect)>(engine, "GraphicMakeMetaFilePictDirect");
  HMODULE sheets = LoadLibrary("ATTRSHEET40.DLL");
  if (!sheets) {
    std::fprintf(stderr, "qvhost: cannot load ATTRSHEET40.DLL\n");
    return 1;
  }
  auto create = Bind<decltype(&CreateSummaryInfo)>(sheets, "CreateSummaryInfo");
  auto fields = Bind<decltype(&SetSummaryInfoFields1)>(sheets, "SetSummaryInfoFields1");
  auto thumbnail = Bind<decltype(&SetSummaryInfoThumbnail)>(sheets, "SetSummaryInfoThumbnail");
  auto save_summary = Bind<decltype(&SaveSummaryInfo)>(sheets, "SaveSummaryInfo");
  auto file_summary = Bind<decltype(&GetFileSummaryInfo)>(sheets, "GetFileSummaryInfo");
  auto draw_thumbnail = Bind<decltype(&DrawThumbnail)>(sheets, "DrawThumbnail");

  DrawingRecord* d = MakeSampleDrawing(engine, app);
  if (!d) return 1;
  GraphicRecord* root = root_of(d);
  char message[512] = {};
  bool ok = save_file(root, d, app, file.c_str(), nullptr, message, sizeof message, FILTER_SELECT_BY_EXTENSION, 0) == 1;
  std::printf("%s %s\n", ok ? "saved" : "not saved", file.c_str());
  SummaryInfoHandle set = nullptr;
  int32_t length = 0;
  HGLOBAL picture = ok ? metafile(root, d, 400, 300, 0, &length) : nullptr;
  ok = picture && create(&set) == 0 &&
       fields(set, "Sample plan", "Walls and dimensions", "Quovalen host", "sample, plan", "Made by the reference host",
              "qvhost", "1") == 0 &&
       thumbnail(set, CF_METAFILEPICT, picture, static_cast<uint32_t>(length), 0) == 0;
  if (picture) GlobalFree(picture);
  drawing_dispose(&d);
  // The saved file opened again for writing takes the summary stream.
  IStorage* storage = nullptr;
  ok = ok && SUCCEEDED(qv::ole::OpenStorageFile(file.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &storage)) &&
       SUCCEEDED(save_summary(storage, set)) && SUCCEEDED(storage->Commit(STGC_DEFAULT));
  if (storage) storage->Release();
  qv::ole::FreeSummaryInfo(&set);
  std::printf("summary %s\n", ok ? "stored" : "not stored");
  if (!ok) return 1;

  storage = nullptr;
  const HRESULT read = file_summary(file.c_str(), &storage, &set);
  std::printf("summary read: 0x%08X\n", static_cast<unsigned>(read));
  if (FAILED(read)) return 1;
  for (auto [id, name] : {std::pair{qv::ole::kSummaryTitle, "title"}, {qv::ole::kSummaryAuthor, "author"},
                          {qv::ole::kSummaryKeywords, "keywords"}, {qv::ole::kSummaryApplication, "application"}}) {
    std::string text;
    qv::ole::GetSummaryString(set, id, &text);
    std::printf("summary %s: %s\n", name, text.c_str());
  }
  FILETIME created{};
  if (qv::ole::GetSummaryFileTime(set, qv::ole::kSummaryCreated, &created)) {
    const int64_t ticks = static_cast<int64_t>(uint64_t{created.dwHighDateTime} << 32 | created.dwLowDateTime);
    const std::time_t at = static_cast<std::time_t>(ticks / 10000000 - 11644473600);
    struct tm utc {};
    gmtime_r(&at, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
    std::printf("summary created: %s UTC\n", when);
  }
  HWND window = PictureWindow("QvHostThumbnail", "Thumbnail", 200, 150);
  qv::ole::SummaryThumbnail t;
  ok = window && qv::ole::GetSummaryThumbnail(set, &t);
  if (ok) {
    UpdateWindow(window);
    HDC dc = GetDC(window);
    const RECT r{0, 0, 200, 150};
    const int32_t drawn = draw_thumbnail(&t, dc, &r);
    ReleaseDC(window, dc);
    std::printf("thumbnail drawn: %d\n", drawn);
    ok = drawn == 1 && qv::gdi::SaveWindowPng(window, png) != FALSE;
  }
  if (window) DestroyWindow(window);
  storage->Release();
  qv::ole::FreeSummaryInfo(&set);
  std::printf("thumbnail: %s%s\n", png.c_str(), ok ? "" : " (not written)");
  return ok ? 0 : 1;
}

// `qvhost --open <drawing> [<png>]`: opens the file through the engine's
// filters into a new drawing, fits a 400 by 300 view to the drawing's
// extents and writes the picture (opened.png when no path is given); with
// a save path (`--save <file>`) the drawing is then saved through the
// engine's filters by the file's extension.
int OpenPicture(HMODULE engine, AppRecord* app, const std::string& file, const std::string& path,
                const std::string& save_path) {
  auto drawing_new = Bind<decltype(&AppDrawingNewEx)>(engine, "AppDrawingNewEx");
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto set_root = Bind<decltype(&DrawingSetGraphic)>(engine, "DrawingSetGraphic");
  auto graphic_new = Bind<decltype(&GraphicNewEx)>(engine, "GraphicNewEx");
  auto graphic_count = Bind<decltype(&GraphicCount)>(engine, "GraphicCount");
  auto open = Bind<decltype(&GraphicFileOpenEx)>(engine, "GraphicFileOpenEx");
  auto extents_new = Bind<decltype(&ExtentsNewEx)>(engine, "ExtentsNewEx");
  auto extents_dispose = Bind<decltype(&ExtentsDispose)>(engine, "ExtentsDispose");
  auto extents_of = Bind<decltype(&ExtentsRegenSelectorEx)>(engine, "ExtentsRegenSelectorEx");
  auto x1_of = Bind<decltype(&ExtentsGetX1)>(engine, "ExtentsGetX1");
  auto y1_of = Bind<decltype(&ExtentsGetY1)>(engine, "ExtentsGetY1");
  auto x2_of = Bind<decltype(&ExtentsGetX2)>(engine, "ExtentsGetX2");
  auto y2_of = Bind<decltype(&ExtentsGetY2)>(engine, "ExtentsGetY2");
  auto view_new = Bind<decltype(&ViewportNewEx)>(engine, "ViewportNewEx");
  auto view_dispose = Bind<decltype(&ViewportDispose)>(engine, "ViewportDispose");
  auto view_rect = Bind<decltype(&ViewportSetRect)>(engine, "ViewportSetRect");
  auto view_extents = Bind<decltype(&ViewportSetExtentsEx)>(engine, "ViewportSetExtentsEx");
  auto view_gdi = Bind<decltype(&ViewportSetGDIStuff)>(engine, "ViewportSetGDIStuff");
  auto view_drawing = Bind<decltype(&ViewportSetDrawing)>(engine, "ViewportSetDrawing");
  auto view_multi = Bind<decltype(&ViewportSetMultiView)>(engine, "ViewportSetMultiView");
  auto redraw = Bind<decltype(&DrawingRedraw)>(engine, "DrawingRedraw");

  DrawingRecord* d = drawing_new(app, 0, nullptr, nullptr);
  if (!d) return 1;
  GraphicRecord* root = graphic_new(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  set_root(d, root);
  char message[512] = {};
  if (!open(root, d, app, file.c_str(), nullptr, message, sizeof message, FILTER_SELECT_BY_EXTENSION, 0, 0)) {
    std::printf("not opened %s: %s\n", file.c_str(), message);
    drawing_dispose(&d);
    return 1;
  }
  if (!save_path.empty()) {
    auto save_file = Bind<decltype(&GraphicFileSaveEx)>(engine, "GraphicFileSaveEx");
    const bool saved = save_file(root, d, app, save_path.c_str(), nullptr, message, sizeof message,
                                 FILTER_SELECT_BY_EXTENSION, 0) == 1;
    std::printf("%s %s%s%s\n", saved ? "saved" : "not saved", save_path.c_str(), saved ? "" : ": ",
                saved ? "" : message);
    if (!saved) {
      drawing_dispose(&d);
      return 1;
    }
  }
  Extents* box = extents_new();
  if (box) extents_of(box, root, 1, 1);
  double x1 = box ? x1_of(box) : 0, y1 = box ? y1_of(box) : 0, x2 = box ? x2_of(box) : 1, y2 = box ? y2_of(box) : 1;
  extents_dispose(&box);
  if (!(x2 > x1) || !(y2 > y1)) {
    x2 = x1 + 1;
    y2 = y1 + 1;
  }
  HWND window = PictureWindow("QvHostOpened", "Opened", 400, 300);
  bool ok = window != nullptr;
  if (ok) {
    UpdateWindow(window);
    Viewport* view = view_new();
    RECT r{0, 0, 400, 300};
    view_rect(view, &r);
    view_extents(view, x1, y1, 0, x2, y2, 0, VIEWPORT_FIT_ASPECT | VIEWPORT_EXTENTS_MARGIN);
    view_gdi(view, window, nullptr, MM_TEXT, 0);
    view_drawing(view, d);
    view_multi(view, 0);
    redraw(d, view, nullptr, 1);
    ok = qv::gdi::SaveWindowPng(window, path) != FALSE;
    view_dispose(&view);
    DestroyWindow(window);
  }
  std::printf("opened %s: %d graphics, extents %g %g %g %g, picture %s%s\n", file.c_str(),
              graphic_count(root, 0, -1), x1, y1, x2, y2, path.c_str(), ok ? "" : " (not written)");
  drawing_dispose(&d);
  return ok ? 0 : 1;
}

// The leak checker of the sanitizer build: fontconfig keeps blocks from the
// parse of its configuration files that it never frees (inside the library,
// not reachable by its callers); the font services load it once per process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

#ifdef QVHOST_DEBUGGER
int DebuggerMain(int argc, char** argv);  // debugger_main.cpp
#endif

int main(int argc, char** argv) {
#ifdef QVHOST_DEBUGGER
  // `--debug <script>` opens the script debugger's window on the desktop.
  if (argc > 1 && std::strcmp(argv[1], "--debug") == 0) return DebuggerMain(argc, argv);
#endif
  // `--tools <script> [<png>]` drives tool plug-ins from a script instead.
  if (argc > 1 && std::strcmp(argv[1], "--tools") == 0) return qv::toolhost::ToolsMain(argc, argv);
  // `--basic <script> [<png>]` runs a BASIC script through the command library.
  if (argc > 1 && std::strcmp(argv[1], "--basic") == 0) return qv::toolhost::BasicMain(argc, argv);
  // `--automation [--host-mode] <script> [<png>]` runs an automation script.
  if (argc > 1 && std::strcmp(argv[1], "--automation") == 0) return qv::automation::AutomationMain(argc, argv);
  HMODULE engine = LoadLibrary("MODLX40.DLL");
  if (!engine) {
    std::fprintf(stderr, "qvhost: cannot load MODLX40.DLL\n");
    return 1;
  }
  char path[4096];
  GetModuleFileName(engine, path, sizeof path);
  std::printf("engine: %s\n", path);

  auto result = Bind<decltype(&MODLXResult)>(engine, "MODLXResult");
  auto str_cat = Bind<decltype(&MODLXStrCat)>(engine, "MODLXStrCat");
  auto dispose = Bind<decltype(&MODLXDisposeEx)>(engine, "MODLXDisposeEx");
  auto load_string = Bind<decltype(&MODLXLoadString)>(engine, "MODLXLoadString");

  std::printf("result code: %d\n", result(1));

  // Builds a text in a growing engine buffer, as plug-ins do.
  char start[8] = "";
  uint32_t capacity = sizeof start;
  char* owned = nullptr;
  char* text = start;
  for (const char* part : {"Quovalen ", "engine ", "string buffer"})
    text = str_cat(text, part, 0, &capacity, &owned);
  std::printf("string buffer: \"%s\" (capacity %u, engine block %s)\n", text, capacity,
              owned ? "yes" : "no");
  dispose(owned);

  char warning[512];
  int n = load_string(28744, warning, sizeof warning);
  for (int i = 0; i < n; ++i)
    if (warning[i] == '\r') warning[i] = ' ';
  std::printf("string 28744: %s\n", warning);

  Engine e{engine,
           Bind<decltype(&TableCount)>(engine, "TableCount"),
           Bind<decltype(&TableEntryFirst)>(engine, "TableEntryFirst"),
           Bind<decltype(&TableEntryNext)>(engine, "TableEntryNext"),
           Bind<decltype(&TableEntryGetName)>(engine, "TableEntryGetName"),
           Bind<decltype(&TableEntryGetData)>(engine, "TableEntryGetData"),
           Bind<decltype(&DrawingGetTable)>(engine, "DrawingGetTable"),
           Bind<decltype(&AppGetTable)>(engine, "AppGetTable")};
  auto app_new = Bind<decltype(&AppNewEx)>(engine, "AppNewEx");
  auto app_dispose = Bind<decltype(&AppDispose)>(engine, "AppDispose");
  auto drawing_new = Bind<decltype(&AppDrawingNewEx)>(engine, "AppDrawingNewEx");
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto paper_size = Bind<decltype(&PaperGetSize)>(engine, "PaperGetSize");

  // The INI file is named with its folder, so that the engine reads it and
  // writes its settings back into the same file.
  // `--open <drawing> [<png>]` opens a file and draws it instead.
  const bool open_file = argc > 2 && std::strcmp(argv[1], "--open") == 0;
  // `--save <file> [<ini>]` saves the sample drawing.
  const bool save_sample = argc > 2 && std::strcmp(argv[1], "--save") == 0;
  // `--summary <drawing> [<png>]` stores and reads its summary information.
  const bool summary = argc > 2 && std::strcmp(argv[1], "--summary") == 0;
  std::string ini;
  if (save_sample && argc > 3) {
    ini = argv[3];
  } else if (argc > 1 && !open_file && !save_sample && !summary) {
    ini = argv[1];
  } else {
    char program[4096];
    DWORD n = GetModuleFileName(nullptr, program, sizeof program);
    ini = std::string(program, n);
    ini = ini.substr(0, ini.find_last_of('/') + 1) + "qvhost.ini";
  }
  AppRecord* app = app_new(nullptr, nullptr, ini.c_str(), nullptr, "qvhost", 0, nullptr, nullptr);
  if (!app) {
    std::fprintf(stderr, "qvhost: the engine made no application\n");
    return 1;
  }
  std::printf("application over %s\n", ini.c_str());
  if (save_sample) {
    const int rc = SaveSample(engine, app, argv[2]);
    app_dispose(&app);
    return rc;
  }
  if (summary) {
    const int rc = SummarySample(engine, app, argv[2], argc > 3 ? argv[3] : "thumbnail.png");
    app_dispose(&app);
    return rc;
  }
  if (open_file) {
    // `--open <drawing> [--save <file>] [<png>]`
    std::string save_path, png = "opened.png";
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) save_path = argv[++i];
      else png = argv[i];
    }
    const int rc = OpenPicture(engine, app, argv[2], png, save_path);
    app_dispose(&app);
    return rc;
  }
  TableRecord* paper = e.app_table(app, "_Paper_");
  std::printf("paper: %d\n", e.count(paper));
  uintptr_t it = 0;
  for (uint16_t id = e.first(paper, &it); id; id = e.next(paper, &it)) {
    double w = 0, h = 0;
    paper_size(app, id, &w, &h);
    std::printf("  %4d %s: %g x %g mm\n", id, reinterpret_cast<const char*>(e.data(paper, id)), w, h);
  }
  PrintTextTable(e, "linear units", e.app_table(app, "_LUnits_"));
  PrintTextTable(e, "scale systems", e.app_table(app, "_ScaleSystems_"));

  DrawingRecord* drawing = drawing_new(app, 1, nullptr, nullptr);
  if (!drawing) {
    std::fprintf(stderr, "qvhost: the engine made no drawing from %s\n", ini.c_str());
    app_dispose(&app);
    return 1;
  }
  std::printf("drawing:\n");
  PrintDrawing(e, drawing);
  PrintRegenKinds(e, app, drawing);
  const std::string picture = argc > 2 ? argv[2] : "qvhost.png";
  const bool drawn = DrawPicture(engine, app, picture);
  std::printf("picture: %s%s\n", picture.c_str(), drawn ? "" : " (not written)");
  drawing_dispose(&drawing);
  app_dispose(&app);
  // The engine stays loaded until the process ends, as in the real host:
  // its process-wide state lives for the life of the process.
  return 0;
}

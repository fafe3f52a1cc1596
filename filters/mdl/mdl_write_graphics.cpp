// The MDL export's dispatcher and record writers: groups, polylines split
// into records of at most 201 points, curves, arcs stepped 28 times a turn,
// texts one record a line, surfaces, meshes and block insertions.
#include <cctype>
#include <cmath>
#include <cstring>

#include "filters/filter_file.h"
#include "model3d/support.h"
#include "model3d/surface.h"
#include "mdl_writer.h"

namespace mdl {

namespace {

// Writes engine graphics as MDL records. Dispatch settles the layer and colour of a graphic, then
// picks a writer by kind; graphics with children and block insertions lead back into Dispatch,
// with the outer matrix handed down. Polylines, arcs, surfaces, meshes and the lines around texts
// all pass through WritePath, which cuts them into records, while curves take WriteCurvePoints.
// The group depth and the list of active blocks are shared state that must be raised and lowered
// in pairs. A negative result stops the walk and travels up to the caller.
constexpr int32_t kMaxPolylinePoints = 201;
constexpr int32_t kMaxCurvePoints = 200;
constexpr uint32_t kCurveHandle = 0x1000;
constexpr int32_t kMaxTextLine = 32766;
constexpr double kTwoPi = 6.283185307179586;

bool Same(const MdlPoint& a, const MdlPoint& b) {
  return DoubleVsDouble(&a.x, &b.x) == 0 && DoubleVsDouble(&a.y, &b.y) == 0 && DoubleVsDouble(&a.z, &b.z) == 0;
}

// A new matrix applying `own` first, then `outer`; null when neither is.
Matrix* Combined(const Matrix* outer, const Matrix* own) {
  if (!outer && !own) return nullptr;
  return MatrixMatrixMultiplyEx(outer, own);
}

// Frees the matrix on every way out of a writer, including early error returns; copying is barred
// because two holders would dispose of the same matrix.
struct MatrixHolder {
  Matrix* m = nullptr;
  explicit MatrixHolder(Matrix* matrix) : m(matrix) {}
  ~MatrixHolder() { MatrixDispose(&m); }
  MatrixHolder(const MatrixHolder&) = delete;
  MatrixHolder& operator=(const MatrixHolder&) = delete;
};

}  // namespace

// Works on the scratch vertex, so the drawing's own vertex keeps its coordinates. The result is
// returned by value, as the next call overwrites the scratch.
MdlPoint MdlWriter::Placed(VertexRecord* v, const Matrix* m) {
  VertexSet(m_scratch, VertexGetX(v), VertexGetY(v), VertexGetZ(v));
  if (m) VertexTransform(m_scratch, m);
  return {VertexGetX(m_scratch), VertexGetY(m_scratch), VertexGetZ(m_scratch)};
}

void MdlWriter::Progress() {
  // A step is due after at least 5 percent more of the counted graphics: with 400 counted, after
  // 20. The test on m_counted also prevents a division by zero.
  if (m_counted > 0 &&
      static_cast<uint64_t>(m_written - m_last_report) * 100u / static_cast<uint32_t>(m_counted) >= 5u) {
    if (m_callbacks.progress_step) m_callbacks.progress_step(static_cast<int32_t>(m_last_report), m_progress_text.c_str());
    m_last_report = m_written;
  }
  ++m_written;
}

// Finds the header's layer record with the same name in its first 31 characters and remembers the
// index. Layer 0 and names not found both give index 0.
int32_t MdlWriter::LayerIndex(uint16_t layer) {
  if (!layer) return 0;
  auto known = m_layer_indexes.find(layer);
  if (known != m_layer_indexes.end()) return known->second;
  char name[kLayerNameChars + 1] = {};
  LayerGetName(m_drawing, layer, name, sizeof name);
  int32_t index = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* record = m_header.data() + kLayersAt + i * kLayerSize;
    if (std::strncmp(reinterpret_cast<const char*>(record), name, 31) == 0) {
      index = i;
      break;
    }
  }
  m_layer_indexes[layer] = index;
  return index;
}

// Keeps the last colour's result, so a run of graphics in one colour searches the palette once.
int32_t MdlWriter::ColourIndex(int32_t colour) {
  if (colour != m_last_colour) {
    m_last_colour = colour;
    m_last_colour_index = NearestPaletteIndex(m_header.data(), colour);
  }
  return m_last_colour_index;
}

// Byte 0 is the type, 3 the colour, 4 the layer, 5 the number of points, and the points start at
// 6; the rest stay 0. The number must fit a byte, hence the cap at 255, which the callers' smaller
// limits keep out of reach. The reader sees these positions one lower, having taken the type byte
// first.
int32_t MdlWriter::WriteRecord(uint8_t type, int32_t colour_index, int32_t layer_index,
                               const std::vector<MdlPoint>& points) {
  uint8_t bytes[1 + kPolylineHead + 255 * kPointSize] = {};
  const size_t n = points.size() > 255 ? 255 : points.size();
  bytes[0] = type;
  bytes[3] = static_cast<uint8_t>(colour_index);
  bytes[4] = static_cast<uint8_t>(layer_index);
  bytes[5] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) PutPoint(bytes + 6 + i * kPointSize, points[i]);
  return WriteBytes(bytes, 6 + n * kPointSize);
}

// At the depth limit no group is opened and the content lands in the enclosing group, because the
// reader refuses deeper nesting. The caller must pass opened on to GroupEnd, or an end byte
// without a start would close the wrong group.
int32_t MdlWriter::GroupStart(uint16_t layer, bool* opened) {
  *opened = m_group_depth < kMaxGroupDepth;
  if (!*opened) return 0;
  uint8_t bytes[1 + kGroupHead] = {};
  bytes[0] = kGroupStart;
  bytes[3] = static_cast<uint8_t>(LayerIndex(layer));
  const int32_t r = WriteBytes(bytes, sizeof bytes);
  if (r == 0) ++m_group_depth;
  return r;
}

int32_t MdlWriter::GroupEnd(bool opened) {
  if (!opened) return 0;
  --m_group_depth;
  const uint8_t end = kGroupEnd;
  return WriteBytes(&end, 1);
}

// Turns a pen path into polyline records. The first point's pen flag is not looked at, and a path
// of one point writes nothing, since a record only starts with a segment.
int32_t MdlWriter::WritePath(const std::vector<PathPoint>& path, int32_t layer, int32_t colour) {
  if (path.empty()) return 0;
  const int32_t colour_index = ColourIndex(colour);
  std::vector<MdlPoint> record;
  int32_t result = 0;
  auto end_record = [&]() {
    if (record.empty()) return 0;
    uint8_t type = kOpenPolyline;
    // Equal ends make the record a closed polyline and the repeated point is dropped, because the
    // reader adds it again. A square given as 5 points is stored with 4.
    if (record.size() > 1 && Same(record.front(), record.back())) {
      type = kClosedPolyline;
      record.pop_back();
    }
    result = WriteRecord(type, colour_index, layer, record);
    record.clear();
    return result;
  };
  for (size_t i = 1; i < path.size(); ++i) {
    // A pen-up point ends the record without being written; if the next point is pen-down, the new
    // record begins from this one.
    if (!path[i].pen_down) {
      if (end_record() < 0) return result;
      continue;
    }
    // A path of 450 pen-down points becomes records of points 0 to 200, 200 to 400 and 400 to 449.
    // The shared points keep the line unbroken.
    if (static_cast<int32_t>(record.size()) >= kMaxPolylinePoints) {
      // A full record goes on in the next from the last point written.
      if (end_record() < 0) return result;
    }
    if (record.empty()) record.push_back(path[i - 1].p);
    record.push_back(path[i].p);
  }
  end_record();
  return result;
}

// Cuts a curve into records of at most 200 points that share their end points: 450 points give 0
// to 199, 199 to 398 and 398 to 449. Equal ends are kept, as the reader tells a closed curve by
// them.
int32_t MdlWriter::WriteCurvePoints(const std::vector<MdlPoint>& points, int32_t layer, int32_t colour) {
  if (points.empty()) return 0;
  const int32_t colour_index = ColourIndex(colour);
  int32_t result = 0;
  size_t from = 0;
  for (;;) {
    const size_t to = std::min(points.size(), from + kMaxCurvePoints);
    std::vector<MdlPoint> record(points.begin() + static_cast<std::ptrdiff_t>(from),
                                 points.begin() + static_cast<std::ptrdiff_t>(to));
    result = WriteRecord(kCurve, colour_index, layer, record);
    if (result < 0 || to >= points.size()) return result;
    from = to - 1;
  }
}

// The mask chooses among the children of this graphic only; further down the mask is 1 again.
int32_t MdlWriter::DispatchChildren(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour,
                                    int32_t mask) {
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, mask); c; c = GraphicNext(g, &it, 0, mask)) {
    const int32_t r = Dispatch(c, m, layer, colour, 1);
    if (r < 0) return r;
  }
  return 0;
}

// Writes one graphic with all below it. Layer and colour are passed down so that a graphic without
// its own takes them from its group or insertion. Data graphics, viewports and OLE objects are
// passed over with 0, while an unknown kind is an error that ends the export.
int32_t MdlWriter::Dispatch(GraphicRecord* g, const Matrix* m, uint16_t inherited_layer, int32_t inherited_colour,
                            int32_t mask) {
  Progress();
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_DATA || kind == GRAPHIC_KIND_EED) return 0;
  uint16_t layer = inherited_layer;
  int32_t colour = inherited_colour;
  // A root graphic keeps the inherited layer and colour untouched.
  if (!(prGraphicGetFlags(g) & GRAPHIC_ROOT)) {
    const int16_t own = GraphicGetLayer(g);
    layer = own ? static_cast<uint16_t>(own) : m_layer0;
    // Layer 0 stands for the inherited layer, and this must be settled before the colour, since -3
    // asks for the colour of the resulting layer. A graphic on layer 0 with colour -3, inside an
    // insertion on layer 7, gets layer 7's colour.
    if (layer == m_layer0) layer = inherited_layer;
    colour = GraphicGetPenColor(g);
    if (colour == -3) {
      colour = LayerGetColor(m_drawing, layer);
      if (colour == -2) colour = inherited_colour;
    } else if (colour == -4 || colour == -2) {
      colour = inherited_colour;
    }
  }
  int32_t r = 0;
  bool opened = false;
  switch (kind) {
    case GRAPHIC_KIND_ARC:
      // An arc with children becomes a group holding the arc first and the children after it;
      // without children it is written bare.
      if (GraphicCount(g, 0, mask) > 0) {
        if ((r = GroupStart(layer, &opened)) < 0) return r;
        if ((r = WriteArc(g, m, layer, colour)) < 0) return r;
        if ((r = DispatchChildren(g, m, layer, colour, mask)) < 0) return r;
        return GroupEnd(opened) < 0 ? kWriteFailed : 0;
      }
      return WriteArc(g, m, layer, colour);
    case GRAPHIC_KIND_MESH:
      return WriteMesh(g, m, layer, colour);
    case GRAPHIC_KIND_TEXT: {
      if (GraphicGetTextMode(g) == 3) return DispatchChildren(g, m, layer, colour, 1);
      auto replaced = m_replacements.find(g);
      if (replaced != m_replacements.end()) {
        GraphicRecord* outlines = replaced->second;
        // The entry leaves the map before its graphic is written and disposed of, so the map does
        // not keep a freed pointer. A null entry makes the text write nothing.
        m_replacements.erase(replaced);
        if (outlines) r = Dispatch(outlines, m, layer, colour, 1);
        GraphicDispose(&outlines);
        return r;
      }
      return WriteText(g, m, layer, colour);
    }
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_OLE:
      return 0;
    case GRAPHIC_KIND_VERTEX: {
      if (m_curve_method && GraphicGetRegenMethod(g) == m_curve_method) {
        int16_t spline = 0;
        RegenMethodGetPropertyEx(m_app, m_curve_method, g, RegenMethodGetBaseID(m_app, m_curve_method) + 3, 0, VT_I2,
                                 &spline);
        // The reader sets this property to 1 on its curves, so an imported curve goes out as a
        // curve record again. Other values fall through to the polyline writer.
        if (spline == 1) return WriteCurve(g, m, layer, colour);
      }
      if (GraphicCount(g, 0, mask) > 0) {
        if ((r = GroupStart(layer, &opened)) < 0) return r;
        if ((r = WriteVertexGraphic(g, m, layer, colour)) < 0) return r;
        if ((r = DispatchChildren(g, m, layer, colour, mask)) < 0) return r;
        return GroupEnd(opened) < 0 ? kWriteFailed : 0;
      }
      return WriteVertexGraphic(g, m, layer, colour);
    }
    case GRAPHIC_KIND_INSERT: {
      // An insertion met while its block is being written is left out.
      uint16_t id = 0;
      // A block that contains itself, directly or through others, would otherwise recurse without
      // end.
      if (BlockOf(g, &id) && BlockActive(id)) return 0;
      if ((r = GroupStart(layer, &opened)) < 0) return r;
      if ((r = WriteInsertion(g, m, layer, colour)) < 0) return r;
      return GroupEnd(opened) < 0 ? kWriteFailed : 0;
    }
    case GRAPHIC_KIND_SURFACE:
      return WriteSurface(g, m, layer, colour);
    default:
      return kUnknownKind;
  }
}

// The graphic's own matrix is applied before the outer one. Without one of its own the outer
// matrix is used directly and nothing is allocated. A graphic with no vertices gives an empty
// path, which WritePath accepts.
int32_t MdlWriter::WriteVertexGraphic(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  MatrixHolder own(GraphicGetMatrix(g) ? Combined(m, GraphicGetMatrix(g)) : nullptr);
  const Matrix* placed = own.m ? own.m : m;
  std::vector<PathPoint> path;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    path.push_back({Placed(v, placed), (VertexGetFlags(v) & VERTEX_PEN_DOWN) != 0});
  return WritePath(path, LayerIndex(layer), colour);
}

int32_t MdlWriter::WriteCurve(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  MatrixHolder own(GraphicGetMatrix(g) ? Combined(m, GraphicGetMatrix(g)) : nullptr);
  const Matrix* placed = own.m ? own.m : m;
  std::vector<MdlPoint> points;
  uintptr_t it = 0;
  // Vertices with the kCurveHandle bit are left out, so the record holds just the remaining
  // points.
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    if (!(VertexGetFlags(v) & kCurveHandle)) points.push_back(Placed(v, placed));
  return WriteCurvePoints(points, LayerIndex(layer), colour);
}

// Turns an arc or ellipse into a polyline with z 0. ArcGetCRRSERotF is given the outer matrix, so
// the points need no further placing.
int32_t MdlWriter::WriteArc(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  ArcGeometryRecord a{};
  if (!ArcGetCRRSERotF(g, m, &a)) return kNoMemory;
  double cr = 1, sr = 0;
  if (std::fabs(a.rotation) > 1e-7) cr = std::cos(a.rotation), sr = std::sin(a.rotation);
  double start = a.start, end = a.end;
  if (a.flipped) std::swap(start, end);
  // Makes the end angle follow the start: 350 to 10 degrees becomes 350 to 370, a sweep of 20.
  // Equal angles mean a full turn.
  if (start > end || std::fabs(start - end) <= 1e-7) end += kTwoPi;
  // The factor is 28 steps divided by a full turn in radians. One radian gives 5.46, cut to 5
  // steps and 6 points; the added 1 keeps the number of steps from being 0.
  const double sweep = std::fabs(end - start) * 4.45633840657307 + 1;
  // Must precede the conversion to int32_t, which is undefined for a NaN or a value out of range.
  if (!std::isfinite(sweep) || !std::isfinite(a.major) || !std::isfinite(a.minor)) return kNoMemory;
  // An arc's description never sweeps more than a turn or two.
  const int32_t n = sweep > 1000 ? 1000 : static_cast<int32_t>(sweep);
  const double step = (end - start) / n;
  const double cs = std::cos(step), ss = std::sin(step);
  double c = std::cos(start), s = std::sin(start);
  std::vector<PathPoint> path;
  // A complete arc leaves its last point out, and a copy of the first is appended below instead. A
  // computed last point could differ by rounding, and WritePath needs equal ends to write a closed
  // polyline.
  const int32_t points = a.complete ? n : n + 1;
  for (int32_t i = 0; i < points; ++i) {
    path.push_back({{cr * a.major * c - sr * a.minor * s + a.center_x, sr * a.major * c + cr * a.minor * s + a.center_y,
                     0},
                    true});
    // Turns the cosine and sine on by one step with the addition formulas, so they are not
    // computed anew for each point. Both new values need the old c, hence next_c.
    const double next_c = c * cs - s * ss;
    s = s * cs + c * ss;
    c = next_c;
  }
  if (a.complete && !path.empty()) path.push_back(path.front());
  return WritePath(path, LayerIndex(layer), colour);
}

// Writes one record for each line of the text, with a frame before them and bars after a line
// where the style asks. The corner vertices 1 to 4 are used, so a text with fewer than 5 vertices
// is skipped.
int32_t MdlWriter::WriteText(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  if (GraphicVertexCount(g, 0, 0xFFFF) < 5) return 0;
  const int32_t colour_index = ColourIndex(colour), layer_index = LayerIndex(layer);
  MatrixHolder combined(Combined(m, GraphicGetMatrix(g)));
  const Matrix* c = combined.m;
  const MdlPoint v2 = Placed(GraphicVertexAt(g, 2), c);
  // The first call asks only for the length, the second fills the buffer; the string is then cut
  // at its first zero byte.
  const int32_t length = GraphicGetInfoString(g, nullptr, 0, nullptr);
  if (length < 0) return 0;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GraphicGetInfoString(g, text.data(), length + 1, nullptr);
  text.resize(std::strlen(text.c_str()));
  char font[256] = {};
  GraphicGetTextFont(g, font, sizeof font);
  const double height = TextGetH(g, m), angle = TextGetA(g, m), width = TextGetW(g, m);
  int32_t longest = 0;
  const int32_t n = CountTextLines(text.c_str(), &longest);
  double line = n > 0 ? height / n : 0.0;
  const double tiny = 1e-7;
  // Keeps the line height above 0, because it divides in the call of TextEngineSetup.
  if (DoubleVsDouble(&line, &tiny) < 0) line = tiny;
  if (!std::isfinite(line) || !std::isfinite(angle) || !std::isfinite(width)) return 0;
  const double up_x = line * std::sin(angle), up_y = line * std::cos(angle);
  const int16_t style = GraphicGetTextStyle(g);
  const int16_t justification = GraphicTextGetRefPointJustEx(g);
  int32_t result = 0;
  if (style & 0x1000) {
    std::vector<PathPoint> frame;
    // The ring of corners ends where it began, so WritePath stores the frame as one closed
    // polyline.
    for (int32_t i : {2, 3, 4, 1, 2}) frame.push_back({Placed(GraphicVertexAt(g, i), c), true});
    if ((result = WritePath(frame, layer_index, colour)) < 0) return result;
  }
  // Vertex 2 belongs to the last line, so the first starts n - 1 lines above it. With 3 lines of
  // height 2 at angle 0, y begins at v2.y + 4 and falls by 2 after each line.
  double x = v2.x - (n - 1) * up_x, y = v2.y + (n - 1) * up_y;
  const double z = v2.z;
  const int16_t format = n > 1 ? GraphicGetTextFormat(g) : 0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Lines are measured in drawing units whatever view was drawn last.
  TextEngineSetup(0, 0, 100.0 / line, 100.0 / line);
  const char* cursor = text.c_str();
  CString read;
  for (int32_t i = 0; i < n; ++i) {
    read.Empty();
    ReadTextLine(&cursor, read);
    std::string s(static_cast<LPCSTR>(read));
    if (s.size() > static_cast<size_t>(kMaxTextLine)) s.resize(kMaxTextLine);
    if (style & 0x40) {
      // The cast matters because toupper is undefined for the negative values a char can hold.
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    } else if (style & 0x80) {
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    double w = TextEngineWidthOf(line, angle, 0.0, 0, 0, 0, 0, font, style, s.c_str(), justification);
    if (!std::isfinite(w)) w = 0;
    double jx = 0, jy = 0;
    // Shifts a shorter line along the text direction within the full width. For width 10 and a
    // line of 6, format 2 shifts by 4, and with bit 1 set the shift is halved to 2.
    if (format & 3) {
      jx = (width - w) * ca;
      jy = (width - w) * sa;
      if (format & 1) jx /= 2, jy /= 2;
    }
    const double bx = w * ca, by = w * sa;
    const double ox = x + jx, oy = y + jy;
    std::vector<uint8_t> bytes(1 + kTextHead + s.size() + 1, 0);
    bytes[0] = kText;
    bytes[3] = static_cast<uint8_t>(colour_index);
    bytes[4] = static_cast<uint8_t>(layer_index);
    // The box starts 0.2 of a line above the line's origin, runs the measured width to P2 and
    // rises one full line to P3. PlaceText takes the 0.2 off again.
    PutPoint(bytes.data() + 5, {ox - 0.2 * up_x, oy + 0.2 * up_y, z});
    PutPoint(bytes.data() + 29, {ox + bx - 0.2 * up_x, oy + by + 0.2 * up_y, z});
    PutPoint(bytes.data() + 53, {ox + bx - 1.2 * up_x, oy + by + 1.2 * up_y, z});
    // The length includes the closing zero, which the zero-filled buffer already holds. With the
    // cut at 32766 characters it reaches at most 32767, the largest signed 16-bit value.
    PutInt16(bytes.data() + 77, static_cast<int32_t>(s.size() + 1));
    std::memcpy(bytes.data() + 1 + kTextHead, s.data(), s.size());
    if ((result = WriteBytes(bytes.data(), bytes.size())) < 0) return result;
    // Draws a bar over the width of the line, k line heights above its origin, as a polyline
    // record of its own.
    auto stroke = [&](double k) {
      const std::vector<PathPoint> bar = {{{ox - k * up_x, oy + k * up_y, z}, true},
                                          {{ox + bx - k * up_x, oy + by + k * up_y, z}, true}};
      return WritePath(bar, layer_index, colour);
    };
    if ((style & 0x4) && (result = stroke(0.45)) < 0) return result;
    if ((style & 0x100) && (result = stroke(0.1)) < 0) return result;
    x += up_x;
    y -= up_y;
  }
  return result;
}

// Writes each facet as a polyline of its own, so an edge shared by two facets is written twice.
int32_t MdlWriter::WriteSurface(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  MatrixHolder own(GraphicGetMatrix(g) ? Combined(m, GraphicGetMatrix(g)) : nullptr);
  const Matrix* placed = own.m ? own.m : m;
  const int32_t layer_index = LayerIndex(layer);
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) {
    std::vector<PathPoint> path;
    // A negative index ends a facet early: a triangle gives 3 points, the first is repeated, and
    // WritePath stores a closed polyline of 3. Indexes without a vertex are passed over.
    for (int32_t p = 0; p < 4 && FacetGetIndex(f, p) >= 0; ++p) {
      VertexRecord* v = GraphicGetVertexOfIndex(g, FacetGetIndex(f, p));
      if (!v) continue;
      path.push_back({Placed(v, placed), !path.empty()});
    }
    if (path.size() > 1) path.push_back({path.front().p, true});
    const int32_t r = WritePath(path, layer_index, colour);
    if (r < 0) return r;
  }
  return 0;
}

// Writes the grid as one polyline for each row and then one for each column, so every grid point
// is written at least twice.
int32_t MdlWriter::WriteMesh(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  const model3d::MeshGrid grid(g);
  if (grid.Empty()) return 0;
  MatrixHolder own(GraphicGetMatrix(g) ? Combined(m, GraphicGetMatrix(g)) : nullptr);
  const Matrix* placed = own.m ? own.m : m;
  std::vector<MdlPoint> ring;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    ring.push_back(Placed(v, placed));
  // A grid larger than its vertex ring has places without points: nothing
  // of it is written.
  if (ring.empty() || grid.rows * grid.columns > static_cast<int64_t>(ring.size())) return 0;
  const int32_t layer_index = LayerIndex(layer);
  // Points lie row after row: with 4 columns, column 1 of row 2 is point 1 + 4 * 2 = 9. The size
  // test above keeps this index inside the ring.
  auto at = [&](int64_t column, int64_t row) { return ring[static_cast<size_t>(column + grid.columns * row)]; };
  auto send = [&](std::vector<PathPoint>& path, bool wraps) {
    // Repeating the first point closes a wrapping line. The path is cleared afterwards because the
    // loops fill the same one again.
    if (wraps && !path.empty()) path.push_back(path.front());
    const int32_t r = WritePath(path, layer_index, colour);
    path.clear();
    return r;
  };
  std::vector<PathPoint> path;
  for (int64_t row = 0; row < grid.rows; ++row) {
    for (int64_t column = 0; column < grid.columns; ++column) path.push_back({at(column, row), true});
    const int32_t r = send(path, grid.rows_wrap);
    if (r < 0) return r;
  }
  for (int64_t column = 0; column < grid.columns; ++column) {
    for (int64_t row = 0; row < grid.rows; ++row) path.push_back({at(column, row), true});
    const int32_t r = send(path, grid.columns_wrap);
    if (r < 0) return r;
  }
  return 0;
}

// MDL output holds no block reference here: the block's graphics are written out in place for each
// insertion, inside the group Dispatch has opened.
int32_t MdlWriter::WriteInsertion(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour) {
  uint16_t id = 0;
  GraphicRecord* block = BlockOf(g, &id);
  if (!block) return kNoMemory;
  Matrix* own = InsertGetMatrix(g, block);
  if (!own) return kNoMemory;
  MatrixHolder combined(m ? Combined(m, own) : nullptr);
  const Matrix* placed = m ? combined.m : own;
  // Marks the block as being written, so that Dispatch can leave out an insertion of it met
  // further down. The mark is removed even when writing fails.
  m_active_blocks.push_back(id);
  const int32_t r = Dispatch(block, placed, layer, colour, 1);
  m_active_blocks.pop_back();
  // Must wait until Dispatch is done, since placed points at this matrix when there is no outer
  // one.
  MatrixDispose(&own);
  return r;
}

}  // namespace mdl

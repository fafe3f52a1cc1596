// The MDL import: the header by version, the object stream with its nested
// groups, the graphics of each record, and the model placed into the
// target through the chosen view.
#include "mdl_reader.h"

#include <cmath>
#include <cstring>

#include "filters/descriptor.h"
#include "filters/drawing_vars.h"
#include "filters/filter_file.h"
#include "win/resource.h"

namespace mdl {

namespace {

// Imports one MDL model file into a drawing. The constructor measures the file, starts the host's
// progress display and prepares an empty model graphic; Read then takes the header first, since
// its version, views, layers and palette steer what follows, and walks the object stream.
// ReadStream calls itself for nested groups and hands points and texts to MakePolyline and
// MakeText, which fill a graphic before giving it to its parent. Graphics gather in m_model, or
// straight in the target when m_direct holds. Place then moves them or wraps them in a model space
// block, and DisposeModel drops what is left.
constexpr double kDegree = 0.017453292519943295;
constexpr double kTiny = 1e-7;
constexpr double kFarAway = 9999999999.0;

// Groups, polylines, curves and texts made by the current read.
int32_t g_graphics_counted = 0;

// Passes its own address, so the module is looked up from a place inside this code and LoadText
// takes its strings from there.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// The zeroed buffer gives an empty string when the resource cannot be loaded; a longer text is cut
// to 127 characters.
std::string LoadText(UINT id) {
  char text[128] = {};
  LoadString(Module(), id, text, sizeof text);
  return text;
}

bool Finite(const MdlPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool Same(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }

// A rotation about y by `first` degrees followed by one about x by minus
// `second` degrees: how a view sees the model.
Matrix* ViewMatrix(const MdlView& view) {
  // MatrixRotateXEx starts from y but returns a matrix of its own, so y is disposed of whether or
  // not m was made. The caller owns m.
  Matrix* y = MatrixRotateYEx(nullptr, view.first_angle * kDegree, nullptr);
  if (!y) return nullptr;
  Matrix* m = MatrixRotateXEx(y, -view.second_angle * kDegree, nullptr);
  MatrixDispose(&y);
  return m;
}

// The point as the view sees it.
MdlPoint Seen(const MdlPoint& p, double first, double second) {
  // About y by the first angle, then about x by minus the second.
  const double a = first * kDegree, b = -second * kDegree;
  // These products must turn a point just as ViewMatrix does, or texts would be measured in
  // another view than the one shown. With the angles 90 and 0 the point (1, 0, 0) becomes (0, 0,
  // -1).
  const double x1 = p.x * std::cos(a) + p.z * std::sin(a);
  const double z1 = -p.x * std::sin(a) + p.z * std::cos(a);
  const double y2 = p.y * std::cos(b) - z1 * std::sin(b);
  const double z2 = p.y * std::sin(b) + z1 * std::cos(b);
  return {x1, y2, z2};
}

// Takes radians, unlike Seen, which takes degrees. PlaceText passes negated angles to undo the
// turn of a plane.
MdlPoint RotateZ(const MdlPoint& p, double t) {
  return {p.x * std::cos(t) - p.y * std::sin(t), p.x * std::sin(t) + p.y * std::cos(t), p.z};
}
MdlPoint RotateY(const MdlPoint& p, double t) {
  return {p.x * std::cos(t) + p.z * std::sin(t), p.y, -p.x * std::sin(t) + p.z * std::cos(t)};
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Four times a triangle's area from its sides (the product never below 0).
double AreaProduct(double a, double b, double l) {
  // Sides 3, 4 and 5 give 12 * 6 * 4 * 2 = 576 and the result 24, four times the area 6. Divided
  // by a side, the result is twice the height over that side. Rounding can push the product of a
  // flat triangle below 0, and the comparison turns NaN into 0 as well.
  const double product = (a + b + l) * (l + b - a) * (l + a - b) * (a + b - l);
  return product > 0 ? std::sqrt(product) : 0.0;
}

}  // namespace

// Finds the text's plane from the box, lays the box flat to read the angle, and takes the height
// from the width each character gets. A box (0, 0, 0), (10, 0, 0), (10, 2, 0) with 5 characters in
// an unturned view has h3 = h2 = 4, so the height is 4 / (5 * 4) * 10 * 2.35 = 4.7. The early
// returns leave made false, and MakeText then skips the text.
TextPlacement PlaceText(const MdlPoint& p1, const MdlPoint& p2, const MdlPoint& p3, int32_t characters,
                        const MdlView& view) {
  TextPlacement t;
  if (characters <= 0) return t;
  const double ux = p2.x - p1.x, uy = p2.y - p1.y, uz = p2.z - p1.z;
  const double vx = p3.x - p1.x, vy = p3.y - p1.y, vz = p3.z - p1.z;
  const double l = Length(ux, uy, uz);
  const double a = Length(vx, vy, vz);
  const double b = Length(p3.x - p2.x, p3.y - p2.y, p3.z - p2.z);
  const double k = AreaProduct(a, b, l);
  const double h3 = l != 0 ? k / l : k;
  // The cross product of two box edges is the normal of the text's plane. A box standing on the x
  // axis, (0, 0, 0), (1, 0, 0), (1, 0, 1), has the normal (0, -1, 0), hence azimuth -90 and
  // elevation 90 degrees, both kept in radians.
  const double wx = uy * vz - uz * vy, wy = uz * vx - ux * vz, wz = ux * vy - uy * vx;
  t.azimuth = (wx == 0 && wy == 0) ? 0.0 : std::atan2(wy, wx);
  const double across = std::sqrt(wx * wx + wy * wy);
  t.elevation = (across == 0 && wz == 0) ? 0.0 : std::atan2(across, wz);
  // Undoing the azimuth first and the elevation second lays the plane parallel to xy, so the angle
  // follows from x and y alone. MakeText turns the finished text back in the reverse order.
  const MdlPoint r1 = RotateY(RotateZ(p1, -t.azimuth), -t.elevation);
  const MdlPoint r2 = RotateY(RotateZ(p2, -t.azimuth), -t.elevation);
  const double dx = r2.x - r1.x, dy = r2.y - r1.y;
  t.angle = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
  // The box as the view shows it.
  const MdlPoint s1 = Seen(p1, view.first_angle, view.second_angle);
  const MdlPoint s2 = Seen(p2, view.first_angle, view.second_angle);
  const MdlPoint s3 = Seen(p3, view.first_angle, view.second_angle);
  const double sl = Length(s2.x - s1.x, s2.y - s1.y, 0);
  const double sa = Length(s3.x - s1.x, s3.y - s1.y, 0);
  const double sb = Length(s3.x - s2.x, s3.y - s2.y, 0);
  const double h2 = sl != 0 ? AreaProduct(sa, sb, sl) / sl : 0.0;
  // A box seen edge-on has no visible height to divide by, so its text is left out. The negated
  // test catches NaN too.
  if (!(h2 > kTiny && sl > kTiny)) return t;
  t.height = h3 / (characters * h2) * l * 2.35;
  if (!std::isfinite(t.height) || !std::isfinite(t.angle)) return t;
  // The reference lies 0.2 of the height below P1, at right angles to the line: height 4.7 and
  // angle 0 lower y by 0.94. The export raises P1 by the same share of its line height.
  t.reference = {r1.x + 0.2 * t.height * std::sin(t.angle), r1.y - 0.2 * t.height * std::cos(t.angle), r1.z};
  t.made = Finite(t.reference);
  return t;
}

int32_t MdlReader::GraphicsCounted() { return g_graphics_counted; }

MdlReader::MdlReader(CFile* file, AppRecord* app, GraphicRecord* target, DrawingRecord* drawing, const char* path,
                     const ImportOptions* options)
    : m_file(file), m_app(app), m_target(target), m_drawing(drawing) {
  // Must be taken before the read, because a direct read adds graphics to the target and would
  // make an empty one look filled.
  m_target_was_not_empty = target && GraphicCount(target, 0, 1) > 0;
  if (!file) {
    m_status = kStatusNoFile;
    return;
  }
  // Goes to the end to learn the size and back to the start, where ReadHeader expects the position
  // to be.
  if (FilterFileSeek(file, 0, 2) != 0) m_status |= kStatusNoMemory;
  m_file_size = FilterFileTell(file);
  if (FilterFileSeek(file, 0, 0) != 0) m_status |= kStatusNoMemory;
  AppGetHostCallbacks(app, &m_callbacks);
  m_progress_text = LoadText(8) + (path ? path : "") + "..";
  if (m_progress_text.size() > 80) m_progress_text.resize(80);
  if (m_callbacks.progress_begin) m_callbacks.progress_begin(m_file_size, m_progress_text.c_str());
  try {
    m_header.assign(kHeaderSize, 0);
  } catch (...) {
    m_status |= kStatusNoMemory;
  }
  m_options = options ? *options : ReadImportOptions(app);
  // The index addresses one of three views in the header, so any other value falls back to the
  // first.
  if (m_options.view_index < 0 || m_options.view_index > 2) m_options.view_index = 0;
  m_scratch = VertexNewEx(0, 0, 0);
  m_model = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // Whatever was made stays in the members for the destructor to release, and the status bit makes
  // Read refuse to run.
  if (!m_scratch || !m_model || !drawing) {
    m_status |= kStatusNoMemory;
    return;
  }
  GraphicAttach(m_model, drawing);
  m_curve_method = app ? RegenMethodFromName(app, "QVW30CURVE") : 0;
}

// Ends the progress display only when there was a file, matching the constructor, which returns
// before starting it otherwise.
MdlReader::~MdlReader() {
  DisposeModel();
  VertexDispose(&m_scratch);
  MatrixDispose(&m_view_matrix);
  if (m_file && m_callbacks.progress_end) m_callbacks.progress_end();
}

// Both Read and the destructor call this, so the second call relies on GraphicDispose clearing the
// pointer and on the null test.
void MdlReader::DisposeModel() {
  if (!m_model) return;
  GraphicAttach(m_model, nullptr);
  GraphicDispose(&m_model);
}

// Reads in two steps, because the first 42 bytes hold the identification and the version, and the
// version decides how many bytes follow.
int32_t MdlReader::ReadHeader() {
  uint8_t* h = m_header.data();
  if (FilterFileRead(h, 42, 1, m_file) != 1) return kReadFailed;
  char ident[kIdentSize + 1] = {};
  std::memcpy(ident, h, kIdentSize);
  if (std::strcmp(ident, kIdentification) != 0 && std::strcmp(ident, kOtherIdentification) != 0) return kReadFailed;
  m_version = GetInt16(h + kVersionAt);
  const size_t rest = static_cast<size_t>(HeaderSizeOf(m_version) - 42);
  if (FilterFileRead(h + 42, rest, 1, m_file) != 1) return kReadFailed;
  if (m_version < 150) {
    // For versions below 150 these ranges hold fixed defaults whatever the file had there. The
    // clearing must come first, since the values put at 10103 to 10127 lie inside the first range.
    std::memset(h + 10103, 0, 10303 - 10103);
    std::memset(h + 23402, 0, 23658 - 23402);
    h[10103] = 1;
    PutDouble(h + 10104, 10000.0);
    PutDouble(h + 10112, 10000.0);
    PutDouble(h + 10120, -10000.0);
    h[23658] = 1;
  }
  // The values the read and the set-up use must be numbers.
  const MdlView chosen = GetView(h, m_options.view_index);
  // A NaN or infinity here would spread through the view matrix, the scale and the grid, so the
  // import stops before any graphic is made.
  if (!Finite(chosen.centre) || !std::isfinite(chosen.first_angle) || !std::isfinite(chosen.second_angle) ||
      !std::isfinite(GetView(h, 0).zoom) || !std::isfinite(GetDouble(h + kScaleAt)) ||
      !std::isfinite(GetDouble(h + kGridStepAt)))
    return kBadRecord;
  return 0;
}

// Runs once for a reader, since the model made by the constructor is handed over or disposed of by
// the end. The extents start reversed, so the first point read replaces both bounds.
int32_t MdlReader::Read() {
  if (m_status & kStatusNoMemory) return kNoMemory;
  if (m_status & kStatusNoFile) return kNoFile;
  g_graphics_counted = 0;
  for (int i = 0; i < 3; ++i) {
    m_extents[i] = kFarAway;
    m_extents[i + 3] = -kFarAway;
  }
  int32_t result = ReadHeader();
  if (result < 0) {
    DisposeModel();
    return result;
  }
  m_view_matrix = ViewMatrix(GetView(m_header.data(), m_options.view_index));
  if (!m_view_matrix) result = kNoMemory;
  // With a target, no model space block and an unturned view there is nothing to transform
  // afterwards, so graphics go straight to the target and Place has nothing to move.
  m_direct = m_target && !m_options.model_space && m_view_matrix && MatrixIsIdentity(m_view_matrix);
  const int32_t modified = DrawingGetModified(m_drawing);
  if (result == 0) result = ReadStream(m_direct ? m_target : m_model, 0);
  if (result == 0) {
    if (!m_target_was_not_empty) SetUpDrawing();
    result = Place();
  }
  if (result < 0 && m_direct) {
    // m_created lists top-level graphics only; nested ones go with their groups. The modified
    // state saved before the stream is put back along with them.
    for (GraphicRecord* g : m_created) GraphicDispose(&g);
    DrawingSetModified(m_drawing, modified);
  }
  m_created.clear();
  DisposeModel();
  return result < 0 ? result : 0;
}

void MdlReader::ReportProgress() {
  const int32_t position = FilterFileTell(m_file);
  if (m_file_size <= 0) return;
  // Reports after at least 5 percent more of the file: with 60000 bytes, 3000 further bytes give 5
  // and 2999 give 4. The 64-bit product keeps large files from overflowing.
  if (static_cast<int64_t>(position - m_last_report) * 100 / m_file_size >= 5) {
    m_last_report = position;
    if (m_callbacks.progress_step) m_callbacks.progress_step(position, m_progress_text.c_str());
  }
}

void MdlReader::AddExtents(const MdlPoint& p) {
  const double v[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    if (v[i] < m_extents[i]) m_extents[i] = v[i];
    if (v[i] > m_extents[i + 3]) m_extents[i + 3] = v[i];
  }
}

// The buffer holds 255 points, which suffices because the caller takes count from a single byte. A
// count of 0 skips the read and leaves the list empty.
int32_t MdlReader::ReadPoints(uint8_t, int32_t count, std::vector<MdlPoint>* points) {
  uint8_t bytes[255 * kPointSize];
  if (count > 0 && FilterFileRead(bytes, static_cast<size_t>(count) * kPointSize, 1, m_file) != 1)
    return kReadFailed;
  points->resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    (*points)[static_cast<size_t>(i)] = GetPoint(bytes + i * kPointSize);
    if (!Finite((*points)[static_cast<size_t>(i)])) return kBadRecord;
  }
  return 0;
}

// Adds records to parent until an end byte, calling itself with the new graphic as parent for a
// group. Either end byte finishes the model, but the end of the model inside a group is an error.
// An unknown type stops the import, since nothing tells how many bytes to skip.
int32_t MdlReader::ReadStream(GraphicRecord* parent, int32_t depth) {
  const bool top = depth == 0;
  // Texts inside groups are measured in the main view.
  const int32_t view_index = top ? m_options.view_index : 0;
  std::vector<MdlPoint> points;
  for (;;) {
    ReportProgress();
    uint8_t type = 0;
    if (FilterFileRead(&type, 1, 1, m_file) != 1) return kReadFailed;
    switch (type) {
      case kEndOfModel:
        return top ? 0 : kEofInGroup;
      case kGroupEnd:
        // The group is complete (at the top level: the model).
        return 0;
      case kOpenPolyline:
      case kClosedPolyline:
      case kCurve: {
        uint8_t head[kPolylineHead];
        if (FilterFileRead(head, kPolylineHead, 1, m_file) != 1) return kReadFailed;
        const int32_t r = ReadPoints(type, head[4], &points);
        if (r < 0) return r;
        // Extents are kept in untransformed model coordinates; SetUpDrawing applies the view to
        // them later.
        for (const MdlPoint& p : points) AddExtents(p);
        const int32_t made = MakePolyline(parent, type, head[2], head[3], points);
        if (made < 0) return made;
        break;
      }
      case kText: {
        uint8_t head[kTextHead];
        if (FilterFileRead(head, kTextHead, 1, m_file) != 1) return kReadFailed;
        MdlPoint corners[3];
        for (int i = 0; i < 3; ++i) {
          corners[i] = GetPoint(head + 4 + i * kPointSize);
          if (!Finite(corners[i])) return kBadRecord;
        }
        const int32_t length = GetInt16(head + 76);
        std::string text;
        if (length >= 1) {
          std::vector<char> bytes(static_cast<size_t>(length));
          if (FilterFileRead(bytes.data(), static_cast<size_t>(length), 1, m_file) != 1) return kReadFailed;
          // The export's length includes a closing zero byte, which strnlen drops: a text of 3
          // letters is stored with length 4. A length below 1 leaves the text empty, and MakeText
          // then makes nothing of it.
          text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
        }
        for (const MdlPoint& p : corners) AddExtents(p);
        const int32_t made = MakeText(parent, head[2], head[3], corners, text, view_index);
        if (made < 0) return made;
        break;
      }
      case kGroupStart: {
        uint8_t head[kGroupHead];
        const int32_t size = m_version < 150 ? kGroupHeadOld : kGroupHead;
        if (FilterFileRead(head, static_cast<size_t>(size), 1, m_file) != 1) return kReadFailed;
        // Bounds the recursion before the group is made. The export stops opening groups at the
        // same depth.
        if (depth + 1 > kMaxGroupDepth) return kBadRecord;
        // The group joins its parent before its content is read, so a failure further in still
        // leaves it where Read's clean-up finds it.
        GraphicRecord* group = NewGraphic(parent, GRAPHIC_KIND_VERTEX, head[2], 0, false);
        if (!group) return kNoMemory;
        const int32_t r = ReadStream(group, depth + 1);
        if (r < 0) return r;
        break;
      }
      default:
        return kBadRecord;
    }
  }
}

// Resolves an MDL layer once and remembers the result for later records. A nameless layer 5
// becomes LayerMDL_5. A drawing layer that already has the name is used with its visibility
// unchanged; only a new one is hidden when byte 31 of the record is 0.
uint16_t MdlReader::LayerOf(uint8_t index) {
  if (m_layer_known[index]) return m_layers[index];
  const uint8_t* record = m_header.data() + kLayersAt + index * kLayerSize;
  char name[32] = {};
  std::memcpy(name, record, 31);
  if (!name[0]) std::snprintf(name, sizeof name, "LayerMDL_%d", index);
  uint16_t id = LayerGetID(m_drawing, name);
  if (!id) {
    id = LayerNew(m_drawing, name, 1, 0, 0, -2, 0, 0);
    if (id && record[31] == 0) LayerSetVisible(m_drawing, id, 0);
  }
  m_layers[index] = id;
  m_layer_known[index] = true;
  return id;
}

// Uses the first three bytes of a four-byte entry, lowest first: 255, 128, 0 give 0x0080FF.
int32_t MdlReader::ColourOf(uint8_t index) const {
  const uint8_t* p = m_header.data() + kPaletteAt + 4 * index;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// With a null parent the caller owns the graphic and must adopt or dispose of it, which keeps
// half-filled polylines out of the tree. Layer comes before colour here but after it in
// MakePolyline and MakeText; both are bytes, so a swap compiles silently.
GraphicRecord* MdlReader::NewGraphic(GraphicRecord* parent, int32_t kind, uint8_t layer, uint8_t colour,
                                     bool coloured) {
  GraphicRecord* g = GraphicNewEx(m_app, 0xFFFF, kind, nullptr, 1);
  if (!g) return nullptr;
  GraphicSetLayer(g, static_cast<int16_t>(LayerOf(layer)));
  if (coloured) GraphicSetPenColor(g, ColourOf(colour));
  if (parent) Adopt(parent, g);
  ++g_graphics_counted;
  return g;
}

void MdlReader::Adopt(GraphicRecord* parent, GraphicRecord* g) {
  GraphicAdd(parent, g);
  // What goes straight into the target is kept for a failure.
  if (m_direct && parent == m_target) m_created.push_back(g);
}

int32_t MdlReader::MakePolyline(GraphicRecord* parent, uint8_t type, uint8_t colour, uint8_t layer,
                                const std::vector<MdlPoint>& points) {
  GraphicRecord* g = NewGraphic(nullptr, GRAPHIC_KIND_VERTEX, layer, colour, true);
  if (!g) return kNoMemory;
  for (const MdlPoint& p : points) {
    VertexSet(m_scratch, p.x, p.y, p.z);
    if (!GraphicVertexAdd(g, m_scratch)) {
      GraphicDispose(&g);
      return kNoMemory;
    }
  }
  bool closed = false;
  // The file omits the repeated first point of a closed polyline, so it is added here: three
  // stored points make four vertices.
  if (type == kClosedPolyline && !points.empty()) {
    VertexSet(m_scratch, points[0].x, points[0].y, points[0].z);
    if (!GraphicVertexAdd(g, m_scratch)) {
      GraphicDispose(&g);
      return kNoMemory;
    }
    closed = true;
  } else if (type == kCurve && !points.empty()) {
    // A curve does carry its closing point in the file, so equal ends mark it closed and no vertex
    // is added.
    const MdlPoint& a = points.front();
    const MdlPoint& b = points.back();
    closed = Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
  }
  if (closed) GraphicSetClosed(g, 1);
  if (type == kCurve && m_curve_method) {
    GraphicAttach(g, m_drawing);
    GraphicSetRegenMethod(g, m_curve_method);
    int16_t spline = 1;
    // The export reads this same property and writes a curve record when it is 1. Without the
    // method the points stay an ordinary polyline.
    RegenMethodSetProperty(m_app, m_curve_method, g, RegenMethodGetBaseID(m_app, m_curve_method) + 3, VT_I2,
                           &spline);
    GraphicSetDirty(g, 1);
    GraphicSetExtentsDirty(g, 1);
  }
  Adopt(parent, g);
  return 0;
}

int32_t MdlReader::MakeText(GraphicRecord* parent, uint8_t colour, uint8_t layer, const MdlPoint* corners,
                            const std::string& text, int32_t view_index) {
  const TextPlacement t = PlaceText(corners[0], corners[1], corners[2], static_cast<int32_t>(text.size()),
                                    GetView(m_header.data(), view_index));
  if (!t.made) return 0;
  GraphicRecord* g = NewGraphic(nullptr, GRAPHIC_KIND_TEXT, layer, colour, true);
  if (!g) return kNoMemory;
  GraphicSetScaleSystem(g, 0);
  GraphicSetTextStyle(g, 0);
  VertexSet(m_scratch, t.reference.x, t.reference.y, t.reference.z);
  TextSetVWHAEx(g, m_scratch, 0, 0.95 * t.height, t.angle, text.c_str(), 8);
  TextExternalJustify(g, 8);
  Adopt(parent, g);
  if (t.elevation != 0 || t.azimuth != 0) {
    // Elevation about y, then azimuth about z, brings the flat text into its plane, the reverse of
    // PlaceText's order. The text already has its parent, so a failure here needs no disposal.
    Matrix* y = MatrixRotateYEx(nullptr, t.elevation, nullptr);
    Matrix* m = y ? MatrixRotateZEx(y, t.azimuth, nullptr) : nullptr;
    MatrixDispose(&y);
    if (!m) return kNoMemory;
    GraphicTransform(g, m, 0, 0);
    MatrixDispose(&m);
  }
  return 0;
}

// Called only when the target held nothing, as it overwrites the viewport, scale, limits, grid and
// paper size. It needs the extents of the whole stream and therefore runs after it.
void MdlReader::SetUpDrawing() {
  const uint8_t* h = m_header.data();
  double x1 = kFarAway, y1 = kFarAway, x2 = -kFarAway, y2 = -kFarAway;
  // Once turned, the box can have its extremes at any corner, so all eight are tried. Bits 0, 1
  // and 2 pick the upper x, y and z: corner 5 has upper x, lower y and upper z.
  for (int corner = 0; corner < 8; ++corner) {
    VertexSet(m_scratch, m_extents[(corner & 1) ? 3 : 0], m_extents[(corner & 2) ? 4 : 1],
              m_extents[(corner & 4) ? 5 : 2]);
    VertexTransform(m_scratch, m_view_matrix);
    const double x = VertexGetX(m_scratch), y = VertexGetY(m_scratch);
    if (x < x1) x1 = x;
    if (x > x2) x2 = x;
    if (y < y1) y1 = y;
    if (y > y2) y2 = y;
  }
  TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  qv::filters::SetViewportVars(vars, x1, y1, x2, y2, false);
  const bool landscape = (x2 - x1) >= (y2 - y1);
  const int32_t width = landscape ? 2794 : 2159, height = landscape ? 2159 : 2794;
  double scale = GetView(h, 0).zoom * GetDouble(h + kScaleAt) * ImportScreenFactor(ScreenHeight()) * 0.1;
  // Zero, negative and NaN scales all fail this test and become 1, which the divisions below
  // depend on.
  if (!(scale > kTiny)) scale = 1.0;
  DrawingSetScale(m_drawing, scale);
  const MdlView chosen = GetView(h, m_options.view_index);
  VertexSet(m_scratch, chosen.centre.x, chosen.centre.y, chosen.centre.z);
  VertexTransform(m_scratch, m_view_matrix);
  const double cx = VertexGetX(m_scratch), cy = VertexGetY(m_scratch);
  // Half the sheet on either side of the view's centre: a landscape sheet at scale 1 reaches 2794
  // / 508 = 5.5 sideways and 2159 / 508 = 4.25 up and down.
  const double dx = width / (508.0 * scale), dy = height / (508.0 * scale);
  VertexRecord* lo = VertexNewEx(cx - dx, cy - dy, 0);
  VertexRecord* hi = VertexNewEx(cx + dx, cy + dy, 0);
  if (lo && hi) {
    TableSetVertexVarEx(vars, "$LIMMIN", lo);
    TableSetVertexVarEx(vars, "$LIMMAX", hi);
  }
  double step = GetDouble(h + kGridStepAt);
  if (step == 0) step = 0.5;
  VertexSet(lo, 0, 0, 0);
  VertexSet(hi, step, step, 0);
  if (lo && hi) {
    TableSetVertexVarEx(vars, "$GRIDORTHOORIGIN", lo);
    TableSetVertexVarEx(vars, "$GRIDORTHOSTEP", hi);
  }
  VertexDispose(&lo);
  VertexDispose(&hi);
  DrawingSetPaperSize(m_drawing, width, height);
}

int32_t MdlReader::Place() {
  TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  if (!m_options.model_space) {
    const int32_t r = m_direct ? 0 : MoveIntoTarget(m_model);
    if (r < 0) return r;
    TableSetIntVarEx(vars, "$TILEMODE", 1);
    return 0;
  }
  TableRecord* blocks = BlocksFromDrawing(m_drawing);
  if (!blocks) return kNoMemory;
  // Made before any block is changed, so running out of memory here leaves the block table as it
  // was.
  GraphicRecord* insertion = GraphicNewEx(m_app, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  if (!insertion) return kNoMemory;
  uint16_t id = BlocksFindBlock(blocks, "$MODEL_SPACE");
  GraphicRecord* existing = id ? BlockGetGraphic(blocks, id) : nullptr;
  if (existing) {
    // An existing model space keeps what it holds and takes the model's
    // graphics after it.
    for (;;) {
      // The search starts afresh each round, because the child it finds is then taken out of the
      // model.
      uintptr_t it = 0;
      GraphicRecord* child = GraphicFirst(m_model, &it, 0, -1);
      if (!child) break;
      GraphicDelete(m_model, child);
      GraphicAdd(existing, child);
    }
  } else {
    GraphicAttach(m_model, nullptr);
    id = BlocksAddBlock(blocks, "$MODEL_SPACE", m_model);
    if (!id) {
      GraphicDispose(&insertion);
      return kNoMemory;
    }
    // The block table now holds the model, so the member is cleared to keep DisposeModel off it.
    // When adding the block fails, the member stays set and Read disposes of the model.
    m_model = nullptr;
  }
  InsertSetData(insertion, blocks, id, m_view_matrix);
  InsertSetFlags(insertion, INSERT_VIEW);
  GraphicAdd(m_target, insertion);
  TableSetIntVarEx(vars, "$TILEMODE", 0);
  return 0;
}

int32_t MdlReader::MoveIntoTarget(GraphicRecord* from) {
  const std::string text = LoadText(9) + "..";
  const bool transform = m_view_matrix && !MatrixIsIdentity(m_view_matrix);
  const int32_t counted = g_graphics_counted > 0 ? g_graphics_counted : 1;
  std::vector<GraphicRecord*> children;
  uintptr_t it = 0;
  // The children are listed first because the loop below removes them from the graphic being
  // walked.
  for (GraphicRecord* c = GraphicFirst(from, &it, 0, -1); c; c = GraphicNext(from, &it, 0, -1)) children.push_back(c);
  int32_t moved = 0, reported = 0;
  for (GraphicRecord* child : children) {
    // Reports at steps of over 4 percent: with 200 graphics counted, after every 10 moved. Nested
    // graphics are in the count but are not moved singly, so the last steps may not come.
    if (static_cast<int64_t>(moved - reported) * 100 / counted > 4) {
      reported = moved;
      if (m_callbacks.progress_step) m_callbacks.progress_step(m_file_size / counted * moved, text.c_str());
    }
    GraphicDelete(from, child);
    // The regeneration method is off while the child is copied and changes parent, and is put back
    // once it is in the target. The child is then marked dirty.
    const int32_t method = GraphicGetRegenMethod(child);
    if (method) GraphicSetRegenMethod(child, 0);
    if (transform) {
      GraphicRecord* copy = GraphicCopyEx(child, m_view_matrix, 0, 7);
      GraphicDispose(&child);
      if (!copy) return kNoMemory;
      child = copy;
    }
    GraphicAdd(m_target, child);
    if (method) GraphicSetRegenMethod(child, method);
    if (method || transform) GraphicSetDirty(child, 1);
    ++moved;
  }
  return 0;
}

}  // namespace mdl

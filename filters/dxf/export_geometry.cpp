// The export builder's records: points, lines, solids and 3D faces from
// the current run of vertices; arcs, circles and ellipses (an ellipse as a
// circle in the tilted plane that projects onto it); polylines, meshes and
// polyface meshes with their vertices and faces; block insertions; texts as
// one fitted TEXT per line or 252-character piece with their strike lines
// and boxes; the contents of unblocked insertions and exploded texts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dxf_objects.h"
#include "export_builder.h"
#include "model3d/support.h"

namespace dxf {

namespace {

// Turns the graphic in current_ into DXF record bodies. FillRecord switches on the record kind,
// fills the body, then adds extended data and common properties. Points come through RunPoint,
// which indexes vertices_ and applies the walk's matrix. Polylines and texts keep state between
// calls: FillPolyline must run before FillVertex and FillFace, which hand out one item per call
// until they return false, and FillText writes one piece per call while text_active_ is set.
// Strike lines and boxes are queued in auxiliary_ as graphics of their own.
constexpr double kSmall = 1e-7;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// 1/64, the limit in the DXF arbitrary axis algorithm that decides whether a normal counts as
// close to the world Z axis.
constexpr double kAxisLimit = 0.015625;
// Leaves room for the three characters of "%%u", which are added after the split: 252 + 3 = 255.
constexpr size_t kPiece = 252;

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Normalised(Vec a) {
  const double l = Length(a);
  return l > 0 ? a * (1 / l) : Vec{0, 0, 0};
}

// Clears rounding noise around zero, and turns -0.0 into 0.0 as well.
double Snap(double v) { return std::fabs(v) <= kSmall ? 0.0 : v; }
DxfPoint3 Snap(DxfPoint3 p) { return {Snap(p.x), Snap(p.y), Snap(p.z)}; }
double SnapOne(double v) { return std::fabs(v - 1) <= 2e-7 ? 1.0 : Snap(v); }

// The x axis of an object coordinate system by the arbitrary-axis rule.
Vec ArbitraryX(Vec n) {
  // Away from Z the axis is world Z cross n; near Z that product would almost vanish, so world Y
  // cross n is used. For n = (0,0,1) the result is (1,0,0).
  if (std::fabs(n.x) >= kAxisLimit || std::fabs(n.y) >= kAxisLimit) return Normalised({-n.y, n.x, 0});
  return Normalised({n.z, 0, -n.x});
}

void SetExtrusion(DxfEntityHead* head, Vec n) {
  head->extrusion = {Snap(n.x), Snap(n.y), SnapOne(n.z)};
}

Vec Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }

}  // namespace

void CDxfExportBuilder::Transform(double& x, double& y, double& z) const {
  if (!has_matrix_) return;
  const double* m = matrix_.data();
  // Row-vector order: m[0] to m[8] hold the axes by rows and m[9] to m[11] the translation. The
  // new values wait in locals because x, y and z are references that the later sums still read.
  const double nx = x * m[0] + y * m[3] + z * m[6] + m[9];
  const double ny = x * m[1] + y * m[4] + z * m[7] + m[10];
  const double nz = x * m[2] + y * m[5] + z * m[8] + m[11];
  x = nx;
  y = ny;
  z = nz;
}

DxfPoint3 CDxfExportBuilder::RunPoint(int32_t index) const {
  // The index counts from the start of vertices_, not of run_; outside the range the point is the
  // origin.
  if (index < 0 || static_cast<size_t>(index) >= vertices_.size()) return {0, 0, 0};
  const VertexRecord* v = vertices_[static_cast<size_t>(index)];
  double x = VertexGetX(v), y = VertexGetY(v), z = VertexGetZ(v);
  if (!auxiliary_current_) Transform(x, y, z);  // auxiliary lines are made from transformed copies
  return Snap(DxfPoint3{x, y, z});
}

// Returns 1 for a filled record and 0 otherwise. A 0 can mean an error or simply no more vertices
// or faces, so kOutOfMemory in state_ is what marks a memory failure.
int32_t CDxfExportBuilder::FillRecord(DxfEntityHead* head) {
  if (!head || !head->body) return 0;
  bool ok = true, colour = true, line_type = true;
  switch (head->kind) {
    case kKindPoint: {
      auto* p = static_cast<DxfPointRecord*>(head->body);
      p->position = RunPoint(run_.first);
      line_type = false;
      break;
    }
    case kKindLine: {
      auto* l = static_cast<DxfLineRecord*>(head->body);
      l->start = RunPoint(run_.first);
      l->end = RunPoint(run_.first + (run_.count > 1 ? 1 : 0));
      break;
    }
    case kKindSolid: {
      auto* q = static_cast<DxfQuadRecord*>(head->body);
      const int32_t f = run_.first;
      q->corner[0] = RunPoint(f);
      q->corner[1] = RunPoint(f + 1);
      // SOLID corners go in zigzag order, not around the outline, so the last two are exchanged:
      // vertices 0, 1, 2, 3 are written as 0, 1, 3, 2.
      q->corner[2] = RunPoint(f + 3);
      q->corner[3] = RunPoint(f + 2);
      break;
    }
    case kKind3DFace: {
      auto* q = static_cast<Dxf3DFaceRecord*>(head->body);
      uintptr_t it = 0;
      FacetRecord* facet = SurfaceFacetFirst(current_, &it);
      if (!facet) return 0;
      for (int k = 0; k < 4; ++k) {
        int32_t index = FacetGetIndex(facet, k);
        // A triangular facet has no fourth index and repeats its third corner.
        if (k == 3 && index < 0) index = FacetGetIndex(facet, 2);
        q->corner[k] = RunPoint(index);
        // Bit k hides edge k: hidden edges 0 and 2 give 1 + 4 = 5.
        if (!EdgeGetIsVisible(facet, k)) q->invisible_edges = static_cast<int16_t>(q->invisible_edges | (1 << k));
      }
      line_type = false;
      break;
    }
    case kKindArc:
      ok = FillArc(head, static_cast<DxfArcRecord*>(head->body));
      break;
    case kKindText:
      ok = FillText(head, static_cast<DxfTextRecord*>(head->body));
      line_type = false;
      break;
    case kKindPolyline:
      ok = FillPolyline(head, static_cast<DxfPolylineRecord*>(head->body));
      break;
    case kKindVertex:
      if (!FillVertex(static_cast<DxfVertexRecord*>(head->body))) return 0;
      colour = line_type = false;
      break;
    case kKindFace:
      if (!FillFace(static_cast<DxfVertexRecord*>(head->body))) return 0;
      colour = line_type = false;
      break;
    case kKindInsert:
      ok = FillInsert(head, static_cast<DxfInsertRecord*>(head->body));
      break;
    case kKindDimension:
      ok = FillDimension(static_cast<DxfDimensionRecord*>(head->body));
      colour = line_type = false;  // a dimension keeps BYLAYER
      break;
    case kKindViewport:
    case kKindViewport2: {
      bool common = true;
      // FillViewport prepares extended data itself where it is needed, so this branch returns
      // without reaching PrepareXData. It may also switch current_ to another graphic, or clear
      // common so that FillCommon is skipped.
      if (!FillViewport(head, static_cast<DxfViewportRecord*>(head->body), common)) {
        state_ |= kOutOfMemory;
        return 0;
      }
      if (common) FillCommon(head, true, true);
      head->paper_space = 1;
      return (state_ & kOutOfMemory) ? 0 : 1;
    }
    default:
      return 0;
  }
  if (!ok || (state_ & kOutOfMemory)) return 0;
  if (!PrepareXData(head)) {
    state_ |= kOutOfMemory;
    return 0;
  }
  FillCommon(head, colour, line_type);
  return (state_ & kOutOfMemory) ? 0 : 1;
}

// --- Arcs ----------------------------------------------------------------------

bool CDxfExportBuilder::FillArc(DxfEntityHead* head, DxfArcRecord* record) {
  GraphicRecord* arc = current_;
  GraphicRecord* copy = nullptr;
  if (engine_matrix_) {
    copy = GraphicCopyEx(arc, engine_matrix_, reinterpret_cast<intptr_t>(DrawingGetActiveViewport(drawing_)), 0);
    if (!copy) {
      state_ |= kOutOfMemory;
      return false;
    }
    arc = copy;
  }
  double theta = ArcGetRotation(arc), major = ArcGetMajor(arc), minor = ArcGetMinor(arc);
  double start = ArcGetStart(arc), end = ArcGetEnd(arc);
  const bool circular = ArcIsCircular(arc) != 0;
  if (ArcIsComplete(arc)) end = start;
  // A flipped arc runs the other way, while DXF arcs run counterclockwise, so the ends change
  // places. The end is then lifted above the start: 5.5 to 0.5 becomes 5.5 to 6.783.
  if (ArcIsFlipped(arc)) std::swap(start, end);
  if (end < start) end += kTwoPi;
  VertexRecord* centre = GraphicVertexAt(arc, 0);
  const Vec p = centre ? Of(centre) : Vec{0, 0, 0};
  if (circular) {
    record->centre = Snap(DxfPoint3{p.x, p.y, p.z});
    record->radius = Snap((major + minor) * 0.5);
    record->start_angle = Snap(start + theta);
    record->end_angle = Snap(end + theta);
    SetExtrusion(head, {0, 0, 1});
  } else {
    // The longer axis must be the major one for the tilt below. Turning theta back a quarter and
    // the angles forward a quarter keeps their sum, so the same points are described.
    if (minor > major) {
      std::swap(minor, major);
      theta -= kHalfPi;
      start += kHalfPi;
      end += kHalfPi;
    }
    // A circle of radius major, tilted about the major axis until the cosine of the tilt is r,
    // projects along Z onto the ellipse. Major 5 and minor 3 with theta 0 give r = 0.6, s = 0.8
    // and n = (0, 0.8, 0.6).
    const double r = minor / major;
    const double s = std::sqrt(std::max(0.0, 1 - r * r));
    const Vec n{-s * std::sin(theta), s * std::cos(theta), r};
    const Vec ax = ArbitraryX(n);
    const Vec ay = Cross(n, ax);
    const Vec d{std::cos(theta), std::sin(theta), 0};
    // The angle about n from the OCS x axis to the major axis.
    const double phi = std::atan2(Dot(Cross(ax, d), n), Dot(ax, d));
    record->centre = Snap(DxfPoint3{Dot(ax, p), Dot(ay, p), Dot(n, p)});
    record->radius = Snap(major);
    record->start_angle = Snap(start + phi);
    record->end_angle = Snap(end + phi);
    SetExtrusion(head, n);
  }
  if (copy) GraphicDispose(&copy);
  return true;
}

// --- Insertions ------------------------------------------------------------------

bool CDxfExportBuilder::FillInsert(DxfEntityHead* head, DxfInsertRecord* insert) {
  std::string name;
  // For an anonymous block only the name is filled in; placement, scale and rotation stay as the
  // record came.
  if (prefix_ != ' ') {
    auto it = anon_number_.find(current_);
    if (it == anon_number_.end()) return false;
    name = AnonName(prefix_, it->second);
  } else {
    const int32_t index = BlockIndexOf(InsertGetBlockID(current_));
    if (index <= 0 || index == model_space_index_) return false;  // a missing block stops the export
    name = BlockName(index);
    CollectVertices(current_);
    if (vertices_.size() < 4) return false;
    Vec v[4];
    // The four vertices are the origin and the tips of the x, y and z axes of the insertion.
    for (int k = 0; k < 4; ++k) {
      const DxfPoint3 q = RunPoint(k);
      v[k] = {q.x, q.y, q.z};
    }
    const Vec ex = v[1] - v[0], ey = v[2] - v[0], ez = v[3] - v[0];
    double sx = Length(ex), sy = Length(ey), sz = Length(ez);
    // A left-handed frame is expressed by a negative z scale. Dividing by it turns n round as
    // well, so x, y and n are right-handed again: ez = (0,0,-1) with plain x and y gives sz = -1
    // and n = (0,0,1).
    if (Dot(ex, Cross(ey, ez)) < 0) sz = -sz;
    // An axis of no length gives scale 0: rotation 0 for x, extrusion
    // (0, 0, 1) for z.
    const Vec n = sz != 0 ? ez * (1 / sz) : Vec{0, 0, 1};
    const Vec ax = ArbitraryX(n);
    const Vec ay = Cross(n, ax);
    double rotation = 0;
    if (sx != 0) {
      const Vec x = ex * (1 / sx);
      const double c = std::max(-1.0, std::min(1.0, Dot(ax, x)));
      rotation = std::fabs(c + 1) <= kSmall ? 3.141592653589793 : std::fabs(c - 1) <= kSmall ? 0 : std::acos(c);
      // acos gives no sign; x lying clockwise of ax about n makes the angle negative. With n =
      // (0,0,1), ax = (1,0,0) and x = (0,-1,0) the result is -pi/2.
      if (Dot(n, Cross(x, ax)) > 0) rotation = -rotation;
    }
    insert->insertion = Snap(DxfPoint3{Dot(ax, v[0]), Dot(ay, v[0]), Dot(n, v[0])});
    insert->x_scale = SnapOne(sx);
    insert->y_scale = SnapOne(sy);
    insert->z_scale = SnapOne(sz);
    insert->rotation = Snap(rotation);
    SetExtrusion(head, n);
  }
  if (!DxfSetText(insert->block_name, name.c_str())) {
    state_ |= kOutOfMemory;
    return false;
  }
  return true;
}

// Gives the graphic whose contents are to be walked and, for a real block, the matrix that carries
// them into place. A null result without kOutOfMemory means there is no such block.
GraphicRecord* CDxfExportBuilder::InsertionContents(GraphicRecord* insertion, Matrix** matrix) {
  *matrix = nullptr;
  if (prefix_ != ' ') return insertion;  // groups and the kinds written as insertions: the graphic itself
  const int32_t index = BlockIndexOf(InsertGetBlockID(insertion));
  if (index <= 0) return nullptr;
  GraphicRecord* block = block_list_[static_cast<size_t>(index)].graphic;
  if (!block) return nullptr;
  Matrix* own = InsertGetMatrix(insertion, block);
  if (!own) {
    state_ |= kOutOfMemory;
    return nullptr;
  }
  if (has_matrix_) {
    // Block space through the insertion, then through this walk's matrix.
    double a[4][3], c[4][3];
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) a[r][k] = MatrixGetElement(own, r, k);
    const double* b = matrix_.data();
    // Only the translation row takes on the outer translation. An own offset of 2 in x under an
    // outer scale of 3 and shift of 1 gives 2 * 3 + 1 = 7.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k)
        c[r][k] = a[r][0] * b[k] + a[r][1] * b[3 + k] + a[r][2] * b[6 + k] + (r == 3 ? b[9 + k] : 0);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) MatrixSetElement(own, r, k, c[r][k]);
  }
  *matrix = own;
  return block;
}

// --- Polylines ------------------------------------------------------------------

bool CDxfExportBuilder::FillPolyline(DxfEntityHead*, DxfPolylineRecord* p) {
  GraphicRecord* g = auxiliary_current_ ? auxiliary_current_ : current_;
  next_vertex_ = run_.first;
  facets_started_ = false;
  if (polyline_kind_ == 2 || polyline_kind_ == 3) run_ = {0, static_cast<int32_t>(vertices_.size())};
  p->vertices_follow = run_.count > 0 ? 1 : 0;
  int16_t flags = run_closed_ ? 1 : 0;
  if (polyline_kind_ == 2) {
    int32_t m = 0, n = 0;
    GraphicGetMeshCounts(g, &m, &n);
    // 16 marks a mesh, 32 closes it in N and 1 closes it in M.
    flags = static_cast<int16_t>((GraphicGetClosedFlags(g) & 2) ? 48 : 16);
    if (GraphicGetClosedFlags(g) & 1) flags = static_cast<int16_t>(flags | 1);
    p->mesh_m = static_cast<int16_t>(m);
    p->mesh_n = static_cast<int16_t>(n);
  } else if (polyline_kind_ == 3) {
    flags = 64;
    p->mesh_m = static_cast<int16_t>(vertices_.size());
    p->mesh_n = static_cast<int16_t>(SurfaceFacetCount(g, -1));
  } else {
    // One vertex off the plane z = 0 makes the polyline 3D. polyline_kind_ changes with it,
    // because FillVertex picks the matching vertex flag from it.
    for (int32_t i = 0; i < run_.count; ++i)
      if (RunPoint(run_.first + i).z != 0) {
        flags = static_cast<int16_t>(flags | 8);
        polyline_kind_ = 1;
        break;
      }
  }
  p->flags = flags;
  p->start_width = p->end_width = Snap(GraphicGetPenWidth(g));
  return true;
}

bool CDxfExportBuilder::FillVertex(DxfVertexRecord* v) {
  if (next_vertex_ >= run_.first + run_.count) return false;
  v->position = RunPoint(next_vertex_++);
  // 64 marks a mesh vertex, 32 a 3D polyline vertex, and 192 = 128 + 64 a polyface vertex.
  v->flags = polyline_kind_ == 2 ? 64 : polyline_kind_ == 1 ? 32 : polyline_kind_ == 3 ? 192 : 0;
  return true;
}

bool CDxfExportBuilder::FillFace(DxfVertexRecord* v) {
  FacetRecord* facet = facets_started_ ? SurfaceFacetNext(current_, &facet_iterator_, 0)
                                       : SurfaceFacetFirst(current_, &facet_iterator_);
  facets_started_ = true;
  if (!facet) return false;
  v->flags = 128;
  v->position = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const int32_t index = FacetGetIndex(facet, k);
    // DXF counts vertices from 1, uses 0 for an absent corner and a negative number for a hidden
    // edge: index 4 becomes 5, or -5 when its edge is hidden.
    int32_t value = index >= 0 ? index + 1 : 0;
    if (value > 32767) value = 0;
    if (value && !EdgeGetIsVisible(facet, k)) value = -value;
    v->face[k] = static_cast<int16_t>(value);
  }
  return true;
}

// --- Texts ---------------------------------------------------------------------

GraphicRecord* CDxfExportBuilder::MakeAuxiliary(const std::vector<DxfPoint3>& points) {
  GraphicRecord* g = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, current_, 0);
  if (!g) {
    state_ |= kOutOfMemory;
    return nullptr;
  }
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) {
    GraphicDispose(&g);
    state_ |= kOutOfMemory;
    return nullptr;
  }
  for (const DxfPoint3& p : points) {
    VertexSet(v, p.x, p.y, p.z);
    if (!GraphicVertexAdd(g, v)) state_ |= kOutOfMemory;
  }
  VertexDispose(&v);
  return g;
}

// Writes one TEXT per call. The first call splits the text into lines_, later calls go on from
// line_index_ and piece_index_, and text_active_ drops to false with the last piece, so the same
// text must stay current until then.
bool CDxfExportBuilder::FillText(DxfEntityHead*, DxfTextRecord* record) {
  GraphicRecord* text = current_;
  GraphicRecord* copy = nullptr;
  if (engine_matrix_) {
    copy = GraphicCopyEx(text, engine_matrix_, reinterpret_cast<intptr_t>(DrawingGetActiveViewport(drawing_)), 0);
    if (!copy) {
      state_ |= kOutOfMemory;
      return false;
    }
    text = copy;
  }
  struct Disposer {
    GraphicRecord*& g;
    ~Disposer() {
      if (g) GraphicDispose(&g);
    }
  } dispose{copy};
  if (!text_active_) {
    lines_.clear();
    const char* info = prGraphicGetInfoBuffer(text);
    int32_t longest = 0;
    const int32_t count = CountTextLines(info, &longest);
    const char* cursor = info;
    for (int32_t i = 0; i < count; ++i) {
      CString line;
      ReadTextLine(&cursor, line);
      lines_.emplace_back(static_cast<const char*>(line));
    }
    if (lines_.empty()) return false;
    single_line_ = lines_.size() <= 1;
    average_width_ = longest > 0 ? TextGetW(text, nullptr) / longest : 0;
    line_index_ = 0;
    piece_count_ = 0;
    text_active_ = true;
  }
  const std::string& line = lines_[line_index_];
  if (piece_count_ == 0) {
    piece_dx_ = piece_dy_ = 0;
    piece_index_ = 0;
    // Rounds up, and an empty line still gets one piece: 600 characters give 3 pieces of 252, 252
    // and 96.
    piece_count_ = std::max<size_t>(1, (line.size() + kPiece - 1) / kPiece);
    if (piece_count_ > 1) single_line_ = false;
  }
  std::string piece = line.size() > piece_index_ * kPiece ? line.substr(piece_index_ * kPiece, kPiece) : std::string();
  const double h = GraphicGetTextHeight(text);
  const double a = TextGetA(text, nullptr);
  const double W = TextGetW(text, nullptr), H = TextGetH(text, nullptr);
  const double ca = std::cos(a), sa = std::sin(a);
  const int16_t style = GraphicGetTextStyle(text);
  if (style & 0x40) std::transform(piece.begin(), piece.end(), piece.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  else if (style & 0x80) std::transform(piece.begin(), piece.end(), piece.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if (style & TEXT_STYLE_UNDERLINE) piece = "%%u" + piece;
  VertexRecord* bottom_left = GraphicVertexAt(text, 2);
  VertexRecord* bottom_right = GraphicVertexAt(text, 3);
  if (!bottom_left || !bottom_right) return false;
  Vec p0 = Of(bottom_left), p1 = Of(bottom_right);
  double w = W;
  if (!single_line_) {
    // A piece or a line of a paragraph: its estimated width, placed by the
    // paragraph's alignment and the pieces before it.
    w = std::min(W, static_cast<double>(piece.size() - ((style & TEXT_STYLE_UNDERLINE) ? 3 : 0)) * average_width_);
    const int16_t format = GraphicGetTextFormat(text);
    double shift = 0;
    // Format bit 1 centres and bit 2 aligns right: with W = 100 and w = 40 the shift is 30 or 60.
    if (lines_.size() > 1) shift = (format & 1) ? (W - w) / 2 : (format & 2) ? W - w : 0;
    p0 = {p0.x + (shift * ca) + piece_dx_, p0.y + (shift * sa) + piece_dy_, p0.z};
    p1 = {p0.x + w * ca, p0.y + w * sa, p0.z};
  }
  // Line i sits i + 1 heights below the top of the box.
  const double down = H - static_cast<double>(line_index_ + 1) * h;
  // Moves both ends away from the bottom edge of the box, at right angles to the baseline. With H
  // = 30 and h = 10 the first line moves up 20 and the third 0.
  p0 = {p0.x - down * sa, p0.y + down * ca, p0.z};
  p1 = {p1.x - down * sa, p1.y + down * ca, p1.z};
  if (style & TEXT_STYLE_STRIKEOUT) {
    const Vec s0{p0.x - h / 2 * sa, p0.y + h / 2 * ca, p0.z}, s1{p1.x - h / 2 * sa, p1.y + h / 2 * ca, p1.z};
    std::vector<DxfPoint3> strike{{s0.x, s0.y, s0.z}, {s1.x, s1.y, s1.z}};
    if (GraphicRecord* g = MakeAuxiliary(strike)) {
      auxiliary_.push_back(g);
      auxiliary_skips_.push_back(true);
    }
  }
  // The DXF height is the capital height, a quarter above the baseline.
  p0 = {p0.x - h / 4 * sa, p0.y + h / 4 * ca, p0.z};
  p1 = {p1.x - h / 4 * sa, p1.y + h / 4 * ca, p1.z};
  record->insertion = Snap(DxfPoint3{p0.x, p0.y, p0.z});
  record->alignment = Snap(DxfPoint3{p1.x, p1.y, p1.z});
  record->height = Snap(0.75 * h);
  record->rotation = Snap(a);
  // 5 is fit: the text is stretched between the insertion and alignment points at the given
  // height, so w decides how wide it looks.
  record->horizontal_justification = 5;
  record->vertical_justification = 0;
  if (!DxfSetText(record->text, piece.c_str())) {
    state_ |= kOutOfMemory;
    return false;
  }
  // Advance to the next piece or line; after the last, the box.
  if (piece_index_ + 1 < piece_count_) {
    ++piece_index_;
    piece_dx_ += w * ca;
    piece_dy_ += w * sa;
  } else {
    // Zero makes the next call count the pieces of the next line and reset the offsets.
    piece_count_ = 0;
    if (++line_index_ >= lines_.size()) {
      text_active_ = false;
      if (style & TEXT_STYLE_BOXED) {
        std::vector<DxfPoint3> box;
        for (int k : {2, 3, 4, 1, 2})
          if (VertexRecord* v = GraphicVertexAt(text, k)) box.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
        if (GraphicRecord* g = MakeAuxiliary(box)) {
          auxiliary_.push_back(g);
          auxiliary_skips_.push_back(single_line_);  // the text brings back its own box
        }
      }
    }
  }
  return true;
}

// --- Exploded texts -----------------------------------------------------------------

void CDxfExportBuilder::BuildExplodedTexts() {
  if (!(export_flags_ & 0x40) || !export_root_) return;
  GraphicRecord* root = export_root_;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, -1); g; g = GraphicNext(root, &it, 0, -1)) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_TEXT || GraphicGetTextMode(g) == 3) continue;
    // The outline is made from the text as it is: the drawing is not changed.
    GraphicRecord* outline = TextOutLine(g, DrawingGetActiveViewport(drawing_));
    if (!outline) continue;
    GraphicRecord*& slot = exploded_[g];
    // A text met a second time replaces its earlier outline, which is disposed of first.
    if (slot) GraphicDispose(&slot);
    slot = outline;
  }
}

// Hands the outline over to the caller and forgets it, so a second call for the same text gives
// null.
GraphicRecord* CDxfExportBuilder::TakeExploded(GraphicRecord* text) {
  auto it = exploded_.find(text);
  if (it == exploded_.end()) return nullptr;
  GraphicRecord* g = it->second;
  exploded_.erase(it);
  return g;
}

}  // namespace dxf

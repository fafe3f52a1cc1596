// The node edit tool's handle set: one handle per node of a vertex graphic
// (frame vertices, 0x80), the cut-line ends of a double line behind them,
// the nodes a regen kind lists itself, and the radius or axis handles and
// the two angle handles of an arc.
#include <cmath>
#include <cstring>
#include <new>

#include "node_edit.h"
#include "selection.h"
#include "utilities.h"

namespace qv::tools {

namespace {

// Builds the set of handles for the one editable graphic. Vertex-like kinds are walked twice, once
// to count nodes and once to fill an array of that size, while an arc gets computed positions and
// a marker polyline in reference_. Each handle carries its kind as number and, except on arcs, a
// vertex pointer as datum, which the move code reads back. Nodes take the first slots and cut-line
// ends the last, and index arithmetic elsewhere relies on that order. The set must be rebuilt
// after the edited graphic is replaced, because the datums of plain nodes and cut-line ends point
// into it.
constexpr double kMaxAxisRatio = 1e6;

bool IsCutLine(GraphicRecord* child) {
  char info[11] = "";
  GraphicGetInfoString(child, info, sizeof info, nullptr);
  return std::strcmp(info, "Start") == 0 || std::strcmp(info, "End") == 0;
}

bool IsDoubleLineKind(GraphicRecord* g) {
  const int32_t id = GraphicGetRegenMethod(g);
  char name[64] = "";
  return id && RegenMethodName(GraphicGetApp(g), id, name, sizeof name) && std::strcmp(name, "QVW25DblLine") == 0;
}

// The arc's angle marker at the parameter: factor times its radius vector.
void MarkerPoint(GraphicRecord* arc, double p, double factor, double* x, double* y, double* z) {
  // The parameter p is that of the ellipse equation, not a polar angle. With a = 4, b = 2, no
  // rotation, p = pi/2 and factor 1.1 the marker lies at (0, 2.2) from the centre.
  const VertexRecord* c = ArcGetCenter(arc);
  const double r = ArcGetRotation(arc), cr = std::cos(r), sr = std::sin(r);
  const double a = ArcGetMajor(arc), b = ArcGetMinor(arc);
  *x = VertexGetX(c) + factor * (a * std::cos(p) * cr - b * std::sin(p) * sr);
  *y = VertexGetY(c) + factor * (a * std::cos(p) * sr + b * std::sin(p) * cr);
  *z = VertexGetZ(c);
}

// Turns an ellipse parameter into the polar angle in the arc's own axes: major 2, minor 1 and p =
// pi/4 give atan2(0.707, 1.414), about 0.464. The result lies between -pi and pi, so an end angle
// can come out below its start angle. When both terms are zero the answer is 0.
double TrueAngle(double major, double minor, double p) {
  const double s = minor * std::sin(p), c = major * std::cos(p);
  return s == 0 && c == 0 ? 0 : std::atan2(s, c);
}

}  // namespace

void CNodeEditDragger::HideNodeHandles() {
  if (!handles_shown_) return;
  // Cleared before the loop, so a second call returns at once.
  handles_shown_ = 0;
  for (int32_t i = handle_count_ - 1; i >= 0; --i)
    if (handles_[i]) handles_[i]->Hide(i == 0);
}

void CNodeEditDragger::DeleteNodeHandles() {
  // The glyphs are hidden while they still exist. Afterwards current_ is cleared as well, since it
  // may point at one of the deleted glyphs.
  HideNodeHandles();
  for (int32_t i = 0; i < handle_count_; ++i) delete handles_[i];
  delete[] handles_;
  handles_ = nullptr;
  handle_count_ = extra_count_ = 0;
  current_ = nullptr;
}

CHandleGlyph* CNodeEditDragger::NewHandle(int32_t index, int32_t shape, COLORREF colour, int32_t kind,
                                          VertexRecord* vertex) {
  // The array and handle_count_ must be set before the first call. A null return leaves the slot
  // empty, and the builders close such gaps at the end.
  if (!handles_ || index < 0 || index >= handle_count_) return nullptr;
  auto* h = new (std::nothrow) CHandleGlyph(shape, colour, 0);
  if (!h) return nullptr;
  h->set_number(kind);
  h->set_datum(reinterpret_cast<intptr_t>(vertex));
  if (vertex) h->SetPosition(VertexGetX(vertex), VertexGetY(vertex));
  handles_[index] = h;
  return h;
}

// With create false this only counts and leaves the counter alone. With create true the counter
// moves on only when a handle was made, so these handles stay contiguous. Two cut lines of two
// vertices each give 4.
int32_t CNodeEditDragger::AddCutLineHandles(GraphicRecord* g, int32_t* counter, bool create) {
  int32_t count = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
    if (!IsCutLine(c)) continue;
    uintptr_t vi = 0;
    for (VertexRecord* v = GraphicVertexFirst(c, &vi, 0, -1); v; v = GraphicVertexNext(c, &vi, 0, -1)) {
      ++count;
      if (create && NewHandle(*counter, kGlyphSquare, kNodeBlue, kNodeCutLine, v)) {
        handles_[*counter]->UpdateInViewport(viewport_);
        ++*counter;
      }
    }
  }
  return count;
}

int32_t CNodeEditDragger::AddRegenNodeHandles(GraphicRecord* g, int32_t start, bool create) {
  AppRecord* app = GraphicGetApp(g);
  const intptr_t nodes = RegenMethodGetNODEEDData(app, g, 0, 0, 0);
  // The upper bound keeps the byte size computed below within int32_t.
  if (nodes <= 0 || nodes > (1 << 24)) return 0;
  const int32_t closed = GraphicGetClosed(g) ? 1 : 0;
  // The closed mark is added because BuildVertexHandles subtracts it again: 5 listed nodes on a
  // closed graphic return 6 and end as 5 handles.
  if (!create) return static_cast<int32_t>(nodes) + closed;
  auto** block = static_cast<VertexRecord**>(MODLXNewEx(static_cast<int32_t>(nodes * sizeof(VertexRecord*))));
  if (!block) return 0;
  // Entries the kind does not fill stay null and are skipped below.
  std::memset(block, 0, static_cast<size_t>(nodes) * sizeof(VertexRecord*));
  intptr_t filled = RegenMethodGetNODEEDData(app, g, reinterpret_cast<intptr_t>(block), 0, 1);
  // The kind may answer more the second time: the array was sized by the first answer.
  if (filled > nodes) filled = nodes;
  for (intptr_t i = 0; i < filled && start + i < handle_count_; ++i) {
    VertexRecord* v = block[i];
    if (!v) continue;
    const COLORREF colour = (VertexGetFlags(v) & kVertexControlPoint) ? kNodeGreen : kNodeBlue;
    if (NewHandle(static_cast<int32_t>(start + i), kGlyphFilledSquare, colour, kNodeRegen, v))
      handles_[start + i]->UpdateInViewport(viewport_);
  }
  MODLXDisposeEx(block);
  return static_cast<int32_t>(nodes) + closed;
}

int32_t CNodeEditDragger::BuildVertexHandles(GraphicRecord* g) {
  AppRecord* app = GraphicGetApp(g);
  const bool by_kind = RegenMethodCanNODEED(app, g) != 0;
  int32_t count = 0, extra = 0;
  const bool double_line = !by_kind && IsDoubleLineKind(g);
  if (!by_kind) {
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
      if (VertexGetFlags(v) & VERTEX_FRAME) ++count;
    if (double_line) {
      int32_t unused = 0;
      extra = AddCutLineHandles(g, &unused, false);
      count += extra;
    }
  } else {
    count = AddRegenNodeHandles(g, 0, false);
  }
  // Up to here nothing has been changed, so returning 0 leaves the old handles in place.
  if (count <= 0) return 0;
  const int32_t closed = GraphicGetClosed(g) ? 1 : 0;
  // A closed graphic with as many nodes as its closed mark has nothing to edit.
  if (count - extra - closed <= 0) return 0;
  closed_ = closed;
  HideNodeHandles();
  draw();
  DeleteNodeHandles();
  // The vertex that closes a ring gets no handle: a closed square with 5 frame vertices has 4. An
  // open double line with 2 nodes and 4 cut-line ends has 6 handles, of which extra_count_ is 4.
  handle_count_ = count - closed;
  extra_count_ = extra;
  handles_ = new (std::nothrow) CHandleGlyph*[static_cast<size_t>(handle_count_)]();
  if (!handles_) {
    handle_count_ = extra_count_ = 0;
    return 0;
  }
  if (!by_kind) {
    const int32_t nodes = handle_count_ - extra_count_;
    int32_t k = 0;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v && k < nodes; v = GraphicVertexNext(g, &it, 0, -1)) {
      if (!(VertexGetFlags(v) & VERTEX_FRAME)) continue;
      if (NewHandle(k, kGlyphFilledSquare, kNodeBlue, kNodeVertex, v)) handles_[k]->UpdateInViewport(viewport_);
      // Advances even when no handle was made, so the cut-line handles start right after the slots
      // meant for nodes.
      ++k;
    }
    if (double_line) AddCutLineHandles(g, &k, true);
  } else {
    AddRegenNodeHandles(g, 0, true);
  }
  // A handle that could not be made leaves the set shorter, never with holes.
  int32_t kept = 0;
  for (int32_t i = 0; i < handle_count_; ++i)
    if (handles_[i]) handles_[kept++] = handles_[i];
  if (kept < handle_count_) {
    // Keeps NodeCount() from going below zero.
    extra_count_ = extra_count_ > kept ? kept : extra_count_;
    handle_count_ = kept;
  }
  handles_shown_ = 1;
  return handle_count_ > 0 ? 1 : 0;
}

int32_t CNodeEditDragger::BuildNodeHandles() {
  GraphicRecord* g = drawing_ ? GetSingleEditableGraphic(drawing_) : nullptr;
  if (!g) return 0;
  // Set before the kind is checked, so edited_ names the graphic even when the answer is 0.
  edited_ = g;
  edited_kind_ = static_cast<uint8_t>(GraphicGetKind(g));
  switch (edited_kind_) {
    case GRAPHIC_KIND_MESH:
    case GRAPHIC_KIND_TEXT:
    case GRAPHIC_KIND_VERTEX:
    case GRAPHIC_KIND_SURFACE:
      return BuildVertexHandles(g);
    case GRAPHIC_KIND_ARC:
      break;
    default:
      return 0;
  }
  HideNodeHandles();
  DeleteNodeHandles();
  GraphicDispose(&working_);
  GraphicDispose(&reference_);
  working_ = GraphicCopyEx2(g, nullptr, reinterpret_cast<intptr_t>(viewport_), 5, 0x100);
  if (!working_) return 0;
  GraphicSetRegenMethod(working_, 0);
  GraphicSetBrush(working_, 0);
  const bool circular = ArcIsCircular(g) != 0;
  // A circular arc has one radius handle and two angle handles; an elliptical one has two axis
  // handles and two angle handles.
  handle_count_ = circular ? 3 : 4;
  extra_count_ = 0;
  closed_ = 0;
  const VertexRecord* c = ArcGetCenter(g);
  const double cx = VertexGetX(c), cy = VertexGetY(c);
  const double rotation = ArcGetRotation(g);
  double major = ArcGetMajor(g), minor = ArcGetMinor(g);
  double start_p = ArcGetStart(g), end_p = ArcGetEnd(g);
  double start_a = TrueAngle(major, minor, start_p), end_a = TrueAngle(major, minor, end_p);
  // A flipped arc's start and end are where its clockwise sweep starts and
  // ends: its markers stay at them, and its middle lies half a turn from
  // the middle of the counter-clockwise sweep from start to end.
  const bool flipped = ArcIsFlipped(g) != 0;
  for (int32_t f : {0, 1, 2, kMaxFields - 1}) changed_[f] = 1;
  // Limits the axis ratio in both directions: major 5 with minor 0 gives minor 0.000005. If both
  // axes are 0 neither changes, and the ratio below falls back to 1.
  if (major > kMaxAxisRatio * minor) minor = major / kMaxAxisRatio;
  else if (kMaxAxisRatio * major < minor) major = minor / kMaxAxisRatio;
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  arc_ = ArcState{cx, cy, VertexGetZ(c), rotation, cr, sr, major, minor, major, minor, start_p, end_p,
                  start_a, end_a, minor != 0 ? major / minor : 1, circular, flipped};
  end_marker_ = nullptr;
  // Start pi/2 and end -pi/2 become pi/2 and 3pi/2, with the middle at pi. Equal angles count as a
  // full turn, which puts the middle opposite the start. arc_ was filled earlier and keeps the end
  // angle without this turn.
  if (end_a <= start_a) end_a += 2 * M_PI;
  const double m = (start_a + end_a) / 2 + (flipped ? M_PI : 0);
  handles_ = new (std::nothrow) CHandleGlyph*[static_cast<size_t>(handle_count_)]();
  if (!handles_) {
    handle_count_ = 0;
    return 0;
  }
  int32_t k = 0;
  auto add = [&](int32_t kind, COLORREF colour, double x, double y) {
    if (NewHandle(k, kGlyphFilledSquare, colour, kind, nullptr)) handles_[k]->SetPosition(x, y);
    ++k;
  };
  if (circular) {
    add(kNodeRadius, kNodeBlue, cx + major * std::cos(m) * cr - minor * std::sin(m) * sr,
        cy + major * std::cos(m) * sr + minor * std::sin(m) * cr);
  } else {
    add(kNodeMajorAxis, kNodeBlue, cx + major * cr, cy + major * sr);
    add(kNodeMinorAxis, kNodeBlue, cx - minor * sr, cy + minor * cr);
  }
  // The marker lines: start marker, centre, end marker.
  reference_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  if (reference_) {
    GraphicSetMatrix(reference_, GraphicGetMatrix(g));
    SetAuxiliaryPen(reference_, drawing_);
    double x = 0, y = 0, z = 0;
    MarkerPoint(g, start_p, 1.1, &x, &y, &z);
    VertexRecord* v = VertexNewEx(x, y, z);
    if (v) {
      // For an arc moved_vertex_ holds the start marker, not a node. v is only a scratch point
      // reused for the three additions, so the handles take their places from the returned
      // vertices.
      moved_vertex_ = GraphicVertexAdd(reference_, v);
      VertexSet(v, cx, cy, VertexGetZ(c));
      GraphicVertexAdd(reference_, v);
      MarkerPoint(g, end_p, 1.2, &x, &y, &z);
      VertexSet(v, x, y, z);
      VertexRecord* end_marker = GraphicVertexAdd(reference_, v);
      end_marker_ = end_marker;
      VertexDispose(&v);
      if (moved_vertex_) add(kNodeStartAngle, kNodeGreen, VertexGetX(moved_vertex_), VertexGetY(moved_vertex_));
      if (end_marker) add(kNodeEndAngle, kNodeRed, VertexGetX(end_marker), VertexGetY(end_marker));
    }
    prGraphicSetFlags(reference_, prGraphicGetFlags(reference_) | GRAPHIC_ALWAYS_VISIBLE);
  }
  // If the marker graphic or one of its vertices is missing, the angle handles are missing too,
  // and the set shrinks to those that were made.
  int32_t kept = 0;
  for (int32_t i = 0; i < handle_count_; ++i)
    if (handles_[i]) handles_[kept++] = handles_[i];
  handle_count_ = kept;
  reference_shown_ = reference_ ? 1 : 0;
  handles_shown_ = 1;
  draw();
  MODLXResult(1);
  return 1;
}

}  // namespace qv::tools

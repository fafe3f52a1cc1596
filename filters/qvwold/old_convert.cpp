// The 2.x conversion of the plain graphic kinds: polylines and lines, arcs
// and ellipses, texts, curves (the Bezier polygon by the one-third rule),
// point markers and bitmaps (OLE graphics with a packed DIB), with the
// pending entries that later receive pens, brushes and layers.
#include <cmath>
#include <cstring>

#include "old_import.h"
#include "win/memory.h"

namespace qvwold {

namespace {

// A control point of a curve leaves MakeCurve with (0xF3 without 0x61) plus 0x1800, which is
// 0x1892; points on the curve keep 0xF3.
constexpr uint32_t kControlSet = 0x0800 | 0x1000;
constexpr uint32_t kControlCleared = 0x01 | 0x20 | 0x40;
constexpr uint32_t kNewVertexFlags = 0xF3;  // those of a new free vertex

bool Same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// This only scales and never shifts an origin, so it serves for radii, widths and offsets as well
// as for coordinates. With unit_inches_ at 12, a length of 36 becomes 3.
double Import::Length(double inches) const { return inches / unit_inches_; }
Pt Import::Convert(Pt p) const { return {Length(p.x), Length(p.y)}; }

// On failure the error bit is already set, so callers only return false. The new graphic belongs
// to the caller until Place takes it.
GraphicRecord* Import::NewFromTemplate(int32_t kind, bool with_vertices) {
  GraphicRecord* g = GraphicNewEx(app_, -1, kind, template_, with_vertices ? 1 : 0);
  if (!g) errors_ |= kErrorOutOfMemory;
  return g;
}

// Pass convert as false for points that are already in drawing units, or they are scaled twice.
// The flags argument counts only when set_flags is true.
bool Import::AddVertex(GraphicRecord* g, Pt p, bool convert, uint32_t flags, bool set_flags) {
  const Pt at = convert ? Convert(p) : p;
  // One free vertex carries every point (the graphic keeps a copy).
  if (!scratch_) scratch_ = VertexNewEx(0, 0, 0);
  if (!scratch_) {
    errors_ |= kErrorOutOfMemory;
    return false;
  }
  VertexSet(scratch_, at.x, at.y, 0);
  // The flags are written for every point because the scratch vertex is reused; otherwise the
  // flags of a control point would carry over to the next point.
  prVertexSetFlags(scratch_, set_flags ? flags : kNewVertexFlags);
  VertexRecord* added = GraphicVertexAdd(g, scratch_);
  if (!added) errors_ |= kErrorOutOfMemory;
  return added != nullptr;
}

// The graphic goes into the group being read, or into the container outside any group. On failure
// it is disposed of here, so a caller must not dispose of it again.
bool Import::Place(GraphicRecord* g) {
  GraphicRecord* parent = parent_ ? parent_ : container_;
  if (!parent || !GraphicAdd(parent, g)) {
    errors_ |= kErrorOutOfMemory;
    GraphicDispose(&g);
    return false;
  }
  return true;
}

// Call this only after Place has succeeded: the entry holds the bare pointer, and a failed Place
// has already disposed of the graphic.
void Import::AddPending(GraphicRecord* g, const HeadData& head, bool dimension, bool double_line) {
  pending_.push_back({g, head.pen, head.brush, head.layer, dimension, double_line, false, {}});
}

// Entries are emptied rather than removed, so code that walks pending_ must expect a null graphic.
void Import::DropGraphic(GraphicRecord* g) {
  for (Pending& p : pending_)
    if (p.graphic == g) p.graphic = nullptr;
  GraphicDispose(&g);
}

// Property numbers are relative to the method's base ID; a base of zero makes the call do nothing.
// The value must have exactly the size that the type names, since only its address is passed.
void Import::SetProperty(GraphicRecord* g, int32_t method, int32_t number, VARTYPE type, const void* value) {
  const int32_t base = RegenMethodGetBaseID(app_, method);
  if (!base) return;
  RegenMethodSetProperty(app_, method, g, base + number, type, const_cast<void*>(value));
}

// A null head means no pending entry, so such a polyline gets no pen, brush or layer later. On a
// false return nothing is left behind, whether the failure came before Place or within it.
bool Import::MakePolyline(std::span<const Pt> points, bool closed, const HeadData* head, int32_t method,
                          GraphicRecord** made) {
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_VERTEX, false);
  if (!g) return false;
  for (const Pt& p : points)
    if (!AddVertex(g, p, true)) {
      GraphicDispose(&g);
      return false;
    }
  if (closed) {
    GraphicSetClosed(g, 1);
    // The first point is repeated only if the converted ends differ: a square given as four
    // corners gets five vertices, and one given with its start repeated also has five.
    if (!points.empty() && !Same(Convert(points.front()), Convert(points.back())) &&
        !AddVertex(g, points.front(), true)) {
      GraphicDispose(&g);
      return false;
    }
  }
  if (method) GraphicSetRegenMethod(g, method);
  if (!Place(g)) return false;
  if (head) AddPending(g, *head, false, false);
  if (made) *made = g;
  return true;
}

bool Import::MakeLine(const HeadData& head) {
  const Pt points[2] = {head.a, head.b};
  return MakePolyline(points, false, &head, 0, nullptr);
}

bool Import::MakeArc(const HeadData& head, Pt centre, double r1, double r2, double start, double end) {
  const double a = Length(r1), b = Length(r2);
  // The negated comparisons also catch NaN, which a plain "<=" would let through. The limit
  // applies to the converted radii, and returning true drops the arc while the import goes on.
  if (!(std::fabs(a) > 1e-7) || !(std::fabs(b) > 1e-7)) return true;
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_ARC, true);
  if (!g) return false;
  const Pt c = Convert(centre);
  if (!ArcSetXYRRSERot(g, c.x, c.y, 0, a, b, start, end, head.rotation)) {
    // An arc the engine refuses makes nothing.
    GraphicDispose(&g);
    return true;
  }
  if (!Place(g)) return false;
  AddPending(g, head, false, false);
  return true;
}

double Import::TextHeight(const StyleData& s, bool points_formula) const {
  if (points_formula) {
    // For example, 12 points with a paper unit of one inch, a paper scale of 1 and a drawing scale
    // of 48 give 12 / 72 * 48 = 8. The paper unit must be a valid index into kUnits by now.
    const double inches = kUnits[header_.paper_unit].inches;
    return s.points / (inches * header_.paper_scale * 72.0) * header_.drawing_scale;
  }
  return Length(s.height * 1.204);
}

bool Import::MakeText(const HeadData& head, const StyleData& style, const std::string& text, Pt at,
                      uint8_t horizontal, uint8_t vertical) {
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_TEXT, true);
  if (!g) return false;
  GraphicSetPenColor(g, style.colour);
  GraphicSetScaleSystem(g, 0);
  const char* font = nullptr;
  // A number with no case here, or one from 11 to 30 without a name, leaves the font that the new
  // graphic already has.
  switch (style.font) {
    case 1:
    case 2: font = "system"; break;
    case 8: font = "Roman"; break;
    case 9: font = "Modern"; break;
    case 10: font = "Script"; break;
    default:
      if (style.font >= 11 && style.font <= 30 && !style.font_name.empty()) font = style.font_name.c_str();
      break;
  }
  if (font) GraphicSetTextFont(g, font);
  const double height = TextHeight(style, style.height_mode == 1);
  const Pt p = Convert(at);
  VertexRecord* v = VertexNewEx(p.x, p.y, 0);
  if (!v) {
    errors_ |= kErrorOutOfMemory;
    GraphicDispose(&g);
    return false;
  }
  // The result is kept in a variable so that the position vertex is disposed of on both the good
  // and the failed path.
  const int32_t done = TextSetVWHAEx(g, v, 0, height, head.rotation, text.c_str(), GraphicGetTextFormat(g));
  VertexDispose(&v);
  if (!done) {
    errors_ |= kErrorOutOfMemory;
    GraphicDispose(&g);
    return false;
  }
  // The horizontal choice takes the values 1 and 2, the vertical one 4 and 8, so they combine
  // without clashing: horizontal 2 with vertical 1 gives 6. Other values add nothing.
  int16_t justification = horizontal == 1 ? 1 : horizontal == 2 ? 2 : 0;
  justification = static_cast<int16_t>(justification | (vertical == 1 ? 4 : vertical == 2 ? 8 : 0));
  TextExternalJustify(g, justification);
  GraphicSetTextFormat(g, justification);
  int16_t flags = 0;
  // The style bits do not keep their order: 0x02 becomes 2 but 0x04 becomes 1, so bits of 0x14
  // give 0x101.
  if (style.bits & 0x02) flags |= 2;
  if (style.bits & 0x04) flags |= 1;
  if (style.bits & 0x08) flags |= 4;
  if (style.bits & 0x10) flags |= 0x100;
  GraphicSetTextStyle(g, flags);
  if (!Place(g)) return false;
  AddPending(g, head, false, false);
  return true;
}

bool Import::MakeCurve(const HeadData& head, std::vector<Pt> points, bool closed, int16_t segments, bool bezier) {
  // Without the method the points are still placed as a plain vertex graphic, and the properties
  // at the end are left out.
  const int32_t method = app_ ? RegenMethodFromName(app_, "QVW30CURVE") : 0;
  std::vector<Pt> pts;
  pts.reserve(points.size() + 1);
  for (const Pt& p : points) pts.push_back(Convert(p));
  if (closed && !pts.empty() && !Same(pts.front(), pts.back())) pts.push_back(pts.front());
  std::vector<std::pair<Pt, bool>> out;  // point, control
  if (bezier) {
    std::vector<Pt> v;
    for (const Pt& p : pts)
      if (v.empty() || !Same(v.back(), p)) v.push_back(p);
    const size_t n = v.size();
    // Two points or fewer have no turn to smooth and go out without controls. Otherwise each span
    // gives its start and two controls, and the last point closes the list: four points become ten
    // vertices.
    if (n > 2) {
      const size_t last = n - 1;
      for (size_t i = 0; i < last; ++i) {
        const Pt p1 = v[i], p2 = v[i + 1];
        Pt p0, p3;
        // In a closed curve the last point repeats the first, so the neighbour before v[0] is
        // v[last - 1] and the one after v[last] is v[1]. In an open curve the missing neighbour is
        // the span's far point mirrored through its end.
        if (i > 0) p0 = v[i - 1];
        else if (closed) p0 = v[last - 1];
        else p0 = {2 * p1.x - p2.x, 2 * p1.y - p2.y};
        if (i + 2 <= last) p3 = v[i + 2];
        else if (closed) p3 = v[1];
        else p3 = {2 * p2.x - p1.x, 2 * p2.y - p1.y};
        out.push_back({p1, false});
        // Each handle is a third of the chord between the neighbours on both sides. With p0 (0,0),
        // p1 (3,0), p2 (6,3) and p3 (9,3) the controls are (5,1) and (4,2). Adjacent spans share
        // that chord at their common point, which keeps the joint smooth.
        out.push_back({{p1.x + (p2.x - p0.x) / 3, p1.y + (p2.y - p0.y) / 3}, true});
        out.push_back({{p2.x - (p3.x - p1.x) / 3, p2.y - (p3.y - p1.y) / 3}, true});
      }
      out.push_back({v[last], false});
    } else {
      for (const Pt& p : v) out.push_back({p, false});
    }
  } else {
    for (const Pt& p : pts) out.push_back({p, false});
  }
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_VERTEX, false);
  if (!g) return false;
  for (const auto& [p, control] : out) {
    const uint32_t flags = (0xF3u & ~kControlCleared) | kControlSet;
    if (!AddVertex(g, p, false, flags, control)) {
      GraphicDispose(&g);
      return false;
    }
  }
  if (closed) GraphicSetClosed(g, 1);
  if (method) GraphicSetRegenMethod(g, method);
  if (!Place(g)) return false;
  AddPending(g, head, false, false);
  if (method) {
    // The local copies give the properties the 16-bit width that VT_UI2 promises.
    const uint16_t segs = static_cast<uint16_t>(segments);
    const uint16_t type = bezier ? 1 : 0;
    SetProperty(g, method, 1, VT_UI2, &segs);
    SetProperty(g, method, 3, VT_UI2, &type);
    GraphicSetDirty(g, 1);
  }
  return true;
}

bool Import::MakePointMark(const HeadData& head, uint8_t type) {
  const int32_t method = app_ ? RegenMethodFromName(app_, "QVW30POINT") : 0;
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_VERTEX, false);
  if (!g) return false;
  if (!AddVertex(g, head.a, true)) {
    GraphicDispose(&g);
    return false;
  }
  if (method) GraphicSetRegenMethod(g, method);
  if (!Place(g)) return false;
  AddPending(g, head, false, false);
  if (method) {
    const uint16_t t = type;
    const double size = point_size_;
    SetProperty(g, method, 1, VT_UI2, &t);
    SetProperty(g, method, 2, VT_R8, &size);
    GraphicSetDirty(g, 1);
    GraphicSetExtentsDirty(g, 1);
  }
  return true;
}

bool Import::MakeBitmap(const HeadData& head, std::vector<uint8_t>& packed) {
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_OLE, nullptr, 1);
  if (!g) {
    errors_ |= kErrorOutOfMemory;
    return false;
  }
  // The bitmap goes straight into the container, even while a group is being read, and it is added
  // before it has a picture. Later failures therefore go through DropGraphic.
  if (!container_ || !GraphicAdd(container_, g)) {
    errors_ |= kErrorOutOfMemory;
    GraphicDispose(&g);
    return false;
  }
  // The host's OLE handler takes the picture; it is found through the application.
  OleGraphicSetApp(g, app_);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, packed.size());
  if (!block) {
    errors_ |= kErrorOutOfMemory;
    DropGraphic(g);
    return false;
  }
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, packed.data(), packed.size());
    GlobalUnlock(block);
  }
  const Pt a = Convert(head.a), b = Convert(head.b);
  const int32_t set = OleGraphicSetBitmap(g, block, a.x, a.y, b.x, b.y);
  // The block is freed here whether or not the picture was taken. A refusal returns false without
  // setting an error bit.
  GlobalFree(block);
  if (!set) {
    DropGraphic(g);
    return false;
  }
  AddPending(g, head, false, false);
  return true;
}

// The packed DIB's own header decides its sizes; everything it names must
// lie within the block.
bool PackedDibIsSound(const uint8_t* block, size_t size) {
  // Twelve bytes is the smaller of the two accepted headers, and its loads end exactly there.
  if (size < 12) return false;
  const uint32_t header = LoadU32(block);
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = 0, used = 0, entry = 0;
  if (header == 12) {
    width = LoadU16(block + 4);
    height = LoadU16(block + 6);
    planes = LoadU16(block + 8);
    bits = LoadU16(block + 10);
    entry = 3;
  } else if (header == 40) {
    if (size < 40) return false;
    // The sizes are read as signed, so a negative height, which marks a top-down bitmap, fails the
    // range check below.
    width = static_cast<int32_t>(LoadU32(block + 4));
    height = static_cast<int32_t>(LoadU32(block + 8));
    planes = LoadU16(block + 12);
    bits = LoadU16(block + 14);
    compression = LoadU32(block + 16);
    used = LoadU32(block + 32);
    entry = 4;
  } else {
    return false;
  }
  if (width < 1 || width > 32767 || height < 1 || height > 32767 || planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // With up to 8 bits a count of zero means the full table, so 4 bits give 16 entries. Deeper
  // bitmaps may carry a table of up to 256 entries, which still counts towards the size.
  uint64_t colours = used;
  if (bits <= 8) {
    const uint64_t most = 1ull << bits;
    if (colours == 0) colours = most;
    if (colours > most) return false;
  } else if (colours > 256) {
    return false;
  }
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits and take 32 bytes. Ten such
  // rows with a 40-byte header need 360 bytes; a longer block is accepted.
  const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t need = header + colours * entry + row * static_cast<uint64_t>(height);
  return need <= size;
}

}  // namespace qvwold

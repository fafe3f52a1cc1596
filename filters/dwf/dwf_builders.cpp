// The DWF reader's builders: each drawing opcode's operands become a model
// object with the current attributes, built at once under the current
// container: polylines and fills, triangle strips, Gouraud pieces, arcs,
// Bezier curves, markers, texts and images.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dwf_reader.h"
#include "model3d/errors.h"
#include "win/memory.h"

namespace model3d {
GraphicRecord* NewGraphic(int32_t kind);
}

namespace dwf {

namespace {

// Turns a 16-bit angle, 65536 steps to the turn, into radians: 16384 gives 90 degrees, then pi/2.
// A whole turn itself does not fit in 16 bits, which is why BuildArc takes equal start and end
// angles as one.
double Angle(uint16_t a) { return a * 0.0054931640625 * 0.017453292519943295; }

// Averages each 8-bit channel by itself, so no carry runs from one into the next. The division
// drops the remainder: 10, 20 and 31 sum to 61 and give 20. n must not be zero; the top byte of
// the result stays zero.
uint32_t Average(const uint32_t* colours, int n) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += (colours[i] >> shift) & 0xFF;
    out |= (sum / static_cast<uint32_t>(n)) << shift;
  }
  return out;
}

// Pieces drawn in the colour they carry, without a width or a pattern.
void PlainPiece(CFillAttr& a, uint32_t colour, bool filled) {
  a.m_pen_color = static_cast<int32_t>(colour);
  a.m_brush_color = static_cast<int32_t>(colour);
  a.m_brush_style = filled ? "SOLID" : "";
  a.m_line_style = "CONTINUOUS";
  a.m_pen_width = 0.0;
  a.m_scale_system = 2;
}

// Stores the low byte first whatever the byte order of the machine, so 40 in four bytes becomes
// 40, 0, 0, 0.
void PutLE(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Returns a copy, so a builder can change its attributes without touching the state that later
// opcodes use. The brush style comes along from the state, so builders clear it for objects that
// must not be filled.
CFillAttr CDwfReader::Attributes() const {
  CFillAttr a = *m_state;
  // A filled object takes the current colour: the file has no other.
  a.m_brush_color = m_state->m_pen_color;
  return a;
}

// The parent is looked up at each call; BuildGouraud relies on this when it points
// m_current_parent at its holder for a while.
GraphicRecord* CDwfReader::Create(CCommonGr& object) {
  return object.CreateGraphic(m_app, m_current_parent, m_drawing);
}

void CDwfReader::BuildLine(uint8_t op) {
  const bool poly = op == 'P' || op == 'p' || op == 0x10;
  const bool pairs = op == 0x8C;
  // Only some forms carry a count. For 0x8C it counts segments, so 3 means 6 points; the forms
  // that are neither poly nor pairs have two points and no count.
  const uint64_t count = poly ? ReadCount() : pairs ? ReadCount() * 2 : 2;
  CFillAttr a = Attributes();
  // Two points enclose no area, so they stay a line even while filling is on.
  const bool fill = poly && !m_state->m_brush_style.IsEmpty() && count > 2;
  if (!fill) a.m_brush_style = "";
  CPolyLine3D line(a, fill ? 1 : 0);
  for (uint64_t i = 0; i < count; ++i) {
    CVertex3D v = ReadPointToModel();
    // The point has been read by now, so the input stays in step even when the vertex is dropped.
    // i counts points read, not vertices added, so the even and odd places of segment pairs do not
    // shift after a drop.
    if (i > 0 && m_same_as_last) continue;
    // A fill's vertices all break the outline; pairs are separate segments.
    v.flag = fill ? 1 : pairs && i % 2 == 0 ? 1 : 0;
    line.AddVertex(new CVertex3D(v));
  }
  Create(line);
}

void CDwfReader::BuildTriangleStrip() {
  const uint64_t count = ReadCount();
  CFillAttr a = Attributes();
  // The strip is filled even when the state has no brush style, and loses the current line style
  // and width.
  PlainPiece(a, static_cast<uint32_t>(m_state->m_pen_color), true);
  CPolyLine3D strip(a, 1);
  strip.AddVertex(new CVertex3D(ReadPointToModel()));
  strip.AddVertex(new CVertex3D(ReadPointToModel()));
  // p0, p1, p2, p3, p4 ... gives the outline p0, p1, p3, p5 ... p4, p2.
  std::vector<CVertex3D> back;
  for (uint64_t i = 2; i < count; ++i) {
    const CVertex3D v = ReadPointToModel();
    // Odd points run along one side in drawing order. Even ones belong to the other side, which
    // the outline walks backwards, so they wait until all points are read.
    if (i % 2 == 0)
      back.push_back(v);
    else
      strip.AddVertex(new CVertex3D(v));
  }
  for (auto it = back.rbegin(); it != back.rend(); ++it) strip.AddVertex(new CVertex3D(*it));
  Create(strip);
}

// The count is of pieces, not of points: two points with colours come first, then one more for
// each piece, so a count of 3 reads 5 points. Gouraud shading is approximated by flat pieces in
// averaged colours, gathered in one holder graphic.
void CDwfReader::BuildGouraud() {
  const uint64_t count = ReadCount();
  const bool fill = !m_state->m_brush_style.IsEmpty();
  GraphicRecord* holder = model3d::NewGraphic(1);
  GraphicRecord* const parent = m_current_parent;
  try {
    CVertex3D points[3];
    uint32_t colours[3] = {0, 0, 0};
    // Slides a window of three points and colours along by one; slot 2 is the newest. A point
    // comes before its colour in the file, so the two reads must keep this order.
    auto next = [&]() {
      points[0] = points[1];
      points[1] = points[2];
      colours[0] = colours[1];
      colours[1] = colours[2];
      points[2] = ReadPointToModel();
      colours[2] = ReadColor(nullptr);
    };
    // These two calls fill slots 1 and 2. Slot 0 holds no point of the file until the first round
    // of the loop.
    next();
    next();
    // From here Create puts the pieces into the holder. Both ways out of the try block must put
    // the old parent back, or later objects would land in the holder too.
    m_current_parent = holder;
    for (uint64_t i = 0; i < count; ++i) {
      next();
      CFillAttr a = Attributes();
      if (fill) {
        PlainPiece(a, Average(colours, 3), true);
        CPolyLine3D piece(a, 1);
        for (const CVertex3D& p : points) piece.AddVertex(new CVertex3D(p));
        Create(piece);
      } else {
        // A line piece averages the colours of its two ends and, unlike a filled one, keeps the
        // current width and line style.
        a.m_pen_color = static_cast<int32_t>(Average(colours + 1, 2));
        a.m_brush_style = "";
        CPolyLine3D piece(a, 0);
        piece.AddVertex(new CVertex3D(points[1]));
        piece.AddVertex(new CVertex3D(points[2]));
        Create(piece);
      }
    }
    m_current_parent = parent;
  } catch (...) {
    m_current_parent = parent;
    // The holder is not yet attached to the parent, so it has to be disposed of here. The drawing
    // then keeps no part of a run that failed halfway.
    GraphicDispose(&holder);
    throw;
  }
  // Attached only after every piece was built; with a count of 0 the holder is added without
  // pieces.
  GraphicAdd(parent, holder);
}

// Reads the centre, then operands that depend on the opcode: two radii, two angles and a rotation
// for an ellipse, a single radius for a circle, a radius and two angles for the rest. The text
// form has commas between some operands which must be consumed; the binary form has none.
void CDwfReader::BuildArc(uint8_t op) {
  const bool text = !Binary();
  const CVertex3D centre = ReadPointToModel();
  CArc3D arc;
  static_cast<CFillAttr&>(arc) = Attributes();
  if (m_state->m_brush_style.IsEmpty()) arc.m_brush_style = "";
  const double xu = m_state->m_x_unit, yu = m_state->m_y_unit;
  if (op == 'E' || op == 'e') {
    // Each operand is read in a statement of its own, because C++ does not fix the order in which
    // the arguments of one call are evaluated.
    const uint32_t major = U32();
    if (text) Expect(',');
    const uint32_t minor = U32();
    const uint16_t start = U16();
    if (text) Expect(',');
    const uint16_t end = U16();
    const uint16_t rotation = U16();
    arc.SetEllipticalArc(centre, major * xu, minor * yu, Angle(start), Angle(end), Angle(rotation));
    arc.m_full_turn = start == end ? 1 : 0;
  } else if (op == 'r' || op == 0x12) {
    if (text) Expect(',');
    // One radius serves both directions and is scaled by the x unit, as WriteArc does on export.
    arc.SetCircle(centre, U32() * xu);
    arc.m_full_turn = 1;
  } else {
    if (text) Expect(',');
    const uint32_t radius = U32();
    const uint16_t start = U16();
    if (text) Expect(',');
    const uint16_t end = U16();
    arc.SetArc(centre, radius * xu, Angle(start), Angle(end));
    arc.m_full_turn = start == end ? 1 : 0;
  }
  Create(arc);
}

// The curve kind's flag of a handle vertex.
constexpr uint32_t kHandle = 0x1000;

void CDwfReader::BuildBezier() {
  CFillAttr a = Attributes();
  const bool fill = !m_state->m_brush_style.IsEmpty();
  if (!fill) a.m_brush_style = "";
  CCurve3D curve(a, fill ? 1 : 0, 1);
  // 3n + 1 points, read as they arrive.
  const uint64_t points = ReadCount() * 3 + 1;
  // With a count of 2 this reads 7 points: knots at 0, 3 and 6, and handles at 1, 2, 4 and 5.
  for (uint64_t i = 0; i < points; ++i) curve.AddVertex(new CVertex3D(ReadPointToModel()));
  GraphicRecord* g = Create(curve);
  // The file's points run knot, control, control, knot ...: the two between
  // each pair of knots are the curve's handles, so it is drawn as the
  // Bezier the file describes rather than through every point.
  if (!g || GraphicGetRegenMethod(g) == 0) return;
  // i follows the vertices of the created graphic, and its remainder by 3 tells knots from
  // handles. The loop ends at whichever runs out first, the vertices or the points read.
  uint64_t i = 0;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v && i < points; v = GraphicVertexNext(g, &it, 0, 0), ++i)
    if (i % 3 != 0)
      prVertexSetSomeFlags(v, kHandle | VERTEX_NO_EXTENTS, kHandle | VERTEX_NO_EXTENTS | VERTEX_PEN_DOWN | 0x60u);
  // The flags changed after Create had built the graphic, so it is marked dirty first and then
  // regenerated.
  GraphicSetDirty(g, 1);
  GraphicRegen(g);
}

void CDwfReader::BuildMarkers() {
  const uint16_t symbol = static_cast<uint16_t>(m_state->m_current_symbol);
  const auto found = m_symbol_versions.find(symbol);
  // A symbol without a known version has no block name to build, so reading fails before the count
  // and the points are taken.
  if (found == m_symbol_versions.end()) Fail(model3d::kIllegalValue);
  char name[48];
  // The insert finds its block by this name: symbol 7 in version 2 becomes "Marker_7-2".
  std::snprintf(name, sizeof name, "Marker_%d-%d", symbol, found->second);
  // The cast makes this a floating-point division: 50 over 100 gives 0.5, where integers would
  // give 0.
  const double s = static_cast<double>(m_state->m_marker_size) / m_state->m_size_position;
  CFillAttr a = Attributes();
  a.m_brush_style = "";
  const uint64_t count = ReadCount();
  for (uint64_t i = 0; i < count; ++i) {
    const CVertex3D at = ReadPointToModel();
    CMatrixHolder matrix;
    // Each marker gets its own matrix: one scale on all three axes, and the position in row 3,
    // where ExportInsert also looks for it.
    matrix.SetElement(s, 0, 0);
    matrix.SetElement(s, 1, 1);
    matrix.SetElement(s, 2, 2);
    matrix.SetElement(at.x, 3, 0);
    matrix.SetElement(at.y, 3, 1);
    CInsert3D insert(a, name, matrix);
    Create(insert);
  }
}

void CDwfReader::BuildText() {
  const CVertex3D first = ReadPointToModel();
  const CVertex3D second = ReadPointToModel();
  SkipWhite();
  CString string;
  ReadText(&string);
  const double dx = second.x - first.x, dy = second.y - first.y;
  CText3D text;
  static_cast<CCommonAttr&>(text) = Attributes();
  // The file gives two opposite corners. (10, 20) and (50, 30) give the insertion point (30, 25),
  // width 40 and height 10.
  text.m_insertion = CVertex3D(first.x + dx / 2, first.y + dy / 2, 0.0);
  text.m_height = dy;
  text.m_width = dx;
  text.m_angle = 0.0;
  text.m_justification = 5;
  text.m_font = "";
  text.m_text = string;
  Create(text);
}

void CDwfReader::BuildImage() {
  const bool text = !Binary();
  const uint16_t width = U16();
  if (text) Expect(',');
  const uint16_t height = U16();
  // The bitmap limits, before anything is allocated.
  if (width == 0 || height == 0 || width > 32767 || height > 32767) Fail(model3d::kIllegalValue);
  const CVertex3D first = ReadPointToModel();
  const CVertex3D second = ReadPointToModel();

  SkipWhite();
  int c = Get();
  if (c == '(') c = Get();
  std::string format;
  while (std::isalpha(c)) {
    // Further letters are still consumed but no longer stored, so a long word cannot grow the
    // string.
    if (format.size() < 32) format += static_cast<char>(c);
    c = Get();
  }
  // A closing bracket or comma belongs to the format word; anything else is already part of what
  // follows and goes back into the stream.
  if (c != ')' && c != ',') m_in->putback(static_cast<char>(c));
  const bool mapped = format == "Mapped", rgb = format == "RGB", rgba = format == "RGBA";
  // A format that carries no pixels adds nothing.
  if (!mapped && !rgb && !rgba) return;

  // RGBA also ends up with 24 bits: its alpha is read to keep in step with the file and then
  // dropped.
  const uint32_t bits = mapped ? 8 : 24;
  const uint32_t palette = mapped ? static_cast<uint32_t>(m_color_count) : 0;
  // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and get 16.
  const size_t stride = ((static_cast<size_t>(width) * bits / 8) + 3) & ~static_cast<size_t>(3);
  // Rows as they arrive; the block is made once they are all read.
  std::vector<uint8_t> rows;
  std::vector<uint8_t> row(stride);
  for (uint32_t r = 0; r < height; ++r) {
    std::fill(row.begin(), row.end(), 0);
    for (uint32_t x = 0; x < width; ++x) {
      if (mapped) {
        row[x] = U8();
      } else if (rgb) {
        for (int k = 0; k < 3; ++k) {
          if (k > 0 && text) Expect(',');
          row[x * 3 + k] = U8();
        }
      } else {
        uint8_t alpha = 0;
        const uint32_t colour = ReadColor(&alpha);
        row[x * 3] = static_cast<uint8_t>(colour);
        row[x * 3 + 1] = static_cast<uint8_t>(colour >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(colour >> 16);
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }

  const size_t header = 40 + 4 * static_cast<size_t>(palette);
  // All reading is done by now, so a failed read has no block to release. Zeroed memory also
  // supplies the header fields not set below, among them the compression, where 0 means
  // uncompressed.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header + rows.size());
  if (!block) Fail(model3d::kNotEnoughMemory);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) {
    // Nothing else holds the block yet, so it must be freed before Fail leaves the function.
    GlobalFree(block);
    Fail(model3d::kNotEnoughMemory);
  }
  // These are the fields of a BITMAPINFOHEADER at their fixed offsets: its size, width, height,
  // planes, bits per pixel, colours used and colours important. A positive height means the rows
  // are stored bottom-up.
  PutLE(p, 40, 4);
  PutLE(p + 4, width, 4);
  PutLE(p + 8, height, 4);
  PutLE(p + 12, 1, 2);
  PutLE(p + 14, bits, 2);
  PutLE(p + 32, palette, 4);
  PutLE(p + 36, palette, 4);
  for (uint32_t i = 0; i < palette; ++i) {
    // Palette entries are stored blue, green, red, while the colour has red in its low byte:
    // 0x332211 becomes 33, 22, 11 in hexadecimal. The fourth byte stays zero.
    const uint32_t colour = m_colors[i];
    p[40 + 4 * i] = static_cast<uint8_t>(colour >> 16);
    p[41 + 4 * i] = static_cast<uint8_t>(colour >> 8);
    p[42 + 4 * i] = static_cast<uint8_t>(colour);
  }
  // The first row read is the top row of the bottom-up bitmap.
  for (uint32_t r = 0; r < height; ++r)
    std::memcpy(p + header + (height - 1 - r) * stride, rows.data() + r * stride, stride);
  GlobalUnlock(block);
  CBitmap3D bitmap(block, first, second);
  Create(bitmap);
}

}  // namespace dwf

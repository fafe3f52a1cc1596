// A writer of plan files for the tests, built from the format's layout
// tables alone: every structure is a block of its stated size whose fields
// are put at their stated offsets (the rest zero, or 0xFF in the header's
// settings and level table, whose fields nothing interprets), so that the
// reader's field order is checked against the offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace rm3test {

// A block of bytes with fields put at offsets (little-endian).
struct Block {
  // The block never grows through U8: it indexes bytes directly, so an offset plus its field's
  // width must stay within the size given here.
  explicit Block(size_t size, uint8_t fill = 0) : bytes(size, static_cast<char>(fill)) {}
  void U8(size_t at, uint8_t v) { bytes[at] = static_cast<char>(v); }
  // Low byte first: 200 goes out as C8 00. I16 reuses this through a cast, so -1 becomes FF FF.
  void U16(size_t at, uint16_t v) {
    U8(at, static_cast<uint8_t>(v));
    U8(at + 1, static_cast<uint8_t>(v >> 8));
  }
  void I16(size_t at, int16_t v) { U16(at, static_cast<uint16_t>(v)); }
  void I32(size_t at, int32_t v) {
    // The shifts work on the unsigned copy, which gives the two's complement bytes of a negative
    // value: -1 is written as four FF bytes.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) U8(at + static_cast<size_t>(i), static_cast<uint8_t>(u >> (8 * i)));
  }
  void F32(size_t at, float v) {
    uint32_t u;
    // Copies the bit pattern instead of converting the number: 25.0f is 0x41C80000, so I32 writes
    // 00 00 C8 41.
    std::memcpy(&u, &v, 4);
    I32(at, static_cast<int32_t>(u));
  }
  // A char[n] field: the text, zero-padded (cut to the field).
  void Text(size_t at, size_t n, const std::string& text) {
    // The bytes past the text are written as zeros, not skipped, which matters in the header,
    // where the fill is 0xFF. A text of n characters or more fills the field with no zero at its
    // end.
    for (size_t i = 0; i < n; ++i) U8(at + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
  // Puts another block at the offset.
  void Put(size_t at, const Block& b) { bytes.replace(at, b.bytes.size(), b.bytes); }
  // A string, so that a finished block can be appended to the plan's body as it is; zero bytes are
  // ordinary content here.
  std::string bytes;
};

struct Point {
  float x = 0, y = 0;
};

// The defaults describe a horizontal wall whose corner rectangle, 500 by 10, agrees with the
// thickness of 10. Nothing derives one from the other, so a test that changes the thickness or the
// origin sets the corners too if they are to match.
struct Wall {
  int32_t id = 1;
  uint8_t colour = 0, line_style = 0, fill = 6;
  float thickness = 10;
  float x0 = 0, y0 = 0;
  Point corners[4] = {{0, 0}, {500, 0}, {500, 10}, {0, 10}};
  uint8_t side = 1;
  float angle = 0;
};

// The default wall_id equals the default id of Wall, so a default opening refers to a default
// wall.
struct Opening {
  uint8_t type = 2;  // 2 door, 3 window
  float position = 100;
  int32_t wall_id = 1;
  float width = 80;
  uint8_t depth_fit = 0, mirror = 0;
  float angle = 0;
  std::string name = "Door";
};

// The children value is only written into the record. It is not counted from the polylines added
// afterwards, so the caller keeps the two in step.
struct Symbol {
  uint8_t type = 5;
  int16_t children = 0;
  Point p1 = {0, 0}, p2 = {80, 0}, p3 = {0, 10};
  std::string name = "Symbol";
};

struct Polyline {
  uint8_t type = 11;
  uint8_t colour = 0, fill = 6, line_style = 0, closed = 0;
  std::vector<Point> points = {{0, 0}, {100, 0}};
  int16_t count = -1;  // -1: the number of points
};

struct StraightStair {
  std::string name = "Stair";
  float width = 100, run = 400;
  int16_t steps = 4;
  uint8_t colour = 0, line_style = 0;
  float x = 0, y = 0, angle = 0;
};

struct CircularStair {
  std::string name = "Spiral";
  float d1 = 20, d2 = 200, start_angle = 0, end_angle = 3;
  uint8_t colour = 0, line_style = 0, turn = 0;
  float cx = 0, cy = 0;
};

struct Text {
  std::string text = "Kitchen", font = "Arial";
  uint8_t colour = 0;
  float height = 12;
  float x = 0, y = 0, angle = 0;
};

struct Dimension {
  float x1 = 0, y1 = 0, x2 = 100, y2 = 0;
  uint8_t colour = 0, line_style = 0, end_mark = 0, flag_a = 0, flag_b = 0, flag_c = 0;
  float height = 8;
  uint8_t font = 0;
};

// Collects a plan in memory: the header block is made at construction and can still be patched
// later, while records are appended in call order. Nothing here checks that order, so the caller
// has to put an opening before its symbol, a symbol before its children, LevelEnd after each level
// and End last. The methods that append return the writer, so calls can be chained.
class PlanWriter {
 public:
  static constexpr const char* kSignature = "Roomaster Plus/3D Drawing File";

  // The header of the version (100: short, any other: long with the grid step).
  explicit PlanWriter(uint16_t version = 100, float grid_step = 0)
      : m_header(version == 100 ? 30599 : 31599, 0xFF) {
    // The signature has 30 characters; the remaining 20 bytes of the field turn from 0xFF to zero.
    m_header.Text(0, 50, kSignature);
    m_header.U16(50, version);
    // Gives all 20 level entries a defined colour, since the 0xFF fill would otherwise be read as
    // one.
    for (int i = 0; i < 20; ++i) SetLevelColour(i, 0);
    // The offset is the size of the short header, so the step takes the first four of the 1000
    // bytes that only the long header has. In a short header this write would run past the end.
    if (version != 100) m_header.F32(30599, grid_step);
  }
  // Entries are 37 bytes long from offset 52, with the colour in the last byte of each: level 0 is
  // at 88 and level 19 at 791. The level counts from 0 and must stay below 20.
  void SetLevelColour(int level, uint8_t colour) { m_header.U8(52 + 37 * static_cast<size_t>(level) + 36, colour); }
  // The 50 bytes of the signature field as given.
  void SetSignatureField(const std::string& field) {
    // Replaces the whole field, so nothing of the constructor's signature remains behind a shorter
    // text; the version at offset 50 is left alone.
    for (size_t i = 0; i < 50; ++i) m_header.U8(i, i < field.size() ? static_cast<uint8_t>(field[i]) : 0);
  }
  // Also the offset of the first record in Bytes().
  size_t HeaderSize() const { return m_header.bytes.size(); }

  PlanWriter& Add(const Wall& w) {
    Block b(213);
    b.U8(0, 1);
    b.I32(1, w.id);
    // Offsets inside a nested style block count from its own start: the thickness at 4 lands at 9
    // in the record, because the style is put at 5.
    Block style(143);
    style.U8(0, w.colour);
    style.U8(2, w.line_style);
    style.U8(3, w.fill);
    style.F32(4, w.thickness);
    b.Put(5, style);
    b.F32(156, w.x0);
    b.F32(160, w.y0);
    // Corners are x, y pairs of eight bytes each, so the last one has its x at 196 and its y at
    // 200.
    for (size_t i = 0; i < 4; ++i) {
      b.F32(172 + 8 * i, w.corners[i].x);
      b.F32(176 + 8 * i, w.corners[i].y);
    }
    b.U8(208, w.side);
    b.F32(209, w.angle);
    return Raw(b.bytes);
  }
  // The opening record alone: its symbol follows through Add(Symbol).
  PlanWriter& Add(const Opening& o) {
    Block b(285);
    b.U8(0, o.type);
    b.F32(5, o.position);
    b.I32(9, o.wall_id);
    // The style fills the rest of the record, 13 + 272 = 285, which puts the width at 60 and the
    // name at 79.
    Block style(272);
    style.F32(47, o.width);
    style.U8(59, o.depth_fit);
    style.U8(61, o.mirror);
    style.F32(62, o.angle);
    style.Text(66, 42, o.name);
    b.Put(13, style);
    return Raw(b.bytes);
  }
  // The symbol's head: its children follow.
  PlanWriter& Add(const Symbol& s) {
    Block b(338);
    b.U8(0, s.type);
    b.I16(5, s.children);
    const Point* p[3] = {&s.p1, &s.p2, &s.p3};
    // The three points take bytes 7 to 30, and the style follows directly at 31.
    for (size_t i = 0; i < 3; ++i) {
      b.F32(7 + 8 * i, p[i]->x);
      b.F32(11 + 8 * i, p[i]->y);
    }
    Block style(307);
    style.Text(21, 42, s.name);
    b.Put(31, style);
    return Raw(b.bytes);
  }
  // A polyline record; types 4, 6, 9 and 10 get their prefix first (pass
  // `prefix` to write another type byte into it).
  PlanWriter& Add(const Polyline& p, int prefix = -1) {
    // The kind decides both the byte written into the prefix and the prefix's length; the record
    // after it keeps p.type. With prefix 4 on a type 11 polyline, 139 bytes starting with 4 come
    // before a type 11 record. A kind without a prefix length, such as 0, leaves the prefix out.
    const int kind = prefix >= 0 ? prefix : p.type;
    const size_t prefix_size = kind == 4 ? 139 : kind == 6 ? 151 : kind == 9 ? 129 : kind == 10 ? 130 : 0;
    if (prefix_size) {
      Block head(prefix_size);
      head.U8(0, static_cast<uint8_t>(kind));
      Raw(head.bytes);
    }
    // The points start at 19, so two of them make a record of 35 bytes. The block is sized by the
    // points really given, whatever count is written into it.
    Block b(19 + 8 * p.points.size());
    b.U8(0, p.type);
    b.U8(5, p.colour);
    b.U8(6, p.fill);
    b.U8(7, p.line_style);
    b.U8(8, p.closed);
    // Only -1 stands for the real number of points. Other values, negative ones included, are
    // written unchanged, so a test can store a count that disagrees with the points, for example
    // -2 with two points.
    b.I16(9, p.count >= 0 || p.count < -1 ? p.count : static_cast<int16_t>(p.points.size()));
    for (size_t i = 0; i < p.points.size(); ++i) {
      b.F32(19 + 8 * i, p.points[i].x);
      b.F32(23 + 8 * i, p.points[i].y);
    }
    return Raw(b.bytes);
  }
  PlanWriter& Add(const StraightStair& s) {
    Block b(313);
    b.U8(0, 7);
    // The style spans 2 to 300, so the width ends up at 128 in the record and the position follows
    // directly at 301.
    Block style(299);
    style.Text(0, 42, s.name);
    style.F32(126, s.width);
    style.F32(134, s.run);
    style.I16(138, s.steps);
    style.U8(144, s.colour);
    style.U8(146, s.line_style);
    b.Put(2, style);
    b.F32(301, s.x);
    b.F32(305, s.y);
    b.F32(309, s.angle);
    return Raw(b.bytes);
  }
  PlanWriter& Add(const CircularStair& s) {
    Block b(333);
    b.U8(0, 8);
    // The style ends at 318, just before the centre; the last six bytes of the record, from 327,
    // stay zero.
    Block style(317);
    style.Text(0, 42, s.name);
    style.F32(130, s.d1);
    style.F32(138, s.d2);
    style.F32(154, s.start_angle);
    style.F32(158, s.end_angle);
    style.U8(162, s.colour);
    style.U8(164, s.line_style);
    style.U8(165, s.turn);
    b.Put(2, style);
    b.F32(319, s.cx);
    b.F32(323, s.cy);
    return Raw(b.bytes);
  }
  PlanWriter& Add(const Text& t) {
    Block b(313);
    b.U8(0, 12);
    // The text field ends at 259 and the font's at 291, so text, font and style lie without gaps
    // up to the position at 301. A text longer than 255 bytes is cut.
    b.Text(5, 255, t.text);
    b.Text(260, 32, t.font);
    Block style(9);
    style.U8(0, t.colour);
    style.F32(4, t.height);
    b.Put(292, style);
    b.F32(301, t.x);
    b.F32(305, t.y);
    b.F32(309, t.angle);
    return Raw(b.bytes);
  }
  PlanWriter& Add(const Dimension& d) {
    Block b(30);
    b.U8(0, 13);
    b.F32(2, d.x1);
    b.F32(6, d.y1);
    b.F32(10, d.x2);
    b.F32(14, d.y2);
    // The 12 bytes end the record at 30. Byte 2 stays zero, and the height sits at the odd offset
    // 7, which is why fields are put byte by byte and not through a struct.
    Block style(12);
    style.U8(0, d.colour);
    style.U8(1, d.line_style);
    style.U8(3, d.end_mark);
    style.U8(4, d.flag_a);
    style.U8(5, d.flag_b);
    style.U8(6, d.flag_c);
    style.F32(7, d.height);
    style.U8(11, d.font);
    b.Put(18, style);
    return Raw(b.bytes);
  }
  // The count is spelled out because a string made from the literal "\0" would be empty and append
  // nothing.
  PlanWriter& LevelEnd() { return Raw(std::string(1, '\0')); }
  PlanWriter& End() { return Raw(std::string(1, '\xFF')); }
  // The one place where the body grows. It takes any bytes unchecked, so a test can also append
  // partial or invalid records.
  PlanWriter& Raw(const std::string& bytes) {
    m_body += bytes;
    return *this;
  }

  // Builds a fresh copy on each call, so more can be added to the writer afterwards.
  std::string Bytes() const { return m_header.bytes + m_body; }
  // Writes the plan to the path; the path.
  std::string WriteTo(const std::string& path) const {
    // Binary mode keeps a byte of value 10 inside a number from being changed by newline
    // translation; truncation drops what an earlier test left under the same name.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string b = Bytes();
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
    return path;
  }

 private:
  Block m_header;
  std::string m_body;
};

// A plan of three levels with every record kind: walls with a door and a
// window, symbols, floors, areas, rails, wires, lines, texts, stairs and
// dimensions.  Each level is shifted right by 800 units.
inline PlanWriter ThreeLevelPlan() {
  // Any version but 100 gives the long header, which is needed for the grid step of 25 to be
  // stored.
  PlanWriter w(200, 25);
  for (int level = 0; level < 3; ++level) {
    // The levels start at 0, 800 and 1600. The south wall is 500 wide, so neighbouring levels do
    // not overlap.
    const float dx = 800.0f * static_cast<float>(level);
    w.SetLevelColour(level, static_cast<uint8_t>(8 + level));
    Wall south;
    south.id = 1;
    south.colour = 0;
    south.fill = 7;
    south.x0 = dx;
    south.corners[0] = {dx, 0};
    south.corners[1] = {dx + 500, 0};
    south.corners[2] = {dx + 500, 10};
    south.corners[3] = {dx, 10};
    w.Add(south);
    Wall west;
    west.id = 2;
    west.fill = 7;
    west.x0 = dx;
    west.y0 = 0;
    // A quarter turn in radians. The corners are given already turned: 400 along y, with the
    // thickness of 10 to the left of dx.
    west.angle = 1.5707964f;
    west.corners[0] = {dx, 0};
    west.corners[1] = {dx, 400};
    west.corners[2] = {dx - 10, 400};
    west.corners[3] = {dx - 10, 0};
    w.Add(west);
    Opening door;
    door.wall_id = 1;
    door.position = 100;
    door.width = 80;
    w.Add(door);
    Symbol door_symbol;
    // Must equal the number of polylines that follow as children, here the leaf and the swing.
    // Their points are relative to the symbol and carry no dx.
    door_symbol.children = 2;
    door_symbol.p2 = {80, 0};
    door_symbol.p3 = {0, 80};
    w.Add(door_symbol);
    Polyline leaf;
    leaf.points = {{0, 0}, {0, 80}};
    w.Add(leaf);
    Polyline swing;
    swing.points = {{0, 80}, {40, 70}, {70, 40}, {80, 0}};
    w.Add(swing);
    Opening window;
    window.type = 3;
    // Refers to the west wall by its id; ids 1 and 2 are used again on every level.
    window.wall_id = 2;
    window.position = 150;
    window.width = 100;
    window.name = "Window";
    w.Add(window);
    Symbol window_symbol;
    window_symbol.children = 1;
    window_symbol.p2 = {100, 0};
    window_symbol.p3 = {0, 5};
    w.Add(window_symbol);
    Polyline pane;
    pane.points = {{0, 2.5f}, {100, 2.5f}};
    w.Add(pane);
    Polyline floor;
    // Type 4 makes Add write a 139-byte prefix before the record; the area, rail and wire below
    // get prefixes of 130, 151 and 129 bytes.
    floor.type = 4;
    floor.closed = 1;
    floor.fill = 7;
    floor.colour = 14;
    floor.points = {{dx, 10}, {dx + 500, 10}, {dx + 500, 400}, {dx, 400}};
    w.Add(floor);
    Polyline area;
    area.type = 10;
    area.closed = 1;
    area.fill = 4;
    area.colour = 9;
    area.points = {{dx + 300, 250}, {dx + 450, 250}, {dx + 450, 380}, {dx + 300, 380}};
    w.Add(area);
    Symbol table;
    // Claims only the table top that comes next, so the rail after it belongs to the level again.
    // The top's points do include dx, unlike those of the door and window.
    table.children = 1;
    table.name = "Table";
    w.Add(table);
    Polyline top;
    top.closed = 1;
    top.points = {{dx + 60, 60}, {dx + 160, 60}, {dx + 160, 120}, {dx + 60, 120}};
    w.Add(top);
    Polyline rail;
    rail.type = 6;
    rail.colour = 4;
    rail.points = {{dx + 20, 380}, {dx + 200, 380}};
    w.Add(rail);
    Polyline wire;
    wire.type = 9;
    wire.colour = 12;
    wire.line_style = 1;
    wire.points = {{dx + 20, 300}, {dx + 250, 300}, {dx + 250, 200}};
    w.Add(wire);
    // Keeps the default type 11, which has no prefix.
    Polyline line;
    line.colour = 2;
    line.points = {{dx + 20, 150}, {dx + 250, 150}};
    w.Add(line);
    StraightStair stair;
    stair.x = dx + 350;
    stair.y = 20;
    stair.width = 80;
    stair.run = 200;
    stair.steps = 8;
    w.Add(stair);
    CircularStair spiral;
    spiral.cx = dx + 400;
    spiral.cy = 160;
    spiral.d1 = 10;
    spiral.d2 = 100;
    spiral.end_angle = 4.5f;
    w.Add(spiral);
    Dimension dim;
    dim.x1 = dx;
    dim.y1 = -40;
    dim.x2 = dx + 500;
    dim.y2 = -40;
    dim.height = 12;
    w.Add(dim);
    Text label;
    label.text = "Level " + std::to_string(level + 1);
    label.x = dx + 200;
    label.y = 200;
    label.height = 20;
    w.Add(label);
    w.LevelEnd();
  }
  // Written once after the last level, not per level.
  w.End();
  return w;
}

}  // namespace rm3test

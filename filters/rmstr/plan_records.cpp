// Reading the plan file's primitives, structures, header and record heads
// in file order, and the record list's deep copies.
#include "plan_records.h"

#include <cmath>
#include <cstring>

#include "model3d/errors.h"

namespace rmstr {

// --- Primitives ---------------------------------------------------------------------

double PlanInput::Value() {
  // Values the import uses come through here, so a NaN or an infinity rejects the plan. Fields
  // that are skipped use F32 directly and are not checked.
  const float v = F32();
  if (!m_checks_off && !std::isfinite(v)) model3d::ThrowModelError(model3d::kIllegalFormat);
  return v;
}

// Reads a field of fixed width and cuts it at its first zero byte: "Door" in a 42-byte field gives
// 4 characters, while the stream moves on by 42. Without a zero byte the whole field counts, and
// after a short read only the bytes received.
std::string PlanInput::Text(int bytes) {
  std::string field(static_cast<size_t>(bytes), '\0');
  m_stream.read(field.data(), bytes);
  field.resize(strnlen(field.c_str(), static_cast<size_t>(m_stream.gcount())));
  return field;
}

// Skips count fields of the given width; Texts(3, 42) passes over 126 bytes.
void PlanInput::Texts(int count, int bytes) {
  for (int i = 0; i < count; ++i) m_stream.ignore(bytes);
}

int PlanInput::Peek() {
  // A data byte comes back as 0 to 255, so the plan end byte 255 stays distinct from the -1 for
  // the end of the stream.
  const int c = m_stream.peek();
  return c == std::char_traits<char>::eof() ? -1 : c;
}

// --- Structures ------------------------------------------------------------------------

namespace {
void Bytes(PlanInput& in, int count) {
  for (int i = 0; i < count; ++i) in.U8();
}
void Floats(PlanInput& in, int count) {
  for (int i = 0; i < count; ++i) in.F32();
}
}  // namespace

// Fill comes before line style here, the reverse of ReadPlanWallStyle. The order of the reads is
// the file layout, so none of them can be moved or left out in any of these functions.
void ReadPlanPolylineStyle(PlanInput& in, PlanPolylineStyle& s) {
  s.colour = in.U8();
  s.fill = in.U8();
  s.line_style = in.U8();
  s.closed = in.U8();
}

void ReadPlanTextStyle(PlanInput& in, PlanTextStyle& s) {
  s.colour = in.U8();
  Bytes(in, 3);
  s.height = in.Value();
  in.U8();
}

// The third byte is unused but must be consumed, or the end mark and all that follows would shift
// by one.
void ReadPlanDimensionStyle(PlanInput& in, PlanDimensionStyle& s) {
  s.colour = in.U8();
  s.line_style = in.U8();
  in.U8();
  s.end_mark = in.U8();
  s.flag_a = in.U8();
  s.flag_b = in.U8();
  s.flag_c = in.U8();
  s.height = in.Value();
  s.font = in.U8();
}

// Nothing of this style is kept; the function only moves the stream past it, as the area, floor
// and rail readers do.
void ReadPlanWireStyle(PlanInput& in) {
  Bytes(in, 2);
  in.Texts(3, 42);
}

void ReadPlanAreaStyle(PlanInput& in) {
  Bytes(in, 3);
  in.Texts(3, 42);
}

void ReadPlanFloorStyle(PlanInput& in) {
  Bytes(in, 4);
  Floats(in, 2);
  in.Texts(3, 42);
}

// Only colour, line style, fill and thickness are kept. The rest is read to reach the record
// fields that follow the style.
void ReadPlanWallStyle(PlanInput& in, PlanWallStyle& s) {
  s.colour = in.U8();
  in.U8();
  s.line_style = in.U8();
  s.fill = in.U8();
  s.thickness = in.Value();
  in.U8();
  Floats(in, 2);
  in.Texts(3, 42);
}

void ReadPlanRailStyle(PlanInput& in) {
  Floats(in, 5);
  Bytes(in, 4);
  in.Texts(3, 42);
}

// The name kept is the second text field; the one near the start is skipped.
void ReadPlanOpeningStyle(PlanInput& in, PlanOpeningStyle& s) {
  in.U8();
  in.Texts(1, 42);
  Bytes(in, 4);
  s.width = in.Value();
  Floats(in, 2);
  s.depth_fit = in.U8();
  in.U8();
  s.mirror = in.U8();
  s.angle = in.Value();
  s.name = in.Text(42);
  in.Texts(2, 42);
  in.Texts(1, 80);
}

void ReadPlanSymbolStyle(PlanInput& in, PlanSymbolStyle& s) {
  Bytes(in, 4);
  Floats(in, 4);
  in.U8();
  s.name = in.Text(42);
  in.Texts(2, 42);
  in.Texts(2, 80);
}

// The rail style is embedded at the end and has to be consumed before the position that follows in
// the record.
void ReadPlanStraightStairStyle(PlanInput& in, PlanStraightStairStyle& s) {
  s.name = in.Text(42);
  in.Texts(2, 42);
  s.width = in.Value();
  in.F32();
  s.run = in.Value();
  s.steps = in.I16();
  in.F32();
  s.colour = in.U8();
  in.U8();
  s.line_style = in.U8();
  Bytes(in, 2);
  ReadPlanRailStyle(in);
}

// The two diameters or distances d1 and d2 each have a skipped float in front of them, so the four
// reads must stay interleaved.
void ReadPlanCircularStairStyle(PlanInput& in, PlanCircularStairStyle& s) {
  s.name = in.Text(42);
  in.Texts(2, 42);
  in.F32();
  s.d1 = in.Value();
  in.F32();
  s.d2 = in.Value();
  Floats(in, 3);
  s.start_angle = in.Value();
  s.end_angle = in.Value();
  s.colour = in.U8();
  in.U8();
  s.line_style = in.U8();
  s.turn = in.U8();
  in.U8();
  ReadPlanRailStyle(in);
}

void ReadPlanSettings(PlanInput& in) {
  // Each style table: the current style, its name, then 20 styles.
  auto table = [&in](auto&& read_one) {
    // Each table holds 21 styles with one 42-byte name after the first. The wire table, at 128
    // bytes a style, takes 21 * 128 + 42 = 2730 bytes.
    read_one();
    in.Texts(1, 42);
    for (int i = 0; i < 20; ++i) read_one();
  };
  // None of the settings are kept, so a value in them that is not finite must not reject the plan.
  in.SetChecksOff(true);
  in.Texts(1, 50);
  in.U16();
  PlanSymbolStyle symbol;
  ReadPlanSymbolStyle(in, symbol);
  table([&in] { ReadPlanWireStyle(in); });
  table([&in] { ReadPlanAreaStyle(in); });
  PlanWallStyle wall;
  // The same variable is overwritten by each read; it only serves as a target to move the stream
  // along.
  table([&] { ReadPlanWallStyle(in, wall); });
  PlanOpeningStyle opening;
  table([&] { ReadPlanOpeningStyle(in, opening); });  // doors
  table([&] { ReadPlanOpeningStyle(in, opening); });  // windows
  table([&in] { ReadPlanFloorStyle(in); });
  table([&in] { ReadPlanRailStyle(in); });
  PlanStraightStairStyle straight;
  PlanCircularStairStyle circular;
  PlanPolylineStyle polyline;
  PlanTextStyle text;
  PlanDimensionStyle dimension;
  // These last five kinds have just two styles each, with no name between them.
  for (int i = 0; i < 2; ++i) ReadPlanStraightStairStyle(in, straight);
  for (int i = 0; i < 2; ++i) ReadPlanCircularStairStyle(in, circular);
  for (int i = 0; i < 2; ++i) ReadPlanPolylineStyle(in, polyline);
  for (int i = 0; i < 2; ++i) ReadPlanTextStyle(in, text);
  for (int i = 0; i < 2; ++i) ReadPlanDimensionStyle(in, dimension);
  in.Texts(1, 2000);
  in.SetChecksOff(false);
}

void ReadPlanFileHeader(PlanInput& in, PlanFileHeader& header) {
  // Starts from the beginning wherever the stream stands, so a buffer given by the caller must be
  // able to seek.
  in.Stream().seekg(0);
  header.signature = in.Text(kSignatureBytes);
  header.version = in.U16();
  in.SetChecksOff(true);
  // Each entry has a byte, a float, 31 bytes of text and the colour, of which only the colour is
  // kept for LevelColour.
  for (int i = 0; i < kLevelCount; ++i) {
    in.U8();
    in.F32();
    in.Texts(1, 31);
    header.level_colours[i] = in.U8();
  }
  in.SetChecksOff(false);
  ReadPlanSettings(in);
  header.long_header = header.version != kShortHeaderVersion;
  // The short header ends with the settings. The long one adds the grid step and a block that must
  // be skipped to reach the first record.
  if (header.long_header) {
    header.grid_step = in.Value();
    in.F32();
    in.Texts(1, 992);
    CheckReadState(in.Stream());
  }
  // Compared only after the whole header has been read, so for a long header the read state is
  // checked first.
  if (header.signature != kSignature) model3d::ThrowModelError(model3d::kIllegalFormat);
}

// --- Record heads -------------------------------------------------------------------------

void ReadPolylineHead(PlanInput& in, PlanPolylineRecord& r, int16_t& count) {
  // The count goes back to the caller because the points follow the head and are read by
  // ReadPolylinePoints.
  r.type = in.U8();
  in.I32();
  ReadPlanPolylineStyle(in, r.style);
  count = in.I16();
  Floats(in, 2);
}

void ReadPolylinePoints(PlanInput& in, PlanPolylineRecord& r, int16_t count) {
  // A count of zero or less leaves the polyline without points.
  for (int i = 0; i < count; ++i) {
    PlanPoint p;
    p.x = in.Value();
    p.y = in.Value();
    r.points.push_back(p);
  }
}

void ReadWallRecord(PlanInput& in, PlanWallRecord& r) {
  r.type = in.U8();
  // Openings refer to this id through their wall_id; FindWallRecord matches the two.
  r.id = in.I32();
  ReadPlanWallStyle(in, r.style);
  in.I32();
  in.I32();
  r.x0 = in.Value();
  r.y0 = in.Value();
  Floats(in, 2);
  for (PlanPoint& c : r.corners) {
    c.x = in.Value();
    c.y = in.Value();
  }
  in.F32();
  r.side = in.U8();
  r.angle = in.Value();
}

void ReadOpeningRecord(PlanInput& in, PlanOpeningRecord& r) {
  r.type = in.U8();
  in.I32();
  r.position = in.Value();
  r.wall_id = in.I32();
  ReadPlanOpeningStyle(in, r.style);
}

void ReadSymbolHead(PlanInput& in, PlanSymbolRecord& r) {
  r.type = in.U8();
  in.I32();
  // The children themselves come after the style in the stream, and ReadSymbol reads that many of
  // them.
  r.child_count = in.I16();
  for (PlanPoint* p : {&r.p1, &r.p2, &r.p3}) {
    p->x = in.Value();
    p->y = in.Value();
  }
  ReadPlanSymbolStyle(in, r.style);
}

void ReadStraightStairRecord(PlanInput& in, PlanStraightStairRecord& r) {
  r.type = in.U8();
  in.U8();
  ReadPlanStraightStairStyle(in, r.style);
  r.x = in.Value();
  r.y = in.Value();
  r.angle = in.Value();
}

void ReadCircularStairRecord(PlanInput& in, PlanCircularStairRecord& r) {
  r.type = in.U8();
  in.U8();
  ReadPlanCircularStairStyle(in, r.style);
  r.cx = in.Value();
  r.cy = in.Value();
  in.F32();
  in.I16();
}

void ReadTextRecord(PlanInput& in, PlanTextRecord& r) {
  r.type = in.U8();
  in.I32();
  // Both texts take their full width in the file however short they are, so the style always
  // starts at the same offset.
  r.text = in.Text(255);
  r.font = in.Text(32);
  ReadPlanTextStyle(in, r.style);
  r.x = in.Value();
  r.y = in.Value();
  r.angle = in.Value();
}

void ReadDimensionRecord(PlanInput& in, PlanDimensionRecord& r) {
  r.type = in.U8();
  in.U8();
  r.x1 = in.Value();
  r.y1 = in.Value();
  r.x2 = in.Value();
  r.y2 = in.Value();
  ReadPlanDimensionStyle(in, r.style);
}

// Consumes the type byte that ReadRecord only peeked at, then the style. The polyline head behind
// it begins with a type byte of its own. ReadRecord passes 4, 6, 9 or 10, so the default case is
// 10.
void ReadPrefix(PlanInput& in, int type) {
  in.U8();
  switch (type) {
    case 4: ReadPlanFloorStyle(in); break;
    case 6: ReadPlanRailStyle(in); break;
    case 9: ReadPlanWireStyle(in); break;
    default: ReadPlanAreaStyle(in); break;
  }
}

// --- Records and lists ------------------------------------------------------------------

PlanRecord::~PlanRecord() = default;

// With p1 at (2, 1), p2 at (5, 1) and p3 at (2, 3) the width is 3 and the depth 2. The absolute
// value makes the order of the points irrelevant.
double PlanSymbolRecord::Width() const { return std::fabs(p2.x - p1.x); }
double PlanSymbolRecord::Depth() const { return std::fabs(p3.y - p1.y); }

// The copies are complete before the old items are replaced, so an exception while copying leaves
// this list as it was. The cursor returns to the start, except on self-assignment, which changes
// nothing.
PlanRecordList& PlanRecordList::operator=(const PlanRecordList& other) {
  if (&other == this) return *this;
  std::vector<std::unique_ptr<PlanRecord>> copies;
  copies.reserve(other.m_items.size());
  for (const auto& r : other.m_items) {
    // CreateEmpty is called on the source record, so the copy has the record's own class and not
    // just the base.
    std::unique_ptr<PlanRecord> copy(r->CreateEmpty());
    copy->CopyFrom(*r);
    copies.push_back(std::move(copy));
  }
  m_items = std::move(copies);
  cursor = 0;
  return *this;
}

// Appends in order behind the existing items and leaves the cursor alone, which lets ReadLevel
// join five lists. The other list must not be this one, since appending would invalidate the loop
// over it.
void PlanRecordList::MoveCopiesFrom(PlanRecordList& other) {
  for (const auto& r : other.m_items) {
    std::unique_ptr<PlanRecord> copy(r->CreateEmpty());
    copy->CopyFrom(*r);
    m_items.push_back(std::move(copy));
  }
  other.Clear();
}

}  // namespace rmstr

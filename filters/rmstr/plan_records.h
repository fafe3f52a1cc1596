// The plan file's structures and records in memory: the style structures,
// the header with its level table, one class per record kind with the
// fields the import uses, the owning record list, and the readers that
// take each of them from the checked binary stream in file order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model3d/streams.h"

namespace rmstr {

// --- Sizes of the format --------------------------------------------------------

constexpr int kSignatureBytes = 50;
constexpr int kLevelCount = 20;
constexpr int kShortHeaderBytes = 30599;
constexpr int kLongHeaderBytes = 31599;
constexpr uint16_t kShortHeaderVersion = 100;
constexpr const char kSignature[] = "Roomaster Plus/3D Drawing File";
// The record stream's type bytes.
constexpr int kLevelEnd = 0;
constexpr int kPlanEnd = 255;
constexpr int kLastRecordType = 13;
// Symbols nest at most this deep; deeper is a format error.
constexpr int kMaxSymbolDepth = 256;

// --- The checked reading of plan values -----------------------------------------

// Reads the format's primitives through the library's checked stream
// (little-endian binary).  Every typed read raises the library code of a
// failed stream; a float that the import interprets and that is not a
// finite number raises -32762 unless the checks are off (the settings
// block, which nothing interprets).  Text fields are read raw, unchecked.
class PlanInput {
 public:
  explicit PlanInput(CCheckedIStream& stream) : m_stream(stream) {}
  uint8_t U8() { return Checked(&CCheckedIStream::ReadUnsignedChar); }
  uint16_t U16() { return Checked(&CCheckedIStream::ReadUnsignedShort); }
  int16_t I16() { return Checked(&CCheckedIStream::ReadShort); }
  int32_t I32() { return Checked(&CCheckedIStream::ReadLong); }
  // A float that is read but not interpreted.
  float F32() { return Checked(&CCheckedIStream::ReadFloat); }
  // A coordinate, length, angle or height: finite or -32762.
  double Value();
  // A char[n] field: the text up to its first zero byte.
  std::string Text(int bytes);
  // Skips `count` char[n] fields of `bytes` each.
  void Texts(int count, int bytes);
  // The next byte without consuming it, or -1 at the end of the file.
  int Peek();
  void SetChecksOff(bool off) { m_checks_off = off; }
  CCheckedIStream& Stream() { return m_stream; }

 private:
  template <typename T>
  T Checked(CCheckedIStream& (CCheckedIStream::*read)(T&)) {
    T value{};
    (m_stream.*read)(value);
    return value;
  }
  CCheckedIStream& m_stream;
  bool m_checks_off = false;
};

// --- Style structures (the fields the import reads) ------------------------------

struct PlanPolylineStyle {
  uint8_t colour = 0, fill = 0, line_style = 0, closed = 0;
};
struct PlanTextStyle {
  uint8_t colour = 0;
  double height = 0.0;
};
struct PlanDimensionStyle {
  uint8_t colour = 0, line_style = 0, end_mark = 0, flag_a = 0, flag_b = 0, flag_c = 0;
  double height = 0.0;
  uint8_t font = 0;
};
struct PlanWallStyle {
  uint8_t colour = 0, line_style = 0, fill = 0;
  double thickness = 0.0;
};
struct PlanOpeningStyle {
  double width = 0.0;
  uint8_t depth_fit = 0, mirror = 0;
  double angle = 0.0;
  std::string name;
};
struct PlanSymbolStyle {
  std::string name;
};
struct PlanStraightStairStyle {
  std::string name;
  double width = 0.0, run = 0.0;
  int16_t steps = 0;
  uint8_t colour = 0, line_style = 0;
};
struct PlanCircularStairStyle {
  std::string name;
  double d1 = 0.0, d2 = 0.0, start_angle = 0.0, end_angle = 0.0;
  uint8_t colour = 0, line_style = 0, turn = 0;
};

void ReadPlanPolylineStyle(PlanInput& in, PlanPolylineStyle& s);
void ReadPlanTextStyle(PlanInput& in, PlanTextStyle& s);
void ReadPlanDimensionStyle(PlanInput& in, PlanDimensionStyle& s);
void ReadPlanWireStyle(PlanInput& in);
void ReadPlanAreaStyle(PlanInput& in);
void ReadPlanFloorStyle(PlanInput& in);
void ReadPlanWallStyle(PlanInput& in, PlanWallStyle& s);
void ReadPlanRailStyle(PlanInput& in);
void ReadPlanOpeningStyle(PlanInput& in, PlanOpeningStyle& s);
void ReadPlanSymbolStyle(PlanInput& in, PlanSymbolStyle& s);
void ReadPlanStraightStairStyle(PlanInput& in, PlanStraightStairStyle& s);
void ReadPlanCircularStairStyle(PlanInput& in, PlanCircularStairStyle& s);
// The settings block: read whole, nothing kept.
void ReadPlanSettings(PlanInput& in);

// --- The header ----------------------------------------------------------------------

struct PlanFileHeader {
  std::string signature;
  uint16_t version = 0;
  uint8_t level_colours[kLevelCount] = {};
  double grid_step = 0.0;  // the long header's only
  bool long_header = false;
};

// Reads the header from offset 0 and checks the signature (-32762 when it
// differs; compared up to its first zero byte, with case).
void ReadPlanFileHeader(PlanInput& in, PlanFileHeader& header);

// --- Records ---------------------------------------------------------------------------

class PlanRecord {
 public:
  PlanRecord() = default;
  PlanRecord(const PlanRecord&) = default;
  PlanRecord& operator=(const PlanRecord&) = default;
  virtual ~PlanRecord();
  // A new default record of the same class.
  virtual PlanRecord* CreateEmpty() const = 0;
  // Copies every field of a record of the same class (lists deeply).
  virtual void CopyFrom(const PlanRecord& other) = 0;

  int32_t other_level = 0;  // a wall or floor kept from a level before the chosen one
  int32_t level = 0;
  uint8_t type = 0;
};

// An owning list with a cursor.  Copies are deep: each record through its
// own CreateEmpty and CopyFrom.
class PlanRecordList {
 public:
  PlanRecordList() = default;
  PlanRecordList(const PlanRecordList& other) { *this = other; }
  PlanRecordList& operator=(const PlanRecordList& other);
  void Append(std::unique_ptr<PlanRecord> record) { m_items.push_back(std::move(record)); }
  // Appends a deep copy of every record of the other list, then empties it.
  void MoveCopiesFrom(PlanRecordList& other);
  void Clear() {
    m_items.clear();
    cursor = 0;
  }
  size_t Size() const { return m_items.size(); }
  bool Empty() const { return m_items.empty(); }
  PlanRecord* At(size_t index) const { return m_items[index].get(); }

  size_t cursor = 0;

 private:
  std::vector<std::unique_ptr<PlanRecord>> m_items;
};

template <class T>
class PlanRecordOf : public PlanRecord {
 public:
  PlanRecord* CreateEmpty() const override { return new T; }
  void CopyFrom(const PlanRecord& other) override {
    if (&other != this) static_cast<T&>(*this) = static_cast<const T&>(other);
  }
};

struct PlanPoint {
  double x = 0.0, y = 0.0;
};

class PlanPolylineRecord : public PlanRecordOf<PlanPolylineRecord> {
 public:
  PlanPolylineStyle style;
  std::vector<PlanPoint> points;
};

class PlanTextRecord : public PlanRecordOf<PlanTextRecord> {
 public:
  std::string text, font;
  PlanTextStyle style;
  double x = 0.0, y = 0.0, angle = 0.0;
};

class PlanWallRecord : public PlanRecordOf<PlanWallRecord> {
 public:
  int32_t id = 0;
  PlanWallStyle style;
  double x0 = 0.0, y0 = 0.0;
  PlanPoint corners[4];
  uint8_t side = 0;
  double angle = 0.0;
};

class PlanOpeningRecord : public PlanRecordOf<PlanOpeningRecord> {
 public:
  double position = 0.0;
  int32_t wall_id = 0;
  PlanOpeningStyle style;
};

class PlanFloorPrefix : public PlanRecordOf<PlanFloorPrefix> {};
class PlanRailPrefix : public PlanRecordOf<PlanRailPrefix> {};
class PlanWirePrefix : public PlanRecordOf<PlanWirePrefix> {};
class PlanAreaPrefix : public PlanRecordOf<PlanAreaPrefix> {};

class PlanSymbolRecord : public PlanRecordOf<PlanSymbolRecord> {
 public:
  int16_t child_count = 0;
  PlanPoint p1, p2, p3;
  PlanSymbolStyle style;
  PlanRecordList children;
  double Width() const;
  double Depth() const;
};

class PlanStraightStairRecord : public PlanRecordOf<PlanStraightStairRecord> {
 public:
  PlanStraightStairStyle style;
  double x = 0.0, y = 0.0, angle = 0.0;
};

class PlanCircularStairRecord : public PlanRecordOf<PlanCircularStairRecord> {
 public:
  PlanCircularStairStyle style;
  double cx = 0.0, cy = 0.0;
};

class PlanDimensionRecord : public PlanRecordOf<PlanDimensionRecord> {
 public:
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  PlanDimensionStyle style;
};

// The fixed parts of the records, from their type byte on (the type byte
// is consumed and stored).  Point pairs and child records are read by the
// caller.
void ReadPolylineHead(PlanInput& in, PlanPolylineRecord& r, int16_t& count);
void ReadPolylinePoints(PlanInput& in, PlanPolylineRecord& r, int16_t count);
void ReadWallRecord(PlanInput& in, PlanWallRecord& r);
void ReadOpeningRecord(PlanInput& in, PlanOpeningRecord& r);
void ReadSymbolHead(PlanInput& in, PlanSymbolRecord& r);
void ReadStraightStairRecord(PlanInput& in, PlanStraightStairRecord& r);
void ReadCircularStairRecord(PlanInput& in, PlanCircularStairRecord& r);
void ReadTextRecord(PlanInput& in, PlanTextRecord& r);
void ReadDimensionRecord(PlanInput& in, PlanDimensionRecord& r);
// A prefix of a floor (4), rail (6), wire (9) or area (10): read, nothing kept.
void ReadPrefix(PlanInput& in, int type);

}  // namespace rmstr

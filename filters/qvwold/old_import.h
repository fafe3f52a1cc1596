// The import context of a 2.x drawing: the decoded header, the current
// object head and its pen, brush and text style, the pen, brush and
// named-layer lists, the pending graphics that receive their attributes
// when table records arrive, and progress.  The record reader
// (old_records.cpp, old_graphics.cpp) decodes into it; the conversion
// (old_convert.cpp, old_dimensions.cpp, old_dlines.cpp, old_tables.cpp)
// makes the engine's graphics, styles and variables from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "modlx40.h"
#include "old_input.h"

namespace qvwold {

// Result codes of QVW20READ.
constexpr int32_t kReadOk = 0;
constexpr int32_t kOpenError = -2;
constexpr int32_t kReadError = -8;

// Error bits of the context.
constexpr uint32_t kErrorGeometry = 4;
constexpr uint32_t kErrorGeometryAligned = 8;
constexpr uint32_t kErrorOutOfMemory = 32;
constexpr uint32_t kErrorNoDrawing = 256;
constexpr uint32_t kErrorNoRoot = 512;

constexpr size_t kHeaderSize = 2101;
constexpr int kMaxNesting = 256;
constexpr int kUnitCount = 12;

// Record kinds and sub-record tags.
enum : int16_t {
  kTable = 50,
  kVertexList = 10003,
  kColourRgb = 10004,
  kPen = 10005,
  kTextStyle = 10006,
  kBrush = 10007,
  kPoint = 10008,
  kText = 10009,
  kLine = 10012,
  kEllipse = 10014,
  kArc = 10015,
  kPolyline = 10019,
  kRectangle = 10023,
  kGroup = 10025,
  kGraphicList = 10026,
  kSpline = 10031,
  kSetUp = 10032,
  kBitmap = 10033,
  kColourPalette = 10036,
  kTablePen = 10039,
  kTableBrush = 10040,
  kDoubleLine = 10102,
  kDimLinearH = 10105,
  kDimLinearV = 10106,
  kDimAligned = 10107,
  kDimRadial = 10108,
  kDimLeader = 10109,
  kPointMark = 10110,
  kPolyline2 = 10111,
  kDimension = 10114,
  kBezier = 10115,
  kDoublePolyline = 10116,
  kDimAngular = 10117,
  kDimDiameter = 10118,
  kPage = 10121,
  kTableSetUp = 10302,
  kTableOther = 10304,
  kLayerNames = 10305,
};

struct Pt {
  double x = 0, y = 0;
};

struct PenData {
  int32_t colour = 0;
  uint8_t style = 0;
  int16_t width = 0;
};

struct BrushData {
  int32_t colour = 0;
  uint8_t pattern = 0;
  double scale = 0, angle = 0;
  uint8_t cross = 0;
};

struct StyleData {
  bool present = false;
  int32_t colour = 0;
  uint8_t bits = 0;
  double height = 0;  // inches
  uint8_t font = 0;
  std::string font_name;
  uint8_t height_mode = 255;
  int16_t points = 0;
};

struct RectData {
  bool present = false;
  Pt a, b;
};

struct SetUpData {
  RectData limits, other;
  Pt first, step, origin;
};

struct HeadData {
  uint64_t start = 0;  // the record's kind word
  int32_t size = 0;
  Pt a, b;
  uint8_t f = 0;
  int32_t precision = 2;
  std::string info;
  double rotation = 0;
  int16_t layer = -1;
  int16_t pen = -1, brush = -1;
  int16_t dimensions = 0;
};

// A dimension body as read.
struct DimensionData {
  int16_t kind = 0;
  HeadData head;
  StyleData style;
  int32_t precision = 2;
  Pt p[5];
  uint8_t arrow = 0, text_position = 1, suppress1 = 0, suppress2 = 0;
  double extension_offset = 0, arrow_factor = 0;
};

// A double line as read (segment or polyline).
struct DoubleLineData {
  bool segment = false;
  std::vector<Pt> points;
  double width = 0, start_angle = 0, end_angle = 0;
  uint8_t justification = 0;
  bool closed = false;
  bool own_brush = false;
  BrushData brush;
  std::vector<Pt> gaps[2];
};

struct Pending {
  GraphicRecord* graphic;
  int16_t pen, brush, layer;
  bool dimension;
  bool double_line;
  // What the last application gave; the same pen again changes nothing.
  bool pen_applied = false;
  PenData last_pen;
  // The layer id the last application set (0: none yet).
  uint16_t layer_applied = 0;
  // Neither a closed outline nor a whole arc nor a double line: no brush
  // is ever applied (the graphic's kind and closing do not change).
  bool takes_no_brush = false;
};

struct PenEntry {
  int32_t number;
  PenData pen;
};
struct BrushEntry {
  int32_t number;
  BrushData brush;  // scale converted
};
struct NamedLayer {
  int32_t index;
  std::string name;
};

// One unit of the 2.x unit table.
struct Unit {
  const char* name;
  double inches;
};
extern const Unit kUnits[kUnitCount];

class Import {
 public:
  Import(AppRecord* app, DrawingRecord* drawing, GraphicRecord* container);
  ~Import();
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  // The whole read of the file's bytes: kReadOk or kReadError.
  int32_t Run(ByteSource* source);

  uint32_t errors() const { return errors_; }
  const std::vector<Pending>& pending() const { return pending_; }

  // The header fields (after Run read them).
  struct Header {
    uint8_t bytes[kHeaderSize] = {};
    uint8_t paper_index = 0;
    double custom_width = 0, custom_height = 0, factor = 1;
    int16_t precision = 0;
    double paper_scale = 1, drawing_scale = 1;
    uint8_t paper_unit = 4, drawing_unit = 4;
    uint8_t grid = 0;
  };
  const Header& header() const { return header_; }

 private:
  // ---- reading (old_records.cpp) ----
  bool ReadHeader();
  bool ReadTableRecord(bool page_table);
  bool ReadTableEntry(int16_t tag, bool first);
  bool ReadLayerNames();
  bool ReadPage();
  bool ReadSetUpBody(SetUpData* out);
  bool ReadHeadOnly(HeadData* head, uint64_t start);
  bool ReadHead(HeadData* head, uint64_t start);
  bool ReadAttachedDimensions(const HeadData& head);
  bool ReadColour(int32_t* colour);
  bool ReadPenBody(PenData* pen);
  bool ReadBrushBody(BrushData* brush);
  bool ReadOptionalPen(bool* present);
  bool ReadOptionalBrush(bool* present, BrushData* into);
  bool ReadOptionalStyle(StyleData* style);
  bool ReadPointSub(Pt* p);
  bool ReadRect(RectData* r);
  bool ReadVertexList(std::vector<Pt>* points);
  bool SkipTo(uint64_t end);
  bool SkipUnknown(uint64_t start);
  void Progress();

  // ---- graphic records (old_graphics.cpp) ----
  bool ReadGraphicRecords(int32_t count, int depth);
  bool ReadGraphicRecord(int depth);
  bool ReadText(uint64_t start);
  bool ReadLineRecord(uint64_t start);
  bool ReadEllipse(uint64_t start);
  bool ReadArc(uint64_t start);
  bool ReadPolyline(int16_t kind, uint64_t start);
  bool ReadGroup(uint64_t start, int depth);
  bool ReadGraphicList(uint64_t start, int depth);
  bool ReadBitmap(uint64_t start);
  bool ReadDoubleLine(uint64_t start);
  bool ReadDoublePolyline(uint64_t start);
  bool ReadGapList(std::vector<Pt>* out);
  bool ReadPointMark(uint64_t start);
  bool ReadDimensionRecord(uint64_t start);
  bool ReadDimensionBody(int16_t kind);
  bool ReadDimensionChildren(int16_t n, int k, int32_t* precision);

  // ---- conversion (old_convert.cpp) ----
  GraphicRecord* NewFromTemplate(int32_t kind, bool with_vertices);
  bool AddVertex(GraphicRecord* g, Pt p, bool convert, uint32_t flags = 0, bool set_flags = false);
  bool Place(GraphicRecord* g);
  void AddPending(GraphicRecord* g, const HeadData& head, bool dimension, bool double_line);
  void DropGraphic(GraphicRecord* g);
  double Length(double inches) const;
  Pt Convert(Pt p) const;
  double TextHeight(const StyleData& s, bool points_formula) const;
  bool MakePolyline(std::span<const Pt> points, bool closed, const HeadData* head, int32_t method,
                    GraphicRecord** made);
  bool MakeLine(const HeadData& head);
  bool MakeArc(const HeadData& head, Pt centre, double r1, double r2, double start, double end);
  bool MakeText(const HeadData& head, const StyleData& style, const std::string& text, Pt at, uint8_t horizontal,
                uint8_t vertical);
  bool MakeCurve(const HeadData& head, std::vector<Pt> points, bool closed, int16_t segments, bool bezier);
  bool MakePointMark(const HeadData& head, uint8_t type);
  bool MakeBitmap(const HeadData& head, std::vector<uint8_t>& packed);
  void SetProperty(GraphicRecord* g, int32_t method, int32_t number, VARTYPE type, const void* value);

  // ---- dimensions (old_dimensions.cpp) ----
  bool MakeDimension(const DimensionData& d);

  // ---- double lines (old_dlines.cpp) ----
  bool MakeDoubleLine(const HeadData& head, const DoubleLineData& d);
  bool MakeDoubleLineFill(GraphicRecord* g, int32_t method, const HeadData& head, const std::vector<Pt>& path,
                          const BrushData& brush);

  // ---- tables (old_tables.cpp) ----
  void PrepareDrawing();
  bool ConvertHeader();
  void ApplySetUp(const SetUpData& s);
  void ApplyAttributes();
  void ApplyPen(Pending& p);
  void ApplyBrush(GraphicRecord* g, const BrushData& b, bool double_line);
  void ApplyLayer(Pending& p);
  int16_t LineStyleOf(int32_t index);
  int16_t InvisibleStyle();
  TableRecord* Variables() const;

  AppRecord* app_;
  DrawingRecord* drawing_;
  GraphicRecord* container_;
  GraphicRecord* parent_;
  GraphicRecord* template_ = nullptr;
  VertexRecord* scratch_ = nullptr;
  OldInput* in_ = nullptr;
  uint32_t errors_ = 0;
  Header header_;
  double unit_inches_ = 1;
  double default_brush_scale_ = 1;
  double fill_threshold_ = 0;
  bool landscape_ = false;
  double point_size_ = 0;

  PenData pen_;
  BrushData brush_;
  StyleData style_;

  std::vector<Pending> pending_;
  std::vector<PenEntry> pens_;
  std::vector<BrushEntry> brushes_;
  std::vector<NamedLayer> layers_;
  // Looked-up ids for the import's life: line styles by 2.x index, the
  // invisible style (0: not looked up yet), layers by 2.x index (cleared
  // when layer names arrive).
  int16_t line_style_ids_[13] = {};
  int16_t invisible_id_ = 0;
  bool invisible_looked_up_ = false;
  std::unordered_map<int32_t, uint16_t> layer_ids_;

  HostCallbacks host_{};
  char* progress_text_ = nullptr;
  uint64_t progress_total_ = 0, progress_last_ = 0;
};


// Packed DIB check: the header (12 or 40 bytes), sizes, colour table and
// image all within the block.
bool PackedDibIsSound(const uint8_t* block, size_t size);

}  // namespace qvwold

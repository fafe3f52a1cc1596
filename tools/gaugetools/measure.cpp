// The measuring tools' shared routines: unit choices and state, the factor,
// number texts, result records and the height pick.
#include "measure.h"

#include <cstring>
#include <vector>

#include "utilities.h"
#include "win/win.h"

namespace qv::tools {

// Supplies the measuring tools with units, number texts, result records and point heights. A tool
// loads the drawing's unit through MeasureUnits, asks MeasureUnitFactor for the scale, formats the
// scaled values and appends them to a record that SendMeasureResult hands to the host. The format
// functions signal failure with a length of 0, and the factor does so with 0, so callers must test
// both before sending.
const MeasureUnitChoice kMeasureUnitChoices[kMeasureUnitChoiceCount] = {
    {106, "Unit:Default", nullptr, -1}, {107, "Unit:Dec Inch", "in", 2},   {108, "Unit:Fract Inch", "in", 5},
    {109, "Unit:Dec Feet", "ft", 2},    {110, "Unit:Fract Feet", "ft", 5}, {111, "Unit:Dec Ft-In", "ft", 3},
    {112, "Unit:Fract Ft-In", "ft", 4}, {113, "Unit:Dec mm", "mm", 2},     {114, "Unit:Dec m", "m", 2},
};

namespace {

constexpr double kInchesPerMm = 0.03937007874015748;

TableRecord* DrawingVariables(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, kDrawingVariables) : nullptr;
}

// The unit's size in millimetres, 1.0 when it is not found.
double UnitSize(DrawingRecord* drawing, const char* unit) {
  double factor = 1.0;
  AppRecord* app = drawing ? DrawingGetApp(drawing) : AppGetCurrentApp();
  // The factor is set again on failure, because the lookup receives its address and may have
  // written to it.
  if (!unit || !*unit || !AppGetLUnitValue(app, unit, nullptr, &factor, nullptr)) factor = 1.0;
  MODLXResult(1);
  return factor;
}

}  // namespace

const MeasureUnitChoice* FindMeasureUnitChoice(int32_t id) {
  for (const auto& c : kMeasureUnitChoices)
    if (c.id == id) return &c;
  return nullptr;
}

void MeasureUnits::ReadDrawing(DrawingRecord* drawing) {
  TableRecord* vars = DrawingVariables(drawing);
  if (!vars) return;
  // The first call only asks for the length. The buffer has one extra zeroed byte, so an absent or
  // empty variable gives an empty unit name.
  const int32_t length = TableGetStringVarEx(vars, "$LUNAME", nullptr, 0);
  std::vector<char> name(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  if (length > 0) TableGetStringVarEx(vars, "$LUNAME", name.data(), length + 1);
  drawing_unit_ = name.data();
  drawing_system_ = UnitsGetLinearSystem(vars);
  MODLXResult(1);
}

void MeasureUnits::OnReset(DrawingRecord* drawing) {
  ReadDrawing(drawing);
  // Only the first reset adopts the drawing's unit; later ones keep the unit already in use.
  if (unit_.empty()) {
    unit_ = drawing_unit_;
    system_ = drawing_system_;
  }
}

void MeasureUnits::BeforeOutput(DrawingRecord* drawing) {
  ReadDrawing(drawing);
  // Under the default choice a unit changed in the drawing shows up in the next output, while an
  // explicit choice stays in force.
  if (choice_ == kUnitDefault) {
    unit_ = drawing_unit_;
    system_ = drawing_system_;
  }
}

int32_t MeasureUnits::Choose(int32_t id) {
  const MeasureUnitChoice* c = FindMeasureUnitChoice(id);
  if (!c) return 0;
  choice_ = id;
  // A null unit or a system of -1 in the table stands for the drawing's own value, as last read by
  // ReadDrawing. Id 111 sets "ft" and system 3, while id 106 takes both from the drawing. An
  // unknown id changes nothing.
  unit_ = c->unit ? c->unit : drawing_unit_;
  system_ = c->system >= 0 ? c->system : drawing_system_;
  return 1;
}

double MeasureUnitFactor(DrawingRecord* drawing, const std::string& unit) {
  TableRecord* vars = DrawingVariables(drawing);
  if (!vars) return 0;
  const double own = UnitsGetLinearUnitInMm(vars);
  double size = 0;
  AppRecord* app = DrawingGetApp(drawing);
  const int32_t found = AppGetLUnitValue(app, unit.c_str(), nullptr, &size, nullptr);
  MODLXResult(1);
  if (!found || own == 0 || size == 0) return 0;
  // Multiplying a drawing length by this gives the chosen unit. A drawing in mm shown in inches
  // has 1 / 25.4, so 254 becomes 10.
  return own / size;
}

int32_t FormatMeasureLength(DrawingRecord* drawing, double value, char* buffer, int32_t size, int32_t system,
                            const char* unit) {
  if (!buffer || size < 1) return 0;
  int32_t precision = 4;
  if (TableRecord* vars = DrawingVariables(drawing)) {
    if (!TableGetIntVarEx(vars, "$LUPREC", &precision)) precision = 4;
    MODLXResult(1);
  }
  const bool feet_inches = system == 3 || system == 4;
  // Systems 3 and 4 are given their value in inches: 2.5 ft is 2.5 * 304.8 mm, which is 30 inches.
  if (feet_inches) value *= UnitSize(drawing, unit) * kInchesPerMm;
  int32_t length = LinearUnitToText(value, system, buffer, size, precision);
  // No unit name follows a feet-and-inches text or one that already carries an inch mark.
  if (feet_inches || !unit || !*unit || std::strchr(buffer, '"')) return length;
  const int32_t unit_length = static_cast<int32_t>(std::strlen(unit));
  // The name is added only if the space, the name and the terminator fit; otherwise the bare
  // number is returned. "12.5" with "mm" becomes "12.5 mm" and the length goes from 4 to 7.
  if (length + unit_length + 3 < size) {
    buffer[length] = ' ';
    std::memcpy(buffer + length + 1, unit, static_cast<size_t>(unit_length) + 1);
    length += unit_length + 1;
  }
  return length;
}

int32_t FormatPaperLength(DrawingRecord* drawing, double value, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  if (!DrawingStdNumericToTextEx(drawing, value, buffer, size, 1, 20532)) return 0;
  return static_cast<int32_t>(std::strlen(buffer));
}

int32_t FormatMeasureAngle(DrawingRecord* drawing, double radians, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  return UnitsAngleToTextEx(DrawingVariables(drawing), radians, buffer, size, 0);
}

// The caller owns the record until it passes it to SendMeasureResult or disposes it; null means
// that memory ran out.
MeasureResultRecord* NewMeasureResult(int32_t kind) {
  auto* record = static_cast<MeasureResultRecord*>(MODLXNewEx(sizeof(MeasureResultRecord)));
  if (!record) return nullptr;
  record->kind = kind;
  record->text[0] = '\0';
  return record;
}

void AppendMeasureText(MeasureResultRecord* record, const char* text) {
  if (!record || !text) return;
  size_t have = strnlen(record->text, kMeasureTextSize - 1);
  // Text that does not fit is cut and the last byte is kept for the terminator. In a buffer of 10
  // holding 7 characters, room is 2, so at most two more are copied.
  const size_t room = kMeasureTextSize - 1 - have;
  const size_t add = strnlen(text, room);
  std::memcpy(record->text + have, text, add);
  record->text[have + add] = '\0';
}

// Ownership of the record passes on here in every case, so the caller must not use or dispose it
// afterwards.
void SendMeasureResult(HWND main_frame, MeasureResultRecord* record) {
  // Without a window to own it the record is dropped here.
  if (!main_frame) {
    if (record) MODLXDisposeEx(record);
    return;
  }
  SendMessage(main_frame, kMsgClearResults, 0, 0);
  SendMessage(main_frame, kMsgMeasureResult, 0, reinterpret_cast<LPARAM>(record));
}

// Clears the results, sends a null record and then an empty one that carries only the tool's kind.
// If memory runs out, the first two messages have already been sent.
int32_t AnnounceMeasureTool(HWND main_frame, int32_t kind) {
  SendMessage(main_frame, kMsgClearResults, 0, 0);
  SendMessage(main_frame, kMsgMeasureResult, 0, 0);
  MeasureResultRecord* record = NewMeasureResult(kind);
  if (!record) return kStatusFailed;
  SendMessage(main_frame, kMsgMeasureResult, 0, reinterpret_cast<LPARAM>(record));
  return 0;
}

uint32_t SnapModePickFlags(int32_t snap_mode) {
  const auto mode = static_cast<uint32_t>(snap_mode);
  // Either of two mode bits selects the wider base set, and four others each add one flag. The
  // bits do not map in order, so a plain shift would not do: mode 0x28 gives 767 + 16384 + 65536 =
  // 82687.
  uint32_t flags = (mode & (0x10 | 0x100)) ? 2815u : 767u;
  if (mode & 0x08) flags |= 1u << 14;
  if (mode & 0x40) flags |= 1u << 15;
  if (mode & 0x20) flags |= 1u << 16;
  if (mode & 0x80) flags |= 1u << 17;
  return flags;
}

int32_t ReadSnapMode(DrawingRecord* drawing) {
  // A missing table or variable reads as 0, which the coordinates tool takes as relative and
  // Cartesian.
  int32_t mode = 0;
  AppRecord* app = drawing ? DrawingGetApp(drawing) : nullptr;
  if (TableRecord* vars = app ? AppGetTable(app, kSystemVariables) : nullptr) {
    if (!TableGetIntVarEx(vars, "$SNAPMODE", &mode)) mode = 0;
  }
  MODLXResult(1);
  return mode;
}

int32_t PickPointHeight(DrawingRecord* drawing, int32_t snap_mode, double x, double y, double z, double* out_x,
                        double* out_y, double* out_z) {
  AppRecord* app = drawing ? DrawingGetApp(drawing) : nullptr;
  GraphicRecord* found = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* point = VertexNewEx(x, y, z);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  int32_t done = 0;
  if (found && point && nearest) {
    // The point goes to world coordinates before the search, because the nearest point is compared
    // with it and the outputs are taken from it.
    if (drawing && DrawingGetWorkPlane(drawing)) WorkPlaneToWorld(drawing, point, point, nullptr);
    double wx = VertexGetX(point), wy = VertexGetY(point), wz = VertexGetZ(point);
    GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
    GraphicRecord* hit = nullptr;
    if (root) {
      const double d = GraphicGetDistanceEx(root, nullptr, point, nullptr, nearest, found, &hit,
                                            GetPickAperture(drawing), SnapModePickFlags(snap_mode), 0, 0);
      // Only the height is taken from a graphic, and only if its nearest point has exactly the
      // same x and y. A graphic merely within the aperture changes nothing, so the given position
      // never moves.
      if (d >= 0 && VertexGetX(nearest) == wx && VertexGetY(nearest) == wy) wz = VertexGetZ(nearest);
    }
    if (out_x) *out_x = wx;
    if (out_y) *out_y = wy;
    if (out_z) *out_z = wz;
    done = 1;
  } else {
    MODLXSetResult(1);
  }
  // Any of the three allocations may have failed, so each one is tested separately.
  if (nearest) VertexDispose(&nearest);
  if (point) VertexDispose(&point);
  if (found) GraphicDumpAll(&found);
  return done;
}

}  // namespace qv::tools

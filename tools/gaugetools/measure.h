// What the measuring tools share: the unit choices of their local menus and
// the unit in use, the conversion factor, the length, paper and angle
// texts, the result record sent to the host's main frame, and the pick of a
// point's height from the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "modlx40.h"
#include "motionkit.h"
#include "win/types.h"

namespace qv::tools {

// One unit item of a measuring tool's local menu: the unit name looked up
// in the application's linear units (null: the drawing's $LUNAME) and the
// linear system of the text (-1: the drawing's own).
struct MeasureUnitChoice {
  int32_t id;
  const char* caption;
  const char* unit;
  int32_t system;
};
constexpr int kMeasureUnitChoiceCount = 9;
extern const MeasureUnitChoice kMeasureUnitChoices[kMeasureUnitChoiceCount];
constexpr int32_t kUnitDefault = 106;
// The choice of an item id, null for another id.
const MeasureUnitChoice* FindMeasureUnitChoice(int32_t id);

// A measuring tool's unit state: the current choice, the unit name and
// system in use, and the drawing's own.  Names of any length are kept whole.
class MeasureUnits {
 public:
  // At reset: the drawing's unit is read; the unit in use takes it while
  // its name is still empty.
  void OnReset(DrawingRecord* drawing);
  // Before an output: read again; the default choice follows the drawing.
  void BeforeOutput(DrawingRecord* drawing);
  // 1 and the choice taken for a unit item, 0 for another id.
  int32_t Choose(int32_t id);

  int32_t choice() const { return choice_; }
  const std::string& unit() const { return unit_; }
  int32_t system() const { return system_; }
  const std::string& drawing_unit() const { return drawing_unit_; }
  int32_t drawing_system() const { return drawing_system_; }

 private:
  void ReadDrawing(DrawingRecord* drawing);
  int32_t choice_ = kUnitDefault;
  std::string unit_;
  int32_t system_ = 2;
  std::string drawing_unit_;
  int32_t drawing_system_ = 2;
};

// The factor from world values to the unit: the drawing's unit size in
// millimetres over the named unit's; 0 when the unit is not found or a
// size is 0 (the tool then gives up its output).
double MeasureUnitFactor(DrawingRecord* drawing, const std::string& unit);

// A length in the system and unit: its text length, 0 without buffer or
// for a size below 1.  Feet-inch systems (3, 4) take the value from the
// unit to inches and append no unit name; the others append " unit" when
// it fits and the text holds no double quote.
int32_t FormatMeasureLength(DrawingRecord* drawing, double value, char* buffer, int32_t size, int32_t system,
                            const char* unit);
// A paper length in the paper unit ($LUPAPER1); 0 when it cannot be made.
int32_t FormatPaperLength(DrawingRecord* drawing, double value, char* buffer, int32_t size);
// An angle in radians in the drawing's angular units.
int32_t FormatMeasureAngle(DrawingRecord* drawing, double radians, char* buffer, int32_t size);

// A new empty result record of the kind (MODLXNewEx); null when memory runs out.
MeasureResultRecord* NewMeasureResult(int32_t kind);
// Appends the text, cut so that the record keeps 599 characters and the zero.
void AppendMeasureText(MeasureResultRecord* record, const char* text);
// Sends 4520 and then 4521 with the record, which the host then owns.
void SendMeasureResult(HWND main_frame, MeasureResultRecord* record);
// The announcement of a measuring tool at reset: 4520, 4521 with 0 and
// 4521 with an empty record of the kind.  kStatusFailed when the record
// cannot be made (the first two are sent), else 0.
int32_t AnnounceMeasureTool(HWND main_frame, int32_t kind);

// The pick flags of a snap mode ($SNAPMODE).
uint32_t SnapModePickFlags(int32_t snap_mode);
// The system variable $SNAPMODE of the drawing's application, 0 when unset.
int32_t ReadSnapMode(DrawingRecord* drawing);
// The point in world coordinates, with the z of a graphic point found at
// exactly the same x and y.  1; 0 (out unchanged, result code 1) when the
// temporary records cannot be made.
int32_t PickPointHeight(DrawingRecord* drawing, int32_t snap_mode, double x, double y, double z, double* out_x,
                        double* out_y, double* out_z);

}  // namespace qv::tools

// What the default-tree path remembers between calls so that writing the
// same defaults again, and applying unchanged defaults to a graphic like the
// last one, cost a comparison instead of a round of variables by name.
#pragma once

#include <cstdint>
#include <string>

#include "core/pen_brush_text.h"

struct DrawingRecord;
struct GraphicRecord;
struct TableRecord;

namespace qv::engine {

// The state of a table that a result depends on: which table (its address,
// creation number and the engine start it was made under) and its change
// count.
struct TableStamp {
  const TableRecord* table = nullptr;
  uint64_t generation = 0, serial = 0;
  uint32_t changes = 0;
  bool SameTable(const TableStamp& o) const {
    return table == o.table && generation == o.generation && serial == o.serial;
  }
  bool operator==(const TableStamp&) const = default;
};
TableStamp StampOf(TableRecord* table);

// Every value DrawingSetDefaultsFromGraphic writes for a graphic that holds
// no template text and has no regen method, as the graphic's getters give
// them, in the order they are written.
struct PlainDefaults {
  std::string info;
  double pen_width = 0, pen_scale = 0;
  int32_t pen_colour = 0;
  double brush_angle = 0, brush_scale = 0;
  int32_t brush_colour = 0;
  int32_t scale_system = 0, pen_alignment = 0, brush_winding = 0, hatch_cross = 0, origin_by_entity = 0;
  double origin_x = 0, origin_y = 0, origin_z = 0;
  std::string layer, line_style, brush_style;
};
void ReadPlainDefaults(GraphicRecord* graphic, DrawingRecord* drawing, PlainDefaults* out);
void WritePlainDefaults(TableRecord* variables, const PlainDefaults& values);

// GraphicSetProperties on a graphic without template text, regen method or
// governing template is a function of the variables, the layer, line-style
// and brush-style tables, the attribute tables and the graphic's own pen,
// brush, layer and pen alignment.  A run that changed none of those tables
// is remembered with its result; a later graphic that starts where that one
// started, under tables in the same state, gets the same result by the use
// counts alone (when the result's records still hold the same values).
struct PropertiesInputs {
  TableStamp variables, layers, line_styles, brush_styles;
  TableStamp pens, brushes;  // compared as tables only
  uint8_t kind = 0;
  uint16_t pen = 0, brush = 0, layer = 0;
  bool pen_record = false, brush_record = false;
  PenAttributes pen_value{};
  BrushAttributes brush_value{};
  uint32_t alignment_bits = 0;
};
// False when the graphic is not one the memo covers.
bool ReadPropertiesInputs(GraphicRecord* graphic, DrawingRecord* drawing, PropertiesInputs* out);

// The same inputs and the graphic's info text are all that the getters
// behind a plain graphic's defaults read (the names come from the layer,
// line-style and brush-style tables).  The last plain defaults written with
// the drawing's notification off are remembered by them, with the variable
// table's state just after: while the table has not changed since, writing
// the defaults of a graphic with the same inputs finds each value in place
// but an empty text, which is stored anew with the same content each time
// (and the host told), so only those are written again.
struct PlainDefaultsSource {
  PropertiesInputs inputs;
  char info[256] = {};
};
// False when the graphic is not covered (or its info text is longer).
bool ReadPlainDefaultsSource(GraphicRecord* graphic, DrawingRecord* drawing, PlainDefaultsSource* out);
bool PlainDefaultsInPlace(const PlainDefaultsSource& source);
// After writing them: `source` as read before, the values written, the
// variables as they are.
void RememberPlainDefaults(const PlainDefaultsSource& source, const PlainDefaults& values, TableRecord* variables);
// The empty texts of the remembered write stored again, and the variables'
// state after that remembered.
void WriteEmptyTextsAgain(TableRecord* variables);
// Applies the remembered result when the inputs match it; false when the
// full way must be taken.
bool ReplayProperties(GraphicRecord* graphic, const PropertiesInputs& inputs);
// After the full way: remembered when the run left the inputs' tables as it
// found them.
void RememberProperties(GraphicRecord* graphic, DrawingRecord* drawing, const PropertiesInputs& before);

}  // namespace qv::engine

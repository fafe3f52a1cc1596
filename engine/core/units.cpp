// Unit settings of a drawing, conversions between internal and user units,
// and the formatting and reading of distances and angles in them.
//
// The settings are variables of the table passed in; a setting that is
// missing takes the value a new drawing would show (decimal units,
// counter-clockwise degrees, factors 1, 1, 0).
#include <cmath>
#include <cstring>
#include <string>

#include "core/text_internal.h"
#include "core/units_internal.h"
#include "core/vertex.h"
#include "modlx/numeric.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "modlx/vertex.h"

namespace {

namespace units = qv::engine::units;

// Converts coordinates, distances and angles between a drawing's internal units and the units its
// user sees, and writes and reads them as text. Settings are fetched from the table whenever they
// are needed, so a changed variable takes effect at the next call. Internal angles are radians,
// and named length units are converted by way of millimetres, a unit's size being its length in
// them. Vertices and axis distances use the table's factors instead of named units. The text
// functions combine these conversions with LinearUnitToText, AngularUnitToText and their reading
// counterparts.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTurnsPerRadian = 0.15915494309189535;
constexpr double kPerInch = 0.03937007874015748;  // 1 / 25.4
// A factor no larger than this counts as zero, which keeps the conversions from dividing by it.
constexpr double kTiny = 1e-7;

int32_t Int(TableRecord* t, uint16_t id, int32_t missing) {
  int32_t v = 0;
  return TableGetIntVar(t, id, &v) ? v : missing;
}

double Number(TableRecord* t, uint16_t id, double missing) {
  double v = 0;
  return TableGetNumericVar(t, id, &v) ? v : missing;
}

VertexRecord Point(TableRecord* t, uint16_t id, double x, double y, double z) {
  VertexRecord v{};
  if (!TableGetVertexVar(t, id, &v)) VertexSet(&v, x, y, z);
  return v;
}

VertexRecord Factors(TableRecord* t) { return Point(t, units::kLUFactors, 1, 1, 0); }

// One full turn in the given system: 360, 400, or 2 pi for any value not listed. Angles are
// converted as fractions of a turn, so this is the only scale they need.
double FullTurn(int32_t system) {
  switch (system) {
    case 0: case 1: case 4: return 360;
    case 2: return 400;
    default: return kTwoPi;
  }
}

// The size of a named unit when it is known and above 0.
bool UnitSize(const char* name, double* size) {
  // The caller's size is written only on success, so a preset value survives a failure. Requiring
  // more than 0 makes the result usable as a divisor.
  double s = 0;
  if (!name || !*name || !units::LookupLinearUnit(name, &s) || !(s > 0)) return false;
  *size = s;
  return true;
}

bool FeetAndInches(int32_t system) { return system == 3 || system == 4; }

}  // namespace

// --- Settings --------------------------------------------------------------

MODLX_API int16_t MODLX_CALL UnitsGetLinearSystem(TableRecord* table) {
  // While kGdSpace is 1 the stored system is ignored and 2 is reported; UnitsGetLinearPrec reports
  // 4 in the same way. A system set meanwhile is stored but does not show until kGdSpace changes.
  if (Int(table, units::kGdSpace, 0) == 1) return 2;
  return static_cast<int16_t>(Int(table, units::kLUnits, 2));
}

MODLX_API int32_t MODLX_CALL UnitsSetLinearSystem(TableRecord* table, int16_t system) {
  return TableSetIntVar(table, units::kLUnits, system);
}

MODLX_API int16_t MODLX_CALL UnitsGetLinearPrec(TableRecord* table) {
  if (Int(table, units::kGdSpace, 0) == 1) return 4;
  return static_cast<int16_t>(Int(table, units::kLUPrec, 4));
}

MODLX_API int16_t MODLX_CALL UnitsGetMeasureSystem(TableRecord* table) {
  return static_cast<int16_t>(Int(table, units::kLUnitSys, 1));
}

MODLX_API int32_t MODLX_CALL UnitsSetMeasureSystem(TableRecord* table, int16_t value) {
  return TableSetIntVar(table, units::kLUnitSys, value);
}

MODLX_API int32_t MODLX_CALL UnitsGetLinearUnit(TableRecord* table, char* buffer, int32_t size) {
  return TableGetStringVar(table, units::kLUName, buffer, size);
}

MODLX_API int32_t MODLX_CALL UnitsSetLinearUnit(TableRecord* table, const char* name) {
  return TableSetStringVar(table, units::kLUName, name);
}

MODLX_API int32_t MODLX_CALL UnitsGetDefaultUnit(TableRecord* table, uint16_t variable, char* buffer,
                                                 int32_t size) {
  // Emptied first for callers that ignore the result, such as UnitsGetLUnitValue: if the read
  // fails and leaves the buffer alone, they see an empty name, which UnitSize rejects.
  if (buffer && size > 0) buffer[0] = '\0';
  return TableGetStringVar(table, variable ? variable : units::kLUName, buffer, size);
}

MODLX_API int32_t MODLX_CALL UnitsGetLUnitValue(TableRecord* table, uint16_t variable, double* value) {
  // Preset so that a caller ignoring the result, as UnitsGetLinearUnitInMm does, gets 1 for an
  // unknown unit.
  if (value) *value = 1.0;
  char name[16];
  UnitsGetDefaultUnit(table, variable, name, sizeof name);
  double size = 0;
  if (!UnitSize(name, &size)) return 0;
  if (value) *value = size;
  return 1;
}

MODLX_API double MODLX_CALL UnitsGetLinearUnitInMm(TableRecord* table) {
  double size = 1.0;
  UnitsGetLUnitValue(table, units::kLUName, &size);
  return size;
}

MODLX_API int32_t MODLX_CALL UnitsGetLinearFactors(TableRecord* table, VertexRecord* vertex) {
  if (!vertex) return 0;
  if (TableGetVertexVar(table, units::kLUFactors, vertex)) return 1;
  // The vertex is filled in either case; the result only tells whether the values came from the
  // table.
  VertexSet(vertex, 1, 1, 0);
  return 0;
}

MODLX_API int32_t MODLX_CALL UnitsSetLinearFactors(TableRecord* table, const VertexRecord* vertex) {
  return TableSetVertexVar(table, units::kLUFactors, vertex);
}

MODLX_API int32_t MODLX_CALL UnitsGetLinearOrigin(TableRecord* table, VertexRecord* vertex) {
  if (!vertex) return 0;
  if (TableGetVertexVar(table, units::kLUOrigin, vertex)) return 1;
  VertexSet(vertex, 0, 0, 0);
  return 0;
}

MODLX_API int32_t MODLX_CALL UnitsSetLinearOrigin(TableRecord* table, const VertexRecord* vertex) {
  return TableSetVertexVar(table, units::kLUOrigin, vertex);
}

MODLX_API int16_t MODLX_CALL UnitsGetAngularSystem(TableRecord* table) {
  return static_cast<int16_t>(Int(table, units::kAUnits, 0));
}

MODLX_API int32_t MODLX_CALL UnitsSetAngularSystem(TableRecord* table, int16_t system) {
  return TableSetIntVar(table, units::kAUnits, system);
}

MODLX_API int16_t MODLX_CALL UnitsGetAngularPrec(TableRecord* table) {
  return static_cast<int16_t>(Int(table, units::kAUPrec, 0));
}

MODLX_API int16_t MODLX_CALL UnitsGetAngularDirection(TableRecord* table) {
  return static_cast<int16_t>(Int(table, units::kAngDir, 0));
}

MODLX_API int32_t MODLX_CALL UnitsSetAngularDirection(TableRecord* table, int32_t clockwise) {
  // Any non-zero argument is stored as 1, because the conversions test for exactly 1.
  return TableSetIntVar(table, units::kAngDir, clockwise ? 1 : 0);
}

MODLX_API double MODLX_CALL UnitsGetAngularOffset(TableRecord* table) {
  // In degrees whatever the angular system is, which is why the conversions divide it by 360 and
  // not by FullTurn.
  return Number(table, units::kAngBase, 0);
}

MODLX_API int32_t MODLX_CALL UnitsSetAngularOffset(TableRecord* table, double degrees) {
  return TableSetNumericVar(table, units::kAngBase, degrees);
}

MODLX_API int32_t MODLX_CALL UnitsGetAngularUnit(TableRecord* table, char* buffer, int32_t size) {
  return TableGetStringVar(table, units::kAUName, buffer, size);
}

MODLX_API int32_t MODLX_CALL UnitsSetAngularUnit(TableRecord* table, const char* name) {
  return TableSetStringVar(table, units::kAUName, name);
}

// --- Conversions -----------------------------------------------------------

MODLX_API double MODLX_CALL UnitsAngleIToU(TableRecord* table, double angle, int32_t relative) {
  // Counts in turns. With an offset of 90 degrees, an internal angle of 0 gives -0.25; clockwise
  // turns that into 0.25, shown as 90 degrees, while counter-clockwise wraps it to 0.75, shown as
  // 270.
  double t = angle * kTurnsPerRadian;
  if (!relative) {
    t -= UnitsGetAngularOffset(table) / 360;
    if (UnitsGetAngularDirection(table) == 1) t = -t;
  }
  if (!std::isfinite(t)) return 0;
  double fraction = std::fabs(t) - std::floor(std::fabs(t));
  // Brings the angle into a single turn, for relative angles too, so -90 degrees comes out as 270.
  // A whole negative turn has the fraction 0 and becomes 1 here, which the next test turns into 0.
  t = t < 0 ? 1 - fraction : fraction;
  const double one = 1.0;
  if (std::fabs(t) <= kTiny || DoubleVsDouble(&t, &one) == 0) return 0;
  return FullTurn(UnitsGetAngularSystem(table)) * t;
}

MODLX_API double MODLX_CALL UnitsAngleUToI(TableRecord* table, double angle, int32_t relative) {
  double full = FullTurn(UnitsGetAngularSystem(table));
  if (relative) return angle / full * kTwoPi;
  // Undoes UnitsAngleIToU in reverse order, direction before offset: clockwise 90 with an offset
  // of 90 gives -0.25 + 0.25 = 0. The result is not reduced to one turn; counter-clockwise 270
  // with that offset gives 2 pi.
  if (UnitsGetAngularDirection(table) == 1) angle = -angle;
  return (angle / full + UnitsGetAngularOffset(table) / 360) * kTwoPi;
}

namespace {
double AxisFactor(TableRecord* table, char axis) {
  VertexRecord f = Factors(table);
  // Any axis character other than X or x selects the y factor.
  return (axis == 'X' || axis == 'x') ? f.x : f.y;
}
}  // namespace

MODLX_API double MODLX_CALL UnitsDistanceIToU(TableRecord* table, double distance, char axis) {
  double f = AxisFactor(table, axis);
  // A distance has no sign, so -10 with a factor of 2 gives 20. A factor near 0 leaves the length
  // unscaled, here and in UnitsDistanceUToI.
  return std::fabs(f) <= kTiny ? std::fabs(distance) : std::fabs(distance * f);
}

MODLX_API double MODLX_CALL UnitsDistanceUToI(TableRecord* table, double distance, char axis) {
  double f = AxisFactor(table, axis);
  return std::fabs(f) <= kTiny ? std::fabs(distance) : std::fabs(distance / f);
}

namespace {
bool FactorsUsable(const VertexRecord& f) {
  // One factor near 0 turns the conversion off for all three axes. The fallback factors 1, 1, 0
  // fail on z, so without stored factors the vertices are copied as they are and the origin is not
  // applied either.
  return std::fabs(f.x) > kTiny && std::fabs(f.y) > kTiny && std::fabs(f.z) > kTiny;
}
}  // namespace

MODLX_API int32_t MODLX_CALL UnitsVertexIToU(TableRecord* table, const VertexRecord* in, VertexRecord* out) {
  if (!in || !out) return 0;
  VertexRecord f = Factors(table);
  if (!FactorsUsable(f)) {
    VertexSet(out, in->x, in->y, in->z);
    return 1;
  }
  VertexRecord o = Point(table, units::kLUOrigin, 0, 0, 0);
  // The origin is added after scaling, so it is in user units: x = 5 with factor 2 and origin 10
  // gives 20.
  VertexSet(out, in->x * f.x + o.x, in->y * f.y + o.y, in->z * f.z + o.z);
  return 1;
}

MODLX_API int32_t MODLX_CALL UnitsVertexUToI(TableRecord* table, const VertexRecord* in, VertexRecord* out) {
  if (!in || !out) return 0;
  VertexRecord f = Factors(table);
  if (!FactorsUsable(f)) {
    VertexSet(out, in->x, in->y, in->z);
    return 1;
  }
  VertexRecord o = Point(table, units::kLUOrigin, 0, 0, 0);
  // Takes the origin off before dividing, the reverse of UnitsVertexIToU: (20 - 10) / 2 = 5.
  VertexSet(out, (in->x - o.x) / f.x, (in->y - o.y) / f.y, (in->z - o.z) / f.z);
  return 1;
}

// --- Text ------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL UnitsNumericToTextEx(TableRecord* table, uint16_t source, uint16_t target,
                                                  double value, char* buffer, int32_t size,
                                                  const char* unit, int32_t append) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  int32_t system = UnitsGetLinearSystem(table);
  int32_t precision = 4;
  // Only the target kLUName follows the drawing's system and precision. Other targets are written
  // with precision 4 in system 2, except that system 1 is kept.
  if (target == units::kLUName) {
    precision = UnitsGetLinearPrec(table);
  } else if (system != 1) {
    system = 2;
  }
  if (FeetAndInches(system)) {
    // With append the system stays and the unit name is left off. Without it the caller wants a
    // bare number, so 4 becomes 5 and 3 becomes 2, and the value is then converted through a named
    // unit instead of inches.
    if (append) append = 0;  // feet-and-inch texts carry their own marks
    else system = system == 4 ? 5 : 2;
  }
  char target_unit[64] = "";
  std::string name = unit ? unit : "";
  if (append) {
    // target_unit stays empty unless append is still set, so a caller that passes no append has to
    // name a known unit whenever the value needs dividing; otherwise the result is 0 and an empty
    // text.
    UnitsGetDefaultUnit(table, target, target_unit, sizeof target_unit);
    if (name.empty()) name = target_unit;
  }
  // The size of the unit to write in: the one named, else the target's.
  auto divisor = [&](double* d) { return UnitSize(name.c_str(), d) || UnitSize(target_unit, d); };
  // Source 0 means that the value is in millimetres: 50.8 becomes 2 in inches or in a unit of size
  // 25.4.
  if (!source) {
    if (FeetAndInches(system)) {
      value *= kPerInch;
    } else {
      double d = 0;
      if (!divisor(&d)) return 0;
      value /= d;
    }
  } else if (FeetAndInches(system) || source != target) {
    // Goes through millimetres: 5 in a unit of size 10 is 50, or about 1.97 in one of size 25.4.
    // Systems 3 and 4 come here even for equal source and target, because their values are passed
    // on in inches.
    double s = 0;
    if (!UnitsGetLUnitValue(table, source, &s)) return 0;
    if (FeetAndInches(system)) {
      value = value * s * kPerInch;
    } else {
      double d = 0;
      if (!divisor(&d)) return 0;
      value = value * s / d;
    }
  }
  int32_t length = LinearUnitToText(value, system, buffer, size, precision);
  // The name is added whole or not at all. A text of 4 bytes and a name of 2 need 4 + 2 + 1 = 7 to
  // be less than size, so 8 bytes suffice, counting the space and the terminator.
  if (append && !name.empty() && !std::strchr(buffer, '"') &&
      static_cast<size_t>(length) + name.size() + 1 < static_cast<size_t>(size)) {
    std::strcat(buffer, " ");
    std::strcat(buffer, name.c_str());
    length += static_cast<int32_t>(name.size()) + 1;
  }
  return length;
}

// Expects an angle already in the drawing's angular system and does not apply the offset;
// UnitsAngleToTextEx takes radians and converts them first.
MODLX_API int32_t MODLX_CALL UnitsAngleToText(TableRecord* table, double angle, char* buffer, int32_t size) {
  return AngularUnitToText(angle, UnitsGetAngularSystem(table), UnitsGetAngularDirection(table), buffer, size,
                           UnitsGetAngularPrec(table));
}

MODLX_API int32_t MODLX_CALL UnitsAngleToTextEx(TableRecord* table, double radians, char* buffer, int32_t size,
                                                int32_t relative) {
  return UnitsAngleToText(table, UnitsAngleIToU(table, radians, relative), buffer, size);
}

// --- Reading ---------------------------------------------------------------

MODLX_API double MODLX_CALL UnitsTextToAngle(TableRecord* table, const char* text) {
  // The angle stays in the drawing's system, and 0.0 also stands for text that cannot be read.
  // UnitsTextToAngleEx tells the two apart by its result.
  double v = 0;
  char* end = nullptr;
  if (!AngularTextToUnit(static_cast<uint16_t>(UnitsGetAngularSystem(table)), text, &v, nullptr, &end,
                         UnitsGetAngularDirection(table)) ||
      end == text)
    return 0.0;
  return v;
}

MODLX_API int32_t MODLX_CALL UnitsTextToAngleEx(TableRecord* table, const char* text, double* radians,
                                                int32_t relative) {
  double v = 0, factor = 0;
  char* end = nullptr;
  int32_t clockwise = UnitsGetAngularDirection(table);
  if (!AngularTextToUnit(0xFFFF, text, &v, &factor, &end, clockwise) || end == text) return 0;
  double r;
  // A non-zero factor comes from a unit in the text itself and turns v into degrees: 100 with 0.9
  // is 90, or pi / 2 when relative. Direction and offset then apply as in UnitsAngleUToI, which
  // handles numbers without a unit.
  if (factor != 0) {
    double degrees = v * factor;
    if (relative) {
      r = degrees / 360 * kTwoPi;
    } else {
      if (clockwise == 1) degrees = -degrees;
      r = (degrees + UnitsGetAngularOffset(table)) / 360 * kTwoPi;
    }
  } else {
    r = UnitsAngleUToI(table, v, relative);
  }
  if (radians) *radians = r;
  return 1;
}

MODLX_API int32_t MODLX_CALL UnitsTextToNumericEx(TableRecord* table, uint16_t default_unit, uint16_t target,
                                                  const char* text, double* value) {
  double v = 0, unit = 0;
  char* end = nullptr;
  if (!LinearTextToUnit(0xFFFF, text, &v, &unit, &end, 0) || end == text) return 0;
  if (unit == 0) {
    // Without a table no default unit can be found, so a bare number is returned as typed and
    // target is ignored.
    if (!table) {
      if (value) *value = v;
      return 1;
    }
    // A unit typed after the number, else the default unit's.
    double size = 0;
    bool found = units::ReadUnitName(end, &size) > 0 && size > 0;
    if (!found) {
      char name[64];
      UnitsGetDefaultUnit(table, default_unit, name, sizeof name);
      found = UnitSize(name, &size);
    }
    // Neither the text nor the default gave a usable size, so the call fails and leaves value
    // untouched.
    if (!found) return 0;
    unit = size;
  }
  // From here v is in millimetres, which is what target 0 returns. A 2 in a unit of size 25.4 is
  // 50.8, and for a target unit of size 10 it becomes 5.08.
  v *= unit;
  if (target) {
    double t = 0;
    if (!UnitsGetLUnitValue(table, target, &t)) return 0;
    v /= t;
  }
  if (value) *value = v;
  return 1;
}

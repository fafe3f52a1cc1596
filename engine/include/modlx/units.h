// Units and number text: formatting numbers, distances and angles as the
// user sees them, and reading such texts back.
#pragma once

#include "modlx/api.h"

// --- Number text -----------------------------------------------------------

// Formats a value with `decimals` (0..10) places; decimal 0 means the
// system's decimal character.  Magnitudes above 1e12, and decimal points
// before the 5th place or after the 10th digit, are written with an
// exponent ("1.2E-05"); force_exponent always asks for one.  strip_zeros
// removes trailing zeros.  With a sign pointer the sign goes there (non-zero
// for a negative value) and the text carries none.  The buffer needs room
// for 32 bytes; returns it.
MODLX_API char* MODLX_CALL DoubleToString(char decimal, double value, int32_t decimals, char* buffer,
                                          int32_t* sign, int32_t force_exponent, int32_t strip_zeros);
// With the flag set, puts '-' in front of a text that holds a digit other
// than '0' (the buffer needs room for it); returns the text.
MODLX_API char* MODLX_CALL NegSign(char* text, int32_t flag);
// A distance in linear system 1 scientific, 2 decimal, 3 engineering (feet
// and decimal inches), 4 architectural (feet, inches and fractions) or 5
// fractional; values of systems 3 and 4 are inches.  Returns the length;
// 0 and an empty buffer for another system.
MODLX_API int32_t MODLX_CALL LinearUnitToText(double value, int32_t system, char* buffer, int32_t size,
                                              int32_t precision);
// An angle in user units in angular system 0 degrees, 1 degrees-minutes-
// seconds, 2 grads, 3 radians or 4 surveyor's bearing; returns the length.
MODLX_API int32_t MODLX_CALL AngularUnitToText(double value, int32_t system, int32_t clockwise,
                                               char* buffer, int32_t size, int32_t precision);

// --- Number parsing --------------------------------------------------------

// Reads a number with the decimal character (0 = the system's): with '.'
// the text as it stands, otherwise its first run of non-blank characters
// (at most 99) with its first decimal character read as '.'.  The end
// pointer is set after what was read (to the text when nothing was).
MODLX_API double MODLX_CALL StringToDouble(char decimal, const char* text, char** end);

// The five text parsers: each returns the number of characters consumed and
// the value through the reference, or -1 when the text is not of its form.
// Degrees-minutes-seconds ("30°" "15'30"", "-30d15'"), the whole text.
MODLX_API int32_t MODLX_CALL OnDMSAngle(const char* text, double& degrees, int32_t flag);
// A surveyor's bearing ("N 30 E"), in degrees in the direction of the flag
// (1 clockwise); text after the bearing is left to the caller.
MODLX_API int32_t MODLX_CALL OnSurvAngle(const char* text, double& degrees, int32_t clockwise);
// Architectural ("5'-6 1/2"") and engineering ("5' 6.25") distances in
// inches, the whole text (trailing blanks included).
MODLX_API int32_t MODLX_CALL OnArchDist(const char* text, double& inches, int32_t flag);
MODLX_API int32_t MODLX_CALL OnEngDist(const char* text, double& inches, int32_t flag);
// A fractional number ("3 1/2"), up to a following unit name.
MODLX_API int32_t MODLX_CALL OnFractDist(const char* text, double& value, int32_t flag);

// Reads a distance of linear system 1..5, or of any (0xFFFF: architectural,
// engineering, fractional, plain).  Feet-and-inch texts give inches and the
// unit size 25.4; others the unit size 0.  The end pointer is set after the
// trailing blanks (before a unit name that follows).  1 when read, else 0.
MODLX_API int32_t MODLX_CALL LinearTextToUnit(uint16_t system, const char* text, double* value,
                                              double* unit_size, char** end, int32_t flag);
// Reads an angle of angular system 0..4, or of any (0xFFFF: bearing,
// degrees-minutes-seconds, plain).  Bearings and degrees-minutes-seconds set
// the factor 1 (degrees); a plain number takes a following unit letter
// (" ' d \xB0 g r) as its factor when a factor is asked for.  1 when read.
MODLX_API int32_t MODLX_CALL AngularTextToUnit(uint16_t system, const char* text, double* value,
                                               double* factor, char** end, int32_t clockwise);

// --- Unit settings of a variables table ------------------------------------
// Missing settings read as a new drawing's: linear system 2 (and precision
// 4; paper space, $GDSPACE 1, always gives 2 and 4), measure system 1,
// angular system, precision, direction and offset 0, factors (1, 1, 0).

MODLX_API int16_t MODLX_CALL UnitsGetLinearSystem(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsSetLinearSystem(TableRecord* table, int16_t system);
MODLX_API int16_t MODLX_CALL UnitsGetLinearPrec(TableRecord* table);
MODLX_API int16_t MODLX_CALL UnitsGetMeasureSystem(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsSetMeasureSystem(TableRecord* table, int16_t value);
// $LUNAME; returns its length.
MODLX_API int32_t MODLX_CALL UnitsGetLinearUnit(TableRecord* table, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL UnitsSetLinearUnit(TableRecord* table, const char* name);
// The unit name held by a variable (0 = $LUNAME); its length.
MODLX_API int32_t MODLX_CALL UnitsGetDefaultUnit(TableRecord* table, uint16_t variable, char* buffer,
                                                 int32_t size);
// The size in millimetres of the unit a variable names, from the current
// linear-unit table; 1.0 and result 0 unless found with a positive size.
MODLX_API int32_t MODLX_CALL UnitsGetLUnitValue(TableRecord* table, uint16_t variable, double* value);
MODLX_API double MODLX_CALL UnitsGetLinearUnitInMm(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsGetLinearFactors(TableRecord* table, VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL UnitsSetLinearFactors(TableRecord* table, const VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL UnitsGetLinearOrigin(TableRecord* table, VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL UnitsSetLinearOrigin(TableRecord* table, const VertexRecord* vertex);
MODLX_API int16_t MODLX_CALL UnitsGetAngularSystem(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsSetAngularSystem(TableRecord* table, int16_t system);
MODLX_API int16_t MODLX_CALL UnitsGetAngularPrec(TableRecord* table);
// 1 clockwise, 0 counter-clockwise; the setter stores 1 for any non-zero flag.
MODLX_API int16_t MODLX_CALL UnitsGetAngularDirection(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsSetAngularDirection(TableRecord* table, int32_t clockwise);
// Direction of angle 0, in degrees.
MODLX_API double MODLX_CALL UnitsGetAngularOffset(TableRecord* table);
MODLX_API int32_t MODLX_CALL UnitsSetAngularOffset(TableRecord* table, double degrees);
MODLX_API int32_t MODLX_CALL UnitsGetAngularUnit(TableRecord* table, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL UnitsSetAngularUnit(TableRecord* table, const char* name);

// --- Conversions -------------------------------------------------------------

// Radians to the user's angular unit, always in 0 <= a < a full turn;
// absolute angles count from $ANGBASE in the direction of $ANGDIR.
MODLX_API double MODLX_CALL UnitsAngleIToU(TableRecord* table, double angle, int32_t relative);
MODLX_API double MODLX_CALL UnitsAngleUToI(TableRecord* table, double angle, int32_t relative);
// The magnitude of a distance scaled by the x factor ('X', 'x') or the y
// factor (any other letter) of $LUFACTORS; unscaled when that factor is 0.
MODLX_API double MODLX_CALL UnitsDistanceIToU(TableRecord* table, double distance, char axis);
MODLX_API double MODLX_CALL UnitsDistanceUToI(TableRecord* table, double distance, char axis);
// out = in * factors + origin (and back); out = in unless all three
// factors are non-zero.
MODLX_API int32_t MODLX_CALL UnitsVertexIToU(TableRecord* table, const VertexRecord* in, VertexRecord* out);
MODLX_API int32_t MODLX_CALL UnitsVertexUToI(TableRecord* table, const VertexRecord* in, VertexRecord* out);

// --- Distances and angles as text --------------------------------------------

// Formats a distance given in the unit of the source variable (0: in
// millimetres) in the unit of the target variable ($LUNAME, 20531, with
// the drawing's precision; others with precision 4 in decimal), optionally
// followed by the unit's name.  Returns the length; 0 when a unit is unknown.
MODLX_API int32_t MODLX_CALL UnitsNumericToTextEx(TableRecord* table, uint16_t source, uint16_t target,
                                                  double value, char* buffer, int32_t size,
                                                  const char* unit, int32_t append);
// An angle in user units / in radians, in the drawing's angular system.
MODLX_API int32_t MODLX_CALL UnitsAngleToText(TableRecord* table, double angle, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL UnitsAngleToTextEx(TableRecord* table, double radians, char* buffer, int32_t size,
                                                int32_t relative);
// Reads an angle in the drawing's angular system; 0.0 when nothing was read.
MODLX_API double MODLX_CALL UnitsTextToAngle(TableRecord* table, const char* text);
// Reads an angle of any form into radians; 1 when read.
MODLX_API int32_t MODLX_CALL UnitsTextToAngleEx(TableRecord* table, const char* text, double* radians,
                                                int32_t relative);
// Reads a distance of any form, in the unit typed after it or else the
// default-unit variable's (0 = $LUNAME), into millimetres, or into the
// target variable's unit when one is given; 1 when read.
MODLX_API int32_t MODLX_CALL UnitsTextToNumericEx(TableRecord* table, uint16_t default_unit, uint16_t target,
                                                  const char* text, double* value);

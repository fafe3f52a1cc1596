// Neutral stand-ins for the operations of pending_deps.h: no variable has
// a value, no section is read or written.  Each is replaced by the real
// definition of its part.
#include "core/pending_deps.h"

#include "modlx/heap.h"
#include "modlx/ini.h"
#include "modlx/vertex.h"

// Weak definitions that give callers a fixed, neutral answer for table variables, INI sections and
// units. Scalar readers overwrite the caller's output and text readers empty it, so no old content
// passes for a result; setters return 0 and store nothing, so a value set here cannot be read
// back. The table argument is ignored throughout. A strong definition of the same name elsewhere
// in the link takes precedence without a duplicate-symbol error.
#define PENDING __attribute__((weak))

PENDING int32_t TableGetIntVar(TableRecord*, uint16_t, int32_t* value) {
  if (value) *value = 0;
  return 0;
}
PENDING int32_t TableGetIntVarEx(TableRecord*, const char*, int32_t* value) {
  if (value) *value = 0;
  return 0;
}
PENDING int32_t TableGetNumericVarEx(TableRecord*, const char*, double* value) {
  if (value) *value = 0;
  return 0;
}
// The terminator needs one byte, so a size of 0 or less leaves the buffer as it was.
PENDING int32_t TableGetStringVar(TableRecord*, uint16_t, char* buffer, int32_t size) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
PENDING int32_t TableGetStringVarEx(TableRecord*, const char*, char* buffer, int32_t size) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
// Unlike the scalar and text readers, this leaves the output vertex untouched.
PENDING int32_t TableGetVertexVarEx(TableRecord*, const char*, VertexRecord*) { return 0; }
PENDING int32_t TableSetIntVarEx(TableRecord*, const char*, int32_t) { return 0; }
PENDING int32_t TableSetNumericVarEx(TableRecord*, const char*, double) { return 0; }
PENDING int32_t TableSetStringVarEx(TableRecord*, const char*, const char*) { return 0; }
PENDING int32_t TableLoadSectionFromINI(TableRecord*, const char* file, const char*) {
  // The buffer serves only to tell whether the file yields one: without it the result is -1,
  // otherwise the buffer must be given back to the heap before returning 0.
  char* buffer = GetIniBuffer(file);
  if (!buffer) return -1;
  MODLXDisposeEx(buffer);
  return 0;
}
PENDING int32_t TableSaveSectionToINI(TableRecord*, const char*, const char*) { return 0; }
PENDING int32_t UnitsNumericToTextEx(TableRecord*, uint16_t, uint16_t, double, char* buffer, int32_t size,
                                     const char*, int32_t) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
PENDING int32_t UnitsTextToNumericEx(TableRecord*, uint16_t, uint16_t, const char*, double* value) {
  if (value) *value = 0;
  return 0;
}
PENDING int32_t UnitsAngleToTextEx(TableRecord*, double, char* buffer, int32_t size, int32_t) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
PENDING int32_t UnitsTextToAngleEx(TableRecord*, const char*, double* radians, int32_t) {
  if (radians) *radians = 0;
  return 0;
}
PENDING int32_t UnitsGetDefaultUnit(TableRecord*, uint16_t, char* buffer, int32_t size) {
  if (buffer && size > 0) *buffer = 0;
  return 0;
}
PENDING int32_t UnitsGetLUnitValue(TableRecord*, uint16_t, double* value) {
  // The factor is 1.0 rather than 0, so scaling by it or dividing by it leaves a length unchanged.
  if (value) *value = 1.0;
  return 0;
}
PENDING int16_t UnitsGetLinearSystem(TableRecord*) { return 2; }
PENDING int32_t UnitsGetLinearFactors(TableRecord*, VertexRecord* factors) {
  // The output is filled although the function returns 0, so the return value does not tell
  // whether factors were written.
  VertexSet(factors, 1, 1, 0);
  return 0;
}
PENDING int32_t UnitsSetLinearFactors(TableRecord*, const VertexRecord*) { return 0; }
PENDING double UnitsGetLinearUnitInMm(TableRecord*) { return 1.0; }

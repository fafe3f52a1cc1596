// Operations of the variables, INI-section and unit parts that the
// application and drawing records call.  Declared here until those parts
// land in this tree; pending_deps.cpp gives each a neutral stand-in that
// the real definition replaces.
#pragma once

#include <cstdint>

#include "modlx/api.h"

// Declares the calls that read and write a table's variables, move sections between a table and an
// INI file, and convert numbers and angles to and from text. Variables are addressed by a 16-bit
// id or, in the Ex forms, by name. Results mostly come back through the caller's pointers, with
// text buffers passed together with their size. Definitions must repeat these signatures exactly,
// because a differing parameter list would declare another function.
MODLX_API int32_t MODLX_CALL TableGetIntVar(TableRecord* table, uint16_t id, int32_t* value);
MODLX_API int32_t MODLX_CALL TableGetIntVarEx(TableRecord* table, const char* name, int32_t* value);
MODLX_API int32_t MODLX_CALL TableGetNumericVarEx(TableRecord* table, const char* name, double* value);
MODLX_API int32_t MODLX_CALL TableGetStringVar(TableRecord* table, uint16_t id, char* buffer, int32_t size);
// The size counts the terminator too: the definition in pending_deps.cpp writes its terminating
// zero only when size is above 0.
MODLX_API int32_t MODLX_CALL TableGetStringVarEx(TableRecord* table, const char* name, char* buffer,
                                                 int32_t size);
MODLX_API int32_t MODLX_CALL TableGetVertexVarEx(TableRecord* table, const char* name, VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL TableSetIntVarEx(TableRecord* table, const char* name, int32_t value);
MODLX_API int32_t MODLX_CALL TableSetNumericVarEx(TableRecord* table, const char* name, double value);
MODLX_API int32_t MODLX_CALL TableSetStringVarEx(TableRecord* table, const char* name, const char* text);
// Returns -1 when no buffer can be had for the INI file and 0 otherwise, so test for a negative
// value rather than for zero.
MODLX_API int32_t MODLX_CALL TableLoadSectionFromINI(TableRecord* table, const char* ini_file,
                                                     const char* section);
MODLX_API int32_t MODLX_CALL TableSaveSectionToINI(TableRecord* table, const char* ini_file,
                                                   const char* section);

MODLX_API int32_t MODLX_CALL UnitsNumericToTextEx(TableRecord* table, uint16_t source_unit, uint16_t target_unit,
                                                  double value, char* buffer, int32_t size, const char* unit,
                                                  int32_t append_unit);
MODLX_API int32_t MODLX_CALL UnitsTextToNumericEx(TableRecord* table, uint16_t default_unit, uint16_t target_unit,
                                                  const char* text, double* value);
// The angle goes in as radians, so a caller holding degrees converts first; 180 degrees is passed
// as about 3.14159.
MODLX_API int32_t MODLX_CALL UnitsAngleToTextEx(TableRecord* table, double radians, char* buffer, int32_t size,
                                                int32_t relative);
MODLX_API int32_t MODLX_CALL UnitsTextToAngleEx(TableRecord* table, const char* text, double* radians,
                                                int32_t relative);
MODLX_API int32_t MODLX_CALL UnitsGetDefaultUnit(TableRecord* table, uint16_t variable, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL UnitsGetLUnitValue(TableRecord* table, uint16_t variable, double* value);
// The result is the return value itself, which leaves no separate status for a failure.
MODLX_API int16_t MODLX_CALL UnitsGetLinearSystem(TableRecord* table);
// The factors arrive together in one vertex record, which the caller provides and keeps.
MODLX_API int32_t MODLX_CALL UnitsGetLinearFactors(TableRecord* table, VertexRecord* factors);
MODLX_API int32_t MODLX_CALL UnitsSetLinearFactors(TableRecord* table, const VertexRecord* factors);
MODLX_API double MODLX_CALL UnitsGetLinearUnitInMm(TableRecord* table);

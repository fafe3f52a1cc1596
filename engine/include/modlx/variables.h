// System and drawing variables: named settings kept as texts in variable
// tables, with typed access, defaults compiled into the library and change
// notification to the host.
#pragma once

#include "modlx/api.h"

// Variable ids (the string ids of their names).
#define VARIABLE_DRAWING_FIRST 20481
#define VARIABLE_DRAWING_LAST 20731
#define VARIABLE_SYSTEM_FIRST 20750
#define VARIABLE_SYSTEM_LAST 20825

// The RCDATA resource of the library with that name (ignoring case), null
// when absent: "_SystemDefaults_" and "_DrawingDefaults_" hold the defaults.
MODLX_API const void* MODLX_CALL MODLXGetPropertySection(const char* name);
// The default value of a variable (name ignoring case): its address, and its
// size in bytes, property type and element count; null when the name has no
// default or its type cannot be read.
MODLX_API const void* MODLX_CALL TableGetProperty(const char* name, int32_t* size, int32_t* type,
                                                  int32_t* count);

// Typed getters, by variable id and by name (...Ex).  1 with the value; 0
// when neither a value nor a default exists.  By name, a missing entry is
// made from its default.
MODLX_API int32_t MODLX_CALL TableGetNumericVar(TableRecord* table, uint16_t id, double* value);
MODLX_API int32_t MODLX_CALL TableGetNumericVarEx(TableRecord* table, const char* name, double* value);
MODLX_API int32_t MODLX_CALL TableGetIntVar(TableRecord* table, uint16_t id, int32_t* value);
MODLX_API int32_t MODLX_CALL TableGetIntVarEx(TableRecord* table, const char* name, int32_t* value);
MODLX_API int32_t MODLX_CALL TableGetVertexVar(TableRecord* table, uint16_t id, VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL TableGetVertexVarEx(TableRecord* table, const char* name, VertexRecord* vertex);
// Copies the value text (cut to size - 1); returns the copied length, the
// whole length with a null buffer, and the default's length when the value
// was just made from its default; 0 when missing.
MODLX_API int32_t MODLX_CALL TableGetStringVar(TableRecord* table, uint16_t id, char* buffer, int32_t size);
MODLX_API int32_t MODLX_CALL TableGetStringVarEx(TableRecord* table, const char* name, char* buffer,
                                                 int32_t size);

// Typed setters: 1 when stored or already equal; 0 when the entry cannot be
// made.  A changed value is reported to the host with the variable id.
MODLX_API int32_t MODLX_CALL TableSetNumericVar(TableRecord* table, uint16_t id, double value);
MODLX_API int32_t MODLX_CALL TableSetNumericVarEx(TableRecord* table, const char* name, double value);
MODLX_API int32_t MODLX_CALL TableSetIntVar(TableRecord* table, uint16_t id, int32_t value);
MODLX_API int32_t MODLX_CALL TableSetIntVarEx(TableRecord* table, const char* name, int32_t value);
MODLX_API int32_t MODLX_CALL TableSetVertexVar(TableRecord* table, uint16_t id, const VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL TableSetVertexVarEx(TableRecord* table, const char* name,
                                                 const VertexRecord* vertex);
MODLX_API int32_t MODLX_CALL TableSetStringVar(TableRecord* table, uint16_t id, const char* text);
MODLX_API int32_t MODLX_CALL TableSetStringVarEx(TableRecord* table, const char* name, const char* text);

// The process-wide switch of variable-change notification (non-zero on, on
// after load); returns the value.
MODLX_API int32_t MODLX_CALL MODLXSetGlobalNotify(int32_t value);

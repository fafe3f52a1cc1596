// Line styles: named dash patterns of a drawing, kept in its line-style
// table ("_LineStyles_").  Pens name line styles by id; the special ids are
// valid wherever a line-style id is expected.
#pragma once

#include "modlx/api.h"

#define MODLX_LINESTYLE_UNDEFINED 0
#define MODLX_LINESTYLE_INDETERMINATE (-1)  // also the follow-the-tree marker
#define MODLX_LINESTYLE_BYLAYER (-2)
#define MODLX_LINESTYLE_BYBLOCK (-3)
#define MODLX_LINESTYLE_PIXEL_DOTTED (-4)  // drawn with a dotted device pen
#define MODLX_LINESTYLE_PIXEL_DASHED (-5)  // drawn with a dashed device pen

// Updates the style of that name or makes a new entry; keeps at most 8 of
// the dash items (a negative count keeps none) and recomputes the pattern
// length.  Returns the id, 0 when no entry can be made.
MODLX_API int16_t MODLX_CALL LineStyleNew(TableRecord* table, const char* name, uint16_t flags,
                                          int32_t alignment, int32_t count, const double* items);
// Frees the style's record and deletes its entry.
MODLX_API void MODLX_CALL LineStyleDispose(TableRecord* table, int16_t id);
// 88, the size in bytes of a line-style record.
MODLX_API int32_t MODLX_CALL LineStyleDataSize(int32_t ignored);
// The name of a style; a null table or id 0 gives "UNDEFINED", -1
// "INDETERMINATE", -2 "BYLAYER", -3 "BYBLOCK".  Copies at most size - 1
// characters and returns the copied length (the full length without a
// buffer).
MODLX_API int32_t MODLX_CALL LineStyleGetName(TableRecord* table, int16_t id, char* buffer,
                                              int32_t size);
// The id of a style; the special names (exact case) give 0, -1, -2, -3;
// 0 for a null table or an unknown name.
MODLX_API int16_t MODLX_CALL LineStyleGetID(TableRecord* table, const char* name);
// Per-style fields; an id without a style answers 0.
MODLX_API uint16_t MODLX_CALL LineStyleGetFlags(TableRecord* table, int16_t id);
MODLX_API int32_t MODLX_CALL LineStyleGetAlignment(TableRecord* table, int16_t id);
MODLX_API uint16_t MODLX_CALL LineStyleGetDLItems(TableRecord* table, int16_t id);
MODLX_API double MODLX_CALL LineStyleGetPatternLength(TableRecord* table, int16_t id);
// Copies the dash items into an array of at least dash-count doubles;
// returns the number copied.
MODLX_API int32_t MODLX_CALL LineStyleGetPattern(TableRecord* table, int16_t id, double* items);
// Adds or updates the styles of an INI section (keys NAME=n,d1,...,dn);
// 0, or -1 when the INI file cannot be read.
MODLX_API int32_t MODLX_CALL LineStyleTableLoadSectionFromINI(TableRecord* table,
                                                              const char* ini_file,
                                                              const char* section);

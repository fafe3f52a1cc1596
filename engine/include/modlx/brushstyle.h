// Brush styles: named fill patterns of a drawing, kept in its brush-style
// table ("_BrushStyles_").  Brush records name brush styles by id; id 0 is
// "None" (no fill, no entry).
#pragma once

#include "modlx/api.h"

struct BrushPatternRecord;

// Brush-style flags: bit 1 (2) hatch, bit 0 (1) vector pattern lines.
#define MODLX_BRUSHSTYLE_BITMAP 0
#define MODLX_BRUSHSTYLE_HATCH 2
#define MODLX_BRUSHSTYLE_VECTOR 3

// For an existing name frees the style's data and reuses it, else makes a
// new entry; stores the flags and no data.  Returns the id (0 on failure).
MODLX_API int16_t MODLX_CALL BrushStyleNew(TableRecord* table, const char* name, uint16_t flags);
// Frees the style's data and record and deletes its entry.
MODLX_API void MODLX_CALL BrushStyleDispose(TableRecord* table, int16_t id);
// Frees what the style owns (its pattern lines or its bitmap) and clears
// the data.
MODLX_API void MODLX_CALL BrushStyleDataDispose(TableRecord* table, int16_t id);
MODLX_API uint16_t MODLX_CALL BrushStyleGetFlags(TableRecord* table, int16_t id);
// "None" (exact case) or a null table gives 0; else the id of that name.
MODLX_API int16_t MODLX_CALL BrushStyleGetID(TableRecord* table, const char* name);
// Id 0 gives "None"; else the entry name.  Copies at most size - 1
// characters; without a buffer returns the length only.
MODLX_API int32_t MODLX_CALL BrushStyleGetName(TableRecord* table, int16_t id, char* buffer,
                                               int32_t size);
// For a style with bit 1 the data itself (pattern list or hatch number),
// nothing written; else with a bitmap, the block into *bitmap and its size
// in bytes; 0 without bitmap.
MODLX_API intptr_t MODLX_CALL BrushStyleGetBitmap(TableRecord* table, int16_t id, void** bitmap);
// Frees the old data; a style with bit 1 takes the value as its data (a
// pattern list it then owns, or a hatch number); any other style takes it
// as the name of a bitmap file, read and kept as its bitmap.  1, or 0 for
// an id without a style.
MODLX_API int32_t MODLX_CALL BrushStyleSetBitmap(TableRecord* table, int16_t id, intptr_t data);
// Gives a bitmap style (no bit 1) a copy of the bitmap bytes (none for
// size 0), freeing its old data; 1, or 0 for another style, a bad size or
// no memory (the old data then stays).
MODLX_API int32_t MODLX_CALL BrushStyleSetBitmapData(TableRecord* table, int16_t id, const void* bytes,
                                                     int32_t size);
// Puts a pattern line at the front of a vector style's list (the style owns
// it then); 0 for a style that is not a vector style.
MODLX_API int32_t MODLX_CALL BrushStyleAddPattern(TableRecord* table, int16_t id,
                                                  BrushPatternRecord* line);
// A new pattern line in no list, keeping at most 8 dash items (a negative
// count keeps none); 0 when out of memory.
MODLX_API BrushPatternRecord* MODLX_CALL BrushPatternNew(double angle, double origin_x,
                                                         double origin_y, double offset_x,
                                                         double offset_y, int32_t count,
                                                         const double* items);
// Copies the fields of a pattern line (each output may be 0); nothing for a
// null line.
MODLX_API void MODLX_CALL BrushPatternGetData(const BrushPatternRecord* line, double* angle,
                                              double* origin_x, double* origin_y,
                                              double* offset_x, double* offset_y, int32_t* count,
                                              double* items);
// The first pattern line of a vector style, also stored in the iterator;
// 0 for other styles.
MODLX_API BrushPatternRecord* MODLX_CALL BrushStyleGetFirstPattern(TableRecord* table, int16_t id,
                                                                   BrushPatternRecord** iterator);
// Moves the iterator to the line after the one it holds and returns it (0
// at the end); for a style that is not a vector style clears it and
// returns 0.
MODLX_API BrushPatternRecord* MODLX_CALL BrushStyleGetNextPattern(TableRecord* table, int16_t id,
                                                                  BrushPatternRecord** iterator);
// Adds the styles of an INI section; returns the number of vector styles
// made, 0 when the section is missing, -1 when the file cannot be read, a
// style cannot be made or a value is malformed (the styles made before it
// stay).
MODLX_API int32_t MODLX_CALL BrushStyleTableLoadSectionFromINI(TableRecord* table,
                                                               const char* ini_file,
                                                               const char* section);

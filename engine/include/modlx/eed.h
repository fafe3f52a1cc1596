// Extended entity data: typed items kept in the "GK_EED" table of a kind-16
// graphic, each named by its group code in decimal.  An item's datum holds
// its value (control characters, handles, reals as float bit patterns,
// integers) or a pointer to a block the item owns (strings, binary chunks,
// point vertices; the three coordinates of one point may share a vertex).
#pragma once

#include "modlx/api.h"

// Conversion modes of EEDFromPtr and EEDToPtr.
#define EED_MODE_TEXT 1  // values as text; any other value: raw bytes

// Adds an item named by the 16-bit code in decimal; its id, 0 on failure.
MODLX_API uint16_t MODLX_CALL EEDNew(TableRecord* table, int32_t code, intptr_t datum);
// The group code of an item (its name read as a decimal number).
MODLX_API int32_t MODLX_CALL EEDGetGroup(TableRecord* table, uint16_t id);
// The size of the item's owned block; 0 when the datum is the value.
MODLX_API uint16_t MODLX_CALL EEDGetSize(TableRecord* table, uint16_t id);
// The datum for an item of the code read from the source (text or raw);
// coordinates go into the vertex given, or into a new one.  0 for an
// unknown code or when a block cannot be made (result code 1).
MODLX_API intptr_t MODLX_CALL EEDFromPtr(int32_t code, const void* source, VertexRecord* vertex, int32_t mode);
// Writes the item's value to the destination (text or raw).  Strings get
// at most size - 1 characters and a terminating zero; a raw binary chunk at
// most size bytes; a binary chunk as text as many digit pairs as fit with
// the terminating zero.  Nothing for an unknown code.
MODLX_API void MODLX_CALL EEDToPtr(int32_t code, void* destination, intptr_t datum, int32_t size, int32_t mode);

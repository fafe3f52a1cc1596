// Icons and cursors kept in a module's resources (the resource compiler's
// ICON and CURSOR statements): the group directory that lists a picture's
// images and the images themselves, read into cursor images.  Every size
// in the data is checked against the resource's length.
#pragma once

#include "win/ui.h"

namespace qv::win {

// The resource id of the group's image nearest the size (more colours
// first among equals); -1 for a malformed directory.
int PickGroupImage(const void* group, size_t size, bool cursor, int width, int height);
// One image: an uncompressed DIB of 1, 4, 8, 24 or 32 bits per pixel, 1 to
// 256 pixels each way, its height doubled (the XOR or colour image over the
// AND mask), a cursor's led by its 16-bit hot spot.  False for anything
// truncated or malformed.
bool ParseIconImage(const void* data, size_t size, bool cursor, CursorImage* out);
// The layout of a packed DIB (a BITMAP resource: an info or core header,
// the colour table, the rows): where its colour table and rows start and
// whether all of it lies within the size.  Uncompressed 1, 4, 8, 16, 24 and
// 32-bit images up to 32767 pixels each way.
struct PackedDib {
  size_t header = 0, palette = 0, bits = 0;  // offsets
  size_t bits_size = 0;
  int32_t width = 0, height = 0;  // height negative for rows top first
  uint32_t bit_count = 0;
};
bool ReadPackedDib(const void* data, size_t size, PackedDib* out);
// The module's icon or cursor of that name, its image nearest the size;
// null (ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_DATA_NOT_FOUND)
// when missing or malformed.  Icons take their centre as hot spot.
HICON LoadIconResource(HINSTANCE module, LPCSTR name, bool cursor, int width, int height);

}  // namespace qv::win

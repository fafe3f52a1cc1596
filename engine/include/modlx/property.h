// Graphic properties: typed values read and written by id and by name.
//
// Three id ranges exist.  Ids 1 to 30 are the built-in properties below,
// which map onto the graphic's style accessors; id 0 and ids 31 to
// 0x3FFFFFFF go to the graphic's regen method (its block of ids); ids from
// 0x40000000 are user property ids, kept in the graphic's user property
// sets.  A property-set holder graphic (flag 0x08000000) has only user
// properties.
//
// A value's type is a VARTYPE.  Each type has a no-value marker, the value
// that means "not set here, follow the governing template":
//   VT_I2 0x8000, VT_I4 0x80000000, VT_R4 FLT_MAX, VT_R8 HUGE_VAL,
//   VT_BOOL 2 (16-bit in a VARIANT, 32-bit when passed raw), VT_I1 and
//   VT_UI1 0xFF, VT_UI2 0xFFFF, VT_UI4 0xFFFFFFFF; VT_BSTR and VT_VARIANT
//   have none.
// Raw values are the type's own storage: 1 byte for VT_I1/VT_UI1, 2 for
// VT_I2/VT_UI2, 4 for VT_I4/VT_UI4/VT_BOOL/VT_R4, 8 for VT_R8, a BSTR of
// ANSI bytes for VT_BSTR, a VARIANT for VT_VARIANT.  A BSTR or VARIANT
// handed out belongs to the caller.
//
// Not thread-safe: the user-interface thread only.
#pragma once

#include <cstdint>

#include "modlx/api.h"
#include "ole/types.h"

// The built-in property ids.
#define PROPERTY_PEN_COLOR 1
#define PROPERTY_PEN_WIDTH 2
#define PROPERTY_PEN_SCALE 3
#define PROPERTY_PEN_STYLE 4
#define PROPERTY_BRUSH_COLOR 5
#define PROPERTY_BRUSH_SCALE 6
#define PROPERTY_BRUSH_ANGLE 7
#define PROPERTY_BRUSH_STYLE 8
#define PROPERTY_TEXT_STYLE 9
#define PROPERTY_SCALE_SYSTEM 10
#define PROPERTY_LAYER 11
#define PROPERTY_INFO 12
#define PROPERTY_TEXT_FONT 13
#define PROPERTY_TEXT_FORMAT 14
#define PROPERTY_TEXT_SIZE 15
#define PROPERTY_HATCH_CROSS 16
#define PROPERTY_BRUSH_DRAW_MODE 17
#define PROPERTY_PEN_ALIGNMENT 18
#define PROPERTY_STYLE_TREE 19
#define PROPERTY_HATCH_ORIGIN_MODE 20
#define PROPERTY_HATCH_ORIGIN_OFFSET_X 21
#define PROPERTY_HATCH_ORIGIN_OFFSET_Y 22
#define PROPERTY_TEXT_MODE 23
#define PROPERTY_TEXT_OBLIQUITY 24
#define PROPERTY_DATABASE_ID 25
#define PROPERTY_KIND 26
#define PROPERTY_CLOSED 27
#define PROPERTY_SELECTED 28
#define PROPERTY_REGEN_METHOD 29
#define PROPERTY_LIMIT_VERTICES 30
#define PROPERTY_BUILT_IN_COUNT 30
#define PROPERTY_FIRST_USER_ID 0x40000000

// Reads a property into raw storage of the wanted type.  With the as-text
// flag, PenStyle, BrushStyle, Layer and StyleTree answer the entry's name
// and RegenMethod the method's name.  The value is written only when the
// property exists and converts; the result is 1 then, else 0 (so the
// function can stand in the regen-method entry table).
MODLX_API int32_t MODLX_CALL GraphicGetPropertyEx(GraphicRecord* graphic, int32_t id, int32_t as_text,
                                                  VARTYPE wanted, void* value);
// Writes a property from a raw value of the given type (VT_VARIANT: a
// VARIANT).  0 on failure; non-zero when done, also for the read-only
// DatabaseID, which is left unchanged.  A regen-method value that a
// governed graphic may not hold is replaced by the no-value marker in the
// caller's buffer.
MODLX_API int32_t MODLX_CALL GraphicSetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value);
// 30, plus the regen method's declared count, plus the user properties; a
// property-set holder counts its user properties only.
MODLX_API int32_t MODLX_CALL GraphicPropertyCount(GraphicRecord* graphic);
// Zeroes ids (sized by GraphicPropertyCount), writes the ids in listing
// order and returns the count.
MODLX_API int32_t MODLX_CALL GraphicPropertyMap(GraphicRecord* graphic, int32_t* ids);
// The name of a property copied truncated to size-1; its length, 0 when
// none.
MODLX_API int32_t MODLX_CALL GraphicPropertyName(GraphicRecord* graphic, int32_t id, char* buffer, int32_t size);
// A VARIANT into a raw value of the wanted type; 1 converted, 0 not.
MODLX_API int32_t MODLX_CALL GraphicGetPropertyConvertType(const VARIANT* source, VARTYPE wanted, void* value);
// A raw value of the source type into the VARIANT, whose type field names
// the wanted type on entry; 1 converted, 0 not.
MODLX_API int32_t MODLX_CALL GraphicSetPropertyConvertType(VARTYPE source_type, const void* source,
                                                           VARIANT* destination);
// 1 for ids below 0x40000000, else 0.
MODLX_API int32_t MODLX_CALL GraphicIsBuiltInProperty(GraphicRecord* graphic, int32_t id);

// Looks the first name up: ids are all set to -1 first; 1 when the name
// was resolved (ids[0] holds the id), else 0.
MODLX_API int32_t MODLX_CALL GraphicGetIDsOfNames(GraphicRecord* graphic, char** names, int32_t count,
                                                  uint32_t locale, int32_t* ids);
// The value type of a property (its alternative type when the flag is
// set); 0 when unknown.
MODLX_API VARTYPE MODLX_CALL GraphicPropertyType(GraphicRecord* graphic, int32_t id, int32_t alternative);
// 1 for DatabaseID, else 0.
MODLX_API int32_t MODLX_CALL GraphicIsReadOnlyProperty(GraphicRecord* graphic, int32_t id);

// Shared pen, brush and text records.
//
// Graphics name their pen, brush and text attributes by 16-bit ids of
// shared, use-counted records in the engine's current tables.  The Set
// operations never edit a record: they return the id of a record holding
// the given record's values with the given fields changed (an existing
// equal record or a new one) and move the caller's one use to it.  Each
// field pointer may be 0 (field unchanged, or its default for id 0).
#pragma once

#include "modlx/api.h"

// Special colour values in pen, brush and text records.
#define MODLX_COLOR_FOLLOW (-1)   // follow the property-style tree
#define MODLX_COLOR_NONE (-2)     // no colour
#define MODLX_COLOR_BYLAYER (-3)  // the layer's colour
#define MODLX_COLOR_BYBLOCK (-4)  // the colour in force for the enclosing graphic
#define MODLX_COLOR_BYPEN (-5)    // brushes only: the graphic's pen colour

// Pen records: colour -3, width 0, scale 1.0, scale system 0 and line style
// -2 (by layer) for fields not given from id 0.  An id without a record
// counts as id 0 and gives nothing back.
MODLX_API uint16_t MODLX_CALL PenSetAttributes(uint16_t pen, const float* scale, const float* width,
                                               const int32_t* color, const int16_t* line_style,
                                               const uint8_t* scale_system);
// Copies the record's fields (the defaults for 0 or an id without record);
// 1 when the id named a record, else 0.
MODLX_API int32_t MODLX_CALL PenGetAttributes(uint16_t pen, float* scale, float* width,
                                              int32_t* color, int16_t* line_style,
                                              uint8_t* scale_system);

// Brush records: style 1, flags 0, colour -5 (by pen), scale 1.0, angle 0
// and origin offset 0, 0 for fields not given from id 0.  Flags: bits 0-1
// hatch cross, bits 2-3 fill winding, bits 4-5 origin by entity.
MODLX_API uint16_t MODLX_CALL BrushSetAttributes(uint16_t brush, const float* scale,
                                                 const float* angle, const int32_t* color,
                                                 const float* origin_x, const float* origin_y,
                                                 const uint16_t* flags, const int16_t* style);
// Copies the fields; id 0 (or an id without record) answers scale 1.0 and 0
// for every other field.  1 when the id named a record, else 0.
MODLX_API int32_t MODLX_CALL BrushGetAttributes(uint16_t brush, float* scale, float* angle,
                                                int32_t* color, float* origin_x, float* origin_y,
                                                uint16_t* flags, int16_t* style);

// Text records: colour -3, mode 0, height 1.0, font 1 ("Times New Roman"),
// style flags 0, format 0 and slant 0 for fields not given from id 0.
// 0 for a non-zero id that names no record (nothing is made then).
MODLX_API uint16_t MODLX_CALL TextStyleSetAttributes(uint16_t text, const int16_t* mode,
                                                     const float* height, const int16_t* font,
                                                     const int32_t* color,
                                                     const int16_t* style_flags,
                                                     const int16_t* format, const float* slant);
// Copies the fields; 0 and nothing written when no record has the id.
MODLX_API int32_t MODLX_CALL TextStyleGetAttributes(uint16_t text, int16_t* mode, float* height,
                                                    int16_t* font, int32_t* color,
                                                    int16_t* style_flags, int16_t* format,
                                                    float* slant);

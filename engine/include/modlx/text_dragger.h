// The text tool's dragger record on a text graphic (kind 6): the text
// height, base-line angle and justification the tool drives, kept as the
// graphic's 32-byte kind data and applied in one step by
// GraphicMapTextDragger.  A graphic whose kind data has another length has
// no record; every export then answers 0 (or does nothing).
#pragma once

#include "modlx/api.h"

struct TextDraggerData {
  int32_t driven;   // 0 none; otherwise the fields below are valid
  int32_t unused;   // not used by the engine
  double height;
  double angle;     // radians
  int16_t justification;
  uint8_t zero[6];
};
static_assert(sizeof(TextDraggerData) == 32, "TextDraggerData keeps its 32-byte layout");

MODLX_API TextDraggerData* MODLX_CALL GraphicTextDataNew(GraphicRecord* text);
MODLX_API int32_t MODLX_CALL GraphicSecureTextData(GraphicRecord* text);
MODLX_API void MODLX_CALL GraphicTextDataDispose(GraphicRecord* text);
MODLX_API TextDraggerData* MODLX_CALL GraphicGetTextData(GraphicRecord* text);
MODLX_API int32_t MODLX_CALL GraphicTextIsDraggerDriven(GraphicRecord* text);
MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerFlag(GraphicRecord* text);
MODLX_API TextDraggerData* MODLX_CALL GraphicSetTextDraggerFlag(GraphicRecord* text, int32_t flag);
MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerHeight(GraphicRecord* text, double* height);
MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerAngle(GraphicRecord* text, double* angle);
MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerFormat(GraphicRecord* text, int16_t* justification);
MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerVars(GraphicRecord* text, double* height,
                                                       double* angle, int16_t* justification);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerHeight(GraphicRecord* text, double height);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerAngle(GraphicRecord* text, double angle);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerFormat(GraphicRecord* text,
                                                                int16_t justification);
MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerVars(GraphicRecord* text, double height,
                                                              double angle, int16_t justification);
// Stores the text (0: the empty text) unless it equals the current one.
MODLX_API void MODLX_CALL GraphicSetTextDraggerText(GraphicRecord* text, const char* string);
// Applies a driven record: text height, angle (about the reference
// point), justification, then a regeneration mark; 1 when applied.
MODLX_API int32_t MODLX_CALL GraphicMapTextDragger(GraphicRecord* text);

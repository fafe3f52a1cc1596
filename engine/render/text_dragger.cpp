// The text tool's dragger record: a 32-byte block of kind data on a text
// graphic holding the driven height, angle and justification, and the
// step that applies them to the text.
#include <cstring>

#include "core/graphic.h"
#include "modlx/graphic_style.h"
#include "modlx/heap.h"
#include "modlx/text.h"
#include "modlx/text_dragger.h"

namespace {

// Most entry points go through Record, which yields the block only for a text graphic whose data
// has exactly the record's size; without it they return null or 0. The value setters store their
// fields, raise the driven flag and mark the graphic dirty, and the getters hand values out only
// while that flag is set. GraphicMapTextDragger reads the three values back and applies them to
// the text. The setters never create the block, so GraphicTextDataNew or GraphicSecureTextData has
// to come first.
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(TextDraggerData));

bool IsText(GraphicRecord* g) { return g && g->kind == GRAPHIC_KIND_TEXT; }

TextDraggerData* Record(GraphicRecord* g) {
  // The data pointer is untyped, so the length serves as the type check: a block of another size
  // is never cast to the record.
  if (!IsText(g) || !g->data || g->data_length != kRecordSize) return nullptr;
  return static_cast<TextDraggerData*>(g->data);
}

void FreeData(GraphicRecord* g) {
  if (g->data) MODLXDisposeEx(g->data);
  // Pointer and length are cleared together, so Record fails from here on and the block cannot be
  // disposed a second time.
  g->data = nullptr;
  g->data_length = 0;
}

bool Attach(GraphicRecord* g) {
  void* block = MODLXNewEx(kRecordSize);
  if (!block) return false;
  g->data = block;
  g->data_length = kRecordSize;
  return true;
}

GraphicRecord* Marked(GraphicRecord* g, TextDraggerData* r) {
  // The flag covers the whole record: setting just the height also makes the getters report the
  // angle and justification held in the block.
  r->driven = 1;
  GraphicSetDirty(g, 1);
  return g;
}

}  // namespace

MODLX_API TextDraggerData* MODLX_CALL GraphicTextDataNew(GraphicRecord* g) {
  if (!IsText(g)) return nullptr;
  // Data of any size is thrown away here, so a pointer obtained earlier from GraphicGetTextData is
  // stale after this call.
  FreeData(g);
  return Attach(g) ? static_cast<TextDraggerData*>(g->data) : nullptr;
}

MODLX_API int32_t MODLX_CALL GraphicSecureTextData(GraphicRecord* g) {
  if (!IsText(g)) return 0;
  // Data already present is kept. A block of another size gives 0 and is not replaced, unlike in
  // GraphicTextDataNew.
  if (g->data) return g->data_length == kRecordSize ? 1 : 0;
  return Attach(g) ? 1 : 0;
}

MODLX_API void MODLX_CALL GraphicTextDataDispose(GraphicRecord* g) {
  if (Record(g)) FreeData(g);
}

MODLX_API TextDraggerData* MODLX_CALL GraphicGetTextData(GraphicRecord* g) { return Record(g); }

MODLX_API int32_t MODLX_CALL GraphicTextIsDraggerDriven(GraphicRecord* g) {
  TextDraggerData* r = Record(g);
  return r ? r->driven : 0;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerFlag(GraphicRecord* g) { return GraphicTextIsDraggerDriven(g); }

MODLX_API TextDraggerData* MODLX_CALL GraphicSetTextDraggerFlag(GraphicRecord* g, int32_t flag) {
  TextDraggerData* r = Record(g);
  // The flag is stored as given and the graphic is not marked dirty, unlike in the value setters.
  if (r) r->driven = flag;
  return r;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerHeight(GraphicRecord* g, double* height) {
  TextDraggerData* r = Record(g);
  if (!r) return 0;
  // While the flag is 0 the output is left untouched, so the caller must check the result or
  // preset its variable.
  if (r->driven && height) *height = r->height;
  return r->driven;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerAngle(GraphicRecord* g, double* angle) {
  TextDraggerData* r = Record(g);
  if (!r) return 0;
  if (r->driven && angle) *angle = r->angle;
  return r->driven;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerFormat(GraphicRecord* g, int16_t* justification) {
  TextDraggerData* r = Record(g);
  if (!r) return 0;
  if (r->driven && justification) *justification = r->justification;
  return r->driven;
}

MODLX_API int32_t MODLX_CALL GraphicGetTextDraggerVars(GraphicRecord* g, double* height, double* angle,
                                                       int16_t* justification) {
  TextDraggerData* r = Record(g);
  if (!r) return 0;
  if (r->driven) {
    if (height) *height = r->height;
    if (angle) *angle = r->angle;
    if (justification) *justification = r->justification;
  }
  return r->driven;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerHeight(GraphicRecord* g, double height) {
  TextDraggerData* r = Record(g);
  if (!r) return nullptr;
  r->height = height;
  return Marked(g, r);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerAngle(GraphicRecord* g, double angle) {
  TextDraggerData* r = Record(g);
  if (!r) return nullptr;
  r->angle = angle;
  return Marked(g, r);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerFormat(GraphicRecord* g, int16_t justification) {
  TextDraggerData* r = Record(g);
  if (!r) return nullptr;
  r->justification = justification;
  return Marked(g, r);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextDraggerVars(GraphicRecord* g, double height, double angle,
                                                              int16_t justification) {
  TextDraggerData* r = Record(g);
  if (!r) return nullptr;
  r->height = height;
  r->angle = angle;
  r->justification = justification;
  return Marked(g, r);
}

MODLX_API void MODLX_CALL GraphicSetTextDraggerText(GraphicRecord* g, const char* string) {
  if (!IsText(g)) return;
  const char* wanted = string ? string : "";
  const char* current = prGraphicGetInfoBuffer(g);
  // Null and empty count as the same text, and an unchanged string returns before the graphic is
  // marked dirty.
  if (std::strcmp(current ? current : "", wanted) == 0) return;
  GraphicSetInfoString(g, wanted);
  GraphicSetDirty(g, 1);
}

MODLX_API int32_t MODLX_CALL GraphicMapTextDragger(GraphicRecord* g) {
  double height = 0, angle = 0;
  int16_t justification = 0;
  if (!g || !GraphicGetTextDraggerVars(g, &height, &angle, &justification)) return 0;
  GraphicSetTextHeight(g, height);
  TextSetA(g, angle);
  TextExternalJustify(g, justification);
  GraphicSetDirty(g, 1);
  return 1;
}

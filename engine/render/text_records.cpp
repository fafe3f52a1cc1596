// Accessors of the text flags of a graphic record for plug-ins (the text
// regen kind reads the layout-pending flags and clears bit 0).
#include "core/graphic.h"
#include "modlx/records.h"

MODLX_API uint16_t MODLX_CALL GraphicGetTextFlags(const GraphicRecord* graphic) {
  return graphic ? graphic->text_flags : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetTextFlags(GraphicRecord* graphic, uint16_t flags) {
  if (graphic) graphic->text_flags = flags;
  return graphic;
}

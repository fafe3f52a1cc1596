// Layers of a drawing's "_Layers_" table and their INI section.
#include "core/text_internal.h"
#include "core/layer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/drawing.h"
#include "core/linestyle_ini.h"
#include "modlx/heap.h"
#include "modlx/ini.h"
#include "modlx/table.h"

namespace qv::engine {
namespace {

// Keeps layer records as the data of entries in a drawing's layer table and reads and writes them
// by entry id. Almost every accessor goes through one lookup, which yields nothing for id 0, a
// missing table or an entry without a record. Loading from an INI section and creating a layer
// share one make-or-update step keyed by name. The graphic queries get drawing and layer through
// lifecycle hooks and then test the same flags.
constexpr int32_t kLayerNames = 64;
constexpr int32_t kKeyLength = 32;
constexpr int32_t kValueLength = 128;
constexpr const char* kUndefined = "UNDEFINED";
constexpr int32_t kNoLayerTableColour = -2;

TableRecord* Layers(DrawingRecord* d) { return DrawingTable(d, kLayersSuffix); }

// Id 0 is the undefined layer, which has no record, so it gives null just as an unknown entry
// does.
LayerRecord* Record(DrawingRecord* d, uint16_t id) {
  TableRecord* t = Layers(d);
  if (!t || !id) return nullptr;
  return reinterpret_cast<LayerRecord*>(TableEntryGetData(t, id));
}

// Returns the id when the record exists and 0 when it does not; the result says nothing about the
// bit's earlier state.
uint16_t SetFlag(DrawingRecord* d, uint16_t id, uint16_t bit, int32_t on) {
  LayerRecord* r = Record(d, id);
  if (!r) return 0;
  r->flags = static_cast<uint16_t>(on ? r->flags | bit : r->flags & ~bit);
  return id;
}

int32_t CopyName(const char* name, char* buffer, int32_t size) {
  size_t length = std::strlen(name);
  // A null buffer asks for the length of the name without the terminator, so a caller can size its
  // buffer first.
  if (!buffer) return static_cast<int32_t>(length);
  return static_cast<int32_t>(CopyTruncated(buffer, size, name, length));
}

// Makes or updates the layer of that name in the table.
uint16_t NewInTable(TableRecord* t, const char* name, uint16_t flags, int32_t colour, uint16_t line_style,
                    uint16_t order) {
  if (!t || !name) return 0;
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(t, &it, name);
  auto* r = id ? reinterpret_cast<LayerRecord*>(TableEntryGetData(t, id)) : nullptr;
  // Reached for a new name and also for an entry that exists without a record; the second case
  // keeps its id and only receives a record.
  if (!r) {
    r = static_cast<LayerRecord*>(MODLXNewEx(sizeof(LayerRecord)));
    if (!r) return 0;
    uint16_t entry = id ? TableEntrySetData(t, id, reinterpret_cast<intptr_t>(r))
                        : TableEntryNew(t, name, reinterpret_cast<intptr_t>(r));
    if (!entry) {
      // The table did not take the record, so it is freed here, where the last pointer to it is.
      MODLXDisposeEx(r);
      return 0;
    }
    id = entry;
  }
  // An existing layer of the name is overwritten completely, not merged, and keeps its id, so
  // graphics that refer to it still do.
  r->flags = flags;
  r->colour = colour;
  r->line_style = line_style;
  r->order = order;
  return id;
}

// One comma-separated field of a layer value, advancing past its comma.
std::string NextField(const char*& p) {
  // From "1,7,DASHED,3" the first call returns "1" and leaves "7,DASHED,3". After the last field
  // the cursor rests on the terminator, so further calls return empty strings instead of running
  // past the end.
  const char* comma = std::strchr(p, ',');
  std::string field = comma ? std::string(p, static_cast<size_t>(comma - p)) : std::string(p);
  p = comma ? comma + 1 : p + std::strlen(p);
  return field;
}

}  // namespace

// Returns the matching bits themselves, not 0 or 1. With a mask of several bits the result is
// nonzero as soon as one of them is set.
uint16_t LayerTestFlag(DrawingRecord* drawing, uint16_t id, uint16_t mask) {
  const LayerRecord* r = Record(drawing, id);
  return r ? static_cast<uint16_t>(r->flags & mask) : 0;
}

}  // namespace qv::engine

using namespace qv::engine;

// Returns -1 only when the file's text cannot be had; a missing section still gives 0 and leaves
// the table as it was. Layers already in the table but not in the section stay.
int32_t LayerTableLoadSectionFromINI(TableRecord* table, const char* ini_file, const char* section) {
  char* buffer = GetIniBuffer(ini_file);
  if (!buffer) return -1;
  auto* d = static_cast<DrawingRecord*>(TableGetOwner(table));
  TableRecord* line_styles = d ? DrawingTable(d, kLineStylesSuffix) : nullptr;
  // A separate cursor moves through the text, because the start of the buffer is needed to free it
  // at the end.
  char* cursor = buffer;
  if (table && IniSeekForwardToSection(&cursor, section)) {
    char key[kKeyLength];
    char value[kValueLength];
    while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
      if (!key[0]) continue;  // a line without "=" names no layer
      const char* p = value;
      int32_t flags = IniReadInteger(NextField(p).c_str());
      int32_t colour = IniReadInteger(NextField(p).c_str());
      // The style is stored by name in the file and turned into an id here. The drawing's line
      // styles must therefore be loaded before its layers; a name not found leaves the style at 0.
      std::string style = NextField(p);
      int32_t order = IniReadInteger(NextField(p).c_str());
      uint16_t style_id = 0;
      if (line_styles && !style.empty()) {
        uintptr_t it = 0;
        style_id = TableEntryGetIDFirst(line_styles, &it, style.c_str());
      }
      NewInTable(table, key, static_cast<uint16_t>(flags), colour, style_id, static_cast<uint16_t>(order));
    }
  }
  MODLXDisposeEx(buffer);
  return 0;
}

MODLX_API uint16_t MODLX_CALL LayerNew(DrawingRecord* drawing, const char* name, int32_t visible, int32_t frozen,
                                       int32_t read_only, int32_t colour, uint16_t line_style, uint16_t order) {
  // An existing layer of this name is reused: its record is reset to zeros first, so no old flag
  // survives, and then filled by the setters.
  uint16_t id = NewInTable(Layers(drawing), name, 0, 0, 0, 0);
  if (!id) return 0;
  LayerSetVisible(drawing, id, visible);
  LayerSetFrozen(drawing, id, frozen);
  LayerSetReadOnly(drawing, id, read_only);
  LayerSetColor(drawing, id, colour);
  LayerSetType(drawing, id, line_style);
  LayerSetOrder(drawing, id, order);
  return id;
}

MODLX_API void MODLX_CALL LayerDispose(DrawingRecord* drawing, uint16_t id) {
  TableRecord* t = Layers(drawing);
  LayerRecord* r = Record(drawing, id);
  if (!t || !r) return;
  // The entry's data is cleared before the record is freed, so the table holds no pointer to freed
  // memory when the entry is deleted.
  TableEntrySetData(t, id, 0);
  MODLXDisposeEx(r);
  TableEntryDelete(t, id);
}

MODLX_API TableRecord* MODLX_CALL LayerGetHandle(DrawingRecord* drawing) { return Layers(drawing); }

MODLX_API int32_t MODLX_CALL LayerGetName(DrawingRecord* drawing, uint16_t id, char* buffer, int32_t size) {
  // The last byte is terminated in advance, which keeps the buffer bounded on each path that
  // follows.
  if (buffer && size > 0) buffer[size - 1] = 0;
  TableRecord* t = Layers(drawing);
  if (!t) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  // Only a drawing with a layer table names its undefined layer; without the table the result is
  // an empty text and 0.
  if (id == 0) return CopyName(kUndefined, buffer, size);
  return TableEntryGetName(t, id, buffer, size);
}

MODLX_API uint16_t MODLX_CALL LayerSetName(DrawingRecord* drawing, uint16_t id, const char* name) {
  TableRecord* t = Layers(drawing);
  return t ? TableEntrySetName(t, id, name) : 0;
}

// A result of 0 covers the undefined layer, an unknown name and a missing table alike. The
// comparison with "UNDEFINED" is case-sensitive.
MODLX_API uint16_t MODLX_CALL LayerGetID(DrawingRecord* drawing, const char* name) {
  if (!name || std::strcmp(name, kUndefined) == 0) return 0;
  TableRecord* t = Layers(drawing);
  if (!t) return 0;
  // No iterator: the walk stops at the first entry of the name.
  return TableEntryGetIDFirst(t, nullptr, name);
}

MODLX_API int32_t MODLX_CALL LayerGetVisible(DrawingRecord* drawing, uint16_t id) {
  return LayerTestFlag(drawing, id, kLayerVisible);
}
MODLX_API int32_t MODLX_CALL LayerGetFrozen(DrawingRecord* drawing, uint16_t id) {
  return LayerTestFlag(drawing, id, kLayerFrozen);
}
MODLX_API int32_t MODLX_CALL LayerGetReadOnly(DrawingRecord* drawing, uint16_t id) {
  return LayerTestFlag(drawing, id, kLayerReadOnly);
}
MODLX_API uint16_t MODLX_CALL LayerSetVisible(DrawingRecord* drawing, uint16_t id, int32_t on) {
  return SetFlag(drawing, id, kLayerVisible, on);
}
MODLX_API uint16_t MODLX_CALL LayerSetFrozen(DrawingRecord* drawing, uint16_t id, int32_t on) {
  return SetFlag(drawing, id, kLayerFrozen, on);
}
MODLX_API uint16_t MODLX_CALL LayerSetReadOnly(DrawingRecord* drawing, uint16_t id, int32_t on) {
  return SetFlag(drawing, id, kLayerReadOnly, on);
}

// A missing table gives -2, while a missing layer gives 0, so the two cases can be told apart.
MODLX_API int32_t MODLX_CALL LayerGetColor(DrawingRecord* drawing, uint16_t id) {
  if (!Layers(drawing)) return kNoLayerTableColour;
  const LayerRecord* r = Record(drawing, id);
  return r ? r->colour : 0;
}

MODLX_API uint16_t MODLX_CALL LayerSetColor(DrawingRecord* drawing, uint16_t id, int32_t colour) {
  LayerRecord* r = Record(drawing, id);
  if (!r) return 0;
  r->colour = colour;
  return id;
}

MODLX_API uint16_t MODLX_CALL LayerGetType(DrawingRecord* drawing, uint16_t id) {
  const LayerRecord* r = Record(drawing, id);
  return r ? r->line_style : 0;
}

// Stores the line style id as given, without looking it up in the drawing's line style table.
MODLX_API uint16_t MODLX_CALL LayerSetType(DrawingRecord* drawing, uint16_t id, uint16_t line_style) {
  LayerRecord* r = Record(drawing, id);
  if (!r) return 0;
  r->line_style = line_style;
  return id;
}

MODLX_API uint16_t MODLX_CALL LayerGetOrder(DrawingRecord* drawing, uint16_t id) {
  const LayerRecord* r = Record(drawing, id);
  return r ? r->order : 0;
}

MODLX_API uint16_t MODLX_CALL LayerSetOrder(DrawingRecord* drawing, uint16_t id, uint16_t order) {
  LayerRecord* r = Record(drawing, id);
  if (!r) return 0;
  r->order = order;
  return id;
}

MODLX_API int32_t MODLX_CALL LayerDataSize(int32_t) { return static_cast<int32_t>(sizeof(LayerRecord)); }

namespace {
// The drawing and layer of a graphic, through the graphic tree's hooks;
// false for a graphic outside a drawing.
bool GraphicLayer(GraphicRecord* g, DrawingRecord** d, uint16_t* layer) {
  const DrawingLifecycleHooks& h = GetDrawingLifecycleHooks();
  // Both hooks are needed. If false is returned the outputs are unchanged, and the callers treat
  // the graphic as held by no layer.
  if (!g || !h.graphic_layer || !h.graphic_drawing) return false;
  *layer = h.graphic_layer(g);
  *d = h.graphic_drawing(g);
  return true;
}
}  // namespace

MODLX_API int32_t MODLX_CALL LayersGetInvisibleOrFrozen(GraphicRecord* graphic) {
  DrawingRecord* d = nullptr;
  uint16_t layer = 0;
  if (!GraphicLayer(graphic, &d, &layer) || layer == 0) return 0;
  // Layer 0xFFFF counts as invisible without any lookup, even for a graphic that has no drawing.
  if (layer == 0xFFFF) return 1;
  if (!d || !Layers(d)) return 0;
  // A layer id with no record fails the visible test, so its graphics count as invisible.
  return LayerTestFlag(d, layer, kLayerVisible) && !LayerTestFlag(d, layer, kLayerFrozen) ? 0 : 1;
}

// Like LayersGetInvisibleOrFrozen, with read-only layers also giving 1. Layer 0xFFFF has no
// shortcut here and is looked up like any other id.
MODLX_API int32_t MODLX_CALL LayersGetInvisibleOrFrozenOrReadOnly(GraphicRecord* graphic) {
  DrawingRecord* d = nullptr;
  uint16_t layer = 0;
  if (!GraphicLayer(graphic, &d, &layer) || layer == 0) return 0;
  if (!d || !Layers(d)) return 0;
  return LayerTestFlag(d, layer, kLayerVisible) && !LayerTestFlag(d, layer, kLayerFrozen | kLayerReadOnly) ? 0 : 1;
}

namespace qv::engine {
// Declared with the layer seam in graphic.h.
int LayerHold(GraphicRecord* graphic) {
  DrawingRecord* d = nullptr;
  uint16_t layer = 0;
  if (!GraphicLayer(graphic, &d, &layer) || layer == 0) return 0;
  if (layer == 0xFFFF) return 2;
  TableRecord* t = d ? Layers(d) : nullptr;
  if (!t) return 0;
  const auto* r = reinterpret_cast<const LayerRecord*>(TableEntryGetData(t, layer));
  // Tested before read-only, so the stronger hold wins: a layer that is both frozen and read-only
  // gives 2.
  if (!r || !(r->flags & kLayerVisible) || (r->flags & kLayerFrozen)) return 2;
  return (r->flags & kLayerReadOnly) ? 1 : 0;
}
}  // namespace qv::engine

// Makes a second table with the source's flags, under the given name or the usual layer suffix.
// Null means there was no layer table or the new one could not be made.
MODLX_API TableRecord* MODLX_CALL LayerTableCopy(DrawingRecord* drawing, const char* name) {
  TableRecord* source = Layers(drawing);
  if (!source) return nullptr;
  TableRecord* copy = TableNewEx(name ? name : kLayersSuffix, kLayerNames, TableGetFlags(source), drawing);
  if (!copy) return nullptr;
  // The record size is passed along because the table itself sees its entries' data only as plain
  // integers.
  TableCopy(source, copy, 3, static_cast<int32_t>(sizeof(LayerRecord)));
  return copy;
}

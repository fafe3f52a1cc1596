// The layers section: attributes delta-coded from one layer to the next,
// each layer closed by its name; reading updates a layer of the same name
// or makes a new one.
#include "table_sections.h"

#include <cstring>

namespace qvw {

namespace {

// Saves and restores the layer table as a stream of tagged items. Both directions carry one
// running LayerValues: the writer compares each layer with the one before it and leaves out what
// is equal, and the reader never resets its copy, so a left-out tag keeps the earlier value. The
// name item closes a layer and is what makes the reader store it, so the writer has to put it
// last. A malformed item ends reading with kLayersError, and a negative ProgressStep result ends
// either loop early.
constexpr uint8_t kCode = kSectionLayers;
constexpr int32_t kLayersError = SectionReadError(kSectionLayers);

// The writer's first layer ignores these defaults because it writes every attribute. The reader
// starts from them: a tag missing before the first name gives a visible, unfrozen, writable layer
// of colour 0.
struct LayerValues {
  int32_t read_only = 0;
  int32_t visible = 1;
  int32_t frozen = 0;
  int32_t colour = 0;
  uint16_t order = 0;
  char line_style[32] = {};
};

}  // namespace

int32_t WriteLayersSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* layers = DrawingGetTable(c.drawing, "_Layers_");
  TableRecord* styles = DrawingGetTable(c.drawing, "_LineStyles_");
  const std::vector<uint16_t> ids = LayersToWrite(c, layers);
  const auto count = static_cast<int32_t>(ids.size());
  a.WriteLong(count);
  ProgressBegin(c, SavingString(kCode), count, kTableThreshold);
  bool first = true;
  LayerValues last;
  int32_t position = 0;
  for (uint16_t id : ids) {
    LayerValues v;
    v.read_only = LayerGetReadOnly(c.drawing, id) ? 1 : 0;
    v.visible = LayerGetVisible(c.drawing, id) ? 1 : 0;
    v.frozen = LayerGetFrozen(c.drawing, id) ? 1 : 0;
    v.colour = LayerGetColor(c.drawing, id);
    v.order = LayerGetOrder(c.drawing, id);
    // The style goes out by name, not by id; the reader looks the id up in its own drawing's
    // table.
    LineStyleGetName(styles, static_cast<int16_t>(LayerGetType(c.drawing, id)), v.line_style, sizeof v.line_style);
    // Visible values 1, 1, 0 over three layers produce tag 2 for the first and third layer only.
    auto byte_item = [&](uint8_t tag, int32_t mine, int32_t theirs) {
      if (!first && mine == theirs) return;
      a.WriteItemTag(kCode, tag);
      a.WriteItemType(kTypeByte);
      a.WriteByte(static_cast<uint8_t>(mine));
    };
    byte_item(3, v.read_only, last.read_only);
    byte_item(2, v.visible, last.visible);
    byte_item(4, v.frozen, last.frozen);
    if (first || v.colour != last.colour) {
      a.WriteItemTag(kCode, 5);
      a.WriteItemType(kTypeLong);
      a.WriteLong(v.colour);
    }
    if (first || v.order != last.order) {
      a.WriteItemTag(kCode, 7);
      a.WriteItemType(kTypeShort);
      a.WriteShort(static_cast<int16_t>(v.order));
    }
    if (first || std::strcmp(v.line_style, last.line_style) != 0) {
      a.WriteItemTag(kCode, 6);
      a.WriteItemType(kTypeString);
      a.WriteString(v.line_style);
    }
    char name[64] = {};
    LayerGetName(c.drawing, id, name, sizeof name);
    a.WriteItemTag(kCode, 1);
    a.WriteItemType(kTypeString);
    a.WriteString(name);
    first = false;
    last = v;
    int32_t r = ProgressStep(c, ++position, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

int32_t ReadLayersSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* styles = DrawingGetTable(c.drawing, "_LineStyles_");
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kLayersError;
  ProgressBegin(c, LoadingString(kCode), count, kTableThreshold);
  // Declared outside the loop on purpose: resetting it per layer would lose the attributes that
  // the writer left out as unchanged.
  LayerValues v;
  int32_t done = 0;
  // Counts completed layers, not items, because the number of items per layer varies.
  while (done < count) {
    uint8_t tag = a.ReadItemTag(kCode);
    uint8_t type = a.ReadItemType();
    // The reader stops at the end of the stream.
    if (!a.IsGood()) return kLayersError;
    switch (tag) {
      case 2:
      case 3:
      case 4: {
        if (type != kTypeByte) return kLayersError;
        // Any nonzero byte becomes 1.
        int32_t on = a.ReadByte() ? 1 : 0;
        (tag == 2 ? v.visible : tag == 3 ? v.read_only : v.frozen) = on;
        break;
      }
      case 5:
        if (type != kTypeLong) return kLayersError;
        v.colour = a.ReadLong();
        break;
      case 7:
        if (type != kTypeShort) return kLayersError;
        v.order = static_cast<uint16_t>(a.ReadShort());
        break;
      case 6:
        if (type != kTypeString) return kLayersError;
        a.ReadString(v.line_style, sizeof v.line_style);
        break;
      case 1: {
        if (type != kTypeString) return kLayersError;
        char name[64] = {};
        a.ReadString(name, sizeof name);
        if (!a.IsGood()) return kLayersError;
        // Resolved at each name and not when tag 6 arrives, so a style name inherited from an
        // earlier layer is looked up as well.
        uint16_t style = static_cast<uint16_t>(LineStyleGetID(styles, v.line_style));
        uint16_t id = LayerGetID(c.drawing, name);
        if (id != 0) {
          LayerSetColor(c.drawing, id, v.colour);
          LayerSetOrder(c.drawing, id, v.order);
          LayerSetType(c.drawing, id, style);
          LayerSetVisible(c.drawing, id, v.visible);
          LayerSetFrozen(c.drawing, id, v.frozen);
          LayerSetReadOnly(c.drawing, id, v.read_only);
        } else {
          LayerNew(c.drawing, name, v.visible, v.frozen, v.read_only, v.colour, style, v.order);
        }
        // Only a name item advances the count, so attributes after the last counted name are not
        // read here.
        ++done;
        int32_t r = ProgressStep(c, done, kTableThreshold);
        if (r < 0) return r;
        break;
      }
      default:
        return kLayersError;
    }
    if (!a.IsGood()) return kLayersError;
  }
  return 0;
}

}  // namespace qvw

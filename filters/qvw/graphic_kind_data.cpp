// Kind data of graphic records (tag 18): arc and text bytes, viewport view
// names, OLE item numbers, extended data items, block insertions and the
// raw bytes of data graphics.  Lengths from the file are read in chunks and
// checked before anything is made from them.
#include <cstring>
#include <vector>

#include "record_items.h"

namespace qvw::record {

namespace {

// Point items have groups from 1010 to 1033 whose last digit is at most 3: 1013 and 1021 pass,
// 1014 and 1034 do not.
bool IsPointGroup(int32_t code) { return code >= 1010 && code <= 1033 && code % 10 <= 3; }
// Groups whose data must hold a terminating zero when read. Group 1004 has a check of its own in
// ReadExtendedData.
bool IsStringGroup(int32_t code) { return code == 1000 || code == 1001 || code == 1003; }

// The count goes first, hence the ids are gathered before anything is written. After its group and
// size an item takes a form chosen by those two, and ReadExtendedData must make the same choice.
void WriteExtendedData(NativeFileContext& c, GraphicRecord* g) {
  NativeArchive& a = *c.archive;
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(g));
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  for (uint16_t id = table ? TableEntryFirst(table, &it) : 0; id; id = TableEntryNext(table, &it)) ids.push_back(id);
  Item(c, kTagKindData, kTypeLong);
  a.WriteLong(static_cast<int32_t>(ids.size()));
  for (uint16_t id : ids) {
    const int32_t group = EEDGetGroup(table, id);
    const uint16_t size = EEDGetSize(table, id);
    const intptr_t datum = TableEntryGetData(table, id);
    a.WriteItemType(kTypeShort);
    a.WriteShort(static_cast<int16_t>(group));
    a.WriteItemType(kTypeShort);
    // A size above 32767 goes out as a negative short, 40000 as -25536, and the reader's cast to
    // unsigned gives it back.
    a.WriteShort(static_cast<int16_t>(size));
    if (size == 0) {
      a.WriteItemType(kTypeLong);
      // Size 0 means that the datum is the value itself and not a pointer; 32 bits of it are
      // written.
      a.WriteLong(static_cast<int32_t>(datum));
    } else if (IsPointGroup(group)) {
      auto* v = reinterpret_cast<VertexRecord*>(datum);
      // A null vertex is written as the origin, so that the item still has its point and the count
      // holds.
      WritePoint(c, v ? VertexGetX(v) : 0, v ? VertexGetY(v) : 0, v ? VertexGetZ(v) : 0);
    } else {
      a.WriteBlock(reinterpret_cast<const void*>(datum), size);
    }
  }
}

}  // namespace

// Runs after the vertices and children and just before the end marker. A graphic without kind data
// gets no item at all, and neither does a kind that the switch does not name.
void WriteKindData(NativeFileContext& c, GraphicRecord* g) {
  int32_t length = GraphicGetKindDataLength(g);
  if (length <= 0) return;
  int32_t kind = GraphicGetKind(g);
  NativeArchive& a = *c.archive;
  auto bytes = [&]() {
    Item(c, kTagKindData, kTypeLong);
    a.WriteLong(length);
    a.WriteBlock(GraphicGetKindDataBytes(g), static_cast<uint32_t>(length));
  };
  switch (kind) {
    case GRAPHIC_KIND_ARC:
      if ((c.settings & kSettingGenerated) && !(prGraphicGetFlags(g) & kFlagRegenerate)) bytes();
      break;
    case GRAPHIC_KIND_TEXT:
    case GRAPHIC_KIND_DATA:
      bytes();
      break;
    case GRAPHIC_KIND_VERTEX:
      if (!(prGraphicGetFlags(g) & kFlagVertexNoData)) bytes();
      break;
    case GRAPHIC_KIND_VIEWPORT: {
      char name[32] = {};
      // Views and blocks are written by name, because the reader looks the name up in the table of
      // its own drawing, where the id may differ.
      TableEntryGetName(ViewGetHandle(c.drawing), static_cast<uint16_t>(ViewportGraphicGetViewID(g)), name,
                        sizeof name);
      Item(c, kTagKindData, kTypeString);
      a.WriteString(name);
      break;
    }
    case GRAPHIC_KIND_OLE:
      Item(c, kTagKindData, kTypeOleItem);
      // ReadKindData reads this first number and drops it; the item number is the second.
      a.WriteLong(256);
      a.WriteLong(OleGraphicGetItemNumber(g));
      break;
    case GRAPHIC_KIND_EED:
      WriteExtendedData(c, g);
      break;
    case GRAPHIC_KIND_INSERT: {
      char name[32] = {};
      TableEntryGetName(Blocks(c), InsertGetBlockID(g), name, sizeof name);
      Item(c, kTagKindData, kTypeString);
      a.WriteString(name);
      a.WriteItemType(kTypeByte);
      // One byte is stored, so flags of 0x0101 go out as 1.
      a.WriteByte(static_cast<uint8_t>(InsertGetFlags(g) & 0xFF));
      break;
    }
    default:
      break;
  }
}

// The items of extended data.  Sizes come from the file: each is read in
// full before anything is made, strings must end within their size and a
// binary chunk must count the bytes it has.
namespace {

// When the graphic has no table the items are still read to their end and dropped, so that the
// stream stands behind them.
int32_t ReadExtendedData(NativeFileContext& c, GraphicRecord* g) {
  NativeArchive& a = *c.archive;
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(g));
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kGraphicsError;
  for (int32_t i = 0; i < count; ++i) {
    if (a.ReadItemType() != kTypeShort) return kGraphicsError;
    const int32_t group = a.ReadShort();
    if (a.ReadItemType() != kTypeShort) return kGraphicsError;
    const uint16_t size = static_cast<uint16_t>(a.ReadShort());
    if (!a.IsGood()) return kGraphicsError;
    intptr_t datum = 0;
    if (size == 0) {
      if (a.ReadItemType() != kTypeLong) return kGraphicsError;
      datum = a.ReadLong();
      if (!a.IsGood()) return kGraphicsError;
      if (table && !EEDNew(table, group, datum)) return kGraphicsError;
      continue;
    }
    if (IsPointGroup(group)) {
      if (a.ReadItemTag(kSectionGraphics) != kTagPoint) return kGraphicsError;
      uint8_t type = a.ReadItemType();
      double x = 0, y = 0, z = 0;
      if (type == kTypePoint2D || type == 11) {
        x = ReadReal(c);
        y = ReadReal(c);
      } else if (type == kTypePoint3D || type == 12) {
        x = ReadReal(c);
        y = ReadReal(c);
        z = ReadReal(c);
      } else {
        return kGraphicsError;
      }
      if (!a.IsGood()) return kGraphicsError;
      VertexRecord* v = VertexNewEx(x, y, z);
      if (!v) return kResultNoScratchVertex;
      // A successful EEDNew takes the vertex over; otherwise it is disposed here. An item that the
      // table refuses is an error, a missing table is not. The raw block below follows the same
      // rule.
      if (!table || !EEDNew(table, group, reinterpret_cast<intptr_t>(v))) {
        VertexDispose(&v);
        if (table) return kGraphicsError;
      }
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!ReadBytes(a, size, bytes)) return kGraphicsError;
    if (IsStringGroup(group) && std::memchr(bytes.data(), 0, bytes.size()) == nullptr) return kGraphicsError;
    // The first byte counts those after it: a size of 5 needs a 4 here. Size 0 was dealt with
    // above, so there is a first byte.
    if (group == 1004 && static_cast<size_t>(bytes[0]) + 1 != bytes.size()) return kGraphicsError;
    void* block = MODLXNewEx(size);
    if (!block) return kResultNoScratchVertex;
    std::memcpy(block, bytes.data(), size);
    if (!table || !EEDNew(table, group, reinterpret_cast<intptr_t>(block))) {
      MODLXDisposeEx(block);
      if (table) return kGraphicsError;
    }
  }
  return 0;
}

}  // namespace

int32_t ReadKindData(NativeFileContext& c, GraphicRecord* g) {
  NativeArchive& a = *c.archive;
  // The kind of the graphic, set before its content began, decides how the data is read.
  a.ReadItemType();
  int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_INSERT) {
    char name[32] = {};
    a.ReadString(name, sizeof name);
    if (!a.IsGood()) return kGraphicsError;
    TableRecord* blocks = Blocks(c);
    uint16_t id = BlocksFindBlock(blocks, name);
    if (id == 0) {
      // The block's own entry may come later. An empty vertex graphic takes the name meanwhile,
      // which gives the insertion an id, and ReadEntries fills it in place.
      GraphicRecord* empty = GraphicNewEx(c.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      if (!empty) return kResultNoScratchVertex;
      id = BlocksAddBlock(blocks, name, empty);
      if (id == 0) {
        GraphicDispose(&empty);
        return kGraphicsError;
      }
    }
    InsertSetDataEx(g, blocks, id);
    a.ReadItemType();
    uint16_t flags = a.ReadByte();
    // The model space block gets bit 0 whatever the file says: flags 4 become 5.
    if (std::strcmp(name, "$MODEL_SPACE") == 0) flags |= 1;
    InsertSetFlags(g, flags);
    return a.IsGood() ? 0 : kGraphicsError;
  }
  if (kind == GRAPHIC_KIND_VIEWPORT) {
    char name[32] = {};
    a.ReadString(name, sizeof name);
    if (!a.IsGood()) return kGraphicsError;
    TableRecord* views = ViewGetHandle(c.drawing);
    uintptr_t it = 0;
    ViewportGraphicSetData(g, views, views ? TableEntryGetIDFirst(views, &it, name) : 0);
    return 0;
  }
  if (kind == GRAPHIC_KIND_OLE) {
    a.ReadLong();
    int32_t item = a.ReadLong();
    if (!a.IsGood()) return kGraphicsError;
    OleGraphicFilterConstruct(g, c.drawing, item);
    return 0;
  }
  if (kind == GRAPHIC_KIND_EED) return ReadExtendedData(c, g);
  int32_t length = a.ReadLong();
  if (!a.IsGood() || length < 0) return kGraphicsError;
  std::vector<uint8_t> bytes;
  if (!ReadBytes(a, static_cast<uint32_t>(length), bytes)) return kGraphicsError;
  if (kind == GRAPHIC_KIND_ARC) {
    // Arc bytes overwrite the existing data in place, so the lengths must agree. Bytes of another
    // length are consumed and dropped without an error.
    if (length == GraphicGetKindDataLength(g))
      std::memcpy(const_cast<void*>(GraphicGetKindDataBytes(g)), bytes.data(), bytes.size());
    return 0;
  }
  if (!GraphicReplaceKindData(g, bytes.data(), length)) return kGraphicsError;
  return 0;
}

}  // namespace qvw::record

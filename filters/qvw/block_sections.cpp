// The blocks and property-trees sections: per entry its name and one
// graphic record coded against a coder state of its own.  Reading refills
// an existing entry in place, so insertions read earlier keep their block,
// and refuses a block that inserts itself, directly or through others.
#include <strings.h>

#include <cstring>
#include <vector>

#include "graphic_records.h"
#include "layout30.h"
#include "old_file_repairs.h"
#include "table_sections.h"

namespace qvw {

namespace {

// Picks the table that both the writer and the reader work on; a code other than blocks gives the
// property trees. The callers test the result for null before they use it.
TableRecord* EntryTable(NativeFileContext& c, uint8_t code) {
  return code == kSectionBlocks ? BlocksFromDrawing(c.drawing) : DrawingGetPropertyTrees(c.drawing);
}

// Empties a graphic but leaves the record itself in place, so the table entry and the insertions
// that refer to it keep their graphic. Attributes and kind data are not touched.
void ClearGraphic(GraphicRecord* g) {
  uintptr_t it = 0;
  while (GraphicRecord* child = GraphicFirst(g, &it, 0, -1)) {
    GraphicDelete(g, child);
    GraphicDispose(&child);
    // The iterator stood on the child just removed, so the walk starts again from the first one
    // left.
    it = 0;
  }
  while (VertexRecord* v = GraphicVertexAt(g, 0)) {
    GraphicVertexDelete(g, v);
    VertexDispose(&v);
  }
}

// Whether the tree under `g` inserts block `target`, following the blocks
// it inserts.  `seen` marks blocks already followed, so the walk ends.
bool Inserts(TableRecord* blocks, GraphicRecord* g, uint16_t target, std::vector<bool>& seen, int32_t depth) {
  // Nesting beyond the limit counts as a block that inserts itself, so ReadEntries refuses it too
  // and the recursion stays bounded.
  if (depth > kMaxRecordNesting) return true;
  if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
    uint16_t id = InsertGetBlockID(g);
    if (id == target) return true;
    if (id != 0) {
      // The marks grow on demand: id 5 on an empty vector makes six flags, 0 to 5. Marking before
      // the descent ends loops among blocks other than the target.
      if (seen.size() <= id) seen.resize(static_cast<size_t>(id) + 1);
      if (!seen[id]) {
        seen[id] = true;
        GraphicRecord* inner = BlockGetGraphic(blocks, id);
        if (inner && Inserts(blocks, inner, target, seen, depth + 1)) return true;
      }
    }
  }
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(g, &it, 0, -1); child; child = GraphicNext(g, &it, 0, -1))
    if (Inserts(blocks, child, target, seen, depth + 1)) return true;
  return false;
}

// The ids are gathered first because the count stands before the entries, and entries without a
// graphic or left out for 3.0 must not be counted.
int32_t WriteEntries(NativeFileContext& c, uint8_t code) {
  NativeArchive& a = *c.archive;
  TableRecord* table = EntryTable(c, code);
  std::vector<uint16_t> ids;
  uintptr_t it = 0;
  // The 3.0 program has no viewport or hatch property trees of its own.
  const bool leave_out_normal = code == kSectionStyles && UsesLayout30(c.settings);
  for (uint16_t id = table ? TableEntryFirst(table, &it) : 0; id != 0; id = TableEntryNext(table, &it)) {
    if (TableEntryGetData(table, id) == 0) continue;
    if (leave_out_normal) {
      char name[32] = {};
      TableEntryGetName(table, id, name, sizeof name);
      if (strcasecmp(name, "Normal Viewport") == 0 || strcasecmp(name, "Normal Hatches") == 0) continue;
    }
    ids.push_back(id);
  }
  a.WriteLong(static_cast<int32_t>(ids.size()));
  ProgressBegin(c, SavingString(code), static_cast<int32_t>(ids.size()), kTreeThreshold);
  GraphicRecord* saved = c.container;
  const int32_t saved_nesting = c.nesting;
  c.in_block = 1;
  c.in_styles = code == kSectionStyles ? 1 : 0;
  int32_t result = 0, position = 0;
  for (uint16_t id : ids) {
    char name[32] = {};
    TableEntryGetName(table, id, name, sizeof name);
    a.WriteItemTag(code, 1);
    a.WriteItemType(kTypeString);
    a.WriteString(name);
    auto* g = reinterpret_cast<GraphicRecord*>(TableEntryGetData(table, id));
    // A fresh state per entry lets its record be decoded without the entries before it.
    result = MakeCoderState(c, -1);
    if (result < 0) break;
    c.container = g;
    c.nesting = saved_nesting + 1;
    result = WriteGraphicRecord(c, g);
    // Put back from the saved value, since a failing child makes WriteGraphicRecord return with
    // the nesting still raised.
    c.nesting = saved_nesting;
    FreeCoderState(c);
    if (result < 0) break;
    result = ProgressStep(c, ++position, kTreeThreshold);
    if (result < 0) break;
  }
  c.container = saved;
  c.in_block = 0;
  c.in_styles = 0;
  return result;
}

// The loop ends at the first result that is not zero; the container is then put back and the style
// mark cleared before that result is returned. Entries read before a failure stay in the table.
int32_t ReadEntries(NativeFileContext& c, uint8_t code) {
  NativeArchive& a = *c.archive;
  const int32_t error = SectionReadError(code);
  TableRecord* table = EntryTable(c, code);
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return error;
  ProgressBegin(c, LoadingString(code), count, kTreeThreshold);
  GraphicRecord* saved = c.container;
  const int32_t saved_nesting = c.nesting;
  c.in_styles = code == kSectionStyles ? 1 : 0;
  int32_t result = 0;
  for (int32_t i = 0; i < count && result == 0; ++i) {
    char name[32] = {};
    if (a.ReadItemTag(code) != 1 || a.ReadItemType() != kTypeString) {
      result = error;
      break;
    }
    a.ReadString(name, sizeof name);
    if (!a.IsGood()) {
      result = error;
      break;
    }
    result = MakeCoderState(c, code == kSectionStyles ? 1 : -1);
    if (result < 0) break;
    // ReadKindData makes an empty block for a name it meets before the block's own entry. That
    // placeholder is found here and filled under the same id.
    uint16_t id = table ? BlocksFindBlock(table, name) : 0;
    GraphicRecord* g = id != 0 ? reinterpret_cast<GraphicRecord*>(TableEntryGetData(table, id)) : nullptr;
    const bool is_new = g == nullptr;
    if (g) {
      ClearGraphic(g);
    } else {
      g = GraphicNewEx(c.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      if (!g) {
        FreeCoderState(c);
        result = kResultNoScratchVertex;
        break;
      }
      GraphicSetRegenMethod(g, 0);
    }
    // With a null current graphic, ReadGraphicRecord fills c.container, so this must be set first.
    c.container = g;
    c.nesting = saved_nesting + 1;
    result = ReadGraphicRecord(c, nullptr);
    c.nesting = saved_nesting;
    FreeCoderState(c);
    // The walk needs the finished content and the id of the block, so it runs after the record is
    // read.
    if (result == 0 && code == kSectionBlocks && id != 0) {
      std::vector<bool> seen;
      if (Inserts(table, g, id, seen, 0)) {
        // A block that inserts itself can never be drawn: it stays empty.
        ClearGraphic(g);
        result = error;
      }
    }
    if (is_new) {
      // Without a table the record has still been read, which moves the stream to the next entry,
      // and the graphic is dropped. A refilled graphic belongs to its table entry and is not
      // disposed on failure.
      if (result == 0 && table) {
        if (BlocksAddBlock(table, name, g) == 0) {
          GraphicDispose(&g);
          result = error;
        }
      } else {
        GraphicDispose(&g);
      }
    }
    if (result == 0) result = ProgressStep(c, i + 1, kTreeThreshold);
  }
  c.container = saved;
  c.in_styles = 0;
  return result;
}

}  // namespace

// The section table holds functions that take just the context, so these four fix the section
// code.
int32_t WriteBlocksSection(NativeFileContext& c) { return WriteEntries(c, kSectionBlocks); }
int32_t ReadBlocksSection(NativeFileContext& c) { return ReadEntries(c, kSectionBlocks); }
int32_t WritePropertyTreesSection(NativeFileContext& c) { return WriteEntries(c, kSectionStyles); }
int32_t ReadPropertyTreesSection(NativeFileContext& c) { return ReadEntries(c, kSectionStyles); }

const NativeSections& DrawingFileSections() {
  // Built once, on the first call, and kept until the program ends, so the returned reference may
  // be stored.
  static const NativeSections kSections = [] {
    NativeSections s{};
    s.write_line_styles = &WriteLineStylesSection;
    s.read_line_styles = &ReadLineStylesSection;
    s.write_brush_styles = &WriteBrushStylesSection;
    s.read_brush_styles = &ReadBrushStylesSection;
    s.write_layers = &WriteLayersSection;
    s.read_layers = &ReadLayersSection;
    s.write_views = &WriteViewsSection;
    s.read_views = &ReadViewsSection;
    s.write_blocks = &WriteBlocksSection;
    s.read_blocks = &ReadBlocksSection;
    s.write_styles = &WritePropertyTreesSection;
    s.read_styles = &ReadPropertyTreesSection;
    s.write_links = &WriteLinksSection;
    s.read_links = &ReadLinksSection;
    s.write_graphics = &WriteGraphicsSection;
    s.read_graphics = &ReadGraphicsSection;
    s.after_read = &RepairOldDrawing;
    return s;
  }();
  return kSections;
}

}  // namespace qvw

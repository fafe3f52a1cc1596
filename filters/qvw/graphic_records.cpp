// The graphic records: attribute items written only where a graphic differs
// from the coder state, the content (reference point, vertices, nested
// children, extents, kind data) between the markers 21 and 22, and the
// graphics section that holds the container's record.
#include "graphic_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "layout30.h"
#include "old_file_repairs.h"
#include "record_items.h"

namespace qvw {

using namespace record;

namespace {

// Besides real texts, a vertex graphic with a regeneration method carries the text attributes, so
// its text rows are written too.
bool IsTextGroup(GraphicRecord* g) {
  int32_t kind = GraphicGetKind(g);
  return kind == GRAPHIC_KIND_TEXT || (kind == GRAPHIC_KIND_VERTEX && GraphicGetRegenMethod(g) != 0);
}

// Packs three two-bit values into one word: cross 1, winding 2 and origin 1 give 1 + 8 + 16 = 25.
// ReadAttribute takes them apart with the same shifts, so both places must change together.
uint16_t BrushFlags(GraphicRecord* g) {
  return static_cast<uint16_t>((GraphicGetHatchCross(g) & 3) | ((GraphicGetBrushWinding(g) & 3) << 2) |
                               ((GraphicGetBrushOriginByEntity(g) & 3) << 4));
}

// The rows common to all kinds: kind, flag word, id.
// The 3.0 layout writes a drawing root as a vertex graphic and carries the
// hatch cross and brush winding in the flag word.
void WriteIdentity(NativeFileContext& c, GraphicRecord* g, bool layout30) {
  // The scratch graphic stands for what a reader knows at this point. An item goes out where the
  // graphic differs, and the state is then set to the written value; without that update the next
  // graphic would be compared with a value the reader no longer holds.
  GraphicRecord* s = c.scratch_graphic;
  int32_t kind = GraphicGetKind(g);
  if (layout30 && kind == GRAPHIC_KIND_ROOT) kind = GRAPHIC_KIND_VERTEX;
  if (kind != GraphicGetKind(s)) {
    Item(c, kTagKind, kTypeByte);
    c.archive->WriteByte(static_cast<uint8_t>(kind));
    GraphicSetKindEx(s, kind);
  }
  uint32_t flags = prGraphicGetFlags(g);
  if (layout30) flags = Layout30FlagWord(g, flags);
  // The flag word is kept in the context and not in the scratch graphic, as the written word may
  // be the 3.0 form and not the flags of a record.
  if (flags != c.scratch_flags) {
    Item(c, kTagFlags, kTypeLong);
    c.archive->WriteLong(static_cast<int32_t>(flags));
    c.scratch_flags = flags;
  }
  int32_t id = GraphicGetID(g);
  if (id != GraphicGetID(s)) {
    Item(c, kTagId, kTypeLong);
    c.archive->WriteLong(id);
    GraphicSetID(s, id);
  }
}

// Row 4: the property tree by name; "UNDEFINED" for none.
void WriteTree(NativeFileContext& c, GraphicRecord* g) {
  // The comparison is by id but the file holds the name, so that the tree can be found again in a
  // drawing that numbers its trees differently.
  const uint16_t tree = GraphicGetStyleTreeOnly(g);
  if (tree == c.scratch_tree_id) return;
  char name[32] = "UNDEFINED";
  if (tree != 0) TableEntryGetName(DrawingGetPropertyTrees(c.drawing), tree, name, sizeof name);
  WriteStringItem(c, kTagTree, name);
  c.scratch_tree_id = tree;
}

// Rows 18 and 19: mesh counts, or the facets of a surface.
void WriteMeshOrFacets(NativeFileContext& c, GraphicRecord* g) {
  // These rows are not compared with the state: a mesh or surface writes its own counts or facets
  // whenever it is written. They go before the content marker because StartGraphic needs them when
  // it makes the graphic.
  NativeArchive& a = *c.archive;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_MESH) {
    int32_t h = 0, v = 0;
    GraphicGetMeshCounts(g, &h, &v);
    Item(c, kTagMeshCounts, kTypePair);
    a.WriteShort(static_cast<int16_t>(h));
    a.WriteShort(static_cast<int16_t>(v));
  } else if (kind == GRAPHIC_KIND_SURFACE) {
    std::vector<FacetRecord*> facets;
    uintptr_t it = 0;
    for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) facets.push_back(f);
    Item(c, kTagFacetCount, kTypeCount);
    a.WriteLong(static_cast<int32_t>(facets.size()));
    for (FacetRecord* f : facets) {
      Item(c, kTagFacet, kTypeFacet);
      // The four indices go first and the four flags after them, the order in which ReadAttribute
      // fills a facet.
      for (int k = 0; k < 4; ++k) a.WriteShort(static_cast<int16_t>(FacetGetIndex(f, k)));
      for (int k = 0; k < 4; ++k) a.WriteShort(static_cast<int16_t>(prFacetGetFlags(f, k)));
    }
  }
}

// The names of the layer ids and the ids of the layer names met in this
// file, kept while the layer table is unchanged (its hash): most records
// repeat a few.
std::vector<NativeFileContext::LayerName>& KnownLayers(NativeFileContext& c) {
  TableRecord* t = LayerGetHandle(c.drawing);
  const uint32_t hash = TableGetHash(t);
  // A changed layer table may give a name another id, so a different table or hash empties the
  // list. Both directions share it: WriteLayer searches by id, LayerIdOf by name.
  if (t != c.layer_table || hash != c.layer_table_hash) {
    c.layer_names.clear();
    c.layer_table = t;
    c.layer_table_hash = hash;
  }
  return c.layer_names;
}

void WriteLayer(NativeFileContext& c, GraphicRecord* g) {
  int16_t layer = GraphicGetLayer(g);
  if (layer == GraphicGetLayer(c.scratch_graphic)) return;
  const char* name = nullptr;
  // The name points either into this list or at the local buffer. The list grows just in the
  // branch that uses the buffer, so growing it cannot leave the name dangling.
  std::vector<NativeFileContext::LayerName>& known = KnownLayers(c);
  for (const NativeFileContext::LayerName& k : known)
    if (k.id == static_cast<uint16_t>(layer)) name = k.name;
  char looked_up[64] = {};
  if (!name) {
    LayerGetName(c.drawing, static_cast<uint16_t>(layer), looked_up, sizeof looked_up);
    name = looked_up;
    // The list is searched from end to end, so it stays at 16 entries; layers met after that are
    // looked up in the table each time.
    if (known.size() < 16) {
      NativeFileContext::LayerName entry{};
      // Copies as many bytes as the entry's name field has, so that field must not be larger than
      // the 64 bytes of the buffer.
      std::memcpy(entry.name, looked_up, sizeof entry.name);
      entry.id = static_cast<uint16_t>(layer);
      known.push_back(entry);
    }
  }
  WriteStringItem(c, kTagLayer, name);
  GraphicSetLayer(c.scratch_graphic, layer);
}

// LayerGetID of a name read from a record, through the known layers.
uint16_t LayerIdOf(NativeFileContext& c, const char* name) {
  std::vector<NativeFileContext::LayerName>& known = KnownLayers(c);
  for (const NativeFileContext::LayerName& k : known)
    if (std::strcmp(k.name, name) == 0) return k.id;
  const uint16_t id = LayerGetID(c.drawing, name);
  // A name that would not fit with its terminating zero is not remembered, which keeps the copy
  // below within the field.
  if (known.size() < 16 && std::strlen(name) < sizeof(NativeFileContext::LayerName::name)) {
    NativeFileContext::LayerName entry{};
    std::strcpy(entry.name, name);
    entry.id = id;
    known.push_back(entry);
  }
  return id;
}

// An info string: a short buffer, and an engine block only for a longer
// text, so that the common empty string costs no allocation.
struct InfoText {
  char small[256];
  // Stays null unless the engine hands out a block; text() prefers the block when there is one,
  // and the destructor gives it back.
  char* whole = nullptr;
  explicit InfoText(GraphicRecord* g) {
    small[0] = '\0';
    GraphicGetInfoString(g, small, sizeof small, &whole);
  }
  ~InfoText() { MODLXDisposeEx(whole); }
  // A copy would dispose the same block a second time.
  InfoText(const InfoText&) = delete;
  InfoText& operator=(const InfoText&) = delete;
  char* text() { return whole ? whole : small; }
};

// Texts up to 255 characters go out as a short string, longer ones as a long string unless
// short_only is set. A text of 300 characters is then cut to 255, and a long one of 40000 to
// 32766.
void WriteInfo(NativeFileContext& c, GraphicRecord* g, bool short_only) {
  InfoText mine(g), theirs(c.scratch_graphic);
  if (std::strcmp(mine.text(), theirs.text()) == 0) return;
  char* text = mine.text();
  size_t n = std::strlen(text);
  if (n <= 255 || short_only) {
    if (n > 255) text[255] = 0;
    WriteStringItem(c, kTagInfo, text);
  } else {
    if (n > 32766) text[32766] = 0;
    Item(c, kTagLongInfo, kTypeLongString);
    c.archive->WriteLongString(text);
  }
  // The state takes the text as cut, which is what the reader will hold. The next graphic with the
  // same 300 characters differs from the 255 kept here, so its text is written again.
  GraphicSetInfoString(c.scratch_graphic, text);
}

void WriteRegen(NativeFileContext& c, GraphicRecord* g) {
  // A regeneration method is stored by name and looked up again by name on reading. Method 0 is
  // written as "Internal", which the reader turns back into 0 without a look-up.
  int32_t method = GraphicGetRegenMethod(g);
  if (method == GraphicGetRegenMethod(c.scratch_graphic)) return;
  char name[128] = "Internal";
  if (method != 0) RegenMethodName(c.app, method, name, sizeof name);
  WriteStringItem(c, kTagRegen, name);
  GraphicSetRegenMethod(c.scratch_graphic, method);
}

void WriteMatrix(NativeFileContext& c, GraphicRecord* g) {
  Matrix* m = GraphicGetMatrix(g);
  Matrix* sm = GraphicGetMatrix(c.scratch_graphic);
  if (MatrixEqual(m, sm)) return;
  Item(c, kTagMatrix, kTypeMatrix);
  // Sixteen doubles, row by row. The reader stores no matrix at all when they form the identity.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) c.archive->WriteDouble(MatrixGetElement(m, r, k));
  GraphicSetMatrix(c.scratch_graphic, m);
}

// True when the item was written (the state then holds the value).
bool WriteFloatItem(NativeFileContext& c, uint8_t tag, double mine, double* state) {
  // The values are compared at full precision though the file holds a float. Two widths that
  // differ beyond the float's digits are therefore written twice, which costs an item but loses
  // nothing.
  if (mine == *state) return false;
  Item(c, tag, kTypeFloat);
  c.archive->WriteFloat(static_cast<float>(mine));
  *state = mine;
  return true;
}

// Rows 5 to 17.  The 3.0 layout writes the closed mark alone, the pen and
// brush items in its own order and no brush flags.
void WriteStyles(NativeFileContext& c, GraphicRecord* g, bool layout30) {
  GraphicRecord* s = c.scratch_graphic;
  const uint8_t closed_mask = layout30 ? 1 : 3;
  uint8_t closed = static_cast<uint8_t>(GraphicGetClosedFlags(g) & closed_mask);
  if (closed != (GraphicGetClosedFlags(s) & closed_mask)) {
    Item(c, kTagClosed, kTypeByte);
    c.archive->WriteByte(closed);
    // The 3.0 layout compares and writes bit 0 alone, so bit 1 of the state must survive: a state
    // of 2 and a closed mark of 1 give 3.
    GraphicSetClosedFlags(s, layout30 ? ((GraphicGetClosedFlags(s) & 2) | closed) : closed);
  }
  if (GraphicGetScaleSystem(g) != GraphicGetScaleSystem(s)) {
    Item(c, kTagScaleSystem, kTypeByte);
    c.archive->WriteByte(GraphicGetScaleSystem(g));
    GraphicSetScaleSystem(s, GraphicGetScaleSystem(g));
  }
  // Each value is read once from the graphic and once from the state; the
  // state's setters run only for a value that changed (its records always
  // hold what its getters answer, so storing that again changes nothing).
  auto pen_color = [&] {
    const int32_t mine = GraphicGetPenColor(g);
    if (mine == GraphicGetPenColor(s)) return;
    Item(c, kTagPenColor, kTypeLong);
    c.archive->WriteLong(mine);
    GraphicSetPenColor(s, mine);
  };
  auto pen_width = [&] {
    double v = GraphicGetPenWidth(s);
    // The helper changes the local copy and answers true when it wrote the item; the setter then
    // carries that value into the state.
    if (WriteFloatItem(c, kTagPenWidth, GraphicGetPenWidth(g), &v)) GraphicSetPenWidth(s, v);
  };
  auto pen_scale = [&] {
    double v = GraphicGetPenScale(s);
    if (WriteFloatItem(c, kTagPenScale, GraphicGetPenScale(g), &v)) GraphicSetPenScale(s, v);
  };
  auto pen_style = [&] {
    const int16_t mine = GraphicGetPenStyle(g);
    if (mine == GraphicGetPenStyle(s)) return;
    char name[32] = {};
    LineStyleGetName(LineStyles(c), mine, name, sizeof name);
    WriteStringItem(c, kTagPenStyle, name);
    GraphicSetPenStyle(s, mine);
  };
  auto brush_color = [&] {
    const int32_t mine = GraphicGetBrushColor(g);
    if (mine == GraphicGetBrushColor(s)) return;
    Item(c, kTagBrushColor, kTypeLong);
    c.archive->WriteLong(mine);
    GraphicSetBrushColor(s, mine);
  };
  auto brush_angle = [&] {
    double v = GraphicGetBrushAngle(s);
    if (WriteFloatItem(c, kTagBrushAngle, GraphicGetBrushAngle(g), &v)) GraphicSetBrushAngle(s, v);
  };
  auto brush_scale = [&] {
    double v = GraphicGetBrushScale(s);
    if (WriteFloatItem(c, kTagBrushScale, GraphicGetBrushScale(g), &v)) GraphicSetBrushScale(s, v);
  };
  auto brush_style = [&] {
    const int16_t mine = GraphicGetBrushStyle(g);
    if (mine == GraphicGetBrushStyle(s)) return;
    // Style 0 has no table entry to name, so it goes out as "None".
    char name[32] = "None";
    if (mine != 0) BrushStyleGetName(BrushStyles(c), mine, name, sizeof name);
    WriteStringItem(c, kTagBrushStyle, name);
    GraphicSetBrushStyle(s, mine);
  };
  // The comma keeps the calls in the order given, and the state is updated by each lambda that
  // writes. The reader goes by the tags, so it accepts either order.
  if (layout30) {
    pen_color(), brush_color(), pen_width(), pen_scale(), brush_angle(), brush_scale(), pen_style(), brush_style();
    // The hatch cross and winding went with the flag word; the state takes
    // them as the reader's conversion of that word gives them.
    GraphicSetHatchCross(s, GraphicGetHatchCross(g) & 3);
    GraphicSetBrushWinding(s, GraphicGetBrushWinding(g) & 3);
    return;
  }
  pen_color(), pen_width(), pen_scale(), pen_style(), brush_color(), brush_angle(), brush_scale(), brush_style();
  uint16_t bf = BrushFlags(g);
  if (bf != BrushFlags(s)) {
    Item(c, kTagBrushFlags, kTypeShort);
    c.archive->WriteShort(static_cast<int16_t>(bf));
    GraphicSetHatchCross(s, bf & 3);
    GraphicSetBrushWinding(s, (bf >> 2) & 3);
    GraphicSetBrushOriginByEntity(s, (bf >> 4) & 3);
  }
}

// Text layout before a text is written: in the styles section a text is
// marked for layout and, with its six vertices, laid out again.
void PrepareTextForWrite(NativeFileContext& c, GraphicRecord* g) {
  if (!c.in_styles) return;
  // The mark is set on the graphic that is being written, not on a copy, so it stays there after
  // the save.
  GraphicSetTextFlags(g, static_cast<uint16_t>(GraphicGetTextFlags(g) | 0x2000));
  if (GraphicVertexCount(g, 0, 0) == 6) TextUpdate(g);
}

// After a text was read: its box is cleared and, in the styles section with
// its six vertices, it is laid out again.
void PrepareTextAfterRead(NativeFileContext& c, GraphicRecord* g) {
  TextSetBoxClear(g);
  if (c.in_styles && GraphicVertexCount(g, 0, 0) == 6) TextUpdate(g);
}

// Rows 20 to 24; the 3.0 layout has no text mode or slant and writes the
// font only where it differs.
void WriteTextGroup(NativeFileContext& c, GraphicRecord* g, bool layout30) {
  GraphicRecord* s = c.scratch_graphic;
  if (GraphicGetTextStyle(g) != GraphicGetTextStyle(s)) {
    Item(c, kTagTextStyle, kTypeShort);
    c.archive->WriteShort(GraphicGetTextStyle(g));
    GraphicSetTextStyle(s, GraphicGetTextStyle(g));
  }
  if (!layout30 && GraphicGetTextMode(g) != GraphicGetTextMode(s)) {
    Item(c, kTagTextMode, kTypeShort);
    c.archive->WriteShort(GraphicGetTextMode(g));
    GraphicSetTextMode(s, GraphicGetTextMode(g));
  }
  if (!layout30 && GraphicGetTextGlyphSlant(g) != GraphicGetTextGlyphSlant(s)) {
    Item(c, kTagGlyphSlant, kTypeReal);
    c.archive->WriteDouble(GraphicGetTextGlyphSlant(g));
    GraphicSetTextGlyphSlant(s, GraphicGetTextGlyphSlant(g));
  }
  if (GraphicGetTextFormat(g) != GraphicGetTextFormat(s)) {
    Item(c, kTagTextFormat, kTypeShort);
    c.archive->WriteShort(GraphicGetTextFormat(g));
    GraphicSetTextFormat(s, GraphicGetTextFormat(g));
  }
  char mine[256] = {}, theirs[256] = {};
  GraphicGetTextFont(g, mine, sizeof mine);
  GraphicGetTextFont(s, theirs, sizeof theirs);
  // Outside the 3.0 layout the first text written carries its font even where it equals the
  // state's. The pending mark is cleared with that item, and later fonts are written just on a
  // difference.
  if (std::strcmp(mine, theirs) != 0 || (!layout30 && c.first_font_pending)) {
    if (!layout30) c.first_font_pending = 0;
    WriteStringItem(c, kTagTextFont, mine);
    GraphicSetTextFont(s, mine);
  }
}

// Decides which children go into the file, by the excluded flag bits and by whether OLE is
// switched on. WriteGraphicsSection uses the same test for its count, so a new condition belongs
// here and not at one of the callers.
bool WritesChild(NativeFileContext& c, GraphicRecord* child) {
  if (prGraphicGetFlags(child) & c.exclusion_mask) return false;
  if (!c.ole_enabled && GraphicGetKind(child) == GRAPHIC_KIND_OLE) return false;
  return true;
}

// What one ReadContent call keeps between items: a vertex reused for the points and the reference
// point, the last vertex stored in the graphic, and how many were stored. The last two serve the
// test for repeated points.
struct ReadState {
  VertexRecord* work = nullptr;
  VertexRecord* last_added = nullptr;
  int32_t added = 0;
};

// Declared ahead because ReadContent and StartGraphic call each other, once per level of nesting.
int32_t ReadContent(NativeFileContext& c, GraphicRecord* current);

// Takes a graphic whose read failed out of the drawing's OLE list.
void LeaveOleList(NativeFileContext& c, GraphicRecord* g) {
  // Must run before the graphic is disposed, since the links live in the kind data and the list
  // would otherwise keep a pointer to a freed graphic.
  if (GraphicGetKind(g) != GRAPHIC_KIND_OLE) return;
  GraphicRecord* first = DrawingGetFirstOleGraphic(c.drawing);
  if (!first) return;
  auto next_of = [](GraphicRecord* o) {
    auto* d = static_cast<OleGraphicData*>(GraphicGetKindData(o));
    return d ? d->next : nullptr;
  };
  // The first graphic is reached from the drawing and not from another one's link, so removing it
  // moves the drawing's pointer.
  if (first == g) {
    DrawingSetFirstOleGraphic(c.drawing, next_of(g));
    return;
  }
  for (GraphicRecord* o = first; o; o = next_of(o)) {
    auto* d = static_cast<OleGraphicData*>(GraphicGetKindData(o));
    if (d && d->next == g) {
      d->next = next_of(g);
      return;
    }
  }
}

// The id a new graphic keeps: with settings bit 14 an id the main tree
// already holds is replaced by the drawing's next one.  The ids in use are
// gathered once per section, so the test is a look-up, not a walk.
void RenumberIfUsed(NativeFileContext& c, GraphicRecord* g) {
  if (!c.used_ids || !(c.settings & kSettingRenumber)) return;
  int32_t id = GraphicGetID(g);
  // Id 0 stands for no id and may occur many times; CollectIds leaves it out as well.
  if (id == 0) return;
  // If 7 is taken and the drawing's next id is 120, the graphic becomes 120 and the next id 121.
  if (c.used_ids->count(id)) {
    id = DrawingGetNextGraphicID(c.drawing);
    DrawingSetNextGraphicID(c.drawing, id + 1);
    GraphicSetID(g, id);
    c.renumbered = 1;
  }
  // The id is noted whether it was kept or replaced, so a later graphic in the same file with that
  // id is caught too.
  c.used_ids->insert(id);
}

// At a surface's end every facet must name vertices it has (a negative
// fourth index makes a triangle).
bool FacetsFit(GraphicRecord* g) {
  if (GraphicGetKind(g) != GRAPHIC_KIND_SURFACE) return true;
  const int32_t n = GraphicVertexCount(g, 0, 0);
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) {
    for (int k = 0; k < 4; ++k) {
      const int32_t i = FacetGetIndex(f, k);
      // With four vertices the facet 0, 1, 2, -1 passes as a triangle, while 0, 1, 4, 2 fails
      // because the last vertex is number 3.
      if (k == 3 && i < 0) continue;
      if (i < 0 || i >= n) return false;
    }
  }
  return true;
}

// Tag 21: the graphic that the content fills, then its content.
int32_t StartGraphic(NativeFileContext& c, GraphicRecord* current, GraphicRecord** made) {
  // A null current graphic means the outermost record, which fills c.container; otherwise a new
  // child is made from the coder state, filled through ReadContent and added to current. Failing
  // returns leave the nesting raised, and the outer readers put it back from a saved value.
  GraphicRecord* s = c.scratch_graphic;
  // When a section is entered at nesting 0, the container starts at 1 and its direct children at
  // 2, so progress moves once per direct child and not for deeper graphics.
  if (c.progress_count > 0 && c.nesting == 2) {
    int32_t r = ProgressStep(c, c.progress_position + 1, kTreeThreshold);
    if (r < 0) return r;
  }
  if (c.nesting >= kMaxRecordNesting) return kGraphicsError;
  // ReadContent lowers it again when it meets the end marker of this graphic.
  ++c.nesting;
  GraphicRecord* fill = nullptr;
  bool is_new = false;
  if (!current) {
    fill = c.container;
    if (!fill) return kGraphicsError;
    int32_t kind = GraphicGetKind(fill);
    // A container of another kind than the record keeps its own styles, flags and tree; a drawing
    // root takes them from a record of whatever kind, as the 3.0 layout writes a root as a vertex
    // graphic.
    if (kind == GraphicGetKind(s) || kind == GRAPHIC_KIND_ROOT) {
      GraphicSetStyles(fill, s);
      // The structure bits describe the record in memory, so they stay as the container has them,
      // and the other bits come from the file without those that are not to be read.
      uint32_t flags = (c.scratch_flags & ~kFlagsNotRead & ~kFlagsStructure) |
                       (prGraphicGetFlags(fill) & kFlagsStructure);
      if (kind == GRAPHIC_KIND_ROOT) flags |= kFlagRootRead;
      prGraphicSetFlags(fill, flags);
      prGraphicSetStyleTreeOnly(fill, static_cast<uint16_t>(c.scratch_tree_id));
    }
    GraphicSetExtentsDirty(fill, 1);
  } else {
    // Only the container is a drawing root.
    if (GraphicGetKind(s) == GRAPHIC_KIND_ROOT) return kGraphicsError;
    fill = GraphicNewEx(c.app, -1, GraphicGetKind(s), s, 0);
    if (!fill) return kResultNoScratchVertex;
    is_new = true;
    prGraphicSetFlags(fill, c.scratch_flags & ~kFlagsNotRead & ~kFlagsStructure);
    prGraphicSetStyleTreeOnly(fill, static_cast<uint16_t>(c.scratch_tree_id));
    GraphicSetClosedFlags(fill, GraphicGetClosedFlags(s));
    // An id of 0 in the state leaves the new graphic with the id it was made with.
    if (GraphicGetID(s) != 0) GraphicSetID(fill, GraphicGetID(s));
    // The graphic belongs to no parent until its content is complete, so it is tied to the drawing
    // directly meanwhile. The tie is undone before GraphicAdd.
    GraphicAttach(fill, c.drawing);
    GraphicSetExtentsDirty(fill, 1);
  }
  GraphicSetMatrix(fill, GraphicGetMatrix(s));
  const int32_t kind = GraphicGetKind(fill);
  if (kind == GRAPHIC_KIND_MESH) GraphicSetMeshCounts(fill, c.mesh_horizontal, c.mesh_vertical);
  // Pending facets go to this graphic when it is a surface, else nowhere.
  std::vector<NativeFileContext::Facet> facets;
  // The swap empties the list before the content is read, so a nested surface cannot pick up the
  // facets of its parent.
  facets.swap(c.pending_facets);
  if (kind == GRAPHIC_KIND_SURFACE) {
    for (const auto& f : facets) {
      FacetRecord* made_facet = FacetNewEx(f.index[0], f.index[1], f.index[2], f.index[3]);
      if (!made_facet) {
        if (is_new) GraphicDispose(&fill);
        return kResultNoScratchVertex;
      }
      for (int k = 0; k < 4; ++k) prFacetSetFlags(made_facet, k, f.flags[k]);
      GraphicFacetAdd(fill, made_facet);
      FacetDispose(&made_facet);
    }
  }
  if (!(c.settings & kSettingGenerated)) GraphicSetDirty(fill, 1);
  int32_t r = ReadContent(c, fill);
  // The facets come before the content and the vertices within it, so the indices can be tested
  // just after ReadContent has returned.
  if (r == 0 && !FacetsFit(fill)) r = kGraphicsError;
  if (r != 0) {
    // A new graphic has no owner yet and is disposed here. The container belongs to the caller and
    // is left to it, filled as far as the reading got.
    if (is_new) {
      LeaveOleList(c, fill);
      GraphicDispose(&fill);
    }
    return r;
  }
  if (is_new) {
    GraphicAttach(fill, nullptr);
    if (kind == GRAPHIC_KIND_TEXT) PrepareTextAfterRead(c, fill);
    // A parametric vertex graphic without a text record takes text style 0.
    if (kind == GRAPHIC_KIND_VERTEX && GraphicGetRegenMethod(fill) != 0 && GraphicGetTextSt(fill) == 0)
      GraphicSetTextStyle(fill, 0);
    // Blocks and property trees are read with this mark off, so their graphics keep the ids from
    // the file.
    if (c.in_graphics) RenumberIfUsed(c, fill);
    // One old-file step runs before the graphic joins its parent and the other after it, and both
    // are given the parent; keep them on their sides of GraphicAdd.
    if (kind == GRAPHIC_KIND_DATA && (c.header_flags & kVersionUpTo640)) ExtendOldCurveBlock(c, current, fill);
    GraphicAdd(current, fill);
    if (kind == GRAPHIC_KIND_DATA && (c.header_flags & kVersionUpTo640)) ConvertOldParameters(c, current, fill);
    if ((c.settings & kSettingExtents) && ExtentsValid(reinterpret_cast<Extents*>(fill)))
      ExtentsSetDirtyOnly(reinterpret_cast<Extents*>(fill), 0);
    *made = fill;
  }
  // ReadContent has lowered the nesting again, so with a section entered at 0 this is reached at 1
  // when the container itself is complete.
  if (c.nesting == 1) GraphicSetExtentsDirty(c.container, 1);
  return 0;
}

// One attribute item into the coder state; false for a wrong type code.
bool ReadAttribute(NativeFileContext& c, uint8_t tag, uint8_t type) {
  // Items change just the coder state, and StartGraphic copies it into a graphic at the content
  // marker. A value therefore holds for later graphics as well, until another item replaces it.
  // The caller tests the stream after this returns, which is why most cases read without a test of
  // their own.
  NativeArchive& a = *c.archive;
  GraphicRecord* s = c.scratch_graphic;
  auto expect = [&](uint8_t t) { return type == t; };
  char text[256] = {};
  switch (tag) {
    case kTagKind:
      if (!expect(kTypeByte)) return false;
      {
        uint8_t kind = a.ReadByte();
        // The range is tested before the state takes the kind, because StartGraphic makes a
        // graphic of that kind.
        if (kind < GRAPHIC_KIND_ROOT || kind > GRAPHIC_KIND_SURFACE) return false;
        GraphicSetKindEx(s, kind);
      }
      return true;
    case kTagFlags: {
      if (!expect(kTypeLong)) return false;
      uint32_t flags = static_cast<uint32_t>(a.ReadLong());
      if (c.header_flags & kVersionUpTo640) flags = ConvertOldFlagWord(c, flags);
      c.scratch_flags = flags;
      return true;
    }
    case kTagMeshCounts:
      if (!expect(kTypePair)) return false;
      c.mesh_horizontal = static_cast<uint16_t>(a.ReadShort());
      c.mesh_vertical = static_cast<uint16_t>(a.ReadShort());
      return true;
    case kTagFacetCount: {
      if (!expect(kTypeCount)) return false;
      int32_t n = a.ReadLong();
      if (!a.IsGood() || n < 0) return false;
      // A new count replaces facets that no graphic has taken yet.
      c.pending_facets.clear();
      // One facet at a time: a count the stream cannot hold fails at its end.
      for (int32_t i = 0; i < n; ++i) {
        if (a.ReadItemTag(kSectionGraphics) != kTagFacet || a.ReadItemType() != kTypeFacet) return false;
        NativeFileContext::Facet f{};
        for (int16_t& k : f.index) k = a.ReadShort();
        for (uint16_t& k : f.flags) k = static_cast<uint16_t>(a.ReadShort());
        if (!a.IsGood()) return false;
        c.pending_facets.push_back(f);
      }
      return true;
    }
    case kTagId:
      if (!expect(kTypeLong)) return false;
      GraphicSetID(s, a.ReadLong());
      return true;
    case kTagTree:
      if (!expect(kTypeString)) return false;
      // The limits match the name buffers on the writing side: 32 for trees and styles, 64 for
      // layers, 128 for regeneration methods.
      a.ReadString(text, 32);
      c.scratch_tree_id = std::strcmp(text, "UNDEFINED") == 0 ? 0 : PropertyTreeGetID(c.drawing, text);
      return true;
    case kTagClosed:
      if (!expect(kTypeByte)) return false;
      GraphicSetClosedFlags(s, a.ReadByte() & 3);
      return true;
    case kTagScaleSystem:
      if (!expect(kTypeByte)) return false;
      GraphicSetScaleSystem(s, a.ReadByte());
      return true;
    case kTagPenColor: {
      if (!expect(kTypeLong)) return false;
      int32_t color = a.ReadLong();
      // A pen colour of -2 in the file is kept as -4; other values pass unchanged.
      GraphicSetPenColor(s, color == -2 ? -4 : color);
      return true;
    }
    case kTagPenWidth:
      if (!expect(kTypeFloat)) return false;
      GraphicSetPenWidth(s, a.ReadFloat());
      return true;
    case kTagPenScale:
      if (!expect(kTypeFloat)) return false;
      GraphicSetPenScale(s, a.ReadFloat());
      return true;
    case kTagPenStyle:
      if (!expect(kTypeString)) return false;
      a.ReadString(text, 32);
      GraphicSetPenStyle(s, LineStyleGetID(LineStyles(c), text));
      return true;
    case kTagBrushColor:
      if (!expect(kTypeLong)) return false;
      GraphicSetBrushColor(s, a.ReadLong());
      return true;
    case kTagBrushAngle:
      if (!expect(kTypeFloat)) return false;
      GraphicSetBrushAngle(s, a.ReadFloat());
      return true;
    case kTagBrushScale:
      if (!expect(kTypeFloat)) return false;
      GraphicSetBrushScale(s, a.ReadFloat());
      return true;
    case kTagBrushStyle:
      if (!expect(kTypeString)) return false;
      a.ReadString(text, 32);
      GraphicSetBrushStyle(s, BrushStyleGetID(BrushStyles(c), text));
      return true;
    case kTagBrushFlags: {
      if (!expect(kTypeShort)) return false;
      uint16_t bf = static_cast<uint16_t>(a.ReadShort());
      GraphicSetHatchCross(s, bf & 3);
      GraphicSetBrushWinding(s, (bf >> 2) & 3);
      GraphicSetBrushOriginByEntity(s, (bf >> 4) & 3);
      return true;
    }
    case kTagTextStyle: {
      if (!expect(kTypeShort)) return false;
      uint16_t v = static_cast<uint16_t>(a.ReadShort());
      // 0xFFFF means that no style is given and becomes 0; the text format below is treated in the
      // same way.
      GraphicSetTextStyle(s, static_cast<int16_t>(v == 0xFFFF ? 0 : v));
      return true;
    }
    case kTagTextMode: {
      if (!expect(kTypeShort)) return false;
      uint16_t v = static_cast<uint16_t>(a.ReadShort());
      // Neither 0 nor 0xFFFF names a mode, so the state keeps the one it has, at first the one
      // MakeCoderState gave it.
      if (v != 0 && v != 0xFFFF) GraphicSetTextMode(s, static_cast<int16_t>(v));
      return true;
    }
    case kTagGlyphSlant: {
      if (!expect(kTypeReal)) return false;
      double v = a.ReadDouble();
      // The largest float marks a slant that is not set and becomes 0. Other values are rounded to
      // float precision before they are stored.
      if (v == static_cast<double>(3.402823466e+38F)) v = 0;
      GraphicSetTextGlyphSlant(s, static_cast<double>(static_cast<float>(v)));
      return true;
    }
    case kTagTextFormat: {
      if (!expect(kTypeShort)) return false;
      uint16_t v = static_cast<uint16_t>(a.ReadShort());
      GraphicSetTextFormat(s, static_cast<int16_t>(v == 0xFFFF ? 0 : v));
      return true;
    }
    case kTagTextFont:
      if (!expect(kTypeString)) return false;
      a.ReadString(text, sizeof text);
      GraphicSetTextFont(s, text);
      return true;
    case kTagLayer: {
      if (!expect(kTypeString)) return false;
      a.ReadString(text, 64);
      uint16_t id = LayerIdOf(c, text);
      // A layer name that gives no id falls back to layer 1, so the graphic is kept.
      GraphicSetLayer(s, static_cast<int16_t>(id == 0 ? 1 : id));
      return true;
    }
    case kTagInfo:
      if (!expect(kTypeString)) return false;
      a.ReadString(text, sizeof text);
      GraphicSetInfoString(s, text);
      return true;
    case kTagLongInfo: {
      if (!expect(kTypeLongString)) return false;
      std::vector<char> longer(65536);
      a.ReadLongString(longer.data(), static_cast<int32_t>(longer.size()));
      GraphicSetInfoString(s, longer.data());
      return true;
    }
    case kTagRegen:
      if (!expect(kTypeString)) return false;
      a.ReadString(text, 128);
      GraphicSetRegenMethod(s, std::strcmp(text, "Internal") == 0 ? 0 : RegenMethodFromName(c.app, text));
      return true;
    case kTagMatrix: {
      if (!expect(kTypeMatrix)) return false;
      Matrix* m = MatrixNewEx();
      if (!m) return false;
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) MatrixSetElement(m, r, k, a.ReadDouble());
      // An identity matrix is stored as no matrix. The local matrix is disposed right after the
      // call, whichever was passed.
      GraphicSetMatrix(s, MatrixIsIdentity(m) ? nullptr : m);
      MatrixDispose(&m);
      return true;
    }
    case kTagVertexFlags:
      // WriteGraphicRecord puts these flags out as a short, but a byte is accepted as well.
      if (type == kTypeByte)
        prVertexSetFlags(c.scratch_vertex, a.ReadByte());
      else if (type == kTypeShort)
        prVertexSetFlags(c.scratch_vertex, static_cast<uint16_t>(a.ReadShort()));
      else
        return false;
      return true;
    default:
      return false;
  }
}

// These items may stand before a graphic has started. Kind data with tag 18 and the markers 21 and
// 22 are not among them, and a new attribute needs its number here as well as a case in
// ReadAttribute, or ReadContent takes it for content.
bool IsAttributeTag(uint8_t tag) {
  return (tag >= 1 && tag <= 15) || tag == 17 || (tag >= 23 && tag <= 26) || tag == 28 || tag == 29 ||
         (tag >= 31 && tag <= 36) || tag == 40;
}

// Reads items until the graphic in current ends. With a null current it reads attributes up to one
// content marker, lets StartGraphic fill the container and returns. Every way out of the loop
// passes the disposal of the work vertex, so leave by break and not by return.
int32_t ReadContent(NativeFileContext& c, GraphicRecord* current) {
  NativeArchive& a = *c.archive;
  ReadState state;
  state.work = VertexNewEx(0, 0, 0);
  if (!state.work) return kResultNoScratchVertex;
  int32_t result = 0;
  for (;;) {
    uint8_t tag = a.ReadItemTag(kSectionGraphics);
    if (!a.IsGood()) {
      result = kGraphicsError;
      break;
    }
    if (tag == kTagGraphicEnd) {
      if (!current) result = kGraphicsError;
      else if ((c.header_flags & kVersionUpTo640) && GraphicGetKind(current) == GRAPHIC_KIND_VERTEX)
        ConvertOldCurveHandles(c, current);
      // Balances the step up in StartGraphic.
      --c.nesting;
      break;
    }
    if (tag == kTagContentStart) {
      GraphicRecord* made = nullptr;
      result = StartGraphic(c, current, &made);
      // The outermost record is one graphic, so after it the items that follow belong to someone
      // else.
      if (result != 0 || !current) break;
      continue;
    }
    if (tag == kTagVertexFlags || IsAttributeTag(tag)) {
      uint8_t type = a.ReadItemType();
      if (!ReadAttribute(c, tag, type) || !a.IsGood()) {
        result = kGraphicsError;
        break;
      }
      continue;
    }
    // Points, extents and kind data need a graphic to go into, so they are refused before the
    // content marker.
    if (!current) {
      result = kGraphicsError;
      break;
    }
    switch (tag) {
      case kTagPoint: {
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
          result = kGraphicsError;
          // Leaves the switch alone; the test of the result behind it ends the loop.
          break;
        }
        if (!a.IsGood()) {
          result = kGraphicsError;
          break;
        }
        VertexSet(state.work, x, y, z);
        // Flags are stored apart from the points and hold for those that follow, until another
        // flag item changes them.
        prVertexSetFlags(state.work, VertexGetFlags(c.scratch_vertex));
        int32_t kind = GraphicGetKind(current);
        // The first eleven points are kept whatever they are: the test needs more than ten stored,
        // so the twelfth is the first that can be dropped as equal to the one before it.
        // Parametric graphics, arcs, texts and OLE items keep their repeats.
        bool drop = (c.settings & kSettingDropRepeats) && GraphicGetRegenMethod(current) == 0 &&
                    kind != GRAPHIC_KIND_ARC && kind != GRAPHIC_KIND_TEXT && kind != GRAPHIC_KIND_OLE &&
                    state.added > 10 && state.last_added && VertexEqual(state.work, state.last_added);
        if (!drop) {
          VertexRecord* v = GraphicVertexAdd(current, state.work);
          if (!v) {
            result = kResultNoScratchVertex;
            break;
          }
          // Compared with the next point, while the work vertex is overwritten. A dropped point
          // leaves it unchanged, so a run of equal points shrinks to one.
          state.last_added = v;
          ++state.added;
        }
        break;
      }
      case kTagReferencePoint: {
        if (a.ReadItemType() != kTypeRefPoint) {
          result = kGraphicsError;
          break;
        }
        double x = ReadReal(c), y = ReadReal(c), z = ReadReal(c);
        VertexSet(state.work, x, y, z);
        GraphicSetReferencePoint(current, state.work);
        break;
      }
      case kTagExtents: {
        uint8_t type = a.ReadItemType();
        // Two axes take four floats and three take six; another type gives 0 and is refused.
        int n = type == kTypeExtents2D ? 4 : type == kTypeExtents3D ? 6 : 0;
        if (n == 0) {
          result = kGraphicsError;
          break;
        }
        float b[6] = {};
        for (int i = 0; i < n; ++i) b[i] = a.ReadFloat();
        if (!a.IsGood()) {
          result = kGraphicsError;
          break;
        }
        ExtentsSetDirtyOnly(reinterpret_cast<Extents*>(current), 1);
        // The file holds a pair per axis, and the engine takes the three first values and then the
        // three second ones. For a flat box the last pair stays 0.
        ExtentsSet(reinterpret_cast<Extents*>(current), b[0], b[2], b[4], b[1], b[3], b[5]);
        break;
      }
      case kTagKindData:
        result = ReadKindData(c, current);
        break;
      default:
        result = kGraphicsError;
        break;
    }
    if (result != 0) break;
  }
  VertexDispose(&state.work);
  return result;
}

// Gathers the ids of the children at all levels down to the nesting limit. The starting graphic's
// own id is not included.
void CollectIds(GraphicRecord* g, std::unordered_set<int32_t>& ids, int32_t depth) {
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(g, &it, 0, 1); child; child = GraphicNext(g, &it, 0, 1)) {
    if (int32_t id = GraphicGetID(child)) ids.insert(id);
    if (depth < kMaxRecordNesting) CollectIds(child, ids, depth + 1);
  }
}

}  // namespace

int32_t MakeCoderState(NativeFileContext& c, int32_t text_mode) {
  // An earlier state is released first, so a caller may ask for a new one without leaking the
  // last.
  FreeCoderState(c);
  GraphicRecord* s = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!s || !v) {
    // Either one may have been made while the other failed, and the context does not hold them
    // yet, so both are given back here.
    GraphicDispose(&s);
    VertexDispose(&v);
    return kResultNoScratchVertex;
  }
  GraphicSetBrushStyle(s, 0);
  GraphicAttach(s, c.drawing);
  // A negative mode leaves the one a new graphic has. The graphics section is read with 0 and the
  // property trees with 1.
  if (text_mode >= 0) GraphicSetTextMode(s, static_cast<int16_t>(text_mode));
  prVertexSetFlags(v, kDefaultVertexFlags);
  c.scratch_graphic = s;
  c.scratch_flags = prGraphicGetFlags(s);
  c.scratch_tree_id = GraphicGetStyleTreeOnly(s);
  c.scratch_vertex = v;
  c.mesh_horizontal = c.mesh_vertical = 0;
  c.pending_facets.clear();
  return 0;
}

void FreeCoderState(NativeFileContext& c) {
  if (c.scratch_graphic) {
    // Undoes the tie to the drawing made in MakeCoderState before the record goes away.
    GraphicAttach(c.scratch_graphic, nullptr);
    GraphicDispose(&c.scratch_graphic);
  }
  VertexDispose(&c.scratch_vertex);
  c.pending_facets.clear();
}

// Writes the changed attributes, the content marker, then vertices, children, extents and kind
// data, and the end marker. Children go through this same function and share the coder state, so a
// graphic is coded against whatever was written last and not against its parent.
int32_t WriteGraphicRecord(NativeFileContext& c, GraphicRecord* g) {
  int32_t kind = GraphicGetKind(g);
  // A graphic that is left out writes nothing, not even its markers, and counts as success.
  if (!c.ole_enabled && kind == GRAPHIC_KIND_OLE) return 0;
  const bool layout30 = UsesLayout30(c.settings);
  if (layout30 && LeftOutOfLayout30(kind)) return 0;
  NativeArchive& a = *c.archive;
  // Put back however the record ends (a failing child, an abort).
  ParameterConversion conversion(c, g, layout30);
  const bool skip_handles = conversion.kind() == ParametricKind::kCurve;
  WriteIdentity(c, g, layout30);
  if (kind == GRAPHIC_KIND_OLE) {
    WriteLayer(c, g);
    WriteInfo(c, g, true);
    WriteRegen(c, g);
  } else if (kind != GRAPHIC_KIND_DATA) {
    WriteTree(c, g);
    // The getters answer the graphic's own values while its tree is off.
    const uint16_t tree = GraphicGetStyleTreeOnly(g);
    // No return may be put between here and the line that restores the tree, or the graphic would
    // lose it.
    prGraphicSetStyleTreeOnly(g, 0);
    WriteStyles(c, g, layout30);
    if (!layout30) WriteMeshOrFacets(c, g);
    if (IsTextGroup(g)) {
      // A graphic without text attributes takes the engine's default ones.
      if (GraphicGetTextSt(g) == 0) GraphicSetTextSt(g, 1);
      PrepareTextForWrite(c, g);
      WriteTextGroup(c, g, layout30);
    }
    WriteLayer(c, g);
    WriteInfo(c, g, layout30);
    WriteRegen(c, g);
    if (!layout30) WriteMatrix(c, g);
    prGraphicSetStyleTreeOnly(g, tree);
  }
  a.WriteItemTag(kSectionGraphics, kTagContentStart);
  if (c.progress_count > 0 && c.nesting == 2) {
    int32_t r = ProgressStep(c, c.progress_position + 1, kTreeThreshold);
    if (r < 0) return r;
  }
  // Lowered again before the end marker; a failing child returns without that, which is why
  // WriteEntries restores a saved value.
  ++c.nesting;
  if (kind != GRAPHIC_KIND_DATA) {
    VertexRecord* ref = layout30 ? nullptr : GraphicGetReferencePoint(g);
    if (ref) {
      Item(c, kTagReferencePoint, kTypeRefPoint);
      WriteReal(c, VertexGetX(ref));
      WriteReal(c, VertexGetY(ref));
      WriteReal(c, VertexGetZ(ref));
    }
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0)) {
      uint16_t flags = static_cast<uint16_t>(VertexGetFlags(v));
      // A 3.0 curve has no handles: the reader makes them anew.
      if (skip_handles && (flags & 0x1000)) continue;
      // Flags go out just where they change: three points with equal flags after a different one
      // cost one flag item.
      if (flags != static_cast<uint16_t>(VertexGetFlags(c.scratch_vertex))) {
        Item(c, kTagVertexFlags, kTypeShort);
        a.WriteShort(static_cast<int16_t>(flags));
        prVertexSetFlags(c.scratch_vertex, flags);
      }
      WritePoint(c, VertexGetX(v), VertexGetY(v), VertexGetZ(v));
    }
    // In the graphics section the container's children are chosen by the iteration mode; deeper
    // levels and the other sections use mask 1.
    int32_t mask = (g == c.container && c.in_graphics) ? static_cast<int32_t>(c.iteration_mode) : 1;
    uintptr_t ci = 0;
    for (GraphicRecord* child = GraphicFirst(g, &ci, 0, mask); child; child = GraphicNext(g, &ci, 0, mask)) {
      if (!WritesChild(c, child)) continue;
      int32_t r = WriteGraphicRecord(c, child);
      if (r != 0) return r;
    }
    // Extents marked dirty are out of date, so they are left out and not stored.
    if ((c.settings & kSettingExtents) && !(prGraphicGetFlags(g) & kFlagExtentsDirty)) {
      float box[6] = {};
      ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
      // The last two values are the z pair; when both are within the flat limit, four floats are
      // written and the reader takes z as 0.
      bool flat = std::fabs(box[4]) <= kFlatZ && std::fabs(box[5]) <= kFlatZ;
      Item(c, kTagExtents, flat ? kTypeExtents2D : kTypeExtents3D);
      for (int i = 0; i < (flat ? 4 : 6); ++i) a.WriteFloat(static_cast<float>(box[i]));
    }
  }
  WriteKindData(c, g);
  --c.nesting;
  a.WriteItemTag(kSectionGraphics, kTagGraphicEnd);
  return 0;
}

int32_t ReadGraphicRecord(NativeFileContext& c, GraphicRecord* current) { return ReadContent(c, current); }

int32_t WriteGraphicsSection(NativeFileContext& c) {
  if (!c.container) c.container = DrawingGetRootGraphic(c.drawing);
  int32_t r = MakeCoderState(c, -1);
  if (r < 0) return r;
  // The count stands before the record, so the direct children are walked once for it with the
  // mask that WriteGraphicRecord uses for the container.
  int32_t count = 0;
  uintptr_t it = 0;
  int32_t mask = static_cast<int32_t>(c.iteration_mode);
  for (GraphicRecord* g = GraphicFirst(c.container, &it, 0, mask); g; g = GraphicNext(c.container, &it, 0, mask))
    if (WritesChild(c, g)) ++count;
  c.archive->WriteLong(count);
  ProgressBegin(c, SavingString(kSectionGraphics), count, kTreeThreshold);
  c.in_graphics = 1;
  ++c.nesting;
  r = WriteGraphicRecord(c, c.container);
  --c.nesting;
  c.in_graphics = 0;
  // Stops the steps at nesting 2 from counting for a record written after this section.
  c.progress_count = 0;
  FreeCoderState(c);
  return r;
}

int32_t ReadGraphicsSection(NativeFileContext& c) {
  if (!c.container) c.container = DrawingGetRootGraphic(c.drawing);
  int32_t count = c.archive->ReadLong();
  if (!c.archive->IsGood()) return kGraphicsError;
  // The count feeds the progress display alone; the records themselves end by their markers.
  ProgressBegin(c, LoadingString(kSectionGraphics), count, kTreeThreshold);
  int32_t r = MakeCoderState(c, 0);
  if (r < 0) return r;
  // The ids in use, gathered in one walk of the main tree.
  std::unordered_set<int32_t> used;
  if (c.settings & kSettingRenumber) {
    CollectIds(DrawingGetRootGraphic(c.drawing), used, 0);
    // The context borrows a set that lives in this function, so the pointer is cleared before
    // returning.
    c.used_ids = &used;
  }
  c.in_graphics = 1;
  int32_t base = c.nesting;
  ++c.nesting;
  r = ReadGraphicRecord(c, nullptr);
  // A failing record returns with the nesting still raised, so it is set back to the value from
  // before.
  c.nesting = base;
  c.in_graphics = 0;
  c.used_ids = nullptr;
  c.progress_count = 0;
  FreeCoderState(c);
  return r;
}

}  // namespace qvw

// Creation of a command's graphic under a property style's default tree,
// and its insertion with a redraw.
#include "graphic.h"

#include <cstring>
#include <string>

#include "apidraw.h"

namespace cmdlib {
namespace {

// Supplies the graphic a drawing command works on. NewCommandGraphic finds or builds the tree for
// the command's style, makes it the drawing's default tree and lets the graphic take its
// properties from it; InsertCommandGraphic then redraws, appends and puts the former default tree
// back. The former tree sits in a single static slot, so a creation that set *replaced must be
// followed by its restore before another creation overwrites the slot. Style lookups pass through
// one remembered result, which is checked again before it is reused.
GraphicRecord* g_previous_tree = nullptr;
Viewport* g_last_viewport = nullptr;

// A new tree for the style, with the style's name (and its terminating
// zero) as data, entered among the drawing's property trees.
GraphicRecord* NewStyleTree(DrawingRecord* drawing, TableRecord* trees, const char* style, int32_t tree_kind,
                            int32_t regen_method) {
  GraphicRecord* tree = DrawingNewDefaultTree(drawing, tree_kind, regen_method, 1);
  if (!tree) return nullptr;
  // The length counts the terminating zero: "Arc Properties" has 14 characters, so n is 15.
  const int32_t n = static_cast<int32_t>(std::strlen(style)) + 1;
  if (!GraphicGetKindData(tree) || GraphicGetKindDataLength(tree) != n) {
    void* data = MODLXNewEx(n);
    if (!data) {
      GraphicDispose(&tree);
      return nullptr;
    }
    std::memcpy(data, style, static_cast<size_t>(n));
    // The setter hands back the block it displaced, and that one is released here; the tree keeps
    // the new one.
    MODLXDisposeEx(GraphicSetKindData(tree, data, n));
  } else {
    std::memcpy(GraphicGetKindData(tree), style, static_cast<size_t>(n));
  }
  // Until the table takes the tree, nothing but this function holds it, so a refused entry means
  // disposing of it here.
  if (!BlocksAddBlock(trees, style, tree)) {
    GraphicDispose(&tree);
    return nullptr;
  }
  return tree;
}

// The tree a style was found for last, kept while neither the style table
// nor the tree table has changed since (their change counts), with the
// names of the entries it came through checked again on use.
struct FoundTree {
  DrawingRecord* drawing = nullptr;
  TableRecord* styles = nullptr;
  TableRecord* trees = nullptr;
  uint32_t styles_changes = 0, trees_changes = 0;
  std::string style, style_entry, block_entry;
  uint16_t style_id = 0, block = 0;
  // Null marks the record as empty, which makes KeptStyleTree miss at its first test.
  GraphicRecord* tree = nullptr;
};
FoundTree g_found;

std::string EntryName(TableRecord* table, uint16_t id) {
  char name[256];
  TableEntryGetName(table, id, name, sizeof name);
  return name;
}
bool EntryNamed(TableRecord* table, uint16_t id, const std::string& name) {
  char now[256];
  TableEntryGetName(table, id, now, sizeof now);
  return name == now;
}

// Answers only when every remembered condition still holds; any mismatch gives null and sends the
// caller on to FindStyleTree. A style_id of 0 means the style had no entry of its own, so just the
// tree's entry name is compared.
GraphicRecord* KeptStyleTree(DrawingRecord* drawing, TableRecord* styles, TableRecord* trees, const char* style) {
  const FoundTree& f = g_found;
  if (!f.tree || f.drawing != drawing || f.styles != styles || f.trees != trees ||
      TableGetHash(styles) != f.styles_changes || TableGetHash(trees) != f.trees_changes || f.style != style ||
      BlockGetGraphic(trees, f.block) != f.tree || !EntryNamed(trees, f.block, f.block_entry) ||
      (f.style_id && !EntryNamed(styles, f.style_id, f.style_entry)))
    return nullptr;
  return f.tree;
}

// The style entry's datum names its tree; a style read from an INI file
// carries text there instead, and its tree is found by its name.  Null
// when there is none yet.
GraphicRecord* FindStyleTree(DrawingRecord* drawing, TableRecord* styles, TableRecord* trees, const char* style) {
  // Built in a local and moved into g_found only on success, so a failed search leaves the earlier
  // result in place.
  FoundTree f;
  f.drawing = drawing;
  f.styles = styles;
  f.trees = trees;
  f.styles_changes = TableGetHash(styles);
  f.trees_changes = TableGetHash(trees);
  f.style = style;
  f.style_id = PropertyStyleGetID(drawing, style);
  if (f.style_id) {
    const intptr_t key = TableEntryGetData(styles, f.style_id);
    // The range is tested before the cast because narrowing would wrap: a datum of 65537 would
    // become block 1 and could name an unrelated tree.
    if (key > 0 && key <= 0xFFFF && BlockGetGraphic(trees, static_cast<uint16_t>(key)))
      f.block = static_cast<uint16_t>(key);
  }
  if (!f.block) f.block = BlocksFindBlock(trees, style);
  f.tree = f.block ? BlockGetGraphic(trees, f.block) : nullptr;
  if (!f.tree) return nullptr;
  if (f.style_id) f.style_entry = EntryName(styles, f.style_id);
  f.block_entry = EntryName(trees, f.block);
  g_found = std::move(f);
  return g_found.tree;
}

}  // namespace

GraphicRecord* PreviousDefaultTree() { return g_previous_tree; }
Viewport* LastViewport() { return g_last_viewport; }

// tree_kind matters only when a tree has to be made; a tree that is found keeps its own kind.
GraphicRecord* GetPropertyStyleTree(DrawingRecord* drawing, const char* style, int32_t tree_kind,
                                    int32_t regen_method) {
  if (!drawing || !style) return nullptr;
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  if (!trees) return nullptr;
  TableRecord* styles = DrawingGetPropertyStyles(drawing);
  GraphicRecord* tree = KeptStyleTree(drawing, styles, trees, style);
  if (!tree) tree = FindStyleTree(drawing, styles, trees, style);
  if (!tree) return NewStyleTree(drawing, trees, style, tree_kind, regen_method);
  if (regen_method) {
    uintptr_t it = 0;
    // Only the first graphic in the walk that already has a regen method gets the new one. If none
    // has one, the tree stays as it was.
    for (GraphicRecord* c = GraphicFirst(tree, &it, 0, -1); c; c = GraphicNext(tree, &it, 0, -1))
      if (GraphicGetRegenMethod(c)) {
        GraphicSetRegenMethod(c, regen_method);
        break;
      }
  }
  return tree;
}

GraphicRecord* NewCommandGraphic(GraphicRecord* graphic, const DwgContext& context, int32_t kind, int32_t regen_method,
                                 const char* style, int32_t tree_kind, bool* replaced,
                                 const CommandDefaults& defaults) {
  *replaced = false;
  const bool made = !graphic;
  if (made) {
    // The parent is the template; its regen method must not pass on.
    const int32_t parent_method = GraphicGetRegenMethod(context.parent);
    if (parent_method) GraphicSetRegenMethod(context.parent, 0);
    graphic = GraphicNewEx(nullptr, 0xFFFF, kind, context.parent, 1);
    if (parent_method) GraphicSetRegenMethod(context.parent, parent_method);
  }
  // Frees the graphic only if it was made here; one passed in by the caller stays the caller's.
  auto fail = [&]() -> GraphicRecord* {
    if (made) GraphicDispose(&graphic);
    SetApiError(&GlobalError(), 1, kMsgOutOfMemory, LibraryInstance(), kMsgOutOfMemory, nullptr, 0, E_FAIL);
    return nullptr;
  };
  if (!graphic) return fail();
  if (context.drawing) {
    GraphicAttach(graphic, context.drawing);
    GraphicRecord* tree = GetPropertyStyleTree(context.drawing, style, tree_kind, regen_method);
    if (!tree) return fail();
    // The swap has to precede GraphicSetProperties below, or the graphic would take the former
    // tree's defaults. The displaced tree is kept for RestoreDefaultTree.
    g_previous_tree = DrawingInsertDefaultTree(context.drawing, tree, 1);
    *replaced = true;
    if (defaults.step) defaults.step(context.drawing, defaults.value);
  }
  GraphicSetRegenMethod(graphic, regen_method);
  if (context.drawing) GraphicSetProperties(graphic, context.drawing);
  // Set after the properties so that an explicit layer overrides the one they gave.
  if (context.layer) GraphicSetLayer(graphic, static_cast<int16_t>(context.layer));
  return graphic;
}

void RestoreDefaultTree(const DwgContext& context) {
  if (context.drawing) DrawingInsertDefaultTree(context.drawing, g_previous_tree, 1);
}

// The restore does not depend on the append succeeding, so a failed append still leaves the
// drawing with its former default tree. The graphic is not freed on failure.
bool InsertCommandGraphic(GraphicRecord* graphic, const DwgContext& context, bool replaced) {
  RedrawGraphic(graphic);
  GraphicRecord* added = GraphicAdd(context.parent, graphic);
  if (replaced) RestoreDefaultTree(context);
  return added != nullptr;
}

Viewport* ActiveViewportOfGraphic(GraphicRecord* graphic) {
  // Cleared first, so that LastViewport reports null after a failed lookup instead of an earlier
  // viewport.
  g_last_viewport = nullptr;
  DrawingRecord* d = graphic ? GraphicGetDrawing(graphic) : ActiveDrawing();
  if (!d) return nullptr;
  g_last_viewport = DrawingGetActiveViewport(d);
  return g_last_viewport;
}

// A null graphic draws nothing but still updates LastViewport, from the active drawing.
void RedrawGraphic(GraphicRecord* graphic) {
  Viewport* v = ActiveViewportOfGraphic(graphic);
  if (graphic && v) GraphicDrawEx2(graphic, nullptr, v, 3, 1);
}

}  // namespace cmdlib

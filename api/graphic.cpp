// Creation of a command's graphic under a property style's default tree,
// and its insertion with a redraw.
#include "graphic.h"

#include <cstring>

#include "apidraw.h"

namespace cmdlib {
namespace {

GraphicRecord* g_previous_tree = nullptr;
Viewport* g_last_viewport = nullptr;

// A new tree for the style, with the style's name (and its terminating
// zero) as data, entered among the drawing's property trees.
GraphicRecord* NewStyleTree(DrawingRecord* drawing, TableRecord* trees, const char* style, int32_t tree_kind,
                            int32_t regen_method) {
  GraphicRecord* tree = DrawingNewDefaultTree(drawing, tree_kind, regen_method, 1);
  if (!tree) return nullptr;
  const int32_t n = static_cast<int32_t>(std::strlen(style)) + 1;
  if (!GraphicGetKindData(tree) || GraphicGetKindDataLength(tree) != n) {
    void* data = MODLXNewEx(n);
    if (!data) {
      GraphicDispose(&tree);
      return nullptr;
    }
    std::memcpy(data, style, static_cast<size_t>(n));
    MODLXDisposeEx(GraphicSetKindData(tree, data, n));
  } else {
    std::memcpy(GraphicGetKindData(tree), style, static_cast<size_t>(n));
  }
  if (!BlocksAddBlock(trees, style, tree)) {
    GraphicDispose(&tree);
    return nullptr;
  }
  return tree;
}

}  // namespace

GraphicRecord* PreviousDefaultTree() { return g_previous_tree; }
Viewport* LastViewport() { return g_last_viewport; }

GraphicRecord* GetPropertyStyleTree(DrawingRecord* drawing, const char* style, int32_t tree_kind,
                                    int32_t regen_method) {
  if (!drawing || !style) return nullptr;
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  if (!trees) return nullptr;
  // The style entry's datum names its tree; a style read from an INI file
  // carries text there instead, and its tree is found by its name.
  GraphicRecord* tree = nullptr;
  if (const uint16_t id = PropertyStyleGetID(drawing, style)) {
    const intptr_t key = TableEntryGetData(DrawingGetPropertyStyles(drawing), id);
    if (key > 0 && key <= 0xFFFF) tree = BlockGetGraphic(trees, static_cast<uint16_t>(key));
  }
  if (!tree) {
    const uint16_t named = BlocksFindBlock(trees, style);
    if (named) tree = BlockGetGraphic(trees, named);
  }
  if (!tree) return NewStyleTree(drawing, trees, style, tree_kind, regen_method);
  if (regen_method) {
    uintptr_t it = 0;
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
    g_previous_tree = DrawingInsertDefaultTree(context.drawing, tree, 1);
    *replaced = true;
    if (defaults.step) defaults.step(context.drawing, defaults.value);
  }
  GraphicSetRegenMethod(graphic, regen_method);
  if (context.drawing) GraphicSetProperties(graphic, context.drawing);
  if (context.layer) GraphicSetLayer(graphic, static_cast<int16_t>(context.layer));
  return graphic;
}

void RestoreDefaultTree(const DwgContext& context) {
  if (context.drawing) DrawingInsertDefaultTree(context.drawing, g_previous_tree, 1);
}

bool InsertCommandGraphic(GraphicRecord* graphic, const DwgContext& context, bool replaced) {
  RedrawGraphic(graphic);
  GraphicRecord* added = GraphicAdd(context.parent, graphic);
  if (replaced) RestoreDefaultTree(context);
  return added != nullptr;
}

Viewport* ActiveViewportOfGraphic(GraphicRecord* graphic) {
  g_last_viewport = nullptr;
  DrawingRecord* d = graphic ? GraphicGetDrawing(graphic) : ActiveDrawing();
  if (!d) return nullptr;
  g_last_viewport = DrawingGetActiveViewport(d);
  return g_last_viewport;
}

void RedrawGraphic(GraphicRecord* graphic) {
  Viewport* v = ActiveViewportOfGraphic(graphic);
  if (graphic && v) GraphicDrawEx2(graphic, nullptr, v, 3, 1);
}

}  // namespace cmdlib

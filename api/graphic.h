// A command's graphic: made under its property style's default tree,
// appended to the working parent with a redraw.
#pragma once

#include <cstdint>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

// The property styles and tree kinds of the commands.
constexpr const char* kGenericStyle = "Generic Properties";
constexpr const char* kArcStyle = "Arc Properties";

// The default tree that the last NewCommandGraphic replaced (null when it
// replaced none), and the viewport ActiveViewportOfGraphic found last.
GraphicRecord* PreviousDefaultTree();
Viewport* LastViewport();

// The style's default tree in the drawing, made on first use (the style
// name as its data) and found again later; null when it cannot be made.
GraphicRecord* GetPropertyStyleTree(DrawingRecord* drawing, const char* style, int32_t tree_kind, int32_t regen_method);

// The graphic given (or a new one) attached to the working drawing with
// the style's defaults, regen method and the context's layer.  A drawing's
// default tree is replaced by the style's: *replaced says so, and the
// insertion (or the failure path) puts PreviousDefaultTree back.  Null
// after the global record got category 1, message 4 (a new graphic is then
// freed again, and the default tree is already back).
// `defaults`, when given, runs once the style's tree is the default tree and
// before the graphic takes its regen method and properties (the curve type).
using DefaultsStep = void (*)(DrawingRecord* drawing, intptr_t value);
struct CommandDefaults {
  DefaultsStep step = nullptr;
  intptr_t value = 0;
};
GraphicRecord* NewCommandGraphic(GraphicRecord* graphic, const DwgContext& context, int32_t kind, int32_t regen_method,
                                 const char* style, int32_t tree_kind, bool* replaced,
                                 const CommandDefaults& defaults = {});
// Puts the default tree that the creation replaced back.
void RestoreDefaultTree(const DwgContext& context);

// Redraws and appends the graphic under the working parent, then puts the
// default tree back when `replaced`; false when it could not be appended.
bool InsertCommandGraphic(GraphicRecord* graphic, const DwgContext& context, bool replaced);

// The active viewport of the graphic's drawing (the active drawing's for
// null), or null.
Viewport* ActiveViewportOfGraphic(GraphicRecord* graphic);
// Invalidates the graphic's area in that viewport.
void RedrawGraphic(GraphicRecord* graphic);

}  // namespace cmdlib

// Internal side of the graphic styles: the operations the style-tree code
// and other parts share, the installed-font check, and the seam through
// which the property interface takes part in applying a style tree.
#pragma once

#include <cstdint>

#include "modlx/graphic_style.h"

struct GraphicRecord;

namespace qv::engine {

// The graphic's drawing when the graphic is the drawing's defaults graphic
// or a direct child of it; else null.
DrawingRecord* GraphicIsDrawingDefaults(GraphicRecord* graphic);
// The id of the first "_PropertyTrees_" entry whose graphic is the
// drawing's default tree group; 0 if none.
uint16_t DrawingGetDefaultTreeID(DrawingRecord* drawing);
// Writes the graphic's attributes into the drawing's default variables.
void DrawingSetDefaultsFromGraphic(GraphicRecord* graphic, DrawingRecord* drawing);
// The group graphic of a "_PropertyTrees_" entry of the drawing (null for
// none).
GraphicRecord* PropertyTreeGraphic(DrawingRecord* drawing, uint16_t id);
// The template through which the accessors resolve follow markers: the
// first normal child of the governing tree's group, when the graphic is
// governed (and is not that template); else null.
GraphicRecord* GoverningTemplate(GraphicRecord* graphic);
// The layer, pen alignment and info string setters with the graphic's
// governing template already found (what GoverningTemplate answers for it
// now), for callers that set several attributes of one graphic in a row.
void SetLayerGoverned(GraphicRecord* graphic, int16_t layer, GraphicRecord* governing);
void SetPenAlignmentGoverned(GraphicRecord* graphic, int32_t alignment, GraphicRecord* governing);
int16_t SetInfoStringGoverned(GraphicRecord* graphic, const char* text, GraphicRecord* governing);

// --- Installed fonts ------------------------------------------------------
// The face enumeration callback (font type bit 4, 0x4, marks TrueType); a
// result of 0 stops the enumeration.
using FontEnumProc = int32_t (*)(const char* face, uint32_t font_type, intptr_t data);
// Stores in *reinterpret_cast<int32_t*>(data) whether the face is TrueType
// and goes on.
int32_t FontEnumTrueTypeProc(const char* face, uint32_t font_type, intptr_t data);

constexpr uint32_t kTrueTypeFontType = 0x4;

// What the font check asks of the system: whether the font service can be
// had at all (the stand-in for a screen device context), and the faces of
// one family.  The engine's own catalogue asks fontconfig; tests install
// their own.
struct FontCatalogue {
  bool (*available)() = nullptr;
  void (*enumerate_family)(const char* family, FontEnumProc proc, intptr_t data) = nullptr;
};
void SetFontCatalogue(const FontCatalogue& catalogue);
const FontCatalogue& GetFontCatalogue();
// The fontconfig catalogue (the start value).
FontCatalogue SystemFontCatalogue();
// The face that GraphicSetTextFont keeps for the requested one: the face
// itself when it is a TrueType face or cannot be checked, else "Times New
// Roman".
const char* CheckedFontFace(const char* face);
// Installs the fontconfig catalogue.
void InstallFontCatalogue();

// --- Regen-method properties of style trees -------------------------------
// The property interface fills these; until then nothing is done.
struct StyleTreePropertySeams {
  // Sets each of the graphic's own regen-method properties to the
  // no-value marker of its type.
  void (*reset)(GraphicRecord* graphic) = nullptr;
  // Copies from the source each of the method's own properties whose value
  // on the graphic is the no-value marker of its type.
  void (*copy_unset)(GraphicRecord* graphic, GraphicRecord* source) = nullptr;
};
void SetStyleTreePropertySeams(const StyleTreePropertySeams& seams);
const StyleTreePropertySeams& StyleTreeProperties();

}  // namespace qv::engine

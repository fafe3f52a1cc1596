// The engine's font catalogue over fontconfig: the stand-in for the
// screen's font-family enumeration that GraphicSetTextFont uses to check
// that a face is an installed TrueType face.
#include <fontconfig/fontconfig.h>

#include <cstring>

#include "core/graphic_style.h"

namespace qv::engine {
namespace {

// Faces that the device layer maps to metric-compatible installed faces
// count as installed under their substitute's name.
struct Alias {
  const char* face;
  const char* substitute;
};
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

bool Available() { return Config() != nullptr; }

// Calls proc for every installed face of the family (compared ignoring
// ASCII case, as fontconfig does); TrueType outlines report type 0x4.
// Returns false when the family has no face.
bool EnumerateExact(const char* family, FontEnumProc proc, intptr_t data) {
  FcConfig* config = Config();
  if (!config || !family || !*family) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* set = objects ? FcFontList(config, pattern, objects) : nullptr;
  bool any = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* format = nullptr;
    uint32_t type = 0;
    if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
        std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0)
      type = kTrueTypeFontType;
    any = true;
    if (!proc(family, type, data)) break;
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return any;
}

void Enumerate(const char* family, FontEnumProc proc, intptr_t data) {
  if (EnumerateExact(family, proc, data)) return;
  for (const Alias& a : kAliases)
    if (family && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                                     reinterpret_cast<const FcChar8*>(a.face)) == 0)
      EnumerateExact(a.substitute, proc, data);
}

}  // namespace

FontCatalogue SystemFontCatalogue() {
  FontCatalogue c;
  c.available = &Available;
  c.enumerate_family = &Enumerate;
  return c;
}

}  // namespace qv::engine

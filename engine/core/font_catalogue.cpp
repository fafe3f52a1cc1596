// The engine's font catalogue over the GDI layer's font enumeration: the
// stand-in for the screen's font-family enumeration that
// GraphicSetTextFont uses to check that a face is an installed TrueType
// face.  The face aliases ("Arial" and the others) live in the font
// services, so that the check and the drawing map a face the same way.
#include "core/graphic_style.h"
#include "gdi/gdi.h"

namespace qv::engine {
namespace {

bool Available() { return qv::gdi::FontsAvailable() != FALSE; }

struct Forward {
  FontEnumProc proc;
  intptr_t data;
  const char* family;
};

int Visit(const LOGFONTA*, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* f = reinterpret_cast<Forward*>(data);
  return f->proc(f->family, (type & TRUETYPE_FONTTYPE) ? kTrueTypeFontType : 0, f->data) ? 1 : 0;
}

void Enumerate(const char* family, FontEnumProc proc, intptr_t data) {
  if (!family || !*family || !proc) return;
  Forward f{proc, data, family};
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesA(dc, family, &Visit, reinterpret_cast<LPARAM>(&f));
  ReleaseDC(nullptr, dc);
}

}  // namespace

FontCatalogue SystemFontCatalogue() {
  FontCatalogue c;
  c.available = &Available;
  c.enumerate_family = &Enumerate;
  return c;
}

}  // namespace qv::engine

// A window's font as a font object of the class library.
#include "mfc/gdiobj.h"
#include "mfc/wnd.h"

void CWnd::SetFont(CFont* font, BOOL redraw) { SetFont(font ? static_cast<HFONT>(*font) : nullptr, redraw); }

CFont* CWnd::GetFont() const {
  HFONT font = GetFontHandle();
  return font ? CFont::FromHandle(font) : nullptr;
}

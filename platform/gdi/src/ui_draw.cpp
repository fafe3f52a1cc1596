// The user-interface drawing calls other than text: system-colour brushes,
// FillRect, FrameRect, InvertRect, DrawFocusRect, DrawEdge,
// DrawFrameControl and DrawIcon, all drawn through PatBlt and BitBlt; and
// the painter table handed to platform/win's controls when the library
// loads (the text calls are in ui_text.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/icon.h"
#include "gdi/uidraw.h"
#include "internal.h"
#include "win/metrics.h"
#include "win/system.h"
#include "win/ui.h"

namespace qv::gdi::detail {

namespace {

// The system-colour brushes: stock objects whose colour follows the
// system colour each time one is asked for or drawn with.
std::shared_ptr<Brush>* SysBrushes() {
  // One slot for each index from 0 to COLOR_MAX inclusive, null until GetSysColorBrush first fills
  // it. The array is allocated once and not freed, so the brushes outlast the program's static
  // destructors.
  static auto* table = new std::shared_ptr<Brush>[COLOR_MAX + 1];
  return table;
}

// Only slots already filled are touched; GetSysColorBrush sets the colour of a new one itself. A
// caller may hold a brush handle from before a colour change, so Resolve runs this ahead of a draw
// with a real handle.
void RefreshSysBrushes() {
  std::shared_ptr<Brush>* t = SysBrushes();
  for (int i = 0; i <= COLOR_MAX; ++i)
    if (t[i]) t[i]->color = GetSysColor(i);
}

// A brush handle as the calls take it: a system colour index + 1 stands for
// that colour's brush.
HBRUSH Resolve(HBRUSH brush) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // Values from 1 to COLOR_MAX + 1 are indices, not handles: COLOR_WINDOW is 5, so a brush value
  // of 6 becomes index 5. Zero falls through and comes back as null. This works only while real
  // brush handles stay above that range.
  if (v >= 1 && v <= COLOR_MAX + 1) return GetSysColorBrush(static_cast<int>(v - 1));
  RefreshSysBrushes();
  return brush;
}

// The 8 by 8 checkerboard of focus rectangles (white where x + y is even).
HBRUSH FocusBrush() {
  static HBRUSH brush = [] {
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->stock = true;
    b->name = "FOCUS_BRUSH";
    auto s = std::make_shared<Surface>();
    s->width = s->height = 8;
    s->mono = true;
    s->px.resize(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) s->px[static_cast<size_t>(y * 8 + x)] = (x + y) % 2 ? 0x000000u : 0xFFFFFFu;
    b->pattern = s;
    return static_cast<HBRUSH>(AddObject(b, ""));
  }();
  return brush;
}

// Callers pass raw rectangle differences, so a width or height of zero or less counts as done and
// returns TRUE. The brush is selected for this one PatBlt and the previous one goes back even when
// PatBlt fails, so the DC keeps its own brush.
BOOL Pat(HDC dc, int x, int y, int w, int h, HBRUSH brush, DWORD rop) {
  if (w <= 0 || h <= 0) return TRUE;
  HGDIOBJ old = SelectObject(dc, brush);
  if (!old) return FALSE;
  BOOL ok = PatBlt(dc, x, y, w, h, rop);
  SelectObject(dc, old);
  return ok;
}

HBRUSH Sys(int index) { return GetSysColorBrush(index); }

// One layer of an edge: top and left in one colour, then bottom and right
// in another over the whole length, on the sides asked for.
void Layer(HDC dc, RECT& r, UINT sides, HBRUSH top_left, HBRUSH bottom_right) {
  // Sizes are taken before any side moves, so the strokes run the full length. Bottom and right
  // come last and win the shared corners: on a 10 by 10 rectangle the pixels at (9,0) and (0,9)
  // get the bottom_right brush.
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  if (sides & BF_TOP) Pat(dc, r.left, r.top, w, 1, top_left, PATCOPY);
  if (sides & BF_LEFT) Pat(dc, r.left, r.top, 1, h, top_left, PATCOPY);
  if (sides & BF_BOTTOM) Pat(dc, r.left, r.bottom - 1, w, 1, bottom_right, PATCOPY);
  if (sides & BF_RIGHT) Pat(dc, r.right - 1, r.top, 1, h, bottom_right, PATCOPY);
  // Only the sides drawn move inwards, so the next Layer call nests inside this one: {0,0,10,10}
  // with all four sides becomes {1,1,9,9}.
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_BOTTOM) --r.bottom;
  if (sides & BF_RIGHT) --r.right;
}

// Horizontal runs of one colour from a per-pixel colour choice (-1 for
// none), so that figures cost one PatBlt a run.
template <typename Pick>
void Runs(HDC dc, int x0, int y0, int w, int h, Pick pick) {
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      // pick is asked again for the pixel that ends a run, so it must give the same answer each
      // time. A row of -1, -1, 5, 5, 5, -1 costs one PatBlt, at x0 + 2 and 3 pixels wide.
      int c = pick(x, y);
      int e = x + 1;
      while (e < w && pick(e, y) == c) ++e;
      if (c >= 0) Pat(dc, x0 + x, y0 + y, e - x, 1, Sys(c), PATCOPY);
      x = e;
    }
  }
}

// A check box's square: sunken edge, the inside and the mark.
void CheckBox(HDC dc, const RECT& rect, UINT state) {
  const int s = std::min(rect.right - rect.left, rect.bottom - rect.top);
  if (s <= 0) return;
  RECT box{rect.left, rect.top + (rect.bottom - rect.top - s) / 2, 0, 0};
  box.right = box.left + s;
  box.bottom = box.top + s;
  const bool indeterminate = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    FrameRect(dc, &box, Sys(COLOR_WINDOWFRAME));
    InflateRect(&box, -1, -1);
  } else {
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  const bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) || indeterminate;
  FillRect(dc, &box, Sys(grey ? COLOR_3DFACE : COLOR_WINDOW));
  if (!(state & DFCS_CHECKED)) return;
  // The tick: seven columns three pixels high, low in the middle.
  static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  // Centres the 7 by 7 tick in what the edge left: a 13 pixel box with a sunken edge has 9 pixels
  // inside, so the tick starts 1 pixel in. Its third column starts at row 4 and ends at row 6, the
  // lowest point.
  const int mx = box.left + (box.right - box.left - 7) / 2, my = box.top + (box.bottom - box.top - 7) / 2;
  const int colour = (state & DFCS_INACTIVE) || indeterminate ? COLOR_3DSHADOW : COLOR_WINDOWTEXT;
  for (int x = 0; x < 7; ++x) Pat(dc, mx + x, my + kTop[x], 1, 3, Sys(colour), PATCOPY);
}

// A radio button's circle: two rings shaded like a sunken edge, the inside
// and the dot.
void RadioButton(HDC dc, const RECT& rect, UINT state) {
  const int s = std::min(rect.right - rect.left, rect.bottom - rect.top);
  if (s <= 0) return;
  const int x0 = rect.left, y0 = rect.top + (rect.bottom - rect.top - s) / 2;
  // Distances run between pixel centres, hence s - 1. For s = 13, c is 6 and r is 6.5: along the
  // middle row x = 0 is at distance 6 (outer ring), x = 1 at 5 (second ring), x = 2 at 4 (inside),
  // and the dot takes distances under 2.5.
  const double c = (s - 1) / 2.0, r = s / 2.0;
  const bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
  const bool flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
  Runs(dc, x0, y0, s, s, [&](int x, int y) {
    const double d = std::hypot(x - c, y - c);
    const bool upper = (x - c) + (y - c) < 0;
    if (d >= r) return -1;
    if (d >= r - 1) return flat ? COLOR_WINDOWFRAME : upper ? COLOR_3DSHADOW : COLOR_3DHILIGHT;
    if (d >= r - 2 && !flat) return upper ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
    if ((state & DFCS_CHECKED) && d < r - 4) return (state & DFCS_INACTIVE) ? COLOR_3DSHADOW : COLOR_WINDOWTEXT;
    return grey ? COLOR_3DFACE : COLOR_WINDOW;
  });
}

// A push button's face, raised or pushed in.
void PushFace(HDC dc, RECT r, UINT state) {
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    FrameRect(dc, &r, Sys((state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW));
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, Sys(COLOR_3DFACE));
  } else if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// A scroll arrow: the button face and a filled triangle pointing its way.
void ScrollArrow(HDC dc, const RECT& rect, UINT state) {
  RECT r = rect;
  if (state & DFCS_PUSHED) {
    FrameRect(dc, &r, Sys(COLOR_3DSHADOW));
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, Sys(COLOR_3DFACE));
  } else {
    PushFace(dc, r, state);
  }
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // On a 16 by 16 button n is 4, so the triangle's lines are 1, 3, 5 and 7 pixels long; a side
  // under 4 still gives one line.
  const int n = std::max(1, std::min(w, h) / 4);  // rows of the triangle
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  const int cx = rect.left + (w - 1) / 2 + shift, cy = rect.top + (h - 1) / 2 + shift;
  const int colour = (state & DFCS_INACTIVE) ? COLOR_3DSHADOW : COLOR_BTNTEXT;
  const UINT kind = state & 0xFu;
  for (int i = 0; i < n; ++i) {
    const int len = 2 * i + 1;
    switch (kind) {
      case DFCS_SCROLLUP: Pat(dc, cx - i, cy - n / 2 + i, len, 1, Sys(colour), PATCOPY); break;
      case DFCS_SCROLLDOWN:
      case DFCS_SCROLLCOMBOBOX: Pat(dc, cx - i, cy + (n - 1) / 2 - i, len, 1, Sys(colour), PATCOPY); break;
      case DFCS_SCROLLLEFT: Pat(dc, cx - n / 2 + i, cy - i, 1, len, Sys(colour), PATCOPY); break;
      case DFCS_SCROLLRIGHT: Pat(dc, cx + (n - 1) / 2 - i, cy - i, 1, len, Sys(colour), PATCOPY); break;
      default: break;
    }
  }
}

HFONT SelectFont(HDC dc, HFONT font) {
  if (!font) return nullptr;
  return static_cast<HFONT>(SelectObject(dc, font));
}

// The added 36 is half of 72, so the division rounds to the nearest pixel: 8 points give (768 +
// 36) / 72 = 11 and a height of -11. The product is taken in 64 bits so that a large point size
// can't overflow it.
HFONT CreatePointFont(LPCSTR face, int points, int weight, BOOL italic, BYTE charset) {
  LOGFONTA lf{};
  // Points at the screen's 96 pixels per inch, as a character height.
  lf.lfHeight = -static_cast<LONG>((static_cast<long long>(points) * 96 + 36) / 72);
  lf.lfWeight = weight ? weight : FW_NORMAL;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charset;
  if (face) {
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  }
  return CreateFontIndirectA(&lf);
}

void DeleteFont(HFONT font) {
  if (font) DeleteObject(font);
}

BOOL DrawBitmapAt(HDC dc, int x, int y, HBITMAP bitmap, SIZE* size) {
  BITMAP bm{};
  if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return FALSE;
  if (size) *size = SIZE{bm.bmWidth, bm.bmHeight};
  // Without a DC the call only measures: size is already filled in.
  if (!dc) return TRUE;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return FALSE;
  HGDIOBJ old = SelectObject(mem, bitmap);
  const BOOL ok = BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

void DeleteBitmap(HBITMAP bitmap) {
  if (bitmap) DeleteObject(bitmap);
}

BOOL FontWidths(HFONT font, int widths[256], int* line_height) {
  if (!widths || !line_height) return FALSE;
  HDC mem = CreateCompatibleDC(nullptr);
  if (!mem) return FALSE;
  HGDIOBJ old = font ? SelectObject(mem, font) : nullptr;
  BOOL ok = TRUE;
  SIZE s{};
  for (int c = 0; c < 256 && ok; ++c) {
    const char ch = static_cast<char>(c);
    ok = GetTextExtentPoint32A(mem, &ch, 1, &s);
    widths[c] = static_cast<int>(s.cx);
  }
  *line_height = static_cast<int>(s.cy);
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

// The entries are matched to UiPainter's fields by position. Several share a signature, such as
// FillRect and FrameRect or SetTextColor and SetBkColor, so swapping them would still compile and
// draw wrongly.
const qv::win::UiPainter kPainter = {
    FillRect,   FrameRect,    DrawFocusRect, DrawEdge,  DrawFrameControl,      DrawTextA,       DrawIcon,
    SelectFont, SetTextColor, SetBkColor,    SetBkMode, GetTextExtentPoint32A, CreatePointFont, DeleteFont,
    DrawBitmapAt, LoadBitmap, DeleteBitmap, FontWidths,
};

[[maybe_unused]] const bool g_painter_installed = (qv::win::SetUiPainter(&kPainter), true);

}  // namespace

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_MAX) return nullptr;
  std::shared_ptr<Brush>& b = SysBrushes()[index];
  if (!b) {
    b = std::make_shared<Brush>();
    b->style = BS_SOLID;
    b->stock = true;
    b->name = "SYSCOLOR_BRUSH_" + std::to_string(index);
    AddObject(b, "");
  }
  // Outside the if, so that an existing brush picks up a colour changed since the last call.
  b->color = GetSysColor(index);
  return reinterpret_cast<HBRUSH>(b->handle);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect || !brush) return 0;
  HBRUSH b = Resolve(brush);
  if (!b) return 0;
  return Pat(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, b, PATCOPY);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect || !brush) return 0;
  HBRUSH b = Resolve(brush);
  if (!b) return 0;
  const RECT& r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return TRUE;
  Pat(dc, r.left, r.top, w, 1, b, PATCOPY);
  Pat(dc, r.left, r.bottom - 1, w, 1, b, PATCOPY);
  Pat(dc, r.left, r.top, 1, h, b, PATCOPY);
  Pat(dc, r.right - 1, r.top, 1, h, b, PATCOPY);
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  const RECT& r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return TRUE;
  // The pattern's black and white take the text and background colours.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
  // Under PATINVERT white pattern pixels invert what is below and black ones leave it, so every
  // other border pixel changes.
  HBRUSH b = FocusBrush();
  // Each pixel of the border once, so that a second call restores it.
  BOOL ok = Pat(dc, r.left, r.top, w, 1, b, PATINVERT);
  // These tests keep rows and columns from overlapping on thin rectangles. At 5 by 4 the strokes
  // cover 5 + 5 + 2 + 2 = 14 pixels, exactly the border; a second row at height 1 would undo the
  // first.
  if (h > 1) Pat(dc, r.left, r.bottom - 1, w, 1, b, PATINVERT);
  if (h > 2) {
    Pat(dc, r.left, r.top + 1, 1, h - 2, b, PATINVERT);
    if (w > 1) Pat(dc, r.right - 1, r.top + 1, 1, h - 2, b, PATINVERT);
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return ok;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  if (flags & BF_DIAGONAL) return FALSE;
  RECT r = *rect;
  const UINT sides = flags & BF_RECT;
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (flags & (BF_FLAT | BF_MONO)) {
    // One plain line outside, the inner layer in the inside's colour.
    const int line = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW;
    const int fill = (flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE;
    if (outer) Layer(dc, r, sides, Sys(line), Sys(line));
    if (inner) Layer(dc, r, sides, Sys(fill), Sys(fill));
    if (flags & BF_MIDDLE) FillRect(dc, &r, Sys(fill));
  } else {
    // The outer layer goes first and shrinks r, and the inner one follows inside it. EDGE_RAISED
    // on {0,0,20,20} with BF_RECT leaves {2,2,18,18} for the middle. If both outer bits are set,
    // raised wins.
    if (outer & BDR_RAISEDOUTER)
      Layer(dc, r, sides, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    else if (outer & BDR_SUNKENOUTER)
      Layer(dc, r, sides, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHILIGHT));
    if (inner & BDR_RAISEDINNER)
      Layer(dc, r, sides, Sys(COLOR_3DHILIGHT), Sys(COLOR_3DSHADOW));
    else if (inner & BDR_SUNKENINNER)
      Layer(dc, r, sides, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
    if (flags & BF_MIDDLE) FillRect(dc, &r, Sys(COLOR_3DFACE));
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!rect || !FindDc(dc)) return FALSE;
  switch (type) {
    case DFC_BUTTON:
      // Push and radio have bits of their own; a plain check box has none, so it is what remains,
      // together with the three-state box.
      if (state & DFCS_BUTTONPUSH) PushFace(dc, *rect, state);
      else if (state & DFCS_BUTTONRADIO) RadioButton(dc, *rect, state);
      else CheckBox(dc, *rect, state);
      return TRUE;
    case DFC_SCROLL:
      switch (state & 0xFu) {
        case DFCS_SCROLLUP: case DFCS_SCROLLDOWN: case DFCS_SCROLLLEFT: case DFCS_SCROLLRIGHT:
        case DFCS_SCROLLCOMBOBOX:
          ScrollArrow(dc, *rect, state);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  // Icons live in the cursor table: CreateIconIndirect makes them with NewCursor and casts the
  // handle.
  const qv::win::CursorImage* image = qv::win::FindCursor(reinterpret_cast<HCURSOR>(icon));
  if (!image || !FindDc(dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int w = image->width, h = image->height;
  // Mask rows are padded to 16 bits: 16 pixels take 2 bytes, 17 take 4. The leftmost pixel is the
  // high bit, so pixel 10 is bit 0x20 of byte 1.
  const size_t row = static_cast<size_t>((w + 15) / 16 * 2);
  std::vector<uint32_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h)), picture(mask.size());
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const size_t byte = static_cast<size_t>(j) * row + static_cast<size_t>(i / 8);
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (i % 8));
      const size_t at = static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i);
      mask[at] = (image->and_mask[byte] & bit) ? 0xFFFFFFu : 0u;
      picture[at] = image->colour.empty() ? ((image->xor_mask[byte] & bit) ? 0xFFFFFFu : 0u) : image->colour[at] & 0xFFFFFF;
    }
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP m = CreateBitmap(w, h, 1, 32, mask.data());
  HBITMAP p = CreateBitmap(w, h, 1, 32, picture.data());
  BOOL ok = mem && m && p;
  if (ok) {
    HGDIOBJ old = SelectObject(mem, m);
    // Order matters. SRCAND keeps the background where the mask is white and blackens it
    // elsewhere; SRCINVERT then XORs the picture in. Black mask pixels end up with the picture's
    // colour, white ones keep the background under black and invert it under white.
    ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCAND);
    SelectObject(mem, p);
    ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCINVERT) && ok;
    SelectObject(mem, old);
  }
  if (m) DeleteObject(m);
  if (p) DeleteObject(p);
  if (mem) DeleteDC(mem);
  return ok;
}

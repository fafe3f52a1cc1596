// The painting side the controls share: the Paint helper over the
// installed painter, and the scroll bars' layout, hit-testing and face.
#include <algorithm>

#include "ctl_internal.h"
#include "win/metrics.h"
#include "win/ui.h"

namespace qv::win::ctl {

// Draws control faces through the functions of the installed painter and works out the geometry of
// scroll bars. Constructing a FacePainter readies the DC with font, colours and background brush,
// and its destructor selects the previous font again, so the object must end before its DC is
// released. ScrollBarLayout computes the parts' rectangles for both ScrollBarHit and
// PaintScrollBar, so a press is judged by the same geometry that is drawn.
FacePainter::FacePainter(HWND h, HDC dc, UINT ctlcolor, int default_background)
    : p_(GetUiPainter()), h_(h), dc_(dc) {
  if (!*this) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  if (font) old_font_ = p_->select_font(dc, font);
  // The defaults are set before the parent is asked, so colours it sets on the DC while handling
  // the message are the ones that remain.
  p_->set_text_color(dc, GetSysColor(COLOR_WINDOWTEXT));
  p_->set_bk_color(dc, GetSysColor(default_background));
  HWND parent = GetParent(h);
  LRESULT brush = 0;
  if (ctlcolor && parent)
    brush = SendMessage(parent, ctlcolor, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  background_ = brush ? reinterpret_cast<HBRUSH>(brush) : Sys(default_background);
}

FacePainter::~FacePainter() {
  // old_font_ is null when the control had no font of its own; nothing was selected then and
  // nothing needs undoing.
  if (*this && old_font_) p_->select_font(dc_, old_font_);
}

void FacePainter::Fill(const RECT& r, HBRUSH brush) {
  if (*this) p_->fill_rect(dc_, &r, brush);
}

void FacePainter::Frame(const RECT& r, int colour) {
  if (*this) p_->frame_rect(dc_, &r, Sys(colour));
}

void FacePainter::Edge(RECT* r, UINT edge, UINT flags) {
  if (*this) p_->draw_edge(dc_, r, edge, flags);
}

void FacePainter::FrameControl(RECT r, UINT type, UINT state) {
  if (*this) p_->draw_frame_control(dc_, &r, type, state);
}

void FacePainter::Focus(const RECT& r) {
  if (*this) p_->draw_focus_rect(dc_, &r);
}

int FacePainter::Text(const std::string& text, RECT r, UINT format, int colour, int background) {
  if (!*this) return 0;
  COLORREF old_colour = 0;
  // Each value changed here is kept and put back after drawing, so a parent's colours last from
  // one call to the next.
  if (colour >= 0) old_colour = p_->set_text_color(dc_, GetSysColor(colour));
  COLORREF old_back = 0;
  int old_mode = p_->set_bk_mode(dc_, background >= 0 ? 2 /* OPAQUE */ : 1 /* TRANSPARENT */);
  if (background >= 0) old_back = p_->set_bk_color(dc_, GetSysColor(background));
  // The rectangle passed on is this method's own copy, so callers learn only the height, not any
  // change to it.
  int height = p_->draw_text(dc_, text.c_str(), static_cast<int>(text.size()), &r, format);
  p_->set_bk_mode(dc_, old_mode);
  if (background >= 0) p_->set_bk_color(dc_, old_back);
  if (colour >= 0) p_->set_text_color(dc_, old_colour);
  return height;
}

int FacePainter::DisabledText(const std::string& text, RECT r, UINT format) {
  RECT under = r;
  OffsetRect(&under, 1, 1);
  // The highlight copy has to come first; the shadow text is then drawn over it and stays
  // readable.
  Text(text, under, format, COLOR_3DHILIGHT);
  return Text(text, r, format, COLOR_3DSHADOW);
}

int FacePainter::Label(const std::string& text, RECT r, UINT format, bool enabled, int colour) {
  return enabled ? Text(text, r, format, colour) : DisabledText(text, r, format);
}

SIZE FacePainter::Extent(const std::string& text) {
  // Without a painter or DC this stands as the answer: no width and the fixed line height.
  SIZE s{0, kLineHeight};
  if (*this) {
    if (text.empty()) {
      // An empty string is measured as a blank to get the font's height, and the width is then set
      // back to 0. LineHeight depends on this.
      p_->text_extent(dc_, " ", 1, &s);
      s.cx = 0;
    } else {
      p_->text_extent(dc_, text.c_str(), static_cast<int>(text.size()), &s);
    }
  }
  return s;
}

int FacePainter::LineHeight() { return static_cast<int>(Extent("").cy); }

void FacePainter::Icon(int x, int y, HICON icon) {
  if (*this && icon) p_->draw_icon(dc_, x, y, icon);
}

void FacePainter::Bitmap(int x, int y, HBITMAP bitmap) {
  // draw_bitmap is tested separately because a painter may leave it null.
  if (*this && bitmap && p_->draw_bitmap) p_->draw_bitmap(dc_, x, y, bitmap, nullptr);
}

SIZE FacePainter::BitmapSize(HBITMAP bitmap) {
  SIZE s{0, 0};
  // Called with a null DC and a size to fill, draw_bitmap only measures; when it reports failure
  // the size is reset to zero.
  if (*this && bitmap && p_->draw_bitmap && !p_->draw_bitmap(nullptr, 0, 0, bitmap, &s)) s = SIZE{0, 0};
  return s;
}

SIZE FacePainter::IconSize(HICON icon) {
  const CursorImage* image = icon ? FindCursor(reinterpret_cast<HCURSOR>(icon)) : nullptr;
  return image ? SIZE{image->width, image->height} : SIZE{0, 0};
}

}  // namespace qv::win::ctl

namespace qv::win {

ScrollBarParts ScrollBarLayout(const RECT& bar, bool vertical, const SCROLLINFO& info) {
  ScrollBarParts out{};
  // Along the bar: a from its start to b at its end; the arrows are square
  // unless the bar is too short for two.
  const int a = vertical ? bar.top : bar.left, b = vertical ? bar.bottom : bar.right;
  const int across = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  const int length = std::max(0, b - a);
  // On a bar 16 across and 20 long each arrow gets 10 pixels, and no track is left.
  const int arrow = std::min(across, length / 2);
  const int track_a = a + arrow, track_b = b - arrow;
  auto span = [&](int from, int to) {
    return vertical ? RECT{bar.left, from, bar.right, to} : RECT{from, bar.top, to, bar.bottom};
  };
  out.up = span(a, track_a);
  out.down = span(track_b, b);
  const int track = track_b - track_a;
  // Counted in 64 bits, because nMin = 0 with nMax = INT_MAX makes a range that no longer fits an
  // int.
  const long long range = static_cast<long long>(info.nMax) - info.nMin + 1;
  // The number of positions the bar can take: 0 to 99 with a page of 10 gives 91, that is 0 to 90.
  // A page of 0 counts as 1.
  const long long scrollable = range - std::max<long long>(info.nPage, 1) + 1;
  // With nothing to scroll or no room, the whole track goes to page_up, while the thumb and
  // page_down are empty.
  if (track <= 0 || range <= 1 || scrollable <= 1 || (info.nPage && info.nPage >= range)) {
    out.page_up = span(track_a, track_b);
    out.page_down = span(track_b, track_b);
    out.thumb = span(track_a, track_a);
    return out;
  }
  constexpr int kMinThumb = 8;
  int thumb = info.nPage ? static_cast<int>(track * static_cast<long long>(info.nPage) / range)
                         : std::min(across, track);
  // A proportional thumb may be tiny: a page of 10 in a range of 1000 on a 168-pixel track gives
  // 1, raised to 8. It never exceeds the track.
  thumb = std::min(track, std::max(thumb, std::min(kMinThumb, track)));
  const long long room = track - thumb;
  const long long pos = std::clamp<long long>(info.nPos, info.nMin, info.nMin + scrollable - 1) - info.nMin;
  // For a bar 16 wide from 0 to 200, range 0 to 99, page 10 and nPos 45, the track is 16 to 184,
  // the thumb 16 and the room 152, so it starts at 16 + 152 * 45 / 90 = 92.
  const int at = track_a + static_cast<int>(scrollable > 1 ? room * pos / (scrollable - 1) : 0);
  out.page_up = span(track_a, at);
  out.thumb = span(at, at + thumb);
  out.page_down = span(at + thumb, track_b);
  return out;
}

int ScrollBarHit(const RECT& bar, bool vertical, const SCROLLINFO& info, POINT p) {
  if (!PtInRect(&bar, p)) return -1;
  ScrollBarParts parts = ScrollBarLayout(bar, vertical, info);
  if (PtInRect(&parts.up, p)) return SB_LINEUP;
  if (PtInRect(&parts.down, p)) return SB_LINEDOWN;
  // PtInRect leaves out the right and bottom edges, so neighbouring parts never both claim a
  // point, and an empty thumb never matches.
  if (PtInRect(&parts.thumb, p)) return SB_THUMBTRACK;
  if (PtInRect(&parts.page_up, p)) return SB_PAGEUP;
  if (PtInRect(&parts.page_down, p)) return SB_PAGEDOWN;
  return -1;
}

void PaintScrollBar(HDC dc, const RECT& bar, bool vertical, const SCROLLINFO& info, bool enabled) {
  const UiPainter* p = GetUiPainter();
  if (!p || !dc) return;
  ScrollBarParts parts = ScrollBarLayout(bar, vertical, info);
  const UINT inactive = enabled ? 0u : DFCS_INACTIVE;
  p->draw_frame_control(dc, &parts.up, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  p->draw_frame_control(dc, &parts.down, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  // The track in the light colour, the thumb raised.
  auto sys = [](int c) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(c + 1)); };
  p->fill_rect(dc, &parts.page_up, sys(COLOR_3DHILIGHT));
  p->fill_rect(dc, &parts.page_down, sys(COLOR_3DHILIGHT));
  if (!IsRectEmpty(&parts.thumb) && enabled)
    p->draw_frame_control(dc, &parts.thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
  else if (IsRectEmpty(&parts.thumb)) {
    RECT track = parts.page_up;
    p->fill_rect(dc, &track, sys(COLOR_3DHILIGHT));
  }
}

}  // namespace qv::win

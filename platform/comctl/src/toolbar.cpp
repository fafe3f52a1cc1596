// The toolbar: buttons and separators from TBBUTTON arrays, images from
// bitmap strips into its own image list, enabled, checked, pressed and
// hidden states, button texts, the layout in rows (wrapped buttons and a
// wrapping bar), clicks sent as WM_COMMAND, its tooltip
// window with one tool per button (the texts asked of the parent), and its
// painting.
#include <algorithm>
#include <cstring>
#include <vector>

#include "draw.h"
#include "gdi/icon.h"
#include "internal.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qv::comctl {

namespace {

// Space above the first row; BarHeight adds the same below the last.
constexpr int kTopMargin = 2;
constexpr int kSeparator = 8;

// State of one toolbar. Buttons are addressed by command id in most messages and by index inside
// this code. Their iString is an index into strings once AddButtons has copied callers' texts. The
// list in own belongs to the bar and is destroyed with it; the one in images stays the caller's.
struct Toolbar {
  std::vector<TBBUTTON> buttons;
  // The size of one button in the caller's arrays, set by TB_BUTTONSTRUCTSIZE; AddButtons steps
  // through the array by it.
  size_t struct_size = sizeof(TBBUTTON);
  int bitmap_cx = 16, bitmap_cy = 15;
  int button_cx = 23, button_cy = 22;
  HIMAGELIST own = nullptr;      // made from TB_ADDBITMAP
  HIMAGELIST images = nullptr;   // set with TB_SETIMAGELIST
  HWND tooltip = nullptr;
  HWND notify = nullptr;         // TB_SETPARENT
  int pressed = -1;              // index of the button held down
  bool placing = false;
  std::vector<std::string> strings;  // TB_ADDSTRING's, and the callers' texts copied
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// The window that gets commands and tooltip requests. A window set with TB_SETPARENT that no
// longer exists is passed over for the real parent.
HWND Target(HWND h, const Toolbar& t) { return t.notify && IsWindow(t.notify) ? t.notify : GetParent(h); }

// Finds the first button with a command id, or -1. Separators are searched too, so a separator
// with the same id in front would be found first.
int Index(const Toolbar& t, WPARAM id) {
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (t.buttons[i].idCommand == static_cast<int>(static_cast<LONG>(id))) return static_cast<int>(i);
  return -1;
}

bool IsSep(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// An index outside the pool gives an empty text. The result refers into the pool, so it must not
// be kept across anything that adds strings.
const std::string& ButtonText(const Toolbar& t, const TBBUTTON& b) {
  static const std::string none;
  return b.iString >= 0 && static_cast<size_t>(b.iString) < t.strings.size() ? t.strings[static_cast<size_t>(b.iString)]
                                                                              : none;
}

// The buttons' size: the set size, widened and heightened for the texts.
SIZE ButtonSize(HWND h, const Toolbar& t) {
  // All buttons share one size, so the widest text decides for the whole bar; separators are left
  // out.
  int widest = 0;
  bool texts = false;
  for (const TBBUTTON& b : t.buttons)
    if (!IsSep(b) && !ButtonText(t, b).empty()) {
      texts = true;
      widest = std::max(widest, TextWidth(ButtonText(t, b)));
    }
  if (!texts) return SIZE{t.button_cx, t.button_cy};
  // In a list the text stands beside the image: a button 23 wide with a widest text of 40 becomes
  // 67 wide. Without the list style it stands below, giving 46 and one text line more in height.
  if (Style(h) & TBSTYLE_LIST) return SIZE{t.button_cx + widest + 4, std::max(t.button_cy, kLineHeight + 6)};
  return SIZE{std::max(t.button_cx, widest + 6), t.button_cy + kLineHeight};
}

// For a separator iBitmap is no image number but its width, or its height when it lies across the
// bar.
int SeparatorWidth(const TBBUTTON& b) { return b.iBitmap > 0 ? b.iBitmap : kSeparator; }

// Every button's rectangle, in rows: a row ends after a button with
// TBSTATE_WRAP, and with TBSTYLE_WRAPABLE before a button that would pass
// the right edge.  A separator that ends a row lies across the bar.
std::vector<RECT> Layout(HWND h, const Toolbar& t, int* rows_out = nullptr) {
  const SIZE size = ButtonSize(h, t);
  RECT c;
  GetClientRect(h, &c);
  const bool wrapable = Style(h) & TBSTYLE_WRAPABLE;
  std::vector<RECT> out(t.buttons.size());
  int x = 0, y = kTopMargin, rows = 1, widest = 0;
  for (size_t i = 0; i < t.buttons.size(); ++i) {
    const TBBUTTON& b = t.buttons[i];
    // A hidden button keeps its place in the result with a rectangle of no width, so indices match
    // the buttons and no point can hit it. Its wrap state has no effect.
    if (b.fsState & TBSTATE_HIDDEN) {
      out[i] = RECT{x, y, x, y + size.cy};
      continue;
    }
    const bool sep = IsSep(b);
    const int w = sep ? SeparatorWidth(b) : size.cx;
    // With buttons 22 high, a gap after a first row starting at 2 takes 24 to 32, and the next row
    // starts at 32. Its width is unknown until all rows are done, so it is filled in below.
    if (sep && (b.fsState & TBSTATE_WRAP)) {
      // Ends the row as a gap between it and the next.
      if (x > 0) y += size.cy;
      out[i] = RECT{0, y, 0, y + SeparatorWidth(b)};
      y += SeparatorWidth(b);
      x = 0;
      ++rows;
      continue;
    }
    // Buttons 23 wide in a client of 50 break before the third, which would end at 69. Asking for
    // x > 0 leaves a button wider than the bar in a row of its own, without an empty row before
    // it.
    if (wrapable && x > 0 && x + w > c.right) {
      x = 0;
      y += size.cy;
      ++rows;
    }
    out[i] = RECT{x, y, x + w, y + size.cy};
    x += w;
    widest = std::max(widest, x);
    if (b.fsState & TBSTATE_WRAP) {
      x = 0;
      y += size.cy;
      ++rows;
    }
  }
  // A gap across the bar spans the widest row.
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (IsSep(t.buttons[i]) && (t.buttons[i].fsState & TBSTATE_WRAP) && !(t.buttons[i].fsState & TBSTATE_HIDDEN))
      out[i].right = widest;
  // A wrap on the last button opens no row.
  if (!t.buttons.empty() && x == 0 && rows > 1) --rows;
  if (rows_out) *rows_out = rows;
  return out;
}

// The index must be valid. Each call lays out the whole bar, so loops take Layout's result once
// instead.
RECT ButtonRect(HWND h, const Toolbar& t, int index) { return Layout(h, t)[static_cast<size_t>(index)]; }

// Gives the index under a client point or -1. Separators are hit as well; callers that want real
// buttons must test for them.
int HitButton(HWND h, const Toolbar& t, POINT p) {
  const std::vector<RECT> rects = Layout(h, t);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i)
    if (PtInRect(&rects[static_cast<size_t>(i)], p)) return i;
  return -1;
}

// The extent of every button shown.
SIZE MaxSize(HWND h, const Toolbar& t) {
  SIZE s{0, 0};
  for (const RECT& r : Layout(h, t)) {
    s.cx = std::max<LONG>(s.cx, r.right);
    s.cy = std::max<LONG>(s.cy, r.bottom);
  }
  return s;
}

int BarHeight(HWND h, const Toolbar& t) {
  // An empty bar is still one button high: 2 + 22 + 2 = 26 with the default size.
  return std::max(static_cast<int>(MaxSize(h, t).cy), kTopMargin + static_cast<int>(ButtonSize(h, t).cy)) + kTopMargin;
}

// Docks at the parent's top, its full width, unless told not to.
void Place(HWND h, Toolbar* t) {
  const DWORD st = Style(h);
  HWND parent = GetParent(h);
  // SetWindowPos sends WM_SIZE before returning, and that handler comes back here; the flag ends
  // the recursion.
  if (!parent || (st & (CCS_NOPARENTALIGN | CCS_NORESIZE)) || t->placing) return;
  RECT pc;
  GetClientRect(parent, &pc);
  t->placing = true;
  // Two style bits hold the docking side; any value but CCS_BOTTOM docks at the top.
  const bool bottom = (st & 3u) == CCS_BOTTOM;
  const int height = BarHeight(h, *t);
  SetWindowPos(h, nullptr, 0, bottom ? pc.bottom - height : 0, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  t->placing = false;
}

// One tool per button, its rectangle the button's.
void SyncTools(HWND h, const Toolbar& t) {
  // The tools carry fixed rectangles, so each change of layout must come through here.
  if (!t.tooltip || !IsWindow(t.tooltip)) return;
  ClearTools(t.tooltip);
  const std::vector<RECT> rects = Layout(h, t);
  for (int i = 0; i < static_cast<int>(t.buttons.size()); ++i) {
    const TBBUTTON& b = t.buttons[static_cast<size_t>(i)];
    if (IsSep(b) || (b.fsState & TBSTATE_HIDDEN)) continue;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = h;
    // The command id serves as tool id, so whoever answers the text request can tell the button
    // from idFrom. The cast through UINT keeps a negative id from being sign-extended to 64 bits.
    ti.uId = static_cast<UINT_PTR>(static_cast<UINT>(b.idCommand));
    ti.rect = rects[static_cast<size_t>(i)];
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessage(t.tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void Place(HWND h, Toolbar* t);

// To be called after a change to the buttons, their size, texts or visibility, since each of these
// can move the others.
void Relayout(HWND h, Toolbar* t) {
  SyncTools(h, *t);
  Place(h, t);  // the rows may have changed the bar's height
  InvalidateRect(h, nullptr, TRUE);
}

// Texts cut into the pool; the index of the first, -1 for none.
LRESULT AddStrings(Toolbar* t, HINSTANCE module, LPARAM l) {
  // Pieces are gathered here first, so a refused call leaves the pool unchanged.
  std::vector<std::string> add;
  if (module) {
    char buffer[1024] = {};
    const int n = LoadString(module, static_cast<UINT>(LOWORD(l)), buffer, sizeof buffer);
    if (n <= 0) return -1;
    // A resource string names its own separator in its first character: "|Cut|Copy|" gives Cut and
    // Copy.
    const char separator = buffer[0];
    std::string piece;
    for (int i = 1; i < n; ++i) {
      if (buffer[i] == separator) {
        add.push_back(piece);
        piece.clear();
      } else {
        piece += buffer[i];
      }
    }
    // The last text may lack the closing separator.
    if (!piece.empty()) add.push_back(piece);
  } else {
    // Without a module lParam is the address of texts, each ended by a zero, with an empty text
    // closing the list. Null and small numbers are no addresses and are refused.
    const char* p = reinterpret_cast<const char*>(l);
    if (!p || IS_INTRESOURCE(p)) return -1;
    // At most 4096 texts of up to 1024 characters each.
    while (*p && add.size() < 4096) {
      const size_t n = strnlen(p, 1024);
      add.emplace_back(p, n);
      p += n;
      if (*p) break;  // an overlong text ends the list
      ++p;
    }
  }
  // The cap keeps each index within 16 bits. AddButtons tells an index from a text address by just
  // that.
  if (add.empty() || t->strings.size() + add.size() > 65536) return -1;
  const LRESULT first = static_cast<LRESULT>(t->strings.size());
  t->strings.insert(t->strings.end(), add.begin(), add.end());
  return first;
}

// Copies count buttons from the caller's array and inserts them at an index; a negative index or
// one past the end appends. The buttons are collected apart, so a failure leaves the bar's buttons
// as they were.
bool AddButtons(HWND h, Toolbar* t, int at, size_t count, const void* array) {
  if (!array || count > 4096 || t->struct_size < 8) return false;
  const auto* bytes = static_cast<const uint8_t*>(array);
  std::vector<TBBUTTON> add;
  for (size_t i = 0; i < count; ++i) {
    TBBUTTON b{};
    // The caller's structure may be shorter or longer than TBBUTTON. The step is the caller's
    // size, the copy the smaller of both, and fields not supplied stay zero.
    std::memcpy(&b, bytes + i * t->struct_size, std::min(t->struct_size, sizeof b));
    // 0, -1 and values of up to 16 bits are taken as pool indices; anything else is the address of
    // a text.
    if (b.iString != 0 && b.iString != -1 && !IS_INTRESOURCE(reinterpret_cast<LPCSTR>(b.iString))) {
      // The caller's own text: kept as a copy in the pool.
      if (t->strings.size() >= 65536) return false;
      t->strings.emplace_back(reinterpret_cast<LPCSTR>(b.iString), strnlen(reinterpret_cast<LPCSTR>(b.iString), 1024));
      b.iString = static_cast<INT_PTR>(t->strings.size() - 1);
    }
    add.push_back(b);
  }
  const size_t pos = at < 0 ? t->buttons.size() : std::min(static_cast<size_t>(at), t->buttons.size());
  t->buttons.insert(t->buttons.begin() + static_cast<std::ptrdiff_t>(pos), add.begin(), add.end());
  Relayout(h, t);
  return true;
}

// All changes of state by mouse and by state messages pass here. An unchanged state repaints
// nothing; a change of the hidden bit moves other buttons and needs a new layout, any other change
// just the button's own rectangle.
void SetState(HWND h, Toolbar* t, int i, BYTE state) {
  TBBUTTON& b = t->buttons[static_cast<size_t>(i)];
  if (b.fsState == state) return;
  const bool hidden = (b.fsState ^ state) & TBSTATE_HIDDEN;
  b.fsState = state;
  if (hidden)
    Relayout(h, t);
  else {
    const RECT r = ButtonRect(h, *t, i);
    InvalidateRect(h, &r, TRUE);
  }
}

// A check button of a group: the buttons next to it that are check-group
// buttons too are unchecked.
void CheckInGroup(HWND h, Toolbar* t, int i) {
  // The style is compared with the full value, as TBSTYLE_CHECKGROUP combines two bits and a plain
  // check button has one of them. The range test comes first and ends the loops at both ends of
  // the bar.
  auto in_group = [&](int k) {
    return k >= 0 && k < static_cast<int>(t->buttons.size()) &&
           (t->buttons[static_cast<size_t>(k)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
  };
  // The group reaches from the button outwards to the first one that is no check-group button, so
  // a separator divides two groups.
  for (int k = i - 1; in_group(k); --k)
    SetState(h, t, k, static_cast<BYTE>(t->buttons[static_cast<size_t>(k)].fsState & ~TBSTATE_CHECKED));
  for (int k = i + 1; in_group(k); ++k)
    SetState(h, t, k, static_cast<BYTE>(t->buttons[static_cast<size_t>(k)].fsState & ~TBSTATE_CHECKED));
  SetState(h, t, i, static_cast<BYTE>(t->buttons[static_cast<size_t>(i)].fsState | TBSTATE_CHECKED));
}

void Relay(const Toolbar& t, HWND h, UINT m, WPARAM w, LPARAM l) { RelayToTip(t.tooltip, h, m, w, l); }

void Paint(HWND h, const Toolbar& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  draw::Fill(dc, c, draw::Sys(COLOR_BTNFACE));
  // A list set by the caller goes before the bar's own, and its icon size replaces the bitmap
  // size.
  HIMAGELIST images = t.images ? t.images : t.own;
  int icx = t.bitmap_cx, icy = t.bitmap_cy;
  if (images) ImageList_GetIconSize(images, &icx, &icy);
  const bool flat = Style(h) & TBSTYLE_FLAT;
  const bool list = Style(h) & TBSTYLE_LIST;
  const std::vector<RECT> rects = Layout(h, t);
  const SIZE size = ButtonSize(h, t);
  // A text changes at least one side of the size, so a difference from the set size means that
  // some button has a text.
  const bool texts = size.cx != t.button_cx || size.cy != t.button_cy;
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  for (int i = 0; i < static_cast<int>(t.buttons.size()); ++i) {
    const TBBUTTON& b = t.buttons[static_cast<size_t>(i)];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const RECT r = rects[static_cast<size_t>(i)];
    // On a flat bar a separator across the bar is a shadow line over a highlight line in the
    // middle of its gap; otherwise the gap is left blank.
    if (IsSep(b) && (b.fsState & TBSTATE_WRAP)) {
      if (flat) {
        const int y = (r.top + r.bottom) / 2;
        draw::Fill(dc, RECT{r.left, y - 1, r.right, y}, draw::Sys(COLOR_BTNSHADOW));
        draw::Fill(dc, RECT{r.left, y, r.right, y + 1}, draw::Sys(COLOR_BTNHIGHLIGHT));
      }
      continue;
    }
    if (IsSep(b)) {
      if (flat) {
        const int x = (r.left + r.right) / 2;
        draw::Fill(dc, RECT{x - 1, r.top, x, r.bottom}, draw::Sys(COLOR_BTNSHADOW));
        draw::Fill(dc, RECT{x, r.top, x + 1, r.bottom}, draw::Sys(COLOR_BTNHIGHLIGHT));
      }
      continue;
    }
    const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    if (down) {
      draw::Sunken(dc, r, false);
      // A checked button that is not held down gets a pattern of every second pixel, shifted by
      // one on odd lines. Pressing it takes the pattern away.
      if ((b.fsState & TBSTATE_CHECKED) && !(b.fsState & TBSTATE_PRESSED))
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
          for (int x = r.left + 2 + (y & 1); x < r.right - 2; x += 2) SetPixel(dc, x, y, draw::Sys(COLOR_BTNHIGHLIGHT));
    } else if (!flat) {
      draw::Raised(dc, r, false);
    }
    const std::string& text = ButtonText(t, b);
    // Image and text of a button that is down move one pixel right and down.
    const int o = down ? 1 : 0;
    // The image centred; on a bar with texts near the top (at the left in
    // a list), the text under it (right of it).
    int x = r.left + (r.right - r.left - icx) / 2 + o, y = r.top + (r.bottom - r.top - icy) / 2 + o;
    if (texts && list) x = r.left + 3 + o;
    if (texts && !list) y = r.top + 3 + o;
    if (!text.empty()) {
      const COLORREF colour = draw::Sys((b.fsState & TBSTATE_ENABLED) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
      if (list) {
        draw::TextIn(dc, RECT{x + icx + 2, r.top + o, r.right, r.bottom + o}, 0, text, colour, font);
      } else {
        // y already contains the shift, so only the sides add it here.
        const RECT line{r.left + o, y + icy + 1, r.right + o, y + icy + 1 + kLineHeight};
        // The lower bound keeps a text wider than its button starting at the left edge.
        draw::TextIn(dc, line, std::max(0, (static_cast<int>(line.right - line.left) - TextWidth(text)) / 2), text,
                     colour, font);
      }
    }
    if (images && b.iBitmap >= 0) {
      if (b.fsState & TBSTATE_ENABLED) {
        ImageList_Draw(images, b.iBitmap, dc, x, y, ILD_TRANSPARENT);
      } else {
        // Greyed: the image's shape in the shadow colour, lit below right.
        ImageList_DrawEx(images, b.iBitmap, dc, x + 1, y + 1, 0, 0, CLR_NONE, draw::Sys(COLOR_BTNHIGHLIGHT),
                         ILD_TRANSPARENT | ILD_BLEND50);
        ImageList_DrawEx(images, b.iBitmap, dc, x, y, 0, 0, CLR_NONE, draw::Sys(COLOR_BTNSHADOW),
                         ILD_TRANSPARENT | ILD_BLEND50);
      }
    }
  }
  EndPaint(h, &ps);
}

// The library's own strips: their resource numbers are 120 on.
bool StandardStrip(UINT_PTR id) {
  // These ids are the ones AddStrip may add to 120; any other number must be refused before the
  // bitmap is loaded.
  return id == IDB_STD_SMALL_COLOR || id == IDB_STD_LARGE_COLOR || id == IDB_VIEW_SMALL_COLOR ||
         id == IDB_VIEW_LARGE_COLOR || id == IDB_HIST_SMALL_COLOR || id == IDB_HIST_LARGE_COLOR;
}

// Adds a strip's images to the bar's own list (at most `count` when
// positive): from a bitmap handle, a module's BITMAP resource or one of the
// library's strips.  The first new image's index, or -1.
int AddStrip(Toolbar& t, HINSTANCE module, UINT_PTR id, int count) {
  // Set just when the bitmap is loaded here, which is also when it must be deleted here. A handle
  // passed in by the caller stays the caller's.
  HBITMAP loaded = nullptr;
  if (module == HINST_COMMCTRL) {
    if (!StandardStrip(id)) return -1;
    // An object of this code, whose address is used to find the module that holds the strips.
    static const char kSelf = 0;
    loaded = LoadBitmap(qv::win::ModuleFromAddress(&kSelf), MAKEINTRESOURCE(static_cast<WORD>(120 + id)));
    if (!loaded) return -1;
  } else if (module) {
    loaded = LoadBitmap(module, MAKEINTRESOURCE(static_cast<WORD>(id)));
    if (!loaded) return -1;
  }
  // The list is made with the first strip and takes the image size valid then, so that size must
  // be set beforehand.
  if (!t.own) t.own = ImageList_Create(t.bitmap_cx, t.bitmap_cy, ILC_COLOR24 | ILC_MASK, 16, 16);
  const int before = ImageList_GetImageCount(t.own);
  // The light grey of classic button images shows the button face.
  const int first = ImageList_AddMasked(t.own, loaded ? loaded : reinterpret_cast<HBITMAP>(id), RGB(192, 192, 192));
  if (loaded) DeleteObject(loaded);
  if (first < 0) return -1;
  // How many images a strip yields depends on its width, so it is measured from the list's count.
  // With 4 images before, a strip of 10 and a count of 8, the list is cut back to 12.
  const int added = ImageList_GetImageCount(t.own) - before;
  if (count > 0 && count < added) ImageList_SetImageCount(t.own, static_cast<UINT>(before + count));
  return first;
}

}  // namespace

// Creation and destruction come first, as no state exists outside them. The other messages share
// the index checks, SetState and Relayout; after calls that can run other windows' code, the state
// must not be relied on without fetching it again.
LRESULT ToolbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Toolbar>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      if (Toolbar* t = Get<Toolbar>(h)) {
        // Just the bar's own list is destroyed; one set with TB_SETIMAGELIST is left to its owner.
        if (t->own) ImageList_Destroy(t->own);
        if (t->tooltip && IsWindow(t->tooltip)) DestroyWindow(t->tooltip);
      }
      Free<Toolbar>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Toolbar* t = Get<Toolbar>(h);
  if (!t) return DefWindowProc(h, m, w, l);
  const int count = static_cast<int>(t->buttons.size());
  auto by_id = [&](WPARAM id) { return Index(*t, id); };
  switch (m) {
    case WM_CREATE:
      if (Style(h) & TBSTYLE_TOOLTIPS)
        t->tooltip = MakeTip(h);
      Place(h, t);
      return 0;
    case WM_STYLECHANGED:
      // Tooltips come and go with TBSTYLE_TOOLTIPS.
      if (w == static_cast<WPARAM>(GWL_STYLE)) {
        const HWND before = t->tooltip;
        const HWND after = TipForStyle(h, before, (Style(h) & TBSTYLE_TOOLTIPS) != 0);
        if ((t = Get<Toolbar>(h)) == nullptr) return 0;
        t->tooltip = after;
        if (after && !before) SyncTools(h, *t);
        // Done even when the tooltip stayed the same, since the wrapping, list and docking styles
        // change the layout too.
        if ((t = Get<Toolbar>(h)) != nullptr) Relayout(h, t);
      }
      return 0;
    case WM_SIZE:
      Place(h, t);
      // The button rectangles depend on the width just for a wrapping bar; otherwise the tools
      // stay right.
      if (Style(h) & TBSTYLE_WRAPABLE) {
        SyncTools(h, *t);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case TB_BUTTONSTRUCTSIZE:
      // Sizes outside 8 to 1024 are ignored. Eight bytes hold the image number and command id, the
      // least a button needs.
      if (w >= 8 && w <= 1024) t->struct_size = w;
      return 0;
    case TB_SETBITMAPSIZE: {
      const int cx = static_cast<SHORT>(LOWORD(l)), cy = static_cast<SHORT>(HIWORD(l));
      // Refused once the bar's list holds images, because an image list has one size for all of
      // them.
      if (cx < 1 || cy < 1 || cx > 256 || cy > 256 || (t->own && ImageList_GetImageCount(t->own))) return FALSE;
      t->bitmap_cx = cx;
      t->bitmap_cy = cy;
      // The button grows to leave 7 pixels around the image, never shrinks: 16 by 15 fits the
      // default 23 by 22, and 24 by 24 makes it 31 by 31.
      t->button_cx = std::max(t->button_cx, cx + 7);
      t->button_cy = std::max(t->button_cy, cy + 7);
      return TRUE;
    }
    case TB_SETBUTTONSIZE: {
      const int cx = static_cast<SHORT>(LOWORD(l)), cy = static_cast<SHORT>(HIWORD(l));
      if (cx < 1 || cy < 1 || cx > 1024 || cy > 1024) return FALSE;
      t->button_cx = cx;
      t->button_cy = cy;
      Place(h, t);
      Relayout(h, t);
      return TRUE;
    }
    case TB_GETBUTTONSIZE: return MAKELONG(static_cast<WORD>(t->button_cx), static_cast<WORD>(t->button_cy));
    case TB_ADDBITMAP: {
      // A bitmap handle (hInst null), the module's BITMAP resource nID, or
      // one of the library's own strips (HINST_COMMCTRL).
      auto* ab = reinterpret_cast<const TBADDBITMAP*>(l);
      if (!ab) return -1;
      const int first = AddStrip(*t, ab->hInst, ab->nID, static_cast<int>(w));
      if (first >= 0) InvalidateRect(h, nullptr, TRUE);
      return first;
    }
    case TB_LOADIMAGES: {
      if (reinterpret_cast<HINSTANCE>(l) != HINST_COMMCTRL || !StandardStrip(w)) return -1;
      // The odd strip ids are the large ones.
      const bool large = (w & 1) != 0;
      // While no images are loaded the size can still follow the strip. An empty list is destroyed
      // so that AddStrip makes one of the new size; with images present the strip is added at the
      // present size.
      if (!t->own || ImageList_GetImageCount(t->own) == 0) {
        t->bitmap_cx = t->bitmap_cy = large ? 24 : 16;
        if (!large) t->bitmap_cy = 15;
        if (t->own) ImageList_Destroy(t->own);
        t->own = nullptr;
        t->button_cx = std::max(t->button_cx, t->bitmap_cx + 7);
        t->button_cy = std::max(t->button_cy, t->bitmap_cy + 7);
      }
      const int first = AddStrip(*t, HINST_COMMCTRL, w, 0);
      if (first >= 0) {
        Place(h, t);
        Relayout(h, t);
      }
      return first;
    }
    case TB_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images ? t->images : t->own);
    case TB_ADDBUTTONSA: return AddButtons(h, t, -1, w, reinterpret_cast<const void*>(l));
    case TB_INSERTBUTTONA: return AddButtons(h, t, static_cast<int>(static_cast<LONG>(w)), 1, reinterpret_cast<const void*>(l));
    case TB_DELETEBUTTON: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      if (i < 0 || i >= count) return FALSE;
      t->buttons.erase(t->buttons.begin() + i);
      // Indices behind the deleted button shift, so a press in progress is dropped and its release
      // sends no command.
      t->pressed = -1;
      Relayout(h, t);
      return TRUE;
    }
    case TB_BUTTONCOUNT: return count;
    case TB_GETBUTTON: {
      const int i = static_cast<int>(static_cast<LONG>(w));
      auto* out = reinterpret_cast<TBBUTTON*>(l);
      if (!out || i < 0 || i >= count) return FALSE;
      *out = t->buttons[static_cast<size_t>(i)];
      return TRUE;
    }
    case TB_COMMANDTOINDEX: return by_id(w);
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      // TB_GETRECT names the button by command id, TB_GETITEMRECT by index. An unknown id gives
      // -1, which the range check below catches.
      const int i = m == TB_GETRECT ? by_id(w) : static_cast<int>(static_cast<LONG>(w));
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || i < 0 || i >= count) return FALSE;
      *r = ButtonRect(h, *t, i);
      return TRUE;
    }
    case TB_HITTEST: {
      auto* p = reinterpret_cast<const POINT*>(l);
      if (!p) return -1;
      const int i = HitButton(h, *t, *p);
      if (i < 0) return -1;
      // A separator is reported as a negative number: the one at index 2 gives -3.
      return IsSep(t->buttons[static_cast<size_t>(i)]) ? -(i + 1) : i;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_INDETERMINATE: {
      const int i = by_id(w);
      if (i < 0) return FALSE;
      // The five messages differ just in the state bit they set or clear.
      const BYTE bit = m == TB_ENABLEBUTTON ? TBSTATE_ENABLED : m == TB_CHECKBUTTON ? TBSTATE_CHECKED
                     : m == TB_PRESSBUTTON ? TBSTATE_PRESSED : m == TB_HIDEBUTTON ? TBSTATE_HIDDEN
                                                                : TBSTATE_INDETERMINATE;
      const BYTE st = t->buttons[static_cast<size_t>(i)].fsState;
      // Checking a group button unchecks its neighbours. Unchecking takes the plain way below and
      // can leave the group with none checked.
      if (m == TB_CHECKBUTTON && LOWORD(l) &&
          (t->buttons[static_cast<size_t>(i)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
        CheckInGroup(h, t, i);
        return TRUE;
      }
      SetState(h, t, i, static_cast<BYTE>(LOWORD(l) ? (st | bit) : (st & ~bit)));
      return TRUE;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE: {
      const int i = by_id(w);
      if (i < 0) return FALSE;
      const BYTE bit = m == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : m == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                     : m == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED : m == TB_ISBUTTONHIDDEN ? TBSTATE_HIDDEN
                                                                  : TBSTATE_INDETERMINATE;
      return (t->buttons[static_cast<size_t>(i)].fsState & bit) ? TRUE : FALSE;
    }
    case TB_SETSTATE: {
      const int i = by_id(w);
      if (i < 0) return FALSE;
      SetState(h, t, i, static_cast<BYTE>(LOWORD(l)));
      return TRUE;
    }
    case TB_GETSTATE: {
      const int i = by_id(w);
      return i < 0 ? -1 : t->buttons[static_cast<size_t>(i)].fsState;
    }
    case TB_AUTOSIZE:
      Place(h, t);
      return 0;
    case TB_ADDSTRINGA: {
      const LRESULT first = AddStrings(t, reinterpret_cast<HINSTANCE>(w), l);
      // Buttons may have been added with indices of texts that come into being just now, so their
      // size can change.
      if (first >= 0) Relayout(h, t);
      return first;
    }
    case TB_GETBUTTONTEXTA: {
      const int i = by_id(w);
      if (i < 0) return -1;
      const std::string& text = ButtonText(*t, t->buttons[static_cast<size_t>(i)]);
      // The message carries no buffer size: the caller must provide the text's length plus one. A
      // null pointer asks for the length alone.
      if (auto* out = reinterpret_cast<LPSTR>(l)) std::memcpy(out, text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA: {
      auto* info = reinterpret_cast<TBBUTTONINFOA*>(l);
      if (!info || info->cbSize < sizeof(TBBUTTONINFOA)) return m == TB_GETBUTTONINFOA ? -1 : FALSE;
      // By default wParam is a command id; with TBIF_BYINDEX it is the index itself.
      const int i = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(static_cast<LONG>(w)) : by_id(w);
      if (i < 0 || i >= count) return m == TB_GETBUTTONINFOA ? -1 : FALSE;
      TBBUTTON& b = t->buttons[static_cast<size_t>(i)];
      if (m == TB_GETBUTTONINFOA) {
        if (info->dwMask & TBIF_COMMAND) info->idCommand = b.idCommand;
        if (info->dwMask & TBIF_IMAGE) info->iImage = b.iBitmap;
        if (info->dwMask & TBIF_STATE) info->fsState = b.fsState;
        if (info->dwMask & TBIF_STYLE) info->fsStyle = b.fsStyle;
        if (info->dwMask & TBIF_LPARAM) info->lParam = b.dwData;
        if (info->dwMask & TBIF_TEXT) CopyOut(ButtonText(*t, b), info->pszText, info->cchText);
        return i;
      }
      if (info->dwMask & TBIF_COMMAND) b.idCommand = info->idCommand;
      if (info->dwMask & TBIF_IMAGE) b.iBitmap = info->iImage;
      if (info->dwMask & TBIF_STATE) b.fsState = info->fsState;
      if (info->dwMask & TBIF_STYLE) b.fsStyle = info->fsStyle;
      if (info->dwMask & TBIF_LPARAM) b.dwData = info->lParam;
      // The new text is appended and the old one left in the pool, because other buttons may use
      // the same index.
      if ((info->dwMask & TBIF_TEXT) && t->strings.size() < 65536) {
        t->strings.push_back(TextIn(info->pszText));
        t->buttons[static_cast<size_t>(i)].iString = static_cast<INT_PTR>(t->strings.size() - 1);
      }
      Relayout(h, t);
      return TRUE;
    }
    case TB_GETROWS: {
      int rows = 1;
      Layout(h, *t, &rows);
      return rows;
    }
    case TB_GETMAXSIZE: {
      auto* out = reinterpret_cast<SIZE*>(l);
      if (!out) return FALSE;
      *out = MaxSize(h, *t);
      return TRUE;
    }
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(t->tooltip && IsWindow(t->tooltip) ? t->tooltip : nullptr);
    case TB_SETTOOLTIPS:
      t->tooltip = IsWindow(reinterpret_cast<HWND>(w)) ? reinterpret_cast<HWND>(w) : nullptr;
      SyncTools(h, *t);
      return 0;
    case TB_SETPARENT: {
      HWND old = Target(h, *t);
      // The value returned is the window that was in effect, thus the parent if none had been set.
      t->notify = IsWindow(reinterpret_cast<HWND>(w)) ? reinterpret_cast<HWND>(w) : nullptr;
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_NOTIFY: {
      // The tooltip asks the toolbar; the toolbar's owner answers.
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      // Requests from the tooltip are passed on with their answer; other notifications end here
      // with 0.
      if (hdr && t->tooltip && hdr->hwndFrom == t->tooltip)
        return SendMessage(Target(h, *t), WM_NOTIFY, w, l);
      return 0;
    }
    case WM_MOUSEMOVE: {
      Relay(*t, h, m, w, l);
      // While the button is held, leaving it lifts it and returning presses it again. The index in
      // pressed stays, so the press is not given up until the release.
      if (t->pressed >= 0 && GetCapture() == h) {
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        const RECT r = ButtonRect(h, *t, t->pressed);
        const BYTE st = t->buttons[static_cast<size_t>(t->pressed)].fsState;
        SetState(h, t, t->pressed, static_cast<BYTE>(PtInRect(&r, p) ? (st | TBSTATE_PRESSED) : (st & ~TBSTATE_PRESSED)));
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      Relay(*t, h, m, w, l);
      const int i = HitButton(h, *t, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      if (i < 0) return 0;
      const TBBUTTON& b = t->buttons[static_cast<size_t>(i)];
      // Separators and disabled buttons take no press, so no capture is set and the release does
      // nothing.
      if (IsSep(b) || !(b.fsState & TBSTATE_ENABLED)) return 0;
      t->pressed = i;
      // With the capture the release arrives here even when the pointer has left the bar.
      SetCapture(h);
      SetState(h, t, i, static_cast<BYTE>(b.fsState | TBSTATE_PRESSED));
      return 0;
    }
    case WM_LBUTTONUP: {
      Relay(*t, h, m, w, l);
      const int i = t->pressed;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. With the index still
      // set, that handler would remove the pressed bit, and the click would be taken for a release
      // outside.
      t->pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      if (i < 0 || i >= static_cast<int>(t->buttons.size())) return 0;
      // The mouse-move handler keeps this bit in step with the pointer, so it tells whether the
      // release is over the button.
      const bool inside = t->buttons[static_cast<size_t>(i)].fsState & TBSTATE_PRESSED;
      SetState(h, t, i, static_cast<BYTE>(t->buttons[static_cast<size_t>(i)].fsState & ~TBSTATE_PRESSED));
      if (!inside) return 0;
      TBBUTTON& b = t->buttons[static_cast<size_t>(i)];
      // A click on a group button leaves it checked however often it is repeated, while a lone
      // check button changes over each time.
      if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        CheckInGroup(h, t, i);
      else if (b.fsStyle & TBSTYLE_CHECK)
        SetState(h, t, i, static_cast<BYTE>(b.fsState ^ TBSTATE_CHECKED));
      // The command goes out last, after the check state has changed, so the owner can read the
      // new state. The owner may delete buttons or the bar itself, so nothing is used after the
      // call.
      const int id = t->buttons[static_cast<size_t>(i)].idCommand;
      SendMessage(Target(h, *t), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(h));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window has taken the capture: the button is lifted and no command is sent.
      if (reinterpret_cast<HWND>(l) != h && t->pressed >= 0 && t->pressed < count) {
        const int i = t->pressed;
        t->pressed = -1;
        SetState(h, t, i, static_cast<BYTE>(t->buttons[static_cast<size_t>(i)].fsState & ~TBSTATE_PRESSED));
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      Paint(h, *t);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl

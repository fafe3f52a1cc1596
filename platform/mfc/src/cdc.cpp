// CDC and its window kinds CPaintDC, CClientDC and CWindowDC, and the
// temporary CDC objects FromHandle answers.
#include <map>
#include <memory>

#include "gdi/palette_colors.h"
#include "gdi/uidraw.h"
#include "mfc/dc.h"
#include "mfc/wnd.h"

namespace {

// Temporary CDC objects by handle; they never delete their DC.  The map is
// tidied of DCs that have gone whenever it has doubled since the last time.
struct TempDcMap {
  // The unique_ptr owns the CDC wrapper, not the DC behind it. Map growth doesn't move the
  // wrapper, so pointers given out by FromHandle stay valid until Tidy or Clear drops their entry.
  std::map<HDC, std::unique_ptr<CDC>> objects;
  size_t tidy_at = 64;
  ~TempDcMap() { Clear(); }
  // Detach empties a wrapper before it is destroyed, so ~CDC finds neither a handle nor the owner
  // flag and leaves the DC alone.
  void Clear() {
    for (auto& [dc, object] : objects) object->Detach();
    objects.clear();
    tidy_at = 64;
  }
  // Scans the whole map, but only once it has reached the threshold, so the cost is spread over
  // many insertions. With 64 entries of which 40 survive, the next scan waits until there are 144.
  void Tidy() {
    if (objects.size() < tidy_at) return;
    for (auto it = objects.begin(); it != objects.end();) {
      // GetObjectType answers 0 for a handle that no longer names a GDI object, which marks the
      // entry as stale.
      if (::GetObjectType(it->first) == 0) {
        it->second->Detach();
        // erase already yields the next iterator, so the loop advances by hand just in the other
        // branch.
        it = objects.erase(it);
      } else {
        ++it;
      }
    }
    // The added 64 keeps the threshold above zero when nothing survives; otherwise an emptied map
    // would be scanned again on each new handle.
    tidy_at = 2 * objects.size() + 64;
  }
};

TempDcMap& Temps() {
  static TempDcMap map;
  return map;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bOwnsDC(FALSE) {}

// The owner flag is set by CreateCompatibleDC and CreateDC alone. A DC that came in through Attach
// is left for its real owner to free.
CDC::~CDC() {
  if (m_bOwnsDC) DeleteDC();
}

HDC CDC::GetSafeHdc() const { return m_hDC; }

// Gives the same wrapper for the same handle while its entry lasts. The map keeps ownership, so
// callers must not delete the result or hold it across DeleteTempMap.
CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  TempDcMap& temps = Temps();
  if (auto it = temps.objects.find(dc); it != temps.objects.end()) return it->second.get();
  // Tidying comes before the new wrapper is made, so the scan can't drop the entry about to be
  // returned. A lookup that hits returns earlier and costs no scan.
  temps.Tidy();
  auto made = std::make_unique<CDC>();
  made->Attach(dc);
  // The raw pointer has to be taken here, because the move below leaves made empty.
  CDC* result = made.get();
  temps.objects.emplace(dc, std::move(made));
  return result;
}

// Pointers obtained earlier from FromHandle dangle after this call, though the DCs themselves live
// on.
void CDC::DeleteTempMap() { Temps().Clear(); }

size_t qv::mfc::TempDcObjects() { return Temps().objects.size(); }

// Refusing null lets the create methods pass a GDI result straight in and read FALSE as failure.
// Refusing an occupied object keeps the handle it holds from being lost.
BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = dc;
  m_bOwnsDC = FALSE;
  return TRUE;
}

// Hands the DC, and the duty to free it, to the caller. The answer is null if nothing was
// attached.
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  m_bOwnsDC = FALSE;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // Checked before GDI creates anything: Attach would refuse an occupied object too, but by then
  // the new DC would exist with nobody to delete it.
  if (m_hDC) return FALSE;
  if (!Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr))) return FALSE;
  // Must follow Attach, which resets the flag to FALSE.
  m_bOwnsDC = TRUE;
  return TRUE;
}

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data) {
  // Same order as CreateCompatibleDC: test for an empty object, create, attach, then claim
  // ownership.
  if (m_hDC) return FALSE;
  if (!Attach(::CreateDCA(driver, device, output, init_data))) return FALSE;
  m_bOwnsDC = TRUE;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach runs first, so the object is empty whatever GDI answers and the destructor can't delete
  // the handle a second time. The owner flag isn't consulted, so an attached DC is deleted as
  // well.
  return ::DeleteDC(Detach());
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
// A positive value is a level returned by SaveDC; a negative one counts back from the current
// state, so -1 restores the latest save.
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
// Attribute queries such as this go to m_hAttribDC, while drawing and setters go to m_hDC. Attach
// and Detach keep the two equal.
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }
BOOL CDC::IsPrinting() const { return ::GetDeviceCaps(m_hDC, TECHNOLOGY) == DT_RASPRINTER; }

// ---- objects ----

CPen* CDC::SelectObject(CPen* pen) {
  // Null selects nothing and leaves the current pen in place. Otherwise the result wraps the pen
  // that was replaced, which callers select back before they destroy their own; the overloads
  // below follow the same pattern.
  if (!pen) return nullptr;
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush) return nullptr;
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}

CFont* CDC::SelectObject(CFont* font) {
  if (!font) return nullptr;
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!bitmap) return nullptr;
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ stock = ::GetStockObject(index);
  if (!stock) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, stock));
}

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }

CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const {
  return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CPalette* CDC::GetCurrentPalette() const {
  return CPalette::FromHandle(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}

// Palettes need their own GDI call, as SelectObject doesn't take them. The selected colours reach
// the device once RealizePalette is called.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL force_background) {
  if (!palette) return nullptr;
  return CPalette::FromHandle(
      ::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), force_background));
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

COLORREF CDC::GetNearestColor(COLORREF color) const { return ::GetNearestColor(m_hAttribDC, color); }

// ---- attributes ----

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }

CPoint CDC::SetViewportOrg(int x, int y) {
  // Starts at zero so that a failed call returns (0,0) instead of uninitialised values; the
  // origin, extent and position methods below do the same.
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hAttribDC, &p);
  return p;
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::GetWindowOrg() const {
  POINT p{0, 0};
  ::GetWindowOrgEx(m_hAttribDC, &p);
  return p;
}

// Extents count in the isotropic and anisotropic mapping modes; GDI ignores them in the fixed
// ones. In isotropic mode the window extent should be set first, since GDI adjusts the viewport to
// fit it.
CSize CDC::SetViewportExt(int x, int y) {
  SIZE old{0, 0};
  ::SetViewportExtEx(m_hDC, x, y, &old);
  return CSize(old.cx, old.cy);
}

CSize CDC::GetViewportExt() const {
  SIZE s{0, 0};
  ::GetViewportExtEx(m_hAttribDC, &s);
  return CSize(s.cx, s.cy);
}

CSize CDC::SetWindowExt(int x, int y) {
  SIZE old{0, 0};
  ::SetWindowExtEx(m_hDC, x, y, &old);
  return CSize(old.cx, old.cy);
}

CSize CDC::GetWindowExt() const {
  SIZE s{0, 0};
  ::GetWindowExtEx(m_hAttribDC, &s);
  return CSize(s.cx, s.cy);
}

void CDC::DPtoLP(POINT* points, int count) const { ::DPtoLP(m_hAttribDC, points, count); }
// A RECT is four LONGs laid out like two POINTs, (left, top) and (right, bottom), so both corners
// convert in one call. With a flipped axis, top may end up greater than bottom.
void CDC::DPtoLP(RECT* rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<POINT*>(rect), 2); }
void CDC::LPtoDP(POINT* points, int count) const { ::LPtoDP(m_hAttribDC, points, count); }
void CDC::LPtoDP(RECT* rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<POINT*>(rect), 2); }

// ---- clipping ----

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::IntersectClipRect(const RECT* rect) {
  // A null rectangle reports RGN_ERROR and leaves the clip region as it was.
  return rect ? ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::GetClipBox(RECT* box) const { return ::GetClipBox(m_hDC, box); }
// A null region removes the clipping instead of clipping everything away.
int CDC::SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }

// ---- output ----

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }

CPoint CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hAttribDC, &p);
  return p;
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  return ::Rectangle(m_hDC, left, top, right, bottom);
}
BOOL CDC::Rectangle(const RECT* rect) {
  // The && tests the pointer before its fields are read, so null gives FALSE and draws nothing.
  return rect && ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::Ellipse(const RECT* rect) {
  return rect && ::Ellipse(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, DWORD rop) {
  // A null source is passed on as a null DC, which suits raster operations that read no source,
  // such as BLACKNESS or PATCOPY.
  return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, int src_width,
                     int src_height, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y, src_width,
                      src_height, rop);
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  // Leaves before the background colour is touched. Past this point the old colour is put back, so
  // later text output isn't affected by the fill.
  if (!rect) return;
  // An opaque text output of nothing fills in the background colour.
  const COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  // Turns a size into edges: x 10 and width 20 give left 10 and right 30, with the right and
  // bottom edges outside the filled area.
  const RECT r{x, y, x + width, y + height};
  FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
  ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::InvertRect(const RECT* rect) { ::InvertRect(m_hDC, rect); }
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
BOOL CDC::DrawIcon(POINT point, HICON icon) { return ::DrawIcon(m_hDC, point.x, point.y, icon); }

// ---- text ----

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }

BOOL CDC::TextOut(int x, int y, const CString& text) {
  // The length is passed explicitly, so the text isn't cut at an embedded null character.
  return ::TextOutA(m_hDC, x, y, static_cast<const char*>(text), text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const INT* dx) {
  return ::ExtTextOutA(m_hDC, x, y, options, rect, static_cast<const char*>(text), static_cast<UINT>(text.GetLength()), dx);
}

// A count of -1 means null-terminated text. With DT_CALCRECT in the format, rect is resized to fit
// and nothing is drawn.
int CDC::DrawText(LPCSTR text, int count, RECT* rect, UINT format) {
  return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
  return ::DrawTextA(m_hDC, static_cast<const char*>(text), text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC, text, count, &s);
  return CSize(s.cx, s.cy);
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(static_cast<const char*>(text), text.GetLength()); }

BOOL CDC::GetTextMetrics(TEXTMETRICA* out) const { return ::GetTextMetricsA(m_hAttribDC, out); }

int CDC::GetTextFace(int size, LPSTR out) const { return ::GetTextFaceA(m_hAttribDC, size, out); }

// ---- the window kinds ----

IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CPaintDC::CPaintDC(CWnd* window) : m_ps{}, m_hWnd(window ? window->m_hWnd : nullptr) {
  // m_ps was zeroed beforehand, so its hdc stays null when there is no window to paint; the
  // destructor relies on that.
  if (m_hWnd) Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  // Tests m_ps.hdc, not m_hDC, so BeginPaint is still matched by EndPaint if the caller has
  // detached the DC meanwhile.
  if (m_hWnd && m_ps.hdc) ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

IMPLEMENT_DYNAMIC(CClientDC, CDC)

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() {
  // Releases against the window handle saved at construction, so the CWnd isn't needed any more.
  // Detaching first leaves ~CDC nothing to handle, and a caller who detached the DC earlier keeps
  // it.
  if (HDC dc = Detach()) ::ReleaseDC(m_hWnd, dc);
}

IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CWindowDC::~CWindowDC() {
  // Pairs with GetDC in the constructor; a null m_hWnd is valid for both calls and stands for the
  // screen.
  if (HDC dc = Detach()) ::ReleaseDC(m_hWnd, dc);
}

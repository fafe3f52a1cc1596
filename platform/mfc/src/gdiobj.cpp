// CGdiObject and its kinds (CPen, CBrush, CFont, CBitmap, CPalette), and
// the temporary objects FromHandle answers.
#include <map>
#include <memory>
#include <utility>

#include "gdi/icon.h"
#include "gdi/palette_colors.h"
#include "gdi/uidraw.h"
#include "mfc/dc.h"
#include "mfc/gdiobj.h"
#include "mfc/module.h"
#include "win/resource.h"

namespace {

// Temporary objects by handle and class.  A handle that has been deleted
// leaves its entry behind until the map is tidied, which happens whenever it
// has doubled since the last tidy-up.
struct TempGdiMap {
  // The class is part of the key, so one handle can have both a CGdiObject and a CPen wrapper, and
  // each FromHandle may cast its result to its own type.
  std::map<std::pair<HGDIOBJ, const CRuntimeClass*>, std::unique_ptr<CGdiObject>> objects;
  size_t tidy_at = 64;
  ~TempGdiMap() { Clear(); }
  void Clear() {
    // The wrappers do not own their handles. Without Detach the destructor of CGdiObject would
    // delete GDI objects that belong to someone else.
    for (auto& [key, object] : objects) object->Detach();
    objects.clear();
    tidy_at = 64;
  }
  void Tidy() {
    if (objects.size() < tidy_at) return;
    for (auto it = objects.begin(); it != objects.end();) {
      // GetObjectType answers 0 for a handle that no longer names a GDI object, which marks the
      // entry as stale.
      if (::GetObjectType(it->first.first) == 0) {
        it->second->Detach();
        it = objects.erase(it);
      } else {
        ++it;
      }
    }
    // The limit grows with the survivors, so the full scan stays rare: if 40 entries remain, the
    // next scan comes at 144.
    tidy_at = 2 * objects.size() + 64;
  }
};

TempGdiMap& Temps() {
  // Built on first use and shared by the FromHandle functions of all the kinds here.
  static TempGdiMap map;
  return map;
}

template <class T>
CGdiObject* Make() {
  // Gives TempObject one plain function type for creating any of the wrapper classes.
  return new T;
}

}  // namespace

// ---- CGdiObject ----

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

// An object owns the handle it holds and deletes it here. Call Detach first if the handle must
// live on.
CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const { return m_hObject; }

// Answers the same wrapper for the same handle and class until the entry is tidied away or the map
// is cleared. Callers must neither delete the pointer nor keep it beyond that.
CGdiObject* CGdiObject::TempObject(HGDIOBJ object, const CRuntimeClass* kind, CGdiObject* (*make)()) {
  if (!object) return nullptr;
  TempGdiMap& temps = Temps();
  auto key = std::make_pair(object, kind);
  if (auto it = temps.objects.find(key); it != temps.objects.end()) return it->second.get();
  // Tidying happens only when an entry is missing, and before the new one is added, so the object
  // about to be returned cannot be swept away.
  temps.Tidy();
  std::unique_ptr<CGdiObject> made(make());
  made->m_hObject = object;
  CGdiObject* result = made.get();
  temps.objects.emplace(key, std::move(made));
  return result;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  return TempObject(object, RUNTIME_CLASS(CGdiObject), &Make<CGdiObject>);
}

// Every pointer that a FromHandle function has given out is invalid after this; the GDI handles
// themselves live on.
void CGdiObject::DeleteTempMap() { Temps().Clear(); }

// Entries whose handle was deleted still count until the next tidy-up.
size_t qv::mfc::TempGdiObjects() { return Temps().objects.size(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // Refusing a null handle lets the Create functions pass on a failed GDI call as FALSE. Refusing
  // a second handle keeps the first from being lost without being deleted.
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach empties the member before the delete, so the object is ready for a new handle whatever
  // the call returns, and the destructor cannot delete the old one again.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int index) {
  // A stock object is never deleted (DeleteObject on one does nothing).
  return Attach(::GetStockObject(index));
}

// ---- CPen ----

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen() = default;
// A constructor has no result to report, so a failed creation shows only as a null GetSafeHandle.
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen::~CPen() = default;

CPen* CPen::FromHandle(HPEN pen) {
  return static_cast<CPen*>(TempObject(pen, RUNTIME_CLASS(CPen), &Make<CPen>));
}

// The handle is tested before the GDI call. If only Attach refused, the pen just created would
// have no owner and would leak. The other Create functions use the same order.
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return !m_hObject && Attach(::CreatePen(style, width, color)); }

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return !m_hObject && Attach(::CreatePenIndirect(pen)); }

int CPen::GetLogPen(LOGPEN* out) const { return ::GetObject(m_hObject, sizeof(LOGPEN), out); }

// ---- CBrush ----

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush() = default;
CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
CBrush::~CBrush() = default;

CBrush* CBrush::FromHandle(HBRUSH brush) {
  return static_cast<CBrush*>(TempObject(brush, RUNTIME_CLASS(CBrush), &Make<CBrush>));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return !m_hObject && Attach(::CreateSolidBrush(color)); }

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return !m_hObject && Attach(::CreateHatchBrush(hatch, color)); }

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return !m_hObject && Attach(::CreateBrushIndirect(brush)); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  if (!bitmap) return FALSE;
  return !m_hObject && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

// No test is needed before this call: the system owns the brush it returns, so nothing leaks when
// Attach refuses it.
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }

int CBrush::GetLogBrush(LOGBRUSH* out) const { return ::GetObject(m_hObject, sizeof(LOGBRUSH), out); }

// ---- CFont ----

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CFont::CFont() = default;
CFont::~CFont() = default;

CFont* CFont::FromHandle(HFONT font) {
  return static_cast<CFont*>(TempObject(font, RUNTIME_CLASS(CFont), &Make<CFont>));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
  if (!font) return FALSE;
  return !m_hObject && Attach(::CreateFontIndirectA(font));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strike_out, BYTE char_set, BYTE out_precision,
                       BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike_out;
  lf.lfCharSet = char_set;
  lf.lfOutPrecision = out_precision;
  lf.lfClipPrecision = clip_precision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch_and_family;
  if (face) {
    size_t i = 0;
    // The face name is cut one byte short of the array, which leaves room for the terminator.
    for (; face[i] && i + 1 < sizeof lf.lfFaceName; ++i) lf.lfFaceName[i] = face[i];
    lf.lfFaceName[i] = '\0';
  }
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int tenths_of_point, LPCSTR face, CDC* dc) {
  HDC h = dc ? dc->GetSafeHdc() : nullptr;
  // The screen's context is borrowed only when the caller gave no usable one, and only a borrowed
  // one is released below.
  HDC screen = h ? nullptr : ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(h ? h : screen, LOGPIXELSY);
  if (screen) ::ReleaseDC(nullptr, screen);
  if (dpi <= 0) dpi = 96;
  // Tenths of a point to a character height in pixels, rounded.
  const long long num = static_cast<long long>(tenths_of_point) * dpi;
  // There are 720 tenths of a point to the inch. At 96 dpi, 110 tenths give 10560, plus 360 is
  // 10920, and the division yields 15 pixels (14.67 rounded). The half takes the sign of the
  // number because integer division cuts towards zero.
  const int height = static_cast<int>((num + (num >= 0 ? 360 : -360)) / 720);
  // A negative height asks for the character height; a positive one would mean the cell height,
  // which includes internal leading. 400 is the normal weight.
  return CreateFont(-height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

int CFont::GetLogFont(LOGFONTA* out) const { return ::GetObject(m_hObject, sizeof(LOGFONTA), out); }

// ---- CBitmap ----

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
  return static_cast<CBitmap*>(TempObject(bitmap, RUNTIME_CLASS(CBitmap), &Make<CBitmap>));
}

BOOL CBitmap::LoadBitmap(LPCSTR name) {
  // The bitmap may lie in an extension module or the library, so the module that holds it is
  // looked up rather than assumed to be the program.
  HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
  return !m_hObject && Attach(::LoadBitmap(module, name));
}

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  return !m_hObject && Attach(::CreateBitmap(width, height, planes, bits_per_pixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return !m_hObject && Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* out) const { return ::GetObject(m_hObject, sizeof(BITMAP), out); }

// ---- CPalette ----

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CPalette::CPalette() = default;
CPalette::~CPalette() = default;

CPalette* CPalette::FromHandle(HPALETTE palette) {
  return static_cast<CPalette*>(TempObject(palette, RUNTIME_CLASS(CPalette), &Make<CPalette>));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return !m_hObject && Attach(::CreatePalette(palette)); }

int CPalette::GetEntryCount() const {
  // With a null output array the call copies nothing and answers the number of entries.
  return static_cast<int>(::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), 0, 0, nullptr));
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, out);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
}

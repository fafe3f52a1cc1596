// The class library's GDI objects: CGdiObject holding one object handle
// and its kinds CPen, CBrush, CFont, CBitmap and CPalette.  An object that
// holds a handle deletes it when destroyed (Detach first to keep it).
// FromHandle answers a temporary object of the asked class over any handle;
// temporary objects never delete their handle and live until DeleteTempMap
// (or until their handle has been deleted and the map is tidied).
#pragma once

#include "gdi/gdi.h"
#include "mfc/object.h"

class CDC;

class QV_MFC_API CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  CGdiObject();
  ~CGdiObject() override;

  HGDIOBJ m_hObject;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const;

  // A temporary object over the handle (the same one for the same handle
  // until DeleteTempMap); null for a null handle.
  static CGdiObject* FromHandle(HGDIOBJ object);
  // Frees every temporary GDI object (their handles are left alone).
  static void DeleteTempMap();

  // FALSE for a null handle or when this object already holds one.
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the handle held (FALSE when none or when GDI refuses).
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
  UINT GetObjectType() const;
  // Holds the stock object (never deleted by this object).
  BOOL CreateStockObject(int index);

 protected:
  // The temporary object of the class over the handle, made by `make`.
  static CGdiObject* TempObject(HGDIOBJ object, const CRuntimeClass* kind, CGdiObject* (*make)());
};

class QV_MFC_API CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen();
  CPen(int style, int width, COLORREF color);
  ~CPen() override;
  static CPen* FromHandle(HPEN pen);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* pen);
  int GetLogPen(LOGPEN* out) const;
};

class QV_MFC_API CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush();
  explicit CBrush(COLORREF color);
  CBrush(int hatch, COLORREF color);
  ~CBrush() override;
  static CBrush* FromHandle(HBRUSH brush);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
  BOOL CreatePatternBrush(class CBitmap* bitmap);
  // Holds the process-wide brush of the system colour (never deleted).
  BOOL CreateSysColorBrush(int index);
  int GetLogBrush(LOGBRUSH* out) const;
};

class QV_MFC_API CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  CFont();
  ~CFont() override;
  static CFont* FromHandle(HFONT font);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTA* font);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strike_out, BYTE char_set, BYTE out_precision, BYTE clip_precision,
                  BYTE quality, BYTE pitch_and_family, LPCSTR face);
  // A font of tenths of a point on the DC (the screen without one).
  BOOL CreatePointFont(int tenths_of_point, LPCSTR face, CDC* dc = nullptr);
  int GetLogFont(LOGFONTA* out) const;
};

class QV_MFC_API CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  CBitmap();
  ~CBitmap() override;
  static CBitmap* FromHandle(HBITMAP bitmap);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // The BITMAP resource, found along the resource chain.
  BOOL LoadBitmap(LPCSTR name);
  BOOL LoadBitmap(UINT id);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  int GetBitmap(BITMAP* out) const;
};

class QV_MFC_API CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  CPalette();
  ~CPalette() override;
  static CPalette* FromHandle(HPALETTE palette);
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
  BOOL CreatePalette(const LOGPALETTE* palette);
  int GetEntryCount() const;
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  // The index of the entry nearest the colour (CLR_INVALID without a palette).
  UINT GetNearestPaletteIndex(COLORREF color) const;
};

namespace qv::mfc {
// Temporary GDI objects alive (tests).
QV_MFC_API size_t TempGdiObjects();
}  // namespace qv::mfc

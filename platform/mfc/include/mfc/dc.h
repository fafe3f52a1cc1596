// The class library's device contexts: CDC over a DC handle (output and
// attribute DC are the same here), CPaintDC between BeginPaint and
// EndPaint, CClientDC and CWindowDC over GetDC/ReleaseDC.  A CDC that holds
// a DC made by CreateCompatibleDC or CreateDC deletes it when destroyed;
// FromHandle answers a temporary CDC over any DC (never deleted by it).
// Failures leave the object without a DC (GetSafeHdc null); no exceptions.
#pragma once

#include "mfc/cstring.h"
#include "mfc/gdiobj.h"
#include "mfc/geometry.h"

class CWnd;

class QV_MFC_API CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC();
  ~CDC() override;

  HDC m_hDC;
  HDC m_hAttribDC;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const;

  // ---- the handle map ----
  static CDC* FromHandle(HDC dc);
  static void DeleteTempMap();
  // FALSE for a null handle or when a DC is held already.
  BOOL Attach(HDC dc);
  HDC Detach();

  // ---- making and state ----
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
  BOOL DeleteDC();
  int SaveDC();
  BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const;
  BOOL IsPrinting() const;

  // ---- objects ----
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  // The stock object selected; the previous object of its kind, temporary.
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPalette* GetCurrentPalette() const;
  CPalette* SelectPalette(CPalette* palette, BOOL force_background);
  UINT RealizePalette();
  // The colour the DC shows for the value (palette devices: see gdi).
  COLORREF GetNearestColor(COLORREF color) const;

  // ---- attributes ----
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetMapMode(int mode);
  int GetMapMode() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint GetWindowOrg() const;
  CSize SetViewportExt(int x, int y);
  CSize GetViewportExt() const;
  CSize SetWindowExt(int x, int y);
  CSize GetWindowExt() const;
  void DPtoLP(POINT* points, int count = 1) const;
  void DPtoLP(RECT* rect) const;
  void LPtoDP(POINT* points, int count = 1) const;
  void LPtoDP(RECT* rect) const;

  // ---- clipping ----
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect);
  int GetClipBox(RECT* box) const;
  int SelectClipRgn(HRGN region);

  // ---- output ----
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point);
  CPoint GetCurrentPosition() const;
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point);
  BOOL Polyline(const POINT* points, int count);
  BOOL Polygon(const POINT* points, int count);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT* rect);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(const RECT* rect);
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF GetPixel(int x, int y) const;
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, int src_width,
                  int src_height, DWORD rop);
  void FillRect(const RECT* rect, CBrush* brush);
  // The rectangle filled with the colour; the background colour is left
  // as it was.
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  void FrameRect(const RECT* rect, CBrush* brush);
  void InvertRect(const RECT* rect);
  void DrawFocusRect(const RECT* rect);
  BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIcon(POINT point, HICON icon);

  // ---- text ----
  BOOL TextOut(int x, int y, LPCSTR text, int count);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const INT* dx);
  int DrawText(LPCSTR text, int count, RECT* rect, UINT format);
  int DrawText(const CString& text, RECT* rect, UINT format);
  CSize GetTextExtent(LPCSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(TEXTMETRICA* out) const;
  int GetTextFace(int size, LPSTR out) const;

 protected:
  // Set when the DC was made here (CreateCompatibleDC, CreateDC) and is
  // deleted with the object.
  BOOL m_bOwnsDC;
};

class QV_MFC_API CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

class QV_MFC_API CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  // The window's client-area DC (a null window: the screen).
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

// Windows here have no pixels outside their client area, so the window's
// DC is its client-area DC.
class QV_MFC_API CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* window);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};

namespace qv::mfc {
// Temporary CDC objects alive (tests).
QV_MFC_API size_t TempDcObjects();
}  // namespace qv::mfc

// A minimal device-context class for the views' painting: CDC over a DC
// handle and the paint and client DCs of a window.  FromHandle
// answers a temporary object over any DC, freed with the temporary window
// objects' pass (DeleteTempMap) or at exit; the object never deletes the DC.
#pragma once

#include "gdi/gdi.h"
#include "mfc/object.h"

class CWnd;

class QV_MFC_API CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC();
  ~CDC() override;
  HDC m_hDC;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const;
  BOOL Attach(HDC dc);
  HDC Detach();
  static CDC* FromHandle(HDC dc);
  static void DeleteTempMap();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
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
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

// The application object without its windows: one is current per process,
// made current by its constructor; its name, profile (the program's own INI
// file) and the wait cursor.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"

class CWnd;

class QV_MFC_API CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  ~CWinThread() override;
  CWnd* m_pMainWnd;  // null until a window becomes the main window
};

class QV_MFC_API CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // A null name takes the program's title string, else the program's file
  // name without its extension.
  explicit CWinApp(LPCTSTR app_name = nullptr);
  ~CWinApp() override;

  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int default_value);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR default_value = nullptr);
  // A null value deletes the key, a null entry the section.
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

  // 1 shows the wait cursor (counted), -1 takes one back and restores the
  // cursor shown before the first, 0 shows it again after a change.
  virtual void DoWaitCursor(int code);

  // The three-dimensional look of the controls is the controls' own here;
  // the call is only counted (qv::mfc::ThreeDControlsRequests).  TRUE.
  BOOL Enable3dControls();

  LPCTSTR m_pszAppName;
  LPCTSTR m_pszExeName;      // the program's file name without extension
  LPCTSTR m_pszProfileName;  // "<exe name>.INI", in the settings folder
  HINSTANCE m_hInstance;

 private:
  CWinApp* previous_;
};

// The current application object; null when the process has none.
QV_MFC_API CWinApp* AfxGetApp();
// The application's main window; null while it has none.
QV_MFC_API CWnd* AfxGetMainWnd();

// Shows the wait cursor for its lifetime.
class QV_MFC_API CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The framework's wait-cursor counter, used with or without an application.
QV_MFC_API void AfxDoWaitCursor(int code);

namespace qv::mfc {
// Current depth of the wait cursor (tests).
QV_MFC_API int WaitCursorDepth();
// How often Enable3dControls was called (tests).
QV_MFC_API int ThreeDControlsRequests();
}  // namespace qv::mfc

// Title string of the program's resources that names the application.
#define AFX_IDS_APP_TITLE 0xE000

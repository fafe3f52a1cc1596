// The application object: one is current per process, made current by its
// constructor; its name, profile (the program's own INI file) and the wait
// cursor; and its run: InitInstance, the message loop with
// PreTranslateMessage and the idle command-update pass, ExitInstance, the
// document templates, the shell command, the recent-file list, the file
// commands and the help commands.
#pragma once

#include <vector>

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "win/message.h"

class CWnd;
class CDocTemplate;
class CDocument;
class CRecentFileList;
class CCmdUI;

// What the command line asks for (ParseCommandLine): a new file unless a
// file name is given.
class QV_MFC_API CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FileNothing = -1 };
  CCommandLineInfo();
  virtual ~CCommandLineInfo();
  int m_nShellCommand;
  CString m_strFileName;
  BOOL m_bShowSplash;
};

class QV_MFC_API CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  ~CWinThread() override;
  CWnd* m_pMainWnd;  // null until a window becomes the main window

  // FALSE ends the program at once (a dialog program after its dialog).
  virtual BOOL InitInstance();
  // The message loop: idle passes while the queue is empty, then each
  // message through PreTranslateMessage and dispatch; at WM_QUIT
  // ExitInstance's code.
  virtual int Run();
  // Offers the message to the windows from its own up to the main window
  // (their PreTranslateMessage: accelerators, dialog keys); TRUE when one
  // took it.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Count 0: the command-update pass over the main window and its bars;
  // TRUE asks for more idle time.
  virtual BOOL OnIdle(LONG count);
  virtual int ExitInstance();
  // Messages dispatched and idle passes run by Run (tests).
  long m_nMessagesRun = 0;
  long m_nIdlePasses = 0;
  MSG m_msgCur;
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

  int ExitInstance() override;
  BOOL OnIdle(LONG count) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler_info) override;

  // ---- documents ----
  // The application owns the template from now on.
  void AddDocTemplate(CDocTemplate* tmpl);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  // A file name on the command line is a file to open, else a new file.
  void ParseCommandLine(CCommandLineInfo& info);
  // FALSE when the new or opened document could not be made.
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  virtual CDocument* OpenDocumentFile(LPCTSTR path);
  // The recent-file list ("Recent File List", "File1".. in the profile)
  // with `max_mru` entries, read now and written at ExitInstance.
  void LoadStdProfileSettings(UINT max_mru = 4);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(LPCTSTR path);
  CRecentFileList* m_pRecentFileList;
  // Asks the file dialog for a name (open or save); FALSE when cancelled.
  BOOL DoPromptFileName(CString& name, UINT title_id, DWORD flags, BOOL open, CDocTemplate* tmpl);
  BOOL SaveAllModified();

  // ---- commands ----
  void OnFileNew();   // asks SaveModified first (the single document's template)
  void OnFileOpen();  // asks SaveModified, then the file dialog
  void OnAppExit();   // closes the main window
  void OnOpenRecentFile(UINT id);
  // The first recent file's item: grayed while the list is empty.
  void OnUpdateRecentFileMenu(CCmdUI* cmd_ui);
  // The help commands: help index, contents, help on help, context help
  // (the active window's context), the current context (F1), default.
  void OnHelpIndex();
  void OnHelpFinder();
  void OnHelpUsing();
  void OnContextHelp();
  void OnHelp();
  void WinHelp(DWORD_PTR data, UINT command);

  LPTSTR m_lpCmdLine;  // the whole command line, unsplit
  int m_nCmdShow;

 protected:
  std::vector<CDocTemplate*> m_templates;
  DECLARE_MESSAGE_MAP()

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
// The program's start: the application's command line (copied, unsplit),
// InitInstance, then Run or, when InitInstance answered FALSE, at once
// ExitInstance.  -1 without an application object.
QV_MFC_API int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPTSTR command_line, int show);
// OLE for the application (platform/ole); FALSE when it fails.
QV_MFC_API BOOL AfxOleInit();

// The recent files, newest first, unique (compared without case).
class QV_MFC_API CRecentFileList {
 public:
  CRecentFileList(UINT start_id, LPCTSTR section, LPCTSTR entry_format, int size);
  virtual ~CRecentFileList();
  int GetSize() const { return m_nSize; }
  int GetCount() const { return static_cast<int>(m_names.size()); }
  const CString& operator[](int index) const;
  virtual void Add(LPCTSTR path);
  virtual void Remove(int index);
  virtual void ReadList();
  virtual void WriteList();
  // Puts the names, "&1 name" and on, in place of the list's items in a
  // pop-up menu that holds them (the first of them, or the placeholder
  // with its own text when the list is empty); the items after them stay.
  virtual void UpdateMenu(HMENU popup);
  // The name shown: the path, or when longer than `max_length` its root,
  // "..." and as many of its last parts as fit (the file's name always).
  static CString DisplayName(const CString& path, int max_length);
  UINT m_nStart;  // the first entry's command: ID_FILE_MRU_FILE1 + m_nStart
  CString m_strSection;
  CString m_strEntryFormat;

 protected:
  int m_nSize;
  std::vector<CString> m_names;
  CString m_strOriginal;  // the placeholder's text
};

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

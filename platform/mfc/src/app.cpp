// The application object, its profile on the program's own INI file and
// the wait cursor.
#include "mfc/app.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "mfc/docview.h"
#include "mfc/wnd.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource_registry.h"
#include "win/ui.h"

namespace {

// The current application object. The constructor sets it last and the destructor puts back the
// one before, so objects that nest are undone in reverse order.
CWinApp* g_app = nullptr;

int g_wait_depth = 0;
// Meaningful only while the depth is above zero: the cursor to put back when the outermost wait
// ends.
HCURSOR g_cursor_before_wait = nullptr;

char* Copy(const std::string& s) {
  // From malloc, since the destructor releases these texts with free.
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) qv::mfc::ThrowMemory();
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

std::string ProgramStem() {
  char path[4096] = {0};
  GetModuleFileName(nullptr, path, sizeof path);
  std::string s = path;
  auto slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s = s.substr(slash + 1);
  auto dot = s.find_last_of('.');
  // A leading dot is part of the name: "/bin/demo.exe" gives "demo", while ".demo" stays whole.
  if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  return s;
}

}  // namespace

namespace qv::mfc {

// Points into the application object's own text, so it is valid only as long as that object.
const char* CurrentAppName() { return g_app ? g_app->m_pszAppName : nullptr; }
HWND MessageBoxOwner() { return nullptr; }
int WaitCursorDepth() { return g_wait_depth; }

}  // namespace qv::mfc

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur{} {}
CWinThread::~CWinThread() = default;

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCTSTR app_name)
    : m_pRecentFileList(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL), m_pszAppName(nullptr),
      m_pszExeName(nullptr), m_pszProfileName(nullptr), m_hInstance(nullptr), previous_(g_app) {
  std::string exe = ProgramStem();
  m_hInstance = GetModuleHandle(nullptr);
  std::string name;
  if (app_name) {
    name = app_name;
  } else if (const qv::res::StringEntry* e = qv::res::FindString(qv::win::ModuleBase(m_hInstance), AFX_IDS_APP_TITLE)) {
    name.assign(e->text, e->length);
  } else {
    name = exe;
  }
  m_pszAppName = Copy(name);
  m_pszExeName = Copy(exe);
  m_pszProfileName = Copy(exe + ".INI");
  // Set after the copies, so a constructor that throws leaves no pointer to a half-made object.
  g_app = this;
}

CWinApp::~CWinApp() {
  // The application owns its templates and its recent-file list. The list is dropped here without
  // being written; ExitInstance is what saves it.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  delete m_pRecentFileList;
  std::free(m_lpCmdLine);
  if (g_app == this) g_app = previous_;
  std::free(const_cast<char*>(m_pszAppName));
  std::free(const_cast<char*>(m_pszExeName));
  std::free(const_cast<char*>(m_pszProfileName));
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int default_value) {
  return GetPrivateProfileInt(section, entry, default_value, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  CString text;
  text.Format("%d", value);
  return WritePrivateProfileString(section, entry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR default_value) {
  // Grow the buffer until the value fits.
  for (DWORD size = 256;; size *= 4) {
    CString out;
    char* p = out.GetBuffer(static_cast<int>(size));
    DWORD n = GetPrivateProfileString(section, entry, default_value ? default_value : "", p, size, m_pszProfileName);
    out.ReleaseBuffer(static_cast<int>(n));
    // A cut value comes back as size - 1 characters, or size - 2 for a list of names, so anything
    // that long is read again. At 256, a result of 253 is accepted and 254 is retried with 1024.
    // The last try is 16777216, whose result is returned even if cut.
    if (n < size - 2 || size >= (1u << 24)) return out;
  }
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  return WritePrivateProfileString(section, entry, value, m_pszProfileName);
}

void CWinApp::DoWaitCursor(int code) { AfxDoWaitCursor(code); }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

void AfxDoWaitCursor(int code) {
  // Only the sign of the code counts: positive enters one level, negative leaves one, zero shows
  // the wait cursor again if a wait is running. With calls 1, 1, -1, -1 the depth goes 1, 2, 1, 0;
  // the first call saves the old cursor and the last restores it.
  if (code > 0) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (g_wait_depth++ == 0) g_cursor_before_wait = previous;
  } else if (code < 0) {
    if (g_wait_depth == 0) return;  // unbalanced: nothing to take back
    if (--g_wait_depth == 0) SetCursor(g_cursor_before_wait);
  } else if (g_wait_depth > 0) {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
  }
}

CWaitCursor::CWaitCursor() {
  // Both branches end in the same global depth, so the constructor and destructor still balance
  // when the application object appears or goes in between.
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(1);
  else
    AfxDoWaitCursor(1);
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(-1);
  else
    AfxDoWaitCursor(-1);
}

void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(0);
  else
    AfxDoWaitCursor(0);
}

namespace {
int g_three_d_requests = 0;
}  // namespace

BOOL CWinApp::Enable3dControls() {
  // Counts the request and changes nothing else.
  ++g_three_d_requests;
  return TRUE;
}

int qv::mfc::ThreeDControlsRequests() { return g_three_d_requests; }

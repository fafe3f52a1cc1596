// The application's run: the message loop with PreTranslateMessage and the
// idle command-update pass, the program's start (AfxWinMain), the document
// templates and shell command, the recent-file list and the file and help
// commands.
#include <cstdlib>
#include <cstring>
#include <string>

#include "mfc/app.h"
#include "mfc/cmdui.h"
#include "mfc/docview.h"
#include "mfc/filedialog.h"
#include "mfc/frame.h"
#include "ole/activation.h"

// ---- CWinThread: the loop ----
BOOL CWinThread::InitInstance() { return FALSE; }

// Offers a message to the windows it concerns before dispatch. TRUE means one of them dealt with
// it, and Run then neither translates nor dispatches it.
BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  bool main_seen = false;
  // From the message's window upwards, so the innermost object has the first say. For a popup
  // GetParent answers the owner, which lets the walk go from a dialog to the window that owns it.
  // It ends at the main window, or at the top when there is none.
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return TRUE;
    if (h == main) {
      main_seen = true;
      break;
    }
  }
  // Keys for windows outside the main window (and thread messages) still
  // meet the main window's accelerators.
  if (!main_seen && main && msg->hwnd == nullptr)
    if (m_pMainWnd->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

namespace {
// Top-level windows that have a permanent object: their bars get the
// update pass (a dialog's toolbar as much as the main frame's).
BOOL CALLBACK UpdateTopLevel(HWND window, LPARAM) {
  CWnd* w = CWnd::FromHandlePermanent(window);
  if (w && IsWindowVisible(window)) {
    ::SendMessage(window, WM_IDLEUPDATECMDUI, TRUE, 0);
    // A handler of the first message may have destroyed the window, so the handle is tested again
    // before the object is used.
    if (IsWindow(window)) w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  }
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}
}  // namespace

// Pass 0 updates the command state of the visible windows and asks for another pass; pass 1 frees
// the temporary window objects and ends the idling. A pointer from FromHandle to a temporary
// object must therefore not be kept across idle time.
BOOL CWinThread::OnIdle(LONG count) {
  ++m_nIdlePasses;
  if (count <= 0) {
    EnumWindows(&UpdateTopLevel, 0);
    return TRUE;
  }
  if (count == 1) CWnd::DeleteTempMap();
  return FALSE;
}

// After WM_QUIT the current message's wParam is the code given to PostQuitMessage. The message
// starts zeroed, so a program that ends before reading one returns 0.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
  bool idle = true;
  LONG idle_count = 0;
  for (;;) {
    // Idle passes run only while the queue is empty. The peek leaves the message in place for
    // GetMessage below, which also does the waiting once OnIdle has returned FALSE.
    while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(idle_count++)) idle = false;
    do {
      BOOL got = ::GetMessage(&m_msgCur, nullptr, 0, 0);
      // 0 is WM_QUIT and -1 an error; both end the run.
      if (got == 0 || got == -1) return ExitInstance();
      ++m_nMessagesRun;
      if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
      }
      // Paint and timer messages do not restart the idle passes, otherwise a steady timer would
      // run the whole update pass on every tick. After another message the count is 0 again:
      // OnIdle(0) updates, OnIdle(1) cleans up, and the loop waits.
      if (m_msgCur.message != WM_PAINT && m_msgCur.message != WM_TIMER) {
        idle = true;
        idle_count = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// ---- the program's start ----
int AfxWinMain(HINSTANCE, HINSTANCE, LPTSTR command_line, int show) {
  // The program's application object must have been constructed before this call.
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // The text is replaced by a malloc copy, matching the free here and in the application's
  // destructor.
  std::free(app->m_lpCmdLine);
  const char* line = command_line ? command_line : "";
  app->m_lpCmdLine = static_cast<char*>(std::malloc(std::strlen(line) + 1));
  if (!app->m_lpCmdLine) return -1;
  std::strcpy(app->m_lpCmdLine, line);
  app->m_nCmdShow = show;
  // A failed start still goes through ExitInstance, after the main window is destroyed, so a
  // recent-file list that was loaded is still saved.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

BOOL AfxOleInit() {
  HRESULT hr = CoInitialize(nullptr);
  // Success includes S_FALSE, the answer when COM was already initialised on this thread.
  return hr >= 0;
}

// ---- CCommandLineInfo ----
CCommandLineInfo::CCommandLineInfo() : m_nShellCommand(FileNew), m_bShowSplash(TRUE) {}
CCommandLineInfo::~CCommandLineInfo() = default;

// ---- CWinApp: documents and commands ----
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

BOOL CWinApp::OnCmdMsg(UINT id, int code, void* extra, void* handler_info) {
  // The application's own map goes first, then the templates in the order they were added; the
  // first to handle the command ends the search.
  if (CWinThread::OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  for (CDocTemplate* t : m_templates)
    if (t->OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  return FALSE;
}

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

int CWinApp::ExitInstance() {
  if (m_pRecentFileList) SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
  // Ownership passes to the application, which deletes each entry in its destructor, so a template
  // must come from new and be added only once. The first one added serves New and Open.
  if (tmpl) m_templates.push_back(tmpl);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  // A position is the template's index plus one, which leaves null free to mean the end.
  return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  size_t i = reinterpret_cast<uintptr_t>(pos);
  if (i == 0 || i > m_templates.size()) {
    pos = nullptr;
    return nullptr;
  }
  // With two templates, position 1 returns the first and becomes 2; position 2 returns the second
  // and becomes null.
  pos = i < m_templates.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
  return m_templates[i - 1];
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  CString line = m_lpCmdLine ? m_lpCmdLine : "";
  line.TrimLeft();
  line.TrimRight();
  if (line.IsEmpty()) {
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    return;
  }
  info.m_nShellCommand = CCommandLineInfo::FileOpen;
  // The whole trimmed line is the file name, so "my notes.txt" needs no quotes to stay one name.
  info.m_strFileName = line;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew: {
      if (m_templates.empty()) return FALSE;
      CDocTemplate* t = m_templates.front();
      return t->OpenDocumentFile(nullptr) != nullptr;
    }
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName) != nullptr;
    // Other commands need no document and count as done.
    default: return TRUE;
  }
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path) {
  if (m_templates.empty()) return nullptr;
  return m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::LoadStdProfileSettings(UINT max_mru) {
  // A second call starts afresh: the old list goes unsaved, and the pointer is cleared before the
  // early return for a size of 0.
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (max_mru == 0) return;
  // The menu's command range has 16 ids, so a longer list could not be reached.
  if (max_mru > 16) max_mru = 16;
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(max_mru));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR path) {
  if (m_pRecentFileList && path && *path) m_pRecentFileList->Add(path);
}

namespace {
// The file dialog's filter: the templates' pairs, then all files.
CString TemplateFilter(const std::vector<CDocTemplate*>& templates) {
  CString filter;
  for (CDocTemplate* t : templates) {
    CString name, ext;
    // A template lacking either text is skipped whole, which keeps names and patterns in pairs.
    // "Text" with ".txt" gives "Text|*.txt|All Files (*.*)|*.*||"; the double bar closes the list.
    if (t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
      filter += name;
      filter += "|*";
      filter += ext;
      filter += "|";
    }
  }
  filter += "All Files (*.*)|*.*||";
  return filter;
}
}  // namespace

// The name goes in as the suggestion and is overwritten only when the user confirms.
BOOL CWinApp::DoPromptFileName(CString& name, UINT title_id, DWORD flags, BOOL open, CDocTemplate*) {
  CFileDialog dialog(open, nullptr, name.IsEmpty() ? nullptr : static_cast<LPCTSTR>(name), flags | OFN_HIDEREADONLY,
                     TemplateFilter(m_templates));
  // Declared outside the condition because the dialog keeps a pointer to its text until DoModal
  // returns.
  CString title;
  if (title_id && title.LoadString(title_id)) dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  name = dialog.GetPathName();
  return TRUE;
}

BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  // The open document's question first; a document the user kept
  // unsaved is not asked about again when the file replaces it.
  CDocument* current = nullptr;
  if (!m_templates.empty()) {
    POSITION pos = m_templates.front()->GetFirstDocPosition();
    current = pos ? m_templates.front()->GetNextDoc(pos) : nullptr;
  }
  // A refusal ends the command before the file prompt appears.
  if (current && !current->SaveModified()) return;
  CString name;
  if (!DoPromptFileName(name, 0, OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  // Cleared only once a file is chosen, so cancelling the prompt leaves the document marked as
  // changed.
  if (current) current->SetModifiedFlag(FALSE);
  OpenDocumentFile(name);
}

void CWinApp::OnAppExit() {
  // Sent as a close request, so the main window's own close handling decides whether the program
  // ends.
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList) return;
  // The first id of the range is index 0, the third index 2. Ids beyond the filled part of the
  // list are ignored.
  int index = static_cast<int>(id) - ID_FILE_MRU_FILE1;
  if (index < 0 || index >= m_pRecentFileList->GetCount()) return;
  // A copy, because a reference into the list would not survive a change to it during the opening.
  CString path = (*m_pRecentFileList)[index];
  // A file that cannot be opened leaves the list.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) {
    m_pMainWnd->WinHelp(data, command);
    return;
  }
  // Without a main window the help file is named after the program: "demo" gives "demo.HLP".
  CString file = m_pszExeName;
  file += ".HLP";
  ::WinHelp(nullptr, file, command, data);
}

void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }

// Context help mode ends at once headless: the help of the active
// frame's context (its help id as a resource context).
void CWinApp::OnContextHelp() {
  auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  // A frame with help id 128 gives context 0x20080; a main window that is no frame, or none at
  // all, gives 0x20000.
  WinHelp(0x20000u + (frame ? frame->m_nIDHelp : 0), HELP_CONTEXT);
}

// F1: the window with the focus (else the main window) and up its owners
// and parents are asked for the help of their context.
void CWinApp::OnHelp() {
  HWND focus = ::GetFocus();
  CWnd* from = focus ? CWnd::FromHandle(focus) : m_pMainWnd;
  if (from) from->OnHelp();
}

// ---- CRecentFileList ----
CRecentFileList::CRecentFileList(UINT start_id, LPCTSTR section, LPCTSTR entry_format, int size)
    : m_nStart(start_id), m_strSection(section), m_strEntryFormat(entry_format), m_nSize(size < 0 ? 0 : size) {}
CRecentFileList::~CRecentFileList() = default;

const CString& CRecentFileList::operator[](int index) const {
  // Static, so the reference returned for a bad index stays valid.
  static const CString empty;
  return index >= 0 && index < GetCount() ? m_names[static_cast<size_t>(index)] : empty;
}

void CRecentFileList::Add(LPCTSTR path) {
  if (!path || !*path || m_nSize == 0) return;
  CString name = path;
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i].CompareNoCase(name) == 0) {
      m_names.erase(m_names.begin() + static_cast<long>(i));
      break;
    }
  m_names.insert(m_names.begin(), name);
  if (static_cast<int>(m_names.size()) > m_nSize) m_names.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < GetCount()) m_names.erase(m_names.begin() + index);
}

void CRecentFileList::ReadList() {
  m_names.clear();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 1; i <= m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i);
    CString value = app->GetProfileString(m_strSection, entry);
    // Empty values are skipped and the rest close up: with only File1 and File3 filled, they
    // become indexes 0 and 1.
    if (!value.IsEmpty()) m_names.push_back(value);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // A null entry deletes the whole section. Without this, a list that shrank from three names to
  // two would leave the old File3 to be read back at the next start.
  app->WriteProfileString(m_strSection, nullptr, nullptr);
  for (int i = 0; i < GetCount(); ++i) {
    CString entry;
    // Numbered from 1, as ReadList expects.
    entry.Format(m_strEntryFormat, i + 1);
    app->WriteProfileString(m_strSection, entry, m_names[static_cast<size_t>(i)]);
  }
}

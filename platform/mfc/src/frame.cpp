// CFrameWnd: creation from one resource id, the view, command routing,
// accelerators, the command-update pass over pop-up menus, status and
// fly-by texts, tooltips, layout of the bars and closing through the
// document (docking and the bar state are in dock.cpp).
#include "mfc/frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "comctl/toolbar.h"
#include "internal.h"
#include "mfc/app.h"
#include "mfc/bars.h"
#include "win/resource.h"

// Runs a frame window from creation to deletion and ties its view, document, menu, accelerators
// and bars together. LoadFrame creates the window, whose OnCreate makes the view and lays out the
// bars; InitialUpdateFrame then activates the view, updates it and shows the frame. Commands go
// through OnCmdMsg to the active view, the frame and the application in turn. The status text
// follows m_nIDTracking, which menu selection sets and the idle pass compares with
// m_nIDLastMessage. Closing asks the document first, and PostNcDestroy finally deletes the object.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// The part of a command string before '\n' (status text) or after it
// (tooltip).
CString StringPart(UINT id, bool tooltip) {
  CString all;
  if (!all.LoadString(id)) return CString();
  std::string s = static_cast<LPCTSTR>(all);
  // One resource string serves both uses: "Open a file\nOpen" gives the status text "Open a file"
  // and the tooltip "Open". Without a newline the whole string is status text and the tooltip is
  // empty.
  size_t nl = s.find('\n');
  if (tooltip) return nl == std::string::npos ? CString() : CString(s.c_str() + nl + 1);
  return CString(s.substr(0, nl).c_str());
}
bool IsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }
}  // namespace

CFrameWnd::CFrameWnd()
    : m_hAccelTable(nullptr), m_hMenuDefault(nullptr), m_nIDHelp(0), m_bAutoMenuEnable(TRUE), m_dwDockStyle(0),
      m_nIDTracking(0), m_pViewActive(nullptr), m_bAddToTitle(TRUE) {}

CFrameWnd::~CFrameWnd() {
  // Bars may outlive the frame, so their back pointers are cleared. A bar that now names another
  // dock site keeps it.
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_pDockSite == this) bar->m_pDockSite = nullptr;
  m_listControlBars.clear();
}

// The one id names the caption string, the menu and the accelerator table. A missing menu or table
// is no error; the frame is then created without it.
BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = id;
  CString whole;
  whole.LoadString(id);
  std::string caption = static_cast<LPCTSTR>(whole);
  caption = caption.substr(0, caption.find('\n'));
  m_strTitle = caption.c_str();
  m_bAddToTitle = (style & FWS_ADDTOTITLE) != 0;
  LPCSTR name = MAKEINTRESOURCE(id);
  HMENU menu = nullptr;
  if (HMODULE m = qv::mfc::FindResourceInChain(name, RT_MENU)) menu = LoadMenu(m, name);
  if (HMODULE m = qv::mfc::FindResourceInChain(name, RT_ACCELERATOR)) m_hAccelTable = LoadAccelerators(m, name);
  m_hMenuDefault = menu;
  // These two bits only steer the framework's title handling and mean something else to the window
  // system, so they must not reach CreateEx.
  DWORD window_style = style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (!CreateEx(0, nullptr, m_strTitle, window_style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                parent ? parent->m_hWnd : nullptr, menu, context)) {
    if (menu && !m_hWnd) DestroyMenu(menu);
    m_hMenuDefault = nullptr;
    return FALSE;
  }
  return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCTA* create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // The context that LoadFrame gave to CreateEx comes back here as the creation parameter.
  auto* context = create ? static_cast<CCreateContext*>(create->lpCreateParams) : nullptr;
  if (!OnCreateClient(create, context)) return -1;
  // The view was created with an empty rectangle, so this first layout is what gives it a size.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
  // A frame without a view class is valid: TRUE lets creation go on, while a view that cannot be
  // made stops it through OnCreate's -1.
  if (!context || !context->m_pNewViewClass) return TRUE;
  return CreateView(context) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* made = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(made);
  if (!view) {
    // The class may have produced an object that is not a window. If it produced nothing, deleting
    // null does no harm.
    delete made;
    return nullptr;
  }
  RECT none{0, 0, 0, 0};
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, id, context)) {
    if (!view->m_hWnd) delete view;
    return nullptr;
  }
  return view;
}

// The frame deletes itself once its window is gone, so it must live on the heap and nobody may use
// it afterwards. The application's pointer is cleared before that, and losing the main window ends
// the message loop.
void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  delete this;
}

void CFrameWnd::OnDestroy() {
  // The floating bars' frames go while their bars' objects still exist.
  std::vector<CControlBar*> bars = m_listControlBars;
  // The loop runs over a copy, so it stays valid even if destroying a mini frame changes
  // m_listControlBars.
  for (CControlBar* bar : bars)
    if (bar->m_hWnd && bar->IsFloating())
      if (CWnd* mini = CWnd::FromHandlePermanent(::GetParent(bar->m_hWnd))) mini->DestroyWindow();
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  // Cleared so that PreTranslateMessage no longer tries the destroyed table.
  m_hAccelTable = nullptr;
  Default();
}

// ---- views and documents ----
CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // The new view is stored before either call, so a handler asking GetActiveView already sees it.
  // The old view is told first, then the new one; both get the same pair of views.
  m_pViewActive = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL make_visible) {
  if (!m_pViewActive)
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
      SetActiveView(view);
  // The views get their initial update before the frame is shown, so the first painting already
  // has their content. It comes after the activation above, so handlers can find the active view.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  OnUpdateFrameTitle(TRUE);
  if (make_visible) {
    CWinApp* app = AfxGetApp();
    // The main frame honours the show state the program was started with; other frames are shown
    // normally.
    ShowWindow(app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW);
    UpdateWindow();
  }
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL add_to_title) {
  CString caption = m_strTitle;
  CDocument* doc = GetActiveDocument();
  // With the document "Notes" and the frame title "Editor" the caption becomes "Notes - Editor".
  // Without a titled document it is just "Editor".
  if (add_to_title && m_bAddToTitle && doc && !doc->GetTitle().IsEmpty()) {
    caption = doc->GetTitle();
    caption += " - ";
    caption += m_strTitle;
  }
  CString now;
  GetWindowText(now);
  // The idle pass calls this again and again, so the text is set only when it differs, which
  // avoids needless caption repainting.
  if (now.Compare(caption) != 0) SetWindowText(caption);
}

// ---- commands ----
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handler_info) {
  // The first taker ends the search, so a view's handler overrides the frame's, and the frame's
  // overrides the application's.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, handler_info);
}

BOOL CFrameWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  BOOL done = CWnd::OnCommand(wparam, lparam);
  // After a command the fly-by text goes back to the idle text.
  if (m_nIDTracking && IsWindow(m_hWnd)) {
    m_nIDTracking = 0;
    SetMessageText(static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
  }
  return done;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // Accelerators come before the base class, so a key that is one becomes a command and is not
  // also delivered as typing.
  if (m_hAccelTable && IsKey(msg->message) && TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

bool qv::mfc::AnswerToolTip(LPARAM lparam) {
  auto* hdr = reinterpret_cast<NMHDR*>(lparam);
  if (!hdr || hdr->code != TTN_NEEDTEXT) return false;
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(lparam);
  CString tip = StringPart(static_cast<UINT>(hdr->idFrom), true);
  // Longer tips are cut so that the terminator still fits in szText.
  size_t n = std::min<size_t>(static_cast<size_t>(tip.GetLength()), sizeof info->szText - 1);
  std::memcpy(info->szText, static_cast<LPCTSTR>(tip), n);
  info->szText[n] = '\0';
  info->lpszText = info->szText;
  return true;
}

BOOL CFrameWnd::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (CWnd::OnNotify(wparam, lparam, result)) return TRUE;  // a handler of the maps first
  if (!qv::mfc::AnswerToolTip(lparam)) return FALSE;
  if (result) *result = 0;
  return TRUE;
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL system_menu) {
  if (system_menu) {
    Default();
    return;
  }
  CWinApp* app = AfxGetApp();
  // The recent files go in before the update pass, which then works on the popup's final items.
  if (app && app->m_pRecentFileList) app->m_pRecentFileList->UpdateMenu(popup);
  AfxUpdateMenuItems(popup, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  if (flags == 0xFFFF && !menu) {
    m_nIDTracking = 0;  // the menu closed
  } else if (flags & (MF_POPUP | MF_SEPARATOR)) {
    // For an item that opens a popup the number is a position, not a command id, and a separator
    // has no command, so neither may be tracked.
    m_nIDTracking = 0;
  } else {
    m_nIDTracking = item;
  }
  SetMessageText(m_nIDTracking ? m_nIDTracking : static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  // The document can refuse, for instance over unsaved changes; the frame then stays open.
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (doc && app && app->m_pMainWnd == this) {
    // Closing the main frame closes its document, which takes the frame
    // along: nothing of this object may be touched afterwards.
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != 1) RecalcLayout();  // not when minimised
}

void CFrameWnd::OnSetFocus() {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    Default();
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // This message carries either a text pointer in lparam or, when that is null, a string id in
  // wparam.
  if (message == WM_SETMESSAGESTRING) {
    if (lparam)
      SetMessageText(reinterpret_cast<LPCTSTR>(lparam));
    else
      SetMessageText(static_cast<UINT>(wparam));
    *result = 0;
    return TRUE;
  }
  if (message == WM_ACTIVATE) {
    // The frame's default handling, then its active view is activated
    // again (each time the frame is, not when it goes inactive or while
    // minimised).
    *result = Default();
    if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam) && m_pViewActive)
      m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    return TRUE;
  }
  if (message == WM_IDLEUPDATECMDUI) {
    OnUpdateFrameTitle(TRUE);
    // The idle text at the first pass and whenever no command is tracked.
    if (m_nIDTracking != m_nIDLastMessage)
      SetMessageText(m_nIDTracking ? m_nIDTracking : static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
    *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wparam, lparam, result);
}

// ---- status texts ----
CWnd* CFrameWnd::GetMessageBar() {
  // The bar is looked up by its id on each call, so a frame without a status bar simply shows no
  // text.
  HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
  return bar ? CWnd::FromHandle(bar) : nullptr;
}

void CFrameWnd::GetMessageString(UINT id, CString& out) const { out = StringPart(id, false); }

void CFrameWnd::SetMessageText(LPCTSTR text) {
  CWnd* bar = GetMessageBar();
  if (!bar) return;
  if (auto* status = dynamic_cast<CStatusBar*>(bar))
    status->SetPaneText(0, text);
  else
    bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT id) {
  // The idle text is recorded as 0, the value m_nIDTracking has when nothing is tracked. The two
  // then match, and the idle pass does not write the same text again.
  m_nIDLastMessage = id == AFX_IDS_IDLEMESSAGE ? 0 : id;
  CString text;
  GetMessageString(id, text);
  SetMessageText(text);
}

// ---- bars ----
void CFrameWnd::RecalcLayout(BOOL) {
  // Moving bars can send size messages that lead back here; the flag stops that recursion.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  // The pane with the last id gets the space the bars leave over, which is how the view fills the
  // rest of the frame.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);  // bars of any id
  m_bInRecalcLayout = FALSE;
}

// ---- the frame a window lies in ----
CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The search starts at the parent, so a frame never answers itself here. GetTopLevelFrame
  // depends on that to end its climb.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) return frame;
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  // Unlike GetParentFrame, this one may answer the window itself, when it is a frame with no other
  // frame around it.
  auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(m_hWnd));
  if (!frame) frame = GetParentFrame();
  while (frame) {
    CFrameWnd* outer = frame->GetParentFrame();
    if (!outer) break;
    frame = outer;
  }
  return frame;
}

// The skeleton single-document program of the document/view tests.
#include "skeleton.h"

#include "comctl/toolbar.h"

namespace skel {

// The list is built on the first call, so it is ready whatever order the program's statics are set
// up in. Callers share this one list and get it by reference, so entries pile up until someone
// clears them.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// ---- document ----
IMPLEMENT_DYNCREATE(Doc, CDocument)
BEGIN_MESSAGE_MAP(Doc, CDocument)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocDown, OnDocDown)
  ON_COMMAND(ID_EDIT_UNDO, OnUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
END_MESSAGE_MAP()

BOOL Doc::OnNewDocument() {
  // The base goes first, so a refused new document is neither counted nor logged.
  if (!CDocument::OnNewDocument()) return FALSE;
  ++news;
  Log().push_back("new document");
  return TRUE;
}

// ---- view ----
IMPLEMENT_DYNCREATE(View, CView)
BEGIN_MESSAGE_MAP(View, CView)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kShowGrid, OnShowGrid)
  ON_UPDATE_COMMAND_UI(kShowGrid, OnUpdateShowGrid)
  ON_COMMAND(kZoom, OnZoom)
  ON_UPDATE_COMMAND_UI(kZoom, OnUpdateZoom)
END_MESSAGE_MAP()

void View::OnInitialUpdate() {
  // Logged before the base call, so entries made during that call come after this one.
  Log().push_back("initial update");
  CView::OnInitialUpdate();
}

// Invalidate only marks the window for repainting; the changed flag shows at the next OnDraw.
void View::OnShowGrid() {
  grid = !grid;
  Log().push_back("grid");
  Invalidate();
}

void View::OnZoom() {
  zooming = !zooming;
  Log().push_back("zoom");
  Invalidate();
}

// Painted from back to front: white ground, grid lines, then the box, which covers the lines
// beneath it. Zooming changes only the colour of the box.
void View::OnDraw(CDC* dc) {
  ++draws;
  HDC h = dc->GetSafeHdc();
  RECT r{};
  GetClientRect(&r);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(h, &r, white);
  DeleteObject(white);
  if (grid) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 176, 208));
    // The old pen is kept so that it can be selected back before the new one is deleted; a pen
    // must not be deleted while a device context still holds it.
    HGDIOBJ old = SelectObject(h, pen);
    // Lines fall at 0, 20, 40 and so on below the right edge; a width of 100 gives five, the last
    // at 80.
    for (int x = 0; x < r.right; x += 20) {
      MoveToEx(h, x, 0, nullptr);
      LineTo(h, x, r.bottom);
    }
    for (int y = 0; y < r.bottom; y += 20) {
      MoveToEx(h, 0, y, nullptr);
      LineTo(h, r.right, y);
    }
    SelectObject(h, old);
    DeleteObject(pen);
  }
  HBRUSH blue = CreateSolidBrush(zooming ? RGB(200, 40, 40) : RGB(40, 80, 200));
  // The right and bottom edges are not filled, so the box is 100 by 60 pixels.
  RECT box{40, 40, 140, 100};
  FillRect(h, &box, blue);
  DeleteObject(blue);
}

// ---- frame ----
IMPLEMENT_DYNCREATE(Frame, CFrameWnd)
BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocDown, OnDocDown)
  ON_COMMAND(kFrameDown, OnFrameDown)
END_MESSAGE_MAP()

int Frame::OnCreate(CREATESTRUCTA* create) {
  // Returning -1 from here makes the creation of the window fail, so a bar that can't be made
  // stops the frame too.
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                             {0, 0, 0, 0}, kToolbarId) ||
      !m_wndToolBar.LoadToolBar(128))
    return -1;
  // Three separators make three panes without text resources. Panes 1 and 2 then get their own ids
  // and widths by index, so SetIndicators has to come first.
  static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3)) return -1;
  m_wndStatusBar.SetPaneInfo(1, kProgressPane, SBPS_NOBORDERS, 0);
  m_wndStatusBar.SetPaneInfo(2, kCoordsPane, SBPS_NORMAL, 100);
  m_wndStatusBar.SetBarStyle(m_wndStatusBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
  CString caption;
  caption.LoadString(kToolbarId);
  m_wndToolBar.SetWindowText(caption);
  // Both the bar and the frame must allow docking before DockControlBar is called.
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  // The saved layout is applied over the default docking just made, so the bars must exist by now.
  // The name has to match the one used in OnClose.
  LoadBarState("General");
  RecalcLayout();
  return 0;
}

void Frame::OnClose() {
  // Saved before the base call, which can destroy the frame and its bars.
  SaveBarState("General");
  CFrameWnd::OnClose();
}

// ---- application ----
BEGIN_MESSAGE_MAP(App, CWinApp)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
  ON_COMMAND(ID_APP_ABOUT, OnAbout)
  ON_COMMAND(ID_HELP_INDEX, CWinApp::OnHelpIndex)
  ON_COMMAND(ID_HELP_FINDER, CWinApp::OnHelpFinder)
  ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
  ON_COMMAND(ID_CONTEXT_HELP, CWinApp::OnContextHelp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
  ON_COMMAND(ID_DEFAULT_HELP, CWinApp::OnHelpIndex)
  ON_COMMAND(kAll, OnAll)
  ON_COMMAND(kDocDown, OnDocDown)
  ON_COMMAND(kFrameDown, OnFrameDown)
  ON_COMMAND(kAppOnly, OnAppOnly)
END_MESSAGE_MAP()

BOOL App::InitInstance() {
  if (!AfxOleInit()) return FALSE;
  Enable3dControls();
  LoadStdProfileSettings(4);
  registered = RegisterWindowMessage("SKELETON_PING");
  // The template must be added before ProcessShellCommand, whose new-file command needs it to make
  // the document, frame and view.
  AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(Doc), RUNTIME_CLASS(Frame), RUNTIME_CLASS(View)));
  CCommandLineInfo info;  // a new file whatever the command line says
  if (!ProcessShellCommand(info)) return FALSE;
  return TRUE;
}

BOOL App::PreTranslateMessage(MSG* msg) {
  // RegisterWindowMessage gives 0 on failure, and 0 is also WM_NULL; without the first test such a
  // message would be logged as a ping. Returning TRUE keeps the ping from being dispatched
  // further.
  if (registered && msg->message == registered) {
    Log().push_back("ping " + std::to_string(msg->wParam));
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

}  // namespace skel

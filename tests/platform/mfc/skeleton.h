// The skeleton single-document program of the document/view tests (its
// resources are skeleton.rcs): a document, a view that paints a grid, a
// frame with a toolbar and a status bar of three panes, and the
// application that makes them.  Each handler writes what reached it into
// Log().
#pragma once

#include <string>
#include <vector>

#include "mfc/mfc.h"

namespace skel {

std::vector<std::string>& Log();

// Commands of the routing table: 40001 is handled by all four, 40002 by
// the document, frame and application, 40003 by the frame and the
// application, 40004 by the application only.
enum : UINT {
  kAll = 40001,
  kDocDown = 40002,
  kFrameDown = 40003,
  kAppOnly = 40004,
  kShowGrid = 32775,
  kNothing = 32776,
  kZoom = 32778,
  kProgressPane = 32807,
  kCoordsPane = 32819,
  kToolbarId = 17830,
};

class Doc : public CDocument {
  DECLARE_DYNCREATE(Doc)
 public:
  int news = 0;
  BOOL OnNewDocument() override;
  void OnAll() { Log().push_back("doc"); }
  void OnDocDown() { Log().push_back("doc"); }
  void OnUndo() { Log().push_back("undo"); }
  void OnUpdateUndo(CCmdUI* ui) { ui->Enable(IsModified()); }
  DECLARE_MESSAGE_MAP()
};

class View : public CView {
  DECLARE_DYNCREATE(View)
 public:
  BOOL grid = TRUE;
  BOOL zooming = FALSE;
  int draws = 0;
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void OnAll() { Log().push_back("view"); }
  void OnShowGrid();
  void OnUpdateShowGrid(CCmdUI* ui) { ui->SetCheck(grid ? 1 : 0); }
  void OnZoom();
  void OnUpdateZoom(CCmdUI* ui) { ui->SetCheck(zooming ? 1 : 0); }
  DECLARE_MESSAGE_MAP()
};

class Frame : public CFrameWnd {
  DECLARE_DYNCREATE(Frame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int OnCreate(CREATESTRUCTA* create);
  void OnClose();
  void OnAll() { Log().push_back("frame"); }
  void OnDocDown() { Log().push_back("frame"); }
  void OnFrameDown() { Log().push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};

class App : public CWinApp {
 public:
  App() : CWinApp("Skeleton") {}
  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnAll() { Log().push_back("app"); }
  void OnDocDown() { Log().push_back("app"); }
  void OnFrameDown() { Log().push_back("app"); }
  void OnAppOnly() { Log().push_back("app"); }
  void OnAbout() { Log().push_back("about"); }
  UINT registered = 0;  // a registered message answered in PreTranslateMessage
  DECLARE_MESSAGE_MAP()
};

}  // namespace skel

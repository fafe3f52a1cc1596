// CView: the child window of a frame that shows a document: its creation
// inside the frame, the initial update, invalidation on updates, and its
// command route on to the document.
#include "mfc/docview.h"
#include "mfc/frame.h"
#include "view_paint.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView() {
  // Lets the document drop its pointer to this view before the object is gone.
  if (m_pDocument) m_pDocument->RemoveView(this);
  // The frame must not keep a deleted view as its active one. A view without a window skips this.
  if (CFrameWnd* f = m_hWnd ? GetParentFrame() : nullptr)
    if (f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
}

BOOL CView::Create(LPCTSTR class_name, LPCTSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   void* param) {
  return CWnd::Create(class_name, window_name, style, rect, parent, id, param);
}

int CView::OnCreate(CREATESTRUCTA* create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // Create's param arrives here as lpCreateParams, so a caller that passes one must pass a
  // CCreateContext. Without a context or document the view is still created, but attached to no
  // document.
  auto* context = create ? static_cast<CCreateContext*>(create->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnPaint() { qv::mfc::PaintThroughOnDraw(this); }

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// A null sender stands for no particular view; the default OnUpdate repaints the whole client
// area.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

// The view's own handlers come first, and the document is asked only if they decline.
BOOL CView::OnCmdMsg(UINT id, int code, void* extra, void* handler_info) {
  if (CWnd::OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handler_info);
}

// The window's end deletes the object, so a view must be allocated with new and must not be used
// after its window is destroyed.
void CView::PostNcDestroy() { delete this; }

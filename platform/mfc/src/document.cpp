// CDocument: title, path, modified flag, views, the save question and
// closing; CDocTemplate and CSingleDocTemplate, which make the document,
// its frame and view.
#include <algorithm>

#include "mfc/afxmsg.h"
#include "mfc/app.h"
#include "mfc/docview.h"
#include "mfc/file.h"
#include "mfc/frame.h"
#include "mfc/prompts.h"
#include "win/commdlg.h"

// ---- CDocument ----
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CDocument::CDocument() : m_bAutoDelete(TRUE), m_pDocTemplate(nullptr), m_bModified(FALSE) {}

// Cuts both links, the views' back pointers and the template's hold on the document, so neither is
// left pointing at freed memory. ~CSingleDocTemplate clears m_pDocTemplate before deleting, which
// keeps this call from reaching a template that is going.
CDocument::~CDocument() {
  // Views still attached lose their document.
  for (CView* v : m_viewList) v->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title;
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// The title is what follows the last slash or backslash: /plans/house.txt gives house.txt, and a
// path with no separator is used whole.
void CDocument::SetPathName(LPCTSTR path, BOOL add_to_mru) {
  m_strPathName = path;
  std::string p = path ? path : "";
  size_t slash = p.find_last_of("/\\");
  SetTitle(slash == std::string::npos ? p.c_str() : p.c_str() + slash + 1);
  if (add_to_mru && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
}

BOOL CDocument::IsModified() { return m_bModified; }
void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

void CDocument::AddView(CView* view) {
  if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
}

// A view not in this list is left alone, m_pDocument included, since it may belong to another
// document.
void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
}

// A POSITION here is a one-based index cast to a pointer, which keeps null free to mean the end.
POSITION CDocument::GetFirstViewPosition() const {
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two views, position 1 returns m_viewList[0] and moves pos to 2; position 2 returns
// m_viewList[1] and sets pos to null. Removing a view during the walk shifts the later ones down,
// so one can be skipped.
CView* CDocument::GetNextView(POSITION& pos) const {
  size_t i = reinterpret_cast<uintptr_t>(pos);
  if (i == 0 || i > m_viewList.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = i < m_viewList.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
  return m_viewList[i - 1];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hint_object) {
  std::vector<CView*> views = m_viewList;  // a view may go while updating
  // Each view of the copy is looked up in the live list again, so OnUpdate is not called on one
  // removed by an earlier update. A null sender leaves nobody out.
  for (CView* v : views)
    if (v != sender && std::find(m_viewList.begin(), m_viewList.end(), v) != m_viewList.end())
      v->OnUpdate(sender, hint, hint_object);
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The open is tried before anything is cleared: when it fails, the user is told and the old
// contents and modified flag stay as they were.
BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  CFile file;
  CFileException error;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_FAILED_TO_OPEN_DOC, path ? path : "");
    AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path) {
  CFile file;
  CFileException error;
  if (!path || !file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::Serialize(CArchive&) {}

// TRUE lets the caller go on to discard the document, FALSE tells it to stop. Cancel gives FALSE,
// and so does a Yes whose file prompt is dismissed or whose save fails, so a failed save does not
// cost the user the changes.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strTitle;
  if (name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
  CString prompt;
  AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL: return FALSE;
    case IDYES: {
      // Works on a copy, so a dismissed prompt or failed save leaves m_strPathName unchanged.
      CString path = m_strPathName;
      if (path.IsEmpty()) {
        if (!AfxGetApp() || !AfxGetApp()->DoPromptFileName(path, 0, OFN_OVERWRITEPROMPT, FALSE, m_pDocTemplate))
          return FALSE;
      }
      if (!OnSaveDocument(path)) return FALSE;
      SetPathName(path);
      return TRUE;
    }
    default: return TRUE;  // No: closes without saving
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// Asks nothing about unsaved changes; OnFileClose calls SaveModified first. Destroying one frame
// can take several views with it, so each view of the copy is looked up in m_viewList before use.
// With m_bAutoDelete set, the object is gone on return and the caller must not touch it.
void CDocument::OnCloseDocument() {
  BOOL auto_delete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // not while the frames go
  std::vector<CView*> views = m_viewList;
  for (CView* v : views) {
    if (std::find(m_viewList.begin(), m_viewList.end(), v) == m_viewList.end()) continue;
    if (CFrameWnd* f = v->GetParentFrame()) {
      f->DestroyWindow();
    }
  }
  // The flag gets its own value back before it is tested, so a document whose owner turned it off
  // survives the close.
  m_bAutoDelete = auto_delete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() {
  if (m_strPathName.IsEmpty()) {
    CString path;
    if (!AfxGetApp() || !AfxGetApp()->DoPromptFileName(path, 0, OFN_OVERWRITEPROMPT, FALSE, m_pDocTemplate)) return;
    if (OnSaveDocument(path)) SetPathName(path);
    return;
  }
  OnSaveDocument(m_strPathName);
}

// The document's own message map comes first; the template sees only what is left unhandled there.
BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, void* handler_info) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handler_info)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handler_info);
}

// ---- CDocTemplate ----
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT id, CRuntimeClass* doc_class, CRuntimeClass* frame_class, CRuntimeClass* view_class)
    : m_nIDResource(id), m_pDocClass(doc_class), m_pFrameClass(frame_class), m_pViewClass(view_class) {
  m_strDocStrings.LoadString(id);
}

CDocTemplate::~CDocTemplate() = default;

// Picks one of the newline-separated parts of the resource string. For "Main\nDraw\nPlan" and
// index 1, start moves to 5, the next newline is at 9, and out is "Draw". Too few parts give
// FALSE, while a part that is present but empty gives TRUE.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out.Empty();
  std::string all = static_cast<LPCTSTR>(m_strDocStrings);
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t nl = all.find('\n', start);
    if (nl == std::string::npos) return FALSE;
    start = nl + 1;
  }
  size_t end = all.find('\n', start);
  out = all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
  return TRUE;
}

// A class that is no CDocument makes the cast give null, and the object made is deleted. A
// document returned is already linked to this template.
CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* made = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(made);
  if (!doc) {
    delete made;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

// The context carries the document, view class and template into LoadFrame, so the view can be
// made along with the window. It lives on this stack and must not be kept after the call.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* made = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(made);
  if (!frame) {
    delete made;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A window that was made deletes its object as it goes; one that was
    // never made leaves the object to us.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL make_visible) {
  frame->InitialUpdateFrame(doc, make_visible);
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* doc) {
  if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title.LoadString(AFX_IDS_UNTITLED);
  doc->SetTitle(title);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    doc->OnCloseDocument();
    pos = GetFirstDocPosition();
  }
}

// Stops at the first cancelled or failed save; documents asked before it may already be saved.
BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

// ---- CSingleDocTemplate ----
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT id, CRuntimeClass* doc_class, CRuntimeClass* frame_class,
                                       CRuntimeClass* view_class)
    : CDocTemplate(id, doc_class, frame_class, view_class), m_pOnlyDoc(nullptr) {}

// Both links are cleared before the delete, or ~CDocument would call RemoveDocument on a template
// being destroyed. A document with m_bAutoDelete off is only unlinked.
CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) {
    CDocument* doc = m_pOnlyDoc;
    m_pOnlyDoc = nullptr;
    doc->m_pDocTemplate = nullptr;
    if (doc->m_bAutoDelete) delete doc;
  }
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(1)) : nullptr;
}

// There is at most one document, so the walk ends after the first call.
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const {
  CDocument* doc = pos ? m_pOnlyDoc : nullptr;
  pos = nullptr;
  return doc;
}

// An open document is reused once SaveModified agrees, its frame found through its first view;
// otherwise document and frame are made here. A null path starts a new document. On failure only a
// frame made by this call is destroyed.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL make_visible) {
  CDocument* doc = m_pOnlyDoc;
  bool created = false;
  CFrameWnd* frame = nullptr;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* v = doc->GetNextView(pos)) frame = v->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = true;
    BOOL auto_delete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a failed frame must not take the document along
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = auto_delete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
  }
  if (!path) {
    // Set before OnNewDocument, so that an override can give a title of its own.
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      if (created) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      if (created) frame->DestroyWindow();
      return nullptr;
    }
    doc->SetPathName(path);
  }
  // The first frame becomes the main window; one already set is kept.
  if (created)
    if (CWinApp* app = AfxGetApp())
      if (!app->m_pMainWnd) app->m_pMainWnd = frame;
  // A reused document's views start anew too.
  if (frame) InitialUpdateFrame(frame, doc, make_visible);
  return doc;
}
